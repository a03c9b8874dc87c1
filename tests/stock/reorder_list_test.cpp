// Reorder list: the medicines whose sellable stock is below their reorder
// level, lowest first then by name without case; the cards; and the
// four-column workbook without a title row, read back by a second reader,
// under the same export right as every other export.
#include "desk/kit/kit_fixture.h"
#include "desk/kit/card_list.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "stock/reorder_list_data.h"
#include "stock/reorder_list_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "platform/app_folders.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Runs the reorder list in three stages: the rows read straight from the database, the cards a
// screen builds from them, and the workbook the export button writes. Tests seed products first,
// then call reorderList() or open a screen through shown(), which comes back once the reading has
// ended. Expiry dates are literals, so they hold only while the clock set in SetUp() stands at
// noon on 10 March 2026. A test that exports queues the save dialog's answer before it presses the
// button, and a test that opens a screen deletes it itself.
class ReorderListTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The day decides which batches are sellable: 2026-03-09 is expired and 2026-03-10 still
        // counts. Moving this date shifts the expected figures of stockShelf().
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        biz = signIn();
    }
    void TearDown() override {
        // The clock is set through a static call, so without the reset the fixed day would carry
        // over to later tests of the same process.
        Clock::reset();
        KitTest::TearDown();
    }
    // Makes the screen a child of the fixture's window and waits for its reading, up to kHungMs.
    // Products must be added before the call, as nothing here asks for a second reading. The
    // caller deletes the returned screen.
    ReorderListScreen* shown(QSize size = QSize(1000, 700)) {
        auto* screen = new ReorderListScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        // One round of events before the first look at reading() gives work queued by show() its
        // turn.
        QApplication::processEvents();
        QElapsedTimer waited;
        waited.start();
        while (screen->reading() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. A reading that
        // hangs is reported here and the screen is still handed back.
        EXPECT_FALSE(screen->reading());
        // Work queued by the end of the reading is handled here, before a test looks for cards and
        // buttons.
        QApplication::processEvents();
        return screen;
    }
    // Without a page the title is an empty string, so a missing page fails the comparison instead
    // of crashing on a null pointer.
    static QString title(ReorderListScreen* screen) {
        auto* page = screen->findChild<DeskPage*>();
        return page ? page->titleLabel()->text() : QString();
    }
    // The medicines of the usual shelf: five below their level, the others not.
    void stockShelf() {
        addProduct("Panadol", {{"P1", 10, "2028-01-31"}}, 10);       // at its level: not listed
        addProduct("Brufen", {{"B1", 4, "2028-01-31"}}, 10);         // 4 of 10
        addProduct("amoxil", {{"A1", 4, "2028-01-31"}}, 10);         // 4 of 10, before Brufen
        const int64_t zinc = addProduct("Zinc", {}, 5);              // no batch at all
        // With no stocks row left, Zinc can only be found through its product row. A list built
        // from stock rows alone would miss it, yet it is expected first, with 0.
        db().run("DELETE FROM stocks WHERE product_id = ?", {zinc});
        addProduct("Quiet", {{"Q1", 0, "2028-01-31"}});              // no level: never listed
        // 3 sellable, the rest expired, held or negative: 16 by a plain sum.
        const int64_t cipro = addProduct("Cipro", {{"C1", 3, "2028-01-31"}, {"OLD", 12, "2026-03-09"},
                                                   {"HELD", 5, "2028-01-31"}, {"NEG", 0, "2028-01-31"}}, 20);
        // The plain sum is 3 + 12 + 5 - 4 = 16, which is also below the level of 20. Cipro is
        // listed either way, so it is the figure 3 that proves the three other batches were left
        // out.
        db().run("INSERT INTO batch_holds (business_id, product_id, batch_no, reason) VALUES (?,?,'HELD','Recall')",
                 {biz, cipro});
        // 2 sellable, 20 expired: a plain sum of 22 would hide the shortage.
        addProduct("Dexa", {{"D1", 2, "2026-03-10"}, {"D0", 20, "2026-01-31"}}, 10);
        // No level and a negative batch: nothing to reorder.
        addProduct("Owed", {{"W1", 0, "2028-01-31"}});
        // Batches the till sold below nothing (no form or route takes a negative stock).
        db().run("UPDATE stocks SET productStock = CASE batch_no WHEN 'NEG' THEN -4 ELSE -3 END "
                 "WHERE batch_no IN ('NEG', 'W1')");
    }
    int64_t biz = 0;
};

// amoxil and Brufen tie at 4, so the name decides. A comparison by bytes puts capitals first and
// would give Brufen before amoxil.
TEST_F(ReorderListTest, only_sellable_stock_below_the_level_lowest_first_then_by_name_without_case) {
    stockShelf();
    const std::vector<Json> rows = reorderList(db(), biz, "2026-03-10");
    // Pairs of name and quantity let one comparison check which medicines are listed, in what
    // order and with what figure.
    std::vector<std::pair<std::string, double>> got;
    for (const Json& r : rows) got.emplace_back(r["productName"].get<std::string>(), num(r["qty"]));
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{
                       {"Zinc", 0}, {"Dexa", 2}, {"Cipro", 3}, {"amoxil", 4}, {"Brufen", 4}}))
        << "expired, held and negative batches are not on hand; a batch expiring today still is";
    // Stops the test here when the list is empty, since rows[0] is read next.
    ASSERT_FALSE(rows.empty());
    EXPECT_DOUBLE_EQ(num(rows[0]["alert_qty"]), 5);
    EXPECT_TRUE(rows[0].contains("productCode"));

    // Another business sees none of it.
    const int64_t other = business();
    EXPECT_TRUE(reorderList(db(), other, "2026-03-10").empty());
}

// The same five rows as in the direct read, in the same order, now on the cards. Red goes with
// nothing on hand, amber with some stock left but less than the level.
TEST_F(ReorderListTest, cards_show_the_stock_in_its_colour_over_the_level) {
    stockShelf();
    ReorderListScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(title(screen), "Reorder List (5)");
    // findChild() gives null when no child has that object name, so the pointer is asserted before
    // use; the count is asserted too, as the loop reads cards 0 to 4.
    auto* cards = screen->findChild<DeskCardList*>("reorderListCards");
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->count(), 5);
    struct Want {
        const char* name;
        const char* figure;
        QColor colour;
        const char* note;
    } want[] = {{"Zinc", "0", hue::red, "min 5"},
                {"Dexa", "2", hue::amber, "min 10"},
                {"Cipro", "3", hue::amber, "min 20"},
                {"amoxil", "4", hue::amber, "min 10"},
                {"Brufen", "4", hue::amber, "min 10"}};
    for (int i = 0; i < 5; ++i) {
        const DeskCardItem& c = cards->card(i);
        EXPECT_EQ(c.title, want[i].name);
        EXPECT_EQ(c.figure, want[i].figure) << want[i].name;
        EXPECT_EQ(c.figureColour, want[i].colour) << want[i].name;
        EXPECT_EQ(c.figureNote, want[i].note) << want[i].name;
    }
    auto* exportButton = screen->findChild<QToolButton*>("reorderListExport");
    ASSERT_TRUE(exportButton);
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_EQ(exportButton->toolTip(), "Export to Excel");
    // Deleted while the parent window still exists; Qt then takes the screen off the window's list
    // of children, so it is not deleted twice.
    delete screen;
}

// Panadol has 10 on hand at a level of 10. The list wants stock strictly below the level, so this
// shelf gives no rows.
TEST_F(ReorderListTest, nothing_to_reorder_shows_zero_and_no_export) {
    addProduct("Panadol", {{"P1", 10, "2028-01-31"}}, 10);
    ReorderListScreen* screen = shown();
    EXPECT_EQ(title(screen), "Reorder List (0)");
    auto* exportButton = screen->findChild<QToolButton*>("reorderListExport");
    ASSERT_TRUE(exportButton);
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_TRUE(screen->findChild<QWidget*>("reorderListEmpty"));
    // Called directly, past the disabled button, to show that the export itself stops on an empty
    // list before a dialog is asked for.
    screen->exportList();
    EXPECT_TRUE(saveDialog->asked.empty());
    delete screen;
}

// amoxil with 1.5 comes before Brufen with 4 because the lowest stock leads, so sheet row 1 is
// amoxil and row 2 is Brufen.
TEST_F(ReorderListTest, the_workbook_has_one_sheet_a_header_and_typed_cells_without_a_title_row) {
    addProduct("Brufen", {{"B1", 4, "2028-01-31"}}, 10);
    const int64_t coded = addProduct("amoxil", {{"A1", 1.5, "2028-01-31"}}, 12);
    // One product gets a code and the other NULL, so the two rows cover both a filled and an empty
    // code cell.
    db().run("UPDATE products SET productCode = 'AMX-500' WHERE id = ?", {coded});
    db().run("UPDATE products SET productCode = NULL WHERE productName = 'Brufen'");
    ReorderListScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 2u);
    const QString path = QDir(root()).filePath("reorder.xlsx");
    // Queued before the click, because the export asks the dialog in answer to it. The workbook
    // goes to this path, not to the proposed one.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->findChild<QToolButton*>("reorderListExport")->click();
    QApplication::processEvents();
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    // Only the end of the proposed path is compared, as the folder in front of it differs between
    // machines.
    EXPECT_TRUE(saveDialog->asked[0].proposed.endsWith("/Tillora_Reorder_List.xlsx"))
        << saveDialog->asked[0].proposed.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    XlsxReader reader(file.readAll());
    EXPECT_EQ(reader.sheetNames(), QStringList{"Sheet1"}) << "the workbook's default sheet, alone";
    const std::vector<XlsxRow> sheet = reader.rows(0);
    ASSERT_EQ(sheet.size(), 3u) << "the header, then the rows: no title row";
    QStringList header;
    for (const XlsxCell& c : sheet[0]) {
        header << c.text;
        EXPECT_EQ(c.kind, XlsxCell::Kind::Text);
    }
    EXPECT_EQ(header, (QStringList{"Medicine", "Code", "On hand", "Reorder level"}));
    using K = XlsxCell::Kind;
    ASSERT_EQ(sheet[1].size(), 4u);
    EXPECT_EQ(sheet[1][0].kind, K::Text);
    EXPECT_EQ(sheet[1][0].text, "amoxil");
    EXPECT_EQ(sheet[1][1].kind, K::Text);
    EXPECT_EQ(sheet[1][1].text, "AMX-500");
    EXPECT_EQ(sheet[1][2].kind, K::Number);
    // The fraction has to survive: writing whole numbers would turn 1.5 into 1 or 2.
    EXPECT_DOUBLE_EQ(sheet[1][2].number, 1.5);
    EXPECT_EQ(sheet[1][3].kind, K::Number);
    EXPECT_DOUBLE_EQ(sheet[1][3].number, 12);
    ASSERT_EQ(sheet[2].size(), 4u);
    EXPECT_EQ(sheet[2][0].text, "Brufen");
    EXPECT_EQ(sheet[2][1].text, "") << "no code: an empty cell";
    // Just "not a number" is asked, which leaves open how the reader classes an empty cell while
    // still catching a 0 written for a missing code.
    EXPECT_NE(sheet[2][1].kind, K::Number);
    EXPECT_EQ(sheet[2][2].kind, K::Number);
    EXPECT_DOUBLE_EQ(sheet[2][2].number, 4);
    EXPECT_EQ(sheet[2][3].kind, K::Number);
    delete screen;
}

// The export follows the rule of every other export: without the right
// "export" the user is told so and nothing is written or offered.
TEST_F(ReorderListTest, the_export_needs_the_export_right) {
    // Replaces the sign-in made by SetUp(). The list still shows its one row below, so the missing
    // right stops the export and not the reading.
    signIn("staff");
    addProduct("Brufen", {{"B1", 4, "2028-01-31"}}, 10);
    ReorderListScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 1u);
    screen->findChild<QToolButton*>("reorderListExport")->click();
    QApplication::processEvents();
    EXPECT_TRUE(saveDialog->asked.empty()) << "no dialog";
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Your account is not allowed to export. Ask the owner.");
    // Looks in the temporary folder under the name the export proposes, so a workbook written
    // before the right was checked would be found.
    EXPECT_FALSE(QFile::exists(QDir(AppFolders::temporary()).filePath("Tillora_Reorder_List.xlsx")));
    delete screen;
}

// Needs no window or database, as reorderListExport() turns rows into cells directly. The text
// "many" and a null level both become 0, while a null code becomes empty text.
TEST(ReorderListExport, values_that_are_not_numbers_are_written_as_0) {
    const auto rows = reorderListExport({Json{{"productName", "X"}, {"productCode", Json()}, {"qty", "many"},
                                              {"alert_qty", Json()}}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<Json>{"X", "", 0, 0}));
}

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names, left in the build folder (screenshots/).
TEST_F(ReorderListTest, screenshots_in_both_palettes_with_long_names) {
    // Quantities run from 0 to 13 x 37 = 481, all below the level of 10000, so every one of the 14
    // products is listed.
    for (int i = 0; i < 14; ++i)
        addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets, blister of 14, pack no. " +
                       std::to_string(i),
                   {{"L" + std::to_string(i), i * 37.0, "2028-01-31"}}, 10000);
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    // Saving a picture does not create folders, so the folder has to exist before the first save.
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is switched and applied before the screen is built, so the screen is made
        // under the colours it is pictured in.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            // Gives a body of 924 x 598 for the 1180x720 window and 1184 x 778 for 1440x900.
            ReorderListScreen* screen = shown(QSize(size.width() - 256, size.height() - 56 - 40 - 26));
            const QString name =
                QStringLiteral("reorder-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    // The desk state is one shared instance and the theme sits on the application, so both outlive
    // this test and are put back to light.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
