#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "store/json.h"

#include <vector>

class QVBoxLayout;

namespace tillora {

class DeskPage;

// Reorder List: the medicines whose sellable stock is below their reorder
// level, lowest stock first, one card each (the name; the stock on hand,
// amber above 0 and red at or below, over "min" and the level), and the
// workbook "Tillora_Reorder_List.xlsx" of the list. The list is read on a
// worker (the page says it is loading until the first read answers; a later
// read keeps the list until it answers).
//
// Parts by object name: "reorderListExport", "reorderListLoading",
// "reorderListEmpty", "reorderListCards" (a DeskCardList, one card a row).
class ReorderListScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit ReorderListScreen(QWidget* parent = nullptr);

    const std::vector<Json>& rows() const { return loaded; }
    // The export button's action: needs the right "export".
    void exportList();

protected:
    void load() override;
    void render() override;

private:
    std::vector<Json> loaded;
    bool read = false; // some read has answered
    bool readRunning = false;
    DeskRuns runs;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
};

} // namespace tillora
