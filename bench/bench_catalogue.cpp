// Catalogue benchmarks: the price-list import of 10,000 rows (goal: under 2 s)
// and the medicine list searched over 20,000 medicines, each next to the bare
// SQL it implies.
#include "bench_support.h"

#include "store/api.h"
#include "store/helpers.h"
#include "store/passwords.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <string>

namespace tillora {
namespace {

// Both import benchmarks and the bare updates by id use this count, so file rows and ids 1 to
// 10,000 stay in step.
constexpr int kImportRows = 10000;
constexpr int kCatalogue = 20000;

// Exactly ten names, to match the i % 10 that indexes them here and in the search benchmark's
// meta.
const char* kGenerics[] = {"Paracetamol", "Amoxicillin", "Ibuprofen", "Metformin", "Omeprazole",
                           "Cetirizine", "Zinc",        "Losartan",  "Ciprofloxacin", "Salbutamol"};
const char* kForms[] = {"Tablets", "Capsules", "Syrup", "Suspension", "Cream"};

// The number at the end makes each name unique while the rest repeats: 12345 gives "Cetirizine
// 300mg Tablets #12345", from generic 5, strength 50 * (1 + 5) and form 0.
std::string medicineName(int i) {
    return std::string(kGenerics[i % 10]) + " " + std::to_string(50 * (1 + i % 20)) + "mg " + kForms[i % 5] + " #" +
           std::to_string(i);
}

// A price list of `rows` medicines, one batch each, as the export writes it.
QByteArray priceList(int rows) {
    // The folder and the workbook in it are deleted on return, so the bytes are read into memory
    // first.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("prices.xlsx")).toStdString();
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Price list");
    lxw_format* day = workbook_add_format(wb);
    // A date cell holds a serial number; this format is what marks it as a date in the expiry
    // column.
    format_set_num_format(day, "yyyy-mm-dd");
    const char* headings[] = {"Product Name", "Category",   "Unit",       "Medicine Type", "Manufacturer",
                              "Box Size",     "Stock Qty",  "Product Code", "Purchase Price", "Sale Price",
                              "Dealer Price", "Wholesale Price", "Tax Name", "Tax Percent",  "Tax Type",
                              "Alert Qty",    "Expire Date (YYYY-MM-DD)", "Mfg Date", "Batch No"};
    // The bound is the number of headings, and the column numbers in the row loop follow their
    // order, so a heading added or moved changes both.
    for (lxw_col_t c = 0; c < 19; ++c) worksheet_write_string(ws, 0, c, headings[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        // Sheet row 0 holds the headings, so medicine i goes to row i + 1.
        const auto r = static_cast<lxw_row_t>(i + 1);
        const double cost = 10 + i % 90;
        worksheet_write_string(ws, r, 0, medicineName(i).c_str(), nullptr);
        worksheet_write_string(ws, r, 1, i % 2 ? "Analgesics" : "Antibiotics", nullptr);
        worksheet_write_string(ws, r, 2, "Pcs", nullptr);
        worksheet_write_string(ws, r, 3, kForms[i % 5], nullptr);
        worksheet_write_string(ws, r, 4, i % 3 ? "Dawa Ltd" : "Cosmos", nullptr);
        worksheet_write_string(ws, r, 5, "Box of 100", nullptr);
        worksheet_write_number(ws, r, 6, 20 + i % 50, nullptr);
        worksheet_write_string(ws, r, 7, ("TL" + std::to_string(100000 + i)).c_str(), nullptr);
        worksheet_write_number(ws, r, 8, cost, nullptr);
        worksheet_write_number(ws, r, 9, cost * 1.3, nullptr);
        worksheet_write_number(ws, r, 10, cost * 1.1, nullptr);
        worksheet_write_number(ws, r, 11, cost * 1.2, nullptr);
        worksheet_write_string(ws, r, 12, "VAT 16%", nullptr);
        worksheet_write_number(ws, r, 13, 16, nullptr);
        worksheet_write_string(ws, r, 14, "exclusive", nullptr);
        worksheet_write_number(ws, r, 15, 5, nullptr);
        // Days stop at 28, so every month, February included, gets a valid date: i = 27 gives
        // 2027-04-28.
        lxw_datetime expiry = {2027, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 16, &expiry, day);
        // Column 17, the manufacturing date, is left without a cell. Batch numbers run from B0 to
        // B6 and repeat across medicines, so a batch number alone does not identify a row.
        worksheet_write_string(ws, r, 18, ("B" + std::to_string(i % 7)).c_str(), nullptr);
    }
    // Closing is what writes the file to disk and frees the workbook, so it has to come before the
    // read and ws and day cannot be used after it.
    workbook_close(wb);
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Sends the bytes as a multipart POST through the API's dispatcher inside the process, so the
// timing covers the request handling as well as the SQL but no network.
Json importFile(const QByteArray& file) {
    HttpRequest r;
    r.method = "POST";
    r.url = Api::u(QStringLiteral("bulk-uploads"));
    r.headers = Api::headers();
    r.multipart = true;
    r.files = {{"file", "prices.xlsx", file}};
    return Api::decode(OfflineApi::instance().dispatch(r));
}

// A first import: every row adds a medicine and its batch, and the six lists
// are made as the rows name them.
void BM_PriceListImport_Adds10000(benchmark::State& state) {
    bench::BenchFolder folder;
    Db& db = OfflineDb::open();
    bench::signedInOwner(db);
    const QByteArray file = priceList(kImportRows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(importFile(file));
        // Emptying the tables is kept out of the timing. Without it the second round would find
        // the first round's medicines and measure updates instead of inserts.
        state.PauseTiming();
        for (const char* t : {"products", "stocks", "categories", "units", "medicine_types", "manufacturers",
                              "box_sizes", "taxes"})
            db.run(std::string("DELETE FROM ") + t);
        state.ResumeTiming();
    }
    state.counters["rows"] = kImportRows;
    state.counters["file_kb"] = static_cast<double>(file.size()) / 1024.0;
}
// The fixed iteration count also keeps the library from calling the function repeatedly to find
// one, which would rebuild the price list each time.
BENCHMARK(BM_PriceListImport_Adds10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file again: every row finds its medicine and batch and updates them.
// The bare SQL is the two updates per row by id in one transaction.
void BM_PriceListImport_Updates10000(benchmark::State& state) {
    bench::BenchFolder folder;
    Db& db = OfflineDb::open();
    bench::signedInOwner(db);
    const QByteArray file = priceList(kImportRows);
    // This untimed import puts the medicines in place, so the first timed round already updates.
    importFile(file);
    const std::string now = stamp();
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(importFile(file)); },
        [&] {
            Db::Transaction tx(db);
            for (int i = 1; i <= kImportRows; ++i) {
                // Id i stands for file row i - 1: id 1 takes medicineName(0) and code TL100000. An
                // id that is not in the table would update nothing and make the bare side look too
                // fast.
                db.run("UPDATE products SET productName=?, productCode=?, category_id=1, unit_id=1, type_id=1, "
                       "manufacturer_id=1, box_size_id=1, tax_id=1, tax_type='exclusive', alert_qty=5, updated_at=? "
                       "WHERE id=?",
                       {medicineName(i - 1), "TL" + std::to_string(99999 + i), now, i});
                // Prices are constants, since only the cost of the writes matters here: 10.0
                // before tax, 11.6 with 16% added.
                db.run("UPDATE stocks SET productStock=?, purchase_without_tax=?, purchase_with_tax=?, "
                       "profit_percent=30, sales_price=?, wholesale_price=?, dealer_price=?, expire_date='2027-01-01', "
                       "mfg_date=NULL, updated_at=? WHERE id=?",
                       {20 + i % 50, 10.0, 11.6, 13.0, 12.0, 11.0, now, i});
            }
            tx.commit();
        });
    state.counters["rows"] = kImportRows;
}
BENCHMARK(BM_PriceListImport_Updates10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The medicine list with a search over 20,000 medicines with two batches each;
// the argument picks the search: 0 matches a tenth of them, 1 a single one.
void BM_ProductList_Search20000(benchmark::State& state) {
    bench::BenchFolder folder;
    Db& db = OfflineDb::open();
    bench::signedInOwner(db);
    {
        // One transaction for all 60,000 inserts; otherwise SQLite would commit each one
        // separately and the setup would take far longer.
        Db::Transaction tx(db);
        for (int i = 0; i < kCatalogue; ++i) {
            db.run("INSERT INTO products (productName, business_id, productCode, alert_qty, meta) VALUES (?, 1, ?, 5, ?)",
                   {medicineName(i), "TL" + std::to_string(100000 + i),
                    Json{{"generic_name", kGenerics[i % 10]}, {"shelf", "A" + std::to_string(i % 30)}}.dump()});
            // Read before the batches go in, because each stocks insert replaces the last insert
            // id.
            const int64_t id = db.lastInsertId();
            // Quantities cycle through 0, 5, 10 and 15, so some batches are empty but never both
            // of a medicine: i = 3 gives 15 and 0. When i is a multiple of 4 the earlier expiry is
            // the empty batch, and the in-stock lookup must pass over it.
            for (int b = 0; b < 2; ++b)
                db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, purchase_with_tax, "
                       "sales_price, expire_date) VALUES (1, ?, ?, ?, 10, 13, ?)",
                       {id, "B" + std::to_string(b), (i + b) % 4 * 5, b ? "2027-03-01" : "2026-11-15"});
        }
        tx.commit();
    }
    // "Zinc" is one generic in ten, so it matches 2,000 medicines by name and by meta alike.
    const std::string search = state.range(0) == 0 ? "Zinc" : "#12345";
    // The encoding is needed for the second search: a bare # in a URL starts the fragment and
    // would cut the search text off.
    const QString path = QStringLiteral("products?search=") + QUrl::toPercentEncoding(QString::fromStdString(search));
    bench::compareWithBareSql(
        state, [&] { benchmark::DoNotOptimize(Api::get(path)); },
        [&] {
            // One copy of the pattern for each of the three placeholders. The leading % keeps
            // SQLite from using an index for the match, so the rows have to be scanned.
            const Args like(3, Json("%" + search + "%"));
            const std::string where = "FROM products p WHERE (p.business_id=1 OR p.business_id IS NULL) AND "
                                      "(p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?)";
            benchmark::DoNotOptimize(db.scalar("SELECT COUNT(*) " + where, like));
            // Each listed medicine costs three more lookups: "Zinc" fills the page of ten and runs
            // 32 queries in all, "#12345" runs 5.
            for (const Json& r : db.query("SELECT p.id " + where + " ORDER BY p.productName COLLATE NOCASE LIMIT 10",
                                          like)) {
                benchmark::DoNotOptimize(db.scalar(
                    "SELECT SUM(productStock) FROM stocks WHERE product_id=? AND productStock>0", {r["id"]}));
                benchmark::DoNotOptimize(db.queryOne(
                    "SELECT id, expire_date FROM stocks WHERE product_id=? AND productStock>0 AND "
                    "expire_date IS NOT NULL ORDER BY expire_date LIMIT 1",
                    {r["id"]}));
                benchmark::DoNotOptimize(db.queryOne(
                    "SELECT purchase_with_tax, sales_price FROM stocks WHERE product_id=? ORDER BY id DESC LIMIT 1",
                    {r["id"]}));
            }
        });
}
// With no fixed iteration count the library may call the function several times per argument, and
// each call fills the catalogue again outside the timing.
BENCHMARK(BM_ProductList_Search20000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tillora
