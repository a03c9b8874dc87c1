/*
 * Moves a business's medicines out to a workbook and back in again. The query result and the
 * headings are matched purely by position, so the heading list and the SELECT form one contract
 * and have to change together. On the way in, a workbook can be checked against the database
 * first, its findings written out as CSV, and its bytes then wrapped in a request that is
 * dispatched on the caller's connection. No state is kept between calls beyond the constant
 * heading list.
 */
#include "stock/price_list.h"

#include "store/api.h"
#include "store/db.h"
#include "store/http.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/translatable.h"

#include <QFile>
#include <QSaveFile>

namespace tillora {

QString priceListFileName() { return QStringLiteral("Tillora_Price_List.xlsx"); }

const QStringList& priceListHeader() {
    static const QStringList header = {
        QStringLiteral("Product Name"),   TLT("Category"),       TLT("Unit"),
        QStringLiteral("Medicine Type"),  TLT("Manufacturer"),   QStringLiteral("Box Size"),
        QStringLiteral("Stock Qty"),      QStringLiteral("Product Code"),   QStringLiteral("Purchase Price"),
        QStringLiteral("Sale Price"),     QStringLiteral("Dealer Price"),   QStringLiteral("Wholesale Price"),
        QStringLiteral("Tax Name"),       QStringLiteral("Tax Percent"),    QStringLiteral("Tax Type"),
        QStringLiteral("Alert Qty"),      QStringLiteral("Expire Date (YYYY-MM-DD)"), QStringLiteral("Mfg Date"),
        QStringLiteral("Batch No")};
    return header;
}

// The inner join on stocks yields a row per batch, so a medicine with two batches appears twice
// with its product columns repeated. The left joins keep a batch whose medicine has no category,
// unit, maker or tax, with null in those columns. Sorting by p.id after the name stops the batches
// of two medicines with the same name from mixing.
std::vector<ExportRow> priceListRows(Db& db, int64_t businessId) {
    std::vector<ExportRow> rows;
    // Four of the joined tables have a column called name; the aliases give each its own key,
    // since a shared key would lose a cell and shift those after it.
    const std::vector<Json> found = db.query("SELECT p.productName, c.categoryName, u.unitName, t.name AS typeName, m.name AS maker, "
            "b.name AS boxSize, s.productStock, p.productCode, s.purchase_without_tax, s.sales_price, "
            "s.dealer_price, s.wholesale_price, x.name AS taxName, x.rate, p.tax_type, p.alert_qty, s.expire_date, "
            "s.mfg_date, s.batch_no "
            "FROM products p JOIN stocks s ON s.product_id = p.id "
            "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id "
            "LEFT JOIN medicine_types t ON t.id = p.type_id LEFT JOIN manufacturers m ON m.id = p.manufacturer_id "
            "LEFT JOIN box_sizes b ON b.id = p.box_size_id LEFT JOIN taxes x ON x.id = p.tax_id "
            "WHERE p.business_id = ? ORDER BY p.productName COLLATE NOCASE, p.id, s.id",
            {businessId});
    rows.reserve(found.size());
    for (const Json& r : found) {
        ExportRow row;
        row.reserve(19);
        // Keys are dropped here, so a cell's heading depends only on its place in the row.
        for (const auto& item : r.items()) row.push_back(item.value());
        rows.push_back(std::move(row));
    }
    return rows;
}

void writePriceList(Db& db, int64_t businessId, const QString& path) {
    writeWorkbook(path, std::nullopt, priceListHeader(), priceListRows(db, businessId));
}

PriceListCounts loadPriceListCounts(Db& db, int64_t businessId) {
    PriceListCounts c;
    c.products = db.count("SELECT COUNT(*) FROM products WHERE business_id = ?", {businessId});
    // DISTINCT counts a medicine once even when several of its batches are priced at 0. A batch
    // whose price is NULL fails the comparison and is not counted.
    c.unpriced = db.count("SELECT COUNT(DISTINCT s.product_id) FROM stocks s JOIN products p ON p.id = s.product_id "
                          "WHERE p.business_id = ? AND s.sales_price <= 0",
                          {businessId});
    return c;
}

ImportAnswer uploadPriceList(Db& db, const QByteArray& workbook, const QString& fileName, const QString& token) {
    HttpRequest r;
    r.method = "POST";
    r.url = Api::u(QStringLiteral("bulk-uploads"));
    r.headers = {{"Authorization", sstr(token)}, {"Accept", "application/json"}};
    r.multipart = true;
    r.files.push_back({"file", sstr(fileName), workbook});
    const HttpResponse answer = OfflineApi::dispatchOn(db, r);
    ImportAnswer out;
    out.status = answer.status;
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no
    // object: the status is still returned, with an empty message and both counts 0.
    const Json body = Json::parse(answer.body.toStdString(), nullptr, false);
    if (body.is_object()) {
        const auto it = body.find("message");
        if (it != body.end() && !it->is_null()) out.message = textOf(*it);
        out.added = wholeNumberOf(body.value("added", Json()));
        out.updated = wholeNumberOf(body.value("updated", Json()));
    }
    return out;
}

PriceListReading checkPriceList(Db& db, int64_t businessId, const QByteArray& workbook) {
    PriceListReading reading = readPriceListFile(db, businessId, workbook);
    reading.lines.clear();
    // clear() alone keeps the vector's capacity; this asks for that memory back too.
    reading.lines.shrink_to_fit();
    return reading;
}

void writePriceListNotes(const QString& path, const std::vector<PriceListNote>& notes) {
    // Quotes inside a value are doubled, so 5" box becomes "5"" box", and commas or line breaks
    // stay within their field.
    auto cell = [](const QString& text) {
        QString t = text;
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    };
    QString out = QStringLiteral("Row,Column,Value,Why\r\n");
    for (const PriceListNote& n : notes)
        out += QString::number(n.row) + QLatin1Char(',') + cell(n.column) + QLatin1Char(',') + cell(n.value) +
               QLatin1Char(',') + cell(n.why) + QStringLiteral("\r\n");
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file there
    // as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit())
        throw UserError(tlFill(TLT("Could not write %1."), {path}));
}

} // namespace tillora
