#pragma once

#include "desk/dialogs.h"

class QDialog;

namespace tillora {

// The program's own modal questions: the manager-approval dialog of the kit,
// run through DeskModal (so tests drive the real dialog with a driver).
//
// "Manager approval needed" with the amber shield, what is not allowed and
// why, who asks, a hidden "Manager PIN" field (digits, at most 6, focused)
// with the last failure on a red line under it, "Cancel" and "Approve".
// Enter in the field approves, Esc cancels. After too many wrong PINs the
// line counts down the seconds still to wait and Approve stays off until
// they have passed.
class DeskPinDialogs final : public DeskDialogs {
public:
    // Whether the view that asks is still shown: a widget that is visible;
    // any other object that still exists.
    bool shown(const QObject* context) const override;
    bool managerPin(const QObject* context, const ManagerPinQuestion& question, const PinAttempt& attempt) override;
    bool isProduction() const override { return true; }

    // The names of the dialog's parts, for the tests and the acceptance suite.
    static constexpr const char* kPinField = "managerPinField";
    static constexpr const char* kErrorLine = "managerPinError";
    static constexpr const char* kAskedBy = "managerPinAskedBy";
    static constexpr const char* kText = "managerPinText";
    // The words shown while a try must wait, in the language of `context`.
    static QString waitText(int seconds, const QObject* context = nullptr);
};

} // namespace tillora
