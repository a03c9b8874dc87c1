// The painted card list from the keyboard: Tab reaches it, the arrows, page
// keys, Home and End move its current card into view, Enter opens the current
// card as a click would, and a reload keeps the current card.
#include "desk/kit/card_list.h"
#include "desk/kit/kit_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

std::vector<DeskCardItem> cardsNamed(int n, int firstKey = 1) {
    std::vector<DeskCardItem> cards(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        cards[static_cast<size_t>(i)].title = QStringLiteral("Customer %1").arg(firstKey + i);
        cards[static_cast<size_t>(i)].detail = QStringLiteral("Owes KSh %1").arg(i * 100);
        cards[static_cast<size_t>(i)].key = QVariant::fromValue<qlonglong>(firstKey + i);
    }
    return cards;
}

class CardListTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        auto* column = new QVBoxLayout(window.get());
        search = new QLineEdit();
        column->addWidget(search);
        list = new DeskCardList();
        list->setUniformItemSizes(true);
        list->setCards(cardsNamed(40));
        column->addWidget(list, 1);
        window->resize(600, 400);
        window->show();
        QApplication::setActiveWindow(window.get());
        search->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // Whether the card is wholly inside the viewport.
    bool inView(int row) const {
        const QRect card = list->cardRect(row);
        return !card.isEmpty() && list->viewport()->rect().contains(card);
    }
    void press(Qt::Key key) {
        QTest::keyClick(list, key);
        QApplication::processEvents();
    }

    QLineEdit* search = nullptr;
    DeskCardList* list = nullptr;
};

TEST_F(CardListTest, tab_reaches_the_list_and_shows_the_first_card_on_screen_as_current) {
    EXPECT_EQ(list->currentCard(), -1);
    QTest::keyClick(search, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentCard(), 0);

    // Scrolled away from the top, Tab takes the first card on screen, not the top one.
    list->clearFocus();
    list->setCurrentCard(-1);
    list->verticalScrollBar()->setValue(list->cardRect(10).top() - list->cardRect(0).top());
    QApplication::processEvents();
    const int scrolled = list->verticalScrollBar()->value();
    search->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(search, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentCard(), 10);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled) << "reaching the list does not scroll it";

    // The current card carries the kit's focus ring (the accent) while the
    // list has the focus, and loses it with the focus.
    const QRect card = list->cardRect(10);
    const QPoint onRing(card.center().x(), card.top() + 1);
    const QColor ring = deskColors().accent;
    auto pixel = [&] { return list->viewport()->grab().toImage().pixelColor(onRing * list->devicePixelRatioF()); };
    EXPECT_EQ(pixel().rgb(), ring.rgb());
    search->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_NE(pixel().rgb(), ring.rgb());
}

TEST_F(CardListTest, keys_move_the_current_card_and_scroll_it_into_view) {
    list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(list->currentCard(), 0);
    const int before = list->currentCard();
    press(Qt::Key_Down);
    EXPECT_EQ(list->currentCard(), before + 1);
    press(Qt::Key_Up);
    press(Qt::Key_Up); // the first card stays current at the top
    EXPECT_EQ(list->currentCard(), 0);
    press(Qt::Key_PageDown);
    const int page = list->currentCard();
    EXPECT_GT(page, 1) << "a page is more than one card";
    EXPECT_TRUE(inView(page));
    press(Qt::Key_End);
    EXPECT_EQ(list->currentCard(), 39);
    EXPECT_TRUE(inView(39));
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    press(Qt::Key_Down); // the last stays current at the bottom
    EXPECT_EQ(list->currentCard(), 39);
    press(Qt::Key_PageUp);
    EXPECT_LT(list->currentCard(), 39);
    EXPECT_TRUE(inView(list->currentCard()));
    press(Qt::Key_Home);
    EXPECT_EQ(list->currentCard(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // Down, one card at a time, keeps the current card in view all the way.
    for (int row = 1; row < 40; ++row) {
        press(Qt::Key_Down);
        ASSERT_EQ(list->currentCard(), row);
        ASSERT_TRUE(inView(row)) << row;
    }
}

TEST_F(CardListTest, enter_or_return_opens_the_current_card_as_a_click_would) {
    QSignalSpy clicked(list, &DeskCardList::cardClicked);
    QSignalSpy actions(list, &DeskCardList::actionClicked);
    QTest::keyClick(search, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    press(Qt::Key_Enter);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0][0].toInt(), 2);
    EXPECT_EQ(clicked[1][0].toInt(), 3);
    EXPECT_TRUE(actions.isEmpty());

    // A click makes its card the current one and gives the same signal.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(1).center());
    ASSERT_EQ(clicked.size(), 3);
    EXPECT_EQ(clicked[2][0].toInt(), 1);
    EXPECT_EQ(list->currentCard(), 1);

    // With no cards Enter is left to the window.
    list->setCards({});
    press(Qt::Key_Return);
    EXPECT_EQ(clicked.size(), 3);
}

TEST_F(CardListTest, a_reload_keeps_the_current_card_by_its_key_else_its_place) {
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentCard(5); // the card keyed 6
    // Two cards come in above it: it is still current, two rows lower.
    std::vector<DeskCardItem> more = cardsNamed(2, 100);
    for (DeskCardItem& c : cardsNamed(40)) more.push_back(c);
    list->setCards(more);
    EXPECT_EQ(list->currentCard(), 7);
    EXPECT_EQ(list->card(7).key.toLongLong(), 6);
    // Its card gone: the card now at its place; past the end, the last.
    list->setCards(cardsNamed(40, 200));
    EXPECT_EQ(list->currentCard(), 7);
    list->setCards(cardsNamed(3, 300));
    EXPECT_EQ(list->currentCard(), 2);
    // Cards without keys keep the current place, the last when fewer.
    std::vector<DeskCardItem> unkeyed = cardsNamed(10);
    for (DeskCardItem& c : unkeyed) c.key = QVariant();
    list->setCards(unkeyed);
    list->setCurrentCard(8);
    list->setCards(unkeyed);
    EXPECT_EQ(list->currentCard(), 8);
    unkeyed.resize(4);
    list->setCards(unkeyed);
    EXPECT_EQ(list->currentCard(), 3);
    list->setCards({});
    EXPECT_EQ(list->currentCard(), -1);
}

} // namespace
} // namespace tillora::test
