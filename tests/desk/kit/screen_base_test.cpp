// The screen base: when a screen reads, what stands in its place, and that
// no exception of a load, a render or a slot crosses the event loop.
#include "desk/screen.h"
#include "desk/state.h"
#include "desk/kit/page.h"
#include "desk/kit/states.h"
#include "kit_fixture.h"
#include "store/errors.h"
#include "desk/navigation/nav.h"
#include "store/db_check.h"
#include "desk/kit/swahili.h"

#include <sqlite3.h>
#include <QLabel>
#include <QLocale>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QThread>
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

// A screen that reads its load on a worker: how many rows the database
// holds and the thread that read them.
class WorkerProbe : public DeskScreen {
public:
    explicit WorkerProbe(QWidget* parent = nullptr) : DeskScreen(parent) {
        setContent(new QWidget(this));
        setEmptyState(DeskIcon::box, "Nothing here yet");
    }
    std::function<void()> beforeRead = [] {}; // runs on the worker
    int64_t users = -1;
    QThread* readOn = nullptr;
    int renders = 0;
    bool shownBeforeLanding = false;

protected:
    void load() override {
        auto before = beforeRead;
        loadOnWorker<std::pair<int64_t, QThread*>>(
            [before](Db& db) {
                before();
                return std::pair<int64_t, QThread*>{db.count("SELECT COUNT(*) FROM users"), QThread::currentThread()};
            },
            [this](std::pair<int64_t, QThread*> got) {
                shownBeforeLanding = shownBeforeLanding || status() == Status::shown;
                users = got.first;
                readOn = got.second;
            });
    }
    void render() override { ++renders; }
    bool isEmpty() const override { return users == 0; }
};

void waitForRead(DeskScreen& screen) {
    QElapsedTimer waited;
    waited.start();
    while (screen.reading() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(screen.reading());
    QApplication::processEvents();
}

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

TEST_F(KitTest, screen_base_loads_on_a_worker_and_shows_only_what_landed) {
    signIn();
    WorkerProbe screen(window.get());
    window->show();
    screen.show();
    QApplication::processEvents();
    EXPECT_TRUE(screen.reading() || screen.status() == DeskScreen::Status::shown);
    waitForRead(screen);
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);
    EXPECT_EQ(screen.users, 1);
    EXPECT_NE(screen.readOn, QApplication::instance()->thread()) << "read off the UI thread";
    EXPECT_TRUE(screen.readOffUiThread());
    EXPECT_FALSE(screen.shownBeforeLanding) << "the loading bar stays until the first read lands";
    EXPECT_EQ(screen.renders, 1);

    // A reload keeps what is shown until the new read lands.
    screen.reload();
    EXPECT_TRUE(screen.reading());
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);
    waitForRead(screen);
    EXPECT_EQ(screen.renders, 2);

    // A read that raises after something was shown: a toast; the list stays.
    screen.beforeRead = [] { throw UserError("The disk is gone"); };
    screen.reload();
    waitForRead(screen);
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);

    // Only the newest of two reads lands.
    screen.beforeRead = [] {};
    screen.reload();
    screen.reload();
    waitForRead(screen);
    EXPECT_EQ(screen.renders, 3);
}

namespace {

// The main window as far as the failed page needs it: the modules asked for.
class OpenedModules final : public DeskNavTarget {
public:
    QStringList opened;
    void openModule(const QString& id, const DeskNavArgs&) override { opened << id; }
    bool built(const QString&) const override { return true; }
    void openPage(const QString&, DeskIcon, QWidget* screen, const QString&) override { delete screen; }
};

} // namespace

TEST_F(KitTest, screen_base_meeting_a_damaged_database_says_so_and_points_to_backup_and_restore) {
    signIn();
    OpenedModules nav;
    DeskNav::instance().attach(&nav);
    struct Case {
        const char* name;
        int code;
        bool onWorker;
    };
    for (const Case& c : {Case{"malformed, read on the UI thread", SQLITE_CORRUPT, false},
                          Case{"malformed, read on a worker", SQLITE_CORRUPT, true},
                          Case{"not a database, read on a worker", SQLITE_NOTADB, true}}) {
        SCOPED_TRACE(c.name);
        const DbError damaged(c.code, c.code == SQLITE_NOTADB ? "file is not a database" : "database disk image is malformed");
        std::unique_ptr<DeskScreen> screen;
        if (c.onWorker) {
            auto probe = std::make_unique<WorkerProbe>(window.get());
            probe->beforeRead = [damaged] { throw damaged; };
            screen = std::move(probe);
        } else {
            auto probe = std::make_unique<ProbeScreen>(window.get());
            probe->onLoad = [damaged] { throw damaged; };
            screen = std::move(probe);
        }
        window->show();
        screen->show();
        QApplication::processEvents();
        if (auto* worker = dynamic_cast<WorkerProbe*>(screen.get())) waitForRead(*worker);
        ASSERT_EQ(screen->status(), DeskScreen::Status::failed);
        DeskFailed* page = screen->failedPage();
        EXPECT_TRUE(page->damaged());
        EXPECT_EQ(screen->failure(), damagedDatabaseMessage());
        EXPECT_FALSE(screen->failure().contains("malformed"));
        auto* head = page->findChild<QLabel*>("deskFailedHead");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->text(), "The database is damaged.");
        ASSERT_TRUE(page->restoreButton()->isVisible());
        EXPECT_EQ(page->restoreButton()->text(), "Open Backup & Restore");
        nav.opened.clear();
        QTest::mouseClick(page->restoreButton(), Qt::LeftButton);
        EXPECT_EQ(nav.opened, QStringList{"backup"});
        // In Swahili as well.
        window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
        QApplication::processEvents();
        EXPECT_EQ(page->restoreButton()->text(), tlTrFor("sw", "Open Backup & Restore"));
        EXPECT_NE(page->restoreButton()->text(), "Open Backup & Restore");
        window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
    }
    // Any other failure keeps the page as it was: no restore offered.
    ProbeScreen other(window.get());
    other.onLoad = [] { throw DbError(SQLITE_IOERR, "disk I/O error"); };
    other.show();
    QApplication::processEvents();
    EXPECT_FALSE(other.failedPage()->damaged());
    EXPECT_FALSE(other.failedPage()->restoreButton()->isVisible());
    DeskNav::instance().detach(&nav);
}

TEST_F(KitTest, screen_base_worker_load_fails_or_empties_before_anything_shows) {
    signIn();
    WorkerProbe failing(window.get());
    failing.beforeRead = [] { throw UserError("The disk is gone"); };
    window->show();
    failing.show();
    QApplication::processEvents();
    waitForRead(failing);
    EXPECT_EQ(failing.status(), DeskScreen::Status::failed);
    EXPECT_EQ(failing.failure(), "The disk is gone");
    failing.beforeRead = [] {};
    failing.failedPage()->retryButton()->click();
    waitForRead(failing);
    EXPECT_EQ(failing.status(), DeskScreen::Status::shown) << "Retry reads again";

    db().run("DELETE FROM api_tokens");
    db().run("DELETE FROM users");
    WorkerProbe empty(window.get());
    empty.show();
    QApplication::processEvents();
    waitForRead(empty);
    EXPECT_EQ(empty.status(), DeskScreen::Status::empty);
    EXPECT_TRUE(empty.readOffUiThread());
}

// A screen whose load reads on the UI thread says so.
TEST_F(KitTest, screen_base_records_a_load_on_the_ui_thread) {
    ProbeScreen screen(window.get());
    window->show();
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.status(), DeskScreen::Status::shown);
    EXPECT_FALSE(screen.readOffUiThread());
}

// A screen with a search field and a side panel that its own actions build
// anew (as the sales history does after a return), or whose whole page an
// action drops and builds again (as New Purchase does after a save).
class PanelScreen : public DeskScreen {
public:
    explicit PanelScreen(QWidget* parent) : DeskScreen(parent) {
        auto* content = new QWidget(this);
        holder = new QVBoxLayout(content);
        setContent(content);
    }
    // The side panel anew: its one button named `name`.
    void buildPanel(const QString& name) {
        deskClearLayout(panel);
        auto* b = new QPushButton(QStringLiteral("Return items"));
        b->setObjectName(name);
        panel->addWidget(b);
    }
    QPushButton* button(const QString& name) const { return findChild<QPushButton*>(name); }
    QLineEdit* search() const { return findChild<QLineEdit*>(QStringLiteral("probeSearch")); }
    // The whole page anew, as a render run by an action itself.
    void renderNow() { render(); }

protected:
    void load() override {}
    void render() override {
        deskDropPage(holder, page);
        page = new QWidget();
        auto* column = new QVBoxLayout(page);
        auto* field = new QLineEdit(page);
        field->setObjectName(QStringLiteral("probeSearch"));
        column->addWidget(field);
        panel = new QVBoxLayout();
        column->addLayout(panel);
        holder->addWidget(page);
        buildPanel(QStringLiteral("probeReturn"));
    }

private:
    QVBoxLayout* holder = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* panel = nullptr;
};

// Qt hands the focus of a widget going out of sight to the next widget of
// the window, here the "bell" above the screen as in the main window's top
// bar, where the next Space would open the alerts. The screen takes it back:
// to the rebuilt widget of the same name, else its first field. A person's
// own Tab or click out of the screen, or a hidden tab, keeps it where it went.
TEST_F(KitTest, screen_base_takes_back_the_focus_a_rebuilt_part_lost_to_the_top_bar) {
    signIn();
    auto* column = new QVBoxLayout(window.get());
    auto* bell = new QPushButton(QStringLiteral("Alerts"), window.get());
    bell->setObjectName(QStringLiteral("bell"));
    column->addWidget(bell);
    auto* screen = new PanelScreen(window.get());
    column->addWidget(screen);
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);

    // Where Qt hands the focus depends on the window's focus chain: a part
    // rebuilt inside a page may hand it to another field of the page, which
    // is fine; a whole page dropped always hands it out of the screen.
    struct Case {
        const char* what;
        std::function<void()> rebuild;
        QString lands; // the widget that holds the focus after; empty: any of the screen's
    };
    const Case cases[] = {
        {"the panel built anew with the same button", [screen] { screen->buildPanel(QStringLiteral("probeReturn")); }, {}},
        {"the panel built anew with another button", [screen] { screen->buildPanel(QStringLiteral("probeOther")); }, {}},
        {"the whole page dropped and built again", [screen] { screen->renderNow(); }, QStringLiteral("probeReturn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->buildPanel(QStringLiteral("probeReturn"));
        QApplication::processEvents();
        screen->button(QStringLiteral("probeReturn"))->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(screen->button(QStringLiteral("probeReturn"))->hasFocus());
        c.rebuild();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, bell);
        EXPECT_TRUE(screen->isAncestorOf(now));
        if (!c.lands.isEmpty()) EXPECT_EQ(now->objectName(), c.lands);
    }

    // A person's own move to the bell stays there.
    screen->search()->setFocus(Qt::MouseFocusReason);
    bell->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), bell);
    // Leaving the screen's tab hides the part with the focus: nothing is pulled back.
    screen->search()->setFocus(Qt::MouseFocusReason);
    screen->hide();
    QApplication::processEvents();
    EXPECT_FALSE(screen->isAncestorOf(QApplication::focusWidget()));
    screen->show();
}

} // namespace tillora::test
