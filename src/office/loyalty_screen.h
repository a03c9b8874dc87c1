#pragma once

#include "desk/screen.h"
#include "desk/session/session.h"
#include "store/json.h"
#include "store/pharmacy_logic.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tillora {

class DeskCardList;
class DeskField;
class DeskPage;
class ToggleSwitch;

// Loyalty points: the switch that turns the scheme on or off, the shillings
// paid for one point and a point's value as a discount (stored with the
// switch or with "Save"), and the customers holding points, most first.
//
// Parts by object name: "loyaltySwitch", "loyaltySpend", "loyaltyValue",
// "loyaltySave", "loyaltyRow" (one per customer, its points "loyaltyPoints").
class LoyaltyScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit LoyaltyScreen(QWidget* parent = nullptr);

    const LoyaltySettings& settings() const { return shownSettings; }
    const std::vector<Json>& rows() const { return loaded; }
    // The painted list of the customers with points (null until shown).
    DeskCardList* cards() const { return list; }
    ToggleSwitch* toggle() const { return onOff; }
    // Checks both amounts and stores the rule with the given on/off state;
    // false (a red toast, nothing stored) when an amount is not above zero.
    bool save(bool enabled);

protected:
    void load() override;
    void render() override;

private:
    std::optional<TlSession> session;
    LoyaltySettings shownSettings;
    std::vector<Json> loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskCardList* list = nullptr;
    bool filled = false; // the fields took the stored rule
    // The form outlives every rebuild, so typed amounts stay.
    QWidget* form = nullptr;
    ToggleSwitch* onOff = nullptr;
    DeskField* spendField = nullptr;
    DeskField* valueField = nullptr;
};

} // namespace tillora
