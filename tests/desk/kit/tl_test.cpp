/*
 * Checks the parts the desk pages are built from: number text, prompts, page frames, buttons,
 * cards, stats and badges. A prompt call returns only once its dialog is answered, so a test first
 * hands its answer to answerNext and then makes the call; the answer works on the open dialog.
 * Looks are checked by grabbing a widget into an image and reading pixels near its edge, or by
 * comparing two images. Locale and palette live in the shared state(), so they are set before the
 * widgets that depend on them are built.
 */
#include "desk/kit/labels.h"
#include "desk/kit/prompts.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "kit_fixture.h"

#include <memory>

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora::test {

// Writing and reading mirror each other at the empty end: no number is written as empty text, and
// empty text reads back as no number. Spaces around a number are dropped in reading.
TEST(TlNumbers, prompt_text_and_reading) {
    EXPECT_EQ(tlNumberText(2), "2");
    EXPECT_EQ(tlNumberText(2.5), "2.5");
    EXPECT_EQ(tlNumberText(-0.125), "-0.125");
    EXPECT_EQ(tlNumberText(std::nullopt), "");
    EXPECT_EQ(tlReadNumber(" 4 "), 4);
    EXPECT_EQ(tlReadNumber("12.5"), 12.5);
    EXPECT_EQ(tlReadNumber("12,500"), 12500); // thousands separators as the program reads them everywhere
    // A comma counts only where it can separate thousands, so 12,500 is 12500 while 1,2 is refused
    // rather than read as 12 or 1.2. The texts inf, nan and 1e3 are listed because common
    // text-to-double conversions accept them.
    for (const char* text : {"abc", "", "inf", "nan", "1,2", "1e3", "1.2.3"}) EXPECT_EQ(tlReadNumber(text), std::nullopt) << text;
}

TEST_F(KitTest, ask_number_returns_the_number_or_none) {
    // One run of the prompt: shown is the text the field must start with for initial, answer plays
    // the user, and result is what tlAskNumber must return.
    struct Case {
        const char* name;
        std::optional<double> initial;
        const char* shown;
        std::function<void(QDialog&, QLineEdit*)> answer;
        std::optional<double> result;
    };
    const auto typeAndSave = [](const char* text) {
        // The returned function keeps only the pointer, which stays good because the texts passed
        // in are string literals.
        return [text](QDialog& d, QLineEdit* input) {
            input->setText(text);
            d.findChild<QPushButton*>("confirm")->click();
        };
    };
    const Case cases[] = {
        {"whole initial", 2, "2", typeAndSave(" 4 "), 4},
        {"decimal initial", 2.5, "2.5", typeAndSave("abc"), std::nullopt},
        {"no initial", std::nullopt, "",
         [](QDialog&, QLineEdit* input) {
             input->setText("7.25");
             press(input, Qt::Key_Return); // Enter saves
         },
         7.25},
        {"cancel", 3, "3", [](QDialog& d, QLineEdit*) { d.findChild<QPushButton*>("cancel")->click(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the prompt opens, since tlAskNumber comes back only with its result.
        // Holding c by reference is enough, as the dialog is answered within the same turn of the
        // loop.
        answerNext([&](QDialog& d) {
            auto* input = d.findChild<QLineEdit*>("number");
            ASSERT_TRUE(input);
            EXPECT_EQ(input->text(), c.shown);
            EXPECT_EQ(input->placeholderText(), "Doses per day");
            EXPECT_EQ(d.findChild<QPushButton*>("confirm")->text(), "Save");
            c.answer(d, input);
        });
        // Unreadable text ends like a cancel: in the decimal case 2.5 is replaced by abc and
        // saved, and the result is nullopt, not the 2.5 the field started with.
        EXPECT_EQ(tlAskNumber(window.get(), "Dose", "Doses per day", c.initial), c.result);
    }
}

TEST_F(KitTest, tl_confirm_and_captions_in_swahili) {
    state().setLocale("sw");
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("promptTitle")->text(), "Kikokotoo cha Dozi");
        // One question: its message reads in the window's language as a
        // deskConfirm message does.
        EXPECT_EQ(d.findChild<QLabel*>("message")->text(), "Kikokotoo cha Dozi");
        EXPECT_EQ(d.findChild<QPushButton*>("cancel")->text(), tlTrFor("sw", "Cancel"));
        d.findChild<QPushButton*>("confirm")->click();
    });
    // The same words go in as title and as message, so both labels are expected to show the same
    // translation.
    EXPECT_TRUE(tlConfirm(window.get(), "Dose Calculator", "Dose Calculator", "Save"));
    answerNext([](QDialog& d) { d.findChild<QPushButton*>("cancel")->click(); });
    EXPECT_FALSE(tlConfirm(window.get(), "Delete", "Delete this refill?", "Delete"));

    const std::unique_ptr<DeskPage> pageOwned(tlPage("Stock Runway", new QWidget()));

    DeskPage& page = *pageOwned;
    EXPECT_EQ(page.titleLabel()->text(), "Muda wa Bidhaa");
    TlEmpty empty(DeskIcon::inbox, "Stock Runway", "<b>hint</b>");
    EXPECT_EQ(empty.findChild<QLabel*>("tlEmptyTitle")->text(), "Muda wa Bidhaa");
    // A QLabel left to choose its own format would take the b tags for markup; as plain text they
    // show as typed.
    EXPECT_EQ(empty.findChild<QLabel*>("tlEmptyHint")->textFormat(), Qt::PlainText);
    state().setLocale("en");
    // A second page is built after the switch to English, so the title is looked up under the new
    // locale.
    const std::unique_ptr<DeskPage> englishOwned(tlPage("Stock Runway", new QWidget()));
    DeskPage& english = *englishOwned;
    EXPECT_EQ(english.titleLabel()->text(), "Stock Runway");
}

// The two bodies differ in their vertical size policy: the first keeps the Preferred of a plain
// QWidget, the second asks for Expanding.
TEST_F(KitTest, tl_page_body_keeps_its_height_unless_it_asks_to_grow) {
    auto* fixed = new QWidget();
    fixed->setMinimumHeight(120);
    const std::unique_ptr<DeskPage> stillOwned(tlPage("Owner", fixed));
    DeskPage& still = *stillOwned;
    auto* growing = new QWidget();
    growing->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    const std::unique_ptr<DeskPage> filledOwned(tlPage("Owner", growing));
    DeskPage& filled = *filledOwned;
    for (DeskPage* page : {&still, &filled}) {
        page->resize(1200, 800);
        page->show();
    }
    // 300 leaves slack above the minimum of 120 but is far below the page's 800, so a body
    // stretched to fill the page fails here.
    EXPECT_LT(fixed->height(), 300) << "a form stays at the top in its own height";
    EXPECT_GE(growing->y() + growing->height(), 790) << "a list that scrolls fills the page";
}

// The bar's actions show where the keyboard is: a white ring round the one
// that has the focus (a print button reached by Tab on the Day End page).
TEST_F(KitTest, tl_bar_actions_show_the_keyboard_focus) {
    // One button of each class, because a style rule for QToolButton does not reach a QPushButton
    // and the ring has to show on both.
    auto* print = new QToolButton();
    print->setText("Print");
    auto* refresh = new QPushButton("Refresh");
    const std::unique_ptr<DeskPage> pageOwned(tlPage("Day End", new QWidget(), {print, refresh}));
    DeskPage& page = *pageOwned;
    page.resize(900, 500);
    page.show();
    // Qt gives keyboard focus only inside the active window; without this the hasFocus check below
    // could fail.
    QApplication::setActiveWindow(&page);
    for (QWidget* action : {static_cast<QWidget*>(print), static_cast<QWidget*>(refresh)}) {
        SCOPED_TRACE(action->metaObject()->className());
        auto edge = [&] {
            const QImage shot = action->grab().toImage();
            // Column 1 at half height lies on the left edge, away from the corners and from the
            // text in the middle.
            return shot.pixelColor(1, shot.height() / 2);
        };
        // The focus goes back to the page first, so the idle shot is taken without a ring and the
        // second action does not start from the state the first one left.
        page.setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(action->hasFocus());
        const QColor idle = edge();
        action->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(action->hasFocus());
        const QColor focused = edge();
        EXPECT_GT(focused.lightness(), 230) << "white ring";
        // Lightness runs from 0 to 255. With a ring at 255 the idle edge must be below 215, so an
        // edge that is nearly white all the time does not pass as a ring.
        EXPECT_LT(idle.lightness(), focused.lightness() - 40) << "no ring without the focus";
    }
}

TEST_F(KitTest, tl_frames) {
    auto* tabs = new QTabBar();
    tabs->addTab("Stock");
    tabs->addTab("Money");
    auto* fab = new QPushButton("+");
    auto* body = new QWidget();
    const std::unique_ptr<DeskPage> pageOwned(tlPage("Owner", body, {new QPushButton("Refresh")}, fab, tabs));
    DeskPage& page = *pageOwned;
    page.resize(1600, 900);
    page.show();
    EXPECT_EQ(page.titleLabel()->parentWidget()->height(), 50);
    // On a page 1600 wide a body of 1180 leaves 210 on either side, which puts its middle at 800.
    EXPECT_LE(body->width(), 1180);
    EXPECT_NEAR(body->x() + body->width() / 2, 800, 2) << "centred";
    EXPECT_GT(fab->x(), 1400);
    EXPECT_GT(fab->y(), 700);
    // The test gives the tab bar no object name; tlPage sets it.
    EXPECT_EQ(tabs->objectName(), "tlTabs");
    int backs = 0;
    // The action passed in above is a QPushButton, so this search by type cannot return it.
    auto* back = page.findChild<QToolButton*>();
    ASSERT_TRUE(back);
    // The back button exists from the start but stays hidden until setOnBack gives it something to
    // do. isHidden asks about the button itself, whatever its parents' state.
    EXPECT_TRUE(back->isHidden());
    page.setOnBack([&] { ++backs; });
    EXPECT_FALSE(back->isHidden());
    back->click();
    EXPECT_EQ(backs, 1);

    int presses = 0;
    TlButton save("Save", [&] { ++presses; });
    save.click();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(save.height(), 50);
    // A button with an empty callback has nothing to run, so it is disabled rather than left to do
    // nothing on a click.
    TlButton disabled("Save", {});
    EXPECT_FALSE(disabled.isEnabled());
    // The keyboard's place can be seen: a focused button wears a ring at its
    // edge, in both palettes.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        state().setDark(dark);
        QWidget holder;
        holder.resize(320, 80);
        auto* red = new TlButton("Restore", [] {}, std::nullopt, hue::red, &holder);
        red->setGeometry(10, 10, 300, 50);
        // A second widget to hold the focus, so the red button can be shot without its ring first.
        auto* other = new QPushButton("Other", &holder);
        other->setGeometry(10, 62, 100, 16);
        holder.show();
        other->setFocus();
        QApplication::processEvents();
        const QColor plain = red->grab().toImage().pixelColor(1, 25);
        red->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(red->hasFocus());
        const QColor ringed = red->grab().toImage().pixelColor(1, 25);
        // The three channel differences are added up, so the scale ends at 765. A sum is used
        // because the ring's colour may differ between palettes and only the change matters.
        const int apart = std::abs(plain.red() - ringed.red()) + std::abs(plain.green() - ringed.green()) +
                          std::abs(plain.blue() - ringed.blue());
        EXPECT_GT(apart, 90) << plain.name().toStdString() << " / " << ringed.name().toStdString();
    }
    // Back to light, so that the widgets built below do not depend on the last turn of the loop.
    state().setDark(false);

    int taps = 0;
    TlCard card(new QLabel("Refill due"), [&] { ++taps; });
    card.resize(300, 80);
    card.show();
    click(card.card(), QPoint(20, 20));
    EXPECT_EQ(taps, 1);
    // The 10 px at the bottom belong to the card widget but not to its frame; the shadow test adds
    // the same 10 to its sizes.
    EXPECT_EQ(card.layout()->contentsMargins(), QMargins(0, 0, 0, 10));

    TlStat stat("Days of stock left", "1,234,567 days", QColor("#E5484D"), DeskIcon::chart);
    EXPECT_EQ(stat.captionLabel()->text(), "Days of stock left");
    // #E5484D is 229, 72, 77, and 9 % of 255 is 22.95, rounded to an alpha of 23.
    EXPECT_TRUE(stat.styleSheet().contains("rgba(229, 72, 77, 23)")) << "9 % of the colour";

    std::unique_ptr<QLabel> badge(tlBadge("<i>Due</i>", QColor("#FFB020")));
    EXPECT_EQ(badge->text(), "<i>Due</i>");
    EXPECT_EQ(badge->textFormat(), Qt::PlainText);
}

// A card's shadow is painted under it from a cached blur instead of a drop
// shadow effect on the card (which blurred the card again at every repaint):
// it looks the same as the effect did, in both palettes, on a card taller
// and wider than two of its corners (cut from one template) and on a thin
// one (a template of its own height).
TEST_F(KitTest, tl_card_shadow_looks_as_the_drop_shadow_effect_did) {
    // The page behind a card, and a card inside it at `size`.
    const auto onPage = [](QWidget* card, QSize size) {
        auto* page = new QWidget();
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, deskColors().page);
        page->setPalette(p);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(20, 20, 20, 20);
        // The frame inside ends up at exactly `size`, as the widget is 10 px taller for its bottom
        // margin: 420 x 170 gives a widget of 420 x 180.
        card->setFixedSize(size + QSize(0, 10));
        column->addWidget(card);
        page->adjustSize();
        return page;
    };
    for (const bool dark : {false, true})
        for (const QSize size : {QSize(420, 170), QSize(420, 48), QSize(60, 48)}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 x %3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height()).toStdString());
            // Has to come before onPage, which reads deskColors() when it builds the page.
            state().setDark(dark);
            // The card as it was made before: the frame with the effect on it.
            auto* before = new QWidget();
            auto* outer = new QVBoxLayout(before);
            outer->setContentsMargins(0, 0, 0, 10);
            auto* frame = new QFrame(before);
            frame->setProperty("deskCard", true);
            frame->setAttribute(Qt::WA_StyledBackground);
            auto* effect = new QGraphicsDropShadowEffect(frame);
            effect->setBlurRadius(14);
            effect->setOffset(0, 2);
            effect->setColor(QColor(0, 0, 0, dark ? 70 : 22));
            frame->setGraphicsEffect(effect);
            outer->addWidget(frame);
            // The layout makes the card a child of the page, so owning the page is enough to free
            // both.
            std::unique_ptr<QWidget> old(onPage(before, size));
            auto* card = new TlCard(new QWidget(), {}, QMargins(0, 0, 0, 0));
            std::unique_ptr<QWidget> now(onPage(card, size));
            EXPECT_EQ(card->card()->graphicsEffect(), nullptr);
            old->show();
            now->show();
            QApplication::processEvents();
            ASSERT_EQ(old->size(), now->size());
            // Both images get the same format without alpha, so only the visible colours are
            // compared.
            const QImage want = old->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage got = now->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The loops below run over the size of want and read got at the same points, so a
            // smaller got would be read outside its bounds.
            ASSERT_EQ(want.size(), got.size());
            // The effect did show a shadow under the card.
            const QColor page = deskColors().page;
            // Two pixels below the frame's lower edge, at mid width: with the margin of 20 and a
            // height of 170 that is row 192.
            const QColor under = want.pixelColor(want.width() / 2, 20 + size.height() + 2);
            // If the effect painted nothing, two pages without a shadow would match and the
            // comparison would prove nothing.
            EXPECT_GE(page.red() + page.green() + page.blue() - under.red() - under.green() - under.blue(), 6)
                << "a shadow to compare with";
            int worst = 0;
            QPoint where;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x) {
                    const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
                    const int apart = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b))});
                    // Strictly greater, so where keeps the first point with the largest difference
                    // for the message.
                    if (apart > worst) {
                        worst = apart;
                        where = {x, y};
                    }
                }
            // A channel may differ by up to 3 of 255, which leaves room for rounding between two
            // ways of blurring.
            EXPECT_LE(worst, 3) << "at " << where.x() << ", " << where.y();
        }
    state().setDark(false);
}

} // namespace tillora::test
