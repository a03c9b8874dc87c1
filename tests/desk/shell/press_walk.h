#pragma once

// Every button of every screen pressed once, as a person trying the program
// would, and what each press opens handed to the walk that reads it: the
// dialogs run through the kit (then cancelled, as Esc would), the menus and
// windows shown modal outside the kit (then closed), the toasts (then
// dismissed) and the page the tab shows after the press. The Swahili walk
// reads their texts; the layout walk measures them.

#include "screen_wait.h"
#include "shell_fixture.h"

#include "desk/kit/grid.h"
#include "desk/kit/modal.h"
#include "desk/kit/print.h"
#include "desk/kit/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <vector>

namespace tillora::test {

// What the walk hands over; each hook may be left empty. `module` is the
// screen's id and `pressed` the caption (else the object name) of the button.
struct PressWalkHooks {
    std::function<void(const QString& module, const QString& pressed, QDialog&)> dialog;
    std::function<void(const QString& module, const QString& pressed, QWidget&)> window;
    std::function<void(const QString& module, const QString& pressed, DeskToast&)> toast;
    std::function<void(const QString& module, const QString& pressed, QWidget* tab)> page;
};

class PressWalkTest : public ShellTest {
protected:
    // Opens a module in a tab of its own, the others closed, once it shows
    // what it read; with `choose`, its list's first row chosen, so the
    // buttons a chosen row brings (a sale's return, a batch's adjustment)
    // show too.
    QWidget* openAlone(const DeskModule& m, bool choose = false) {
        closeTabs();
        DeskNav::instance().open(m.id);
        settle();
        QWidget* tab = shell->tabScreen(shell->activeTab());
        if (auto* screen = dynamic_cast<DeskScreen*>(tab)) waitReadAndIdle(screen);
        if (choose) chooseFirstRow(tab);
        if (DeskToast* shown = DeskToast::current(window.get())) shown->dismiss();
        settle();
        return tab;
    }

    // The first row of the screen's first list chosen, as a person would.
    static void chooseFirstRow(QWidget* tab) {
        if (!tab) return;
        for (DeskGrid* grid : tab->findChildren<DeskGrid*>()) {
            if (!grid->isVisible() || grid->rowCount() == 0 || grid->selectedIndex() >= 0) continue;
            press(grid->view(), Qt::Key_Down);
            settle();
            bench::waitUntilPoolIdle(30000, 10);
            settle();
            return;
        }
    }

    void closeTabs() {
        while (shell->tabCount() > 0) {
            const int before = shell->tabCount();
            shell->closeTab(shell->activeTab());
            settle();
            if (shell->tabCount() == before) break;
        }
    }

    static void waitReadAndIdle(DeskScreen* screen) {
        bench::waitUntilRead(screen, 30000, 10);
        bench::waitUntilPoolIdle(30000, 10);
        settle();
    }

    // The buttons a person can press on a screen, in the order the screen holds them.
    static std::vector<QAbstractButton*> pressable(QWidget* screen) {
        std::vector<QAbstractButton*> out;
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(screen) && b->isEnabled() && b->window() == screen->window()) out.push_back(b);
        return out;
    }

    // Presses every button of every module's screen once (each press on the
    // screen as it opens, so one press does not hide the next).
    void pressEveryButton(const PressWalkHooks& hooks) {
        QString module, pressed;
        DeskModal::setDriver([&](QDialog& dialog) {
            settle();
            if (hooks.dialog) hooks.dialog(module, pressed, dialog);
            dialog.setResult(QDialog::Rejected);
        });
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                if (hooks.window) hooks.window(module, pressed, *popup);
                popup->close();
            }
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window.get()) {
                if (hooks.window) hooks.window(module, pressed, *modal);
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                else modal->close();
            }
        });
        // The system's print dialog is the operating system's own (Windows'
        // on the pharmacy's computer): answered "cancel" here.
        struct NoPrinter : DeskPrintDialog {
            bool ask(QWidget*, QPrinter&) override { return false; }
        };
        DeskPrintDialog::set(std::make_unique<NoPrinter>());
        watch.start();
        for (const DeskModule& m : deskModules()) {
            if (!m.builder) continue;
            module = m.id;
            const size_t count = pressable(openAlone(m, true)).size();
            for (size_t i = 0; i < count; ++i) {
                const std::vector<QAbstractButton*> buttons =
                    pressable(i ? openAlone(m, true) : shell->tabScreen(shell->activeTab()));
                if (i >= buttons.size()) break;
                QAbstractButton* button = buttons[i];
                pressed = button->text().isEmpty() ? button->objectName() : button->text();
                button->click();
                settle();
                bench::waitUntilPoolIdle(30000, 10);
                settle();
                if (DeskToast* toast = DeskToast::current(window.get())) {
                    if (hooks.toast) hooks.toast(module, pressed, *toast);
                    toast->dismiss();
                }
                if (hooks.page && shell->tabCount()) hooks.page(module, pressed, shell->tabScreen(shell->activeTab()));
            }
            closeTabs();
        }
        watch.stop();
        DeskModal::setDriver({});
        DeskPrintDialog::set(nullptr);
    }
};

} // namespace tillora::test
