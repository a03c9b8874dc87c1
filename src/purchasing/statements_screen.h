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
class StatementPartyModel;

// One entry of the party drop-down: its text and the party's id (0: none).
struct StatementChoice {
    QString label;
    qlonglong id = 0;
    bool operator==(const StatementChoice&) const = default;
};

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
    // What a read hands to the UI thread, the texts made on the worker.
    struct Read {
        std::vector<Json> parties;
        std::vector<StatementChoice> choices; // the drop-down's entries, the empty one first
        Statement statement;
        std::vector<Json> rows; // the grid's rows of the statement
    };
    void makePage();
    // Puts what was read last into the page made before.
    void fillPage();

    std::vector<Json> partyRows;
    int64_t chosen = 0;
    Statement shown;
    std::vector<Json> shownRows;
    StatementPartyModel* partyModel = nullptr;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    QComboBox* partyBox = nullptr;
    QWidget* balanceTile = nullptr;
    QLabel* balanceValue = nullptr;
    QToolButton* exportButton = nullptr;
    // What the page shown was made for (the theme and the language).
    QString pageMadeFor;
};

} // namespace tillora
