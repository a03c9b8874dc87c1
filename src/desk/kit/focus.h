#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tillora {

// A page that knows where typing starts on it (a screen can name a field of
// its own choice); the kit asks it after a navigation or a dialog.
class DeskFocusHome {
public:
    virtual ~DeskFocusHome() = default;
    virtual QWidget* firstField() const = 0;
};

// A widget carrying this property (true) is a page for the rules below even
// when it is no DeskFocusHome (the main window's tab stacks carry it).
inline constexpr const char* kDeskFocusScope = "deskFocusScope";

// The first widget inside `scope`, in its focus chain, that a person types
// into: visible, enabled, reached by Tab, and a text, number or choice field
// (a read-only line is skipped); else the first list or table; none when
// the page has neither. Buttons never count: a page without fields keeps
// the focus where it is.
QWidget* deskFirstInput(const QWidget* scope);
// The page's own choice when it is a DeskFocusHome, else deskFirstInput.
QWidget* deskFirstField(const QWidget* scope);
// Gives deskFirstField the keyboard focus; false when there is none.
bool deskFocusFirstField(QWidget* scope, Qt::FocusReason reason = Qt::OtherFocusReason);
// The nearest page (a DeskFocusHome or a widget with kDeskFocusScope) that
// holds `from`, `from` itself included; none outside any page.
QWidget* deskFocusScopeOf(QWidget* from);
// Whether `w` can take the keyboard focus now.
bool deskCanFocus(const QWidget* w);

// Notes, while a modal window runs, where the keyboard was: the window that
// was active and the widget that had the focus (with the pages that held
// it). When it ends (its destructor) the window is made active again (under
// an X server with no window manager nobody else does it, and the window's
// shortcuts stay dead until a click) and the focus goes back to that widget;
// when that widget has gone or cannot take the focus any more, to the first
// field of the nearest page that held it. `fallback` stands in when nothing
// had the focus (the dialog's parent).
class DeskFocusReturn {
public:
    explicit DeskFocusReturn(QWidget* fallback = nullptr);
    ~DeskFocusReturn();
    DeskFocusReturn(const DeskFocusReturn&) = delete;
    DeskFocusReturn& operator=(const DeskFocusReturn&) = delete;

    // Restores now (the destructor then does nothing); `modal` is the
    // window that ran, which may still count as the active one.
    void restore(const QWidget* modal = nullptr);

private:
    QPointer<QWidget> window;
    QPointer<QWidget> focused;
    QList<QPointer<QWidget>> ancestry; // the focused widget and its parents, nearest first
    bool done = false;
};

// Where the keyboard is on a page that is about to be built again: the
// focused widget's object name and its place among the page's widgets of
// that name; empty when the focus is not inside `page`.
struct DeskFocusMark {
    QString name;
    int index = 0;
    bool empty() const { return name.isEmpty(); }
};
DeskFocusMark deskFocusMark(const QWidget* page);
// The same for `focused`, a widget of `page` that had the focus.
DeskFocusMark deskFocusMark(const QWidget* page, const QWidget* focused);
// Gives the focus to the widget of `page` that `mark` names, when it can
// take it now; false otherwise (gone, hidden or disabled).
bool deskFocusMarked(QWidget* page, const DeskFocusMark& mark);

} // namespace tillora
