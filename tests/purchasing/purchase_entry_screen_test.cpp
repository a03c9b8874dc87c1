// The New Purchase page as a person uses it, against the real in-process
// store: a supplier invoice typed in and posted, with the batches, the
// supplier's balance, the shop's cash and the file checked after; the
// refusals that send nothing; the expiry question; 200 lines; pictures.
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/toast.h"
#include "desk/state.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "purchasing/purchase_entry_parts.h"
#include "purchasing/purchase_entry_screen.h"
#include "store/api.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class PurchaseEntryScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        amoxil = addProduct("Amoxil 500mg", {{"A1", 20, "2027-06-30", 90, 120}});
        panadol = addProduct("Panadol Extra", {});
        dawa = addParty("Dawa Ltd", "Supplier", "0711000111");
        medi = addParty("Medi Suppliers", "Supplier", "0722000222");
    }
    PurchaseEntryScreen* shown(QSize size = {1180, 720}) {
        auto* screen = new PurchaseEntryScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::setActiveWindow(window.get()); // focus and Tab need an active window
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    static Json supplierNamed(PurchaseEntryScreen& s, const QString& name) {
        for (const Json& r : s.supplierChoices(name)) return r;
        ADD_FAILURE() << "no supplier " << name.toStdString();
        return Json();
    }
    static Json medicineNamed(PurchaseEntryScreen& s, const QString& text) {
        const auto rows = s.medicineChoices(text);
        if (rows.empty()) ADD_FAILURE() << "no medicine " << text.toStdString();
        return rows.empty() ? Json() : rows.front();
    }
    // The boxes of line `i` on the page.
    static QLineEdit* lineBox(PurchaseEntryScreen& s, int i, const char* name) {
        const auto rows = s.findChildren<QWidget*>("purchaseLine");
        if (i >= rows.size()) return nullptr;
        return rows[i]->findChild<QLineEdit*>(name);
    }
    double shopCash() { return db().number("SELECT remainingShopBalance FROM businesses WHERE id=?", {biz}); }
    double due(int64_t party) { return db().number("SELECT due FROM parties WHERE id=?", {party}); }
    QString toastText() {
        DeskToast* t = toast();
        return t ? t->message() : QString();
    }

    int64_t biz = 0, cash = 0, amoxil = 0, panadol = 0, dawa = 0, medi = 0;
};

TEST_F(PurchaseEntryScreenTest, an_invoice_typed_in_fills_the_batches_the_supplier_balance_and_the_cash) {
    const double cashBefore = shopCash();
    PurchaseEntryScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    screen->chooseSupplier(supplierNamed(*screen, "dawa"));
    screen->addLine(medicineNamed(*screen, "Amox"));
    screen->addLine(medicineNamed(*screen, "Panadol"));
    // The first line starts from the newest batch's prices.
    EXPECT_EQ(lineBox(*screen, 0, "lineCost")->text(), "90");
    EXPECT_EQ(lineBox(*screen, 0, "lineSell")->text(), "120");
    // Amoxil: the same batch again, 10 + 2 bonus at 120.
    QTest::keyClicks(lineBox(*screen, 0, "lineBatch"), "A1");
    QTest::keyClicks(lineBox(*screen, 0, "lineExpiry"), "2028-01-31");
    lineBox(*screen, 0, "lineQty")->setText("10");
    lineBox(*screen, 0, "lineBonus")->setText("2");
    lineBox(*screen, 0, "lineCost")->setText("120");
    lineBox(*screen, 0, "lineSell")->setText("133");
    // Panadol: a new batch without a price: the markup fills it.
    QTest::keyClicks(lineBox(*screen, 1, "lineBatch"), "P9");
    QTest::keyClicks(lineBox(*screen, 1, "lineExpiry"), "2027-09-30");
    lineBox(*screen, 1, "lineQty")->setText("4");
    QTest::keyClicks(lineBox(*screen, 1, "lineCost"), "100.5");
    EXPECT_EQ(lineBox(*screen, 1, "lineSell")->text(), "134");
    const auto margins = screen->findChildren<QLabel*>("lineMargin");
    EXPECT_TRUE(std::any_of(margins.begin(), margins.end(), [](QLabel* l) {
        return l->text() == QString::fromUtf8("Margin 25% · real cost 100.00");
    }));
    screen->findChild<DeskField*>("purchasePaid")->setText("1000");
    // Items 1,200 + 402 = 1,602; 1,000 paid; 602 on account.
    EXPECT_EQ(screen->findChild<QLabel*>("purchaseTotal")->text(), "Total KSh 1,602.00");
    EXPECT_EQ(screen->findChild<QLabel*>("purchaseOnAccount")->text(), "KSh 602.00 on supplier account");
    screen->findChild<DeskField*>("purchaseInvoice")->setText(" INV-778 ");

    screen->findChild<QPushButton*>("purchaseSave")->click();
    EXPECT_EQ(toastText(), "Purchase P-00001 saved. Stock is updated.");
    EXPECT_TRUE(screen->form().lines.empty());
    EXPECT_FALSE(screen->form().supplier);
    EXPECT_EQ(screen->findChild<QLineEdit*>("purchaseSupplier")->text(), "");

    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=? AND batch_no='A1'", {amoxil}), 32);
    EXPECT_EQ(db().number("SELECT purchase_with_tax FROM stocks WHERE product_id=? AND batch_no='A1'", {amoxil}), 100);
    EXPECT_EQ(db().number("SELECT sales_price FROM stocks WHERE product_id=? AND batch_no='A1'", {amoxil}), 133);
    EXPECT_EQ(db().text("SELECT expire_date FROM stocks WHERE product_id=? AND batch_no='A1'", {amoxil}), "2028-01-31");
    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=? AND batch_no='P9'", {panadol}), 4);
    EXPECT_EQ(db().number("SELECT sales_price FROM stocks WHERE product_id=? AND batch_no='P9'", {panadol}), 134);
    EXPECT_EQ(db().text("SELECT note FROM purchases"), "Supplier invoice INV-778");
    EXPECT_EQ(db().number("SELECT totalAmount FROM purchases"), 1602);
    EXPECT_EQ(due(dawa), 602);
    EXPECT_EQ(due(medi), 0);
    EXPECT_NEAR(shopCash(), cashBefore - 1000, 1e-9);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
    delete screen;
}

// Each refusal is one red toast and sends nothing.
TEST_F(PurchaseEntryScreenTest, refusals_send_nothing) {
    struct Case {
        const char* what;
        std::function<void(PurchaseEntryScreen&)> change;
        const char* message;
        const char* box = nullptr; // the line's box that takes the focus
        int line = 0;
    };
    const Case cases[] = {
        {"typed over the chosen supplier without choosing",
         [](PurchaseEntryScreen& s) {
             QLineEdit* box = s.findChild<QLineEdit*>("purchaseSupplier");
             box->setFocus();
             box->selectAll();
             QTest::keyClicks(box, "Medi");
         },
         "Choose the supplier."},
        {"cost 1.2.3", [](PurchaseEntryScreen& s) { lineBox(s, 0, "lineCost")->setText("1.2.3"); },
         "Amoxil 500mg: \"1.2.3\" in Cost each is not a number.", "lineCost"},
        {"paid 1.2.3", [](PurchaseEntryScreen& s) { s.findChild<DeskField*>("purchasePaid")->setText("1.2.3"); },
         "\"1.2.3\" in Amount paid now is not a number."},
        {"no selling price", [](PurchaseEntryScreen& s) { lineBox(s, 0, "lineSell")->setText(""); },
         "Amoxil 500mg: enter the selling price."},
        {"expiry 2027-13-01", [](PurchaseEntryScreen& s) { lineBox(s, 0, "lineExpiry")->setText("2027-13-01"); },
         "Amoxil 500mg: type the expiry as YYYY-MM-DD.", "lineExpiry"},
        {"no batch", [](PurchaseEntryScreen& s) { lineBox(s, 0, "lineBatch")->setText(""); },
         "Amoxil 500mg: enter the batch number.", "lineBatch"},
        {"no expiry", [](PurchaseEntryScreen& s) { lineBox(s, 0, "lineExpiry")->setText(""); },
         "Amoxil 500mg: type the expiry as YYYY-MM-DD.", "lineExpiry"},
        {"the same medicine again, without its batch",
         [](PurchaseEntryScreen& s) { s.addLine(medicineNamed(s, "Amox")); },
         "Amoxil 500mg (line 2): enter the batch number.", "lineBatch", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PurchaseEntryScreen* screen = shown();
        screen->chooseSupplier(supplierNamed(*screen, "Dawa"));
        screen->addLine(medicineNamed(*screen, "Amox"));
        lineBox(*screen, 0, "lineBatch")->setText("A1");
        lineBox(*screen, 0, "lineExpiry")->setText("2027-06-30");
        c.change(*screen);
        const size_t lines = screen->form().lines.size();
        screen->save();
        ASSERT_TRUE(toast());
        EXPECT_TRUE(toast()->isError());
        EXPECT_EQ(toastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(screen->form().lines.size(), lines) << "the form keeps everything";
        if (c.box) {
            EXPECT_EQ(QApplication::focusWidget(), lineBox(*screen, c.line, c.box)) << "the box to put right";
        }
        delete screen;
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 0);
    EXPECT_EQ(due(dawa), 0);
    EXPECT_EQ(due(medi), 0);
    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=?", {amoxil}), 20);
}

TEST_F(PurchaseEntryScreenTest, only_an_expiry_before_today_asks_before_receiving) {
    PurchaseEntryScreen* screen = shown();
    screen->chooseSupplier(supplierNamed(*screen, "Dawa"));
    screen->addLine(medicineNamed(*screen, "Amox"));
    // Today (the fixed clock's 10 March 2026) still sells: no question.
    lineBox(*screen, 0, "lineBatch")->setText("A1");
    lineBox(*screen, 0, "lineExpiry")->setText("2026-03-10");
    screen->save();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 1);
    screen->chooseSupplier(supplierNamed(*screen, "Dawa"));
    screen->addLine(medicineNamed(*screen, "Amox"));
    lineBox(*screen, 0, "lineBatch")->setText("A1");
    lineBox(*screen, 0, "lineExpiry")->setText("2026-03-09");
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Amoxil 500mg is already expired");
        d.reject();
    });
    screen->save();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 1) << "declined: nothing sent";
    EXPECT_EQ(screen->form().lines.size(), 1u);
    delete screen;
}

TEST_F(PurchaseEntryScreenTest, the_day_is_picked_up_to_today_and_sent_with_the_hour_of_saving) {
    PurchaseEntryScreen* screen = shown();
    answerNext([](QDialog& d) {
        auto& picker = dynamic_cast<DeskDayPicker&>(d);
        picker.pick(QDate(2026, 3, 11)); // tomorrow: not offered
        EXPECT_NE(picker.result(), QDialog::Accepted);
        picker.pick(QDate(2026, 2, 27));
    });
    screen->findChild<QPushButton*>("purchaseDate")->click();
    EXPECT_EQ(screen->findChild<QPushButton*>("purchaseDate")->text(), "27 Feb 2026");
    screen->chooseSupplier(supplierNamed(*screen, "Dawa"));
    screen->addLine(medicineNamed(*screen, "Amox"));
    lineBox(*screen, 0, "lineBatch")->setText("A1");
    lineBox(*screen, 0, "lineExpiry")->setText("2027-06-30");
    // Ctrl+Enter anywhere on the page saves.
    QTest::keyClick(lineBox(*screen, 0, "lineQty"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(db().text("SELECT purchaseDate FROM purchases"), "2026-02-27 09:30:00");
    EXPECT_EQ(screen->findChild<QPushButton*>("purchaseDate")->text(), "27 Feb 2026") << "the day stays";
    delete screen;
}

// The day picker answers the keyboard as every dialog does: the arrows move
// the day shown, Enter chooses it, Esc keeps the day the form had.
TEST_F(PurchaseEntryScreenTest, the_day_picker_chooses_with_enter_and_esc_keeps_the_day) {
    PurchaseEntryScreen* screen = shown();
    auto* date = screen->findChild<QPushButton*>("purchaseDate");
    const QString today = date->text();
    struct Case {
        const char* name;
        std::vector<int> keys;
        QString shown;
    };
    const Case cases[] = {
        {"Left, then Esc", {Qt::Key_Left, Qt::Key_Escape}, today},
        {"Left, then Enter", {Qt::Key_Left, Qt::Key_Return}, "09 Mar 2026"},
        {"Enter at once", {Qt::Key_Return}, "09 Mar 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerNext([&c](QDialog& d) {
            d.show();
            QApplication::processEvents();
            for (int key : c.keys) {
                QWidget* focused = QApplication::focusWidget();
                press(focused && d.isAncestorOf(focused)
                          ? focused
                          : d.findChild<QCalendarWidget*>()->findChild<QAbstractItemView*>(),
                      key);
                QApplication::processEvents();
            }
        });
        date->click();
        EXPECT_EQ(date->text(), c.shown);
    }
    delete screen;
}

TEST_F(PurchaseEntryScreenTest, two_hundred_lines_post_as_one_purchase) {
    PurchaseEntryScreen* screen = shown();
    screen->chooseSupplier(supplierNamed(*screen, "Medi"));
    const Json row = medicineNamed(*screen, "Panadol");
    for (int i = 0; i < 200; ++i) screen->addLine(row);
    const auto rows = screen->findChildren<QWidget*>("purchaseLine");
    ASSERT_EQ(rows.size(), 200);
    for (int i = 0; i < 200; ++i) {
        lineBox(*screen, i, "lineBatch")->setText(QStringLiteral("B%1").arg(i % 10));
        lineBox(*screen, i, "lineExpiry")->setText("2028-01-31");
        lineBox(*screen, i, "lineCost")->setText("10");
    }
    screen->removeLine(199);
    QApplication::processEvents();
    screen->save();
    EXPECT_EQ(toastText(), "Purchase P-00001 saved. Stock is updated.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchase_details"), 199);
    EXPECT_EQ(db().number("SELECT SUM(productStock) FROM stocks WHERE product_id=?", {panadol}), 199);
    EXPECT_EQ(due(medi), 1990);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
    delete screen;
}

TEST_F(PurchaseEntryScreenTest, a_new_supplier_from_the_page_is_chosen) {
    PurchaseEntryScreen* screen = shown();
    answerNext([](QDialog& d) {
        auto& dialog = dynamic_cast<DeskFormDialog&>(d);
        EXPECT_EQ(dialog.windowTitle(), "New supplier");
        dialog.findChild<DeskField*>("newSupplierName")->setText("Kenya Pharma Distributors");
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "no phone";
        dialog.findChild<DeskField*>("newSupplierPhone")->setText("0733000333");
        dialog.saveButton()->click();
    });
    screen->newSupplier();
    settleScreen(screen); // chosen once the suppliers are read again on a worker
    EXPECT_TRUE(screen->readOffUiThread());
    ASSERT_TRUE(screen->form().supplier);
    EXPECT_EQ((*screen->form().supplier)["name"], "Kenya Pharma Distributors");
    EXPECT_EQ(screen->findChild<QLineEdit*>("purchaseSupplier")->text(), "Kenya Pharma Distributors");
    delete screen;
}

// A name typed in the supplier box that found nobody is the new supplier's:
// the new-supplier window opens with it.
TEST_F(PurchaseEntryScreenTest, a_new_supplier_opened_from_the_search_keeps_the_typed_name) {
    PurchaseEntryScreen* screen = shown();
    auto* box = screen->findChild<QLineEdit*>("purchaseSupplier");
    box->setFocus();
    QTest::keyClicks(box, "Kenya Pharma");
    QString named;
    answerNext([&](QDialog& d) {
        named = d.findChild<DeskField*>("newSupplierName")->text();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    screen->findChild<QToolButton*>("purchaseNewSupplier")->click();
    EXPECT_EQ(named, "Kenya Pharma");
    delete screen;
}

// The name a Tab stop is known by: its own, or that of the field around it.
QString stopName(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (!w->objectName().isEmpty()) return w->objectName();
    return {};
}

// Picked from the medicine box's list with the keyboard, as a person does.
void pickByKeys(PurchaseEntryScreen& s, const QString& typed) {
    QLineEdit* box = s.findChild<QLineEdit*>("purchaseMedicine");
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(box, typed);
    QCompleter* list = box->completer() ? box->completer() : box->findChild<QCompleter*>();
    ASSERT_TRUE(list);
    // Each key's search is read on a worker; the list shows when it lands.
    QElapsedTimer waited;
    waited.start();
    while ((s.searchingMedicines() || !list->popup()->isVisible()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(list->popup()->isVisible()) << "the list of medicines shows";
    QTest::keyClick(list->popup(), Qt::Key_Down);
    QTest::keyClick(list->popup(), Qt::Key_Return);
    QApplication::processEvents(); // the line is added once the list is done
    // The list was a window of its own: the page's window is active again.
    QApplication::setActiveWindow(s.window());
    ASSERT_EQ(QApplication::focusWidget(), box) << "the focus stays in the box";
}

// The medicine box searches on a worker: the list shows the newest text's
// medicines only, and a search that lands after the page was built anew (a
// data tick) touches nothing of the old page.
TEST_F(PurchaseEntryScreenTest, the_medicine_box_lists_the_newest_search_read_on_a_worker) {
    PurchaseEntryScreen* screen = shown();
    const auto offered = [&] {
        QElapsedTimer waited;
        waited.start();
        while (screen->searchingMedicines() && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(screen->searchingMedicines());
        QApplication::processEvents();
        QStringList names;
        QLineEdit* box = screen->findChild<QLineEdit*>("purchaseMedicine");
        QCompleter* list = box->completer() ? box->completer() : box->findChild<QCompleter*>();
        for (int i = 0; list && i < list->model()->rowCount(); ++i)
            names << list->model()->index(i, 0).data().toString().section(QStringLiteral("  ·  "), 0, 0);
        return names;
    };
    QLineEdit* box = screen->findChild<QLineEdit*>("purchaseMedicine");
    box->setFocus(Qt::OtherFocusReason);
    // Typed one after the other without waiting: only the last text lists.
    QTest::keyClicks(box, "Amox");
    box->selectAll();
    QTest::keyClicks(box, "Panad");
    EXPECT_EQ(offered(), QStringList{"Panadol Extra"});
    // One letter reads nothing and lists nothing.
    box->selectAll();
    QTest::keyClicks(box, "A");
    EXPECT_FALSE(screen->searchingMedicines());
    EXPECT_TRUE(offered().isEmpty());

    // A search on its way while a write's data tick builds the page anew.
    box = screen->findChild<QLineEdit*>("purchaseMedicine");
    QTest::keyClicks(box, "mo");
    DeskState::instance().touch();
    settleScreen(screen);
    QElapsedTimer waited;
    waited.start();
    while (screen->searchingMedicines() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    EXPECT_EQ(screen->status(), DeskScreen::Status::shown);
    delete screen;
}

// A code scanned with its Enter before the search has answered: the line is
// added when the answer lands, once; Enter on an answer already shown (its
// list closed with Esc) adds at once.
TEST_F(PurchaseEntryScreenTest, enter_before_the_search_answers_adds_the_medicine_when_it_lands) {
    PurchaseEntryScreen* screen = shown();
    QLineEdit* box = screen->findChild<QLineEdit*>("purchaseMedicine");
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(box, "Panad");
    QTest::keyClick(box, Qt::Key_Return);
    const auto answered = [&] {
        QElapsedTimer waited;
        waited.start();
        while (screen->searchingMedicines() && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    answered();
    ASSERT_EQ(screen->form().lines.size(), 1u);
    EXPECT_EQ(screen->form().lines[0].name, "Panadol Extra");

    box = screen->findChild<QLineEdit*>("purchaseMedicine");
    box->setFocus(Qt::OtherFocusReason);
    box->clear();
    QTest::keyClicks(box, "Amox");
    answered();
    QCompleter* list = box->completer() ? box->completer() : box->findChild<QCompleter*>();
    ASSERT_TRUE(list);
    list->popup()->hide();
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(screen->form().lines.size(), 2u);
    delete screen;
}

// A scanner types on while the list of an earlier, shorter text is open:
// Enter takes the first medicine of the whole code typed, never a row of the
// list that answered the first letters.
TEST_F(PurchaseEntryScreenTest, enter_over_the_list_of_a_shorter_text_adds_the_medicine_of_the_whole_text) {
    addProduct("Panadeine Forte", {});
    PurchaseEntryScreen* screen = shown();
    QLineEdit* box = screen->findChild<QLineEdit*>("purchaseMedicine");
    box->setFocus(Qt::OtherFocusReason);
    QCompleter* list = box->completer() ? box->completer() : box->findChild<QCompleter*>();
    ASSERT_TRUE(list);
    QTest::keyClicks(box, "Pan");
    QElapsedTimer waited;
    waited.start();
    while ((screen->searchingMedicines() || !list->popup()->isVisible()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(list->popup()->isVisible());
    ASSERT_EQ(list->model()->rowCount(), 2);
    // The list has the keyboard, as it does on screen; the rest of the code
    // and its Enter come before the longer text's answer.
    for (const QChar ch : QStringLiteral("adol"))
        QTest::keyClick(list->popup(), ch.toLatin1());
    QTest::keyClick(list->popup(), Qt::Key_Return);
    waited.restart();
    while ((screen->searchingMedicines() || screen->form().lines.empty()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_EQ(screen->form().lines.size(), 1u);
    EXPECT_EQ(screen->form().lines[0].name, "Panadol Extra");
    delete screen;
}

// Tab after a pick goes through the picked line's boxes, then the footer's
// totals; every stop shows. The boxes typed in by Tab alone hold what was
// typed, and Ctrl+Enter saves them.
TEST_F(PurchaseEntryScreenTest, tab_after_picking_goes_through_the_picked_line_before_the_totals) {
    PurchaseEntryScreen* screen = shown();
    screen->chooseSupplier(supplierNamed(*screen, "Dawa"));
    screen->addLine(medicineNamed(*screen, "Panadol")); // a line already there
    pickByKeys(*screen, "Amox");
    ASSERT_EQ(screen->form().lines.size(), 2u);
    const auto rows = screen->findChildren<QWidget*>("purchaseLine");
    QStringList stops;
    QWidget* at = QApplication::focusWidget();
    for (int i = 0; i < 12 && at; ++i) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        ASSERT_TRUE(at);
        EXPECT_TRUE(at->isVisible()) << stopName(at).toStdString();
        EXPECT_FALSE(at->size().isEmpty()) << stopName(at).toStdString();
        if (i < 8) {
            EXPECT_TRUE(rows[1]->isAncestorOf(at)) << "a box of the picked line: " << stopName(at).toStdString();
        }
        stops << stopName(at);
    }
    EXPECT_EQ(stops, QStringList({"lineBatch", "lineExpiry", "lineQty", "lineBonus", "lineCost", "lineSell",
                                  "lineWholesale", "lineRemove", "purchaseDiscount", "purchasePaid",
                                  "purchasePaidInFull", "purchasePaidBy"}));

    // As the report had it: Tab batch Tab expiry Tab qty, then Ctrl+Enter.
    lineBox(*screen, 0, "lineBatch")->setText("P1");
    lineBox(*screen, 0, "lineExpiry")->setText("2027-09-30");
    lineBox(*screen, 0, "lineCost")->setText("10");
    lineBox(*screen, 0, "lineSell")->setText("15");
    QLineEdit* box = screen->findChild<QLineEdit*>("purchaseMedicine");
    box->setFocus(Qt::OtherFocusReason);
    for (const char* typed : {"B7", "2026-12-01", "5"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QLineEdit* into = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(into);
        into->selectAll();
        QTest::keyClicks(into, typed);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(toastText(), "Purchase P-00001 saved. Stock is updated.");
    EXPECT_EQ(db().number("SELECT discountAmount FROM purchases"), 0);
    EXPECT_EQ(db().text("SELECT expire_date FROM stocks WHERE product_id=? AND batch_no='B7'", {amoxil}), "2026-12-01");
    EXPECT_EQ(db().number("SELECT productStock FROM stocks WHERE product_id=? AND batch_no='B7'", {amoxil}), 5);
    // The form starts afresh for the next invoice with the keyboard at its
    // supplier: the box that had it went with the old form.
    // (The window's own focus: the toast may leave no window active here.)
    settleScreen(screen);
    QApplication::processEvents();
    QWidget* focused = window->focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), "purchaseSupplier");
    EXPECT_TRUE(screen->isAncestorOf(focused));
    delete screen;
}

// F6 (or any road to the page) puts the keyboard in the supplier box, where
// an invoice starts, not in the title row's markup.
TEST_F(PurchaseEntryScreenTest, a_new_purchase_starts_at_the_supplier) {
    PurchaseEntryScreen* screen = shown();
    screen->focusFirstField();
    QApplication::processEvents();
    QWidget* focused = window->focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), "purchaseSupplier");
    QTest::keyClicks(focused, "Dawa");
    EXPECT_EQ(screen->findChild<DeskField*>("purchaseMarkup")->text(), "33") << "the markup stays as it was";
    delete screen;
}

// A discount above the items would record the purchase at 0: asked first.
TEST_F(PurchaseEntryScreenTest, a_discount_above_the_items_is_asked_about_before_saving) {
    PurchaseEntryScreen* screen = shown();
    screen->chooseSupplier(supplierNamed(*screen, "Dawa"));
    screen->addLine(medicineNamed(*screen, "Amox")); // 1 at 90
    lineBox(*screen, 0, "lineBatch")->setText("A1");
    lineBox(*screen, 0, "lineExpiry")->setText("2027-06-30");
    screen->findChild<DeskField*>("purchaseDiscount")->setText("20261201");
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "The discount is more than the items");
        d.reject();
    });
    screen->save();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 0) << "declined: nothing sent";
    EXPECT_EQ(screen->form().lines.size(), 1u);
    answerNext([](QDialog& d) { d.accept(); });
    screen->save();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 1);
    EXPECT_EQ(db().number("SELECT totalAmount FROM purchases"), 0);
    EXPECT_EQ(db().number("SELECT discountAmount FROM purchases"), 20261201) << "as typed";
    delete screen;
}

// The number boxes keep every key typed; a text that is no number wears the
// error look and is told once, when it turns wrong, not at each later key.
// What stays put under the pointer while a line is typed: "Discount" does
// not slide sideways as the items' sum grows from nothing to twelve figures,
// at either window size and in either language; the expiry box shows its
// hint whole.
TEST_F(PurchaseEntryScreenTest, discount_stays_put_as_the_items_grow_and_the_expiry_hint_reads_whole) {
    for (const bool swahili : {false, true})
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            SCOPED_TRACE((swahili ? "sw " : "en ") + std::to_string(size.width()));
            DeskState::instance().setLocale(swahili ? QStringLiteral("sw") : QStringLiteral("en"));
            PurchaseEntryScreen* screen = shown(size);
            auto* discount = screen->findChild<DeskField*>("purchaseDiscount");
            auto* items = screen->findChild<QLabel*>("purchaseItems");
            ASSERT_TRUE(discount && items);
            const auto discountX = [&] { return discount->mapTo(screen, QPoint(0, 0)).x(); };
            const int empty = discountX();
            screen->addLine(medicineNamed(*screen, "Amox"));
            QLineEdit* expiry = lineBox(*screen, 0, "lineExpiry");
            ASSERT_TRUE(expiry);
            expiry->clear();
            QApplication::processEvents();
            EXPECT_GE(expiry->width(), expiry->fontMetrics().horizontalAdvance(expiry->placeholderText()) + 24)
                << "the hint whole";
            for (const char* cost : {"5", "9999", "9999999"}) {
                lineBox(*screen, 0, "lineQty")->setText(QStringLiteral("100000"));
                lineBox(*screen, 0, "lineCost")->setText(QLatin1String(cost));
                QApplication::processEvents();
                EXPECT_EQ(discountX(), empty) << cost << ": " << items->text().toStdString();
                EXPECT_GE(items->width(), items->fontMetrics().horizontalAdvance(items->text())) << "the sum whole";
            }
            // The line's amount widened for its figure, and its heading with
            // it: the fields before it stay under their headings.
            const auto* head = screen->findChild<QLabel*>("purchaseAmountHead");
            const auto* amount = screen->findChild<QLabel*>("lineAmount");
            ASSERT_TRUE(head && amount);
            EXPECT_GT(amount->width(), purchaseparts::kAmountW);
            EXPECT_EQ(head->width(), amount->width());
            delete screen;
        }
    DeskState::instance().setLocale(QStringLiteral("en"));
}

TEST_F(PurchaseEntryScreenTest, number_boxes_keep_what_is_typed_and_tell_what_is_no_number) {
    PurchaseEntryScreen* screen = shown();
    screen->addLine(medicineNamed(*screen, "Amox"));
    struct Case {
        const char* box;
        const char* typed;
        const char* message; // "" for none
    };
    const Case cases[] = {
        {"lineQty", "1e9", "Qty takes a number: \"1e\" is not one."},
        {"lineQty", "-1", "Qty cannot be below 0."},
        {"lineCost", "abc", "Cost each takes a number: \"a\" is not one."},
        {"lineCost", "1,250.50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        if (DeskToast* t = toast()) t->dismiss();
        QApplication::processEvents();
        QLineEdit* box = lineBox(*screen, 0, c.box);
        box->clear();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(box->property("deskError").toBool(), *c.message != 0);
        EXPECT_EQ(toastText(), QString::fromUtf8(c.message));
    }
    EXPECT_DOUBLE_EQ(screen->form().lines[0].c(), 1250.5);
    delete screen;
}

// Pictures in both palettes at the body sizes of a 1180x720 and a 1440x900
// window, with long names, left in screenshots/ to be looked at.
TEST_F(PurchaseEntryScreenTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longSupplier = addParty("Kenya Pharmaceutical Distributors and Wholesalers Limited", "Supplier", "0799000999");
    Api::put("parties/" + QString::number(longSupplier), Json{{"due", 125000.5}});
    addProduct("Amoxicillin and Clavulanate Potassium 625mg film-coated tablets", {{"LONGBATCH-2026-0001", 5, "2027-01-01", 250, 400}});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            PurchaseEntryScreen* screen = shown();
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            screen->chooseSupplier(supplierNamed(*screen, "Kenya Pharma"));
            screen->addLine(medicineNamed(*screen, "Amoxicillin"));
            screen->addLine(medicineNamed(*screen, "Amoxil"));
            lineBox(*screen, 0, "lineBatch")->setText("LONGBATCH-2026-0001");
            lineBox(*screen, 0, "lineExpiry")->setText("2027-01-01");
            lineBox(*screen, 0, "lineQty")->setText("1200");
            lineBox(*screen, 0, "lineBonus")->setText("120");
            lineBox(*screen, 1, "lineSell")->setText("95");
            screen->findChild<DeskField*>("purchasePaid")->setText("50000");
            QApplication::processEvents();
            const QString name = QStringLiteral("purchase-entry-%1-%2x%3")
                                     .arg(dark ? "dark" : "light")
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
