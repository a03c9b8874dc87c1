#pragma once

#include "desk/desk_screen.h"
#include "desk/tl_session.h"
#include "store/json.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tillora {

class DeskSearch;
class TlPage;

// Credit control: the customers by what they owe (the listed total on top),
// found by name or phone; a tap on a customer sets their credit limit (the
// right "manage_customers", or a manager's PIN); a customer who owes gets a
// payment reminder by WhatsApp or SMS with a ready-made text.
//
// Parts by object name: "creditOwed" (the tile), "creditSearch", "creditRow"
// (one per customer, with the property "partyId"; its line "creditLine" with
// the property "red"), "creditWhatsApp", "creditSms".
class CreditControlScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit CreditControlScreen(QWidget* parent = nullptr);

    const std::vector<Json>& rows() const { return loaded; }
    void setSearch(const QString& text);
    // A tap on the customer's card; the reminder buttons.
    void setLimit(const Json& row);
    void remind(const Json& row, bool whatsApp);

protected:
    void load() override;
    void render() override;

private:
    QWidget* card(const Json& row);

    std::optional<TlSession> session;
    std::vector<Json> loaded;
    QString search; // trimmed
    QVBoxLayout* holder = nullptr;
    TlPage* page = nullptr;
    DeskSearch* searchBox = nullptr; // outlives every rebuild, so typing keeps its focus
};

} // namespace tillora
