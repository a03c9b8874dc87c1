/*
 * Words promotions for display, checks and converts the editor's draft, and keeps the stored list.
 * A draft should pass promoDraftProblem() before promoFromDraft(), because the conversion replaces
 * numbers it cannot read with defaults instead of reporting them. The writing functions load the
 * whole list, change it in memory and save it whole, while readStoredPromos() only reads, through
 * the connection it is given.
 */
#include "pharmacy/promotions_data.h"

#include "desk/formats.h"
#include "desk/kit/fields.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/translatable.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace tillora {

QString promoAppliesTo(const Promo& promo) {
    return promo.kind == QLatin1String("all") ? QStringLiteral("Everything") : promo.targetName;
}

// An absent day and an empty one both count as open: a start of 2026-01-05 with no end gives
// "2026-01-05 → no end".
QString promoRunsText(const Promo& promo) {
    const QString from = promo.from && !promo.from->isEmpty() ? *promo.from : QStringLiteral("now");
    const QString to = promo.to && !promo.to->isEmpty() ? *promo.to : QStringLiteral("no end");
    return from + QString::fromUtf8(" \u2192 ") + to;
}

PromoStatus promoStatus(const Promo& promo, const QString& today) {
    if (promo.runsOn(today)) return {TLT("Running"), true};
    return {promo.active ? TLT("Scheduled / ended") : TLT("Off"), false};
}

// Both tests are needed: "2026-02-30" has the right shape but is no real day.
bool isPromoDay(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() && storedDayOf(text).isValid();
}

QString promoDraftProblem(const PromoDraft& draft) {
    const std::optional<double> percent = deskNumber(draft.percent);
    // Text that is not a number counts as 0, so it fails the range check below and gets the same
    // message.
    const double discount = percent.value_or(0);
    if (draft.name.trimmed().isEmpty()) return TLT("Give the promotion a name.");
    if (!(discount >= 1 && discount <= 90)) return TLT("The discount must be between 1% and 90%.");
    if (draft.kind != QLatin1String("all") && !draft.targetId) return TLT("Choose what the promotion is for.");
    const QString from = draft.from.trimmed();
    const QString to = draft.to.trimmed();
    if ((!from.isEmpty() && !isPromoDay(from)) || (!to.isEmpty() && !isPromoDay(to)))
        return TLT("Type dates as YYYY-MM-DD.");
    // Both days are zero-padded with the year first, so comparing them as text follows the
    // calendar: "2026-02-01" sorts before "2026-10-01". A promotion of a single day passes.
    if (!from.isEmpty() && !to.isEmpty() && to < from) return TLT("The end day is before the start day.");
    return QString();
}

Promo promoFromDraft(const PromoDraft& draft, std::optional<Promo> base) {
    // Starting from the base keeps what the draft does not carry, such as the id and whether the
    // promotion is switched on.
    Promo p = base.value_or(Promo());
    if (!base || p.id.isEmpty()) {
        // The clock gives milliseconds, so these ids move in steps of 1000 and two made in one
        // millisecond are equal. storePromo() settles that.
        p.id = QString::number(Clock::now().toMSecsSinceEpoch() * 1000);
        p.active = true;
    }
    p.name = draft.name.trimmed();
    p.kind = draft.kind;
    if (draft.kind == QLatin1String("all")) {
        p.targetId.reset();
        p.targetName = QStringLiteral("All medicines");
    } else {
        p.targetId = draft.targetId;
        p.targetName = draft.targetName;
    }
    p.percent = deskNumber(draft.percent).value_or(0);
    const std::optional<double> least = deskNumber(draft.minQty.trimmed());
    p.minQty = least.value_or(1);
    const QString from = draft.from.trimmed();
    const QString to = draft.to.trimmed();
    p.from = from.isEmpty() ? std::nullopt : std::optional<QString>(from);
    p.to = to.isEmpty() ? std::nullopt : std::optional<QString>(to);
    return p;
}

std::vector<Promo> readStoredPromos(Db& db, const std::string& key) {
    std::vector<Promo> out;
    const auto row = db.queryOne("SELECT v FROM app_kv WHERE k = ?", {key});
    if (!row || !(*row)["v"].is_string()) return out;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
    // turns into an empty list.
    const Json stored = Json::parse((*row)["v"].get<std::string>(), nullptr, false);
    if (stored.is_discarded() || !stored.is_array()) return out;
    for (const Json& element : stored)
        if (element.is_object()) out.push_back(Promo::fromJson(element));
    return out;
}

// Callers should go on with the returned promotion, since a new one may have been given another id
// than it came with.
Promo storePromo(Promo promo, bool isNew) {
    std::vector<Promo> list = loadPromos();
    const auto holder = [&](const QString& id) {
        return std::find_if(list.begin(), list.end(), [&](const Promo& p) { return p.id == id; });
    };
    if (isNew) {
        // Two promotions made within the same microsecond (or under a fixed
        // clock) would share an id, and editing one would replace the other.
        bool ok = false;
        // The id is counted up as a number until it is free: with 5000 and 5001 taken, a new 5000
        // is stored as 5002.
        qint64 id = promo.id.toLongLong(&ok);
        if (!ok) id = Clock::now().toMSecsSinceEpoch() * 1000;
        while (holder(QString::number(id)) != list.end()) ++id;
        promo.id = QString::number(id);
        list.push_back(promo);
    } else {
        const auto at = holder(promo.id);
        if (at != list.end())
            *at = promo;
        else
            list.push_back(promo); // removed meanwhile: the edit brings it back rather than losing it
    }
    savePromos(list);
    return promo;
}

bool setPromoActive(const QString& id, bool active) {
    std::vector<Promo> list = loadPromos();
    const auto at = std::find_if(list.begin(), list.end(), [&](const Promo& p) { return p.id == id; });
    if (at == list.end()) return false;
    at->active = active;
    savePromos(list);
    return true;
}

bool deletePromo(const QString& id) {
    std::vector<Promo> list = loadPromos();
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Promo& p) { return p.id == id; }), list.end());
    // An unchanged size means that nothing matched, so the save is skipped.
    if (list.size() == before) return false;
    savePromos(list);
    return true;
}

} // namespace tillora
