// The Expenses and Other Income screen as a person uses it: the list and the
// totals of the period, the entry form with its refusals and its new
// category, "Delete latest", and the reload after a write.
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/modal.h"
#include "desk/kit/screen_settle.h"
#include "support/tab_order.h"
#include "office/expenses_dialogs.h"
#include "office/expenses_screen.h"
#include "store/api.h"
#include "store/clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives the money screen and its dialogs through real clicks and keys, then checks both what the
// widgets show and what the database holds. Rows are seeded through Api::post, the screen is
// loaded under the fixture's window, and every wait for a load goes through settleScreen, since
// the reads happen off the UI thread. A dialog blocks the code that opens it, so its answer is
// queued with answerNext before the opening call, and several queued answers are used in order.
// The expected dates rest on a clock that stands at 10 March 2026, 09:30.
class ExpensesScreenTest : public KitTest {
protected:
    // The base set-up comes first, then the sign-in, because the posts below run as the signed-in
    // user. One payment type and one category must exist before an expense can refer to their ids,
    // and they are the entries the form's two lists show.
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        rent = asInt(Api::post("expense-categories", Json{{"categoryName", "Rent"}})["data"]["id"]);
    }
    // Goes through the same API as the application rather than plain SQL, and returns the new id
    // so that a test can look up or delete exactly that row. Category and payment type are always
    // Rent and Cash.
    int64_t expense(double amount, const std::string& date, const std::string& what) {
        return asInt(Api::post("expenses", Json{{"amount", amount},
                                                {"expense_category_id", rent},
                                                {"expanseFor", what},
                                                {"payment_type_id", cash},
                                                {"expenseDate", date}})["data"]["id"]);
    }
    // The screen shown in the window, after its first load.
    MoneyScreen* shown(bool income = false) {
        auto* screen = new MoneyScreen(income, window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        // Showing the screen starts its load, so the pending events are handled first and the load
        // is waited for afterwards. Reading the grid or the subtitle without both steps could see
        // the screen before its rows arrive.
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    static QString subtitle(const QWidget& screen) {
        // A missing label gives an empty string, so a comparison fails with a readable message
        // instead of crashing on a null pointer.
        const auto* label = screen.findChild<QLabel*>("pageSubtitle");
        return label ? label->text() : QString();
    }
    // The column is counted among the visible ones, and the texts come back in row order, so
    // comparing the lists checks sorting as well as content.
    static QStringList column(const DeskGrid& grid, int visible) {
        QStringList out;
        for (int i = 0; i < grid.rowCount(); ++i) out << grid.cellAt(i, visible).text;
        return out;
    }

    int64_t cash = 0;
    int64_t rent = 0;
};

TEST_F(ExpensesScreenTest, lists_the_month_with_its_totals_and_records_an_entry_typed_with_separators) {
    expense(500, "2026-03-02T08:00", "Water");
    expense(1200, "2026-02-27T08:00", "February rent"); // last month: not shown
    MoneyScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    // The period runs from the first of the month to today. Of the two seeded rows only the 500 of
    // 2 March falls inside it; had February's 1,200 been counted, this would read 2 entries and
    // KSh 1,700.00.
    EXPECT_EQ(subtitle(*screen), QString::fromUtf8("1 entry \u00B7 KSh 500.00 \u00B7 1 Mar \u2013 10 Mar 2026"));
    EXPECT_EQ(column(*screen->grid(), 2), QStringList{"Water"});
    EXPECT_EQ(screen->findChildren<QWidget*>("moneyCategoryRow").size(), 1);
    EXPECT_TRUE(screen->findChild<QPushButton*>("moneyDeleteLatest"));

    // Queued before the click on the record button, since that click does not return until the
    // form has closed.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "Record expense");
        auto* amount = dialog.findChild<DeskField*>("moneyAmount");
        // Inside a lambda a failed ASSERT leaves only the lambda, not the whole test; here it
        // keeps the next line from using a null field.
        ASSERT_TRUE(amount);
        QTest::keyClicks(amount->lineEdit(), "1,250");
        QTest::keyClicks(dialog.findChild<DeskField*>("moneyFor")->lineEdit(), "Electricity");
        EXPECT_EQ(dialog.findChild<QComboBox*>("moneyCategory")->currentText(), "Rent");
        EXPECT_EQ(dialog.findChild<QComboBox*>("moneyPaidBy")->currentText(), "Cash");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    // Created after the seeding and the first load, so the one tick counted below belongs to the
    // saved entry alone.
    QSignalSpy ticks(&DeskState::instance(), &DeskState::dataTickChanged);
    screen->findChild<QPushButton*>("moneyRecord")->click();
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_EQ(ticks.count(), 1);
    // Shown, so the write reloads it at once.
    EXPECT_EQ(column(*screen->grid(), 2), (QStringList{"Electricity", "Water"}));
    // The separator is dropped on the way to the store: "1,250" typed is 1250.0 stored, not 1 and
    // not a refusal.
    EXPECT_EQ(db().scalar("SELECT amount FROM expenses WHERE expanseFor = 'Electricity'"), 1250.0);
    EXPECT_EQ(db().text("SELECT expenseDate FROM expenses WHERE expanseFor = 'Electricity'"), "2026-03-10 09:30:00")
        << "the date untouched: now";
}

TEST_F(ExpensesScreenTest, text_that_is_no_amount_keeps_the_form_open_and_writes_nothing) {
    MoneyScreen* screen = shown();
    // Two different refusals: "1.2.3" cannot be read as a number, while "0" can be but is not
    // accepted as an amount.
    for (const char* typed : {"1.2.3", "0"}) {
        SCOPED_TRACE(typed);
        answerNext([&](QDialog& d) {
            auto& dialog = formOf(d);
            // Set as a paste or a stored value would, past the typing filter.
            dialog.findChild<DeskField*>("moneyAmount")->setText(QString::fromUtf8(typed));
            dialog.saveButton()->click();
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            DeskToast* shownToast = DeskToast::current(&dialog);
            ASSERT_TRUE(shownToast);
            EXPECT_TRUE(shownToast->isError());
        });
        screen->record();
    }
    // Counted over the whole table after both rounds, with nothing seeded, so a single row from
    // either text would show.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM expenses"), 0);
}

TEST_F(ExpensesScreenTest, a_new_category_reopens_the_form_afresh_with_it_in_the_list) {
    const int64_t id = expense(300, "2026-03-05T10:00", "Bus fare");
    MoneyScreen* screen = shown();
    // The edit form of the row, then its category dialog, then the form again.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "Edit");
        dialog.findChild<DeskField*>("moneyFor")->setText("typed, not saved");
        dialog.findChild<QPushButton*>("moneyNewCategory")->click();
    });
    // This answers the dialog opened by the click in the previous answer, so the order in which
    // the three are queued must match the order in which the dialogs appear.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "New category");
        QTest::keyClicks(dialog.findChild<DeskField*>("moneyCategoryName")->lineEdit(), "Transport");
        dialog.saveButton()->click();
    });
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.findChild<DeskField*>("moneyFor")->text(), "Bus fare") << "the stored values again";
        auto* categories = dialog.findChild<QComboBox*>("moneyCategory");
        EXPECT_NE(categories->findText("Transport"), -1);
        dialog.cancelButton()->click();
    });
    // Runs the whole chain of three dialogs before it returns; the checks below therefore see the
    // final state.
    screen->open(*db().queryOne("SELECT * FROM expenses WHERE id = ?", {id}));
    // The category is written by its own dialog and stays although the expense form is cancelled
    // afterwards, while the expense keeps its stored text.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM expense_categories WHERE categoryName = 'Transport'"), 1);
    EXPECT_EQ(db().text("SELECT expanseFor FROM expenses WHERE id = ?", {id}), "Bus fare");
}

TEST_F(ExpensesScreenTest, delete_latest_takes_the_higher_id_of_the_same_time_and_nothing_outside_the_period) {
    // Both rows of 4 March carry the same time, so only the id can decide between them, and the
    // second was inserted later. The April row has the latest date of all, yet lies outside 1 to
    // 10 March; picking the latest without regard to the period would delete it.
    expense(100, "2026-03-04T09:00", "first");
    const int64_t second = expense(200, "2026-03-04T09:00", "second, same time");
    const int64_t april = expense(300, "2026-04-02T09:00", "next month");
    MoneyScreen* screen = shown();
    answerNext([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Delete the latest entry?");
        dialog.findChild<QPushButton*>("confirm")->click();
    });
    screen->findChild<QPushButton*>("moneyDeleteLatest")->click();
    settleScreen(screen);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM expenses WHERE id = ?", {second}), 0);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM expenses WHERE id = ?", {april}), 1);
    EXPECT_EQ(column(*screen->grid(), 2), QStringList{"first"});
}

TEST_F(ExpensesScreenTest, a_hidden_screen_reloads_only_when_shown_again) {
    MoneyScreen* screen = shown();
    // Taken after the first load has settled, so the comparisons below count only what hiding, the
    // tick and showing again cause.
    const int loads = screen->loadCount();
    screen->hide();
    expense(50, "2026-03-06T10:00", "while hidden");
    // Raises the data tick while the screen is hidden. The screen only marks itself stale, and the
    // single load follows when it is shown.
    DeskState::instance().touch();
    EXPECT_EQ(screen->loadCount(), loads);
    EXPECT_TRUE(screen->stale());
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    EXPECT_EQ(screen->loadCount(), loads + 1);
    EXPECT_EQ(column(*screen->grid(), 2), QStringList{"while hidden"});
}

TEST_F(ExpensesScreenTest, income_mode_names_and_period_choice) {
    MoneyScreen* screen = shown(true);
    EXPECT_EQ(screen->findChild<QLabel*>("pageTitle")->text(), "Other Income");
    EXPECT_EQ(screen->findChild<QPushButton*>("moneyRecord")->text(), "Record income");
    // "Received for" is 12 characters long, so whatever the header may carry after the name does
    // not matter here.
    EXPECT_EQ(screen->grid()->headerText(2).left(12), "Received for");
    EXPECT_TRUE(screen->findChild<QLabel*>("moneyNothingYet"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("moneyDeleteLatest"));
    // Counted from March 2026, the last month is February, which has 28 days in that year.
    screen->setPeriod(DateRange::preset("Last month"));
    settleScreen(screen);
    EXPECT_TRUE(subtitle(*screen).endsWith("1 Feb \u2013 28 Feb 2026")) << subtitle(*screen).toStdString();
}

// Pictures of both modes in both palettes, at the body sizes of a window of
// 1180x720 and 1440x900 (less the open sidebar and the bars), with long
// names, left in the build folder (screenshots/) to be looked at.
TEST_F(ExpensesScreenTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longType = asInt(Api::post("payment-types", Json{{"name", "Equity Bank cheque account number two"}})["data"]["id"]);
    const int64_t longCategory = asInt(Api::post("expense-categories",
                                                 Json{{"categoryName", "Repairs and maintenance of the dispensary fridge"}})["data"]["id"]);
    // The remainder by 9 keeps the day a single digit, as the "2026-03-0" prefix needs: i = 8
    // gives the 9th and i = 9 starts again at the 1st. All 14 rows so fall within the period
    // shown. Amounts run from 1,250.50 to 17,507.00, and the other remainders mix long and short
    // names.
    for (int i = 0; i < 14; ++i) {
        Api::post("expenses", Json{{"amount", 1250.5 * (i + 1)},
                                   {"expense_category_id", i % 3 == 0 ? longCategory : rent},
                                   {"expanseFor", i % 2 ? "Rent for the shop and the store room behind it, November and December"
                                                        : "Water"},
                                   {"referenceNo", "QWE12RTY34UIOP"},
                                   {"payment_type_id", i % 2 ? longType : cash},
                                   {"expenseDate", "2026-03-0" + std::to_string(1 + i % 9) + "T10:00"}});
    }
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        // The theme is applied after the palette is switched and before the screen is built, so
        // each picture is drawn wholly in one palette.
        applyDeskTheme(*qApp);
        for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
            for (const bool income : {false, true}) {
                MoneyScreen* screen = shown(income);
                // The window of 1180x720 leaves a body of 924x598, and that of 1440x900 leaves
                // 1184x778.
                screen->resize(window.width() - 256, window.height() - 56 - 40 - 26);
                QApplication::processEvents();
                const QString name = QStringLiteral("%1-%2-%3x%4")
                                         .arg(income ? "income" : "expenses", dark ? "dark" : "light")
                                         .arg(window.width())
                                         .arg(window.height());
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
                // Only expenses were seeded, so in income mode the list is empty; the check keeps
                // front() from being called on it. One window size is enough, because the form is
                // sized by its own hint.
                if (window.width() == 1180 && !screen->data().entries.empty()) {
                    // The entry form of the first row, with its long names.
                    answerNext([&](QDialog& d) {
                        d.adjustSize();
                        d.resize(d.sizeHint());
                        EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-form.png")));
                    });
                    screen->open(screen->data().entries.front());
                }
                // Removed at once, since the window owns each screen and would otherwise gather
                // eight of them, all still listening for data ticks.
                delete screen;
            }
        }
    }
    // The palette and the theme belong to the whole process, so they are put back for the tests
    // that run after this one.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

// The entry form of expenses and of other income reads from the keyboard as
// it reads on screen.
TEST_F(ExpensesScreenTest, the_entry_form_tab_order_follows_the_eye) {
    for (const bool income : {false, true}) {
        SCOPED_TRACE(income ? "income" : "expense");
        answerNext([](QDialog& d) {
            EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, d.findChild<DeskField*>("moneyAmount")->lineEdit(), 6));
            // Closes the form without saving, which lets editMoneyEntry return and the loop go on
            // to the other mode.
            d.reject();
        });
        MoneyMode mode;
        mode.income = income;
        // The null Json stands for no stored row, so the form opens for a new entry. No screen is
        // needed for it, only a parent window.
        editMoneyEntry(window.get(), mode, Json());
    }
}

// The entry form's day picker answers the keyboard as every dialog does:
// the arrows move the day shown, Enter chooses it, Esc leaves the form's day
// as it was.
TEST_F(ExpensesScreenTest, the_day_picker_chooses_with_enter_and_cancels_with_esc) {
    window->show();
    struct Case {
        const char* name;
        std::vector<int> keys;
        // Empty when the picker must be rejected. The Esc case presses Left first, so it is
        // cancelled after the shown day has already moved from the 10th to the 9th.
        std::optional<QDate> picked;
    };
    const Case cases[] = {
        {"Enter on the day it opens on", {Qt::Key_Return}, QDate(2026, 3, 10)},
        {"Left, then Enter", {Qt::Key_Left, Qt::Key_Return}, QDate(2026, 3, 9)},
        {"Esc", {Qt::Key_Left, Qt::Key_Escape}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoneyDayPicker picker(QDate(2026, 3, 10), QDate(2026, 3, 20), window.get());
        answerNext([&c](QDialog& d) {
            d.show();
            QApplication::processEvents();
            for (int key : c.keys) {
                // Looked up anew for each key, because a key can move the focus. When nothing
                // inside the dialog has it, as may happen if the window is not active, the key
                // goes to the calendar's inner day view.
                QWidget* at = QApplication::focusWidget() && d.isAncestorOf(QApplication::focusWidget())
                                  ? QApplication::focusWidget()
                                  : d.findChild<QCalendarWidget*>()->findChild<QAbstractItemView*>();
                press(at, key);
                QApplication::processEvents();
            }
        });
        const bool accepted = DeskModal::exec(picker) == QDialog::Accepted;
        EXPECT_EQ(accepted, c.picked.has_value());
        // The picked day is read only after an accepted dialog; a rejected one has no choice to
        // compare.
        if (c.picked) EXPECT_EQ(picker.picked(), *c.picked);
    }
}

} // namespace
} // namespace tillora::test
