#pragma once

#include "app/modules.h"
#include "desk/navigation/nav.h"
#include "desk/screen.h"
#include "desk/screens/shell.h"
#include "desk/kit/kit_fixture.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <initializer_list>
#include <memory>

namespace tillora::test {

// A stand-in screen for a module tab on the screen base: its module id as
// object name, the navigation arguments it was handed, and typed input that
// is "not saved" while `unsaved` is set.
class ShellTestScreen : public DeskScreen {
public:
    explicit ShellTestScreen(const QString& module, QWidget* parent = nullptr) : DeskScreen(parent) {
        setObjectName(module);
        setContent(new QWidget(this));
    }
    bool hasUnsavedInput() const override { return unsaved; }
    void navigated(const DeskNavArgs& args) override { handed.push_back(args); }
    bool unsaved = false;
    std::vector<DeskNavArgs> handed;

protected:
    void load() override {}
    void render() override {}
};

// Shell tests: a signed-in user, stand-in screens for a few modules (every
// other module stays "not in this build"), and a DeskShell in the fixture
// window, shown and booted.
class ShellTest : public KitTest {
protected:
    // The modules that get a stand-in screen unless a test says otherwise.
    static QStringList defaultScreens() {
        return {"dashboard", "pos", "sales", "medicines", "purchase", "customers", "reports", "manual",
                "expiry", "suppreturn", "bulkprice", "settings", "refills", "backup", "about"};
    }

    void TearDown() override {
        closeShell();
        restoreDeskModuleBuilders();
        DeskShell::setAlertsLoaderForTests({});
        KitTest::TearDown();
    }

    // Gives each module a stand-in screen (ShellTestScreen) and counts builds.
    void installScreens(const QStringList& ids) {
        for (const QString& id : ids) {
            setDeskModuleBuilderForTests(id, [this, id]() -> QWidget* {
                ++builds[id];
                return new ShellTestScreen(id);
            });
        }
    }
    // Makes modules "not in this build".
    static void removeScreens(const QStringList& ids) {
        for (const QString& id : ids) setDeskModuleBuilderForTests(id, {});
    }

    // Signs in an owner ("shop-owner") or a staff user ("staff", with the
    // given users.visibility value), installs the default stand-in screens
    // and opens a shell. Gives the business id.
    int64_t openShellAs(const std::string& role = "shop-owner", const Json& visibility = Json()) {
        const int64_t biz = signIn(role, visibility);
        installScreens(defaultScreens());
        openShell();
        return biz;
    }
    // A staff user's visibility that grants exactly these module ids.
    static Json staffModules(const std::vector<std::string>& ids) {
        return Json{{"desk", Json{{"modules", ids}}}};
    }

    // Builds a shell in the window (for the user signed in now), shows the
    // window, gives it the keyboard and lets it boot.
    DeskShell* openShell() {
        closeShell();
        shell = new DeskShell(deskModules(), window.get());
        shell->setGeometry(0, 0, window->width(), window->height());
        shell->show();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        settle();
        shell->setFocus();
        settle();
        return shell;
    }
    void closeShell() {
        delete shell.data();
        shell = nullptr;
        settle();
    }

    // Runs what is queued, deferred deletions included.
    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // A key as the keyboard would send it to the focused widget (or `target`),
    // shortcuts first.
    static bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr,
                    bool autoRepeat = false) {
        QWidget* to = target ? target : QApplication::focusWidget();
        if (!to) return false;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(to, &event);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(to, &release);
        return event.isAccepted();
    }

    // The titles of the open tabs, in strip order.
    QStringList tabTitles() const {
        QStringList titles;
        for (int i = 0; i < shell->tabCount(); ++i) titles << shell->tabTitle(i);
        return titles;
    }
    // The title of the active tab ("" with none).
    QString activeTitle() const {
        return shell->tabCount() ? shell->tabTitle(shell->activeTab()) : QString();
    }
    // The stand-in screen of a tab, when it is one.
    ShellTestScreen* screenOf(int index) const { return dynamic_cast<ShellTestScreen*>(shell->tabScreen(index)); }
    // The message of the toast shown now ("" with none).
    QString toastText() const { return toast() ? toast()->message() : QString(); }
    // The exact words of the access refusal.
    static QString accessToast(const QString& title) {
        return QStringLiteral("Your account does not have access to ") + title + QStringLiteral(". Ask the owner.");
    }
    // A part of the shell by object name.
    template <typename T = QWidget>
    T* part(const QString& name) const {
        return shell->findChild<T*>(name);
    }

    // Presses the confirm (or cancel) button of a deskConfirm question,
    // after checking its title.
    void answerConfirm(const QString& title, bool yes) {
        answerNext([title, yes](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), title);
            auto* button = dialog.findChild<QPushButton*>(yes ? "confirm" : "cancel");
            ASSERT_NE(button, nullptr);
            button->click();
        });
    }
    // A module's row of the sidebar, and its row among the pinned ones.
    QWidget* row(const QString& id) const { return part(QStringLiteral("deskNav_") + id); }
    QWidget* pinnedRow(const QString& id) const { return part(QStringLiteral("deskPinned_") + id); }
    int64_t userId() const { return state().session()->userId; }

    QPointer<DeskShell> shell;
    QMap<QString, int> builds;
};

} // namespace tillora::test
