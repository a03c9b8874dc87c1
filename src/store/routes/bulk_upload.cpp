// The price-list import: a workbook with one row per batch, read by column
// position, that adds or updates the medicines and their batches.
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/offline_api.h"
#include "store/price_list_reading.h"
#include "store/register_rows.h"
#include "store/xlsx_reader.h"
#include "store/translatable.h"

#include <QDebug>

#include <array>
#include <optional>
#include <unordered_map>

namespace tillora {

namespace {

// One list of names of the business (categories, units, ...), found without
// regard to letter case and created when missing; read once per import.
class NameList {
public:
    NameList(OfflineApi& api, int64_t business, const char* table, const char* column)
        : api(api), business(business), table(table), column(column) {}

    int64_t idOf(const QString& name, const Json& extra = Json::object()) {
        if (!loaded) {
            for (const Json& r : api.x().query("SELECT id, \"" + column + "\" AS n FROM " + table +
                                                   " WHERE business_id=? ORDER BY id",
                                               {business}))
                ids.emplace(textOf(r["n"]).toCaseFolded(), asInt(r["id"])); // the first one stays
            loaded = true;
        }
        const QString key = name.toCaseFolded();
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        Json row = extra;
        row[column] = sstr(name);
        row["business_id"] = business;
        const int64_t id = api.ins(table, row);
        ids.emplace(key, id);
        return id;
    }

private:
    OfflineApi& api;
    int64_t business;
    std::string table, column;
    bool loaded = false;
    std::unordered_map<QString, int64_t> ids;
};

// The uploaded workbook, read and checked whole before anything is written:
// every fault is told in one answer, and a file with one writes nothing.
PriceListReading readUploadedPriceList(OfflineApi& api, const Req& req) {
    const auto files = req.uploads("file");
    if (files.empty()) throw ApiError(422, QStringLiteral("Please choose an Excel file."));

    PriceListReading reading;
    try {
        reading = readPriceListFile(api.x(), req.businessId, files.front()->bytes);
    } catch (const XlsxError& e) {
        throw ApiError(422, e.message());
    }
    if (!reading.faults.empty()) throw ApiError(422, priceListFaultsMessage(reading.faults));
    return reading;
}

// The writes of one price-list import, line after line: the medicine added
// or updated with the names it links to, then its batch, and the stock the
// list sets on a medicine it did not add as the import's own movement. Each
// line falls on the medicine and batch its reading chose, so the import does
// exactly what the check showed.
class PriceListImport {
public:
    PriceListImport(OfflineApi& api, const Req& req)
        : api(api), req(req), business(req.businessId), day(today()) {}
    PriceListImport(const PriceListImport&) = delete; // `links` points into it
    PriceListImport& operator=(const PriceListImport&) = delete;

    void apply(const PriceListLine& line) {
        const int64_t productId = putMedicine(line);
        putBatch(line, productId);
    }

    // The stock the list brought in, on the controlled-drug register.
    void recordReceipts() {
        ControlledReceipt how;
        how.businessId = business;
        how.stamp = qstr(stamp());
        how.supplierInvoice = QStringLiteral("Price list");
        how.pharmacist = textOf(req.user.value("name", Json()));
        how.notes = TLT("Price-list import");
        recordControlledReceipts(api.x(), how, receipts);
    }

    int64_t added = 0, updated = 0;

private:
    // The medicine's row as the line gives it; the names it links to are
    // found, or created when missing.
    Json medicineRow(const PriceListLine& line) {
        Json product = {{"productName", sstr(line.name)}};
        if (!line.code.empty()) product["productCode"] = line.code;
        for (size_t i = 0; i < links.size(); ++i)
            if (!line.links[i].isEmpty()) product[links[i].second] = links[i].first->idOf(line.links[i]);
        if (!line.taxName.isEmpty()) product["tax_id"] = taxes.idOf(line.taxName, Json{{"rate", line.rate}});
        product["tax_type"] = line.taxType;
        if (line.alert) product["alert_qty"] = *line.alert;
        return product;
    }

    // The line's medicine updated, or added on the first line of a medicine
    // the file adds; its id.
    int64_t putMedicine(const PriceListLine& line) {
        Json product = medicineRow(line);
        int64_t productId = line.medicine;
        if (line.medicine < 0) {
            if (const auto it = madeMedicines.find(line.medicine); it != madeMedicines.end()) productId = it->second;
        }
        if (productId > 0) {
            api.upd("products", productId, product);
            ++updated;
        } else {
            product["business_id"] = business;
            product["product_type"] = "single";
            productId = api.ins("products", product);
            madeMedicines.emplace(line.medicine, productId);
            ++added;
        }
        return productId;
    }

    static Json batchRow(const PriceListLine& line) {
        Json batch = Json::object();
        // An empty Stock Qty keeps the stored quantity rather than setting 0:
        // a blank cell (a column left unfilled) must never wipe the stock.
        if (line.stock) batch["productStock"] = *line.stock;
        batch["purchase_without_tax"] = line.cost;
        batch["purchase_with_tax"] = line.withTax;
        batch["profit_percent"] = line.cost > 0 ? roundTo((line.sale - line.cost) / line.cost * 100, 3) : 0.0;
        batch["sales_price"] = line.sale;
        batch["wholesale_price"] = line.wholesale;
        batch["dealer_price"] = line.dealer;
        batch["expire_date"] = line.expiry;
        batch["mfg_date"] = line.mfg;
        return batch;
    }

    // The stored batch the line falls on: one stored before, or one an
    // earlier line of the file added; none for a batch the line adds.
    std::optional<Json> storedBatch(const PriceListLine& line) {
        int64_t stockId = line.batch;
        if (stockId < 0) {
            const auto it = madeBatches.find(stockId);
            if (it == madeBatches.end()) return std::nullopt;
            stockId = it->second;
        }
        return api.x().queryOne("SELECT * FROM stocks WHERE id=?", {stockId});
    }

    void putBatch(const PriceListLine& line, int64_t productId) {
        Json batch = batchRow(line);
        std::optional<Json> stored = storedBatch(line);

        const bool opening = line.medicine < 0;
        double before = 0, after = 0;
        Json moved = Json::object();
        if (stored) {
            before = num(stored->value("productStock", Json()));
            after = line.stock.value_or(before);
            api.upd("stocks", asInt((*stored)["id"]), batch);
            moved = {{"id", (*stored)["id"]}, {"batch_no", (*stored)["batch_no"]},
                     {"purchase_with_tax", (*stored)["purchase_with_tax"]}};
        } else {
            after = line.stock.value_or(0);
            batch["productStock"] = after;
            batch["batch_no"] = line.batchNo.isEmpty() ? Json() : Json(sstr(line.batchNo));
            batch["product_id"] = productId;
            batch["business_id"] = business;
            const int64_t stockId = api.ins("stocks", batch);
            madeBatches.emplace(line.batch, stockId);
            moved = {{"id", stockId}, {"batch_no", batch["batch_no"]}, {"purchase_with_tax", line.withTax}};
        }
        // Stock a list brings in is a receipt of a controlled medicine.
        if (after > before) receipts.emplace_back(productId, after - before);
        // A quantity the list sets on a medicine it did not add is the
        // import's own movement: on the stock card as the import, never a
        // stock-take gain or loss (Stock Losses and Profit & Loss count
        // only those).
        if (!opening && before != after)
            api.ins("stock_imports", Json{{"business_id", business},
                                          {"stock_id", moved["id"]},
                                          {"product_id", productId},
                                          {"product_name", sstr(line.name)},
                                          {"batch_no", moved["batch_no"]},
                                          {"before_qty", before},
                                          {"after_qty", after},
                                          {"difference", after - before},
                                          {"unit_cost", costForValue(num(moved["purchase_with_tax"]))},
                                          {"imported_by", req.user.value("name", Json())},
                                          {"import_date", day}});
    }

    OfflineApi& api;
    const Req& req;
    const int64_t business;
    NameList categories{api, business, "categories", "categoryName"};
    NameList units{api, business, "units", "unitName"};
    NameList types{api, business, "medicine_types", "name"};
    NameList manufacturers{api, business, "manufacturers", "name"};
    NameList boxSizes{api, business, "box_sizes", "name"};
    NameList taxes{api, business, "taxes", "name"};
    const std::array<std::pair<NameList*, const char*>, 5> links = {{{&categories, "category_id"},
                                                                     {&units, "unit_id"},
                                                                     {&types, "type_id"},
                                                                     {&manufacturers, "manufacturer_id"},
                                                                     {&boxSizes, "box_size_id"}}};
    // The ids of the medicines and batches the file adds, by their numbers
    // in the reading. A medicine's stock the file adds is opening stock.
    std::unordered_map<int64_t, int64_t> madeMedicines, madeBatches;
    std::vector<std::pair<int64_t, double>> receipts; // medicine, quantity the list added
    const std::string day;
};

} // namespace

Json OfflineApi::bulkUpload(Req& req) {
    const PriceListReading reading = readUploadedPriceList(*this, req);

    PriceListImport list(*this, req);
    for (const PriceListLine& line : reading.lines) list.apply(line);
    // On the controlled-drug register in the import's own transaction.
    list.recordReceipts();

    // A list may add thousands of medicines and batches at once: the
    // planner's statistics are brought up to date once it is stored. A
    // failure there loses nothing (the import is committed) and is only
    // logged.
    Db* db = &x();
    req.afterCommit.push_back([db] {
        try {
            db->keepStatistics();
        } catch (const DbError& e) {
            qWarning().noquote() << "The database's statistics could not be gathered:" << QString::fromUtf8(e.what());
        }
    });
    return Json{{"message", "Bulk upload successful: " + std::to_string(list.added) + " added, " +
                                std::to_string(list.updated) + " updated."},
                {"added", list.added},
                {"updated", list.updated}};
}

} // namespace tillora
