#pragma once

// What the Promotions screen shows and does, without widgets: the texts of a
// promotion's row, the editor's checks, and the writes. Every write reads the
// stored list afresh and changes only the one promotion it is about, so a
// list loaded earlier (or changed by the till meanwhile) is never written
// back over newer rows.

#include "desk/selling/promos.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tillora {

class Db;

// "Everything" for a promotion on all medicines, else its target's name.
QString promoAppliesTo(const Promo& promo);
// The start day or "now", " → ", the end day or "no end".
QString promoRunsText(const Promo& promo);
// The status pill: "Running" (green) when it runs on `today`, else
// "Scheduled / ended" when it is switched on, "Off" when it is off (grey).
struct PromoStatus {
    QString text;
    bool running = false;
};
PromoStatus promoStatus(const Promo& promo, const QString& today);

// What the editor holds when Save is pressed: the texts as typed.
struct PromoDraft {
    QString name;
    QString kind = QStringLiteral("product");
    std::optional<int64_t> targetId;
    QString targetName;
    QString percent;
    QString minQty;
    QString from;
    QString to;
};

// Whether a text is a real day written "yyyy-MM-dd" (four, two and two
// figures): "2026-1-5" and "2026-02-30" are not.
bool isPromoDay(const QString& text);
// The first thing wrong with a draft, "" when it can be saved.
QString promoDraftProblem(const PromoDraft& draft);
// The promotion a good draft makes of `base` (a new one when `base` has no
// id: its id is the time in microseconds, switched on).
Promo promoFromDraft(const PromoDraft& draft, std::optional<Promo> base);

// The promotions stored under the settings row `key` (DeskSettings::key of
// "promos"), read from `db` as loadPromos() reads them: an empty list when
// the row is missing or unreadable, elements that are not objects left out.
// For a read on a worker's own connection.
std::vector<Promo> readStoredPromos(Db& db, const std::string& key);

// Stores one promotion: a new one at the end of the list, under an id no
// stored promotion has; an edited one in place of the stored one with its id
// (at the end when that was deleted meanwhile). Gives what was stored.
Promo storePromo(Promo promo, bool isNew);
// Switches the stored promotion with this id on or off. False when no stored
// promotion has that id (nothing written).
bool setPromoActive(const QString& id, bool active);
// Removes the stored promotion with this id. False when none has it.
bool deletePromo(const QString& id);

} // namespace tillora
