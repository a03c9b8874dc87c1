#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace tillora {

// The manager-approval question as the dialog shows it.
struct ManagerPinQuestion {
    QString title;      // "Manager approval needed"
    QString text;       // what is not allowed, and why
    QString fieldLabel; // "Manager PIN"
    QString askedBy;    // who asks: the signed-in user's name
    // Seconds to wait before a PIN is checked again after too many wrong
    // ones (0: a try may be made now); none: never a wait.
    std::function<int()> secondsToWait = {};
};

// The one road by which logic asks people a modal question. The window layer
// installs the real dialogs; tests install a script with the next answers.
// Until one is installed every question is answered "no".
class DeskDialogs {
public:
    virtual ~DeskDialogs() = default;

    // Whether the view that asks is still shown (a closed view asks nothing).
    virtual bool shown(const QObject* context) const { return context != nullptr; }

    // Asks for a manager PIN. `attempt` runs one try with the typed text and
    // answers the error line to show under the field, or "" when the PIN was
    // accepted: the dialog then closes with true. Cancel and dismissing give
    // false.
    using PinAttempt = std::function<QString(const QString& typed)>;
    virtual bool managerPin(const QObject* context, const ManagerPinQuestion& question, const PinAttempt& attempt) = 0;

    static DeskDialogs& instance();
    // Installs the dialogs (none: back to answering "no"). The program
    // installs the kit's dialogs (DeskPinDialogs) at start-up.
    static void set(std::unique_ptr<DeskDialogs> dialogs);
    // Whether what answers is the program's own (the kit's dialogs), not a
    // test's script or the "no" of a program without a window.
    static bool production();
    // Marks the kit's dialogs as the program's own (called by their maker).
    virtual bool isProduction() const { return false; }
};

} // namespace tillora
