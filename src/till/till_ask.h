#pragma once

// The questions the till asks while a medicine is added: one interface, so the
// till screen answers with its dialogs and tests answer from a script.

#include "store/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tillora {

struct TillLine;

// What the pack dialog reports: smallest units and the price of one.
struct PackChoice {
    double units = 0;
    double unitPrice = 0;
};

class TillAsk {
public:
    virtual ~TillAsk() = default;

    // Whether the till is still shown; a closed till asks nothing more.
    virtual bool shown() const = 0;
    // "Allergy warning": true when the pharmacist confirms the sale.
    virtual bool confirmAllergy(const QString& customerName, const QStringList& hits, const QString& productName,
                                const QString& generic) = 0;
    // The allergy check itself could not be made: true when the pharmacist
    // decides to sell all the same.
    virtual bool confirmUnchecked(const QString& customerName, const QString& productName) = 0;
    // A number, or none for a cancel.
    virtual std::optional<double> askPrice(const QString& title, const QString& hint) = 0;
    // "Sell <name> as": the pack chosen, or none for a cancel or no pack.
    virtual std::optional<PackChoice> choosePack(const TillLine& line, const std::vector<Json>& packs) = 0;
    // One of the offered medicines, or none.
    virtual std::optional<Json> chooseAlternative(const QString& title, const QString& lead,
                                                  const std::vector<Json>& rows) = 0;
    virtual void toast(const QString& text, bool red) = 0;
};

} // namespace tillora
