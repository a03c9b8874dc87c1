#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "desk/kit/grid.h"
#include "store/json.h"

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tillora {

class DeskPage;
class DeskSearch;
class DeskSegmented;

// Stock Take: the batches a search finds (at most 40, by medicine name) with
// the quantity on record, and the newest 100 corrections. A batch opened
// (double-click or Enter) asks for the "adjust_stock" right, then for the
// count and a reason; the save sets the batch to the count with its
// adjustment and activity rows in one write. Searches run on a worker, so a
// keystroke never holds the window on a large catalogue.
//
// Parts by object name: "takeTabs", "takeSearch", "takeGrid", "takeHistory",
// "takeHint"; the count dialog's "takeOnRecord", "takeCounted", "takeReason".
class StockTakeScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit StockTakeScreen(QWidget* parent = nullptr);

    const std::vector<Json>& rows() const { return listed; }
    const std::vector<Json>& history() const { return recent; }
    DeskGrid* grid() const { return table; }
    DeskGrid* historyGrid() const { return past; }
    int tab() const { return shownTab; }
    void setTab(int index);
    void setSearch(const QString& text);
    // True while a search or the page's read runs on the worker.
    bool searching() const { return pending || reading(); }
    // Counts one listed batch as the double-click does.
    void count(const Json& row);

protected:
    void load() override;
    void render() override;

private:
    void search();

    QString query;
    std::vector<Json> listed;
    std::vector<Json> recent;
    bool pending = false;
    DeskRuns runs;
    int shownTab = 0;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DeskGrid* past = nullptr;
    DeskSearch* searchBox = nullptr;
    DeskSegmented* tabs = nullptr;
};

} // namespace tillora
