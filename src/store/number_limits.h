#pragma once

// The one set of limits for every number a person types or a file brings in:
// a quantity, a price or cost, an amount of money, a percent. The forms, the
// price-list import and the store's routes all check against these figures,
// so a value one of them takes the others take too, and a value one refuses
// the others refuse.
//
// None is below 0: no form has a use for a negative quantity, price or rate
// (a balance that may run either way asks for that explicitly). The ceilings
// lie far above anything a pharmacy enters and far below the figures that a
// spreadsheet or a paste brings in by mistake (a stock of 1e15, a price of
// 2e13), which would otherwise swamp every stock value and total they reach.

#include <QString>

#include <optional>

namespace tillora {

enum class NumberKind {
    Quantity, // units of a medicine: a batch's stock, a line, a count, a reorder level
    Price,    // a unit's price or cost, in shillings
    Amount,   // money paid, spent, owed, counted or given as a discount, in shillings
    Percent,  // a tax rate or a discount in percent
};

inline constexpr double kMaxQuantity = 10'000'000;
inline constexpr double kMaxPrice = 10'000'000;
inline constexpr double kMaxAmount = 1'000'000'000;
inline constexpr double kMaxPercent = 100;

// The highest value of the kind (the lowest is 0, or minus this for a balance).
double mostOf(NumberKind kind);

// Why a value is no `kind` a person may enter: "cannot be below 0" or
// "cannot be above 10,000,000" (the figure of its kind); none when it is
// within. NaN counts as above every limit, an infinity as beyond its side. With
// `negatives` the value may run down to minus the most: a balance owed
// either way.
std::optional<QString> outsideLimits(NumberKind kind, double value, bool negatives = false);

// The refusal of a value as the forms say it: "The " + what + " " + why + "."
// ("The cost price cannot be below 0."); none when it is within.
std::optional<QString> limitRefusal(NumberKind kind, double value, const QString& what, bool negatives = false);

// The unit cost a stock movement (a stock-take loss or gain, a write-off, a
// correction) is valued at: the stored cost, or 0 when that is below 0 or no
// number. A negative stored cost is bad data from before these limits held;
// valued as it stands it would turn a loss into a gain. The movement itself
// is still recorded: refusing it would leave stock on hand that is not there.
double costForValue(double storedCost);

} // namespace tillora
