/*
 * Keeps the promotions as a JSON list in the desk settings and picks the one that applies to a
 * line. loadPromos turns the stored array into Promo values, filling damaged members with
 * defaults; bestPromo filters them by day, target and quantity and returns a copy of the
 * strongest; savePromos writes the whole list back. Nothing is cached here, so a caller sees a
 * stored change when it loads again.
 */
#include "desk/selling/promos.h"

#include "desk/settings.h"
#include "desk/formats.h"

#include <cmath>

namespace tillora {

namespace {

// A text member: strings as they are, numbers as written, else the fallback.
QString textMember(const Json& map, const char* key, const QString& fallback = {}) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return fallback;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number() || it->is_boolean()) return QString::fromStdString(it->dump());
    return fallback;
}

// Stricter than textMember: a number is no day, because runsOn compares the bounds as text.
std::optional<QString> dayMember(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Json dayJson(const std::optional<QString>& day) { return day ? Json(day->toStdString()) : Json(); }

} // namespace

bool Promo::covers(int64_t productId, std::optional<int64_t> categoryId) const {
    if (kind == QLatin1String("all")) return true;
    if (kind == QLatin1String("product")) return targetId && *targetId == productId;
    // Both ids must be present: a line without a category gets no category promotion, and a
    // promotion without a target covers nothing.
    if (kind == QLatin1String("category")) return categoryId && targetId && *targetId == *categoryId;
    // An unknown kind, which fromJson keeps as stored, covers nothing rather than everything.
    return false;
}

bool Promo::runsOn(const QString& day) const {
    if (!active) return false;
    // Text comparison gives date order only because yyyy-MM-dd pads with zeros: month 09 sorts
    // before 10.
    if (from && !from->isEmpty() && day < *from) return false;
    if (to && !to->isEmpty() && day > *to) return false;
    return true;
}

Promo Promo::fromJson(const Json& map) {
    Promo p;
    if (!map.is_object()) return p;
    p.id = textMember(map, "id");
    p.name = textMember(map, "name");
    p.kind = textMember(map, "kind", QStringLiteral("all"));
    const auto target = map.find("targetId");
    if (target != map.end() && target->is_number()) {
        const double t = target->get<double>();
        // The range is checked before the cast, since converting a NaN or too large a double to
        // int64_t is undefined. Below 9e15 a double also still holds whole numbers exactly. A
        // stored 12.7 becomes 12.
        if (std::isfinite(t) && std::fabs(t) < 9e15) p.targetId = static_cast<int64_t>(std::trunc(t));
    }
    p.targetName = textMember(map, "targetName");
    p.percent = asNum(map.value("percent", Json()));
    const auto minQty = map.find("minQty");
    if (minQty != map.end() && !minQty->is_null()) p.minQty = asNum(*minQty);
    p.from = dayMember(map, "from");
    p.to = dayMember(map, "to");
    const auto active = map.find("active");
    // Only a stored false switches it off; a missing, null or text member leaves it running.
    p.active = !(active != map.end() && active->is_boolean() && !active->get<bool>());
    return p;
}

Json Promo::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["kind"] = kind.toStdString();
    j["targetId"] = targetId ? Json(*targetId) : Json();
    j["targetName"] = targetName.toStdString();
    j["percent"] = percent;
    j["minQty"] = minQty;
    j["from"] = dayJson(from);
    j["to"] = dayJson(to);
    j["active"] = active;
    return j;
}

std::optional<Promo> bestPromo(const std::vector<Promo>& promos, std::optional<int64_t> categoryId,
                               const QString& day, int64_t productId, double qty) {
    std::optional<Promo> best;
    for (const Promo& p : promos) {
        if (!p.runsOn(day) || !p.covers(productId, categoryId)) continue;
        // The small allowance absorbs rounding in fractional quantities: 2.99995 reaches a least
        // quantity of 3, 2.9 does not.
        if (qty + 0.0001 < p.minQty) continue;
        // Written as a negation so that a NaN percent is skipped too.
        if (!(p.percent > 0)) continue;
        if (!best || p.percent > best->percent) best = p;
    }
    return best;
}

std::vector<Promo> loadPromos() {
    const Json stored = DeskSettings::get(QStringLiteral("promos"), Json::array());
    std::vector<Promo> out;
    if (!stored.is_array()) return out;
    for (const Json& element : stored)
        if (element.is_object()) out.push_back(Promo::fromJson(element));
    return out;
}

void savePromos(const std::vector<Promo>& promos) {
    Json list = Json::array();
    for (const Promo& p : promos) list.push_back(p.toJson());
    DeskSettings::set(QStringLiteral("promos"), list);
}

} // namespace tillora
