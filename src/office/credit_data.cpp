/*
 * Reads and changes the customer debts, credit limits and loyalty points of one business. The
 * loaders return sorted, capped rows from an open connection, and small pure functions turn their
 * figures into a total, a card line or a reminder. Both saving functions take the same path: check
 * the figures, write the change and its activity row through DbWriter, then touch DeskState.
 */
#include "office/credit_data.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <cmath>
#include <utility>

namespace tillora {

std::vector<Json> loadCreditRows(Db& db, int64_t businessId, const QString& search) {
    // The search is a bound LIKE pattern; its own % and _ match as they are
    // typed into a search box anywhere else in the program.
    const std::string pattern = "%" + sstr(search.trimmed()) + "%";
    // NULL is tested by itself because NULL <> 'Supplier' is not true in SQL, which would drop
    // parties without a type. An empty search gives "%%", which matches any name or phone that is
    // not NULL.
    return db.query("SELECT id, name, phone, due, credit_limit FROM parties "
                    "WHERE business_id = ? AND (type IS NULL OR type <> 'Supplier') "
                    "AND (name LIKE ? OR phone LIKE ?) ORDER BY due DESC, name COLLATE NOCASE LIMIT ?",
                    {businessId, pattern, pattern, static_cast<int64_t>(kCreditListCap)});
}

double owedTotal(const std::vector<Json>& rows) {
    double sum = 0;
    for (const Json& r : rows) sum += asNum(r.value("due", Json()));
    // Rounded once, after adding, so the small errors of binary fractions do not show in the
    // total.
    return roundTo(sum, 2);
}

// Both sides are rounded to two decimals first, so a debt of 4,999.996 has reached a limit of
// 5,000. A limit of 0 means none and is never reached.
bool atCreditLimit(double due, double limit) { return limit > 0 && roundTo(due, 2) >= roundTo(limit, 2); }

QString creditLine(const QObject* context, double due, double limit) {
    const QString limitText = limit > 0 ? tlTr(context, TLT("Limit")) + QLatin1Char(' ') + kes(limit)
                                        : tlTr(context, TLT("No limit"));
    return tlTr(context, TLT("Owes")) + QLatin1Char(' ') + kes(due) + QStringLiteral("  |  ") + limitText;
}

void setCreditLimit(const TlSession& session, int64_t partyId, double limit) {
    // Comes first because NaN would pass the next test: NaN < 0 is false.
    if (!std::isfinite(limit)) throw UserError(TLT("Enter the credit limit in figures."));
    if (limit < 0) throw UserError(TLT("A credit limit cannot be below zero. Enter 0 for no limit."));
    if (const auto refusal = limitRefusal(NumberKind::Amount, limit, QStringLiteral("credit limit")))
        throw UserError(*refusal);
    const double stored = roundTo(limit, 2);
    const QString path = tlWriteDb(session).path();
    const TlSession by = session; // a copy the writer's thread reads
    // The customer is looked up in the same write as the update, and the throw comes before both
    // changes, so a missing customer or a supplier gets neither a new limit nor an activity row.
    DbWriter::write(path, [&](Db& w) {
        const std::optional<Json> party = w.queryOne(
            "SELECT name FROM parties WHERE id = ? AND business_id = ? AND (type IS NULL OR type <> 'Supplier')",
            {partyId, by.businessId});
        if (!party) throw UserError(TLT("This customer is no longer there."));
        w.run("UPDATE parties SET credit_limit = ? WHERE id = ? AND business_id = ?", {stored, partyId, by.businessId});
        const Json name = party->value("name", Json());
        auditRecord(w, TLT("Changed credit limit"), by.businessId,
                    (name.is_null() ? QString() : textOf(name)) + QStringLiteral(": ") + moneyText(stored),
                    by.userId, by.userName);
    });
    // A write that throws skips this, so a refused limit raises no tick.
    DeskState::instance().touch();
}

QString reminderText(const QString& name, const QString& pharmacy, double due) {
    return QStringLiteral("Habari ") + name + QStringLiteral(". Your balance at ") + pharmacy + QStringLiteral(" is ") +
           kes(due) + QStringLiteral(". Kindly clear it at your earliest convenience. Asante.");
}

std::vector<Json> loadLoyaltyRows(Db& db, int64_t businessId) {
    // Sums of fractional points can miss zero: 0.1 + 0.2 - 0.3 leaves about 5.6E-17. Rounding to
    // six places keeps such a customer off the list, while a negative balance stays and sorts
    // last.
    return db.query("SELECT p.id, p.name, p.phone, SUM(l.points) AS points FROM loyalty_ledger l "
                    "JOIN parties p ON p.id = l.party_id "
                    "WHERE l.business_id = ? AND p.business_id = ? GROUP BY p.id, p.name, p.phone "
                    "HAVING ROUND(SUM(l.points), 6) <> 0 ORDER BY points DESC, p.name COLLATE NOCASE LIMIT ?",
                    {businessId, businessId, static_cast<int64_t>(kLoyaltyListCap)});
}

void saveLoyalty(const TlSession& session, bool enabled, double spend, double value) {
    // Negating the whole condition refuses NaN and infinity along with zero and negative amounts,
    // also when the rule is being switched off.
    if (!(std::isfinite(spend) && std::isfinite(value) && spend > 0 && value > 0))
        throw UserError(TLT("Enter amounts above zero."));
    for (const auto& [amount, what] : {std::pair{spend, QStringLiteral("shillings paid for one point")},
                                       std::pair{value, QStringLiteral("discount value of one point")}})
        if (const auto refusal = limitRefusal(NumberKind::Amount, amount, what)) throw UserError(*refusal);
    const QString path = tlWriteDb(session).path();
    const TlSession by = session; // a copy the writer's thread reads
    LoyaltySettings s;
    s.enabled = enabled;
    s.spend = spend;
    s.value = value;
    DbWriter::write(path, [&](Db& w) {
        s.save(w, by.businessId);
        auditRecord(w, TLT("Changed loyalty settings"), by.businessId,
                    enabled ? QStringLiteral("on, ") + QString::number(spend, 'f', 0) + QStringLiteral(" per point")
                            : QStringLiteral("off"),
                    by.userId, by.userName);
    });
    DeskState::instance().touch();
}

} // namespace tillora
