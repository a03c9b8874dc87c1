#pragma once

#include "desk/screen.h"
#include "purchasing/purchase_entry_data.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class DeskPage;
class DeskField;

// "New Purchase": a supplier invoice typed in line by line (batch, expiry,
// quantity, bonus, cost and selling prices, the markup filling an empty
// selling price) and posted to the store as one purchase. Several may be
// open in tabs, each with its own invoice.
//
// Parts by object name: "purchaseSupplier" (the box), "purchaseNewSupplier",
// "purchaseInvoice", "purchaseDate", "purchaseOwed" (the supplier's due pill),
// "purchaseMedicine" (the search box), "purchaseLine" (each row, its boxes
// "lineBatch", "lineExpiry", "lineQty", "lineBonus", "lineCost", "lineSell",
// "lineWholesale", its "lineMargin", "lineAmount", "lineRemove"),
// "purchaseNoLines", "purchaseItems", "purchaseDiscount", "purchaseTotal",
// "purchasePaid", "purchasePaidInFull", "purchasePaidBy",
// "purchaseOnAccount", "purchaseMarkup", "purchaseSave". Tab goes through them
// in that reading order (the title row's markup and save first); from the
// medicine box it goes to the batch of the line just picked.
class PurchaseEntryScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PurchaseEntryScreen(QWidget* parent = nullptr);

    const PurchaseForm& form() const { return state; }
    const std::vector<Json>& suppliers() const { return supplierRows; }
    const std::vector<Json>& payTypes() const { return payTypeRows; }
    bool saving() const { return busy; }

    // What the boxes offer for a typed text, and a choice from them.
    std::vector<Json> supplierChoices(const QString& text) const;
    void chooseSupplier(const Json& row);
    // The medicines for a typed text, read here and now (the medicine box
    // reads them on a worker instead: searchMedicines).
    std::vector<Json> medicineChoices(const QString& text) const;
    // Whether a search of the medicine box is on its way.
    bool searchingMedicines() const { return medicineSearching; }
    void addLine(const Json& searchRow);
    void removeLine(int index);
    void setDay(const QDate& day);
    void pickDate();
    void newSupplier();
    void payInFull();
    // Checks and posts the invoice (the save button and Ctrl+Enter).
    void save();

    bool hasUnsavedInput() const override { return !state.lines.empty(); }
    // Typing starts at the supplier, as on the paper invoice (the title
    // row's markup comes first in reading order but is rarely changed).
    QWidget* firstField() const override;

protected:
    void load() override;
    void render() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What load() reads.
    struct EntryLists {
        std::vector<Json> suppliers;
        std::vector<Json> payTypes;
    };
    void take(EntryLists read);
    // The medicines for a typed text, read on a worker; `show` gets those of
    // the newest text only.
    void searchMedicines(const QString& text, std::function<void(std::vector<Json>)> show);

    QWidget* header();
    QWidget* items();
    // The items panel's parts: the medicine box over the lines with its
    // search (a code entered before its answer lands is added when it does),
    // the column headings, and the scrolling list of the lines.
    void buildMedicineSearch();
    QHBoxLayout* lineHeadings();
    QScrollArea* lineListArea();
    QWidget* totals();
    QWidget* lineRow(int index);
    void refreshLine(QWidget* row);
    void refreshTotals();
    void refreshOwed();
    int indexOf(QWidget* row) const;

    PurchaseForm state;
    QString markup = QStringLiteral("33");
    int expiryW = 0; // the expiry column's width, measured at each render
    std::vector<Json> supplierRows;
    std::vector<Json> payTypeRows;
    bool busy = false;
    std::optional<int64_t> addedSupplier; // added from this page, chosen when the suppliers are read again
    DeskRuns medicineRuns;
    bool medicineSearching = false;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QVBoxLayout* lineList = nullptr;
    std::vector<QWidget*> rows;
    QLabel* noLines = nullptr;
    QLabel* itemsLabel = nullptr;
    QLabel* amountHead = nullptr; // the "Amount" heading, as wide as the widest line's figure
    QLabel* totalLabel = nullptr;
    QLabel* onAccount = nullptr;
    QLabel* owed = nullptr;
    QLineEdit* supplierBox = nullptr;
    QLineEdit* medicineBox = nullptr;
    DeskField* paidField = nullptr;
    QPushButton* saveButton = nullptr;
    QPointer<QWidget> picked; // the line added last, where Tab from the medicine box goes
};

} // namespace tillora
