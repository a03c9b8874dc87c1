#include "desk/kit/date_field.h"
#include "desk/kit/fonts.h"
#include "desk/kit/splash.h"
#include "desk/kit/text_colours.h"
#include "desk/kit/theme.h"
#include "kit_fixture.h"
#include "store/assets.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>
#include <QPointer>
#include <QVariantAnimation>

namespace tillora::test {

namespace {

struct ThemeCase {
    bool dark;
    const char* page;
    const char* accent;
    const char* ink;
    const char* surface;
};

} // namespace

TEST_F(KitTest, theme_follows_the_dark_flag) {
    const ThemeCase cases[] = {
        {true, "#0b1220", "#3b8beb", "#e6edf7", "#121c2e"},
        {false, "#f4f7fb", "#0b5cab", "#14213d", "#ffffff"},
    };
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        DeskState::instance().setDark(c.dark);
        const DeskTheme theme = deskTheme();
        EXPECT_EQ(theme.dark, c.dark);
        EXPECT_EQ(theme.palette.color(QPalette::Window).name(), c.page);
        EXPECT_EQ(theme.palette.color(QPalette::Highlight).name(), c.accent);
        EXPECT_EQ(theme.palette.color(QPalette::WindowText).name(), c.ink);
        EXPECT_EQ(theme.colors.surface.name(), c.surface);
        // The brightness of the palette: a dark page under light text, or the other way round.
        EXPECT_EQ(theme.palette.color(QPalette::Window).lightness() < 128, c.dark);
        EXPECT_TRUE(theme.styleSheet.contains(css(theme.colors.accent)));
        EXPECT_FALSE(theme.styleSheet.contains(QLatin1Char('@'))) << "every colour name is filled in";
        EXPECT_EQ(deskTitle(17).color.name(), c.ink);
        EXPECT_EQ(deskMuted().color, theme.colors.muted);
        EXPECT_EQ(kDeskSidebarHover(), theme.colors.sidebarHover);
    }
    DeskState::instance().setDark(true);
}

// A hue as a text (or a fill under white text) is made dark or light enough
// to read, keeping its hue; a colour that reads already stays as it is.
TEST_F(KitTest, hues_are_made_readable_on_their_background_and_readable_ones_stay) {
    struct Case {
        const char* name;
        QColor color;
        QColor background;
        bool changes;
    };
    const Case cases[] = {
        {"amber on white", hue::amber, Qt::white, true},
        {"teal on the light page", hue::teal, deskColorsFor(false).page, true},
        {"green tile on its tint", hue::green, blendOver(hue::green, 0.09, deskColorsFor(false).page), true},
        {"teal fill under white text", hue::teal, Qt::white, true},
        {"brand blue on the dark surface", hue::brandBlue, deskColorsFor(true).surface, true},
        {"light ink on white", deskColorsFor(false).ink, Qt::white, false},
        {"amber on the dark surface", hue::amber, deskColorsFor(true).surface, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor made = deskReadableOn(c.color, c.background);
        EXPECT_GE(deskContrast(made, c.background), 4.5);
        EXPECT_EQ(made != c.color, c.changes) << made.name().toStdString();
        if (c.changes) EXPECT_NEAR(made.hslHueF(), c.color.hslHueF(), 0.02) << "the same hue";
    }
    EXPECT_NEAR(deskContrast(Qt::black, Qt::white), 21.0, 0.01);
    state().setDark(false);
    EXPECT_GE(deskContrast(deskHueText(hue::amber), deskColors().page), 4.5);
    EXPECT_GE(deskContrast(deskHueText(hue::amber), deskColors().surface), 4.5);
    state().setDark(true);
    EXPECT_EQ(deskHueText(hue::amber), hue::amber) << "amber reads well on the dark palette";
}

TEST_F(KitTest, titles_use_poppins_semibold_and_other_text_the_default_family) {
    ASSERT_TRUE(loadDeskFonts()) << "Poppins is installed by scripts/setup.sh";
    const QFontInfo title(deskTitle(17).font);
    EXPECT_EQ(title.family(), "Poppins SemiBold");
    EXPECT_EQ(title.weight(), 600);
    EXPECT_DOUBLE_EQ(deskTitle(17).font.pointSizeF(), deskPt(17));
    EXPECT_EQ(QFontInfo(poppins(800, 40)).family(), "Poppins ExtraBold");
    EXPECT_EQ(QFontInfo(poppins(400, 16)).family(), "Poppins");
    // The bold file is the Bold style of "Poppins", not a family of its own.
    EXPECT_EQ(QFontInfo(poppins(700, 16)).family(), "Poppins");
    EXPECT_EQ(QFontInfo(poppins(700, 16)).weight(), 700);
    // A weight between the loaded ones takes the one below.
    EXPECT_EQ(QFontInfo(poppins(650, 16)).family(), "Poppins SemiBold");
    EXPECT_DOUBLE_EQ(deskMuted().font.pointSizeF(), deskPt(12.5));
    EXPECT_FALSE(QFontInfo(deskMuted().font).family().startsWith("Poppins"));
}

TEST_F(KitTest, the_pdf_font_is_loaded_from_the_assets_on_every_call) {
    const QFont font = loadOfflinePdfFont();
    EXPECT_EQ(QFontInfo(font).family(), "Poppins");
    EXPECT_EQ(QFontInfo(loadOfflinePdfFont()).family(), "Poppins");
    // Without the asset there is no fallback: the caller's print fails.
    Assets::setRoot(root());
    EXPECT_THROW(loadOfflinePdfFont(), UserError);
}

// The wheel turned over a drop-down list or a number box that does not have
// the keyboard scrolls the page and leaves the value alone; once the box has
// the keyboard the wheel steps it.
TEST_F(KitTest, the_wheel_changes_a_box_only_once_it_has_the_keyboard) {
    applyDeskTheme(*qApp);
    window->resize(600, 300);
    auto* area = new QScrollArea(window.get());
    area->setGeometry(0, 0, 600, 300);
    auto* page = new QWidget;
    page->resize(560, 1200);
    auto* prices = new QComboBox(page);
    prices->addItems({"Excluding VAT", "Including VAT"});
    prices->setGeometry(20, 100, 200, 34);
    auto* count = new QSpinBox(page);
    count->setRange(0, 100);
    count->setGeometry(20, 160, 120, 34);
    auto* first = new QLineEdit(page);
    first->setGeometry(20, 40, 200, 34);
    area->setWidget(page);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    first->setFocus();
    QApplication::processEvents();

    count->setValue(5);
    // Whether the box took the wheel; left untaken, the wheel goes on to the
    // box's parents (the page's scroll area) as any wheel a widget leaves.
    auto wheelOver = [](QWidget* box) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent down(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &down);
        return down.isAccepted();
    };
    for (QWidget* box : std::initializer_list<QWidget*>{prices, count}) {
        SCOPED_TRACE(box->metaObject()->className());
        EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus) << "the wheel alone gives no box the keyboard";
        EXPECT_FALSE(wheelOver(box)) << "left to the page";
        EXPECT_EQ(prices->currentText(), "Excluding VAT");
        EXPECT_EQ(count->value(), 5);
    }
    prices->setFocus();
    EXPECT_TRUE(wheelOver(prices));
    EXPECT_EQ(prices->currentText(), "Including VAT");
    count->setFocus();
    EXPECT_TRUE(wheelOver(count));
    EXPECT_EQ(count->value(), 4);
}

// How many rows a drop-down's open list shows whole.
int wholeRows(QComboBox* box) {
    QAbstractItemView* view = box->view();
    const QRect viewport = view->viewport()->rect();
    int whole = 0;
    for (int row = 0; row < box->count(); ++row) {
        const QRect at = view->visualRect(view->model()->index(row, 0));
        if (at.height() >= view->fontMetrics().height() && viewport.contains(at.adjusted(0, 0, -1, 0))) ++whole;
    }
    return whole;
}

// Every drop-down list opens below (or above) its box with up to ten rows
// in view, all of them for a shorter list, in both palettes; a longer list
// scrolls.
TEST_F(KitTest, drop_down_lists_show_up_to_ten_whole_rows_in_both_palettes) {
    window->resize(1180, 720);
    window->show();
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const int count : {2, 3, 4, 10, 15}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << count << " items");
            QComboBox box(window.get());
            for (int i = 0; i < count; ++i) box.addItem(QStringLiteral("Choice %1").arg(i + 1));
            box.setCurrentIndex(count - 1); // the list never starts at the chosen row
            box.setGeometry(40, 200, 260, 40);
            box.show();
            QApplication::processEvents();
            box.showPopup();
            QApplication::processEvents();
            QWidget* popup = box.view()->window();
            ASSERT_TRUE(popup->isVisible());
            EXPECT_EQ(wholeRows(&box), std::min(count, 10));
            // (The list starts on the box's last line of pixels.)
            const QRect boxOnScreen = QRect(box.mapToGlobal(QPoint()), box.size()).adjusted(0, 0, 0, -1);
            EXPECT_FALSE(popup->geometry().intersects(boxOnScreen)) << "the list leaves its box in sight";
            if (count > 10) EXPECT_TRUE(box.view()->verticalScrollBar()->isVisible());
            box.hidePopup();
        }
    }
    DeskState::instance().setDark(true);
    applyDeskTheme(*qApp);
}

// The colour of the most opaque pixel of an icon: its ink.
QColor inkOf(const QIcon& icon) {
    const QImage image = icon.pixmap(20, 20).toImage();
    QColor ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > ink.alpha() || !ink.isValid()) ink = image.pixelColor(x, y);
    ink.setAlpha(255);
    return ink;
}

// How far the pixel of an image that stands out most from `ground` is from
// it in lightness.
int contrastOn(const QImage& image, const QColor& ground) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, std::abs(image.pixelColor(x, y).lightness() - ground.lightness()));
    return most;
}

// The day picker's calendar shows its month and year over the days, with
// arrows drawn in the palette's ink to either side; a theme switch while it
// is open redraws the arrows.
TEST_F(KitTest, calendars_show_their_month_year_and_arrows_in_both_palettes) {
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
    DeskDayPicker picker(QDate(2026, 3, 10), QDate(2015, 1, 1), QDate(2100, 1, 1), window.get());
    picker.show();
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        QApplication::processEvents();
        QCalendarWidget* cal = picker.calendar();
        auto* bar = cal->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
            auto* heading = cal->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(heading) << name;
            EXPECT_TRUE(heading->isVisible()) << name;
            EXPECT_GE(heading->height(), heading->fontMetrics().height()) << name << " shows its text whole";
            EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text())) << name;
            EXPECT_GT(contrastOn(heading->grab().toImage(), deskColors().surface), 100) << name << " is readable";
        }
        EXPECT_EQ(cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(), "March");
        EXPECT_EQ(cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))->text(), "2026");
        for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            auto* arrow = cal->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(arrow) << name;
            EXPECT_TRUE(arrow->isVisible()) << name;
            EXPECT_GE(arrow->height(), 20) << name;
            EXPECT_FALSE(arrow->icon().isNull()) << name;
            EXPECT_EQ(inkOf(arrow->icon()), deskColors().ink) << name;
        }
        // The arrows move the month.
        cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"))->click();
        EXPECT_EQ(cal->monthShown(), 4);
        cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"))->click();
        EXPECT_EQ(cal->monthShown(), 3);
    }
    DeskState::instance().setDark(true);
    applyDeskTheme(*qApp);
}

TEST(Splash, the_loading_bar_grows_from_a_quarter_and_the_highlight_crosses_it) {
    EXPECT_DOUBLE_EQ(DeskSplash::fillAt(0), 0.25);
    EXPECT_DOUBLE_EQ(DeskSplash::fillAt(1), 1.0);
    EXPECT_NEAR(DeskSplash::fillAt(0.5), 0.625, 1e-9); // the ease-in-out is symmetric
    EXPECT_LT(DeskSplash::fillAt(0.1), 0.25 + 0.75 * 0.1) << "eases in";

    const auto start = TilloraLoadingBar::geometry(DeskSplash::fillAt(0), 0, 520);
    EXPECT_DOUBLE_EQ(start.bar.width(), 0.25 * start.inner.width());
    EXPECT_LE(start.band.right(), start.bar.left()) << "the highlight waits beyond the left";
    const auto end = TilloraLoadingBar::geometry(DeskSplash::fillAt(1), 1, 520);
    EXPECT_DOUBLE_EQ(end.bar.width(), end.inner.width());
    EXPECT_GE(end.band.left(), end.bar.right()) << "and leaves beyond the right";
    EXPECT_DOUBLE_EQ(end.glowOpacity, 0.28);
    EXPECT_DOUBLE_EQ(start.box.height(), 64);
    EXPECT_DOUBLE_EQ(start.inner.left(), 5);
}

TEST(Splash, an_empty_bar_draws_no_bar_and_no_glow_and_a_full_one_stays_in_its_box) {
    const auto empty = TilloraLoadingBar::geometry(0, 0.5, 520);
    EXPECT_TRUE(empty.bar.isEmpty());
    EXPECT_DOUBLE_EQ(empty.glowOpacity, 0);
    for (const double fill : {1.5, 40.0, std::numeric_limits<double>::infinity()}) {
        const auto g = TilloraLoadingBar::geometry(fill, 0.5, 520);
        EXPECT_LE(g.bar.right(), g.inner.right());
    }
    EXPECT_TRUE(TilloraLoadingBar::geometry(-1, 0, 520).bar.isEmpty());
    EXPECT_TRUE(TilloraLoadingBar::geometry(std::nan(""), 0, 520).bar.isEmpty());
}

// A long first start (the check after a kill, the first build of the day
// sums) says what it waits for: the step's name under the bar, in the
// person's language, and the bar as far as the step has gone.
TEST(Splash, a_long_step_of_the_open_is_named_and_the_bar_shows_how_far_it_went) {
    const struct {
        StartProgress at;
        const char* english;
        const char* swahili;
        double fill; // < 0: the bar runs its loop
    } cases[] = {
        {{StartStep::none, 0}, "", "", -1},
        {{StartStep::checking, 0.5}, "Checking the database", "Inakagua hifadhidata", 0.5},
        {{StartStep::buildingSums, 0}, "Building the day sums", "Inajenga jumla za kila siku", 0.04},
        {{StartStep::buildingSums, 0.75}, "Building the day sums", "Inajenga jumla za kila siku", 0.75},
    };
    DeskSplash splash;
    DeskSplash swahili;
    swahili.setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    int ms = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        StartSteps::set(c.at.step, c.at.done);
        // A frame of the animation shows where the open stands.
        ms += 400;
        splash.animation()->setCurrentTime(ms);
        swahili.animation()->setCurrentTime(ms);
        EXPECT_EQ(splash.stepLine()->text(), c.english);
        EXPECT_EQ(swahili.stepLine()->text(), QString::fromUtf8(c.swahili));
        EXPECT_NEAR(splash.loadingBar()->fill(), c.fill < 0 ? DeskSplash::fillAt(ms / 1600.0) : c.fill, 1e-6);
    }
    StartSteps::clear();
    splash.animation()->setCurrentTime(200);
    EXPECT_EQ(splash.stepLine()->text(), "") << "nothing stays named once the open has ended";
    EXPECT_NEAR(splash.loadingBar()->fill(), DeskSplash::fillAt(0.125), 1e-6) << "the bar runs its loop again";
}

TEST(Splash, the_mark_badge_sits_inside_the_top_right_corner) {
    const QRectF badge = TilloraMark::badgeRect(110);
    EXPECT_NEAR(badge.width(), 33, 1e-9);
    EXPECT_NEAR(badge.height(), 33, 1e-9);
    EXPECT_NEAR(badge.top(), 13.2, 1e-9);
    EXPECT_NEAR(110 - badge.right(), 13.2, 1e-9);
    TilloraMark mark(110);
    EXPECT_EQ(mark.markSize(), 110);
    EXPECT_EQ(mark.width(), 110);
}

TEST(Splash, the_animation_repeats_every_1600_ms_while_the_splash_lives) {
    QPointer<QVariantAnimation> cycle;
    {
        DeskSplash splash;
        cycle = splash.animation();
        ASSERT_TRUE(cycle);
        EXPECT_EQ(cycle->duration(), 1600);
        EXPECT_EQ(cycle->loopCount(), -1);
        EXPECT_EQ(cycle->state(), QAbstractAnimation::Running);
        cycle->setCurrentTime(0);
        EXPECT_DOUBLE_EQ(splash.loadingBar()->fill(), 0.25);
        cycle->setCurrentTime(800);
        EXPECT_NEAR(splash.loadingBar()->fill(), 0.625, 1e-6);
        EXPECT_NEAR(splash.loadingBar()->shimmer(), 0.5, 1e-6);
        cycle->setCurrentTime(1600 + 400); // the second round starts again from a quarter
        EXPECT_LT(splash.loadingBar()->fill(), 0.5);
    }
    EXPECT_TRUE(cycle.isNull()) << "the animation goes with the splash";
}

} // namespace tillora::test
