#pragma once

#include "desk/screen.h"
#include "pharmacy/vat_data.h"

#include <QDate>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskPage;
class TlStat;

// "KRA VAT Summary": one calendar month's sales and purchases with the VAT
// stored on them, the estimated VAT payable or credit, and the month's sales
// register as a workbook. It works out no tax itself. Opens on the current
// month; reloads on every change of month.
//
// Parts by object name: "vatExport", "vatPrevious", "vatNext", "vatMonth",
// "vatSales", "vatOutput", "vatPurchases", "vatInput", "vatDifference"
// (TlStat tiles).
class VatSummaryScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit VatSummaryScreen(QWidget* parent = nullptr);

    // The month shown as "yyyy-MM".
    QString key() const { return monthKey(month); }
    const VatMonth& data() const { return loaded; }
    // Moves the month by whole months (-1 or +1) and reloads.
    void shift(int by);
    // Writes the sales register and offers it for saving, once the export
    // gate lets it go; the path saved.
    std::optional<QString> exportRegister();

protected:
    void load() override;
    void render() override;

private:
    // Puts the month read last into the page made before.
    void fillPage();

    QDate month;
    VatMonth loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    // The parts of the page shown that a reload changes (owned by it), and
    // what its frame was made for (the theme, the language, payable or
    // credit): a reload with the same only puts the new figures in.
    QToolButton* excelButton = nullptr;
    QLabel* monthName = nullptr;
    TlStat* salesTile = nullptr;
    TlStat* outputTile = nullptr;
    TlStat* purchasesTile = nullptr;
    TlStat* inputTile = nullptr;
    TlStat* differenceTile = nullptr;
    QString pageMadeFor;
};

} // namespace tillora
