#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace tillora {

// What the till asks of the M-Pesa link: whether it is set up, an STK push
// to a customer's phone and the question whether that push was paid. The link
// lives above the desk and answers through this interface; the program's
// start-up installs it. Every call is asynchronous on the calling thread and
// answers only while `context` is still there.
class DeskMpesa {
public:
    virtual ~DeskMpesa() = default;

    // How the till follows a push: a query every `intervalMs`, at most `tries`.
    struct Schedule {
        int intervalMs = 5000;
        int tries = 24;
    };

    // An accepted push: the service's checkout id and the whole shillings the
    // customer was asked for.
    struct Pushed {
        QString checkout;
        double asked = 0;
    };
    using Accepted = std::function<void(const Pushed&)>;
    using Refused = std::function<void(const QString& message)>;
    // paid: true, false (failed or cancelled), none while there is no result.
    using Answered = std::function<void(std::optional<bool> paid, const QString& message)>;

    // Switched on with its keys, short code and passkey.
    virtual bool ready() const = 0;
    // Sends the prompt; exactly one of the two runs (unless `context` went).
    virtual void push(const QString& phone, const QString& reference, double amount, QObject* context,
                      Accepted accepted, Refused refused) const = 0;
    // Asks about a push; never fails: any failure answers none.
    virtual void query(const QString& checkout, QObject* context, Answered answered) const = 0;

    // The installed link; until one is installed nothing is ready and a push
    // is refused with the set-up message.
    static const DeskMpesa& current();
    // Installs `link` (kept by the caller; none puts the empty link back).
    static void install(const DeskMpesa* link);

    static Schedule schedule();
    // Tests follow a push faster.
    static void setScheduleForTests(std::optional<Schedule> schedule);
    // Whether the real schedule is used.
    static bool scheduleProduction();
};

} // namespace tillora
