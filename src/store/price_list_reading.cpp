#include "store/price_list_reading.h"

#include "store/db.h"
#include "store/formats.h"
#include "store/price_list_plan.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/xlsx_reader.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// The heading of each column, for findings that name where they are.
const char* const kHeadings[] = {
    "Product Name", QT_TRID_NOOP("Category"),   QT_TRID_NOOP("Unit"),          "Medicine Type", QT_TRID_NOOP("Manufacturer"), "Box Size", "Stock Qty",
    "Product Code", "Purchase Price", "Sale Price", "Dealer Price",  "Wholesale Price", "Tax Name",
    "Tax Percent",  "Tax Type",   "Alert Qty",     "Expire Date (YYYY-MM-DD)", "Mfg Date", "Batch No"};
static_assert(std::size(kHeadings) == kListColumns);

// A cell as text: trimmed; "" past the row's end or for an empty cell.
QString text(const XlsxRow& row, int i) {
    return static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)].text.trimmed() : QString();
}

// What a number column holds, for the limits every form holds to as well.
NumberKind kindOf(int column) {
    switch (column) {
    case kListStock:
    case kListAlert: return NumberKind::Quantity;
    case kListTaxRate: return NumberKind::Percent;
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
        if (normal && storedTimeOf(qstr(*normal)).isValid())
            return sstr(qstr(*normal).left(10));
        fault(i, t.left(40), QStringLiteral("is not a date: write it as YYYY-MM-DD"),
              tlFill(TLT("Row %1: the %2 \"%3\" is not a date. Write it as YYYY-MM-DD."), {QString::number(sheetRow), QLatin1String(what), t.left(40)}));
        return nullptr;
    }

    // A text column, trimmed; a text longer than the list keeps is a fault
    // (and reads as it stands, for the checks of the rest of the row).
    QString words(int i) {
        const QString t = text(row, i);
        const auto length = t.toUcs4().size();
        if (length > kMaxPriceListText) {
            const QString most = QString::number(kMaxPriceListText);
            fault(i, t.left(40), tlFill(TLT("is %1 characters long, more than %2"), {QString::number(length), most}),
                  tlFill(TLT("Row %1: the %2 is %3 characters long. It may have at most %4."),
                         {QString::number(sheetRow), QLatin1String(kHeadings[i]), QString::number(length), most}));
        }
        return t;
    }

    // A manufacturing date later than the expiry date: a batch cannot be
    // made after it expires, so one of the two is mistyped.
    void madeBeforeExpiry(const Json& mfg, const Json& expiry) {
        if (!mfg.is_string() || !expiry.is_string() || mfg.get<std::string>() <= expiry.get<std::string>()) return;
        const QString made = qstr(mfg.get<std::string>()), ends = qstr(expiry.get<std::string>());
        fault(kListMfg, made, tlFill(TLT("is after the expiry date %1"), {ends}),
              tlFill(TLT("Row %1: the manufacturing date %2 is after the expiry date %3."),
                     {QString::number(sheetRow), made, ends}));
    }

    void fault(int column, const QString& value, const QString& why, const QString& message) {
        faults.push_back(priceListNote(sheetRow, column, value, why, message));
    }

private:
    const XlsxRow& row;
    int sheetRow;
    std::vector<PriceListNote>& faults;
};

// Whether a row holds nothing in the list's columns: such a row is skipped.
bool blankRow(const XlsxRow& row) {
    for (int c = 0; c < kListColumns; ++c)
        if (!text(row, c).isEmpty()) return false;
    return true;
}

// One row of the sheet read, its faults added to `faults`. None for a row
// without a name, which is a fault of its own (the row is not planned).
std::optional<PriceListLine> readLine(const XlsxRow& row, int sheetRow, std::vector<PriceListNote>& faults) {
    RowReader read(row, sheetRow, faults);
    PriceListLine line;
    line.sheetRow = sheetRow;
    // Read column after column, so a row's faults come in the sheet's order.
    line.name = read.words(kListName);
    if (line.name.isEmpty())
        read.fault(kListName, QString(), TLT("is empty"),
                   tlFill(TLT("Row %1: the Product Name is empty. Write the medicine's name, or clear the whole row."),
                          {QString::number(sheetRow)}));
    for (int c = kListCategory; c <= kListBoxSize; ++c) line.links[static_cast<size_t>(c - kListCategory)] = read.words(c);
    line.stock = read.number(kListStock);
    line.code = sstr(read.words(kListCode));
    line.cost = read.number(kListCost).value_or(0);
    line.sale = read.number(kListSale).value_or(0);
    line.dealer = read.number(kListDealer).value_or(line.sale);
    line.wholesale = read.number(kListWholesale).value_or(line.sale);
    line.taxName = read.words(kListTaxName);
    line.rate = read.number(kListTaxRate).value_or(0);
    const QString typeText = read.words(kListTaxType).toLower();
    line.taxType = typeText.isEmpty() ? "exclusive" : sstr(typeText);
    line.withTax = line.taxType == "inclusive" ? line.cost : line.cost + line.cost * line.rate / 100;
    line.alert = read.number(kListAlert);
    line.expiry = read.day(kListExpiry, "expiry date");
    line.mfg = read.day(kListMfg, "manufacturing date");
    read.madeBeforeExpiry(line.mfg, line.expiry);
    line.batchNo = read.words(kListBatch);
    if (line.name.isEmpty()) return std::nullopt;
    return line;
}

} // namespace

QString priceListHeading(int column) { return QLatin1String(kHeadings[column]); }

PriceListNote priceListNote(int row, int column, const QString& value, const QString& why, const QString& message) {
    return {row, priceListHeading(column), value, why, message};
}

PriceListReading readPriceListFile(Db& db, int64_t businessId, const QByteArray& workbook) {
    PriceListReading out;
    XlsxReader reader(workbook);
    reader.forEachRow(0, [&](int index, const XlsxRow& row) {
        if (index == 0 || blankRow(row)) return; // the heading row, whatever it holds; an empty row
        if (auto line = readLine(row, index + 1, out.faults)) out.lines.push_back(std::move(*line));
    });
    planPriceList(db, businessId, out);

    // The plan's findings join the rows' own: every list in the sheet's
    // order, row by row and column by column.
    auto bySheet = [](std::vector<PriceListNote>& notes) {
        auto place = [](const PriceListNote& n) {
            int column = 0;
            while (column < kListColumns && QLatin1String(kHeadings[column]) != n.column) ++column;
            return std::pair(n.row, column);
        };
        std::stable_sort(notes.begin(), notes.end(),
                         [&](const PriceListNote& a, const PriceListNote& b) { return place(a) < place(b); });
    };
    bySheet(out.faults);
    bySheet(out.warnings);
    return out;
}

QString priceListFaultsMessage(const std::vector<PriceListNote>& faults) {
    if (faults.size() == 1) return faults.front().message;
    QStringList lines{tlFill(TLT("The price list has %1 faults. Nothing was imported: correct them and import it again."), {QString::number(faults.size())})};
    const size_t told = std::min(faults.size(), static_cast<size_t>(kPriceListFaultsTold));
    for (size_t i = 0; i < told; ++i) lines << faults[i].message;
    if (faults.size() > told)
        lines << tlFill(TLT("And %1 more faults."), {QString::number(faults.size() - told)});
    return lines.join(QLatin1Char('\n'));
}

} // namespace tillora
