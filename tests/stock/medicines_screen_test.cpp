// The Medicines & Stock page as a person uses it: the chips and the search,
// the side panel with its batches, the batch editor, the editor from a row,
// delete with the store's refusal, the export of every row; and pictures of
// the page in both palettes with long names.
#include "desk/formats.h"
#include "desk/state.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "support/tab_order.h"
#include "stock/medicine_data.h"
#include "stock/medicine_dialogs.h"
#include "stock/medicines_screen.h"
#include "store/xlsx_reader.h"
#include "store/helpers.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class MedicinesScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        pharmacyCash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
    }
    MedicinesScreen* shown(const QString& search = {}) {
        auto* screen = new MedicinesScreen(search, window.get());
        screen->resize(1180 - 256, 720 - 122);
        window->show();
        screen->show();
        QApplication::processEvents();
        settle(screen); // the first read answers from its worker
        EXPECT_TRUE(screen->catalogueShown());
        return screen;
    }
    static QStringList names(const DeskGrid& grid) {
        QStringList out;
        for (int i = 0; i < grid.rowCount(); ++i) out << grid.cellAt(i, 0).text;
        return out;
    }
    // Waits for the read a showing or a write started on a worker to be shown.
    static void settle(MedicinesScreen* screen) {
        QElapsedTimer waited;
        waited.start();
        while (screen->refreshing() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(screen->refreshing());
        QApplication::processEvents();
    }
    // The visible column of that label (-1 when hidden).
    static int columnOf(const DeskGrid& grid, const QString& label) {
        for (int i = 0; i < grid.visibleCount(); ++i)
            if (grid.visibleColumn(i).label == label) return i;
        return -1;
    }
    int64_t biz = 0;
    int64_t pharmacyCash = 0;
};

// Each chip and search key filters the catalogue on a worker; the rows of the
// newest one stay.
TEST_F(MedicinesScreenTest, chips_and_search_reload_the_list_on_a_worker) {
    addProduct("Amoxil", {{"AMX-1", 10, "2026-03-11", 5, 10}});
    addProduct("Brufen", {{"BR-1", 0, "", 5, 10}});
    MedicinesScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(names(*screen->grid()), (QStringList{"Amoxil", "Brufen"}));
    const DeskGrid& grid = *screen->grid();
    EXPECT_EQ(grid.cellAt(0, columnOf(grid, "Next expiry")).text, "11 Mar 2026");
    EXPECT_EQ(grid.cellAt(0, columnOf(grid, "Next expiry")).color, hue::amber) << "1 day left";
    EXPECT_EQ(grid.cellAt(1, columnOf(grid, "Stock")).color, hue::red) << "stock 0 in red";
    EXPECT_TRUE(screen->readOffUiThread());
    screen->findChild<DeskChips*>("medChips")->choose("Out of stock");
    EXPECT_TRUE(screen->refreshing()) << "filtered on a worker";
    settle(screen);
    EXPECT_EQ(names(*screen->grid()), QStringList{"Brufen"});
    EXPECT_TRUE(screen->readOffUiThread());
    screen->findChild<DeskChips*>("medChips")->choose("All");
    QTest::keyClicks(screen->findChild<QLineEdit*>("medSearch"), "amx");
    settle(screen);
    EXPECT_EQ(names(*screen->grid()), QStringList{"Amoxil"});
    EXPECT_EQ(screen->filter(), "All");
    const auto* subtitle = screen->findChild<QLabel*>("pageSubtitle");
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->text(), QString::fromUtf8("2 medicines \u00B7 stock at cost KSh 50.00 \u00B7 at selling price KSh 100.00"));
}

// The chips of a page left open take the new palette at once when the theme
// is switched: no chip keeps the dark palette's near-white text on the light
// page (or the other way round).
TEST_F(MedicinesScreenTest, the_chips_follow_a_theme_switch_while_the_page_is_open) {
    DeskState::instance().setDark(true);
    applyDeskTheme(*qApp);
    MedicinesScreen* screen = shown();
    auto* chips = screen->findChild<DeskChips*>("medChips");
    ASSERT_TRUE(chips);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        QApplication::processEvents();
        const DeskColors& now = deskColorsFor(dark);
        const DeskColors& before = deskColorsFor(!dark);
        for (const QString& label : chips->labels()) {
            SCOPED_TRACE(label.toStdString());
            QPushButton* chip = chips->chip(label);
            const bool chosen = label == chips->chosen();
            const QColor text = chip->palette().color(QPalette::ButtonText);
            EXPECT_EQ(text, chosen ? now.accent : now.ink);
            EXPECT_NE(text, chosen ? before.accent : before.ink);
            EXPECT_GT(std::abs(text.lightness() - now.page.lightness()), 100) << "readable on the page";
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
    delete screen;
}

// The first showing reads the catalogue on a worker: the page is there at
// once saying it is loading, the rows come with the worker's answer, and of
// two reads only the newer one's rows stay.
TEST_F(MedicinesScreenTest, the_first_showing_shows_the_page_at_once_and_fills_it_from_a_worker) {
    addProduct("Amoxil", {{"B1", 10, "", 5, 10}});
    auto* screen = new MedicinesScreen({}, window.get());
    screen->resize(1180 - 256, 720 - 122);
    screen->reload(); // what the first showing runs; no event is handled meanwhile
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_TRUE(screen->refreshing());
    EXPECT_FALSE(screen->catalogueShown());
    EXPECT_EQ(screen->grid()->rowCount(), 0);
    EXPECT_EQ(screen->grid()->emptyText(), QString::fromUtf8("Loading medicines\u2026"));
    const auto* subtitle = screen->findChild<QLabel*>("pageSubtitle");
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->text(), QString::fromUtf8("Loading medicines\u2026"));
    // Typing before the answer: the rows come filtered by what the box holds then.
    screen->setSearch("amo");

    addProduct("Amoxicillin", {{"B2", 3, "", 5, 10}});
    screen->reload(); // a second read, started after the write
    settle(screen);
    EXPECT_TRUE(screen->catalogueShown());
    EXPECT_EQ(names(*screen->grid()), (QStringList{"Amoxicillin", "Amoxil"}));
    EXPECT_EQ(screen->grid()->emptyText(), "Nothing to show yet.");
    const auto* filled = screen->findChild<QLabel*>("pageSubtitle"); // the page is built anew at each load
    ASSERT_TRUE(filled);
    EXPECT_TRUE(filled->text().startsWith("2 medicines")) << filled->text().toStdString();
    delete screen;
}

// A reread after a write answers with the search as it was when it started;
// typed meanwhile, the new catalogue is filtered again by the new text, and
// the selected medicine keeps its panel with its batches read anew.
TEST_F(MedicinesScreenTest, a_search_typed_while_the_catalogue_is_read_again_filters_the_new_one) {
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "", 5, 10}});
    addProduct("Brufen", {{"BR-1", 3, "", 5, 10}});
    MedicinesScreen* screen = shown();
    screen->select(screen->grid()->shownRow(0));
    ASSERT_EQ(screen->batches().size(), 1u);
    addPurchase(addParty("Dawa Distributors Ltd", "Supplier"), {{id, "B2", 4, 5}}, pharmacyCash, 20);
    addProduct("Amoxicillin", {{"AC-1", 2, "", 5, 10}});
    screen->reload();
    ASSERT_TRUE(screen->refreshing());
    screen->setSearch("amox");
    settle(screen);
    EXPECT_EQ(names(*screen->grid()), (QStringList{"Amoxicillin", "Amoxil"}));
    ASSERT_FALSE(screen->selected().is_null());
    EXPECT_EQ(screen->selected()["productName"], "Amoxil");
    EXPECT_EQ(screen->selected()["stock"], 14);
    EXPECT_EQ(screen->batches().size(), 2u) << "the batches came with the reread";
    EXPECT_EQ(screen->findChildren<QWidget*>("medBatchTile").size(), 2);
    EXPECT_TRUE(screen->readOffUiThread());
}

TEST_F(MedicinesScreenTest, the_grid_keeps_fewer_columns_as_its_room_shrinks) {
    const std::vector<std::pair<int, MedicinesScreen::Fit>> cases = {
        {1140, MedicinesScreen::Fit::all},     {880, MedicinesScreen::Fit::noCodes},
        {684, MedicinesScreen::Fit::noCosts},  {504, MedicinesScreen::Fit::least}};
    for (const auto& [room, fit] : cases) EXPECT_EQ(MedicinesScreen::fitFor(room), fit) << room;
    addProduct("Amoxil", {{"B1", 1, "", 5, 10}});
    MedicinesScreen* screen = shown();
    screen->resize(1440 - 256, 600);
    QApplication::processEvents();
    EXPECT_EQ(screen->grid()->visibleCount(), 9);
    screen->select(screen->grid()->shownRow(0));
    QApplication::processEvents();
    EXPECT_EQ(screen->fit(), MedicinesScreen::Fit::noCosts);
    EXPECT_NE(columnOf(*screen->grid(), "Price"), -1);
}

// The stock's value at selling price is a figure a person reads: at the
// smallest window, twelve-figure sums beside the search and the buttons take
// the lines they need in either language instead of ending in "…", and the
// tooltip says the figures shown after a reread.
TEST_F(MedicinesScreenTest, the_stock_value_at_selling_price_reads_whole_at_the_smallest_window) {
    addProduct("Amoxil", {{"B1", 100000, "2028-01-31", 6000000, 9999999}});
    for (const bool swahili : {false, true}) {
        SCOPED_TRACE(swahili ? "sw" : "en");
        DeskState::instance().setLocale(swahili ? QStringLiteral("sw") : QStringLiteral("en"));
        MedicinesScreen* screen = shown();
        const auto* sub = screen->findChild<QLabel*>("pageSubtitle");
        ASSERT_TRUE(sub);
        EXPECT_TRUE(sub->text().contains(kes(999999900000.0))) << sub->text().toStdString();
        // The lines the text takes at the label's width, each whole.
        QTextLayout layout(sub->text(), sub->font());
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(sub->contentsRect().width());
            ++lines;
        }
        layout.endLayout();
        EXPECT_GT(lines, 2) << "the test needs a subtitle longer than two lines";
        EXPECT_GE(sub->contentsRect().height(), lines * QFontMetrics(sub->font()).height()) << lines << " lines";
        EXPECT_EQ(sub->toolTip(), sub->text());

        db().run("UPDATE stocks SET productStock = 50000");
        screen->reload();
        settle(screen);
        const auto* after = screen->findChild<QLabel*>("pageSubtitle");
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->text().contains(kes(499999950000.0))) << after->text().toStdString();
        EXPECT_EQ(after->toolTip(), after->text());
        db().run("UPDATE stocks SET productStock = 100000");
        delete screen;
    }
    DeskState::instance().setLocale(QStringLiteral("en"));
}

TEST_F(MedicinesScreenTest, opens_with_its_starting_search_and_takes_a_new_one_from_the_palette) {
    addProduct("Amoxil", {});
    addProduct("Brufen", {});
    MedicinesScreen* screen = shown("bru");
    EXPECT_EQ(screen->initialSearch(), "bru");
    EXPECT_EQ(names(*screen->grid()), QStringList{"Brufen"});
    screen->navigated({{QStringLiteral("search"), QStringLiteral("amo")}});
    settle(screen);
    EXPECT_EQ(names(*screen->grid()), QStringList{"Amoxil"});
}

TEST_F(MedicinesScreenTest, the_panel_shows_the_batches_and_a_batch_expiring_tomorrow_has_one_day_left) {
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "2026-03-11", 5, 10}, {"B2", 0, "", 5, 10}});
    db().run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no) VALUES (?, ?, 'Amoxil', 'B2')",
             {biz, id});
    MedicinesScreen* screen = shown();
    screen->select(screen->grid()->shownRow(0));
    ASSERT_TRUE(screen->findChild<QWidget*>("medPanel"));
    const auto tiles = screen->findChildren<QWidget*>("medBatchTile");
    ASSERT_EQ(tiles.size(), 2);
    const auto* left = tiles[0]->findChild<QLabel*>("medDaysLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->text(), "1 days left");
    EXPECT_TRUE(tiles[1]->property("held").toBool());

    // The batch editor from the pencil: a new expiry, saved, and the page reads again.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Batch B1 \u00B7 Amoxil"));
        dialog.findChild<DeskField*>("batchExpiry")->setText("2026-03-10");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    tiles[0]->findChild<QPushButton*>("medBatchEdit")->click();
    settle(screen);
    const auto again = screen->findChildren<QWidget*>("medBatchTile");
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0]->findChild<QLabel*>("medDaysLeft")->text(), "0 days left");

    screen->findChild<QPushButton*>("medPanelClose")->click();
    QApplication::processEvents();
    EXPECT_TRUE(screen->selected().is_null());
}

TEST_F(MedicinesScreenTest, the_editor_from_a_row_changes_only_what_was_typed) {
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "2027-01-01", 60, 100}, {"B2", 5, "2027-06-01", 80, 100}});
    MedicinesScreen* screen = shown();
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "Edit Amoxil");
        EXPECT_EQ(dialog.findChild<DeskField*>("medCost")->text(), "60");
        dialog.findChild<DeskField*>("medRetail")->setText("120");
        auto* schedule = dialog.findChild<QComboBox*>("medSchedule");
        schedule->setCurrentIndex(schedule->findData("POM"));
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    editMedicine(screen, id);
    settle(screen);
    EXPECT_EQ(db().number("SELECT purchase_with_tax FROM stocks WHERE batch_no = 'B2'"), 80);
    EXPECT_EQ(db().number("SELECT sales_price FROM stocks WHERE batch_no = 'B2'"), 120);
    EXPECT_EQ(readMeta(db().scalar("SELECT meta FROM products WHERE id = ?", {id})).schedule, "POM");
    EXPECT_EQ(names(*screen->grid()), QStringList{"Amoxil"});
    const DeskGrid& grid = *screen->grid();
    EXPECT_EQ(grid.cellAt(0, columnOf(grid, "Price")).text, "120.00") << "the reread on the worker is shown";
}

// The footer promises "Enter to open": from the search, Down (or Enter)
// brings the keyboard to the list on its first row, and Enter there opens
// that medicine; Esc leaves the keyboard on the list.
TEST_F(MedicinesScreenTest, down_or_enter_in_the_search_reaches_the_list_and_enter_opens_the_medicine) {
    addProduct("Amoxil", {{"B1", 10, "", 5, 10}});
    addProduct("Brufen", {{"BR-1", 3, "", 5, 10}});
    MedicinesScreen* screen = shown();
    QApplication::setActiveWindow(window.get());
    auto* search = screen->findChild<QLineEdit*>("medSearch");
    QWidget* list = screen->grid()->view();
    for (const Qt::Key into : {Qt::Key_Down, Qt::Key_Return}) {
        SCOPED_TRACE(into == Qt::Key_Down ? "Down" : "Enter");
        search->setFocus(Qt::OtherFocusReason);
        search->selectAll();
        QTest::keyClicks(search, "bru");
        settle(screen);
        ASSERT_EQ(names(*screen->grid()), QStringList{"Brufen"});
        QTest::keyClick(QApplication::focusWidget(), into);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(screen->grid()->selectedIndex(), 0);
        QString opened;
        answerNext([&](QDialog& d) {
            opened = d.windowTitle();
            d.reject();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(opened, "Edit Brufen");
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), list) << "back on the list after the editor";
    }
}

TEST_F(MedicinesScreenTest, deleting_a_sold_medicine_shows_the_stores_refusal_and_keeps_it_selected) {
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "", 5, 10}});
    addSale({{id, "B1", 1, 10}}, pharmacyCash, 10);
    MedicinesScreen* screen = shown();
    screen->select(screen->grid()->shownRow(0));
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Delete Amoxil?");
        for (auto* b : d.findChildren<QPushButton*>())
            if (b->text() == "Delete") b->click();
    });
    screen->findChild<QPushButton*>("medDelete")->click();
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->message(), "This medicine has sales or purchases on record and cannot be deleted.");
    EXPECT_FALSE(screen->selected().is_null());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM products"), 1);
}

TEST_F(MedicinesScreenTest, the_export_writes_every_matching_row_past_the_grids_cap) {
    {
        Db::Transaction tx(db());
        for (int i = 0; i < kMedicineRowCap + 3; ++i)
            db().run("INSERT INTO products (productName, business_id) VALUES (?, ?)",
                     {"Med " + std::to_string(100000 + i), biz});
        tx.commit();
    }
    MedicinesScreen* screen = shown();
    EXPECT_EQ(screen->grid()->rowCount(), kMedicineRowCap);
    auto* capped = screen->findChild<QLabel*>("medCapped");
    ASSERT_TRUE(capped);
    EXPECT_TRUE(capped->isVisible());
    EXPECT_TRUE(capped->text().startsWith("Showing the first 5,000 of 5,003 medicines.")) << capped->text().toStdString();
    QTemporaryDir dir;
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, dir.filePath("all.xlsx")});
    screen->findChild<QPushButton*>("medExport")->click();
    QElapsedTimer waited;
    waited.start();
    while (screen->exporting() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_EQ(saveDialog->asked[0].caption, "Save Medicines_All.xlsx");
    QFile f(dir.filePath("all.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    XlsxReader reader(f.readAll());
    EXPECT_EQ(reader.rows(0).size(), size_t(kMedicineRowCap + 3 + 2));
}

// Pictures in both palettes at the body sizes of windows of 1180x720 and
// 1440x900, with long names and a selected medicine, in screenshots/.
TEST_F(MedicinesScreenTest, screenshots_in_both_palettes_with_long_names) {
    const std::string longName =
        "Amoxicillin and clavulanic acid 625 mg film-coated tablets, blister pack of fourteen, hospital supply";
    const int64_t id = addProduct(longName, {{"LOT-2026-00000000001-XYZ", 12, "2026-03-11", 61.5, 95},
                                             {"B2", 0, "2025-12-01", 50, 90},
                                             {"B3", 200, "", 55, 95}},
                                  20);
    db().run("UPDATE products SET productCode = '6001234567890123', meta = ? WHERE id = ?",
             {compactMeta(productMeta(Json(), "Amoxicillin 500 mg + Clavulanate potassium 125 mg, oral", "A3", "POM")), id});
    db().run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no) VALUES (?, ?, 'x', 'B2')", {biz, id});
    for (int i = 0; i < 20; ++i)
        addProduct("Medicine number " + std::to_string(i) + " with 100% long name that keeps going and going",
                   {{"L" + std::to_string(i), double(i), i % 3 ? "2027-01-01" : "2026-04-01", 5, 10.0 + i}});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            MedicinesScreen* screen = shown();
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            QApplication::processEvents();
            screen->select(screen->grid()->shownRow(0));
            QApplication::processEvents();
            const QString name =
                QStringLiteral("medicines-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            if (size.width() == 1180) {
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-editor.png")));
                });
                editMedicine(screen, id);
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-new.png")));
                });
                editMedicine(screen);
            }
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

// The medicine editor reads from the keyboard as it reads on screen: name
// first, then row by row, the buttons last.
TEST_F(MedicinesScreenTest, the_editor_tab_order_follows_the_eye) {
    const int64_t id = addProduct("Amoxil", {{"B1", 10, "2027-01-01", 60, 100}});
    MedicinesScreen* screen = shown();
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "a new medicine" : "a medicine of the list");
        answerNext([](QDialog& d) {
            EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, d.findChild<DeskField*>("medName")->lineEdit(), 12));
            d.reject();
        });
        if (fresh)
            editMedicine(screen);
        else
            editMedicine(screen, id);
    }
}

} // namespace
} // namespace tillora::test
