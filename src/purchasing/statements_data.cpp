/*
 * Builds the account statement of one customer or supplier from the stored rows and lays it out
 * for a workbook. loadStatement gathers payments, the opening balance, documents and returns into
 * one list, sorts it, and only then runs the balance down it in whole cents. Payments are read
 * first because some of them must be added back to the opening balance. What the entries cannot
 * explain of the party's stored due becomes a closing entry. The sheet functions only rearrange a
 * loaded statement and read nothing from the database.
 */
#include "purchasing/statements_data.h"

#include "desk/formats.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// Cuts "yyyy-MM-dd hh:mm:ss" to its day, so entries can be compared as plain text. A missing date
// becomes ten blanks, which sort before any digit.
QString dayText(const Json& value) {
    const QString text = value.is_null() ? QString() : textOf(value);
    return text.left(10).leftJustified(10, QLatin1Char(' '));
}

// The opening balance comes first whatever its date (the day the party was
// recorded); the rest sort by day, and on one day the documents come before
// their returns and the payments, each in the order recorded.
int rank(StatementEntry::Kind kind) { return static_cast<int>(kind); }

} // namespace

std::vector<Json> loadStatementParties(Db& db, int64_t businessId) {
    // NOCASE ignores case for ASCII letters only; the id keeps parties of the same name in a fixed
    // order.
    return db.query("SELECT id, name, type, due FROM parties WHERE business_id=? ORDER BY name COLLATE NOCASE, id",
                    {businessId});
}

Statement loadStatement(Db& db, int64_t businessId, int64_t partyId, const QString& today) {
    Statement st;
    const auto party = db.queryOne("SELECT * FROM parties WHERE id=? AND business_id=?", {partyId, businessId});
    if (!party) return st;
    st.party = *party;
    st.due = asNum(party->value("due", Json()));
    // Any type other than "Supplier" is read from the sales tables. Table and column names cannot
    // be bound as query parameters, so they are picked from these literals, while the ids stay
    // bound.
    const bool supplier = textOf(party->value("type", Json())) == QLatin1String("Supplier");
    const std::string docs = supplier ? "purchases" : "sales";
    const std::string dateCol = supplier ? "purchaseDate" : "saleDate";
    const std::string returns = supplier ? "purchase_returns" : "sale_returns";
    const std::string returnLines = supplier ? "purchase_return_details" : "sale_return_details";
    const std::string docKey = supplier ? "purchase_id" : "sale_id";
    const std::string returnKey = supplier ? "purchase_return_id" : "sale_return_id";

    std::vector<StatementEntry> rows;
    // Payments made against the opening balance lower the stored opening
    // balance; the statement shows it as it was, and those payments below.
    double openingPaid = 0;
    for (const Json& p : db.query("SELECT paymentDate, invoiceNumber, payDueAmount, sale_id, purchase_id FROM "
                                  "due_collects WHERE party_id=? AND business_id=? ORDER BY id",
                                  {partyId, businessId})) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::payment;
        e.date = dayText(p.value("paymentDate", Json()));
        e.reference = textOf(p.value("invoiceNumber", Json())).trimmed();
        if (e.reference.isEmpty()) e.reference = QStringLiteral("Payment");
        e.paid = asNum(p.value("payDueAmount", Json()));
        // A payment tied to neither a sale nor a purchase counts as made against the opening
        // balance.
        if (p.value("sale_id", Json()).is_null() && p.value("purchase_id", Json()).is_null()) openingPaid += e.paid;
        rows.push_back(e);
    }
    // With 300 stored and 200 already paid against it, the opening line shows 500 and the payment
    // of 200 stands as its own line.
    const double opening = roundTo(asNum(party->value("opening_balance", Json())) + openingPaid, 2);
    // The sum is rounded to cents, so anything under half a cent is zero and gets no line.
    if (std::fabs(opening) >= 0.005) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::opening;
        e.date = dayText(party->value("created_at", Json()));
        e.reference = QStringLiteral("Opening balance");
        // A negative opening balance is credit: -50 goes in as 50 paid, and the balance starts at
        // -50.
        if (opening > 0) e.invoiced = opening;
        else e.paid = -opening;
        rows.push_back(e);
    }
    // A document shows what it was invoiced at before its returns (its
    // stored total plus what went back); each return is a line of its own.
    for (const Json& d : db.query("SELECT d." + dateCol + " AS day, d.invoiceNumber, d.totalAmount, d.paidAmount, "
                                  "(SELECT COALESCE(SUM(l.return_amount),0) FROM " + returns + " r JOIN " +
                                      returnLines + " l ON l." + returnKey + "=r.id WHERE r." + docKey +
                                      "=d.id) AS returned FROM " + docs +
                                      " d WHERE d.party_id=? AND d.business_id=? ORDER BY d.id",
                                  {partyId, businessId})) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::document;
        e.date = dayText(d.value("day", Json()));
        e.reference = textOf(d.value("invoiceNumber", Json()));
        e.invoiced = roundTo(asNum(d.value("totalAmount", Json())) + asNum(d.value("returned", Json())), 2);
        e.paid = asNum(d.value("paidAmount", Json()));
        rows.push_back(e);
    }
    // Returns are reached through their document, which is where the party and the business are
    // checked.
    for (const Json& r : db.query("SELECT r.return_date, r.invoice_no, (SELECT COALESCE(SUM(l.return_amount),0) FROM " +
                                      returnLines + " l WHERE l." + returnKey + "=r.id) AS amount FROM " + returns +
                                      " r JOIN " + docs + " d ON d.id=r." + docKey +
                                      " WHERE d.party_id=? AND d.business_id=? ORDER BY r.id",
                                  {partyId, businessId})) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::returned;
        e.date = dayText(r.value("return_date", Json()));
        e.reference = textOf(r.value("invoice_no", Json()));
        e.returned = asNum(r.value("amount", Json()));
        rows.push_back(e);
    }
    // Must be stable: entries of the same day and kind compare equal and keep the id order their
    // queries gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const StatementEntry& a, const StatementEntry& b) {
        const bool aOpening = a.kind == StatementEntry::Kind::opening, bOpening = b.kind == StatementEntry::Kind::opening;
        if (aOpening != bOpening) return aOpening;
        if (a.date != b.date) return a.date < b.date;
        return rank(a.kind) < rank(b.kind);
    });
    // The balance line by line, in cents so the end matches the stored
    // balance exactly.
    int64_t cents = 0;
    // Rounds and does not truncate: 19.99 * 100 comes out just under 1999 in floating point and
    // would lose a cent.
    auto c = [](double v) { return static_cast<int64_t>(std::llround(v * 100)); };
    for (StatementEntry& e : rows) {
        // 1000 invoiced, 300 paid and 200 returned give 100000 - 30000 - 20000 = 50000 cents, a
        // balance of 500.
        cents += c(e.invoiced) - c(e.paid) - c(e.returned);
        e.balance = cents / 100.0;
    }
    // If the lines end at 500 and 450 is stored, the gap is -5000 cents and shows as 50 paid; a
    // positive gap shows as invoiced. It is added after the sort, so it stays last even when an
    // entry is dated later than today.
    const int64_t gap = c(st.due) - cents;
    if (gap != 0) {
        StatementEntry e;
        e.kind = StatementEntry::Kind::other;
        e.date = dayText(Json(sstr(today)));
        e.reference = QStringLiteral("Other changes");
        if (gap > 0) e.invoiced = gap / 100.0;
        else e.paid = -gap / 100.0;
        e.balance = c(st.due) / 100.0;
        rows.push_back(e);
    }
    st.rows = std::move(rows);
    return st;
}

QStringList statementHeader() {
    // The order must match the cells built in statementSheetRows, which are placed by position.
    return {TLT("Date"),     TLT("Reference"), TLT("Invoiced"),
            TLT("Paid"),     TLT("Returned"),  TLT("Balance")};
}

std::vector<std::vector<Json>> statementSheetRows(const Statement& statement) {
    std::vector<std::vector<Json>> out;
    auto amount = [](double v) { return v != 0 ? Json(v) : Json(); };
    for (const StatementEntry& e : statement.rows)
        out.push_back({Json(sstr(e.date.trimmed())), Json(sstr(e.reference)), amount(e.invoiced), amount(e.paid),
                       amount(e.returned), Json(e.balance)});
    // The label sits in the date column and the stored due under "Balance"; the cells between are
    // empty to keep the six columns in line.
    out.push_back({Json(QT_TRID_NOOP("Balance now")), Json(""), Json(), Json(), Json(), Json(statement.due)});
    return out;
}

QString statementTitle(const Statement& statement) {
    return QStringLiteral("Statement ") + textOf(statement.party.value("name", Json()));
}

} // namespace tillora
