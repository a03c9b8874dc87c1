#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"
#include "office/sales_history_data.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace tillora {

class DateRangeButton;
class DeskChips;
class DeskPage;
class DeskSearch;

// The back-office list of sales ("sales", F7): the sales of a period with
// their figures, search, the paid / on-credit filter and the export; one sale
// in a side panel with its lines, payments and returns, from where it is
// reprinted, printed or saved as an A4 invoice, returned in part or deleted.
// Given a customer it lists only that customer's sales, over all time, under
// the given title. Reads by SQL (sales_history_data), the sale and every
// write through the store's routes; on the screen base.
//
// Parts by object name: "salesSearch", "salesRange", "salesExport",
// "salesChips", "salesGrid", "salesFigures" (the Kpi cards "salesTotal",
// "salesAverage", "salesCredit", "salesProfit"), "salePanel" with
// "saleClose", "saleMeta", "saleLine", "saleTotal", "salePayment",
// "saleOwed", "saleProfit", "saleReturns", and the buttons "saleReprint",
// "saleA4", "salePdf", "saleReturn", "saleDelete".
class SalesHistoryScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit SalesHistoryScreen(std::optional<int64_t> partyId = std::nullopt, const QString& title = {},
                                QWidget* parent = nullptr);

    const SalesList& data() const { return loaded; }
    const SalesQuery& query() const { return q; }
    const Json& sale() const { return current; }
    const QString& title() const { return pageTitle; }
    DeskGrid* grid() const { return table; }

    void setSearch(const QString& text);
    void setFilter(const QString& filter);
    void setPeriod(const DateRange& range);
    // Reads the sale of the row into the panel; a sale that cannot be read
    // leaves the panel as it was.
    void open(const Json& row);
    void closePanel();
    // The panel's and the title row's actions, as their buttons run them.
    void reprint();
    void printA4();
    void savePdf();
    void returnItems();
    void deleteSale();
    // Starts the export on a worker; exportRunning() until it is offered.
    void exportList();
    bool exportRunning() const { return exporting; }

    // A customer given by another screen ({"partyId", "title"}) opens that
    // customer's sales in a tab of its own.
    void navigated(const DeskNavArgs& args) override;

    // Below these widths, while a sale is open, the list leaves out "Items",
    // "Paid by", "Profit" and "Cashier" (wide), then also "Date" (narrow),
    // and the panel narrows; the export keeps every column.
    static constexpr int kWideWidth = 1300;
    static constexpr int kNarrowWidth = 1100;
    static constexpr int kPanelWidth = 430;
    static constexpr int kNarrowPanelWidth = 370;

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<DeskCol> columns(bool all = false) const;
    QWidget* figures();
    QWidget* panel();
    // The panel's parts, top to bottom: when, who and the notes; the lines;
    // the discount, total, payments, refunds, debt, profit and returns; the
    // buttons, `perRow` to a row, made in `holderBox`.
    void addSaleHeading(QVBoxLayout* column, QWidget* inside);
    void addSaleDetailLines(QVBoxLayout* column, QWidget* inside);
    void addSaleSums(QVBoxLayout* column, QWidget* inside);
    QGridLayout* saleActions(QWidget* holderBox, int perRow);
    void showPanel();
    void fitToWidth();
    int64_t saleId() const;

    SalesQuery q;
    QString pageTitle;
    SalesList loaded;
    Json current; // the open sale (SaleRecord), null for none
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DeskSearch* search = nullptr;
    DateRangeButton* rangeButton = nullptr;
    DeskChips* chipRow = nullptr;
    QWidget* panelHost = nullptr;
    QVBoxLayout* panelLayout = nullptr;
    int fitted = -1;
    QPointer<QPushButton> exportButton;
    bool exporting = false;
};

} // namespace tillora
