#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"
#include "office/parties_data.h"

class QHBoxLayout;
class QVBoxLayout;

namespace tillora {

class DeskChips;
class DeskPage;
class DeskSearch;

// Customers (who are also the pharmacy's patients) or suppliers
// (`suppliers`): the list with what they bought or supplied, their last
// visit and what is owed; the side panel of the selected one with its
// figures, its actions and, for a customer, the health card and medical
// history; and the form that adds or edits one. Reads by SQL
// (parties_data), writes through the store's routes; on the screen base.
//
// Parts by object name: "partiesSearch", "partiesExport", "partiesNew",
// "partiesChips", "partiesGrid", "partyPanel" with "partyClose",
// "partyContact", "partyOwes", "partySpent", "partyLimit", and the buttons
// "partyEdit", "partyPay", "partySales", "partyStatement", "partyRemind",
// "partyDelete".
class PartiesScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PartiesScreen(bool suppliers, QWidget* parent = nullptr);

    bool suppliers() const { return sup; }
    const std::vector<Json>& rows() const;
    const Json& selected() const { return selection; }
    DeskGrid* grid() const { return table; }
    DeskChips* chips() const { return chipRow; }

    void setSearch(const QString& text);
    void setChip(const QString& chip);
    void select(const Json& row);
    // The panel's and the title row's actions, as their buttons run them.
    void edit(const Json& party = Json());
    void pay(const Json& party);
    void remove(const Json& party);
    void remind(const Json& party);
    void exportList();

    // Below these widths, while the panel is open, the list leaves out
    // "Price level" and "Last visit" (wide) and also "Phone" (narrow), and
    // the panel and the search box narrow; the export keeps every column.
    static constexpr int kWideWidth = 1400;
    static constexpr int kNarrowWidth = 1000;

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<DeskCol> columns(bool all = false) const;
    void fitToWidth();
    void showPanel();
    QWidget* panel(const Json& party);

    bool sup;
    PartiesQuery query;
    // What a read gave (its rows and the sum of what they owe, added up on
    // the worker); the selection follows its row or closes. The rows are
    // kept by the grid alone: a copy of thousands held the window.
    void take(std::vector<Json> rows, double due);
    double dueSum = 0;
    Json selection; // null: none
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DeskSearch* search = nullptr;
    DeskChips* chipRow = nullptr;
    QWidget* panelHost = nullptr;
    QVBoxLayout* panelLayout = nullptr;
    int fitted = -1; // what fitToWidth last set: 0 wide, 1 compact, 2 narrow
    // What the page shown was made for (the theme and the language): a
    // reload with the same only puts the new rows and subtitle in.
    QString pageMadeFor;
};

} // namespace tillora
