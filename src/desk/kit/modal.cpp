#include "desk/kit/modal.h"

#include "desk/kit/focus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace tillora {

namespace {
DeskModal::Driver& driverSlot() {
    static DeskModal::Driver d;
    return d;
}

// The dimmed veil over the window behind a dialog, so the dialog stands out
// with or without a window manager's shadow. It follows the window's size.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("deskBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(4, 10, 20, 110));
    }
};

constexpr const char* kDefaultAction = "deskDefault";
constexpr const char* kHasKeys = "deskDialogKeys";

bool usable(const QAbstractButton* b) { return b && b->isVisibleTo(b->window()) && b->isEnabled(); }

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Enter and the first field for one dialog. Enter reaches the dialog itself
// only when the focused widget did not take it (a line edit, a spin box or a
// drop-down pass it on; a multi-line field, a list or a calendar keep it), so
// nothing a field does with Enter is taken from it.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QDialog& dialog) : QObject(&dialog), dialog(dialog) {
        setObjectName(QLatin1String(kHasKeys));
        dialog.installEventFilter(this);
        watchCalendars();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog) return calendarKey(watched, event);
        if (event->type() == QEvent::Show) {
            // A dialog given its keys as it was made has its calendars by now.
            watchCalendars();
            focusFirst();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key) || (key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier))) return false;
        // A focused button is pressed by Enter as by Space: Enter on Cancel cancels.
        QWidget* focused = dialog.focusWidget();
        // A chip (a checkable button) is a choice, not an action: Enter on it
        // chooses it and takes the dialog's default action.
        if (auto* button = qobject_cast<QPushButton*>(focused); button && dialog.isAncestorOf(button)) {
            if (!button->isCheckable()) {
                if (usable(button)) button->click();
                event->accept();
                return true;
            }
            if (usable(button) && !button->isChecked()) button->click();
        }
        QAbstractButton* action = deskDefaultAction(dialog);
        if (!action) return false;
        event->accept();
        action->click();
        return true;
    }

public:
    // A calendar moves with the arrows by itself; Enter chooses the day it
    // shows as a click on that day does.
    void watchCalendars() {
        for (QCalendarWidget* cal : dialog.findChildren<QCalendarWidget*>())
            if (auto* view = cal->findChild<QAbstractItemView*>(); view && !calendars.contains(view)) {
                view->installEventFilter(this);
                calendars.insert(view, cal);
            }
    }

private:
    bool calendarKey(QObject* watched, QEvent* event) {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event))) return false;
        const QPointer<QCalendarWidget> cal = calendars.value(watched);
        if (!cal) return false;
        event->accept();
        emit cal->clicked(cal->selectedDate());
        return true;
    }

    // The focus goes to the first field unless the dialog chose a field
    // itself; a dialog without fields (a question) gives it to its default
    // action, so Enter there answers yes as it does anywhere else in it.
    void focusFirst() {
        const QWidget* focused = dialog.focusWidget();
        if (focused && dialog.isAncestorOf(focused) && !qobject_cast<const QAbstractButton*>(focused) &&
            deskCanFocus(focused))
            return;
        if (deskFocusFirstField(&dialog)) return;
        if (QAbstractButton* action = deskDefaultAction(dialog); action && deskCanFocus(action))
            action->setFocus(Qt::OtherFocusReason);
    }

    QDialog& dialog;
    QHash<QObject*, QPointer<QCalendarWidget>> calendars;
};

// Enter for a form on a page (see deskFormAction). It reaches the form only
// when the focused field passed it on; a list, a button or a multi-line
// field of the page keeps its own Enter.
class FormKeys : public QObject {
public:
    FormKeys(QWidget& form, QAbstractButton* action) : QObject(&form), form(form), action(action) {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &form || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key) || (key->modifiers() & ~Qt::KeypadModifier)) return false;
        QWidget* focused = form.window()->focusWidget();
        if (!focused || !form.isAncestorOf(focused) || !field(focused) || !usable(action)) return false;
        event->accept();
        // The action may build the form anew: nothing of this filter is used after it.
        const QPointer<QAbstractButton> press = action;
        press->click();
        return true;
    }

private:
    // A field a person types into or chooses in (a spin box types in its
    // own line).
    static bool field(const QWidget* w) {
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
        return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
    }

    QWidget& form;
    QPointer<QAbstractButton> action;
};

// A veil over the dialog's parent window for as long as the dialog runs.
std::unique_ptr<QWidget> veil(const QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    QWidget* behind = parent ? parent->window() : nullptr;
    if (!behind || behind == &dialog || !behind->isVisible()) return nullptr;
    return std::make_unique<Backdrop>(behind);
}
} // namespace

void deskSetDefaultAction(QAbstractButton* button) {
    if (button) button->setProperty(kDefaultAction, true);
}

QAbstractButton* deskDefaultAction(const QDialog& dialog) {
    const QList<QAbstractButton*> buttons = dialog.findChildren<QAbstractButton*>();
    const auto shown = [&dialog](const QAbstractButton* b) {
        return b->isVisibleTo(const_cast<QDialog*>(&dialog)) && b->window() == &dialog;
    };
    // A destructive (red) button is never what Enter presses, however it
    // was marked.
    const auto danger = [](const QAbstractButton* b) { return b->property("kind").toString() == QLatin1String("danger"); };
    for (QAbstractButton* b : buttons)
        if (b->property(kDefaultAction).toBool() && shown(b)) return b->isEnabled() && !danger(b) ? b : nullptr;
    for (QAbstractButton* b : buttons)
        if (auto* push = qobject_cast<QPushButton*>(b); push && push->isDefault() && shown(b))
            return b->isEnabled() && !danger(b) ? b : nullptr;
    QAbstractButton* filled = nullptr;
    for (QAbstractButton* b : buttons) {
        const QString kind = b->property("kind").toString();
        if (kind == QLatin1String("filled") && shown(b)) {
            if (filled) return nullptr; // two of them: no one default
            filled = b;
        }
    }
    return filled && filled->isEnabled() ? filled : nullptr;
}

void deskDialogKeys(QDialog& dialog) {
    if (dialog.property(kHasKeys).toBool()) {
        // Keys given as the dialog was made (DeskSheet): the calendars built
        // into it since then answer Enter too.
        if (auto* keys = dialog.findChild<QObject*>(QLatin1String(kHasKeys), Qt::FindDirectChildrenOnly))
            static_cast<DialogKeys*>(keys)->watchCalendars();
        return;
    }
    dialog.setProperty(kHasKeys, true);
    new DialogKeys(dialog);
}

void deskFormAction(QWidget* form, QAbstractButton* action) {
    if (form) new FormKeys(*form, action);
}

int DeskModal::exec(QDialog& dialog) {
    deskDialogKeys(dialog);
    // A dialog is a window of its own and does not inherit the language of
    // the window it opens over; one that did not take it yet takes it here,
    // so the toasts it shows while it runs read in that language.
    if (!dialog.testAttribute(Qt::WA_SetLocale))
        if (const QWidget* parent = dialog.parentWidget()) dialog.setLocale(parent->window()->locale());
    // Where the keyboard was: it goes back there when the dialog ends.
    DeskFocusReturn back(dialog.parentWidget());
    int result = QDialog::Rejected;
    {
        const std::unique_ptr<QWidget> dim = veil(dialog);
        if (!driverSlot()) {
            result = dialog.exec();
        } else {
            // A copy: the driver may install another driver for the dialogs it opens.
            const Driver driver = driverSlot();
            dialog.setResult(QDialog::Rejected);
            driver(dialog);
            result = dialog.result();
        }
        if (dialog.isVisible()) dialog.hide();
    }
    back.restore(&dialog);
    return result;
}

void DeskModal::setDriver(Driver driver) { driverSlot() = std::move(driver); }

bool DeskModal::driven() { return static_cast<bool>(driverSlot()); }

} // namespace tillora
