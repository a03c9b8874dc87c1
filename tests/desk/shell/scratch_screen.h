#pragma once

// A throw-away screen as a newcomer would add one: a list in the kit's grid
// with an Excel export, and its one row in the screen table. Nothing else is
// registered anywhere: the tests that add it find it in the sidebar, the
// palette, the walks and the export gate.
#include "app/modules.h"
#include "desk/kit/files.h"
#include "desk/kit/grid.h"
#include "desk/kit/ui.h"
#include "desk/screen.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tillora::test {

class ScratchScreen : public DeskScreen {
public:
    explicit ScratchScreen(QWidget* parent = nullptr) : DeskScreen(parent) {
        setObjectName(QStringLiteral("scratchScreen"));
        QVBoxLayout* column = setContentColumn();
        QPushButton* excel = deskTitleButton(QStringLiteral("Excel"), DeskIcon::spreadsheet, "scratchExport", false);
        connect(excel, &QPushButton::clicked, this, guarded([this] { exportGrid(QStringLiteral("Scratch"), columns, rows); }));
        column->addWidget(excel);
        grid = new DeskGrid(columns, rows);
        column->addWidget(grid, 1);
    }

protected:
    void load() override { readsNoData(); }
    void render() override { grid->setRows(rows); }

private:
    std::vector<DeskCol> columns{DeskCol::text(QStringLiteral("Medicine"), "name", 3)};
    std::vector<Json> rows{Json{{"name", "Amoxil 500"}}};
    DeskGrid* grid = nullptr;
};

// The row a newcomer writes; restoreDeskModuleBuilders() takes it away.
inline void addScratchRow() {
    DeskModule m;
    m.id = QStringLiteral("scratch");
    m.title = QStringLiteral("Scratch list");
    m.icon = DeskIcon::chart;
    m.group = QStringLiteral("Stock");
    m.words = QStringLiteral("throwaway");
    m.builder = [] { return new ScratchScreen(); };
    addDeskModuleForTests(std::move(m));
}

} // namespace tillora::test
