// The till at the smallest window the program allows and at the common laptop
// size, in both languages: the payment chips of a pharmacy with many payment
// types stay whole and in place, the cart shows several lines and always the
// one just added or changed, a line's quantity reads whole, and the pack
// dialog answers Enter and Esc.
#include "till/till_fixture.h"

#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/devices/device_settings.h"
#include "desk/state.h"
#include "store/number_limits.h"
#include "till/till_money.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The screen at a window size: the window less the sidebar and the bars.
QSize tillAt(QSize window) { return {window.width() - 256, window.height() - 122}; }

class TillFitTest : public TillTest {
protected:
    void TearDown() override {
        DeskState::instance().setLocale(QStringLiteral("en"));
        window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
        TillTest::TearDown();
    }
    void language(bool swahili) {
        DeskState::instance().setLocale(swahili ? QStringLiteral("sw") : QStringLiteral("en"));
        window->setLocale(swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // A widget's rectangle in the screen's coordinates.
    QRect inScreen(const QWidget* w) const { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); }
    QList<QPushButton*> payChips() const { return screen->findChildren<QPushButton*>(QStringLiteral("posPayChip")); }
    QPushButton* payChip(const QString& name) const {
        for (QPushButton* c : payChips())
            if (c->text() == name || c->toolTip() == name) return c;
        return nullptr;
    }
    // The cart's rows shown whole in its scrolling list.
    int wholeRows() const {
        int n = 0;
        for (const QWidget* r : screen->findChildren<QWidget*>(QStringLiteral("posCartRow")))
            if (r->isVisible() && r->visibleRegion().boundingRect().height() >= r->height()) ++n;
        return n;
    }
    bool rowWhole(int index) const {
        const QList<QWidget*> rows = screen->findChildren<QWidget*>(QStringLiteral("posCartRow"));
        for (const QWidget* r : rows)
            if (r->parentWidget()->layout()->indexOf(const_cast<QWidget*>(r)) == index)
                return r->visibleRegion().boundingRect().height() >= r->height();
        return false;
    }
    // The room a line edit gives its text, as the kit measures it.
    static int textRoom(const QLineEdit* edit) { return deskTextRoom(edit); }
};

// Eight payment types at both sizes and in both languages: every chip shows
// its name whole (a name longer than a chip is cut with an ellipsis, whole in
// its tooltip) inside the pane, none over another. A chip clicked leaves its
// place empty and the others stay where they were, so a second click never
// lands on another payment; removing the row brings the chip back there.
TEST_F(TillFitTest, many_payment_chips_stay_whole_inside_the_pane_and_keep_their_places) {
    for (const char* name : {"M-Pesa Paybill", "Insurance (NHIF)", "Credit", "Card", "Bank transfer",
                             "Cheque (Equity Bank Kenya Limited, head office account, Kenyatta Avenue branch, Nairobi)"})
        Api::post("payment-types", Json{{"name", name}});
    product("Amoxil 500mg capsules", "6161000001", 450);
    const QString longType = QStringLiteral("Cheque (Equity Bank Kenya Limited, head office account, Kenyatta Avenue branch, Nairobi)");
    for (const bool swahili : {false, true})
        for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
            SCOPED_TRACE((swahili ? "sw " : "en ") + std::to_string(window.width()));
            language(swahili);
            shown(tillAt(window));
            scan("6161000001");
            settle();
            const QList<QPushButton*> chips = payChips();
            ASSERT_EQ(chips.size(), 7) << "one per type but the cash row's";
            const auto* pane = screen->findChild<QScrollArea*>(QStringLiteral("posRight"));
            const QRect paneRect = inScreen(pane->viewport());
            for (int i = 0; i < chips.size(); ++i) {
                const QPushButton* c = chips[i];
                SCOPED_TRACE(c->toolTip().isEmpty() ? c->text().toStdString() : c->toolTip().toStdString());
                EXPECT_TRUE(c->isVisible());
                EXPECT_GE(c->width(), c->sizeHint().width() - 2) << "the text is cut";
                EXPECT_GE(c->height(), c->sizeHint().height() - 2);
                EXPECT_TRUE(paneRect.contains(inScreen(c))) << "cut at the pane's edge";
                for (int j = 0; j < i; ++j) EXPECT_FALSE(c->geometry().intersects(chips[j]->geometry()));
            }
            QPushButton* cheque = payChip(longType);
            ASSERT_TRUE(cheque);
            EXPECT_TRUE(cheque->text().endsWith(QChar(0x2026))) << cheque->text().toStdString();
            EXPECT_EQ(cheque->toolTip(), longType);

            // Found again by name after each change: a chip may be made anew.
            std::map<QString, QRect> before;
            for (const QPushButton* c : chips) before[c->text()] = inScreen(c);
            const QString paybill = QStringLiteral("M-Pesa Paybill");
            ASSERT_TRUE(payChip(paybill));
            QTest::mouseClick(payChip(paybill), Qt::LeftButton);
            settle();
            ASSERT_EQ(screen->model().pays.size(), 2u);
            EXPECT_TRUE(!payChip(paybill) || !payChip(paybill)->isVisible());
            for (const QPushButton* c : payChips()) {
                if (c->text() == paybill || !c->isVisible()) continue;
                EXPECT_EQ(inScreen(c), before[c->text()]) << "moved: " << c->text().toStdString();
            }
            screen->findChild<QToolButton*>(QStringLiteral("posPayRemove"))->click();
            settle();
            ASSERT_EQ(screen->model().pays.size(), 1u);
            ASSERT_TRUE(payChip(paybill));
            EXPECT_TRUE(payChip(paybill)->isVisible());
            EXPECT_EQ(inScreen(payChip(paybill)), before[paybill]);
            // "Change" showing moves none of them either.
            QLineEdit* cashField = fields("posPayAmount").front();
            cashField->setFocus();
            cashField->selectAll();
            QTest::keyClicks(cashField, "1000");
            settle();
            ASSERT_GT(screen->model().change(), 0);
            for (const QPushButton* c : payChips()) EXPECT_EQ(inScreen(c), before[c->text()]) << c->text().toStdString();
        }
}

// A till full of lines: the cart shows at least four of them whole at the
// smallest window and more at the laptop size, also with a customer chosen,
// and the line just scanned, merged or stepped with Ctrl +/- is in sight.
TEST_F(TillFitTest, the_cart_shows_several_lines_and_always_the_one_just_added_or_changed) {
    for (int i = 0; i < 9; ++i)
        product("Medicine number " + std::to_string(i) + " with a name long enough to be cut at the side",
                "616100010" + std::to_string(i), 100 + i);
    const int64_t who = customer("Wanjiku Kamau-Njoroge of Kilimani Estate", "0712345678");
    db().run("UPDATE parties SET due=1500, allergies='Penicillin', conditions='Asthma' WHERE id=?", {who});
    const struct {
        QSize window;
        int atLeast;
    } cases[] = {{QSize(1180, 720), 4}, {QSize(1440, 900), 5}};
    for (const bool swahili : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE((swahili ? "sw " : "en ") + std::to_string(c.window.width()));
            language(swahili);
            shown(tillAt(c.window));
            for (const Json& row : screen->finder().customers)
                if (asInt(row["id"]) == who) screen->chooseCustomer(row);
            for (int i = 0; i < 9; ++i) {
                scan(QStringLiteral("616100010%1").arg(i));
                settle();
                EXPECT_TRUE(rowWhole(i)) << "line " << i << " added out of sight";
            }
            ASSERT_EQ(screen->model().lines.size(), 9u);
            EXPECT_GE(wholeRows(), c.atLeast);
            // The first line again: merged, its quantity up, and in sight.
            scan(QStringLiteral("6161000100"));
            settle();
            EXPECT_EQ(screen->model().lines[0].qtyText, "2");
            EXPECT_TRUE(rowWhole(0));
            // The last one stepped with Ctrl + while the first shows.
            screen->finder().selected = 8;
            screen->bump(1);
            settle();
            EXPECT_EQ(screen->model().lines[8].qtyText, "2");
            EXPECT_TRUE(rowWhole(8));
            screen->clear(true);
        }
}

// The quantity field reads a large quantity whole, up to the largest a line
// may hold, at both sizes: never as its last figures with the rest in a
// tooltip.
TEST_F(TillFitTest, a_lines_quantity_reads_whole_up_to_the_largest_a_line_holds) {
    product("Amoxil 500mg capsules", "6161000001", 4.5, kMaxQuantity);
    for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
        shown(tillAt(window));
        scan("6161000001");
        QLineEdit* qty = fields("posQty").front();
        const QString largest = QLocale(QLocale::English).toString(static_cast<qint64>(kMaxQuantity));
        for (const QString& typed : {QStringLiteral("100000"), QStringLiteral("10000000"), largest}) {
            SCOPED_TRACE(typed.toStdString());
            qty->setFocus();
            qty->selectAll();
            QTest::keyClicks(qty, typed);
            settle();
            ASSERT_EQ(qty->text(), typed);
            EXPECT_EQ(screen->model().lines[0].qty(), *tillNumber(typed));
            EXPECT_LE(QFontMetrics(qty->font()).horizontalAdvance(typed), textRoom(qty) + 1);
            EXPECT_FALSE(qty->toolTip().contains(typed)) << "whole only in the tooltip";
            if (typed == QLatin1String("100000")) {
                EXPECT_EQ(qty->font().pointSizeF(), fields("posPrice").front()->font().pointSizeF()) << "at its own size";
            }
        }
        screen->clear(true);
    }
}

// The pack dialog opens on the first pack with the focus in "How many":
// the figures typed and Enter sell that many packs, as "Use" does; a pack
// chosen with the arrows and Enter sells that one; Esc, or Enter on single
// units, leaves one single unit.
TEST_F(TillFitTest, enter_in_the_pack_dialog_sells_the_packs_typed_and_esc_cancels) {
    const int64_t id = product("Amoxil 500mg capsules", "6161000001", 15, 5000);
    db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES "
             "(?, ?, 'Box', 100, 1100), (?, ?, 'Strip', 10, 120)",
             {biz, id, biz, id});
    const struct {
        const char* what;
        std::function<void(QDialog&)> keys;
        bool used; // the dialog ends with "Use"
        const char* qty;
        const char* price;
    } cases[] = {
        {"3 and Enter: three strips",
         [](QDialog&) {
             QTest::keyClicks(QApplication::focusWidget(), "3");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         true, "30", "12"},
        {"Enter at once: one strip",
         [](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter); }, true, "10", "12"},
        {"the box chosen with Space, 2 and Enter: two boxes",
         [](QDialog& d) {
             QPushButton* box = d.findChildren<QPushButton*>(QStringLiteral("packChip")).at(2);
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Space);
             QTest::keyClicks(QApplication::focusWidget(), "2");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         true, "200", "11"},
        {"Esc", [](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false, "1", "15"},
        {"Enter on single units",
         [](QDialog& d) {
             QPushButton* units = d.findChildren<QPushButton*>(QStringLiteral("packChip")).at(0);
             units->click();
             units->setFocus();
             QTest::keyClick(units, Qt::Key_Return);
         },
         true, "1", "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown(tillAt(QSize(1180, 720)));
        QApplication::setActiveWindow(window.get());
        bool asked = false;
        int result = -1;
        answerNext([&](QDialog& d) {
            asked = true;
            d.show();
            QApplication::setActiveWindow(&d);
            settle();
            const auto* howMany = d.findChild<QLineEdit*>(QStringLiteral("howMany"));
            ASSERT_TRUE(howMany);
            EXPECT_EQ(QApplication::focusWidget(), howMany);
            EXPECT_EQ(howMany->selectedText(), "1");
            c.keys(d);
            settle();
            result = d.result();
        });
        scan("6161000001");
        ASSERT_TRUE(asked);
        EXPECT_EQ(result, c.used ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_EQ(screen->model().lines.size(), 1u);
        const TillLine& line = screen->model().lines[0];
        EXPECT_EQ(line.qtyText, c.qty);
        EXPECT_EQ(line.priceText, c.price);
        EXPECT_EQ(line.pack.has_value(), QLatin1String(c.qty) != QLatin1String("1"));
        screen->clear(true);
    }
}

// The search list at both sizes, in both languages, with and without touch
// rows, over a medicine of seven-figure stock: every column ends inside the
// list (the expiry is never behind a sideways scroll bar), the stock and the
// expiry read whole, and the code shows, in its column or under the name.
TEST_F(TillFitTest, the_search_list_shows_name_code_stock_and_expiry_without_scrolling_sideways) {
    product("Amoxicillin Clavulanate Potassium 625mg Film-Coated Tablets Extended Release", "AMX-0625", 450, 1334569);
    for (const bool touch : {false, true})
        for (const bool swahili : {false, true})
            for (const QSize window : {QSize(1180, 720), QSize(1440, 900)}) {
                SCOPED_TRACE((swahili ? "sw " : "en ") + std::to_string(window.width()) + (touch ? " touch" : ""));
                DeviceSettings::instance().touch = touch;
                language(swahili);
                shown(tillAt(window));
                settle();
                const auto* list = find<DeskGrid>("posResults");
                ASSERT_TRUE(list);
                ASSERT_GE(list->rowCount(), 1);
                const QHeaderView* head = list->view()->horizontalHeader();
                const int room = list->view()->viewport()->width();
                bool codeShown = false;
                for (int column = 0; column < list->visibleCount(); ++column) {
                    EXPECT_LE(head->sectionPosition(column) + head->sectionSize(column), room + 1)
                        << "out of sight: " << list->headerText(column).toStdString() << " room " << room << " at "
                        << head->sectionPosition(column) << " width " << head->sectionSize(column) << " header needs "
                        << QFontMetrics(head->font()).horizontalAdvance(list->headerText(column));
                    const DeskCell cell = list->cellAt(0, column);
                    if (cell.text.contains(QLatin1String("AMX-0625")) || cell.sub.startsWith(QLatin1String("AMX-0625")))
                        codeShown = true;
                    if (column == 0) continue;
                    QFont f = list->view()->font();
                    if (cell.bold) f.setWeight(QFont::DemiBold);
                    EXPECT_LE(QFontMetrics(f).horizontalAdvance(cell.text) + 20, head->sectionSize(column))
                        << "cut: " << cell.text.toStdString();
                }
                EXPECT_TRUE(codeShown);
            }
}

} // namespace
} // namespace tillora::test
