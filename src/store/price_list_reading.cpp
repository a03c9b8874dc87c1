#include "store/price_list_reading.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/xlsx_reader.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tillora {

namespace {

// The columns of the price list, by position.
enum Column {
    kName, kCategory, kUnit, kType, kManufacturer, kBoxSize, kStock, kCode, kCost, kSale,
    kDealer, kWholesale, kTaxName, kTaxRate, kTaxType, kAlert, kExpiry, kMfg, kBatch
};

// The heading of each column, for findings that name where they are.
const char* const kHeadings[] = {
    "Product Name", QT_TRID_NOOP("Category"),   QT_TRID_NOOP("Unit"),          "Medicine Type", QT_TRID_NOOP("Manufacturer"), "Box Size", "Stock Qty",
    "Product Code", "Purchase Price", "Sale Price", "Dealer Price",  "Wholesale Price", "Tax Name",
    "Tax Percent",  "Tax Type",   "Alert Qty",     "Expire Date (YYYY-MM-DD)", "Mfg Date", "Batch No"};

// A cell as text: trimmed; "" past the row's end or for an empty cell.
QString text(const XlsxRow& row, int i) {
    return static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)].text.trimmed() : QString();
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

// One row's reading: its findings go to the list, never thrown, so the whole
// file is read and every fault is told at once.
class RowReader {
public:
    RowReader(const XlsxRow& row, int sheetRow, std::vector<PriceListNote>& faults)
        : row(row), sheetRow(sheetRow), faults(faults) {}

    // A number cell, or a text that is a decimal number, plain ("1200.50")
    // or with thousands separators ("1,200", "12,345.50"), within the shared
    // limits. Empty: none. Any other text (a second point, letters, a
    // currency sign) is a fault: read as 0 it would price a medicine at
    // nothing while the answer said the upload succeeded.
    std::optional<double> number(int i) {
        if (static_cast<size_t>(i) >= row.size()) return std::nullopt;
        const XlsxCell& cell = row[static_cast<size_t>(i)];
        std::optional<double> value;
        const QString t = cell.text.trimmed();
        if (cell.kind == XlsxCell::Kind::Number) {
            value = cell.number;
        } else if (cell.kind == XlsxCell::Kind::Empty || t.isEmpty()) {
            return std::nullopt;
        } else if (cell.kind == XlsxCell::Kind::Text) {
            static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
            static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
            QString figures = t;
            if (grouped.match(t).hasMatch()) figures.remove(QLatin1Char(','));
            if (plain.match(figures).hasMatch()) {
                bool ok = false;
                const double v = figures.toDouble(&ok);
                if (ok && std::isfinite(v)) value = v;
            }
        }
        if (!value) {
            fault(i, t.left(40), QStringLiteral("is not a number"),
                  tlFill(TLT("Row %1: the %2 \"%3\" is not a number."), {QString::number(sheetRow), QLatin1String(kHeadings[i]), t.left(40)}));
            return std::nullopt;
        }
        // A stock of -7 or a price of 2e13 would be stored as it stands and
        // value the shelf wrongly.
        if (const auto why = outsideLimits(kindOf(i), *value)) {
            fault(i, cell.kind == XlsxCell::Kind::Number ? QString::number(*value, 'g', 15) : t.left(40), *why,
                  tlFill(TLT("Row %1: the %2 %3."), {QString::number(sheetRow), QLatin1String(kHeadings[i]), *why}));
            return std::nullopt;
        }
        return value;
    }

    // A date column: a date cell gives its day; a text must read as a date
    // (a text the expiry checks cannot compare would slip past them).
    Json day(int i, const char* what) {
        if (static_cast<size_t>(i) >= row.size()) return nullptr;
        const XlsxCell& cell = row[static_cast<size_t>(i)];
        if (cell.kind == XlsxCell::Kind::Date) return sstr(cell.text);
        const QString t = cell.text.trimmed();
        if (t.isEmpty()) return nullptr;
        const auto normal = normDate(Json(sstr(t)));
        if (normal && QDateTime::fromString(qstr(*normal), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
            return sstr(qstr(*normal).left(10));
        fault(i, t.left(40), QStringLiteral("is not a date: write it as YYYY-MM-DD"),
              tlFill(TLT("Row %1: the %2 \"%3\" is not a date. Write it as YYYY-MM-DD."), {QString::number(sheetRow), QLatin1String(what), t.left(40)}));
        return nullptr;
    }

private:
    void fault(int column, const QString& value, const QString& why, const QString& message) {
        faults.push_back({sheetRow, QLatin1String(kHeadings[column]), value, why, message});
    }

    const XlsxRow& row;
    int sheetRow;
    std::vector<PriceListNote>& faults;
};

} // namespace

PriceListCatalogue::PriceListCatalogue(Db& db, int64_t businessId) {
    for (const Json& r : db.query("SELECT id, productName, productCode FROM products WHERE business_id=?", {businessId}))
        put(asInt(r["id"]), qstr(asText(r["productName"])), r["productCode"].is_null() ? "" : asText(r["productCode"]));
}

std::optional<int64_t> PriceListCatalogue::find(const std::string& code, const QString& name) const {
    if (!code.empty())
        if (auto it = byCode.find(code); it != byCode.end() && !it->second.empty()) return *it->second.begin();
    if (auto it = byName.find(name.toCaseFolded()); it != byName.end() && !it->second.empty())
        return *it->second.begin();
    return std::nullopt;
}

void PriceListCatalogue::put(int64_t id, const QString& name, const std::string& code) {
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

std::string PriceListCatalogue::codeOf(int64_t id) const {
    const auto it = current.find(id);
    return it == current.end() ? std::string() : it->second.code;
}

QString PriceListCatalogue::nameOf(int64_t id) const {
    const auto it = current.find(id);
    return it == current.end() ? QString() : it->second.name;
}

PriceListReading readPriceListFile(Db& db, int64_t businessId, const QByteArray& workbook) {
    PriceListReading out;
    XlsxReader reader(workbook);
    reader.forEachRow(0, [&](int index, const XlsxRow& row) {
        if (index == 0) return; // the heading row, whatever it holds
        PriceListLine line;
        line.name = text(row, kName);
        if (line.name.isEmpty()) return;
        line.sheetRow = index + 1;
        RowReader read(row, line.sheetRow, out.faults);
        line.code = sstr(text(row, kCode));
        for (int c = kCategory; c <= kBoxSize; ++c) line.links[static_cast<size_t>(c - kCategory)] = text(row, c);
        line.stock = read.number(kStock);
        line.cost = read.number(kCost).value_or(0);
        line.sale = read.number(kSale).value_or(0);
        line.dealer = read.number(kDealer).value_or(line.sale);
        line.wholesale = read.number(kWholesale).value_or(line.sale);
        line.rate = read.number(kTaxRate).value_or(0);
        line.taxName = text(row, kTaxName);
        const QString typeText = text(row, kTaxType).toLower();
        line.taxType = typeText.isEmpty() ? "exclusive" : sstr(typeText);
        line.withTax = line.taxType == "inclusive" ? line.cost : line.cost + line.cost * line.rate / 100;
        line.alert = read.number(kAlert);
        line.expiry = read.day(kExpiry, "expiry date");
        line.mfg = read.day(kMfg, "manufacturing date");
        line.batchNo = text(row, kBatch);
        out.lines.push_back(std::move(line));
    });

    // What the import would do that a person confirms first, with the
    // file's earlier rows applied as the import applies them.
    PriceListCatalogue catalogue(db, businessId);
    const std::string now = today();
    int64_t nextNew = -1; // medicines the file adds, before they have an id
    for (const PriceListLine& line : out.lines) {
        const auto found = catalogue.find(line.code, line.name);
        if (found && !line.code.empty()) {
            const std::string had = catalogue.codeOf(*found);
            if (!had.empty() && had != line.code)
                out.warnings.push_back(
                    {line.sheetRow, QLatin1String(kHeadings[kCode]), qstr(line.code),
                     tlFill(TLT("merges into \"%1\" and changes its code from %2"), {catalogue.nameOf(*found), qstr(had)}),
                     tlFill(TLT("Row %1: \"%2\" is added to the medicine \"%3\" and its code %4 becomes %5."), {QString::number(line.sheetRow), line.name, catalogue.nameOf(*found), qstr(had), qstr(line.code)})});
        }
        catalogue.put(found ? *found : nextNew--, line.name, line.code);
        if (line.expiry.is_string() && line.expiry.get<std::string>() <= now) {
            const QString day = qstr(line.expiry.get<std::string>());
            out.warnings.push_back(
                {line.sheetRow, QLatin1String(kHeadings[kExpiry]), day, QStringLiteral("has already expired"),
                 line.batchNo.isEmpty()
                     ? tlFill(TLT("Row %1: %2 has already expired (%3)."), {QString::number(line.sheetRow), line.name, day})
                     : tlFill(TLT("Row %1: batch %2 of %3 has already expired (%4)."), {QString::number(line.sheetRow), line.batchNo, line.name, day})});
        }
    }
    return out;
}

QString priceListFaultsMessage(const std::vector<PriceListNote>& faults) {
    if (faults.size() == 1) return faults.front().message;
    QStringList lines{tlFill(TLT("The price list has %1 faults. Nothing was imported: correct them and import it again."), {QString::number(faults.size())})};
    for (const PriceListNote& f : faults) lines << f.message;
    return lines.join(QLatin1Char('\n'));
}

} // namespace tillora
