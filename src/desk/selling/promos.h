#pragma once

// Automatic promotions: a percent off a line of one medicine, a category or
// everything, on the days it runs and from a least quantity. The list is one
// JSON array in the desk settings section "promos" of the business.

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

struct Promo {
    QString id;
    QString name;
    QString kind = QStringLiteral("all"); // "all", "product" or "category"
    std::optional<int64_t> targetId;
    QString targetName;
    double percent = 0;
    double minQty = 1;
    std::optional<QString> from; // first day "yyyy-MM-dd"; none or "" for no start
    std::optional<QString> to;   // last day, inclusive; none or "" for no end
    bool active = true;

    bool covers(int64_t productId, std::optional<int64_t> categoryId) const;
    bool runsOn(const QString& day) const;
    // Reads a stored promotion; a member that is missing or of the wrong kind
    // takes its default, so a damaged row never stops the till.
    static Promo fromJson(const Json& map);
    Json toJson() const;
};

// The promotion of a line: the highest percent among those running on `day`
// that cover it and whose least quantity it reaches; on equal percents the
// earlier one in the list.
std::optional<Promo> bestPromo(const std::vector<Promo>& promos, std::optional<int64_t> categoryId,
                               const QString& day, int64_t productId, double qty);

// The business's promotions in stored order (none signed in: UserError); an
// empty list when the section is missing or unreadable. Elements that are not
// objects are left out.
std::vector<Promo> loadPromos();
// Stores the whole list, in order, replacing the earlier one.
void savePromos(const std::vector<Promo>& promos);

} // namespace tillora
