/*
 * Keeps the program's M-Pesa link and an optional test schedule, each in a function-local static.
 * Callers go through current(), which gives the installed link or, while the pointer is null, an
 * empty one that refuses a push and reports a query as still pending.
 */
#include "desk/selling/mpesa.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tillora {

namespace {

class NoMpesa final : public DeskMpesa {
public:
    bool ready() const override { return false; }
    void push(const QString&, const QString&, double, QObject* context, Accepted, Refused refused) const override {
        // Posted to the event loop instead of called here, so the refusal comes after push() has
        // returned, and is dropped if the context is destroyed first.
        QTimer::singleShot(0, context, [refused] { refused(QStringLiteral("Set up M-Pesa in Online Services first.")); });
    }
    void query(const QString&, QObject* context, Answered answered) const override {
        QTimer::singleShot(0, context,
                           [answered] { answered(std::nullopt, QStringLiteral("Waiting for the customer")); });
    }
};

const DeskMpesa*& installedMpesa() {
    static const DeskMpesa* link = nullptr;
    return link;
}

std::optional<DeskMpesa::Schedule>& testSchedule() {
    static std::optional<DeskMpesa::Schedule> schedule;
    return schedule;
}

} // namespace

const DeskMpesa& DeskMpesa::current() {
    static const NoMpesa none;
    const DeskMpesa* link = installedMpesa();
    return link ? *link : none;
}

void DeskMpesa::install(const DeskMpesa* link) { installedMpesa() = link; }

DeskMpesa::Schedule DeskMpesa::schedule() { return testSchedule().value_or(Schedule{}); }

void DeskMpesa::setScheduleForTests(std::optional<Schedule> schedule) { testSchedule() = schedule; }

bool DeskMpesa::scheduleProduction() { return !testSchedule(); }

} // namespace tillora
