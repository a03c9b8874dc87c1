#include "desk/screens/shell.h"

#include "desk/screens/alerts_button.h"
#include "desk/screens/command_palette.h"
#include "desk/state.h"
#include "desk/worker.h"
#include "store/clock.h"

#include <QKeyCombination>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

// The shell's keys, its command palette and the alerts it counts.

namespace tillora {

namespace {

std::function<std::vector<DeskAlert>()>& alertsLoader() {
    static std::function<std::vector<DeskAlert>()> loader;
    return loader;
}

} // namespace

// ----- Keys ------------------------------------------------------------------

void DeskShell::addShortcut(const QKeySequence& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // A held key acts once.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
        if (DeskState::instance().locked() || !bootedValue) return;
        action();
    });
    shortcuts.push_back(shortcut);
}

void DeskShell::buildShortcuts() {
    struct Fixed {
        QKeySequence keys;
        std::function<void()> action;
    };
    const std::vector<Fixed> fixed = {
        {QKeySequence(Qt::CTRL | Qt::Key_K), [this] { palette(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_L), [] { DeskState::instance().lock(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_W), [this] { closeTab(active); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { cycle(1); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { cycle(-1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_B), [this] { setCollapsed(!collapsedValue); }},
    };
    for (const DeskModule& module : modules) {
        if (!module.shortcut) continue;
        Qt::KeyboardModifiers mods;
        if (module.shortcut->control) mods |= Qt::ControlModifier;
        if (module.shortcut->shift) mods |= Qt::ShiftModifier;
        const QKeySequence keys(QKeyCombination(mods, static_cast<Qt::Key>(module.shortcut->key)));
        // A fixed key wins over a module row with the same key.
        const bool taken = std::any_of(fixed.begin(), fixed.end(), [&](const Fixed& f) { return f.keys == keys; });
        if (taken) continue;
        const QString id = module.id;
        addShortcut(keys, [id] { DeskNav::instance().open(id); });
    }
    for (const Fixed& f : fixed) addShortcut(f.keys, f.action);
}

bool DeskShell::event(QEvent* event) {
    // The program's language changed: the sidebar, the tabs and the bars
    // show their captions in it.
    if (event->type() == QEvent::LocaleChange) {
        captionBars();
        if (bootedValue) {
            rebuildSidebar();
            rebuildTabStrip();
        }
    }
    // Ctrl+Tab must reach the shortcuts even where a focus chain would take
    // it as "next field".
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            if (!key->isAutoRepeat() && !DeskState::instance().locked() && bootedValue)
                cycle(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1);
            return true;
        }
    }
    return QWidget::event(event);
}

// ----- Palette and alerts ------------------------------------------------------

void DeskShell::palette() {
    std::vector<const DeskModule*> allowedModules;
    for (const DeskModule& module : modules)
        if (allowed(module)) allowedModules.push_back(&module);
    const QPointer<DeskShell> self(this);
    const CommandPalette::Choice choice =
        CommandPalette::ask(this, allowedModules, built(QStringLiteral("medicines")));
    if (!self) return;
    if (choice.module) {
        DeskNav::instance().open(choice.module->id);
    } else if (!choice.medicine.isEmpty()) {
        DeskNav::instance().open(QStringLiteral("medicines"), {{QStringLiteral("search"), choice.medicine}});
    }
}

void DeskShell::setAlertsLoaderForTests(std::function<std::vector<DeskAlert>()> loader) {
    alertsLoader() = std::move(loader);
}

void DeskShell::refreshAlerts() {
    // Reloads may overlap (timer, data ticks): each takes a number, and only
    // the newest one started may replace the list.
    if (alertsLoader()) {
        const quint64 mine = ++alertGeneration;
        const QPointer<DeskShell> self(this);
        std::vector<DeskAlert> fresh;
        try {
            fresh = alertsLoader()();
        } catch (...) {
            return; // the previous list stays; the next tick tries again
        }
        if (!self || mine != alertGeneration) return;
        showAlerts(std::move(fresh));
        return;
    }
    // The counts read every batch and medicine of a large pharmacy: on a
    // worker, with a connection of its own. Ticks that come while a count is
    // on its way are one more count after it, not one each.
    if (alertsReading) {
        alertsAgain = true;
        return;
    }
    const auto& session = DeskState::instance().session();
    if (!session || !session->db) return; // nothing to count; the list stays
    const QString path = session->db->path();
    const int64_t business = session->businessId;
    const QDateTime at = Clock::now();
    const quint64 mine = ++alertGeneration;
    alertsReading = true;
    alertsAgain = false;
    ++alertCounts;
    deskOnWorker<DeskAlertCounts>(
        this,
        [path, business, at] {
            const auto db = deskReadOnly(path);
            return readAlertCounts(*db, business, at);
        },
        [this, mine, at](DeskAlertCounts counts) {
            alertsReading = false;
            if (mine == alertGeneration) {
                try {
                    showAlerts(alertsFrom(counts, at));
                } catch (const std::exception& e) {
                    qWarning("The alerts could not be shown: %s", e.what());
                }
            }
            alertsCountLanded();
        },
        [this](const QString& reason) {
            // The previous list stays; the next tick tries again.
            qWarning("The alerts could not be counted: %s", qUtf8Printable(reason));
            alertsReading = false;
            alertsCountLanded();
        });
}

void DeskShell::alertsCountLanded() {
    if (!alertsAgain) return;
    alertsAgain = false;
    refreshAlerts();
}

void DeskShell::showAlerts(std::vector<DeskAlert> fresh) {
    alertList = std::move(fresh);
    if (alertsBtn) alertsBtn->setAlerts(alertList);
}

} // namespace tillora
