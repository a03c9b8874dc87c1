#pragma once

#include "desk/screen.h"
#include "desk/session/session.h"
#include "store/json.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tillora {

class DeskCardList;
class DeskSearch;
class DeskPage;

// Credit control: the customers by what they owe (the listed total on top),
// found by name or phone; a tap on a customer sets their credit limit (the
// right "manage_customers", or a manager's PIN); a customer who owes gets a
// payment reminder by WhatsApp or SMS with a ready-made text.
//
// Parts by object name: "creditOwed" (the tile), "creditSearch", "creditCards"
// (a painted list, a card per customer keyed by its id, the limit line as its
// detail, red at the limit; a customer who owes has two action buttons:
// WhatsApp, then SMS).
class CreditControlScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit CreditControlScreen(QWidget* parent = nullptr);

    const std::vector<Json>& rows() const { return loaded; }
    void setSearch(const QString& text);
    // A tap on the customer's card; the reminder buttons.
    void setLimit(const Json& row);
    void remind(const Json& row, bool whatsApp);
    // The painted list of the customers (null until the first render).
    DeskCardList* cards() const { return list; }

protected:
    void load() override;
    void render() override;

private:
    std::optional<TlSession> session;
    std::vector<Json> loaded;
    QString search; // trimmed
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskCardList* list = nullptr;
    DeskSearch* searchBox = nullptr; // outlives every rebuild, so typing keeps its focus
};

} // namespace tillora
