/*
 * Keeps one process-wide set of dialogs; whenever the slot is empty, the next instance() call
 * fills it with one that refuses every question.
 */
#include "desk/dialogs.h"

namespace tillora {

namespace {

// No window to ask in: nobody can approve anything.
class NoDialogs final : public DeskDialogs {
public:
    bool managerPin(const QObject*, const ManagerPinQuestion&, const PinAttempt&) override { return false; }
};

std::unique_ptr<DeskDialogs>& slot() {
    static std::unique_ptr<DeskDialogs> dialogs;
    return dialogs;
}

} // namespace

DeskDialogs& DeskDialogs::instance() {
    auto& d = slot();
    if (!d) d = std::make_unique<NoDialogs>();
    return *d;
}

// The previous dialogs are destroyed here, so a reference from instance() must not outlive this
// call.
void DeskDialogs::set(std::unique_ptr<DeskDialogs> dialogs) { slot() = std::move(dialogs); }

bool DeskDialogs::production() { return slot() && slot()->isProduction(); }

} // namespace tillora
