// The register screens as the pharmacist uses them: the list with its search,
// badges, figures and buttons; the entry form with its checks and customer
// link; the export of every matching entry; Find Alternatives.
#include "desk/state.h"
#include "desk/kit/card_list.h"
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/labels.h"
#include "desk/kit/ui.h"
#include "pharmacy/register_screens.h"
#include "store/clock.h"
#include "store/xlsx_reader.h"
#include "support/waits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Drives real screens inside the kit's window. A test stores its rows, makes a screen with
// shown(), acts on it, and reads the result through cards() or badges(), which wait for the list
// to be read again. Dialogs are answered by a callback that has to be queued before the action
// that opens the dialog.
class RegisterScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The rows a test inserts must carry this business id, or the signed-in user's screens
        // will not list them.
        biz = signIn();
    }
    // The screen is made inside the fixture's window, so the window has to be shown too before the
    // screen can be visible. It returns once the first read has settled; put the rows in the
    // database before calling it. A second call makes another screen and leaves the earlier one in
    // place.
    RegisterScreen* shown(const QString& id) {
        RegisterScreen* screen = makeRegisterScreen(id, window.get());
        screen->resize(900, 700);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // The cards as painted, once the newest read has landed (none while the
    // list is hidden for the empty state).
    static std::vector<DeskCardItem> cards(RegisterScreen* s) {
        settleScreen(s);               // a search or a save reads the list again on a worker
        QApplication::processEvents(); // new cards show once the queue runs
        std::vector<DeskCardItem> out;
        DeskCardList* list = s->findChild<DeskCardList*>("registerCards");
        // A list that is absent and one that is hidden both give an empty result, so a test can
        // check for "no cards" without knowing which of the two the screen uses.
        if (!list || !list->isVisible()) return out;
        for (int row = 0; row < list->count(); ++row) out.push_back(list->card(row));
        return out;
    }
    // Each card's status (its figure, in the status's colour).
    static QStringList badges(RegisterScreen* s) {
        QStringList out;
        // Going through cards() means this also waits for the newest read. Cards without a figure
        // are left out, so the result can be shorter than the list.
        for (const DeskCardItem& c : cards(s))
            if (!c.figure.isEmpty()) out << c.figure;
        return out;
    }
    // A tap on a card, or on one of its buttons, where the list paints it.
    static void tap(RegisterScreen* s, int row, int action = -1) {
        DeskCardList* list = s->cards();
        // An action below 0 means the card itself; from 0 up it is the index of a button on that
        // card. The rectangles are used as positions in the list's viewport, which is why the
        // click is sent there.
        const QRect at = action < 0 ? list->cardRect(row) : list->actionRect(row, action);
        // An empty rectangle has no point to click. The assertion ends this helper alone: the
        // failure is recorded and the calling test runs on.
        ASSERT_FALSE(at.isEmpty()) << "row " << row << " action " << action << " is not on screen";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }
    // Fills the form's fields (by key) and saves; a refusal's toast is kept.
    void answerForm(const QMap<QString, QString>& typed, bool expectSaved = true) {
        // Merely queues the answer, so call this before open(). The callback runs later, when the
        // form appears, which is why the typed values are captured by value.
        answerNext([this, typed, expectSaved](QDialog& d) {
            for (auto it = typed.begin(); it != typed.end(); ++it) {
                // The choice is found by its stored value and not by its label, so the same test
                // data works in any language. A value that is not in the list gives index -1,
                // which leaves nothing selected.
                if (auto* combo = d.findChild<QComboBox*>(it.key())) combo->setCurrentIndex(combo->findData(it.value()));
                else if (auto* date = d.findChild<DeskDateField*>(it.key())) date->setText(it.value());
                else if (auto* f = d.findChild<DeskField*>(it.key())) f->setText(it.value());
                else ADD_FAILURE() << "no field " << it.key().toStdString();
            }
            // A cast to a reference throws if the dialog is of another kind, so a wrong dialog
            // fails the test here instead of being used as a form.
            auto& form = dynamic_cast<DeskFormDialog&>(d);
            form.startSave();
            EXPECT_EQ(form.result() == QDialog::Accepted, expectSaved);
            // Copied into the fixture because the toast belongs to a dialog that is about to
            // close. The test reads it after open() has returned.
            if (DeskToast* t = DeskToast::current(&d)) refused = t->message();
            // A refused save leaves the form open with its text, so it has to be closed here
            // before the test can go on.
            if (!expectSaved) d.reject();
        });
    }
    static void waitForExport(RegisterScreen* s) {
        QElapsedTimer waited;
        waited.start();
        // Keeps the event loop turning while the export runs and gives up after kHungMs, so a
        // stuck export fails the assertion below instead of hanging the run.
        while (s->exportRunning() && waited.elapsed() < kHungMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            // processEvents() returns as soon as the queue is empty, so without this pause the
            // loop would spin at full speed.
            if (s->exportRunning()) QThread::msleep(50);
        }
        ASSERT_FALSE(s->exportRunning());
    }
    int64_t biz = 0;
    // The text of the last toast a form showed. It is not cleared between forms, so after a form
    // without a toast it still holds the earlier message.
    QString refused;
};

TEST_F(RegisterScreenTest, controlled_entries_keep_their_balance_and_cannot_be_opened) {
    RegisterScreen* s = shown("controlled");
    ASSERT_TRUE(s->findChild<QWidget*>("registerEmpty"));
    // With no entries there is nothing to write, so the export button is off.
    EXPECT_FALSE(s->findChild<QToolButton*>("registerExport")->isEnabled());
    const QMap<QString, QString> received = {{"drug_name", "Pethidine 50mg"}, {"direction", "Received"},
                                             {"quantity", "100"}, {"pharmacist", "Otieno"}};
    answerForm(received);
    s->open(Json());
    // A copy of the receipt, so the drug name is the same and the entry is measured against the
    // balance of 100 just recorded.
    QMap<QString, QString> dispensed = received;
    dispensed["direction"] = "Dispensed";
    dispensed["quantity"] = "130";
    answerForm(dispensed, false); // more than the register holds: refused, the form stays
    s->open(Json());
    EXPECT_EQ(refused, "Only 100 of Pethidine 50mg is on the register. Record the receipt first.");
    dispensed["quantity"] = "0";
    // The first refusal took nothing from the balance; this second one fails on the quantity
    // itself, before any balance matters.
    answerForm(dispensed, false);
    s->open(Json());
    EXPECT_EQ(refused, "Enter a quantity above 0.");
    // One entry was saved and two were refused, so there is one card and its balance is still the
    // 100 received.
    ASSERT_EQ(cards(s).size(), 1u);
    EXPECT_EQ(cards(s)[0].figure, "100");
    EXPECT_EQ(cards(s)[0].figureNote, "balance");
    // A click on the card, or Enter on it, opens nothing: no dialog is expected.
    s->open(s->shown().rows.front());
    tap(s, 0);
    s->cards()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s->cards(), Qt::Key_Return);
    // A search that matches nothing shows the empty state in place of the
    // cards, and the cards come back with the next match.
    s->setSearch("no such drug");
    EXPECT_TRUE(cards(s).empty());
    QWidget* empty = nullptr;
    // More than one widget can carry this name, and one of them may be hidden, so all are looked
    // at and a visible one is wanted.
    for (QWidget* w : s->findChildren<QWidget*>("registerEmpty"))
        if (w->isVisible()) empty = w;
    EXPECT_TRUE(empty) << "the empty state shows";
    s->setSearch("pethidine");
    ASSERT_EQ(cards(s).size(), 1u);
    EXPECT_EQ(cards(s)[0].figure, "100");
}

// A card opens its own entry's form, by a click or from the keyboard (the
// arrows and the page keys move the current card, Enter opens it).
TEST_F(RegisterScreenTest, a_card_opens_its_own_entry_by_click_or_keyboard) {
    {
        Db::Transaction tx(db());
        // The day is 1 + i % 28, so i = 28 falls on 2026-03-01 again and twelve dates are used
        // twice. The cards therefore do not simply follow i, and the test has to look patients up
        // by id.
        for (int i = 0; i < 40; ++i)
            db().run("INSERT INTO health_checks (business_id, check_date, patient_name, service, reading, done_by) "
                     "VALUES (?, ?, ?, 'Blood pressure', '120/80', 'W')",
                     {biz, QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')).toStdString(),
                      QStringLiteral("Patient %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()});
        tx.commit();
    }
    RegisterScreen* s = shown("clinic");
    const auto rows = cards(s);
    ASSERT_EQ(rows.size(), 40u);
    DeskCardList* list = s->cards();
    // The patient in the form that opens, and the card's own entry's.
    const auto opened = [&](const std::function<void()>& act) {
        // Stays empty if no form opens, which then fails the comparison with the patient's name.
        // The callback may hold references to these locals because act() opens the form before
        // this function returns.
        QString name;
        answerNext([&](QDialog& d) {
            name = d.findChild<DeskField*>("patient_name")->text();
            // Closes the form without saving, so the rows and their order stay the same for the
            // next step.
            d.reject();
        });
        act();
        return name;
    };
    const auto patientOf = [&](int row) {
        // The card's key is the entry's id. Looking the patient up by it, and not by row number,
        // is what shows that a card opens its own entry and not just one at the same position.
        const qlonglong id = list->card(row).key.toLongLong();
        for (const Json& e : s->shown().rows)
            if (asInt(e.value("id", Json())) == id) return textOf(e.value("patient_name", Json()));
        return QString();
    };
    // Checks the first, second and last card before any form is opened, so a mismatch between
    // titles and entries is not mistaken for a fault in clicking or keys.
    for (int row : {0, 1, 39}) EXPECT_TRUE(list->card(row).title.startsWith(patientOf(row))) << row;
    EXPECT_EQ(opened([&] { tap(s, 1); }), patientOf(1));
    list->setFocus(Qt::TabFocusReason);
    // The order is a walk: Home to 0, Down to 1 and 2, Up to 1, a page further down, End to 39,
    // and a page back up.
    const struct {
        Qt::Key key;
        const char* what;
    } moves[] = {{Qt::Key_Home, "Home"}, {Qt::Key_Down, "Down"}, {Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"},
                 {Qt::Key_PageDown, "Page Down"}, {Qt::Key_End, "End"}, {Qt::Key_PageUp, "Page Up"}};
    // Home is the first move and sets this to 0, so the value given here does not affect the
    // result.
    int expected = 1;
    for (const auto& m : moves) {
        QTest::keyClick(list, m.key);
        const int row = list->currentCard();
        // Arrows, Home and End have an exact target. How far a page goes depends on the heights of
        // the window and the cards, so for those keys just the direction is checked.
        if (m.key == Qt::Key_Home) expected = 0;
        else if (m.key == Qt::Key_Down) expected += 1;
        else if (m.key == Qt::Key_Up) expected -= 1;
        else if (m.key == Qt::Key_End) expected = 39;
        else if (m.key == Qt::Key_PageDown) EXPECT_GT(row, expected) << m.what;
        else EXPECT_LT(row, expected) << m.what;
        // Takes the row a page key reached as the new starting point, so the next move is measured
        // from where the list really stands.
        if (m.key == Qt::Key_PageDown || m.key == Qt::Key_PageUp) expected = row;
        EXPECT_EQ(row, expected) << m.what;
        // Enter is tried after each move, which ties the card that is current to the form that
        // opens and not just to a highlighted row.
        EXPECT_EQ(opened([&] { QTest::keyClick(list, Qt::Key_Return); }), patientOf(row)) << m.what;
    }
}

TEST_F(RegisterScreenTest, required_fields_stop_the_save_with_their_message) {
    RegisterScreen* s = shown("clinic");
    answerNext([](QDialog& d) {
        auto& form = dynamic_cast<DeskFormDialog&>(d);
        form.startSave();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(d.findChild<QLabel*>("patient_nameError")->text(), "Required");
        // A field's message is a label named after its key with "Error" added. isVisibleTo() asks
        // whether the label would show if the dialog did, so the check does not depend on the
        // dialog being on screen.
        EXPECT_TRUE(d.findChild<QLabel*>("patient_nameError")->isVisibleTo(&d));
        // The phone may be left empty, so its message has to stay hidden while the required one
        // shows.
        EXPECT_FALSE(d.findChild<QLabel*>("phoneError")->isVisibleTo(&d));
        d.reject();
    });
    s->open(Json());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM health_checks"), 0);
}

// A save refused for a field out of sight (the form scrolls in a window of
// 1180 x 720) brings the first red field into view with its message and
// gives it the keyboard, whichever end of the form it is at.
TEST_F(RegisterScreenTest, a_refused_save_shows_and_focuses_the_first_red_field) {
    window->resize(1180, 720);
    RegisterScreen* s = shown("controlled");
    // Each case starts at the end of the form away from the empty field: pharmacist is saved from
    // the top, drug_name from the bottom. The form must then scroll down in one case and up in the
    // other.
    const struct {
        const char* empty;    // the one required field left empty
        bool scrolledToEnd;   // where the form stands when saved
    } cases[] = {{"pharmacist", false}, {"drug_name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empty);
        answerNext([&](QDialog& d) {
            // The dialog has to be shown and its events handled first, because scroll ranges and
            // positions are not settled until the layout has run.
            d.show();
            QApplication::processEvents();
            ASSERT_LE(d.height(), 720);
            const QMap<QString, QString> typed = {
                {"drug_name", "Pethidine 50mg/ml"}, {"quantity", "2"}, {"pharmacist", "Achieng"}};
            for (auto it = typed.begin(); it != typed.end(); ++it)
                d.findChild<DeskField*>(it.key())->setText(it.key() == QLatin1String(c.empty) ? QString() : it.value());
            auto* body = d.findChild<RegisterFormBody*>();
            ASSERT_TRUE(body);
            auto* area = body->findChild<QScrollArea*>();
            ASSERT_TRUE(area);
            QScrollBar* bar = area->verticalScrollBar();
            // With nothing to scroll the field would be in view anyway and the case would prove
            // nothing, so this has to hold first.
            ASSERT_GT(bar->maximum(), 0) << "the form is taller than its window";
            bar->setValue(c.scrolledToEnd ? bar->maximum() : 0);
            auto* save = dynamic_cast<DeskFormDialog&>(d).saveButton();
            // Puts the keyboard on the button, as a click by a user would. The focus check at the
            // end then shows that the refused save moved it.
            save->setFocus();
            save->click();
            EXPECT_NE(d.result(), QDialog::Accepted);
            auto* error = d.findChild<QLabel*>(QString::fromLatin1(c.empty) + "Error");
            ASSERT_TRUE(error->isVisibleTo(&d));
            // In view of the form's scroll area and of the dialog's around it.
            QWidget* cell = error->parentWidget();
            // Climbs from the cell, which holds the message, through all its ancestors and checks
            // against each scroll area on the way. Being in view of the inner area is not enough
            // if the outer one has it scrolled away.
            for (QWidget* around = cell->parentWidget(); around; around = around->parentWidget()) {
                auto* scroller = qobject_cast<QScrollArea*>(around);
                if (!scroller) continue;
                // The cell's rectangle in the viewport's own coordinates, so it can be compared
                // with the viewport's rect. It must fit whole; a cell cut at the edge fails.
                const QRect inView(cell->mapTo(scroller->viewport(), QPoint()), cell->size());
                EXPECT_TRUE(scroller->viewport()->rect().contains(inView))
                    << "the field and its message in view: " << inView.y() << "+" << inView.height() << " of "
                    << scroller->viewport()->height();
            }
            // Asks the dialog for its focus widget, which does not need the window to be the
            // active one. The focus sits on the editor inside the field and not on the field
            // itself.
            EXPECT_EQ(d.focusWidget(), d.findChild<DeskField*>(c.empty)->editor());
            d.reject();
        });
        s->open(Json());
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM controlled_register"), 0);
}

// The controlled drugs form's drop-down lists (schedule, movement) open
// with every choice in view, in both palettes.
TEST_F(RegisterScreenTest, the_form_drop_down_lists_open_with_every_choice_in_view) {
    window->resize(1180, 720);
    RegisterScreen* s = shown("controlled");
    for (const bool dark : {false, true}) {
        // Setting the flag and applying the theme are separate steps, and both are needed for the
        // palette to change on the running application. The screen stays the same; a new form is
        // opened for each palette.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        answerNext([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            for (const char* key : {"schedule", "direction"}) {
                SCOPED_TRACE(std::string(key) + (dark ? " dark" : " light"));
                auto* box = d.findChild<QComboBox*>(key);
                ASSERT_TRUE(box);
                // Guards the loop below: with an empty or very short list, every row being in view
                // would say little.
                ASSERT_GE(box->count(), 3);
                box->showPopup();
                QApplication::processEvents();
                QAbstractItemView* view = box->view();
                ASSERT_TRUE(view->isVisible());
                for (int row = 0; row < box->count(); ++row) {
                    // visualRect() gives the row in viewport coordinates, so it can be tested
                    // directly against the viewport's rect. A row scrolled out or cut off falls
                    // outside it.
                    const QRect at = view->visualRect(view->model()->index(row, 0));
                    // The right edge is drawn in by one pixel, which allows a row that is a pixel
                    // too wide. The height gets no such allowance, since a cut-off choice is what
                    // is being looked for.
                    EXPECT_TRUE(view->viewport()->rect().contains(at.adjusted(0, 0, -1, 0)))
                        << "row " << row << " at " << at.y() << "+" << at.height() << " of "
                        << view->viewport()->height();
                }
                // The list is closed before the next one opens and before the dialog goes.
                box->hidePopup();
            }
            d.reject();
        });
        s->open(Json());
    }
    // The palette belongs to the whole application, so it is put back to light for the tests that
    // run after this one.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

TEST_F(RegisterScreenTest, in_swahili_the_refusals_the_empty_hint_and_the_statuses_show_swahili) {
    // Set before the screens are made, so their texts are built in Swahili. Like the palette it is
    // shared state, and it is set back to English at the end.
    DeskState::instance().setLocale(QStringLiteral("sw"));
    RegisterScreen* insurance = shown("insurance");
    // The hint is looked for among all the screen's labels, so the test does not depend on which
    // widget carries it. No claims are stored yet, which is why the empty state shows.
    QStringList texts;
    for (QLabel* l : insurance->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Uza dawa kwa aina ya malipo ya Bima, kisha urekodi dai hapa.")) << texts.join(" | ").toStdString();

    RegisterScreen* s = shown("refills");
    // The interval of 0 is the one bad value here; the other fields are filled so that no other
    // message can come first.
    answerForm({{"patient_name", "Amina"}, {"phone", "0712000001"}, {"medicine", "Metformin 500mg"},
                {"every_days", "0"}, {"next_due", "2026-03-10"}},
               false);
    s->open(Json());
    EXPECT_EQ(refused, "Weka idadi ya siku kati ya kujaza dawa, 1 au zaidi.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM refills"), 0);

    // A stored status (the fridge's reading, a claim's state) reads in Swahili.
    db().run("INSERT INTO fridge_log (business_id, log_date, session, unit, temp_c, status, checked_by) VALUES "
             "(?, '2026-03-02', 'Morning', 'Vaccines', 9.5, 'Out of range', 'W'), "
             "(?, '2026-03-01', 'Morning', 'Vaccines', 4.5, 'In range', 'W')",
             {biz, biz});
    QStringList fridge = badges(shown("fridge"));
    // Sorted so that the check is about the wording and not the order of the cards.
    fridge.sort();
    EXPECT_EQ(fridge, (QStringList{"Ndani ya kiwango", "Nje ya kiwango"}));
    db().run("INSERT INTO insurance_claims (business_id, claim_date, insurer, member_no, patient_name, invoice_no, "
             "claim_amount, paid_amount, status) VALUES (?, '2026-03-01', 'AAR', 'M', 'Amina', 'S-1', 100, 0, "
             "'Submitted')",
             {biz});
    // A new screen is made, because the first insurance screen was read before this claim was
    // stored.
    EXPECT_EQ(badges(shown("insurance")), QStringList{"Imewasilishwa"});
    DeskState::instance().setLocale(QStringLiteral("en"));
}

TEST_F(RegisterScreenTest, insurance_figures_follow_the_search) {
    for (const auto& [name, claim, paid, status] : std::vector<std::tuple<const char*, double, double, const char*>>{
             {"Amina", 1000, 0, "Pending"}, {"Baraka", 500, 200, "Submitted"}, {"Chebet", 300, 300, "Paid"}})
        db().run("INSERT INTO insurance_claims (business_id, claim_date, insurer, member_no, patient_name, invoice_no, "
                 "claim_amount, paid_amount, status) VALUES (?, '2026-03-01', 'AAR', 'M', ?, 'S-1', ?, ?, ?)",
                 {biz, name, claim, paid, status});
    RegisterScreen* s = shown("insurance");
    EXPECT_TRUE(s->readOffUiThread()) << "the list and its search are read on a worker";
    // Takes the figures from a visible summary, as a hidden one under the same name could still
    // hold older numbers.
    const auto figures = [&] {
        QStringList out;
        for (QWidget* summary : s->findChildren<QWidget*>("registerSummary"))
            if (summary->isVisible())
                for (TlStat* t : summary->findChildren<TlStat*>()) out << t->valueLabel()->text();
        return out;
    };
    QApplication::processEvents();
    EXPECT_EQ(figures(), (QStringList{"KSh 1,300.00", "KSh 500.00"}));
    // The three claims have the same date, so the one stored last comes first.
    EXPECT_EQ(badges(s), (QStringList{"Paid", "Submitted", "Pending"}));
    s->setSearch("  "); // only blanks: everything
    EXPECT_EQ(cards(s).size(), 3u);
    // Keys typed before the earlier search landed: only the newest text shows.
    s->setSearch("baraka");
    // Sent straight after the first search without waiting, so two reads can be under way at once.
    // If the result for "baraka" were shown last, the card and both figures would be Baraka's.
    s->setSearch("amina");
    EXPECT_EQ(cards(s).size(), 1u);
    EXPECT_EQ(badges(s), QStringList{"Pending"});
    // The figures follow the one claim found: 1000 - 0 is awaited and 0 has been received.
    EXPECT_EQ(figures(), (QStringList{"KSh 1,000.00", "KSh 0.00"}));
}

TEST_F(RegisterScreenTest, refill_buttons_remind_and_move_the_date) {
    // Set before the screen is made, since the badge counts from this day: due on 7 March, seen on
    // 10 March, is 3 days late.
    setNow("2026-03-10 09:30:00");
    db().run("INSERT INTO refills (business_id, patient_name, phone, medicine, every_days, next_due, status) VALUES "
             "(?, 'Amina', '0712000001', 'Metformin 500mg', 30, '2026-03-07', 'Active')",
             {biz});
    RegisterScreen* s = shown("refills");
    EXPECT_EQ(badges(s), QStringList{"3d late"});
    // The card's button with this tooltip, tapped where the list paints it.
    const auto press = [&](const QString& label) {
        // The cards are read again for each press, because a press can change the entry and with
        // it the list.
        const auto shownCards = cards(s);
        ASSERT_EQ(shownCards.size(), 1u);
        const auto& actions = shownCards[0].actions;
        // The button is found by its tooltip, so moving buttons around does not break the test.
        // The first match is tapped and ends the search; falling out of the loop means there is no
        // such button.
        for (size_t i = 0; i < actions.size(); ++i)
            if (actions[i].tip == label) return tap(s, 0, static_cast<int>(i));
        ADD_FAILURE() << "no button " << label.toStdString();
    };
    press("WhatsApp");
    press("SMS");
    ASSERT_EQ(launched.size(), 2u);
    // The stored number 0712000001 goes into the link in international form, with 254 in place of
    // the leading 0.
    EXPECT_TRUE(launched[0].arguments.join(" ").contains("wa.me/254712000001"));
    EXPECT_TRUE(launched[1].arguments.join(" ").startsWith("sms:"));
    press("Refilled today");
    QApplication::processEvents();
    // Counted from the day of the tap and not from the old due date: 10 March + 30 days is 9
    // April, while 7 March + 30 would be 6 April. The badge then reads 30 days.
    EXPECT_EQ(db().text("SELECT next_due FROM refills"), "2026-04-09");
    EXPECT_EQ(badges(s), QStringList{"30d"});
}

TEST_F(RegisterScreenTest, the_export_holds_every_matching_entry) {
    Db::Transaction tx(db());
    // 420 rows is above the 300 the list shows, so the file can differ from the list. The split of
    // 400 and 20 gives the later search a small, known result.
    for (int i = 0; i < 420; ++i)
        db().run("INSERT INTO fridge_log (business_id, log_date, session, unit, temp_c, status, checked_by) "
                 "VALUES (?, '2026-03-01', 'Morning', ?, 4.5, 'In range', 'W')",
                 {biz, i < 400 ? "Vaccines" : "Insulin"});
    // Committed before the screen is made, because the screen reads its list on a worker.
    tx.commit();
    RegisterScreen* s = shown("fridge");
    EXPECT_EQ(cards(s).size(), 300u);
    EXPECT_TRUE(s->findChild<QLabel*>("registerMore"));
    const QString out = QDir(root()).filePath("fridge.xlsx");
    // The answer to the save dialog has to be queued before exportAll(), which asks for the file
    // name.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, out});
    s->exportAll();
    // exportAll() returns while the work is still going on. The button stays off meanwhile, so a
    // second export cannot be started from it.
    EXPECT_TRUE(s->exportRunning());
    EXPECT_FALSE(s->findChild<QToolButton*>("registerExport")->isEnabled());
    waitForExport(s);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    XlsxReader reader(file.readAll());
    const auto rows = reader.rows(0);
    // One header row and 420 entries, not the 300 on screen.
    ASSERT_EQ(rows.size(), 421u);
    EXPECT_EQ(rows[0][0].text, "Date");
    // Row 1 is the first entry and column 3 is the temperature, after the date, the time of day
    // and the fridge name.
    EXPECT_EQ(rows[1][3].text, "4.5");
    EXPECT_TRUE(saveDialog->asked.back().proposed.endsWith("Fridge_Temperature.xlsx"));

    s->setSearch("insulin");
    const QString some = QDir(root()).filePath("insulin.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, some});
    // The export starts without waiting for the list to show the search result, so it has to
    // follow the search text and not the cards on screen. The file gets 20 entries and a header,
    // 21 rows.
    s->exportAll();
    waitForExport(s);
    QFile second(some);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(XlsxReader(second.readAll()).rows(0).size(), 21u);
}

TEST_F(RegisterScreenTest, alternatives_list_the_same_generic_in_stock) {
    const auto product = [&](const char* name, const char* meta, double stock, double price) {
        db().run("INSERT INTO products (business_id, productName, meta) VALUES (?, ?, ?)", {biz, name, meta});
        // Read before the stock row goes in, as that insert would change the last id.
        const int64_t id = db().lastInsertId();
        db().run("INSERT INTO stocks (business_id, product_id, productStock, sales_price) VALUES (?, ?, ?, ?)",
                 {biz, id, stock, price});
        return id;
    };
    const int64_t chosen = product("Panadol", R"({"generic_name":"Paracetamol"})", 10, 50);
    product("Calpol", R"({"generic_name":"Paracetamol"})", 5, 30);
    const int64_t lonely = product("Plain", "{}", 5, 30);
    auto* s = new AlternativesScreen(window.get());
    s->resize(900, 700);
    window->show();
    s->show();
    QApplication::processEvents();
    // Before a product is chosen there is no panel for one.
    EXPECT_FALSE(s->findChild<QWidget*>("alternativesChosen"));
    // choose() starts a read on a worker, so events are handled until it reports that it is done,
    // with kHungMs as the limit. The last pass over the queue lets the new rows appear before they
    // are counted.
    const auto chooseAndWait = [s](int64_t id) {
        s->choose(id);
        QElapsedTimer waited;
        waited.start();
        while (s->choosing() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(s->choosing());
        QApplication::processEvents();
    };
    chooseAndWait(chosen);
    EXPECT_TRUE(s->readOffUiThread());
    EXPECT_EQ(s->findChildren<QWidget*>("alternativesRow").size(), 1);
    // Choosing a product without a generic name has to replace the earlier result. Calpol must not
    // stay listed under a product it has nothing to do with.
    chooseAndWait(lonely);
    EXPECT_EQ(s->result().generic, "");
    EXPECT_TRUE(s->result().found.empty());
}

TEST_F(RegisterScreenTest, screenshots_in_both_palettes_with_long_names) {
    // Long names and a run of 400 letters without a break, which cannot be wrapped between words,
    // put the most strain on the layout.
    db().run("INSERT INTO prescriptions (business_id, rx_no, rx_date, patient_name, prescriber_name, items, status) "
             "VALUES (?, 'RX-2026-000123', '2026-03-09', 'Wanjiku Nyambura Kamau-Ochieng of the very long names', "
             "'Dr Abdirahman Mohamed Hassan-Kiprotich', ?, 'Dispensed')",
             {biz, std::string("Amoxicillin 500mg capsules, one three times a day for seven days x 21\n") +
                       std::string(400, 'x')});
    db().run("INSERT INTO refills (business_id, patient_name, phone, medicine, every_days, next_due, status) VALUES "
             "(?, 'Wanjiku Nyambura Kamau-Ochieng of the very long names', '0712000001', "
             "'Metformin 500mg and Glibenclamide 5mg tablets', 30, '2026-03-12', 'Active')",
             {biz});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    // save() does not create folders, so the folder beside the program's own has to exist before
    // the first picture.
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            for (const char* id : {"rx", "refills"}) {
                RegisterScreen* screen = shown(id);
                // Leaves the screen less than the full window size: 1180 x 720 becomes 924 x 598,
                // and 1440 x 900 becomes 1184 x 778. The file name still gives the window size.
                screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
                QApplication::processEvents();
                const QString name = QStringLiteral("register-%1-%2-%3x%4")
                                         .arg(id, dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                // Checks that a picture could be written. It is not compared with an earlier one,
                // so judging how it looks is left to a person.
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
                // The form is pictured at the one size, so once for each palette, and for
                // prescriptions alone.
                if (size.width() == 1180 && QLatin1String(id) == QLatin1String("rx")) {
                    // The form of a stored entry, as it opens.
                    answerNext([&](QDialog& d) {
                        d.show();
                        QApplication::processEvents();
                        EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-form.png")));
                        d.reject();
                    });
                    screen->open(screen->shown().rows.front());
                }
                // Two palettes, two sizes and two registers make eight screens. Each is deleted
                // after its picture so that they do not pile up in the window.
                delete screen;
            }
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
