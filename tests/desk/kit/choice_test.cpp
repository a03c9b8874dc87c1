// The choice widgets: chips, the segmented switch and icon buttons in grid
// cells, each answering exactly one click with exactly one call.
#include "desk/state.h"
#include "desk/kit/chips.h"
#include "desk/kit/grid.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/segmented.h"
#include "kit_fixture.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <set>

namespace tillora::test {

TEST_F(KitTest, chips_and_segments_call_once_per_change) {
    QStringList chosen;
    DeskChips chips({"All", "Owing", "Allergies"}, "All", [&](const QString& c) { chosen << c; });
    chips.chip("Owing")->click();
    chips.chip("Owing")->click(); // already chosen: nothing, and it stays on
    chips.choose("Nope");
    EXPECT_EQ(chosen, QStringList{"Owing"});
    EXPECT_EQ(chips.chosen(), "Owing");
    EXPECT_TRUE(chips.chip("Owing")->isChecked());
    EXPECT_FALSE(chips.chip("All")->isChecked());

    std::vector<int> switched;
    DeskSegmented view({"Customers owe us", "We owe suppliers"}, 0, [&](int i) { switched.push_back(i); });
    view.segment(1)->click();
    view.segment(1)->click();
    view.setCurrent(7);
    EXPECT_EQ(switched, std::vector<int>{1});
    EXPECT_EQ(view.current(), 1);
    EXPECT_TRUE(view.segment(1)->isChecked());
    EXPECT_FALSE(view.segment(0)->isChecked());
}

TEST_F(KitTest, chips_and_segments_fit_inside_their_row_under_the_theme) {
    // The theme's button minimum height must not grow a chip or a segment past the row it sits in.
    QWidget page;
    auto* chips = new DeskChips({"All", "Low stock", "Expired"}, "All", {}, &page);
    page.resize(600, 200);
    page.show();
    QCoreApplication::processEvents();
    for (const QString& label : {QString("All"), QString("Low stock")}) {
        QPushButton* b = chips->chip(label);
        EXPECT_EQ(b->height(), 32) << label.toStdString();
        EXPECT_LE(b->geometry().bottom(), chips->rect().bottom()) << label.toStdString();
    }
    EXPECT_LE(chips->sizeHint().height(), 34);

    auto* view = new DeskSegmented({"Paybill", "Till"}, 0, {}, &page);
    view->move(0, 60);
    view->show();
    QCoreApplication::processEvents();
    for (int i : {0, 1}) {
        EXPECT_EQ(view->segment(i)->height(), 36) << i;
        EXPECT_LE(view->segment(i)->geometry().bottom(), view->rect().bottom()) << i;
    }
}

// Switching a segment (drawn in bold) moves no segment and nothing beside
// the switch: the Debts & Payments page's buttons stay put.
TEST_F(KitTest, switching_a_segment_moves_nothing) {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    row->addStretch(1);
    auto* view = new DeskSegmented({"Customers owe us", "We owe suppliers"}, 0, {}, &page);
    auto* excel = new QPushButton("Excel", &page);
    row->addWidget(view);
    row->addWidget(excel);
    page.resize(900, 60);
    page.show();
    QCoreApplication::processEvents();
    const QRect viewAt = view->geometry(), excelAt = excel->geometry();
    const QRect first = view->segment(0)->geometry(), second = view->segment(1)->geometry();
    for (int i : {1, 0, 1}) {
        SCOPED_TRACE(i);
        view->segment(i)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->geometry(), viewAt);
        EXPECT_EQ(excel->geometry(), excelAt);
        EXPECT_EQ(view->segment(0)->geometry(), first);
        EXPECT_EQ(view->segment(1)->geometry(), second);
    }
}

// Choosing a chip (drawn in bold) moves no chip: each keeps its place and
// width, so the next chip stays under the pointer.
TEST_F(KitTest, choosing_a_chip_moves_no_chip) {
    QWidget page;
    const QStringList labels = {"All", "Low stock", "Out of stock", "Expiring soon", "Expired", "No barcode", "Controlled"};
    auto* chips = new DeskChips(labels, "All", {}, &page);
    page.resize(1100, 100);
    chips->resize(1100, 40);
    page.show();
    QCoreApplication::processEvents();
    std::vector<QRect> at;
    for (const QString& label : labels) at.push_back(chips->chip(label)->geometry());
    for (const QString& label : labels) {
        SCOPED_TRACE(label.toStdString());
        chips->chip(label)->click();
        QCoreApplication::processEvents();
        for (int i = 0; i < labels.size(); ++i) {
            QPushButton* chip = chips->chip(labels[i]);
            EXPECT_EQ(chip->geometry(), at[static_cast<size_t>(i)]) << labels[i].toStdString();
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << labels[i].toStdString() << " shows its text whole";
        }
    }
}

// In Swahili a chip's words are longer than its English label: chosen or
// not, each chip is as wide as its Swahili text in bold.
TEST_F(KitTest, chips_are_as_wide_as_the_text_they_show) {
    DeskState::instance().setLocale(QStringLiteral("sw"));
    QWidget page;
    const QStringList labels = {"All", "Low stock", "Owing"};
    auto* chips = new DeskChips(labels, "All", {}, &page);
    page.resize(1100, 100);
    chips->resize(1100, 40);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chips->chip("Low stock")->text(), QStringLiteral("Bidhaa zilizopungua"));
    for (const QString& label : labels) {
        QPushButton* chip = chips->chip(label);
        QFont bold = chip->font();
        bold.setWeight(QFont::DemiBold);
        EXPECT_GE(chip->width(), QFontMetrics(bold).horizontalAdvance(chip->text()) + 28) << label.toStdString();
    }
    DeskState::instance().setLocale(QStringLiteral("en"));
}

// The flowing row: chips at their own widths, on as many lines as the width
// needs, none over another or past the edge; as tall as its lines say.
TEST_F(KitTest, a_flow_row_goes_on_onto_further_lines_as_it_narrows) {
    QWidget row;
    auto* flow = new DeskFlowLayout(&row, 6, 8);
    QList<QPushButton*> chips;
    for (const char* text : {"Single units", "Box of 10 strips (100) KSh 999,999,900.00", "Strip (10)",
                             "A pack whose name is far longer than any row of chips could ever hold whole"}) {
        chips << new QPushButton(QString::fromUtf8(text), &row);
        flow->addWidget(chips.last());
    }
    row.show();
    const auto wide = [&](int n) { // the first n chips side by side, 6 apart
        int w = 0;
        for (int i = 0; i < n; ++i) w += chips[i]->sizeHint().width() + (i ? 6 : 0);
        return w;
    };
    const struct {
        int width;
        int lines;
    } cases[] = {{wide(4), 1}, {wide(3), 2}, {wide(3) - 1, 3}, {wide(2), 3}, {100, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const int height = flow->heightForWidth(c.width);
        row.resize(c.width, height);
        QCoreApplication::processEvents();
        std::set<int> tops;
        int bottom = 0;
        for (int i = 0; i < chips.size(); ++i) {
            const QRect at = chips[i]->geometry();
            tops.insert(at.top());
            bottom = std::max(bottom, at.bottom() + 1);
            EXPECT_TRUE(row.rect().contains(at)) << i;
            EXPECT_EQ(at.width(), std::min(chips[i]->sizeHint().width(), c.width)) << i;
            for (int j = 0; j < i; ++j) EXPECT_FALSE(at.intersects(chips[j]->geometry())) << i << " " << j;
            if (i > 0 && at.top() == chips[i - 1]->geometry().top())
                EXPECT_EQ(at.left(), chips[i - 1]->geometry().right() + 1 + 6) << "6 apart on a line";
        }
        EXPECT_EQ(static_cast<int>(tops.size()), c.lines);
        EXPECT_EQ(height, bottom) << "as tall as its lines";
    }
}

TEST_F(KitTest, a_click_on_a_cell_button_runs_that_button_for_its_row) {
    std::vector<std::pair<int, int>> pressed; // row id, button
    DeskCol name = DeskCol::text("Name", "name");
    DeskCol buttons = buttonsColumn(
        112,
        [](const Json& r) {
            std::vector<DeskCellButton> b{{DeskIcon::money, "Pay", std::nullopt}};
            if (asInt(r["id"]) == 1) b.push_back({DeskIcon::message, "Remind", std::nullopt});
            return b;
        },
        [&](const Json& r, int b) { pressed.emplace_back(static_cast<int>(asInt(r["id"])), b); });
    DeskGrid grid({name, buttons}, {Json{{"id", 1}, {"name", "a"}}, Json{{"id", 2}, {"name", "b"}}});
    grid.resize(500, 300);
    grid.show();
    QApplication::processEvents();

    QTableView* view = grid.view();
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    click(view->viewport(), cellButtonRect(cell, 1, 2).center());
    click(view->viewport(), QPoint(cell.left() + 2, cell.center().y())); // beside the buttons: nothing
    EXPECT_TRUE(grid.pressButton(1, 1, 0));
    EXPECT_FALSE(grid.pressButton(1, 1, 1)) << "the second row has one button";
    EXPECT_FALSE(grid.pressButton(0, 0, 0)) << "a column without buttons";
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));
    EXPECT_TRUE(exportValueOf(buttons, Json{{"id", 1}}).is_null());
}

} // namespace tillora::test
