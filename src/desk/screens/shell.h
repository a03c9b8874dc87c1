#pragma once

#include "desk/navigation/alerts.h"
#include "desk/navigation/nav.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QVariantAnimation;
class QScrollArea;
class QShortcut;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tillora {

class AlertsButton;
class ElidedLabel;

// The main window of a signed-in user with a pharmacy: the sidebar of
// modules, the top bar, the tabs and the status bar.
//
// Widgets that tests and other screens find by object name:
//   "deskSidebar", "deskSidebarFilter", "deskSidebarList", "deskSidebarCollapse",
//   "deskNav_<id>" (a module row; "deskPinned_<id>" in the pinned section),
//   "deskGroup_<name>" (a group header), "deskNothingMatches", "deskPinTip",
//   "deskTabStrip", "deskTab" (each tab; its close button "deskTabClose", hidden
//   where the tab cannot close),
//   "deskBody" (the stack of tabs; "deskEmptyBody" with no tab open),
//   "deskSearchBox", "deskThemeSwitch", "deskAlerts", "deskNewSale", "deskAccount",
//   "deskClock", "deskPharmacyName", "deskStatusKeys", "deskDeviceId".
class DeskShell : public QWidget, public DeskNavTarget {
    Q_OBJECT
public:
    // `modules` is the program's module table; it outlives the shell.
    explicit DeskShell(const std::vector<DeskModule>& modules, QWidget* parent = nullptr);
    ~DeskShell() override;

    // Opens or shows a module by id: unknown ids are ignored, modules the user
    // may not open get the access toast, modules whose screen is not in this
    // build do nothing, a one-tab module already open comes forward. `args`
    // go to the screen (DeskScreen::navigated), new or already open.
    void openModule(const QString& id, const DeskNavArgs& args = {}) override;
    bool built(const QString& id) const override;
    bool mayOpen(const QString& id) const override;
    // A new tab showing exactly `screen`. With `belongsTo` naming a module,
    // that module's rights are checked first (refused: the access toast and
    // the screen is deleted) and its sidebar row is marked while the tab shows.
    void openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo) override;

    // The shell holding `from` (any widget inside one of its tabs), or none.
    static DeskShell* of(const QWidget* from);
    // Pushes `page` onto the page stack of the tab that holds `from`; false
    // (and `page` deleted) when `from` is in no tab.
    static bool pushPage(QWidget* from, QWidget* page);
    // Pops the page that holds `from` off its tab's stack (never the tab's
    // first screen); false when there is nothing to pop.
    static bool popPage(QWidget* from);

    // Tests: the alert loader (none: loadAlerts).
    static void setAlertsLoaderForTests(std::function<std::vector<DeskAlert>()> loader);

    // Tabs.
    int tabCount() const { return static_cast<int>(tabs.size()); }
    int activeTab() const { return active; }
    void setActiveTab(int index);
    QString tabTitle(int index) const;
    // The id of the tab's row: the module id, or "page" for a page.
    QString tabModule(int index) const;
    // The module whose sidebar row the tab marks ("" for a page of no module).
    QString tabHighlight(int index) const;
    // The tab's own screen (the first page of its stack).
    QWidget* tabScreen(int index) const;
    // The page a tab shows now (its screen, or the last page pushed).
    QWidget* tabCurrentPage(int index) const;
    // Whether the tab can close: all but a lone Dashboard tab.
    bool tabClosable(int index) const;
    // Closes a tab; asks first when its screen holds unsaved input.
    void closeTab(int index);
    // The titles of the open tabs whose screens hold unsaved input, in the
    // strip's order.
    QStringList unsavedTabs() const;
    // Whether the window may close: true at once when no tab holds unsaved
    // input, else the answer to a question that names those tabs.
    bool mayCloseWindow();
    // Shows the next (+1) or previous (-1) tab, wrapping around.
    void cycle(int step);

    bool booted() const { return bootedValue; }
    bool collapsed() const { return collapsedValue; }
    void setCollapsed(bool collapsed);
    const QStringList& pins() const { return pinList; }
    const QStringList& folded() const { return foldedList; }
    void togglePin(const QString& id);
    void toggleFold(const QString& group);
    QString filterText() const;
    void setFilterText(const QString& text);

    // Whether the signed-in user may open the module.
    bool allowed(const DeskModule& module) const;
    // The colour of a sidebar group (its header dot and its icons).
    static QColor groupColor(const QString& group);

    const std::vector<DeskAlert>& alerts() const { return alertList; }
    // Reloads the alerts: their counts on a worker (a connection of its own),
    // the list then on the UI thread. A failed load keeps the list; a reload
    // asked while a count is on its way runs once after it (any number of
    // ticks meanwhile make one count), and a reload that ends after a newer
    // one was started leaves the newer answer standing.
    void refreshAlerts();
    // Whether a count of the alerts is on its way, and how many counts were
    // started since the shell was made.
    bool alertsCounting() const { return alertsReading; }
    int alertCountsStarted() const { return alertCounts; }
    AlertsButton* alertsButton() const { return alertsBtn; }

    // The command palette, then what was chosen in it.
    void palette();
    // The password dialog of the account menu.
    void changePassword();
    // Keeps the person's own language with their account and shows it.
    void chooseLanguage(const QString& code);
    // The account menu's "Sign out" (asks first).
    void signOut();
    QMenu* accountMenu() const { return account; }
    // The top bar's clock text.
    QString clockText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Tab {
        QString key;
        DeskModule module;
        QString title;
        QString highlight;
        QWidget* screen = nullptr;
        QStackedWidget* stack = nullptr;
        // The widget that last had the keyboard focus in this tab.
        QPointer<QWidget> lastFocus;
    };

    // The first row of the module table whose id is exactly `id`; none for any other text.
    const DeskModule* moduleById(const QString& id) const;

    // Start-up and refresh.
    void boot();
    void buildFrame();
    void restyle();
    void tick();

    // Tabs.
    void addTab(const DeskModule& module, const QString& title, QWidget* screen, const QString& highlight);
    void removeTab(int index);
    // Shows the active tab; `fresh`: it was just opened or navigated to, so
    // the keyboard goes to its page's first field rather than back where it
    // was on that tab.
    void showActive(bool fresh = false);
    void focusActivePage(bool fresh);
    // The focus went out of the page because the widget that had it was
    // removed (deleted or hidden): back to the page's first field.
    void refocusAfterRemoval();
    const DeskModule* refused(const QString& id);
    void accessToast(const DeskModule& module);
    QString activeModuleId() const;

    // Shortcuts.
    void buildShortcuts();
    void addShortcut(const QKeySequence& keys, std::function<void()> action);

    // The bars (shell_bars.cpp).
    QWidget* buildTopBar();
    QWidget* buildTabStrip();
    QWidget* buildStatusBar();
    void rebuildTabStrip();
    // Brings the active tab's button into sight (after the strip's layout
    // has placed it) and shows the scroll arrows while the tabs overflow.
    void keepActiveTabInSight();
    void updateTabOverflow();
    // The menu of open tabs behind the strip's list button.
    void fillTabMenu();
    void styleBars();
    void buildAccountMenu();
    // The bars' fixed captions (search box, "New sale", key hints, account
    // menu) in the window's language; again at every change of it.
    void captionBars();

    // The sidebar (shell_sidebar.cpp).
    QWidget* buildSidebar();
    // The sidebar's parts, made in `sidebar`: the brand head; the menu's
    // filter box (`filterBox`) with its clear button; the foot (`foot`)
    // with the user's badge, name and role and the collapse button.
    QHBoxLayout* buildSidebarBrand();
    void buildSidebarFilter();
    void buildSidebarFoot();
    void rebuildSidebar();
    // What the sidebar's rows are made of, but the active module.
    QString sidebarKey() const;
    // Marks the active module's rows in the sidebar as it stands; false when
    // the sidebar must be built anew (its rows were made for other rights,
    // filter, pins, folds, theme or language).
    bool markSidebarActive();
    // Scrolls the sidebar's list so the active module's row is in sight
    // (a screen opened from the palette or a link may lie below the fold).
    void revealSidebarActive();
    void styleSidebar();
    void animateSidebar();
    void storePins();
    void storeFolded();

    const std::vector<DeskModule>& modules;
    std::vector<Tab> tabs;
    int active = 0;
    bool collapsedValue = false;
    bool bootedValue = false;
    bool shownOnce = false;
    bool attached = false;
    QString sidebarBuiltFor;
    QDateTime now;
    QStringList pinList;
    QStringList foldedList;
    std::vector<DeskAlert> alertList;
    quint64 alertGeneration = 0;
    bool alertsReading = false; // a count on its way
    bool alertsAgain = false;   // asked again meanwhile
    int alertCounts = 0;
    void alertsCountLanded();
    void showAlerts(std::vector<DeskAlert> fresh);

    QTimer* clock = nullptr;
    QTimer* alertTimer = nullptr;
    std::vector<QShortcut*> shortcuts;

    // Frame.
    QStackedWidget* frame = nullptr; // the loading cover, then the window
    QStackedWidget* body = nullptr;  // one page stack per tab, after an empty page
    QWidget* emptyBody = nullptr;

    // Sidebar.
    QFrame* sidebar = nullptr;
    QVariantAnimation* sidebarAnimation = nullptr;
    QWidget* brandText = nullptr;
    QWidget* filterBox = nullptr;
    QLineEdit* filter = nullptr;
    QToolButton* filterClear = nullptr;
    QScrollArea* list = nullptr;
    QWidget* foot = nullptr;
    QLabel* footBadge = nullptr;
    ElidedLabel* footName = nullptr;
    QLabel* footRole = nullptr;
    QToolButton* collapseBtn = nullptr;

    // Top bar, tab strip, status bar.
    QFrame* topBar = nullptr;
    ElidedLabel* pharmacy = nullptr;
    QLabel* clockLabel = nullptr;
    QAbstractButton* searchBox = nullptr;
    QToolButton* themeSwitch = nullptr;
    AlertsButton* alertsBtn = nullptr;
    QToolButton* newSale = nullptr;
    QToolButton* accountBtn = nullptr;
    QMenu* account = nullptr;
    QFrame* tabStrip = nullptr;
    QFrame* tabStripLine = nullptr;
    QScrollArea* tabScroll = nullptr;
    QToolButton* tabLeft = nullptr;  // "deskTabLeft": scrolls the tabs left
    QToolButton* tabRight = nullptr; // "deskTabRight"
    QToolButton* tabList = nullptr;  // "deskTabList": a menu of the open tabs
    QMenu* tabMenu = nullptr;
    QFrame* statusBar = nullptr;
    QLabel* statusOffline = nullptr;
    QLabel* statusDevice = nullptr;
    ElidedLabel* statusKeys = nullptr;
    QLabel* statusVersion = nullptr;
};

} // namespace tillora
