/*
 * Exercises DeskGrid, a table widget fed with column descriptions and Json rows, through direct
 * calls and through the key presses and clicks of the KitTest fixture. A typical test builds a
 * grid, drives it, then reads back what it shows. The grid keeps the caller's rows in their own
 * order beside a sorted view, and cellAt, cellTip, shownRow, rowBackground and selectedIndex count
 * in that view and over visible columns. Width checks need the grid resized, shown and its events
 * processed before sections are measured. Tests that switch the fixture's language state put
 * English back at their end.
 */
#include "desk/formats.h"
#include "desk/kit/grid.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/swahili.h"
#include "kit_fixture.h"

#include <QTest>

#include <set>

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace tillora::test {

namespace {

// The tests address these columns by place: 0 Name, 1 Price, 2 Qty, 3 Expiry, 4 Note. Reordering
// or inserting here shifts the numbers passed to clickHeader, cellAt and visibleColumn throughout.
std::vector<DeskCol> medicineColumns() {
    DeskCol plain;
    // Note is filled in by hand with a label and a cell function and gets no sort key. That makes
    // it the column whose header click must leave the sort alone.
    plain.label = "Note";
    plain.cell = [](const Json& row) { return DeskCell{textOf(row.value("note", Json())), {}, false}; };
    // The trailing arguments of Qty are no colour, a width share of 1, and false for plain
    // quantities instead of money: 2.5 shows as "2.5", where Price would show "2.50".
    return {DeskCol::text("Name", "name"), DeskCol::num("Price", "price"), DeskCol::num("Qty", "qty", {}, 1, false),
            DeskCol::date("Expiry", "expiry"), plain};
}

// Price, qty and expiry are Json so that a test can pass a number, a numeric string or null. Each
// key is present in the result, so a test of absent keys has to build its Json directly.
Json row(int id, const std::string& name, const Json& price, const Json& qty = 1, const Json& expiry = Json()) {
    return Json{{"id", id}, {"name", name}, {"price", price}, {"qty", qty}, {"expiry", expiry}, {"note", "x"}};
}

// Reads shownRows, so the result follows the current sort; rows() would give the caller's order
// whatever header was clicked.
std::vector<std::string> names(const DeskGrid& grid) {
    std::vector<std::string> out;
    for (const Json& r : grid.shownRows()) out.push_back(asText(r.value("name", Json())));
    return out;
}

} // namespace

TEST_F(KitTest, grid_sorts_by_clicked_headers) {
    // Banana's price is a string on purpose. As numbers the order is 9, 10, 100; as texts it would
    // be "10", "100", "9", so the two ways of comparing give different results below.
    DeskGrid grid(medicineColumns(), {row(1, "cherry", 10), row(2, "apple", 9), row(3, "Banana", "100")});
    EXPECT_EQ(names(grid), (std::vector<std::string>{"cherry", "apple", "Banana"})) << "the caller's order first";

    grid.clickHeader(1); // Price: by the number, not its text
    EXPECT_EQ(names(grid), (std::vector<std::string>{"apple", "cherry", "Banana"}));
    EXPECT_EQ(grid.headerText(1), QString::fromUtf8("Price \u2191"));
    // A second click on the same header turns the direction round, and the arrow in the header
    // text follows it.
    grid.clickHeader(1);
    EXPECT_EQ(names(grid), (std::vector<std::string>{"Banana", "cherry", "apple"}));
    EXPECT_EQ(grid.headerText(1), QString::fromUtf8("Price \u2193"));
    EXPECT_FALSE(grid.ascending());

    grid.clickHeader(0); // another column: ascending, without regard to case
    EXPECT_EQ(grid.sortColumn(), 0);
    EXPECT_TRUE(grid.ascending());
    // Comparing raw bytes would put "Banana" first, since a capital B comes before a small a; this
    // order holds only if case is ignored.
    EXPECT_EQ(names(grid), (std::vector<std::string>{"apple", "Banana", "cherry"}));
    EXPECT_EQ(grid.headerText(1), "Price");

    grid.clickHeader(4); // no sort key: nothing happens
    EXPECT_EQ(grid.sortColumn(), 0);
    EXPECT_EQ(names(grid), (std::vector<std::string>{"apple", "Banana", "cherry"}));
    EXPECT_EQ(grid.rows()[0]["name"], "cherry") << "the caller's rows are never changed";
}

TEST_F(KitTest, grid_header_clicks_come_from_the_header_view) {
    DeskGrid grid(medicineColumns(), {row(1, "b", 2), row(2, "a", 1)});
    grid.resize(800, 400);
    grid.show();
    QHeaderView* head = grid.view()->horizontalHeader();
    // The header has no laid-out sections to aim at until the grid is sized and shown. The point
    // lies 20 pixels inside the first section, clear of its edge, and is in viewport coordinates
    // because the viewport receives the mouse events.
    click(head->viewport(), QPoint(head->sectionViewportPosition(0) + 20, head->height() / 2));
    EXPECT_EQ(grid.sortColumn(), 0);
    EXPECT_EQ(names(grid), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(head->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Name \u2191"));
    // The role may carry a vertical flag as well, so the value is masked with AlignRight before it
    // is compared.
    EXPECT_EQ(head->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight)
        << "number headers are right-aligned";
}

// A header is never cut: its column grows to it, even one of a set width
// (the list scrolls sideways where the row has no room for all). A pill cut
// to its column keeps its whole text in the tooltip.
TEST_F(KitTest, grid_headers_read_whole_and_pills_cut_to_their_column_keep_their_whole_text_in_a_tooltip) {
    DeskCol kind = DeskCol::pill("Movement", "kind", [](const Json&) { return QColor(Qt::blue); });
    // The set widths are 70, 80 and 200, together 350 in a grid of 600. There is room for the
    // second column to grow past its 80 to hold its header, while the 70 stays too narrow for the
    // longer pill.
    kind.width = 70;
    DeskCol party = DeskCol::text("Customer / supplier", "party");
    party.width = 80;
    DeskCol name = DeskCol::text("Name", "name");
    name.width = 200;
    DeskGrid grid({kind, party, name}, {Json{{"id", 1}, {"kind", "Opening stock"}, {"party", "x"}, {"name", "y"}},
                                        Json{{"id", 2}, {"kind", "Sale"}, {"party", "x"}, {"name", "y"}}});
    grid.resize(600, 300);
    grid.show();
    QApplication::processEvents();
    QAbstractItemModel* head = grid.view()->horizontalHeader()->model();
    EXPECT_EQ(head->headerData(1, Qt::Horizontal).toString(), "Customer / supplier");
    // The 20 pixels stand for the space around the text. A section as wide as the bare text would
    // still cut it.
    EXPECT_GE(grid.view()->horizontalHeader()->sectionSize(1),
              QFontMetrics(grid.view()->horizontalHeader()->font()).horizontalAdvance("Customer / supplier") + 20);
    // An invalid variant means no header tooltip at all, as nothing was cut. For cells the same
    // thing is told by an empty string from cellTip.
    EXPECT_FALSE(head->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(head->headerData(2, Qt::Horizontal).toString(), "Name");
    EXPECT_FALSE(head->headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(grid.cellTip(0, 0), "Opening stock");
    EXPECT_EQ(grid.cellTip(1, 0), "") << "a short pill shows whole";
}

TEST_F(KitTest, grid_cells_of_the_three_column_kinds_and_their_missing_values) {
    // The second record is written out instead of made by row(), which would fill in name, qty and
    // expiry. Here those keys are absent, and the price is present but is not a number.
    DeskGrid grid(medicineColumns(), {row(1, "Amoxil", 1234.5, 2.5, "2026-03-05 14:30:00"),
                                      Json{{"id", 2}, {"price", "abc"}}});
    EXPECT_EQ(grid.cellAt(0, 0).text, "Amoxil");
    EXPECT_EQ(grid.cellAt(0, 1).text, "1,234.50");
    EXPECT_EQ(grid.cellAt(0, 2).text, "2.5");
    EXPECT_EQ(grid.cellAt(0, 3).text, "05 Mar 2026");
    // Missing: an empty text, 0.00 for money, 0 for a quantity, an empty day.
    EXPECT_EQ(grid.cellAt(1, 0).text, "");
    // Comes from the price "abc": text that cannot be read as a number is shown like a missing
    // amount.
    EXPECT_EQ(grid.cellAt(1, 1).text, "0.00");
    EXPECT_EQ(grid.cellAt(1, 2).text, "0");
    EXPECT_EQ(grid.cellAt(1, 3).text, "");
    // Ascending by name compares "" with "Amoxil", so the record without a name moves from place 1
    // to place 0.
    grid.clickHeader(0);
    EXPECT_EQ(grid.shownRow(0)["id"], 2) << "a missing text sorts first";

    // Texts are drawn on one line.
    DeskGrid lines({DeskCol::text("Note", "note")}, {Json{{"note", "two\nlines"}}});
    EXPECT_EQ(lines.cellAt(0, 0).text, "two lines");
}

TEST_F(KitTest, grid_colour_column_and_export_only_columns) {
    auto cols = medicineColumns();
    // Replace Price while it is still at index 1; the insertion below moves it to index 2 of the
    // full list. It stays visible column 1, because the hidden Supplier in between is skipped when
    // visible columns are counted.
    cols[1] = DeskCol::num("Price", "price", QColor(Qt::red));
    DeskCol hidden = DeskCol::text("Supplier", "supplier");
    hidden.visible = false;
    cols.insert(cols.begin() + 1, hidden);
    DeskGrid grid(cols, {row(1, "a", 1)});
    EXPECT_EQ(grid.visibleCount(), 5);
    EXPECT_EQ(grid.view()->model()->columnCount(), 5);
    EXPECT_EQ(grid.visibleColumn(1).label, "Price") << "the export-only column is neither drawn nor counted";
    EXPECT_EQ(grid.cellAt(0, 1).color, QColor(Qt::red));
}

TEST_F(KitTest, grid_arrow_keys_move_the_selection_and_enter_opens) {
    // The callbacks record ids in the order they arrive, so the checks cover how often the grid
    // reports as well as what it reports.
    std::vector<Json> selected;
    std::vector<Json> opened;
    DeskGrid grid(medicineColumns(), {row(1, "a", 1), row(2, "b", 2), row(3, "c", 3)});
    grid.setOnSelect([&](const Json& r) { selected.push_back(r["id"]); });
    grid.setOnOpen([&](const Json& r) { opened.push_back(r["id"]); });
    QWidget* view = grid.view();

    // press returns whether the key was taken. A false result matters as much as a true one here,
    // since a key the grid swallows never reaches the screen around it.
    EXPECT_FALSE(press(view, Qt::Key_Return)) << "Enter without a selection is passed on";
    EXPECT_TRUE(opened.empty());

    // From index -1, Up goes to 0 and reports id 1. The three Downs then go to 1, to 2, and stay
    // at 2, reporting ids 2, 3 and 3.
    EXPECT_TRUE(press(view, Qt::Key_Up));
    EXPECT_EQ(grid.selectedIndex(), 0) << "up from no selection selects the first row";
    EXPECT_TRUE(press(view, Qt::Key_Down));
    EXPECT_TRUE(press(view, Qt::Key_Down));
    EXPECT_TRUE(press(view, Qt::Key_Down));
    EXPECT_EQ(grid.selectedIndex(), 2) << "the ends do not wrap";
    EXPECT_EQ(selected, (std::vector<Json>{1, 2, 3, 3})) << "the last row is reported again";

    EXPECT_TRUE(press(view, Qt::Key_Return));
    EXPECT_EQ(opened, (std::vector<Json>{3}));
    EXPECT_FALSE(press(view, Qt::Key_Left)) << "other keys are left to the screen";
    EXPECT_FALSE(press(view, Qt::Key_PageDown));

    // With no rows an arrow key is still taken, but there is nothing to select and the index stays
    // at -1.
    DeskGrid none(medicineColumns(), {});
    EXPECT_TRUE(press(none.view(), Qt::Key_Down));
    EXPECT_EQ(none.selectedIndex(), -1);
}

// A row's icon buttons are reached by keyboard too: the menu key or
// Shift+F10 on the selected row opens a menu of them, named by their
// tooltips; the one chosen does what a click on it does.
TEST_F(KitTest, grid_row_buttons_are_a_menu_on_the_menu_key) {
    // Pairs of record id and button index. The index counts within the list built for that row, so
    // it has meaning only together with the same row's buttons.
    std::vector<std::pair<Json, int>> pressed;
    std::vector<DeskCol> cols = {DeskCol::text("Name", "name")};
    // The first function is asked per row and may give lists of different length: id 1 gets Share
    // alone, id 2 gets Share and Receive. The second receives the row and the index of the button
    // chosen.
    cols.push_back(buttonsColumn(
        80,
        [](const Json& r) {
            std::vector<DeskCellButton> b = {{DeskIcon::copy, QStringLiteral("Share"), std::nullopt}};
            if (r["id"] == 2) b.push_back({DeskIcon::truck, QStringLiteral("Receive"), std::nullopt});
            return b;
        },
        [&](const Json& r, int button) { pressed.emplace_back(r["id"], button); }));
    DeskGrid grid(cols, {row(1, "a", 1), row(2, "b", 2)});
    window->show();
    // The grid is a local with a parent. It is destroyed when the test body ends, before the
    // fixture's window, and Qt then takes it out of the parent's children, so it is not deleted a
    // second time.
    grid.setParent(window.get());
    grid.resize(600, 300);
    grid.show();
    QWidget* view = grid.view();
    EXPECT_FALSE(press(view, Qt::Key_F10, Qt::ShiftModifier)) << "no row selected: nothing to show";
    // Two presses: the first selects row 0, the second row 1, which is id 2 and the one with two
    // buttons.
    press(view, Qt::Key_Down);
    press(view, Qt::Key_Down);
    ASSERT_EQ(grid.rowActions(1).size(), 2u);
    EXPECT_EQ(grid.rowActions(1)[1].text, "Receive");
    QStringList shown;
    // Must be called before the key that opens the menu. The zero timer waits for the next turn of
    // an event loop, which comes while the popup is up, and picks an entry from there; without it
    // the open menu would wait for a user.
    const auto choose = [&](int downs) {
        // downs is captured by value because it is a parameter of choose and is gone by the time
        // the timer fires; shown outlives the timer and is taken by reference.
        QTimer::singleShot(0, [&shown, downs] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // If no menu came up, nothing is pressed and the checks after the key report the
            // failure.
            if (!menu) return;
            for (QAction* a : menu->actions()) shown << a->text();
            for (int i = 0; i < downs; ++i) press(menu, Qt::Key_Down);
            press(menu, Qt::Key_Return);
        });
    };
    // The menu opens with its first entry active, so one Down and Return picks index 1, Receive.
    // With no Down, Return picks index 0, Share.
    choose(1);
    EXPECT_TRUE(press(view, Qt::Key_F10, Qt::ShiftModifier));
    // Check the texts after the first menu only: shown is never emptied, and the second run
    // appends the same entries again.
    EXPECT_EQ(shown, (QStringList{"Share", "Receive"}));
    EXPECT_EQ(pressed, (std::vector<std::pair<Json, int>>{{2, 1}}));
    choose(0);
    EXPECT_TRUE(press(view, Qt::Key_Menu));
    EXPECT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed.back(), (std::pair<Json, int>{2, 0}));
}

TEST_F(KitTest, grid_mouse_selects_focuses_and_opens) {
    std::vector<Json> selected;
    std::vector<Json> opened;
    DeskGrid grid(medicineColumns(), {row(1, "a", 1), row(2, "b", 2), row(3, "c", 3)});
    grid.setOnSelect([&](const Json& r) { selected.push_back(r["id"]); });
    grid.resize(800, 400);
    grid.show();
    QTableView* view = grid.view();
    // The cell's rectangle is in viewport coordinates and depends on the layout, so it is taken
    // after resize and show. Clicks go to the viewport for the same reason.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();

    click(view->viewport(), second);
    EXPECT_EQ(grid.selectedIndex(), 1);
    EXPECT_EQ(selected, (std::vector<Json>{2}));
    // The last argument makes it a double-click. It is sent before any open callback is set, to
    // show that the grid copes without one and that the footer does not promise an action that is
    // absent.
    click(view->viewport(), second, true);
    EXPECT_TRUE(opened.empty()) << "no onOpen: a double-click opens nothing";
    EXPECT_FALSE(grid.footerText().contains("open"));

    // Setting the callback also changes the footer, which now adds the hint about opening to the
    // row count.
    grid.setOnOpen([&](const Json& r) { opened.push_back(r["id"]); });
    click(view->viewport(), second, true);
    EXPECT_EQ(opened, (std::vector<Json>{2}));
    EXPECT_EQ(grid.footerText(), QString::fromUtf8("3 rows  \u00B7  double-click or Enter to open"));
}

TEST_F(KitTest, grid_selection_follows_its_record_through_sorts_and_reloads) {
    DeskGrid grid(medicineColumns(), {row(1, "c", 3), row(2, "a", 1), row(3, "b", 2)});
    press(grid.view(), Qt::Key_Down); // the first row: id 1
    ASSERT_EQ(grid.selectedIndex(), 0);

    // Sorted by name the ids run 2, 3, 1, so the selected id 1 moves from index 0 to index 2. The
    // selection is tied to the id and the index is found again.
    grid.clickHeader(0); // a, b, c
    EXPECT_EQ(grid.selectedIndex(), 2);
    EXPECT_EQ(grid.shownRow(grid.selectedIndex())["id"], 1);

    // The new rows arrive in another order with one more record. Sorted they are "0 new", a, b, c,
    // so id 1 now stands at index 3; keeping index 2 would have selected b.
    grid.setRows({row(4, "0 new", 0), row(2, "a", 1), row(1, "c", 3), row(3, "b", 2)});
    EXPECT_EQ(grid.shownRow(grid.selectedIndex())["id"], 1) << "a reload keeps the same record";
    EXPECT_EQ(grid.sortColumn(), 0) << "and the user's sort";

    grid.setRows({row(2, "a", 1), row(3, "b", 2)});
    EXPECT_EQ(grid.selectedIndex(), -1) << "the record has gone: nothing stands selected in its place";

    // Rows without an id keep the selected place; a place past the end is harmless.
    DeskGrid plain({DeskCol::text("Name", "name")}, {Json{{"name", "x"}}, Json{{"name", "y"}}, Json{{"name", "z"}}});
    // Three presses select index 2, the last row. There is no id to look for after the reload, so
    // the index stays at 2 although one row is left, and Enter finds no record there to open.
    press(plain.view(), Qt::Key_Down);
    press(plain.view(), Qt::Key_Down);
    press(plain.view(), Qt::Key_Down);
    plain.setRows({Json{{"name", "q"}}});
    EXPECT_EQ(plain.selectedIndex(), 2);
    EXPECT_FALSE(press(plain.view(), Qt::Key_Return));
    press(plain.view(), Qt::Key_Down);
    EXPECT_EQ(plain.selectedIndex(), 0) << "the next arrow clamps it into range";
}

TEST_F(KitTest, grid_row_backgrounds) {
    DeskGrid grid(medicineColumns(), {row(1, "a", 1), row(2, "b", 2), row(3, "c", 3), row(4, "d", 4)});
    grid.setRowColor([](const Json& r) -> std::optional<QColor> {
        if (r["id"] == 3) return QColor(Qt::yellow);
        return std::nullopt;
    });
    // Two marks are in play: the id set by the screen, which lands on index 1, and the selection
    // moved by keys, which lands on index 0. Setting the id does not move the key selection, so
    // Down starts from nothing.
    grid.setSelectedId(2);
    press(grid.view(), Qt::Key_Down); // index 0 selected by key
    // No colour value is written into the test; row 0, known to be selected, serves as the sample
    // for the others.
    const QColor selection = grid.rowBackground(0);
    EXPECT_EQ(grid.rowBackground(1), selection) << "the screen's selected id and the key selection both show";
    EXPECT_EQ(grid.rowBackground(2), QColor(Qt::yellow));
    EXPECT_NE(grid.rowBackground(3), selection);
    EXPECT_NE(grid.rowBackground(3), QColor(Qt::yellow));
    // A null id takes the screen's mark away. Rows 1 and 3 are compared because both are odd and
    // so share the same stripe; row 2 would differ by its stripe alone.
    grid.setSelectedId(Json());
    EXPECT_NE(grid.rowBackground(1), selection);
    EXPECT_EQ(grid.rowBackground(1), grid.rowBackground(3));
    DeskGrid plain(medicineColumns(), {row(1, "a", 1), row(2, "b", 2)});
    EXPECT_NE(plain.rowBackground(0), plain.rowBackground(1)) << "even and odd rows alternate";
}

// A column of figures is never narrower than its widest figure: it takes
// the room from the text columns when new rows bring wider figures, gives it
// back when they go, and keeps it through a resize.
TEST_F(KitTest, grid_columns_of_figures_follow_the_widest_figure_of_new_rows) {
    DeskGrid grid({DeskCol::text("Name", "name", 6), DeskCol::num("Price", "price")}, {});
    grid.resize(420, 300);
    grid.show();
    QApplication::processEvents();
    QHeaderView* head = grid.view()->horizontalHeader();
    // Gives the width a figure needs in the table's own font, with 22 pixels for the space around
    // it. The weight matters because DemiBold glyphs can be wider than those of the normal font.
    const auto widthFor = [&](const QString& text, bool bold) {
        QFont f = grid.view()->font();
        if (bold) f.setWeight(QFont::DemiBold);
        return QFontMetrics(f).horizontalAdvance(text) + 22;
    };
    grid.setRows({row(1, "Panadol", 5), row(2, "Amoxil", 12.5)});
    // Measured while the figures are short, so this is what the column gets from its share alone.
    // If it already held the long figure, the growth checked next would prove nothing.
    const int share = head->sectionSize(1);
    EXPECT_LT(share, widthFor("123,456,789,012.00", false)) << "the test needs a figure wider than the share";

    grid.setRows({row(1, "Panadol", 5), row(2, "Amoxil", 123456789012.0), row(3, "Zinc", 11111111111.11)});
    EXPECT_GE(head->sectionSize(1), widthFor("123,456,789,012.00", false));
    EXPECT_GE(head->sectionSize(1), widthFor("11,111,111,111.11", false));
    grid.resize(440, 300);
    QApplication::processEvents();
    EXPECT_GE(head->sectionSize(1), widthFor("123,456,789,012.00", false)) << "kept through a resize";

    // Built by hand because its cell asks for bold text, the third value of DeskCell. numeric
    // marks it as a column of figures, which is what earns it a width from its contents.
    DeskCol bold;
    bold.label = "Due";
    bold.numeric = true;
    bold.cell = [](const Json& r) { return DeskCell(money(r.value("price", Json())), std::nullopt, true); };
    // The columns are replaced and the rows stay, so the widths must be worked out again from rows
    // already held, not just when new rows arrive.
    grid.setColumns({DeskCol::text("Name", "name", 6), bold});
    EXPECT_GE(head->sectionSize(1), widthFor("123,456,789,012.00", true)) << "bold figures measured in bold";

    grid.setRows({row(1, "Panadol", 5)});
    EXPECT_LT(head->sectionSize(1), widthFor("123,456,789,012.00", false)) << "the room goes back";
}

// A column of codes read whole (batch numbers) takes its width from the
// names where they have room; figures come first, and where the names have
// no more room the code is cut with an ellipsis, whole in its tooltip.
// A long header ("Kuisha kwa karibu") in a narrow list takes its room from
// the column of names, never from sight: every column ends inside the list,
// the header whole, the name cut with its tooltip.
TEST_F(KitTest, grid_a_long_header_takes_its_room_from_the_names_not_from_sight) {
    const QString name = QStringLiteral("Amoxicillin Clavulanate Potassium 625mg Film-Coated Tablets Extended Release");
    DeskGrid grid({DeskCol::text("Dawa", "name", 6), DeskCol::num("Zilizopo", "stock", std::nullopt, 2, false),
                   DeskCol::text("Kuisha kwa karibu", "expiry", 2)},
                  {Json{{"id", 1}, {"name", name.toStdString()}, {"stock", 1334569}, {"expiry", "31 May 2028"}}});
    grid.resize(400, 300);
    grid.show();
    QApplication::processEvents();
    const QHeaderView* head = grid.view()->horizontalHeader();
    // The viewport's width is what can be seen without scrolling. The last section may end one
    // pixel beyond it, which leaves room for rounding when shares become whole pixels.
    const int room = grid.view()->viewport()->width();
    EXPECT_LE(head->sectionPosition(2) + head->sectionSize(2), room + 1) << "the expiry behind a sideways scroll";
    EXPECT_GE(head->sectionSize(2), QFontMetrics(head->font()).horizontalAdvance("Kuisha kwa karibu") + 20);
    // 64 pixels is the least width the name column is left with, however much the others need.
    EXPECT_GE(head->sectionSize(0), 64);
    // A filled tooltip is how the test knows the name was cut; it holds the whole text, not the
    // shortened one.
    EXPECT_EQ(grid.cellTip(0, 0), name);
}

// Where the row has no room for every header whole, a header takes a
// second line at a space rather than push a column behind a sideways
// scroll; its figures still read whole, and where the list is wide again
// every header reads on one line.
TEST_F(KitTest, grid_headers_take_a_second_line_rather_than_push_a_column_out_of_sight) {
    DeskGrid grid({DeskCol::text("Medicine", "name", 4), DeskCol::num("Quantity received", "in", std::nullopt, 0, false),
                   DeskCol::num("Quantity returned", "back", std::nullopt, 0, false),
                   DeskCol::num("Value at cost price", "value"), DeskCol::date("Last movement date", "day")},
                  {Json{{"id", 1}, {"name", "Amoxicillin Clavulanate 625mg"}, {"in", 1200}, {"back", 3}, {"value", 1234567},
                        {"day", "2026-03-01"}}});
    grid.show();
    const QHeaderView* head = grid.view()->horizontalHeader();
    const QFontMetrics fm(head->font());
    // One grid goes through both widths in this order, so the second turn also shows that wrapped
    // headers return to one line and that the header row is not judged by its earlier state.
    for (const int width : {560, 1400}) {
        SCOPED_TRACE(width);
        grid.resize(width, 300);
        QApplication::processEvents();
        const int room = grid.view()->viewport()->width();
        bool wrapped = false;
        for (int c = 0; c < grid.visibleCount(); ++c) {
            SCOPED_TRACE(grid.headerText(c).toStdString());
            EXPECT_LE(head->sectionPosition(c) + head->sectionSize(c), room + 1) << "behind a sideways scroll";
            // A wrapped header comes from the model with a line break where a space was, such as
            // "Quantity\nreceived", while headerText keeps the plain form. Joining the lines with
            // spaces has to give that form back, so no word is lost or cut.
            const QStringList lines = head->model()->headerData(c, Qt::Horizontal).toString().split('\n');
            EXPECT_EQ(lines.join(' '), grid.headerText(c)) << "the header reads whole";
            for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), head->sectionSize(c) - 20);
            // Column 0 is left out because names may be cut. The other cells, the date included,
            // have to fit with their 20 pixels of padding.
            if (c > 0) EXPECT_GE(head->sectionSize(c), QFontMetrics(grid.view()->font()).horizontalAdvance(grid.cellAt(0, c).text) + 20) << "a figure cut";
            wrapped = wrapped || lines.size() == 2;
        }
        // One header on two lines is enough to count as wrapped, and then the row's height must
        // hold two lines for the whole header.
        EXPECT_EQ(wrapped, width == 560);
        EXPECT_GE(head->height(), (wrapped ? 2 : 1) * fm.lineSpacing() + 4) << "the header row holds its lines";
    }
}

TEST_F(KitTest, grid_codes_read_whole_where_the_names_leave_room) {
    DeskCol batch = DeskCol::text("Batch", "batch", 1);
    // whole asks for a width that fits the text, though with a lower claim than figures have: the
    // column gives way once the names are down to their floor.
    batch.whole = true;
    DeskGrid grid({DeskCol::text("Name", "name", 4), batch, DeskCol::num("Price", "price")},
                  {Json{{"id", 1}, {"name", "Amoxicillin Clavulanate Potassium 625mg Film-Coated Tablets"},
                        {"batch", "AMX-2603-KE-LOT-004417"}, {"price", 123456789012.0}}});
    QHeaderView* head = grid.view()->horizontalHeader();
    const QFontMetrics fm(grid.view()->font());
    // Widths are measured in the running font, so the cases below stay at the edge they aim at
    // whatever font the platform picks.
    const int code = fm.horizontalAdvance("AMX-2603-KE-LOT-004417") + 22;
    const int figure = fm.horizontalAdvance("123,456,789,012.00") + 22;
    // The first width has plenty of room. The second holds the code, the figure and the name's
    // floor of 64 with 8 pixels over, so the code just fits. The third leaves the code about its
    // own floor of 64, so it is cut while the figure stays whole.
    const struct {
        int width;
        bool codeWhole;
    } cases[] = {{900, true}, {code + figure + 64 + 8, true}, {figure + 64 + 64 + 4, false}};
    grid.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        grid.resize(c.width, 300);
        QApplication::processEvents();
        EXPECT_GE(head->sectionSize(2), figure) << "the figure whole";
        EXPECT_GE(head->sectionSize(0), 64) << "the name keeps its floor";
        if (c.codeWhole) {
            EXPECT_GE(head->sectionSize(1), code);
            EXPECT_EQ(grid.cellTip(0, 1), QString());
        } else {
            EXPECT_LT(head->sectionSize(1), code);
            EXPECT_EQ(grid.cellTip(0, 1), QStringLiteral("AMX-2603-KE-LOT-004417"));
        }
    }
}

// A phone number reads whole beside columns of twelve-figure sums that take
// every pixel the names can give; a plain text column in its place is cut
// ("07223…"). A longer number takes more from the names where they have room.
TEST_F(KitTest, grid_phone_numbers_read_whole_beside_wide_figures) {
    // Takes the second column as an argument so that the same layout can be built with a plain
    // text column and with a phone column, and the difference comes from that column alone.
    const auto columns = [](DeskCol phone) {
        std::vector<DeskCol> cols{DeskCol::text("Name", "name", 4), std::move(phone)};
        for (const char* key : {"a", "b", "c", "d", "e"}) cols.push_back(DeskCol::num(key, key, std::nullopt, 2));
        return cols;
    };
    const auto rowWith = [](const std::string& phone) {
        Json r{{"id", 1}, {"name", "Nyambura Wanjiku-Achieng Chepkoech Kamau"}, {"phone", phone}};
        for (const char* key : {"a", "b", "c", "d", "e"}) r[key] = 123456789012.5;
        return r;
    };
    DeskGrid grid(columns(DeskCol::text("Phone", "phone", 2)), {rowWith("0722345678")});
    const QFontMetrics fm(grid.view()->font());
    // The width the five sums need to read whole. Adding 64 for the name's floor leaves 150 pixels
    // for the number in most cases and 400 for the longest.
    const int figures = 5 * (fm.horizontalAdvance("123,456,789,012.50") + 22);
    grid.resize(figures + 64 + 150, 300);
    grid.show();
    QApplication::processEvents();
    // Stops the test if the plain column was not cut at this width. Without that, the phone column
    // passing below would say nothing about its special treatment.
    ASSERT_EQ(grid.cellTip(0, 1), QStringLiteral("0722345678")) << "the fixture squeezes a plain column";

    QHeaderView* head = grid.view()->horizontalHeader();
    const struct {
        std::string phone;
        int width;
    } cases[] = {{"0722345678", figures + 64 + 150},
                 {"+254712345678", figures + 64 + 150},
                 {"+254 712 345 678", figures + 64 + 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        // The first turn also swaps the plain column for the phone column. Columns, rows and size
        // are all set anew each time, so no case leans on the widths left by the one before.
        grid.setColumns(columns(DeskCol::phone("Phone", "phone")));
        grid.setRows({rowWith(c.phone)});
        grid.resize(c.width, 300);
        QApplication::processEvents();
        EXPECT_GE(head->sectionSize(1), fm.horizontalAdvance(QString::fromStdString(c.phone)) + 20);
        EXPECT_EQ(grid.cellTip(0, 1), QString()) << "whole, no tooltip needed";
        // The phone number must not win its room from the sums, so their tooltips are checked to
        // be empty too.
        for (int i = 2; i < grid.visibleCount(); ++i) EXPECT_EQ(grid.cellTip(0, i), QString()) << "figure " << i;
    }
}

// Columns of short figures (zeros) beside one of twelve figures give it the
// share they do not need once the names are down to their floor; each keeps
// kTextFloor (64) and its own figures whole. (The name's share is below its
// floor already: it has nothing to give.)
TEST_F(KitTest, grid_short_figures_give_their_spare_room_to_a_long_one) {
    // The shares are 1 for the name, 2 for Due and 4 for each column of zeros, 19 in all. Due is
    // given little on purpose, so it cannot fit without taking from the others.
    std::vector<DeskCol> cols{DeskCol::text("Name", "name", 1), DeskCol::num("Due", "due", std::nullopt, 2)};
    for (const char* key : {"a", "b", "c", "d"}) cols.push_back(DeskCol::num(key, key, std::nullopt, 4));
    Json r{{"id", 1}, {"name", "Nyambura Wanjiku-Achieng"}, {"due", 123456789012.5}};
    for (const char* key : {"a", "b", "c", "d"}) r[key] = 0;
    DeskGrid grid(cols, {r});
    const QFontMetrics fm(grid.view()->font());
    const int due = fm.horizontalAdvance("123,456,789,012.50") + 22;
    // The zeros' shares hold what the long figure lacks; the name alone does not.
    grid.resize(64 + due + 4 * 64 + 40, 300);
    grid.show();
    QApplication::processEvents();
    QHeaderView* head = grid.view()->horizontalHeader();
    // One pixel is allowed for rounding, here and in the floor of 63 below.
    EXPECT_GE(head->sectionSize(1), due - 1) << "the long figure whole";
    EXPECT_EQ(grid.cellTip(0, 1), QString());
    for (int i = 2; i < 6; ++i) EXPECT_GE(head->sectionSize(i), 63) << "zeros keep the floor, column " << i;
}

TEST_F(KitTest, grid_footer_and_empty_text) {
    // The cases are the plural for none, the singular for one, and the grouping of thousands.
    struct Case {
        size_t rows;
        const char* footer;
    };
    for (const Case& c : {Case{0, "0 rows"}, Case{1, "1 row"}, Case{1234, "1,234 rows"}}) {
        std::vector<Json> rows;
        for (size_t i = 0; i < c.rows; ++i) rows.push_back(row(static_cast<int>(i), "m", 1));
        DeskGrid grid(medicineColumns(), rows);
        grid.resize(700, 300);
        grid.show();
        EXPECT_EQ(grid.footerText(), c.footer);
        // The label is looked up by its object name, so what is on screen is checked beside the
        // text the grid reports. Renaming the label breaks this lookup.
        EXPECT_EQ(grid.findChild<QLabel*>("deskGridFooter")->text(), c.footer);
        EXPECT_EQ(grid.showsEmptyText(), c.rows == 0);
    }
    DeskGrid grid(medicineColumns(), {});
    EXPECT_EQ(grid.emptyText(), "Nothing to show yet.");
    grid.setEmptyText("<b>No sales</b> today");
    auto* empty = grid.findChild<QLabel*>("deskGridEmpty");
    EXPECT_EQ(empty->text(), "<b>No sales</b> today");
    // Left to guess, a QLabel would take this text for markup and draw it bold. Plain text keeps
    // the tags visible as characters.
    EXPECT_EQ(empty->textFormat(), Qt::PlainText);
    EXPECT_EQ(grid.view()->horizontalHeader()->count(), 5) << "the header stays";
}

// The footer's count and hint are longer in Swahili ("safu 80 · bofya mara
// mbili au bonyeza Enter kufungua"): cut with an ellipsis where the grid is
// narrow, they never set the grid's least width, which pushed the till's
// sale panel beside its results out of a 1180 wide window.
TEST_F(KitTest, grid_footer_never_widens_the_grid_beyond_its_room) {
    for (const char* language : {"en", "sw"}) {
        SCOPED_TRACE(language);
        state().setLocale(language);
        // Made anew for each language. It owns the grid and the widget beside it, both allocated
        // with new, and deletes them at the end of the turn.
        QWidget holder;
        auto* line = new QHBoxLayout(&holder);
        line->setContentsMargins(0, 0, 0, 0);
        auto* grid = new DeskGrid(medicineColumns(), {row(1, "Panadol", 10)}, &holder);
        grid->setOnOpen([](const Json&) {});
        auto* beside = new QWidget(&holder);
        // 1000 of the 1180 pixels are claimed here, which leaves the grid at most 180. If the
        // footer's text counted towards the grid's least width, the row would no longer fit the
        // holder.
        beside->setMinimumWidth(1000);
        line->addWidget(grid, 1);
        line->addWidget(beside, 0);
        holder.resize(1180, 400);
        holder.show();
        QApplication::processEvents();
        auto* footer = grid->findChild<QLabel*>("deskGridFooter");
        ASSERT_TRUE(footer);
        // Confirms that the text really is too long for this grid; with a footer that fits, the
        // checks below would pass without testing anything.
        EXPECT_GT(footer->fontMetrics().horizontalAdvance(footer->text()), grid->width()) << "a footer that must be cut";
        EXPECT_LE(holder.minimumSizeHint().width(), holder.width());
        EXPECT_LE(beside->geometry().right(), holder.rect().right()) << "what stands beside the grid stays inside";
        EXPECT_EQ(footer->text(), grid->footerText()) << "the whole text stays the label's";
        EXPECT_EQ(footer->toolTip(), grid->footerText());
    }
    // The language belongs to the shared state, not to the widgets destroyed above, so it has to
    // be set back.
    state().setLocale("en");
}

// A grid built while the window spoke English (a screen kept open, or kept
// across its pages) shows its headers and its empty text in Swahili once the
// window changes to Swahili, and in English again after: the kit translates
// them where it draws them, not once when the columns are set.
TEST_F(KitTest, grid_headers_follow_the_window_language) {
    state().setLocale("en");
    // This local hides the fixture's window of the same name. The test changes the locale of the
    // whole window and needs one of its own.
    QWidget window;
    window.setLocale(QLocale(QLocale::English, QLocale::Kenya));
    auto* line = new QHBoxLayout(&window);
    auto* grid = new DeskGrid(&window);
    grid->setColumns(medicineColumns());
    grid->setEmptyText(QStringLiteral("Nothing to show yet."));
    line->addWidget(grid);
    window.resize(900, 300);
    window.show();
    QApplication::processEvents();
    auto* empty = grid->findChild<QLabel*>("deskGridEmpty");
    QAbstractItemModel* model = grid->view()->model();
    // Reads the texts anew on each call, so it can be used before and after a change of language.
    auto headers = [&] {
        QStringList out;
        for (int i = 0; i < grid->visibleCount(); ++i) out << grid->headerText(i);
        return out;
    };
    EXPECT_EQ(headers(), (QStringList{"Name", "Price", "Qty", "Expiry", "Note"}));

    // One change of language with what must be seen after it. The second step goes back to
    // English, which works only if the original texts were kept and not overwritten by their
    // translations.
    struct Step {
        const char* language;
        QLocale locale;
        QStringList shown;
        QString emptyText;
    };
    const Step steps[] = {
        {"sw", QLocale(QLocale::Swahili, QLocale::Kenya), {"Jina", "Bei", "Idadi", "Kuisha muda", "Maelezo"},
         tlTrFor("sw", "Nothing to show yet.")},
        {"en", QLocale(QLocale::English, QLocale::Kenya), {"Name", "Price", "Qty", "Expiry", "Note"},
         "Nothing to show yet."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.language);
        // The language is set before the window's locale. Qt passes a changed locale on to child
        // widgets and tells them with an event, and whatever is redrawn on that event should
        // already find the new language.
        state().setLocale(step.language);
        window.setLocale(step.locale);
        QApplication::processEvents();
        EXPECT_EQ(headers(), step.shown);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), step.shown.front())
            << "what the header draws";
        EXPECT_EQ(grid->emptyText(), step.emptyText);
        EXPECT_EQ(empty->text(), step.emptyText);
        EXPECT_EQ(grid->visibleColumn(0).label, "Name") << "the column keeps its English, for the next change";
    }
    state().setLocale("en");
}

TEST_F(KitTest, grid_rows_scroll_into_view_and_a_new_key_starts_afresh) {
    std::vector<Json> rows;
    for (int i = 0; i < 100; ++i) rows.push_back(row(i, "m" + std::to_string(i), i));
    DeskGrid grid(medicineColumns(), rows);
    // The 36 * 5 makes room for about five rows of 36 pixels, so ten steps down must scroll. The
    // scroll position expected below is worked out from the viewport's real height, not from this
    // sum.
    grid.resize(700, 38 + 30 + 36 * 5 + 4);
    grid.show();
    QScrollBar* bar = grid.view()->verticalScrollBar();
    for (int i = 0; i < 10; ++i) press(grid.view(), Qt::Key_Down);
    EXPECT_EQ(grid.selectedIndex(), 9);
    const int visible = grid.view()->viewport()->height();
    // Row 9 ends at 10 * 36 = 360. With a viewport of 180, for example, the bar must stand at 180:
    // just far enough to show the row, and counted in pixels, not rows.
    EXPECT_EQ(bar->value(), 10 * 36 - visible) << "the row is the last line";
    for (int i = 0; i < 9; ++i) press(grid.view(), Qt::Key_Up);
    EXPECT_EQ(bar->value(), 0) << "the row is the first line";

    // Two clicks leave the column sorted descending, so the reset after setKey has a direction to
    // undo as well as a column.
    grid.clickHeader(1);
    grid.clickHeader(1);
    grid.setRows(rows);
    EXPECT_EQ(grid.sortColumn(), 1);
    // A new key means other contents: sort, direction and selection are dropped. setRows alone
    // keeps the sort, as checked just above.
    grid.setKey("report: stock");
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_TRUE(grid.ascending());
    EXPECT_EQ(grid.selectedIndex(), -1);
    EXPECT_EQ(grid.view()->verticalHeader()->defaultSectionSize(), 36);
}

} // namespace tillora::test

namespace tillora::test {

// The cells the screens need beyond text: a check box, a number edited in
// place, a pill and a muted second line.
TEST_F(KitTest, grid_cells_check_edit_pill_and_second_line) {
    // The callbacks write down what was asked and leave the rows as they are. The boxes therefore
    // keep showing their old state, which the Space check below relies on.
    std::vector<std::pair<int, bool>> ticked;
    std::vector<std::pair<int, double>> edited;
    const auto idOf = [](const Json& r) { return static_cast<int>(asInt(r.value("id", Json()))); };
    DeskGrid grid({DeskCol::check("Pick", "picked", [&](const Json& r, bool on) { ticked.push_back({idOf(r), on}); }),
                   DeskCol::twoLines("Medicine", "name", "generic"),
                   DeskCol::pill("Status", "status",
                                 [](const Json& r) { return r.value("status", "") == "Late" ? QColor(Qt::red) : QColor(Qt::darkGreen); }),
                   DeskCol::editableNum("Count", "count", [&](const Json& r, double v) { edited.push_back({idOf(r), v}); })},
                  {Json{{"id", 1}, {"picked", 1}, {"name", "Amoxil"}, {"generic", "amoxicillin"}, {"status", "Late"}, {"count", 12}},
                   Json{{"id", 2}, {"picked", false}, {"name", "Panadol"}, {"generic", Json()}, {"status", ""}, {"count", "3"}}},
                  window.get());
    grid.resize(700, 300);
    window->show();
    grid.show();

    // What the cells show.
    EXPECT_EQ(grid.cellAt(0, 0).checked, std::optional<bool>(true));
    // The two records give their state as 1 and as false, so both a number and a boolean are read
    // as a tick.
    EXPECT_EQ(grid.cellAt(1, 0).checked, std::optional<bool>(false));
    EXPECT_EQ(grid.cellAt(0, 1).text, "Amoxil");
    EXPECT_EQ(grid.cellAt(0, 1).sub, "amoxicillin");
    // The second record's generic is null, which must give an empty second line and not the word
    // null.
    EXPECT_EQ(grid.cellAt(1, 1).sub, "");
    EXPECT_TRUE(grid.cellAt(0, 2).pill);
    EXPECT_EQ(grid.cellAt(0, 2).color, std::optional<QColor>(QColor(Qt::red)));
    EXPECT_FALSE(grid.cellAt(1, 2).pill) << "no text, no pill";
    EXPECT_EQ(grid.cellAt(0, 3).text, "12");
    // A box is exported as a number, 1 for ticked, not as a boolean.
    EXPECT_EQ(exportValueOf(grid.visibleColumn(0), grid.shownRow(0)), 1);

    // A click on a box, then Space on the selected row.
    EXPECT_TRUE(grid.toggleCheck(0, 0));
    EXPECT_FALSE(grid.toggleCheck(0, 1)) << "no box there";
    grid.view()->setFocus();
    // The click lands on the box of the second row, asking for true and selecting the row. Space
    // then asks for true again, because the row still says false.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.view()->visualRect(grid.view()->model()->index(1, 0)).center());
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(ticked, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {2, true}}));

    // The editor takes numbers only; refused text calls nothing and says why.
    EXPECT_TRUE(grid.commitEdit(1, 3, "1,250"));
    EXPECT_FALSE(grid.commitEdit(1, 3, "12abc"));
    EXPECT_FALSE(grid.commitEdit(1, 3, "1.2.3"));
    EXPECT_FALSE(grid.commitEdit(1, 1, "5")) << "not an editable column";
    EXPECT_EQ(edited, (std::vector<std::pair<int, double>>{{2, 1250}}));
    ASSERT_TRUE(toast());
    // The message names the last refused number, "1.2.3". The attempt on the column that cannot be
    // edited comes later and leaves it in place.
    EXPECT_EQ(toast()->message(), "\"1.2.3\" is not a number.");
    grid.grab(); // every kind of cell paints
}

// A switch cell: drawn as a switch, a click or Space asks for the other
// position; it moves only when the rows say so.
TEST_F(KitTest, grid_switch_cells_ask_for_the_other_position) {
    std::vector<std::pair<int, bool>> asked;
    const auto idOf = [](const Json& r) { return static_cast<int>(asInt(r.value("id", Json()))); };
    // The switch reads its state through a function instead of a key, and its header is empty.
    // asSwitch is what sets such a cell apart from a check box; both carry their state in checked.
    DeskGrid grid({DeskCol::text("Name", "name"),
                   DeskCol::toggle(QString(), [](const Json& r) { return r.value("on", false); },
                                   [&](const Json& r, bool on) { asked.push_back({idOf(r), on}); })},
                  {Json{{"id", 1}, {"name", "Weekend offer"}, {"on", true}}, Json{{"id", 2}, {"name", "Off one"}, {"on", false}}},
                  window.get());
    grid.resize(500, 200);
    window->show();
    grid.show();
    EXPECT_EQ(grid.cellAt(0, 1).checked, std::optional<bool>(true));
    EXPECT_TRUE(grid.cellAt(0, 1).asSwitch);
    EXPECT_FALSE(grid.cellAt(0, 0).asSwitch);
    EXPECT_EQ(exportValueOf(grid.visibleColumn(1), grid.shownRow(1)), 0);
    EXPECT_TRUE(grid.toggleCheck(0, 1));
    grid.view()->setFocus();
    // The row still says false after the click, so Space asks for true a second time. A switch
    // that flipped by itself would have asked for false.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(grid.view()->model()->index(1, 1)).center());
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {2, true}}));
    EXPECT_EQ(grid.cellAt(1, 1).checked, std::optional<bool>(false)) << "the rows decide what it shows";
    grid.grab();
}

// The tick column of a picking list: a box per row by its id, held by the
// screen's own set; a click or Space ticks and unticks the record itself,
// whatever the sort; the column neither sorts nor exports.
TEST_F(KitTest, grid_tick_column_ticks_records_by_id) {
    // The ticks live here, outside the rows. Record 2 starts ticked, so the first drawing already
    // has one box of each kind.
    std::set<int64_t> ticked{2};
    // Built empty first because the callback below refers to the grid and calls back into it.
    DeskGrid grid;
    grid.setParent(window.get());
    grid.setColumns({DeskCol::tick([&](int64_t id) { return ticked.count(id) > 0; },
                                   [&](int64_t id, bool on) {
                                       if (on)
                                           ticked.insert(id);
                                       else
                                           ticked.erase(id);
                                       // The set is changed first; handing the grid its own rows
                                       // again then makes it ask for the ticks anew. The sort
                                       // stays through this, as the later steps need.
                                       grid.setRows(grid.rows());
                                   }),
                     DeskCol::text("Name", "name")});
    grid.setRows({Json{{"id", 1}, {"name", "Panadol"}}, Json{{"id", 2}, {"name", "Amoxil"}}, Json{{"id", 3}, {"name", "Zinc"}}});
    grid.resize(500, 200);
    window->show();
    grid.show();

    EXPECT_EQ(grid.visibleColumn(0).width, std::optional<double>(50));
    EXPECT_EQ(grid.headerText(0), "");
    EXPECT_EQ(grid.cellAt(0, 0).checked, std::optional<bool>(false));
    EXPECT_EQ(grid.cellAt(1, 0).checked, std::optional<bool>(true));
    // Null leaves the column out of an export, unlike a check column, which gives 1 or 0.
    EXPECT_TRUE(exportValueOf(grid.visibleColumn(0), grid.shownRow(0)).is_null());
    grid.clickHeader(0);
    EXPECT_EQ(grid.sortColumn(), -1) << "the tick column does not sort";

    grid.clickHeader(1); // by name: Amoxil, Panadol, Zinc
    EXPECT_TRUE(grid.toggleCheck(2, 0));
    EXPECT_EQ(ticked, (std::set<int64_t>{2, 3})) << "the shown row's record, not its place in the caller's order";
    grid.view()->setFocus();
    // The click goes to the name, not to the box, so it selects the row without ticking. The
    // change that follows is thus due to Space alone.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(grid.view()->model()->index(0, 1)).center());
    // Shown place 0 is Amoxil, id 2, while the caller's first row is Panadol, id 1. Going by the
    // caller's order would have added 1 to the set instead of removing 2.
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(ticked, (std::set<int64_t>{3})) << "Space unticks the selected Amoxil";
    EXPECT_EQ(grid.cellAt(0, 0).checked, std::optional<bool>(false));
    grid.grab();
}

} // namespace tillora::test
