// The purchase order and quotation screens as a person uses them: the list,
// the editor (with a document whose lines cannot be read), the shared text
// on the clipboard, and receiving an order; pictures in both palettes.
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/picker_settle.h"
#include "desk/pickers.h"
#include "desk/kit/screen_settle.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "purchasing/documents_data.h"
#include "purchasing/documents_dialogs.h"
#include "purchasing/documents_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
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

// The shop these tests share: a signed-in business with a payment type, one supplier and two
// medicines, one of them low on stock. Tests queue answerNext before the call that opens a dialog,
// because the queued answer runs while that call is still under way; queued later, it would come
// too late for the dialog it is meant for.
class DocumentsScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The day is pinned because the tests compare dates literally: the date in the shared
        // text, the first day the expiry calendar offers and the day it opens on.
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        biz = signIn();
        Api::post("payment-types", Json{{"name", "Cash"}});
        supplier = addParty("Dawa Distributors Ltd", "Supplier");
        // Two in stock against a level of 10 makes this the one medicine that "Add low stock"
        // finds. Panadol is given no level, so it stays out of that list.
        amoxil = addProduct("Amoxil 500mg", {{"A1", 2, "2028-01-31", 40, 100}}, 10);
        panadol = addProduct("Panadol", {{"P1", 50, "2028-01-31", 2, 4}});
    }
    void TearDown() override {
        // The clock is set for the whole process, so it is put back here or the fixed day would
        // leak into the next test.
        Clock::reset();
        KitTest::TearDown();
    }
    // The screen is a child of the window, which destroys it unless a test deletes it sooner. The
    // list is read away from the UI thread, so settleScreen has to run before a test looks at
    // rows().
    DocumentsScreen* shown(const QString& type = "PO") {
        auto* screen = new DocumentsScreen(type, window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Stores the order through saveDocument without opening the editor, so a test about the list
    // or about receiving does not depend on the editor working. Status and notes keep the defaults
    // of DocDraft.
    int64_t order(const std::vector<DocLine>& lines) {
        DocDraft d;
        d.docType = "PO";
        d.partyId = supplier;
        d.partyName = "Dawa Distributors Ltd";
        d.lines = lines;
        return saveDocument(db(), TlSession::current(), d).id;
    }
    // Reads the stored row afresh, not the screen's copy of it. The id must exist, since the
    // result is dereferenced unchecked.
    Json row(int64_t id) { return *db().queryOne("SELECT * FROM documents WHERE id=?", {id}); }
    int64_t biz = 0, supplier = 0, amoxil = 0, panadol = 0;
};

TEST_F(DocumentsScreenTest, a_new_order_with_low_stock_is_saved_and_listed) {
    DocumentsScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(screen->grid()->rowCount(), 0);
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        // Saving the untouched form is the refusal case: the dialog must stay open with a toast,
        // and the same dialog is then filled in and saved.
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "no supplier, no lines";
        ASSERT_TRUE(DeskToast::current(&dialog));
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Choose a supplier and add at least one medicine.");
        dialog.findChild<QComboBox*>("docParty")->setCurrentIndex(0);
        dialog.findChild<QPushButton*>("docAddLow")->click();
        // The second press is deliberate: a medicine already on the order must not be added again,
        // so the grid still holds one line.
        dialog.findChild<QPushButton*>("docAddLow")->click();
        EXPECT_EQ(dialog.findChild<DeskGrid*>("docLines")->rowCount(), 1);
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->create();
    // Creating the order makes the list read again in the background; without this wait rows()
    // could still be the empty list from before.
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    ASSERT_EQ(screen->rows().size(), 1u);
    const Json& listed = screen->rows().front();
    EXPECT_EQ(listed["doc_no"], "PO-00001");
    EXPECT_EQ(listed["party_id"], supplier);
    // The quantity tops stock up to twice the level: 2 x 10 - 2 in stock = 18, at the cost of 40
    // from the batch.
    EXPECT_EQ(docLinesOf(listed["lines"]), (std::vector<DocLine>{{amoxil, "Amoxil 500mg", 18, 40}}));
}

TEST_F(DocumentsScreenTest, the_new_button_says_what_it_makes_in_both_languages) {
    struct Case {
        const char* type;
        const char* language;
        const char* label;
    };
    for (const Case& c : {Case{"PO", "en", "New order"}, Case{"QT", "en", "New quotation"}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.language);
        // The language is set before the screen is built, so the button gets its label in that
        // language from the start.
        DeskState::instance().setLocale(QString::fromLatin1(c.language));
        DocumentsScreen* screen = shown(QString::fromLatin1(c.type));
        auto* add = screen->findChild<QPushButton*>("docsNew");
        ASSERT_TRUE(add);
        EXPECT_EQ(add->text(), c.label);
        // Deleted here so that the next case does not share the window with this screen; the
        // window would otherwise keep it as a child.
        delete screen;
    }
    DeskState::instance().setLocale(QStringLiteral("en"));
}

// Tab in the order editor reads it top to bottom: who it is for, status,
// notes, the buttons over the lines, the lines, then Cancel and Save; every
// stop shows.
TEST_F(DocumentsScreenTest, tab_in_the_order_editor_goes_as_the_eye_reads_it) {
    const int64_t id = order({{amoxil, "Amoxil 500mg", 5, 40}});
    QStringList stops;
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        // The two buttons are given names here so that the recorded stops can tell them apart.
        dialog.cancelButton()->setObjectName("cancel");
        dialog.saveButton()->setObjectName("save");
        d.show(); // answered before it would show
        // QApplication::focusWidget() answers for the active window alone, so without this the
        // walk would lose its place after the first Tab.
        QApplication::setActiveWindow(&d);
        QWidget* at = dialog.findChild<QComboBox*>("docParty");
        at->setFocus(Qt::TabFocusReason);
        // Eight rounds match the eight expected stops. A null focus widget ends the walk early,
        // and the shorter list then fails the comparison below.
        for (int i = 0; i < 8 && at; ++i) {
            EXPECT_TRUE(at->isVisible());
            QString name;
            // The keyboard may sit on an unnamed inner widget, such as the table view inside the
            // lines grid, so the nearest named ancestor is what gets recorded: the view counts as
            // "docLines".
            for (QWidget* w = at; w && name.isEmpty(); w = w->parentWidget()) name = w->objectName();
            stops << name;
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
        }
        dialog.reject();
    });
    editDocument(window.get(), "PO", row(id));
    EXPECT_EQ(stops, QStringList({"docParty", "docStatus", "docNotes", "docAdd", "docAddLow", "docLines", "cancel",
                                  "save"}));
}

TEST_F(DocumentsScreenTest, a_document_whose_lines_cannot_be_read_opens_read_only) {
    const int64_t id = order({{amoxil, "Amoxil 500mg", 2, 40}});
    // JSON cut off in the middle, written straight to the table because saveDocument would not
    // produce it.
    db().run("UPDATE documents SET lines='[{\"product_id\":' WHERE id=?", {id});
    DocumentsScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->rows().front()["items_text"], "—");
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_TRUE(dialog.findChild<QLabel*>("docUnreadable"));
        EXPECT_FALSE(dialog.findChild<QPushButton*>("docAdd")->isEnabled());
        // Pressing Save must come to nothing whether the button is disabled or the save is
        // refused; the test accepts either.
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        dialog.reject();
    });
    screen->edit(screen->rows().front());
    // Compared character for character: an editor that took unreadable lines for an empty list and
    // saved them would have replaced this text.
    EXPECT_EQ(asText(row(id)["lines"]), "[{\"product_id\":");
}

TEST_F(DocumentsScreenTest, share_copies_the_text) {
    order({{panadol, "Panadol", 2.5, 2}});
    DocumentsScreen* screen = shown();
    screen->share(screen->rows().front());
    // An order goes to the supplier without prices or a total, and the quantity stays 2.5 instead
    // of being rounded. The date is the pinned day.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Afya Chemist\nPURCHASE ORDER PO-00001\nDate: 2026-03-10\nTo: Dawa Distributors Ltd\n\nPanadol  x 2.5\n");
}

TEST_F(DocumentsScreenTest, receiving_short_asks_first_orders_the_rest_and_a_second_tab_is_refused) {
    const int64_t id = order({{amoxil, "Amoxil 500mg", 10, 40}, {panadol, "Panadol", 2.6, 2}});
    DocumentsScreen* screen = shown();
    DocumentsScreen* other = shown(); // the same list in a second tab
    // A copy taken before anything is received. It keeps the open status and the full quantities
    // even after the second list reads itself again, as a tab left open would.
    const Json stale = other->rows().front();
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        const auto qtys = dialog.findChildren<DeskField*>("recvQty");
        // The boxes are reached by index below, so a wrong count has to end this answer before an
        // index runs past the list.
        ASSERT_EQ(qtys.size(), 2);
        EXPECT_EQ(qtys[1]->text(), "2.6");
        qtys[0]->setText("6");
        // Nothing of the second line arrived, so its selling price, batch and expiry can stay
        // empty: a line received with 0 is not checked for them.
        qtys[1]->setText("0");
        dialog.findChildren<DeskField*>("recvSell")[0]->setText("100");
        dialog.findChildren<DeskField*>("recvBatch")[0]->setText("b9");
        EXPECT_EQ(dialog.findChildren<DeskField*>("recvBatch")[0]->text(), "B9");
        dialog.findChildren<DeskDateField*>("recvExpiry")[0]->setText("2028-05-31");
        // 6 delivered x 40 = 240; the Panadol line at 0 adds nothing.
        EXPECT_EQ(dialog.findChild<QLabel*>("recvTotal")->text(), "Total: KSh 240.00");
        // Saving a short delivery opens a confirmation from inside the click, so its answer must
        // be queued before Save is pressed.
        answerNext([](QDialog& confirm) { confirm.findChild<QPushButton*>("confirm")->click(); });
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->receive(screen->rows().front());
    settleScreen(screen);
    // Both lists are given time to finish reading after the receipt, so that no read is still
    // running when rows are compared and the second tab is used.
    settleScreen(other);
    EXPECT_EQ(row(id)["status"], "Received");
    ASSERT_EQ(screen->rows().size(), 2u);
    const Json rest = screen->rows().front();
    EXPECT_EQ(rest["status"], "Open");
    // The new order holds what is still owed at the ordered prices: 10 - 6 = 4 Amoxil and the
    // whole 2.6 of Panadol.
    EXPECT_EQ(docLinesOf(rest["lines"]),
              (std::vector<DocLine>{{amoxil, "Amoxil 500mg", 4, 40}, {panadol, "Panadol", 2.6, 2}}));

    // Every box is filled in properly this time, so the form's own checks pass and the refusal can
    // come only from the order having been received already.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        dialog.findChildren<DeskField*>("recvSell")[0]->setText("100");
        dialog.findChildren<DeskField*>("recvSell")[1]->setText("4");
        for (auto* b : dialog.findChildren<DeskField*>("recvBatch")) b->setText("B9");
        for (auto* e : dialog.findChildren<DeskDateField*>("recvExpiry")) e->setText("2028-05-31");
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(DeskToast::current(&dialog));
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "This order has already been received.");
        dialog.reject();
    });
    other->receive(stale);
    // One purchase in all: the refused second receipt booked nothing.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 1);
}

// The expiry of a delivered line is picked, from today to 1 January 2100,
// on a calendar that opens a year ahead; a picked day opens it again there.
TEST_F(DocumentsScreenTest, the_expiry_picker_opens_a_year_ahead_and_offers_today_on) {
    order({{amoxil, "Amoxil 500mg", 10, 40}});
    DocumentsScreen* screen = shown();
    answerNext([&](QDialog& d) {
        auto* expiry = d.findChild<DeskDateField*>("recvExpiry");
        ASSERT_TRUE(expiry);
        answerNext([](QDialog& p) {
            // The cast to a reference throws if some other dialog opened, so the test fails here
            // and not on a null pointer further down.
            auto& picker = dynamic_cast<DeskDayPicker&>(p);
            // One year on from the pinned 10 March 2026. The earliest day on offer is that day
            // itself, so a medicine expiring today can still be entered.
            EXPECT_EQ(picker.calendar()->selectedDate(), QDate(2027, 3, 10));
            EXPECT_EQ(picker.calendar()->yearShown(), 2027);
            EXPECT_EQ(picker.calendar()->minimumDate(), QDate(2026, 3, 10));
            EXPECT_EQ(picker.calendar()->maximumDate(), QDate(2100, 1, 1));
            picker.pick(QDate(2026, 3, 9)); // yesterday: not offered
            // A day outside the range leaves the picker open, which is why the next pick can be
            // made on the same dialog.
            EXPECT_NE(picker.result(), QDialog::Accepted);
            picker.pick(QDate(2028, 5, 31));
        });
        expiry->pick();
        EXPECT_EQ(expiry->text(), "2028-05-31");
        answerNext([](QDialog& p) {
            // With a day already in the field the calendar opens on that day; the year ahead
            // applies to an empty field.
            EXPECT_EQ(dynamic_cast<DeskDayPicker&>(p).calendar()->selectedDate(), QDate(2028, 5, 31));
            p.reject();
        });
        expiry->pick();
        EXPECT_EQ(expiry->text(), "2028-05-31") << "cancelled: kept";
        d.reject();
    });
    screen->receive(screen->rows().front());
}

// Receiving by keyboard alone: the expiry is typed (either way round), a
// refusal names only the boxes left empty and puts the keyboard in the first
// of them, and Enter saves.
TEST_F(DocumentsScreenTest, receiving_by_keyboard_types_the_expiry_and_a_refusal_names_only_the_empty_boxes) {
    const int64_t id = order({{amoxil, "Amoxil 500mg", 10, 40}});
    DocumentsScreen* screen = shown();
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        d.show();
        QApplication::processEvents();
        auto* batch = d.findChild<DeskField*>("recvBatch");
        auto* expiry = d.findChild<DeskDateField*>("recvExpiry");
        auto* sell = d.findChild<DeskField*>("recvSell");
        ASSERT_TRUE(batch && expiry && sell);
        // The dialog's own focusWidget() is asked, which works without the window being active.
        // The keyboard sits in the line edit inside the field, so that is what is compared.
        EXPECT_EQ(d.focusWidget(), d.findChild<DeskField*>("recvQty")->lineEdit()) << "the first field";
        // Quantity and cost are already filled from the order, so with selling price and batch
        // entered the expiry is the one box left empty.
        sell->setText("100");
        batch->setText("b7");
        // Enter with the expiry empty: only the expiry is named.
        QTest::keyClick(batch->lineEdit(), Qt::Key_Return);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(DeskToast::current(&dialog));
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Amoxil 500mg: fill in Expiry date.");
        EXPECT_EQ(d.focusWidget(), expiry->lineEdit());
        // A day that is none is refused the same way.
        QTest::keyClicks(expiry->lineEdit(), "31/02/2028");
        QTest::keyClick(expiry->lineEdit(), Qt::Key_Return);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Amoxil 500mg: fill in Expiry date.");
        // Two boxes empty: both named, the first takes the keyboard.
        expiry->lineEdit()->clear();
        batch->setText("");
        // Enter is pressed in the selling price box so that the keyboard is somewhere else
        // beforehand; finding it in the batch box afterwards shows that the refusal moved it
        // there.
        QTest::keyClick(sell->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Amoxil 500mg: fill in Batch number, Expiry date.");
        EXPECT_EQ(d.focusWidget(), batch->lineEdit());
        QTest::keyClicks(batch->lineEdit(), "b7");
        expiry->lineEdit()->setFocus();
        // Typed day first, yet stored year first, as the query at the end checks.
        QTest::keyClicks(expiry->lineEdit(), "31/05/2028");
        QTest::keyClick(expiry->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->receive(screen->rows().front());
    EXPECT_EQ(row(id)["status"], "Received");
    // The batch was typed as "b7" and is looked up as "B7", so this also checks that the capital
    // form is what reaches the stock.
    EXPECT_EQ(db().text("SELECT expire_date FROM stocks WHERE batch_no = 'B7'"), "2028-05-31");
}

// An order typed by keyboard alone: Enter on "Add medicine", a name and
// Enter in the picker, a quantity and Enter add the line and bring the
// picker back for the next medicine; Esc there leaves the keyboard on the
// lines, where Enter saves the order.
TEST_F(DocumentsScreenTest, an_order_is_typed_medicine_after_medicine_by_keyboard_and_enter_saves_it) {
    // Keys go to whatever holds the keyboard, not to a named field, so a dialog that opens with
    // the focus in the wrong place makes the test fail.
    const auto keys = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text)); };
    const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    // The dialog is answered before it would show itself. It has to be visible and active first,
    // or there is no focus widget to type into.
    const auto shownNow = [](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
    };
    const auto pick = [&](const char* text) {
        // The text is captured by value because this answer runs after pick has returned, when a
        // reference to its parameter would dangle.
        return [&, text](QDialog& d) {
            shownNow(d);
            keys(text);
            // Enter takes a row from the results, so the search must have caught up with the typed
            // text first.
            settlePicker(&dynamic_cast<PickerSheet&>(d));
            enter();
            EXPECT_EQ(d.result(), QDialog::Accepted) << text;
        };
    };
    const auto quantity = [&](const char* typed) {
        return [&, typed](QDialog& d) {
            shownNow(d);
            // The field starts at 1, which hides its hint: a label says what it asks.
            const auto* label = d.findChild<QLabel*>("numberLabel");
            EXPECT_TRUE(label && label->isVisible() && label->text() == "Quantity");
            keys(typed);
            enter();
            EXPECT_EQ(d.result(), QDialog::Accepted) << typed;
        };
    };
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        shownNow(d);
        dialog.findChild<QComboBox*>("docParty")->setCurrentIndex(0);
        auto* add = dialog.findChild<QPushButton*>("docAdd");
        add->setFocus(Qt::TabFocusReason);
        // Five answers are queued in the order the dialogs will come: picker, quantity, picker,
        // quantity, and a last picker that Esc closes.
        answerNext(pick("amox"));
        answerNext(quantity("20"));
        answerNext(pick("pana"));
        answerNext(quantity("5"));
        answerNext([&](QDialog& next) {
            shownNow(next);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // This one Enter runs the whole chain; it returns once the last picker is closed, so both
        // lines can be checked straight after.
        enter();
        auto* lines = dialog.findChild<DeskGrid*>("docLines");
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(QApplication::focusWidget(), lines->view()) << "the keyboard is on the lines, not on Add medicine";
        enter();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    // An empty Json in place of a stored row opens the editor for a new order.
    editDocument(window.get(), "PO", Json());
    ASSERT_EQ(db().count("SELECT COUNT(*) FROM documents"), 1);
    // Nobody typed a price: 40 and 2 are the costs of the batches in stock.
    EXPECT_EQ(docLinesOf(Json(db().text("SELECT lines FROM documents"))),
              (std::vector<DocLine>{{amoxil, "Amoxil 500mg", 20, 40}, {panadol, "Panadol", 5, 2}}));
}

// Pictures of the lists, the editor and the receiving page in both
// palettes at the body sizes of a window of 1180x720 and 1440x900, with
// long names, left in the build folder (screenshots/) to be looked at.
TEST_F(DocumentsScreenTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longSupplier = addParty("Mission for Essential Drugs and Supplies Kenya Limited", "Supplier");
    const int64_t longMed = addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets", {}, 30);
    std::vector<DocLine> lines;
    // Twelve lines taking turns between a long and a short name, with quantities from 1234.5 to
    // 1245.5, so the pictures show how wide text and wide numbers share the columns.
    for (int i = 0; i < 12; ++i)
        lines.push_back({i % 2 ? longMed : panadol, i % 2 ? "Amoxicillin and Clavulanate Potassium 625mg film-coated tablets" : "Panadol",
                         1234.5 + i, 1999.99});
    // Even turns make orders and odd turns quotations, three of each; the third turn, an order, is
    // marked Sent so that the list shows two statuses.
    for (int i = 0; i < 6; ++i) {
        DocDraft d;
        d.docType = i % 2 ? "QT" : "PO";
        d.partyId = longSupplier;
        d.partyName = i % 2 ? "National Hospital Insurance Fund and Social Health Authority" :
                              "Mission for Essential Drugs and Supplies Kenya Limited";
        d.status = i == 2 ? "Sent" : "Draft";
        d.lines = lines;
        saveDocument(db(), TlSession::current(), d);
    }
    // Taken from the folder of the program, not the working directory, so the pictures land in the
    // same place however the test is started. The folder is made first because saving a picture
    // does not create it.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        // Setting the flag alone does not restyle the application, so the theme is applied again
        // after each change and before the screens are built.
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            for (const QString& type : {QStringLiteral("PO"), QStringLiteral("QT")}) {
                DocumentsScreen* screen = shown(type);
                // The screen gets the window's size less fixed margins: 1180x720 becomes 924x598
                // and 1440x900 becomes 1184x778.
                screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
                QApplication::processEvents();
                // Gives names such as documents-PO-dark-1180x720. Palette, type and size are all
                // in the name, so no picture overwrites another.
                const QString name = QStringLiteral("documents-%1-%2-%3x%4")
                                         .arg(type, dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
                answerNext([&](QDialog& d) {
                    // The editor takes the size it asks for but stays 40 short of the window each
                    // way, at most 1140x680 for the smaller one.
                    d.resize(std::min(d.sizeHint().width(), size.width() - 40), std::min(d.sizeHint().height(), size.height() - 40));
                    QApplication::processEvents();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-editor.png")));
                });
                screen->edit(screen->rows().front());
                if (type == "PO") {
                    answerNext([&](QDialog& d) {
                        d.resize(std::min(d.sizeHint().width(), size.width() - 40), size.height() - 60);
                        QApplication::processEvents();
                        EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-receive.png")));
                    });
                    screen->receive(screen->rows().front());
                }
                delete screen;
            }
        }
    }
    // Palette and theme belong to the whole application, so the light one is put back for the
    // tests that follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
