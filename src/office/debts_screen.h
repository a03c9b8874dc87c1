#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"

class QVBoxLayout;

namespace tillora {

class DeskPage;
class DeskSegmented;
class Kpi;

// Who owes whom: what customers owe the pharmacy or what it owes its
// suppliers, each party's unpaid invoices aged in four buckets beside the
// opening balance and the total, with a payment or a WhatsApp reminder per
// row; in the customer view also the unpaid walk-in receipts, collected on
// by double-click or Enter. Reads by SQL (parties_data), writes through the
// store's routes; on the screen base.
//
// Parts by object name: "debtsView" (the switch), "debtsExport",
// "debtsTotal", "debts30", "debts90", "debtsOver90" (the cards),
// "debtsGrid", "debtsWalkIns".
class DebtsScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DebtsScreen(QWidget* parent = nullptr);

    bool suppliers() const { return sup; }
    void setSuppliers(bool suppliers);
    const std::vector<Json>& parties() const;
    const std::vector<Json>& walkIns() const { return walkInRows; }
    DeskGrid* grid() const { return table; }
    DeskGrid* walkInGrid() const { return walkInTable; }

    void pay(const Json& party);
    void remind(const Json& party);
    void collect(const Json& receipt);
    void exportList();

protected:
    void load() override;
    void render() override;

private:
    // What a read hands to the UI thread: the rows, and the cards' sums
    // added up on the worker.
    struct Read {
        std::vector<Json> parties;
        std::vector<Json> walkIns;
        double due = 0, d30 = 0, d31to90 = 0, d90plus = 0;
    };
    std::vector<DeskCol> columns(bool withButtons) const;
    // Gives the list the columns of the view shown when they were made
    // for another view, theme or language.
    void fitColumns();
    // Puts the figures read last into the page made before.
    void fillPage();

    bool sup = false;
    // The parties' rows are kept by the grid alone: a copy of a thousand
    // and more held the window.
    std::vector<Json> walkInRows;
    Read sums; // the sums of the read shown (its rows moved to the grids)
    QString columnsMadeFor;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DeskGrid* walkInTable = nullptr;
    DeskSegmented* view = nullptr;
    // The cards of the page shown (owned by it), and what its frame was
    // made for (the view, the theme, the language): a reload with the same
    // only puts the new figures in.
    Kpi* totalCard = nullptr;
    Kpi* card30 = nullptr;
    Kpi* card90 = nullptr;
    Kpi* cardOver90 = nullptr;
    QString pageMadeFor;
};

} // namespace tillora
