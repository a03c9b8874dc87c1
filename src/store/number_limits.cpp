/*
 * Checks a figure against the ceiling of its kind and words the refusal in two layers:
 * outsideLimits gives the reason as the end of a sentence, limitRefusal puts the subject in front.
 */
#include "store/number_limits.h"

#include <cmath>

namespace tillora {

namespace {

// A whole limit with "," between the thousands: 1,000,000.
QString grouped(double whole) {
    QString digits = QString::number(static_cast<qlonglong>(whole));
    // Works from the right, so an insertion never shifts the places still to come: "1000000" gets
    // a comma at 4, then at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return digits;
}

} // namespace

double mostOf(NumberKind kind) {
    switch (kind) {
    case NumberKind::Quantity: return kMaxQuantity;
    case NumberKind::Price: return kMaxPrice;
    case NumberKind::Amount: return kMaxAmount;
    case NumberKind::Percent: return kMaxPercent;
    }
    return 0;
}

std::optional<QString> outsideLimits(NumberKind kind, double value, bool negatives) {
    const double most = mostOf(kind);
    // NaN fails every comparison, so without its own test it would come out as within the limits.
    if (std::isnan(value) || value > most) return QStringLiteral("cannot be above %1").arg(grouped(most));
    if (negatives && value < -most) return QStringLiteral("cannot be below -%1").arg(grouped(most));
    if (!negatives && value < 0) return QStringLiteral("cannot be below 0");
    return std::nullopt;
}

std::optional<QString> limitRefusal(NumberKind kind, double value, const QString& what, bool negatives) {
    const auto why = outsideLimits(kind, value, negatives);
    if (!why) return std::nullopt;
    return QStringLiteral("The %1 %2.").arg(what, *why);
}

double costForValue(double storedCost) { return std::isfinite(storedCost) && storedCost > 0 ? storedCost : 0.0; }

} // namespace tillora
