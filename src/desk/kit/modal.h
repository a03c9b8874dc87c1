#pragma once

#include <functional>

class QDialog;

namespace tillora {

// The one place where the kit's modal dialogs wait for a person. The program
// runs QDialog::exec(); tests install a driver that answers the dialog
// (types, clicks, accepts or rejects it) and returns, so no test ever waits.
// A dialog the driver leaves open counts as rejected. When the dialog ends,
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

} // namespace tillora
