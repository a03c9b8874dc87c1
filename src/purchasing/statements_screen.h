#pragma once

#include "desk/screen.h"
#include "purchasing/statements_data.h"

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskGrid;
class DeskPage;

// "Statements": the account of one customer or supplier, chosen from every
// party of the business: its opening balance, invoices, returns and debt
// payments in date order with the balance after each, ending at "Balance
// now", exported as a workbook. Reads only; the balance is read again each
// time a party is opened, so it is never older than its entries.
//
// Parts by object name: "statementParty" (the drop-down), "statementBalance"
// (the figure), "statementGrid", "statementExport".
class StatementScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit StatementScreen(QWidget* parent = nullptr);

    const std::vector<Json>& parties() const { return partyRows; }
    const Statement& statement() const { return shown; }
    DeskGrid* grid() const { return table; }

    // Reads and shows the statement of one party (none: nothing chosen).
    void open(int64_t partyId);
    // The workbook of the shown statement through the save dialog.
    void exportStatement();

protected:
    void load() override;
    void render() override;

private:
    std::vector<Json> partyRows;
    int64_t chosen = 0;
    Statement shown;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
};

} // namespace tillora
