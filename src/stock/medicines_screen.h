#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "stock/medicines_data.h"
#include "store/translatable.h"

#include <QColor>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;

namespace tillora {

class DeskChips;
class DeskPage;
class DeskSearch;

// Medicines & Stock: one row per medicine with its stock, next expiry,
// prices, margin and stock value; seven filter chips, a search box, the
// export of every matching medicine (on a worker), and a side panel for the
// selected medicine with its batches, the batch editor, shelf labels and
// delete. `initialSearch` starts the search box and the list.
//
// Parts by object name: "medSearch", "medChips", "medExport", "medImport",
// "medNew", "medGrid", "medCapped", "medPanel" (its buttons "medEdit",
// "medReceive", "medLabels", "medStockCard", "medDelete", "medPanelClose"),
// "medBatchTile" (each, with "medBatchEdit"), "medNoBatches".
class MedicinesScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit MedicinesScreen(const QString& initialSearch = {}, QWidget* parent = nullptr);

    const QString& initialSearch() const { return startSearch; }
    const QString& filter() const { return chip; }
    // The shown list's count and totals; its rows are the grid's (rows()),
    // which holds the only copy of them.
    const MedicineList& list() const { return loaded; }
    const std::vector<Json>& rows() const { return table->rows(); }
    const Json& selected() const { return chosen; }
    const std::vector<Json>& batches() const { return chosenBatches; }
    DeskGrid* grid() const { return table; }
    bool exporting() const { return exportRunning; }
    // Every read of the catalogue (the first showing's and the reread after a
    // data tick) and every filtering of it (a search key, a chip) runs on a
    // worker; true until its rows are shown.
    bool refreshing() const { return listRunning; }
    // Whether a read of the catalogue has been shown yet.
    bool catalogueShown() const { return catalogueRead; }

    void setSearch(const QString& text);
    void setFilter(const QString& name);
    void select(const Json& row);
    void clearSelection();
    void exportList();
    void deleteSelected();
    void editSelectedBatch(int index);

    void navigated(const DeskNavArgs& args) override;

    // How many columns the grid shows for the width it has: all of them, or
    // fewer as the width shrinks (Medicine, Stock, Next expiry and Price
    // always stay; the export writes all ten).
    enum class Fit { all, noCodes, noCosts, least };
    Fit fit() const { return fitting; }
    static Fit fitFor(int gridWidth);

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A page button with its icon; `colour` tints it (Delete in red).
    static QPushButton* actionButton(const QString& label, DeskIcon icon, const char* name, bool filled = false,
                                     std::optional<QColor> colour = std::nullopt);
    std::vector<DeskCol> columns() const;
    void refresh();
    void reloadList();
    // Reads the whole catalogue (and the selected medicine's batches) on a
    // worker and shows it, unless a newer read was started meanwhile.
    void readCatalogue();
    // Filters the catalogue read last by the search and chip on a worker.
    void readFiltered();
    // Whether the newest read on its way reads the whole catalogue.
    bool catalogueReading() const { return listRunning && runs.last() == catalogueRun; }
    // The shown list, its rows moved into the grid; the selection let go
    // when its medicine is no longer listed. True when a medicine stays
    // selected.
    bool keepSelection(MedicineList list);
    void rebuildPanel();
    void refit();
    int panelWidth() const;
    QWidget* batchTile(const Json& batch, int index);

    QString startSearch;
    QString chip = TLT("All");
    // Shared with the filtering on a worker; never changed once read.
    std::shared_ptr<const MedicineCatalogue> catalogue;
    MedicineList loaded; // without its rows, which went to the grid
    QString cappedNote;  // cappedText of the list as it came
    Json chosen;
    std::vector<Json> chosenBatches;
    bool exportRunning = false;
    DeskRuns runs;
    int catalogueRun = 0;
    bool listRunning = false;
    bool listLanded = false;
    bool catalogueRead = false;
    // A read landed while the page is shown: the next render only puts the
    // new rows in (the page, the search box and its focus stay).
    bool listOnly = false;
    // A reload (a write's data tick, a batch edited) while the page shows:
    // its render keeps the page as it is, since nothing new has been read
    // yet; the rows come when the read lands.
    bool keepPage = false;
    Fit fitting = Fit::all;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DeskSearch* search = nullptr;
    DeskChips* chips = nullptr;
    QLabel* capped = nullptr;
    QHBoxLayout* bodyRow = nullptr;
    QWidget* panel = nullptr;
};

} // namespace tillora
