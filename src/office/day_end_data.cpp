/*
 * Turns one business day into cash-up figures, stores the day's closing and lays out its printed
 * report. loadDayFigures sums sales, payments, debts, expenses and incomes over one date range and
 * adds the drawer's cash and the past closings. closeDay runs that same load inside the write
 * transaction, so the stored row rests on current data and not on what a screen showed earlier.
 * zReport does no reading of its own: it formats the figures it is handed with the typed float and
 * count. Amounts are rounded as they are read and again after adding.
 */
#include "office/day_end_data.h"

#include "desk/formats.h"
#include "desk/selling/payment_kinds.h"
#include "desk/printing/sale_receipt.h"
#include "desk/session/session.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/till_identity.h"
#include "store/translatable.h"

#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>

#include <cmath>

namespace tillora {

// Sums by the payment type's name, since `tenders` holds one entry per name. Rounding comes once,
// after the last addition, so small binary remainders do not build up between entries.
double DayFigures::cash() const {
    double sum = 0;
    for (const auto& [name, amount] : tenders)
        if (isCashPayment(name)) sum += amount;
    return roundTo(sum);
}

double DayFigures::mpesa() const {
    double sum = 0;
    for (const auto& [name, amount] : tenders)
        if (isMpesaPayment(name)) sum += amount;
    return roundTo(sum);
}

// Defined as what neither of the other two tests claims, so a payment type added later still shows
// up here instead of dropping out of the report. Change the cash or M-Pesa test and this sum
// follows.
double DayFigures::other() const {
    double sum = 0;
    for (const auto& [name, amount] : tenders)
        if (!isCashPayment(name) && !isMpesaPayment(name)) sum += amount;
    return roundTo(sum);
}

// Works from the drawer's own movements, not from cash(): the takings by payment type are for
// reading, while the drawer sum decides what should be in the till.
double DayFigures::expected(double openingFloat) const { return drawerExpected(openingFloat, drawer); }

// The text is trimmed before anything else, so blanks alone count as empty and give 0. Callers for
// whom an empty field is a mistake must test for that first, as closeDay does with the count. The
// sign is tested before rounding, so even a tiny negative amount is refused instead of being
// rounded to zero.
double typedAmount(const QString& text, const QString& field) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    const std::optional<double> v = readNumber(t);
    if (!v || !std::isfinite(*v))
        throw UserError(tlFill(TLT("\"%1\" is not an amount. Enter the %2 in figures, such as 1,000 or 500."), {t, field}));
    if (*v < 0) throw UserError(tlFill(TLT("The %1 cannot be below zero."), {field}));
    return roundTo(*v);
}

namespace {

// The day's sales and their payments by till. `args`: the business, the
// day's start and the next day's.
std::vector<TillDayFigures> loadTillFigures(Db& db, const Args& args) {
    const std::string main = sstr(TillIdentity::mainTill());
    // A till named with spaces around (or none) is the till without them.
    const std::string till = "COALESCE(NULLIF(TRIM(s.till), ''), ?)";
    // Placeholders bind in the order they appear in the SQL. The till expression stands in the
    // SELECT list, ahead of the WHERE clause, so the main till's name must come before the
    // business and the two dates.
    Args withMain = {main};
    withMain.insert(withMain.end(), args.begin(), args.end());
    std::vector<TillDayFigures> tills;
    // GROUP BY 1 groups by the finished till expression, so sales that name no till and sales that
    // name the main till merge into one row. Repeating the expression there would need a further
    // bound value.
    for (const Json& row : db.query("SELECT " + till + " AS till, COUNT(*) AS n, TOTAL(s.totalAmount) AS total, "
                                    "TOTAL(s.dueAmount) AS due FROM sales s "
                                    "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? "
                                    "GROUP BY 1 ORDER BY 1",
                                    withMain)) {
        TillDayFigures t;
        t.till = textOf(row.value("till", Json()));
        t.saleCount = asInt(row.value("n", Json()));
        t.salesTotal = roundTo(num(row.value("total", Json())));
        t.credit = roundTo(num(row.value("due", Json())));
        tills.push_back(t);
    }
    // Payments are read apart from the sales totals because the join gives one row per payment. A
    // sale of 1,000 paid as 600 and 400 would be joined twice, and its total would count as 2,000.
    for (const Json& row : db.query("SELECT " + till + " AS till, pt.name AS name, TOTAL(sp.amount) AS amount "
                                    "FROM sales s JOIN sale_payment_types sp ON sp.sale_id = s.id "
                                    "LEFT JOIN payment_types pt ON pt.id = sp.payment_type_id "
                                    "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? "
                                    "GROUP BY 1, pt.name",
                                    withMain)) {
        const QString name = textOf(row.value("name", Json()));
        const double amount = num(row.value("amount", Json()));
        for (TillDayFigures& t : tills) {
            if (t.till != textOf(row.value("till", Json()))) continue;
            // Added to, not assigned: the rows are grouped by payment type name, and several names
            // can fall into one bucket. Two M-Pesa types of 300 and 200 on one till arrive as two
            // rows and make 500.
            double& into = isCashPayment(name) ? t.cash : isMpesaPayment(name) ? t.mpesa : t.other;
            into = roundTo(into + amount);
        }
    }
    return tills;
}

} // namespace

DayFigures loadDayFigures(Db& db, int64_t businessId, const QDate& day) {
    DayFigures f;
    f.date = sqlDay(day);
    const std::string from = f.date.toStdString();
    // The next day's date is an upper bound that is itself left out, so the range needs no last
    // moment of the day spelled out, and a sale cannot fall into two neighbouring days.
    const std::string until = sqlDay(day.addDays(1)).toStdString();
    const Args args = {businessId, from, until};

    // The LEFT JOIN keeps payments whose type row is gone. They arrive with a null name, are held
    // under an empty one, and so still count in the day's takings.
    for (const Json& row : db.query("SELECT pt.name AS name, TOTAL(sp.amount) AS amount FROM sales s "
                                    "JOIN sale_payment_types sp ON sp.sale_id = s.id "
                                    "LEFT JOIN payment_types pt ON pt.id = sp.payment_type_id "
                                    "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? "
                                    "GROUP BY pt.name ORDER BY pt.name",
                                    args)) {
        const Json name = row.value("name", Json());
        f.tenders.emplace_back(name.is_null() ? QString() : textOf(name), roundTo(num(row.value("amount", Json()))));
    }
    // Taken from `sales` alone, without the payments, so a sale counts once however many payments
    // it has, and a sale wholly on credit counts too.
    if (const auto sums = db.queryOne("SELECT COUNT(*) AS n, TOTAL(totalAmount) AS total, TOTAL(dueAmount) AS due, "
                                      "TOTAL(lossProfit) AS profit FROM sales "
                                      "WHERE business_id = ? AND saleDate >= ? AND saleDate < ?",
                                      args)) {
        f.saleCount = asInt(sums->value("n", Json()));
        f.salesTotal = roundTo(num(sums->value("total", Json())));
        f.credit = roundTo(num(sums->value("due", Json())));
        f.profit = roundTo(num(sums->value("profit", Json())));
    }
    f.tills = loadTillFigures(db, args);
    // Only collections tied to a sale are counted; one without a sale_id stays out of this figure.
    f.debtsCollected = roundTo(db.number("SELECT TOTAL(payDueAmount) FROM due_collects WHERE business_id = ? "
                                         "AND paymentDate >= ? AND paymentDate < ? AND sale_id IS NOT NULL",
                                         args));
    f.expenses = roundTo(db.number("SELECT TOTAL(amount) FROM expenses WHERE business_id = ? "
                                   "AND expenseDate >= ? AND expenseDate < ?",
                                   args));
    f.income = roundTo(db.number("SELECT TOTAL(amount) FROM incomes WHERE business_id = ? "
                                 "AND incomeDate >= ? AND incomeDate < ?",
                                 args));
    f.drawer = readDrawerCash(db, businessId, DrawerPeriod::day(day));
    // Not limited to the day being loaded: these are the business's latest closings whichever day
    // is looked at. The id settles the order between rows of the same date.
    f.closings = db.query("SELECT * FROM day_closures WHERE business_id = ? ORDER BY close_date DESC, id DESC LIMIT 30",
                          {businessId});
    // Left unset once a closing exists, which is how the screen knows whether to suggest a float.
    if (f.closings.empty()) f.firstFloat = setupOpeningCash(db, businessId);
    return f;
}

bool dayClosed(Db& db, int64_t businessId, const QString& date) {
    return db.count("SELECT COUNT(*) FROM day_closures WHERE business_id = ? AND close_date = ?",
                    {businessId, date.toStdString()}) > 0;
}

Json closeDay(const TlSession& session, const QDate& day, const QString& floatText, const QString& countedText,
              const QString& notes, bool replace) {
    // Tested before typedAmount, which would read an empty count as 0 and let the day be stored
    // with an empty drawer. An empty float is accepted as 0.
    if (countedText.trimmed().isEmpty()) throw UserError(TLT("Enter the cash you counted in the drawer."));
    const double openingFloat = typedAmount(floatText, TLT("opening float"));
    const double counted = typedAmount(countedText, TLT("cash counted"));
    if (!session.db) throw UserError(TLT("Not signed in"));
    const QString date = sqlDay(day);
    const TlSession by = session; // a copy the writer's thread reads

    Json row;
    // The function captures by reference and fills `row`, so the return below relies on the write
    // being finished by then.
    DbWriter::write(session.db->path(), [&](Db& w) {
        // The day's figures are read under the write lock, with the closing.
        const DayFigures f = loadDayFigures(w, by.businessId, day);
        // Asked again under the lock because the caller's answer may be old. If two tills both saw
        // the day open, the second arrives with `replace` false and stops here, before a row is
        // touched. With `replace` true and no closing left, the insert simply goes ahead.
        const bool closed = dayClosed(w, by.businessId, date);
        if (closed && !replace)
            throw UserError(
                tlFill(TLT("%1 was closed meanwhile. Close the day again to replace that closing."), {date}));
        const double expected = f.expected(openingFloat);
        const double variance = drawerVariance(counted, expected);
        if (closed) {
            // Must be read before the DELETE, as the activity row quotes the old variance beside
            // the new one.
            const Json old = w.scalar("SELECT variance FROM day_closures WHERE business_id = ? AND close_date = ? "
                                      "ORDER BY id DESC LIMIT 1",
                                      {by.businessId, date.toStdString()});
            w.run("DELETE FROM day_closures WHERE business_id = ? AND close_date = ?",
                  {by.businessId, date.toStdString()});
            auditRecord(w, TLT("Replaced day closing"), by.businessId,
                        QStringLiteral("%1: over/short %2 replaced by %3").arg(date, money(old), money(Json(variance))),
                        by.userId, by.userName);
        }
        w.run("INSERT INTO day_closures (business_id, close_date, opening_float, sales_total, cash_sales, "
              "mpesa_sales, other_sales, credit_sales, due_collected, expenses, expected_cash, counted_cash, "
              "variance, closed_by, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {by.businessId, date.toStdString(), openingFloat, f.salesTotal, f.cash(), f.mpesa(), f.other(),
               f.credit, f.debtsCollected, f.expenses, expected, counted, variance, by.userName.toStdString(),
               notes.trimmed().toStdString(), stamp()});
        // Read back by the last insert's id, so nothing else may be inserted between that INSERT
        // and this line; the activity row is written earlier for the same reason.
        row = *w.queryOne("SELECT * FROM day_closures WHERE id = ?", {w.lastInsertId()});
    });
    return row;
}

} // namespace tillora

namespace tillora {

namespace {
constexpr double kZBase = 8; // the rows' text size, points
} // namespace

ReceiptDoc zReport(const DayFigures& f, double openingFloat, double counted, const QString& userName,
                   const QString& pharmacy) {
    ReceiptDoc doc;
    doc.size = QStringLiteral("80");
    doc.base = kZBase;
    doc.docTitle = QStringLiteral("Z-Report-") + f.date;
    auto text = [&](const QString& t, double points, bool centred, bool bold = false) {
        ReceiptRow r;
        r.text = t;
        // Rows carry a scale, not a size: 13 points on a base of 8 is stored as 1.625. `doc.base`
        // must stay the same constant or the printed sizes shift.
        r.scale = points / kZBase;
        r.centred = centred;
        r.bold = bold;
        doc.rows.push_back(r);
    };
    auto space = [&](double points) {
        ReceiptRow r;
        r.kind = ReceiptRow::Kind::space;
        r.space = points;
        doc.rows.push_back(r);
    };
    auto pair = [&](const QString& label, double value) {
        // Half the gap goes above and half below, so two neighbouring pairs stand 3 points apart.
        space(1.5);
        ReceiptRow r;
        r.kind = ReceiptRow::Kind::pair;
        r.text = label;
        r.value = kes(value);
        doc.rows.push_back(r);
        space(1.5);
    };
    // Worked out from the figures passed in, not from a stored closing, so the report can be made
    // for a day that has not been closed.
    const double expected = f.expected(openingFloat);
    // Whose day it is, on the paper that may be filed away from the till.
    if (!pharmacy.trimmed().isEmpty()) text(pharmacy.trimmed(), 10, true, true);
    text(TLT("Z REPORT"), 13, true, true);
    text(f.date, 9, true);
    space(8);
    pair(QStringLiteral("Sales (%1)").arg(f.saleCount), f.salesTotal);
    pair(TLT("Cash sales"), f.cash());
    pair(TLT("M-Pesa sales"), f.mpesa());
    pair(TLT("Other payments"), f.other());
    pair(TLT("Sold on credit"), f.credit);
    pair(TLT("Debts collected"), f.debtsCollected);
    pair(TLT("Other income"), f.income);
    pair(TLT("Expenses"), f.expenses);
    pair(TLT("Cash refunds"), f.drawer.refunds);
    pair(TLT("Gross profit"), f.profit);
    pair(TLT("Opening float"), openingFloat);
    pair(TLT("Expected cash"), expected);
    pair(TLT("Counted cash"), counted);
    pair(QStringLiteral("Over / (short)"), drawerVariance(counted, expected));
    space(10);
    text(tlFill(TLT("Closed by %1"), {userName}), 8, false);
    text(QStringLiteral("Powered by Quorvel"), 8, true);
    return doc;
}

QPageLayout zReportPaper() {
    const double margin = 14.17;
    // ExactMatch keeps Qt from swapping the roll for a standard paper of nearly the same size.
    // With both margins off, 226.77 - 2 x 14.17 leaves 198.43 points for the text.
    return QPageLayout(QPageSize(QSizeF(226.77, 600), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

} // namespace tillora
