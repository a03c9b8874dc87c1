#include "desk/screens/shell.h"

#include "desk/kit/swahili.h"
#include "desk/session/perms.h"
#include "desk/screen.h"
#include "desk/state.h"
#include "desk/worker.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/dialog.h"
#include "desk/kit/focus.h"
#include "desk/screens/alerts_button.h"
#include "desk/screens/command_palette.h"
#include "platform/prefs.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/translatable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyCombination>
#include <QKeyEvent>
#include <QVariantAnimation>
#include <QKeySequence>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace tillora {

namespace {

constexpr int kClockMs = 20 * 1000;
constexpr int kAlertsMs = 180 * 1000;

const QString kFoldedKey = QStringLiteral("desk_folded");

QString pinsKey() {
    const auto& session = DeskState::instance().session();
    return QStringLiteral("desk_pins_") + QString::number(session ? session->userId : 0);
}


// Each tab's page stack carries this property so a screen inside it can
// find its tab.
constexpr const char* kTabStackProperty = "deskTabStack";

// A tab's page stack. The window's body holds every tab's stack, and the
// toolkit's stacked layout asks each of them, shown or not, for its sizes
// whenever the body is laid out: with many tabs open that measured every
// hidden page again at each tab opened. A stack not shown answers with no
// size of its own; shown again, it is measured as it is then.
class TabStack final : public QStackedWidget {
public:
    explicit TabStack(QWidget* parent) : QStackedWidget(parent) {}
    QSize sizeHint() const override { return isHidden() ? QSize(0, 0) : QStackedWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return isHidden() ? QSize(0, 0) : QStackedWidget::minimumSizeHint(); }
    bool hasHeightForWidth() const override { return !isHidden() && QStackedWidget::hasHeightForWidth(); }
    int heightForWidth(int width) const override { return isHidden() ? -1 : QStackedWidget::heightForWidth(width); }
};

QStackedWidget* tabStackOf(const QWidget* from) {
    for (QWidget* w = const_cast<QWidget*>(from); w; w = w->parentWidget()) {
        if (w->property(kTabStackProperty).toBool()) return qobject_cast<QStackedWidget*>(w);
    }
    return nullptr;
}

// Puts the keyboard in the first field of a page just shown in a tab: a
// screen does so once it shows what it read; any other page once its
// widgets have shown.
void focusFirstFieldOf(QWidget* page) {
    if (!page) return;
    if (auto* screen = dynamic_cast<DeskScreen*>(page)) {
        screen->focusFirstField();
        return;
    }
    QMetaObject::invokeMethod(
        page,
        [page] {
            if (!page->isVisible() || DeskState::instance().locked()) return;
            const QWidget* now = page->window()->focusWidget();
            if (now && page->isAncestorOf(now)) return;
            deskFocusFirstField(page);
        },
        Qt::QueuedConnection);
}

// The loading cover shown until the rights are loaded: a white progress bar
// on the dark brand background.
QWidget* loadingCover(QWidget* parent) {
    auto* cover = new QWidget(parent);
    cover->setAutoFillBackground(true);
    QPalette p = cover->palette();
    p.setColor(QPalette::Window, hue::deepBlue);
    cover->setPalette(p);
    auto* layout = new QVBoxLayout(cover);
    auto* bar = new QProgressBar(cover);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,40); border: none; }"
                                      "QProgressBar::chunk { background: white; }"));
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return cover;
}

} // namespace

DeskShell::DeskShell(const std::vector<DeskModule>& modules, QWidget* parent)
    : QWidget(parent), modules(modules), now(Clock::now()) {
    setFocusPolicy(Qt::ClickFocus);
    clock = new QTimer(this);
    clock->setInterval(kClockMs);
    connect(clock, &QTimer::timeout, this, &DeskShell::tick);
    alertTimer = new QTimer(this);
    alertTimer->setInterval(kAlertsMs);
    connect(alertTimer, &QTimer::timeout, this, &DeskShell::refreshAlerts);
    // Each tab remembers where the keyboard was in it, for when it shows again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A row, chip or card that had the focus was removed (deleted or
        // hidden) and the focus left the page or went nowhere: it comes back
        // to the page's first field, or the page's keys would stop.
        // (A widget taken out of its page may have left it already: the
        // tab's last focus names it.)
        if (old && !tabs.empty() && (!now || !tabs[active].stack->isAncestorOf(now)) &&
            (tabs[active].stack->isAncestorOf(old) || tabs[active].lastFocus.data() == old))
            QTimer::singleShot(0, this, [this] { refocusAfterRemoval(); });
        if (!now) return;
        for (Tab& tab : tabs) {
            if (tab.stack->isAncestorOf(now)) {
                tab.lastFocus = now;
                return;
            }
        }
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    frame = new QStackedWidget(this);
    outer->addWidget(frame);
    frame->addWidget(loadingCover(frame));
    buildFrame();
    buildShortcuts();
}

DeskShell::~DeskShell() {
    clock->stop();
    alertTimer->stop();
    disconnect(&DeskState::instance(), nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    if (attached) DeskNav::instance().detach(this);
    // The tabs and their screens go while this shell is still whole, so
    // nothing they do on the way out reaches a half-destroyed shell.
    if (sidebarAnimation) sidebarAnimation->stop();
    for (QShortcut* s : shortcuts) delete s;
    shortcuts.clear();
    tabs.clear();
    delete frame;
    frame = nullptr;
}

void DeskShell::buildFrame() {
    auto* window = new QWidget(frame);
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar());

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    column->addWidget(buildTabStrip());
    body = new QStackedWidget(window);
    body->setObjectName(QStringLiteral("deskBody"));
    emptyBody = new QWidget(body);
    emptyBody->setObjectName(QStringLiteral("deskEmptyBody"));
    emptyBody->setAutoFillBackground(true);
    body->addWidget(emptyBody);
    column->addWidget(body, 1);
    column->addWidget(buildStatusBar());
    captionBars();
    row->addLayout(column, 1);
    frame->addWidget(window);

    restyle();
}

void DeskShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce) return;
    shownOnce = true;
    DeskNav::instance().attach(this);
    attached = true;
    setFocus();
    clock->start();
    alertTimer->start();
    connect(&DeskState::instance(), &DeskState::dataTickChanged, this, &DeskShell::refreshAlerts);
    connect(&DeskState::instance(), &DeskState::themeTickChanged, this, &DeskShell::restyle);
    connect(&DeskState::instance(), &DeskState::changed, this, [this] {
        if (bootedValue) styleBars();
    });
    boot();
}

void DeskShell::boot() {
    try {
        DeskPerms::instance().load();
    } catch (const std::exception&) {
        // Without rights every module is refused; the shell still shows.
    }
    Prefs& prefs = Prefs::instance();
    pinList = prefs.getList(pinsKey()).value_or(
        QStringList{QStringLiteral("pos"), QStringLiteral("medicines"), QStringLiteral("customers")});
    foldedList = prefs.getList(kFoldedKey).value_or(QStringList());
    if (!isVisible()) return;
    bootedValue = true;
    frame->setCurrentIndex(1);
    rebuildSidebar();
    styleBars();
    openModule(QStringLiteral("dashboard"));
    showActive();
    refreshAlerts();
}

void DeskShell::restyle() {
    const DeskColors& c = deskColors();
    QPalette p = emptyBody->palette();
    p.setColor(QPalette::Window, c.page);
    emptyBody->setPalette(p);
    for (const Tab& tab : tabs) tab.stack->setPalette(p);
    styleSidebar();
    styleBars();
    rebuildSidebar();
    rebuildTabStrip();
}

void DeskShell::tick() {
    now = Clock::now();
    styleBars();
}

QString DeskShell::clockText() const {
    // Day and month names in the window's language, whatever the system's.
    return shownDate(now, ShownDate::clock, tlDateLocale(this));
}

// ----- Module rights and opening -------------------------------------------

const DeskModule* DeskShell::moduleById(const QString& id) const { return findModule(modules, id); }

bool DeskShell::allowed(const DeskModule& module) const {
    return DeskPerms::instance().module(module.id, module.group, module.ownerOnly);
}

void DeskShell::accessToast(const DeskModule& module) {
    tlToast(this, tlTr(this, TLT("Your account does not have access to %1. Ask the owner."))
                      .arg(tlTr(this, module.title)),
            true);
}

bool DeskShell::built(const QString& id) const {
    const DeskModule* module = moduleById(id);
    if (!module) qCritical("No screen has the id \"%s\"", qPrintable(id));
    return module && module->available();
}

bool DeskShell::mayOpen(const QString& id) const {
    const DeskModule* module = moduleById(id);
    return module && allowed(*module);
}

namespace {

// Hands navigation arguments to a screen built on the screen base.
void hand(QWidget* screen, const DeskNavArgs& args) {
    if (args.isEmpty()) return;
    if (auto* target = dynamic_cast<DeskScreen*>(screen)) target->guard([&] { target->navigated(args); });
}

} // namespace

void DeskShell::openModule(const QString& id, const DeskNavArgs& args) {
    const DeskModule* module = moduleById(id);
    if (!module) {
        // A road to a screen by a mistyped id: nothing to open, said loudly.
        qCritical("No screen has the id \"%s\"", qPrintable(id));
        return;
    }
    if (!allowed(*module)) {
        accessToast(*module);
        return;
    }
    // A screen that is not part of this build is never opened, from any road.
    if (!module->available()) return;
    if (module->single) {
        for (int i = 0; i < tabCount(); ++i) {
            if (tabs[i].module.id == id) {
                active = i;
                showActive(true);
                if (auto* again = dynamic_cast<DeskScreen*>(tabs[i].screen)) again->guard([&] { again->reopened(); });
                hand(tabs[i].screen, args);
                return;
            }
        }
    }
    int open = 0;
    for (const Tab& tab : tabs)
        if (tab.module.id == id) ++open;
    const QString title = open == 0 ? module->title : module->title + QLatin1Char(' ') + QString::number(open + 1);
    // Copied first: a builder may replace the row it came from.
    const DeskModule row = *module;
    QWidget* screen = nullptr;
    try {
        screen = row.builder();
    } catch (const UserError& error) {
        tlToast(this, error.message(), true);
        return;
    } catch (const std::exception&) {
        tlToast(this, tlTr(this, TLT("%1 could not be opened.")).arg(tlTr(this, row.title)), true);
        return;
    }
    if (!screen) return;
    hand(screen, args);
    addTab(row, title, screen, row.id);
}

void DeskShell::openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo) {
    if (!screen) return;
    QString highlight = kDeskPageId;
    if (!belongsTo.isEmpty()) {
        if (const DeskModule* owner = moduleById(belongsTo)) {
            if (!allowed(*owner)) {
                accessToast(*owner);
                delete screen;
                return;
            }
            highlight = owner->id;
        }
    }
    DeskModule row;
    row.id = kDeskPageId;
    row.title = title;
    row.icon = icon;
    row.group = TLT("Overview");
    row.builder = [screen] { return screen; };
    row.single = false;
    addTab(row, title, screen, highlight);
}

void DeskShell::addTab(const DeskModule& module, const QString& title, QWidget* screen, const QString& highlight) {
    Tab tab;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    tab.key = module.id + QLatin1Char('-') + QString::number(micros.count());
    tab.module = module;
    tab.title = title;
    tab.highlight = highlight;
    tab.screen = screen;
    tab.stack = new TabStack(body);
    tab.stack->setProperty(kTabStackProperty, true);
    tab.stack->setProperty(kDeskFocusScope, true);
    tab.stack->setObjectName(tab.key);
    tab.stack->setAutoFillBackground(true);
    tab.stack->setPalette(emptyBody->palette());
    tab.stack->addWidget(screen);
    body->addWidget(tab.stack);
    tabs.push_back(std::move(tab));
    active = tabCount() - 1;
    showActive(true);
}

void DeskShell::setActiveTab(int index) {
    if (index < 0 || index >= tabCount()) return;
    active = index;
    showActive();
}

void DeskShell::showActive(bool fresh) {
    if (!body) return;
    if (tabs.empty()) {
        active = 0;
        body->setCurrentWidget(emptyBody);
    } else {
        active = std::clamp(active, 0, tabCount() - 1);
        body->setCurrentWidget(tabs[active].stack);
    }
    rebuildTabStrip();
    // Another tab changes only which row is marked: the list stays.
    if (!markSidebarActive()) rebuildSidebar();
    revealSidebarActive();
    focusActivePage(fresh);
}

void DeskShell::focusActivePage(bool fresh) {
    // The keys work only while the focus is inside the shell, and typing
    // belongs in the page shown, never in the sidebar's filter: back where
    // it was on this tab, else (and always for a tab just opened) the page's
    // first field. The shell holds the focus until that field is there.
    // Under the lock the cover keeps it.
    if (DeskState::instance().locked()) return;
    if (tabs.empty()) {
        setFocus();
        return;
    }
    const Tab& tab = tabs[active];
    QWidget* page = tab.stack->currentWidget();
    if (!fresh && tab.lastFocus && deskCanFocus(tab.lastFocus) && page && page->isAncestorOf(tab.lastFocus)) {
        tab.lastFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QWidget* now = window()->focusWidget();
    if (!fresh && now && page && page->isAncestorOf(now)) return;
    setFocus();
    focusFirstFieldOf(page);
}

QString DeskShell::tabTitle(int index) const {
    return index >= 0 && index < tabCount() ? tabs[index].title : QString();
}

QString DeskShell::tabModule(int index) const {
    return index >= 0 && index < tabCount() ? tabs[index].module.id : QString();
}

QString DeskShell::tabHighlight(int index) const {
    if (index < 0 || index >= tabCount()) return {};
    return tabs[index].highlight == kDeskPageId ? QString() : tabs[index].highlight;
}

QString DeskShell::activeModuleId() const {
    if (tabs.empty()) return {};
    return tabs[active].highlight;
}

QWidget* DeskShell::tabScreen(int index) const {
    return index >= 0 && index < tabCount() ? tabs[index].screen : nullptr;
}

QWidget* DeskShell::tabCurrentPage(int index) const {
    return index >= 0 && index < tabCount() ? tabs[index].stack->currentWidget() : nullptr;
}

// ----- Closing ---------------------------------------------------------------

bool DeskShell::tabClosable(int index) const {
    if (index < 0 || index >= tabCount()) return false;
    return !(tabs.size() == 1 && tabs[0].module.id == QLatin1String("dashboard"));
}

namespace {
// Whether a page of the tab's stack holds typing not yet saved.
bool holdsUnsaved(const QStackedWidget* stack) {
    for (int i = 0; i < stack->count(); ++i) {
        const auto* input = dynamic_cast<const DeskUnsavedInput*>(stack->widget(i));
        if (input && input->hasUnsavedInput()) return true;
    }
    return false;
}
} // namespace

QStringList DeskShell::unsavedTabs() const {
    QStringList titles;
    for (int i = 0; i < tabCount(); ++i) {
        if (!holdsUnsaved(tabs[i].stack)) continue;
        // As the strip shows it: "New Purchase 2" keeps its number.
        const QString& name = tabs[i].module.title;
        const QString& title = tabs[i].title;
        titles << (!name.isEmpty() && title.startsWith(name) && title != name ? tlTr(this, name) + title.mid(name.size())
                                                                              : tlTr(this, title));
    }
    return titles;
}

bool DeskShell::mayCloseWindow() {
    const QStringList unsaved = unsavedTabs();
    if (unsaved.isEmpty()) return true;
    return deskConfirm(this, TLT("Close the program?"),
                       tlTr(this, TLT("What you typed on these screens has not been saved and will be lost: %1."))
                           .arg(unsaved.join(QStringLiteral(", "))),
                       TLT("Close anyway"), true);
}

void DeskShell::closeTab(int index) {
    if (!tabClosable(index)) return;

    QStackedWidget* stack = tabs[index].stack;
    if (holdsUnsaved(stack)) {
        const QPointer<QStackedWidget> asked(stack);
        const QPointer<DeskShell> self(this);
        if (!deskConfirm(this, TLT("Close this tab?"),
                         TLT("What you typed on this screen has not been saved and will be lost."),
                         TLT("Close tab"), true))
            return;
        if (!self || !asked) return;
        // The tabs may have moved while the question was open.
        index = -1;
        for (int i = 0; i < tabCount(); ++i)
            if (tabs[i].stack == asked) index = i;
        if (!tabClosable(index)) return;
    }
    removeTab(index);
}

void DeskShell::refocusAfterRemoval() {
    if (tabs.empty() || !isVisible()) return;
    // The widget that had the focus is still there and shown: the person
    // moved the focus away (a click in the menu, a dialog).
    const QPointer<QWidget>& gone = tabs[active].lastFocus;
    if (gone && gone->isVisible()) return;
    QWidget* now = QApplication::focusWidget();
    QStackedWidget* stack = tabs[active].stack;
    if (now && (stack->isAncestorOf(now) || now->window() != window())) return;
    QWidget* page = stack->currentWidget();
    if (page && !deskFocusFirstField(page)) stack->setFocus(Qt::OtherFocusReason);
}

void DeskShell::removeTab(int index) {
    QStackedWidget* stack = tabs[index].stack;
    tabs.erase(tabs.begin() + index);
    body->removeWidget(stack);
    stack->hide();
    // Out of the tabs' look-ups at once, but left where it is until deleted:
    // taken out of the window it would first be restyled whole. Later: the
    // close may have been asked from inside the screen itself.
    stack->setProperty(kTabStackProperty, false);
    stack->setObjectName(QString());
    stack->deleteLater();

    if (tabs.empty()) {
        const DeskModule* dashboard = moduleById(QStringLiteral("dashboard"));
        if (dashboard && dashboard->available() && allowed(*dashboard)) {
            QWidget* screen = nullptr;
            try {
                screen = dashboard->builder();
            } catch (const std::exception&) {
                screen = nullptr;
            }
            if (screen) {
                addTab(*dashboard, dashboard->title, screen, dashboard->id);
                return;
            }
        }
        active = 0;
        showActive();
        return;
    }
    if (index < active) --active;
    if (active > tabCount() - 1) active = tabCount() - 1;
    showActive();
}

void DeskShell::cycle(int step) {
    if (tabs.empty()) return;
    const int n = tabCount();
    active = ((active + step) % n + n) % n;
    showActive();
}

// ----- Pages inside a tab ----------------------------------------------------

DeskShell* DeskShell::of(const QWidget* from) {
    for (QWidget* w = const_cast<QWidget*>(from); w; w = w->parentWidget()) {
        if (auto* shell = qobject_cast<DeskShell*>(w)) return shell;
    }
    return nullptr;
}

bool DeskShell::pushPage(QWidget* from, QWidget* page) {
    if (!page) return false;
    QStackedWidget* stack = tabStackOf(from);
    if (!stack) {
        delete page;
        return false;
    }
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    focusFirstFieldOf(page);
    return true;
}

bool DeskShell::popPage(QWidget* from) {
    QStackedWidget* stack = tabStackOf(from);
    if (!stack || stack->count() < 2) return false;
    // The page that holds `from`, or the top page when `from` is the stack.
    QWidget* page = stack->currentWidget();
    for (QWidget* w = from; w && w != stack; w = w->parentWidget()) {
        if (w->parentWidget() == stack) page = w;
    }
    if (stack->indexOf(page) <= 0) return false;
    stack->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
    stack->setCurrentIndex(stack->count() - 1);
    // The page below takes the keyboard back, where it was on it.
    if (DeskShell* shell = of(stack); shell && shell->tabCount() && shell->tabs[shell->active].stack == stack)
        shell->focusActivePage(false);
    return true;
}

} // namespace tillora
