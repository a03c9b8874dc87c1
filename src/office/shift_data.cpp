/*
 * Works out what a shift has taken and writes its opening and closing. Opening stores the shift
 * together with the newest row id of each drawer table, and a later read counts the rows above
 * those ids, or goes by time when no such note can be used. Closing reads the takings again inside
 * the write, sets them against the counted cash and stores the result. After either write
 * DeskState is touched, so that screens can read again.
 */
#include "office/shift_data.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/selling/payment_kinds.h"
#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

// Cash and M-Pesa by the one rule the till and the day end share.
double ShiftTakings::cash() const {
    // Sums over the map instead of looking up one key, because more than one type name may pass
    // the rule. With no match the result is 0.
    double sum = 0;
    for (const auto& [name, amount] : byType)
        if (isCashPayment(name)) sum += amount;
    return sum;
}

double ShiftTakings::mpesa() const {
    double sum = 0;
    for (const auto& [name, amount] : byType)
        if (isMpesaPayment(name)) sum += amount;
    return sum;
}

// What neither rule claims, so a payment type added later falls in here without a change to the
// code.
double ShiftTakings::other() const {
    double sum = 0;
    for (const auto& [name, amount] : byType)
        if (!isCashPayment(name) && !isMpesaPayment(name)) sum += amount;
    return sum;
}

// Built from the drawer's own cash movements, not from cash(); M-Pesa and other payments are no
// part of it.
double ShiftTakings::expected(double openingFloat) const { return drawerExpected(openingFloat, drawer); }

namespace {

// Shift 12 gives "shift_from_12". The note is written and read through this one function, so the
// two cannot drift apart.
std::string marksKey(int64_t shiftId) { return "shift_from_" + std::to_string(shiftId); }

// The newest row of each table the drawer reads, noted as a shift opens.
void noteShiftStart(Db& db, int64_t businessId, int64_t shiftId) {
    // A table with no rows yet for the business notes 0, so its first later row counts. If the
    // newest sale is 840, the shift counts from sale 841 on.
    Json marks = Json::object();
    for (const std::string& table : drawerTables())
        marks[table] = asInt(db.scalar("SELECT COALESCE(MAX(id), 0) FROM " + table + " WHERE business_id = ?", {businessId}));
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {marksKey(shiftId), marks.dump()});
}

// An empty map tells the caller to count by time. It is the answer for shift id 0, for a shift
// without a note and for a note that is not whole.
std::map<std::string, int64_t> shiftStart(Db& db, int64_t shiftId) {
    std::map<std::string, int64_t> out;
    if (shiftId == 0) return out;
    const Json v = db.scalar("SELECT v FROM app_kv WHERE k = ?", {marksKey(shiftId)});
    if (v.is_null()) return out;
    // With exceptions off, text that is not JSON gives a discarded value, which the object check
    // below turns away.
    const Json marks = Json::parse(asText(v), nullptr, false);
    if (!marks.is_object()) return out;
    for (const std::string& table : drawerTables())
        if (marks.contains(table) && marks[table].is_number_integer()) out[table] = marks[table].get<int64_t>();
    // Only whole notes count: a part would mix two ways of counting.
    if (out.size() != drawerTables().size()) out.clear();
    return out;
}

} // namespace

ShiftTakings readShiftTakings(Db& db, int64_t businessId, const QString& openedAt, int64_t shiftId) {
    const std::map<std::string, int64_t> start = shiftStart(db, shiftId);
    // Counting by rows relies on drawerTables() naming "sales", since at() throws for a missing
    // key.
    const bool byRows = !start.empty();
    const Args args = byRows ? Args{businessId, start.at("sales")} : Args{businessId, sstr(openedAt)};
    // This condition is joined into both queries below, so each must call the sales table s, and
    // its one placeholder must stay second, after the business id, to match args.
    const std::string after = byRows ? "s.id > ?" : "s.created_at >= ?";
    ShiftTakings t;
    // Everything recorded from the opening on, with no upper end: a read at
    // closing counts the sales rung up a moment before.
    for (const Json& row : db.query("SELECT pt.name AS name, SUM(sp.amount) AS amount FROM sales s "
                                    "JOIN sale_payment_types sp ON sp.sale_id = s.id "
                                    "JOIN payment_types pt ON pt.id = sp.payment_type_id "
                                    "WHERE s.business_id = ? AND " + after + " GROUP BY pt.name",
                                    args)) {
        const Json name = row.value("name", Json());
        // Added, not assigned: a type with a null name and one with an empty name share the same
        // key.
        t.byType[name.is_null() ? QString() : textOf(name)] += num(row.value("amount", Json()));
    }
    // Taken from the sales themselves, so a sale with no payment row counts here though it is
    // missing from byType.
    t.sales = db.number("SELECT SUM(totalAmount) FROM sales s WHERE s.business_id = ? AND " + after, args);
    // The drawer gets the same starting point as the sales above; otherwise the two could cover
    // different spans.
    t.drawer = readDrawerCash(db, businessId,
                              byRows ? DrawerPeriod::afterRows(openedAt, start) : DrawerPeriod::since(openedAt));
    return t;
}

ShiftView loadShiftView(Db& db, int64_t businessId) {
    ShiftView v;
    v.open = db.queryOne("SELECT * FROM shifts WHERE business_id = ? AND closed_at IS NULL ORDER BY id DESC LIMIT 1",
                         {businessId});
    v.history = db.query(
        "SELECT * FROM shifts WHERE business_id = ? AND closed_at IS NOT NULL ORDER BY id DESC LIMIT 30", {businessId});
    // Stays unset once any shift exists, open or closed. The screen takes a set value to mean the
    // first shift.
    if (!v.open && v.history.empty()) v.firstFloat = setupOpeningCash(db, businessId);
    if (v.open)
        v.takings = readShiftTakings(db, businessId, textOf(v.open->value("opened_at", Json())),
                                     asInt(v.open->value("id", Json())));
    return v;
}

// The finite check comes before the sign check because NaN is not below zero and would pass it.
// Typing 1,000.456 gives 1000.46.
double typedCash(const QString& text, const QString& field) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) throw UserError(tlFill(TLT("Enter the %1."), {field}));
    const std::optional<double> amount = readNumber(typed);
    if (!amount || !std::isfinite(*amount))
        throw UserError(tlFill(TLT("\"%1\" is not an amount. Enter the %2 in figures, such as 1,000 or 500."), {typed, field}));
    if (*amount < 0) throw UserError(tlFill(TLT("The %1 cannot be below zero."), {field}));
    return roundTo(*amount, 2);
}

int64_t openShift(const TlSession& session, const QString& floatText) {
    // A refused float throws here, before any write is started.
    const double openingFloat = typedCash(floatText, QStringLiteral("opening float"));
    const QString path = tlWriteDb(session).path();
    const TlSession by = session; // a copy the writer's thread reads
    const std::string openedAt = sstr(tlNow());
    // The shift is this computer's till's.
    const std::string till = sstr(TillIdentity::name());
    int64_t id = 0;
    DbWriter::write(path, [&](Db& w) {
        // Checked inside the write, together with the insert, so two tabs opening at once cannot
        // both find no open shift.
        if (w.count("SELECT COUNT(*) FROM shifts WHERE business_id = ? AND closed_at IS NULL", {by.businessId}) > 0)
            throw UserError(TLT("A shift is open already. Close it before opening another."));
        w.run("INSERT INTO shifts (business_id, opened_by, opened_at, opening_float, till) VALUES (?, ?, ?, ?, ?)",
              {by.businessId, sstr(by.userName), openedAt, openingFloat, till});
        id = w.lastInsertId();
        // The note needs the new id, and sharing the transaction means a shift is not stored
        // without it.
        noteShiftStart(w, by.businessId, id);
        auditRecord(w, TLT("Opened shift"), by.businessId, QStringLiteral("float ") + floatText, by.userId,
                    by.userName);
    });
    DeskState::instance().touch();
    return id;
}

ClosedShift closeShift(const TlSession& session, int64_t shiftId, const QString& countedText, const QString& notes) {
    // A blank count gets its own sentence here, as typedCash would only say "Enter the cash
    // counted."
    if (countedText.trimmed().isEmpty()) throw UserError(TLT("Enter the cash you counted in the drawer."));
    const double counted = typedCash(countedText, QStringLiteral("cash counted"));
    const QString path = tlWriteDb(session).path();
    const TlSession by = session; // a copy the writer's thread reads
    const std::string closedAt = sstr(tlNow());
    ClosedShift c;
    DbWriter::write(path, [&](Db& w) {
        // Counted under the write lock: a sale rung up meanwhile is in the takings.
        const std::optional<Json> shift = w.queryOne(
            "SELECT opened_at, opening_float FROM shifts WHERE id = ? AND business_id = ? AND closed_at IS NULL",
            {shiftId, by.businessId});
        if (!shift) throw UserError(TLT("This shift has been closed already."));
        // Read through the writer's own connection, so the stored figures match the rows as they
        // stand in this transaction.
        c.takings = readShiftTakings(w, by.businessId, textOf(shift->value("opened_at", Json())), shiftId);
        c.expected = c.takings.expected(asNum(shift->value("opening_float", Json())));
        c.counted = counted;
        // A positive variance is shown as over and a negative one as short.
        c.variance = drawerVariance(counted, c.expected);
        const ShiftTakings& t = c.takings;
        const int64_t changed = w.run(
            "UPDATE shifts SET closed_by = ?, closed_at = ?, sales_total = ?, cash_sales = ?, mpesa_sales = ?, "
            "other_sales = ?, cash_in = ?, cash_out = ?, expected_cash = ?, counted_cash = ?, variance = ?, notes = ? "
            "WHERE id = ? AND business_id = ? AND closed_at IS NULL",
            {sstr(by.userName), closedAt, roundTo(t.sales, 2), roundTo(t.cash(), 2), roundTo(t.mpesa(), 2),
             roundTo(t.other(), 2), t.drawer.cashIn(), t.drawer.cashOut(), c.expected, c.counted, c.variance,
             sstr(notes.trimmed()), shiftId, by.businessId});
        // The update repeats the closed_at test, and anything but one changed row stops the
        // closing before its activity row is written.
        if (changed != 1) throw UserError(TLT("This shift has been closed already."));
        auditRecord(w, TLT("Closed shift"), by.businessId,
                    QStringLiteral("variance ") + moneyText(c.variance), by.userId, by.userName);
    });
    DeskState::instance().touch();
    return c;
}

bool varianceIsLarge(double variance) { return std::fabs(roundTo(variance, 2)) >= 1.0; }

// A remainder of 0.004 left by adding doubles rounds to 0 and is not off; -0.01 is.
bool drawerIsOff(double variance) { return roundTo(variance, 2) != 0.0; }

} // namespace tillora
