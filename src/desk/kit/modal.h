#pragma once

#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;

namespace tillora {

// The one place where the kit's modal dialogs wait for a person. The program
// runs QDialog::exec(); tests install a driver that answers the dialog
// (types, clicks, accepts or rejects it) and returns, so no test ever waits.
// A dialog the driver leaves open counts as rejected. Every dialog run here
// answers the keyboard alike: Enter that no field takes for itself (Ctrl+Enter
// in a multi-line field) presses its default action, Enter on a focused
// button presses that button, Esc cancels, and the first field has the focus
// when it opens (unless the dialog put it somewhere itself). When it ends,
// its window is made active again and the keyboard focus goes back where it
// was (see DeskFocusReturn), so typing and the window's keys go on.
class DeskModal {
public:
    using Driver = std::function<void(QDialog& dialog)>;

    // Runs the dialog; its result code (QDialog::Accepted or Rejected).
    static int exec(QDialog& dialog);
    // Installs a driver (none: back to exec()).
    static void setDriver(Driver driver);
    static bool driven();
    // Whether dialogs wait for a person (no driver).
    static bool production() { return !driven(); }
};

// Marks `button` as its dialog's default action: what Enter presses.
void deskSetDefaultAction(QAbstractButton* button);
// The button Enter presses in `dialog`: the one marked, else a default push
// button, else its one filled button; none when there is no such button
// (a list or a calendar that chooses with Enter itself). Only one shown and
// enabled counts; a red (destructive) button never does.
QAbstractButton* deskDefaultAction(const QDialog& dialog);
// Gives `dialog` the keys above; DeskModal::exec does it for every dialog it
// runs (once per dialog).
void deskDialogKeys(QDialog& dialog);

// A form on a page answers Enter as a dialog does: Enter in a field of
// `form` (a one-line text, a number, a drop-down) that the field does not
// take for itself presses `action`, when it shows and is enabled, as its
// button does. A form built anew is given it anew.
void deskFormAction(QWidget* form, QAbstractButton* action);

} // namespace tillora
