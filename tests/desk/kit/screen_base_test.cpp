// The screen base: when a screen reads, what stands in its place, and that
// no exception of a load, a render or a slot crosses the event loop.
#include "desk/desk_screen.h"
#include "desk/desk_state.h"
#include "desk/kit/desk_states.h"
#include "kit_fixture.h"
#include "store/errors.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace tillora::test {

namespace {

// A screen whose load and render do what the test says.
class ProbeScreen : public DeskScreen {
public:
    explicit ProbeScreen(QWidget* parent = nullptr) : DeskScreen(parent) { setContent(new QWidget(this)); }
    std::function<void()> onLoad = [] {};
    bool empty = false;
    int renders = 0;
    void useEmptyState() { setEmptyState(DeskIcon::box, "Nothing here yet"); }
    void failLater(const QString& reason) { showFailure(reason); }

protected:
    void load() override { onLoad(); }
    void render() override { ++renders; }
    bool isEmpty() const override { return empty; }
};

} // namespace

TEST_F(KitTest, screen_base_reads_when_first_shown_and_on_writes_only_while_shown) {
    signIn();
    ProbeScreen screen(window.get());
    EXPECT_EQ(screen.status(), DeskScreen::Status::unread);
    DeskState::instance().touch();
    EXPECT_EQ(screen.loadCount(), 0) << "nothing read before the first show";

    window->show();
    screen.show();
    EXPECT_EQ(screen.status(), DeskScreen::Status::loading) << "the tab paints its loading bar first";
    QApplication::processEvents();
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);
    EXPECT_EQ(screen.loadCount(), 1);

    DeskState::instance().touch();
    EXPECT_EQ(screen.loadCount(), 2) << "shown: at once";
    screen.hide();
    DeskState::instance().touch();
    DeskState::instance().touch();
    EXPECT_EQ(screen.loadCount(), 2) << "hidden: not at all";
    EXPECT_TRUE(screen.stale());
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.loadCount(), 3) << "once, when shown again";
    EXPECT_FALSE(screen.stale());

    // A theme change renders again without reading.
    const int renders = screen.renders;
    DeskState::instance().setDark(!deskDark());
    DeskState::instance().setDark(!deskDark());
    EXPECT_GE(screen.renders, renders + 1);
    EXPECT_EQ(screen.loadCount(), 3);
}

TEST_F(KitTest, screen_base_shows_failed_with_the_reason_and_retry_and_the_empty_state) {
    ProbeScreen screen(window.get());
    int calls = 0;
    screen.onLoad = [&] {
        if (++calls == 1) throw UserError(QStringLiteral("The database is busy."));
        if (calls == 2) throw std::runtime_error("disk I/O error");
    };
    window->show();
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.status(), DeskScreen::Status::failed);
    EXPECT_EQ(screen.failure(), "The database is busy.");
    EXPECT_TRUE(screen.failedPage()->isVisible());

    QTest::mouseClick(screen.failedPage()->retryButton(), Qt::LeftButton);
    EXPECT_EQ(screen.status(), DeskScreen::Status::failed);
    EXPECT_EQ(screen.failure(), "Something went wrong. Try again; if it keeps happening, restart Tillora.")
        << "no inner detail shown";

    screen.useEmptyState();
    screen.empty = true;
    screen.failedPage()->retryButton()->click();
    EXPECT_EQ(screen.status(), DeskScreen::Status::empty);
    screen.empty = false;
    screen.reload();
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);

    // A load that ends on a worker reports its failure later: the same page,
    // and its Retry reads again.
    screen.failLater("The medicines could not be read.");
    EXPECT_EQ(screen.status(), DeskScreen::Status::failed);
    EXPECT_EQ(screen.failure(), "The medicines could not be read.");
    const int loads = screen.loadCount();
    screen.failedPage()->retryButton()->click();
    EXPECT_EQ(screen.loadCount(), loads + 1);
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);
}

TEST_F(KitTest, screen_base_catches_what_a_slot_raises_and_shows_it) {
    ProbeScreen screen(window.get());
    window->show();
    screen.show();
    auto* button = new QPushButton("Go", &screen);
    QObject::connect(button, &QPushButton::clicked, &screen,
                     screen.guarded([] { throw UserError(QStringLiteral("Select a category.")); }));
    button->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Select a category.");
    EXPECT_TRUE(toast()->isError());
    EXPECT_FALSE(screen.guard([] { throw 42; }));
    EXPECT_TRUE(screen.guard([] {}));
    EXPECT_FALSE(screen.hasUnsavedInput());
}

} // namespace tillora::test
