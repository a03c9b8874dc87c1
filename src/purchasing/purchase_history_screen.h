#pragma once

#include "desk/screen.h"
#include "desk/formats.h"
#include "store/json.h"

#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace tillora {

class DateRangeButton;
class DeskGrid;
class DeskPage;
class DeskSearch;

// "Purchase History": the supplier invoices of a period with a search, an
// export, and one purchase in a side panel, from where stock goes back to
// the supplier or the whole purchase is deleted while none of it is sold.
//
// Parts by object name: "purchasesSearch", "purchasesRange",
// "purchasesExport", "purchasesGrid", "purchasePanel" (its "panelClose",
// "panelReturns", "panelReturn", "panelDelete"), and in the return dialog
// one "returnQty" field a line.
class PurchaseHistoryScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PurchaseHistoryScreen(QWidget* parent = nullptr);

    const std::vector<Json>& rows() const { return loaded; }
    const std::optional<Json>& detail() const { return shown; }
    DeskGrid* grid() const { return table; }
    void setPeriod(const DateRange& period);
    void setQuery(const QString& text);

    // Reads the purchase through the store and shows it in the panel.
    void open(const Json& row);
    void close();
    void returnToSupplier();
    void remove();
    void exportList();

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* panel();

    DateRange range;
    QString query;
    std::vector<Json> loaded;
    std::optional<Json> shown;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DeskSearch* search = nullptr;
    DateRangeButton* rangeButton = nullptr;
    bool narrow = false;
};

} // namespace tillora
