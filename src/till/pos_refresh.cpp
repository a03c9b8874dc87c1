// After a sale the till reads again only what the sale changed: the sold
// medicines' stock and the customer's row, on a worker with a read-only
// connection of its own, applied on the UI thread to the search rows, the
// best-seller chips, the cart and the customer list. The best sellers
// themselves (a sum over 30 days of sale lines) are read with it at most
// once a minute: one sale moves a medicine's 30-day count by a few units,
// so the chips' order can wait that long, while their stock (a chip sold out
// leaves at once) comes with every sale's read.
#include "till/pos_parts.h"

#include "desk/state.h"
#include "desk/worker.h"

namespace tillora {

void PosScreen::setBestSellerPause(int ms) {
    quickPause = std::max(0, ms);
    if (quickDue.isActive()) quickDue.start(static_cast<int>(std::max<qint64>(0, quickPause - quickAge.elapsed())));
}

void PosScreen::noteSale(const std::vector<int64_t>& products, std::optional<int64_t> party) {
    pending.products.insert(products.begin(), products.end());
    if (party) pending.parties.insert(*party);
    if (reading()) {
        sinceWhole.products.insert(products.begin(), products.end());
        if (party) sinceWhole.parties.insert(*party);
    }
    if (!pending.bestSellers) {
        const qint64 left = quickAge.isValid() ? quickPause - quickAge.elapsed() : 0;
        if (left <= 0) {
            quickDue.stop();
            pending.bestSellers = true;
        } else if (!quickDue.isActive()) {
            // Read when the pause is over, with whatever sold meanwhile.
            quickDue.start(static_cast<int>(left));
        }
    }
    refreshChanges();
}

void PosScreen::bestSellersRead() {
    ++quickReads;
    quickAge.restart();
    quickDue.stop();
    pending.bestSellers = false;
}

void PosScreen::refreshChanges() {
    if (pending.empty()) return;
    const TlSession s = signedIn();
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    const std::string today = sstr(day());
    const std::string since = sstr(sqlDay(Clock::now().addSecs(-2592000)));
    const TillChanges asked = pending;
    if (asked.bestSellers) {
        // The pause runs from this read; the flag stays until it answers.
        ++quickReads;
        quickAge.restart();
        quickDue.stop();
    }
    // Only the newest read lands: it covers what the older ones asked.
    const int run = refreshRuns.start();
    refreshRunning = true;
    deskOnWorker<TillFresh>(
        this,
        [path, business, asked, today, since] {
            const auto db = deskReadOnly(path);
            return readTillChanges(*db, business, asked, today, since);
        },
        [this, run, asked](TillFresh fresh) {
            if (!refreshRuns.current(run)) return;
            refreshRunning = false;
            pending.covered(asked);
            guard([&] { applyFresh(fresh); });
        },
        [this, run](const QString& reason) {
            if (!refreshRuns.current(run)) return;
            refreshRunning = false;
            // What was asked stays pending: the next sale or load reads it.
            qWarning("till: what the sale changed was not read again: %s", qPrintable(reason));
            tlToast(this, reason, true);
        });
}

void PosScreen::applyFresh(const TillFresh& fresh) {
    const TillApplied applied = applyTillFresh(*search, sale, fresh);
    if (!built || !readyFlag) return;
    if (applied.results) renderResults();
    if (applied.quick) renderQuick();
    if (applied.customer) changed();
    else if (applied.lines) renderRows();
}

} // namespace tillora
