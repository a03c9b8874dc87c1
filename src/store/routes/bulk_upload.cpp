// The price-list import: a workbook with one row per batch, read by column
// position, that adds or updates the medicines and their batches.
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/offline_api.h"
#include "store/xlsx_reader.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

#include <cmath>

#include <optional>
#include <set>
#include <unordered_map>

namespace tillora {

namespace {

// The columns of the price list, by position.
enum Column {
    kName, kCategory, kUnit, kType, kManufacturer, kBoxSize, kStock, kCode, kCost, kSale,
    kDealer, kWholesale, kTaxName, kTaxRate, kTaxType, kAlert, kExpiry, kMfg, kBatch
};

// A cell as text: trimmed; "" past the row's end or for an empty cell.
QString text(const XlsxRow& row, int i) {
    return static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)].text.trimmed() : QString();
}

// The heading of each column, for refusals that name where the fault is.
const char* const kHeadings[] = {
    "Product Name", "Category",   "Unit",          "Medicine Type", "Manufacturer", "Box Size", "Stock Qty",
    "Product Code", "Purchase Price", "Sale Price", "Dealer Price",  "Wholesale Price", "Tax Name",
    "Tax Percent",  "Tax Type",   "Alert Qty",     "Expire Date (YYYY-MM-DD)", "Mfg Date", "Batch No"};

// A cell as a number: a number cell, or a text that is a decimal number,
// plain ("1200.50") or with thousands separators ("1,200", "12,345.50").
// Empty: none. Any other text (a second point, letters, a currency sign)
// refuses the whole file, naming the row and the column: read as 0 it would
// price a medicine at nothing while the answer said the upload succeeded.
std::optional<double> cellNumber(const XlsxRow& row, int i, int sheetRow) {
    if (static_cast<size_t>(i) >= row.size()) return std::nullopt;
    const XlsxCell& cell = row[static_cast<size_t>(i)];
    if (cell.kind == XlsxCell::Kind::Number) return cell.number;
    if (cell.kind == XlsxCell::Kind::Empty) return std::nullopt;
    const QString t = cell.text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (cell.kind == XlsxCell::Kind::Text) {
        QString figures = t;
        if (grouped.match(t).hasMatch()) figures.remove(QLatin1Char(','));
        if (plain.match(figures).hasMatch()) {
            bool ok = false;
            const double v = figures.toDouble(&ok);
            if (ok && std::isfinite(v)) return v;
        }
    }
    throw ApiError(422, QStringLiteral("Row %1: the %2 \"%3\" is not a number.")
                            .arg(sheetRow)
                            .arg(QLatin1String(kHeadings[i]), t.left(40)));
}

// What a number column holds, for the limits every form holds to as well.
NumberKind kindOf(int column) {
    switch (column) {
    case kStock:
    case kAlert: return NumberKind::Quantity;
    case kTaxRate: return NumberKind::Percent;
    default: return NumberKind::Price;
    }
}

// A number column's value: cellNumber, and within the shared limits, or the
// whole file is refused naming the row and the column (a stock of -7 or a
// price of 2e13 would be stored as it stands and value the shelf wrongly).
std::optional<double> number(const XlsxRow& row, int i, int sheetRow) {
    const std::optional<double> value = cellNumber(row, i, sheetRow);
    if (value)
        if (const auto why = outsideLimits(kindOf(i), *value))
            throw ApiError(422,
                           QStringLiteral("Row %1: the %2 %3.").arg(sheetRow).arg(QLatin1String(kHeadings[i]), *why));
    return value;
}

// A date column: a date cell gives its day; a text must read as a date, or the
// whole import is refused with the row named (a text the expiry checks cannot
// compare would slip past them).
Json day(const XlsxRow& row, int i, int sheetRow, const char* what) {
    if (static_cast<size_t>(i) >= row.size()) return nullptr;
    const XlsxCell& cell = row[static_cast<size_t>(i)];
    if (cell.kind == XlsxCell::Kind::Date) return sstr(cell.text);
    const QString t = cell.text.trimmed();
    if (t.isEmpty()) return nullptr;
    const auto normal = normDate(Json(sstr(t)));
    if (normal && QDateTime::fromString(qstr(*normal), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        return sstr(qstr(*normal).left(10));
    throw ApiError(422, QStringLiteral("Row %1: the %2 \"%3\" is not a date. Write it as YYYY-MM-DD.")
                            .arg(sheetRow)
                            .arg(QLatin1String(what), t.left(40)));
}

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
                ids.emplace(qstr(asText(r["n"])).toCaseFolded(), asInt(r["id"])); // the first one stays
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

// The business's medicines by exact code and by name without regard to case;
// the first (lowest id) wins, as a search in the table would find it.
class Catalogue {
public:
    Catalogue(OfflineApi& api, int64_t business) {
        for (const Json& r :
             api.x().query("SELECT id, productName, productCode FROM products WHERE business_id=?", {business}))
            put(asInt(r["id"]), qstr(asText(r["productName"])), asText(r["productCode"]));
    }

    std::optional<int64_t> find(const std::string& code, const QString& name) const {
        if (!code.empty())
            if (auto it = byCode.find(code); it != byCode.end() && !it->second.empty()) return *it->second.begin();
        if (auto it = byName.find(name.toCaseFolded()); it != byName.end() && !it->second.empty())
            return *it->second.begin();
        return std::nullopt;
    }

    // A medicine added, or renamed and given a code by a row.
    void put(int64_t id, const QString& name, const std::string& code) {
        auto& now = current[id];
        if (!now.name.isNull()) byName[now.name.toCaseFolded()].erase(id);
        if (!code.empty() && !now.code.empty()) byCode[now.code].erase(id);
        now.name = name;
        byName[name.toCaseFolded()].insert(id);
        if (!code.empty()) {
            now.code = code;
            byCode[code].insert(id);
        }
    }

private:
    struct Names {
        QString name;
        std::string code;
    };
    std::unordered_map<int64_t, Names> current;
    std::unordered_map<std::string, std::set<int64_t>> byCode;
    std::unordered_map<QString, std::set<int64_t>> byName;
};

} // namespace

Json OfflineApi::bulkUpload(Req& req) {
    const auto files = req.uploads("file");
    if (files.empty()) throw ApiError(422, QStringLiteral("Please choose an Excel file."));

    const int64_t business = req.businessId;
    NameList categories(*this, business, "categories", "categoryName");
    NameList units(*this, business, "units", "unitName");
    NameList types(*this, business, "medicine_types", "name");
    NameList manufacturers(*this, business, "manufacturers", "name");
    NameList boxSizes(*this, business, "box_sizes", "name");
    NameList taxes(*this, business, "taxes", "name");
    const std::vector<std::pair<Column, std::pair<NameList*, const char*>>> links = {
        {kCategory, {&categories, "category_id"}},
        {kUnit, {&units, "unit_id"}},
        {kType, {&types, "type_id"}},
        {kManufacturer, {&manufacturers, "manufacturer_id"}},
        {kBoxSize, {&boxSizes, "box_size_id"}}};
    Catalogue catalogue(*this, business);
    std::set<int64_t> addedNow;                     // medicines this file added: their stock is opening stock
    std::unordered_map<int64_t, int64_t> unnumbered; // rows seen per medicine for batches without number
    int64_t added = 0, updated = 0;

    auto importRow = [&](int index, const XlsxRow& row) {
        if (index == 0) return; // the heading row, whatever it holds
        const QString name = text(row, kName);
        if (name.isEmpty()) return;
        const std::string code = sstr(text(row, kCode));
        const int sheetRow = index + 1;
        const double cost = number(row, kCost, sheetRow).value_or(0);
        const double sale = number(row, kSale, sheetRow).value_or(0);
        const double dealer = number(row, kDealer, sheetRow).value_or(sale);
        const double wholesale = number(row, kWholesale, sheetRow).value_or(sale);
        const double rate = number(row, kTaxRate, sheetRow).value_or(0);
        const QString typeText = text(row, kTaxType).toLower();
        const std::string taxType = typeText.isEmpty() ? "exclusive" : sstr(typeText);
        const QString batchNo = text(row, kBatch);
        const double withTax = taxType == "inclusive" ? cost : cost + cost * rate / 100;
        const Json expiry = day(row, kExpiry, index + 1, "expiry date");
        const Json mfg = day(row, kMfg, index + 1, "manufacturing date");

        Json product = {{"productName", sstr(name)}};
        if (!code.empty()) product["productCode"] = code;
        for (const auto& [column, link] : links)
            if (const QString n = text(row, column); !n.isEmpty()) product[link.second] = link.first->idOf(n);
        if (const QString taxName = text(row, kTaxName); !taxName.isEmpty())
            product["tax_id"] = taxes.idOf(taxName, Json{{"rate", rate}});
        product["tax_type"] = taxType;
        if (const auto alert = number(row, kAlert, sheetRow)) product["alert_qty"] = *alert;

        int64_t productId = 0;
        if (const auto found = catalogue.find(code, name)) {
            productId = *found;
            upd("products", productId, product);
            ++updated;
        } else {
            product["business_id"] = business;
            product["product_type"] = "single";
            productId = ins("products", product);
            addedNow.insert(productId);
            ++added;
        }
        catalogue.put(productId, name, code);

        Json batch = Json::object();
        // An empty Stock Qty keeps the stored quantity rather than setting 0:
        // a blank cell (a column left unfilled) must never wipe the stock.
        const auto stock = number(row, kStock, sheetRow);
        if (stock) batch["productStock"] = *stock;
        batch["purchase_without_tax"] = cost;
        batch["purchase_with_tax"] = withTax;
        batch["profit_percent"] = cost > 0 ? roundTo((sale - cost) / cost * 100, 3) : 0.0;
        batch["sales_price"] = sale;
        batch["wholesale_price"] = wholesale;
        batch["dealer_price"] = dealer;
        batch["expire_date"] = expiry;
        batch["mfg_date"] = mfg;

        // Rows without a batch number of one medicine take its batches
        // without number in turn, so an exported list comes back onto the
        // batches it came from; extra rows fall on the first such batch.
        std::optional<Json> stored;
        if (!batchNo.isEmpty()) {
            stored = stockFor(productId, sstr(batchNo));
        } else {
            const int64_t seen = unnumbered[productId]++;
            stored = x().queryOne("SELECT * FROM stocks WHERE product_id=? AND (batch_no IS NULL OR batch_no='') "
                                  "ORDER BY id LIMIT 1 OFFSET ?",
                                  {productId, seen});
            if (!stored && seen > 0) stored = stockFor(productId, Json());
        }

        const bool opening = addedNow.count(productId) > 0;
        double before = 0, after = 0;
        Json moved = Json::object();
        if (stored) {
            before = num(stored->value("productStock", Json()));
            after = stock.value_or(before);
            upd("stocks", asInt((*stored)["id"]), batch);
            moved = {{"id", (*stored)["id"]}, {"batch_no", (*stored)["batch_no"]},
                     {"purchase_with_tax", (*stored)["purchase_with_tax"]}};
        } else {
            after = stock.value_or(0);
            batch["productStock"] = after;
            batch["batch_no"] = batchNo.isEmpty() ? Json() : Json(sstr(batchNo));
            batch["product_id"] = productId;
            batch["business_id"] = business;
            moved = {{"id", ins("stocks", batch)}, {"batch_no", batch["batch_no"]}, {"purchase_with_tax", withTax}};
        }
        // A quantity set by the list is a stock correction and is recorded as
        // one, unless it is the opening stock of a medicine the list adds.
        if (!opening && before != after)
            ins("stock_adjustments", Json{{"business_id", business},
                                          {"stock_id", moved["id"]},
                                          {"product_id", productId},
                                          {"product_name", sstr(name)},
                                          {"batch_no", moved["batch_no"]},
                                          {"system_qty", before},
                                          {"counted_qty", after},
                                          {"difference", after - before},
                                          {"unit_cost", costForValue(num(moved["purchase_with_tax"]))},
                                          {"reason", "Price-list import"},
                                          {"adjusted_by", req.user.value("name", Json())},
                                          {"adjust_date", today()}});
    };

    try {
        XlsxReader workbook(files.front()->bytes);
        workbook.forEachRow(0, importRow);
    } catch (const XlsxError& e) {
        throw ApiError(422, e.message());
    }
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
    return Json{{"message", "Bulk upload successful: " + std::to_string(added) + " added, " +
                                std::to_string(updated) + " updated."}};
}

} // namespace tillora
