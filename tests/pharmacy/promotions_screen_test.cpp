// The Promotions screen as the owner and staff use it: the rows and their
// state today, the editor's refusals, the switch and the delete (each asking
// for the right to change prices), and writes that never put back a list
// read earlier.
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/segmented.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/picker_settle.h"
#include "desk/kit/screen_settle.h"
#include "desk/pickers.h"
#include "desk/settings.h"
#include "pharmacy/promotions_data.h"
#include "pharmacy/promotions_screen.h"
#include "store/api.h"
#include "support/shop_builders.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives the promotions screen through its grid and editor and compares what it shows with what is
// stored. Tests seed the store with savePromos or through the editor, act on a row or a form, then
// read loadPromos for the stored truth and the grid's cells for the display. The grid is filled on
// a worker, so its cells are read after settleScreen, while the store can be read at once. A
// dialog blocks the call that opens it, so its answer is scripted with answerNext beforehand. The
// draft checks also run on their own, without a screen.
Promo promo(const char* id, const char* name, const char* from, const char* to, bool active = true) {
    Promo p;
    p.id = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.kind = QStringLiteral("all");
    p.targetName = QStringLiteral("All medicines");
    p.percent = 10;
    // An empty text leaves the optional day unset, which means no limit on that side; it is not
    // stored as an empty string.
    if (*from) p.from = QString::fromUtf8(from);
    if (*to) p.to = QString::fromUtf8(to);
    p.active = active;
    return p;
}

class PromotionsScreenTest : public KitTest {
protected:
    PromotionsScreen* shown(QSize size = QSize(1180, 720)) {
        auto* screen = new PromotionsScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        // Without this wait a test could look at the grid before its rows have arrived.
        settleScreen(screen);
        return screen;
    }
    // Reads one column from top to bottom, counting visible columns from 0: name, target, percent,
    // least quantity, days, state, switch, buttons. The same numbers are used with cellAt,
    // toggleCheck and pressButton below, so a new column shifts them all.
    static QStringList column(const DeskGrid& grid, int visible) {
        QStringList out;
        for (int i = 0; i < grid.rowCount(); ++i) out << grid.cellAt(i, visible).text;
        return out;
    }
    // Goes to the store and not the grid, so a test can tell what was saved from what is shown.
    static QStringList storedNames() {
        QStringList out;
        for (const Promo& p : loadPromos()) out << p.name;
        return out;
    }
    // Fills the editor and presses Save; the dialog's error toast, "" when it saved.
    QString fill(QDialog& d, const QString& name, const QString& percent, const QString& from, const QString& to) {
        auto& dialog = formOf(d);
        dialog.findChild<DeskField*>("promoName")->setText(name);
        dialog.findChild<DeskField*>("promoPercent")->setText(percent);
        dialog.findChild<DeskField*>("promoFrom")->setText(from);
        dialog.findChild<DeskField*>("promoTo")->setText(to);
        dialog.saveButton()->click();
        // The result is read straight after the click, so this relies on Save checking and closing
        // the dialog before click() returns.
        if (dialog.result() == QDialog::Accepted) return QString();
        // Looked up on the dialog, where the editor shows its refusals, not on the main window.
        const DeskToast* shown = DeskToast::current(&dialog);
        // Keeps a refusal that shows no toast apart from a successful save, which gives an empty
        // text.
        return shown ? shown->message() : QStringLiteral("(no message)");
    }
};

TEST_F(PromotionsScreenTest, rows_show_what_runs_today) {
    signIn(); // today is 2026-03-10
    Promo product = promo("1", "Panadol week", "2026-03-01", "2026-03-31");
    product.kind = QStringLiteral("product");
    product.targetId = 7;
    product.targetName = QStringLiteral("Panadol 500mg");
    product.percent = 12.5;
    product.minQty = 2;
    // Four ways a promotion can stand on 2026-03-10: inside its days, past its end, switched off,
    // and with no days at all. The first and last run; the second reads "Scheduled / ended" and
    // the third "Off".
    savePromos({product, promo("2", "Last year", "2025-01-01", "2025-02-01"), promo("3", "Switched off", "", "", false),
                promo("4", "Always", "", "")});
    PromotionsScreen* screen = shown();
    EXPECT_TRUE(screen->readOffUiThread());
    DeskGrid& grid = *screen->grid();
    EXPECT_EQ(column(grid, 0), (QStringList{"Panadol week", "Last year", "Switched off", "Always"}));
    // A promotion on everything shows "Everything" here, although its stored target name is "All
    // medicines".
    EXPECT_EQ(column(grid, 1), (QStringList{"Panadol 500mg", "Everything", "Everything", "Everything"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"12.5%", "10%", "10%", "10%"}));
    // The three made by promo() never set a quantity, so the 1 is the default.
    EXPECT_EQ(column(grid, 3), (QStringList{"2", "1", "1", "1"}));
    EXPECT_EQ(column(grid, 4), (QStringList{QString::fromUtf8("2026-03-01 \u2192 2026-03-31"),
                                            QString::fromUtf8("2025-01-01 \u2192 2025-02-01"),
                                            QString::fromUtf8("now \u2192 no end"), QString::fromUtf8("now \u2192 no end")}));
    EXPECT_EQ(column(grid, 5), (QStringList{"Running", "Scheduled / ended", "Off", "Running"}));
    EXPECT_TRUE(grid.cellAt(0, 5).pill);
    // The value is optional: false means a switch that is off, which differs from a cell that has
    // no switch.
    EXPECT_EQ(grid.cellAt(2, 6).checked, std::optional<bool>(false));
    EXPECT_TRUE(grid.cellAt(2, 6).asSwitch);
    EXPECT_FALSE(grid.visibleColumn(1).sortKey) << "only the name sorts";
    EXPECT_TRUE(grid.visibleColumn(0).sortKey);
}

// What the editor refuses, in the order it checks, and what it lets through.
TEST_F(PromotionsScreenTest, the_editor_refuses_bad_input_and_keeps_the_dialog_open) {
    signIn();
    struct Case {
        const char* name;
        const char* percent;
        const char* from;
        const char* to;
        const char* error; // "" when it saves
    };
    // The cases share one store and run in order, so an entry saved by a refused case would show
    // up in the list checked at the end. The limits count as valid: 1 and 90 percent are saved,
    // and so is an offer that starts and ends on the same day.
    const Case cases[] = {
        {"  ", "10", "2026-03-10", "", "Give the promotion a name."},
        {"Offer", "0.5", "2026-03-10", "", "The discount must be between 1% and 90%."},
        {"Offer", "95", "2026-03-10", "", "The discount must be between 1% and 90%."},
        // Set past the field's typing check: not a number, so refused, never read as 20.
        {"Offer twenty", "20%", "2026-03-10", "", "The discount must be between 1% and 90%."},
        {"Offer twenty", "20", "2026-03-10", "", ""},
        {"Offer", "", "2026-03-10", "", "The discount must be between 1% and 90%."},
        {"Offer", "10", "2026-1-5", "", "Type dates as YYYY-MM-DD."},
        {"Offer", "10", "2026-02-30", "", "Type dates as YYYY-MM-DD."},
        {"Offer", "10", "2026-03-10", "10/04/2026", "Type dates as YYYY-MM-DD."},
        {"Offer", "10", "2026-03-10", "2026-03-09", "The end day is before the start day."},
        {"Offer one", "1", "2026-03-10", "2026-03-10", ""},
        {"Offer ninety", "90", "", "", ""},
    };
    for (const Case& c : cases) {
        PromotionsScreen* screen = shown();
        answerNext([&](QDialog& d) {
            // "Everything" needs no target, so only the other checks speak.
            formOf(d).findChild<DeskSegmented*>("promoKind")->setCurrent(2);
            EXPECT_EQ(fill(d, c.name, c.percent, c.from, c.to).toStdString(), c.error)
                << c.name << " " << c.percent << " " << c.from << " " << c.to;
            // A refused editor is still open, and edit() below would not return until it is
            // closed.
            if (d.result() != QDialog::Accepted) d.reject();
        });
        // No promotion passed means a new one. The call returns once the scripted answer has
        // closed the dialog.
        screen->edit(std::nullopt);
        delete screen;
    }
    EXPECT_EQ(storedNames(), (QStringList{"Offer twenty", "Offer one", "Offer ninety"}));
    const auto stored = loadPromos();
    // Stops the test before the indexing below if a save went missing.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].percent, 20);
    EXPECT_EQ(stored[2].from, std::nullopt) << "an empty start is stored as none";
    EXPECT_EQ(stored[2].to, std::nullopt) << "an empty end is stored as none";
    EXPECT_EQ(stored[1].targetName, "All medicines");
    EXPECT_EQ(stored[1].targetId, std::nullopt);
    EXPECT_TRUE(stored[0].id != stored[1].id && stored[1].id != stored[2].id) << "made under one fixed clock, still three ids";
}

// The checks themselves, on texts no field has cleaned.
TEST(PromoDraftChecks, texts_as_typed) {
    // An empty least quantity is accepted, and so are blanks around a day. Days must otherwise be
    // zero-padded, in year-month-day order, without a time, and exist in the calendar: 2027-02-29
    // is refused, while 2028-02-29 passes because 2028 is a leap year.
    const struct {
        const char* percent;
        const char* minQty;
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"20%", "1", "", "", "The discount must be between 1% and 90%."},
        {"0.99", "1", "", "", "The discount must be between 1% and 90%."},
        {"90.01", "1", "", "", "The discount must be between 1% and 90%."},
        {"abc", "1", "", "", "The discount must be between 1% and 90%."},
        {"1", "1", "", "", ""},
        {"90", "", "", "", ""},
        {"10", "1", " 2026-03-10 ", "", ""},
        {"10", "1", "2026-3-10", "", "Type dates as YYYY-MM-DD."},
        {"10", "1", "", "2026-13-01", "Type dates as YYYY-MM-DD."},
        {"10", "1", "", "2027-02-29", "Type dates as YYYY-MM-DD."},
        {"10", "1", "", "2028-02-29", ""},
        {"10", "1", "10-03-2026", "", "Type dates as YYYY-MM-DD."},
        {"10", "1", "2026-03-10T00:00", "", "Type dates as YYYY-MM-DD."},
        {"10", "1", "2026-04-01", "2026-03-31", "The end day is before the start day."},
    };
    for (const auto& c : cases) {
        // Name and kind are valid in each case, so a message can come only from the percent, the
        // quantity or the days.
        PromoDraft d;
        d.name = QStringLiteral("Offer");
        d.kind = QStringLiteral("all");
        d.percent = QString::fromUtf8(c.percent);
        d.minQty = QString::fromUtf8(c.minQty);
        d.from = QString::fromUtf8(c.from);
        d.to = QString::fromUtf8(c.to);
        EXPECT_EQ(promoDraftProblem(d).toStdString(), c.error) << c.percent << " " << c.minQty << " " << c.from << " " << c.to;
    }
}

TEST_F(PromotionsScreenTest, changing_the_kind_drops_the_target_and_a_medicine_or_category_is_needed) {
    signIn();
    const int64_t medicine = addProduct("Amoxil 250mg syrup", {{"B1", 10, "2030-01-01", 5, 10}});
    // Added in reverse alphabetical order, so finding Analgesics first below proves the sorting
    // and not the order of entry.
    Api::post("categories", Json{{"categoryName", "Antibiotics"}});
    Api::post("categories", Json{{"categoryName", "Analgesics"}});
    PromotionsScreen* screen = shown();

    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "New promotion");
        auto* kind = dialog.findChild<DeskSegmented*>("promoKind");
        EXPECT_EQ(kind->current(), 0) << "one medicine at first";
        kind->setCurrent(1);
        auto* category = dialog.findChild<QComboBox*>("promoCategory");
        EXPECT_EQ(category->itemText(0), "Analgesics") << "by name";
        category->setCurrentIndex(1);
        kind->setCurrent(0); // back to one medicine: the category is dropped
        // Name, percent and days are all valid here, so the refusal is about the target alone. Had
        // the category's id been kept, it would have been saved as if it were a medicine's.
        EXPECT_EQ(fill(d, "Syrup offer", "15", "2026-03-10", "").toStdString(), "Choose what the promotion is for.");

        // The refusal left the dialog open, so the same form is now completed and saved.
        auto* picker = dialog.findChild<MedicinePickerField*>("promoMedicine");
        picker->setFocus();
        QTest::keyClicks(picker, "Amox");
        // The offers arrive some time after the typing, and choose(0) needs them in place.
        settlePicker(picker);
        ASSERT_FALSE(picker->offers().empty());
        picker->choose(0);
        EXPECT_EQ(dialog.findChild<QLabel*>("promoMedicineChosen")->text(), "Medicine: Amoxil 250mg syrup");
        EXPECT_EQ(fill(d, "Syrup offer", "15", "2026-03-10", ""), "");
    });
    screen->edit(std::nullopt);
    auto stored = loadPromos();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, "product");
    EXPECT_EQ(stored[0].targetId, std::optional<int64_t>(medicine));
    EXPECT_EQ(stored[0].targetName, "Amoxil 250mg syrup");
    settleScreen(screen);
    EXPECT_EQ(screen->grid()->cellAt(0, 1).text, "Amoxil 250mg syrup");

    // Edited in place, by double-click or Enter on the row.
    answerNext([&](QDialog& d) {
        // Expectations on the reopened form show that the saved values, the medicine included, are
        // loaded back into it.
        EXPECT_EQ(d.windowTitle(), "Edit promotion");
        EXPECT_EQ(formOf(d).findChild<DeskField*>("promoPercent")->text(), "15");
        EXPECT_EQ(formOf(d).findChild<QLabel*>("promoMedicineChosen")->text(), "Medicine: Amoxil 250mg syrup");
        EXPECT_EQ(fill(d, "Syrup offer, longer", "20", "2026-03-10", "2026-04-30"), "");
    });
    screen->grid()->view()->setFocus();
    // Gives the grid a current row, which Return then opens.
    press(screen->grid()->view(), Qt::Key_Down);
    press(screen->grid()->view(), Qt::Key_Return);
    stored = loadPromos();
    // Still one entry: saving an edit replaces the stored promotion and does not add a second.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Syrup offer, longer");
    EXPECT_EQ(stored[0].percent, 20);
    EXPECT_EQ(stored[0].to, std::optional<QString>("2026-04-30"));
}

// Staff without the right to change prices cannot switch on, switch off,
// delete or edit a promotion unless a manager gives a PIN.
TEST_F(PromotionsScreenTest, switching_deleting_and_editing_ask_for_the_price_right) {
    // This staff member may handle returns but has no right to change prices.
    signIn("staff", Json{{"desk", {{"actions", {"returns"}}}}});
    Promo off = promo("1", "Ninety off", "", "", false);
    off.percent = 90;
    savePromos({off});
    PromotionsScreen* screen = shown();
    DeskGrid& grid = *screen->grid();

    // True says that the switch was there to press, not that the change went through; the store
    // tells that.
    EXPECT_TRUE(grid.toggleCheck(0, 6));
    EXPECT_FALSE(loadPromos().front().active) << "no PIN, no switch";
    EXPECT_TRUE(grid.pressButton(0, 7, 0));
    EXPECT_EQ(storedNames(), QStringList{"Ninety off"}) << "no PIN, no delete";
    screen->edit(loadPromos().front()); // no PIN: no editor (none scripted)
    // One question for each of the three attempts: the switch, the delete and the edit.
    EXPECT_EQ(dialogs->asked.size(), 3u);
    EXPECT_EQ(grid.cellAt(0, 6).checked, std::optional<bool>(false));
}

TEST_F(PromotionsScreenTest, the_owner_switches_and_deletes_after_confirming) {
    signIn();
    savePromos({promo("1", "First", "", ""), promo("2", "Second", "", "")});
    PromotionsScreen* screen = shown();
    DeskGrid& grid = *screen->grid();

    EXPECT_TRUE(grid.toggleCheck(0, 6));
    // Read without settling, so the write must be finished by the time toggleCheck returns.
    EXPECT_FALSE(loadPromos().front().active);
    settleScreen(screen); // the list is read again on a worker
    EXPECT_EQ(grid.cellAt(0, 5).text, "Off");

    answerNext([](QDialog& d) { d.reject(); });
    // Column 7 holds the row's buttons, and button 0 is the delete.
    EXPECT_TRUE(grid.pressButton(1, 7, 0));
    EXPECT_EQ(storedNames(), (QStringList{"First", "Second"})) << "declined: nothing deleted";

    // Meanwhile another window adds a promotion; the delete keeps it.
    std::vector<Promo> now = loadPromos();
    // The grid was last settled with two rows. If the delete wrote back that list without
    // "Second", just "First" would remain; it has to take the stored list as it is now and remove
    // the one promotion from it.
    now.push_back(promo("3", "Added elsewhere", "", ""));
    savePromos(now);
    answerNext([](QDialog& d) { d.accept(); });
    EXPECT_TRUE(grid.pressButton(1, 7, 0));
    EXPECT_EQ(storedNames(), (QStringList{"First", "Added elsewhere"}));
    settleScreen(screen);
    EXPECT_EQ(column(grid, 0), (QStringList{"First", "Added elsewhere"}));

    // Row 0 both times, because the remaining promotion moves up once the list has been read
    // again.
    for (int i = 0; i < 2; ++i) {
        answerNext([](QDialog& d) { d.accept(); });
        EXPECT_TRUE(grid.pressButton(0, 7, 0));
        settleScreen(screen);
    }
    EXPECT_TRUE(loadPromos().empty());
    // An empty list is still a loaded screen: the hint comes from the grid, not from a different
    // screen status.
    EXPECT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_TRUE(grid.showsEmptyText());
    EXPECT_EQ(grid.emptyText(), "No promotions. Add one for a slow-moving medicine or a seasonal offer.");
}

TEST_F(PromotionsScreenTest, a_failed_save_shows_why_and_the_list_shows_what_is_stored) {
    signIn();
    savePromos({promo("1", "First", "", "")});
    PromotionsScreen* screen = shown();
    // The settings table refuses every write from now on.
    db().exec("CREATE TRIGGER no_writes BEFORE UPDATE ON app_kv BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
              "CREATE TRIGGER no_inserts BEFORE INSERT ON app_kv BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    EXPECT_TRUE(screen->grid()->toggleCheck(0, 6));
    // The switch was pressed but nothing was stored, so the cells are trustworthy only after the
    // screen has read the list again.
    settleScreen(screen);
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_TRUE(loadPromos().front().active);
    EXPECT_EQ(screen->grid()->cellAt(0, 6).checked, std::optional<bool>(true)) << "the switch shows what is stored";
    EXPECT_EQ(screen->grid()->cellAt(0, 5).text, "Running");
}

// Pictures in both palettes at the body sizes of 1180x720 and 1440x900
// windows, with long names, left in the build folder to be looked at.
TEST_F(PromotionsScreenTest, screenshots_in_both_palettes_with_long_names) {
    signIn();
    std::vector<Promo> list;
    for (int i = 0; i < 8; ++i) {
        // The remainders mix the states: entries 2 and 5 ended on 2026-03-05, entry 4 is switched
        // off, and the others run. Entries 0, 3 and 6 have no start day. Odd entries get the long
        // name and, below, a long category name.
        Promo p = promo(std::to_string(i + 1).c_str(),
                        i % 2 ? "Cold and flu season offer on syrups, lozenges and nasal sprays" : "Weekend offer",
                        i % 3 ? "2026-03-01" : "", i % 3 == 2 ? "2026-03-05" : "", i != 4);
        if (i % 2) {
            p.kind = QStringLiteral("category");
            p.targetId = 3;
            p.targetName = QStringLiteral("Cough, cold and flu remedies for children and adults");
        }
        // Runs from 5 to 22.5 in steps of 2.5, so whole and fractional percentages both appear.
        p.percent = 5 + i * 2.5;
        list.push_back(p);
    }
    savePromos(list);
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        // This window is a size and hides the fixture's member of the same name inside the loop;
        // shown() still uses the member as the parent.
        for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
            // A 1180 x 720 window gives a screen of 924 x 598, and 1440 x 900 gives 1184 x 778.
            PromotionsScreen* screen = shown(QSize(window.width() - 256, window.height() - 56 - 40 - 26));
            QApplication::processEvents();
            const QString name = QStringLiteral("promotions-%1-%2x%3").arg(dark ? "dark" : "light").arg(window.width()).arg(window.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            // The editor is pictured at the smaller size only, once for each palette.
            if (window.width() == 1180) {
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-editor.png")));
                });
                // Entry 1 has both the long name and the long category, the widest content for the
                // editor.
                screen->edit(screen->promos()[1]);
            }
            // The screens are children of the shared window and would otherwise pile up in it from
            // one picture to the next.
            delete screen;
        }
    }
    // The palette belongs to the shared desk state, so leaving it dark would carry over into tests
    // run later in the same process.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
