/*
 * Holds the open cart for later, brings a held one back, and collects a payment row by M-Pesa
 * prompt. recall() shows the held list and gives the chosen index to recallEntry(), which swaps
 * that sale with the open cart. stkPush() sends the prompt and hands its reply to awaitPayment(),
 * whose dialog owns the poller; the first outcome reaches paymentAnswer(), which settles the row.
 * The payment is followed by its type id, not its row index, since rows can change while the
 * customer is paying. mpesaSending is set from the push until its reply and blocks a second push.
 */
#include "till/pos_parts.h"
#include "desk/kit/swahili.h"

#include "desk/selling/mpesa.h"
#include "desk/state.h"
#include "desk/kit/modal.h"
#include "desk/kit/sheet.h"
#include "till/till_guard.h"
#include "till/till_held.h"
#include "store/translatable.h"

#include <QListWidget>
#include <QProgressBar>

// Held sales and the M-Pesa prompt of the till.

namespace tillora {

// ----- held sales ----------------------------------------------------------------

void PosScreen::hold() {
    guard([this] {
        // An empty cart is not stored, so pressing the key on a fresh till adds no blank entry.
        if (sale.lines.empty()) return;
        const TlSession s = signedIn();
        // Stored before the cart is cleared: if the write throws, clear() is never reached and the
        // cart is still on the screen.
        TillHeld::hold(*s.db, s.businessId, HeldSale::of(sale, s.userName, Clock::now(), TillRedemption::value));
        clear(true);
        tlToast(this, TLT("Sale held. Press Ctrl+R to bring it back."));
    });
}

void PosScreen::recall() {
    guard([this] {
        const TlSession s = signedIn();
        // Row n of the widget below stands for entry n of this vector, so items must be added in
        // this order and the list must not be sorted.
        const std::vector<Json> list = TillHeld::held(*s.db, s.businessId);
        if (list.empty()) {
            tlToast(this, TLT("No held sales."));
            return;
        }
        // The till is the parent and may be destroyed while the modal loop runs, taking the dialog
        // with it. The QPointer is then null and the delete below does nothing.
        QPointer<DeskSheet> dialog = new DeskSheet(this);
        dialog->setObjectName(QStringLiteral("heldSales"));
        dialog->setWindowTitle(tlTr(this, TLT("Held sales")));
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* col = new QVBoxLayout(dialog);
        auto* items = new QListWidget(dialog);
        items->setObjectName(QStringLiteral("heldList"));
        items->setIconSize(QSize(22, 22));
        items->setUniformItemSizes(true);
        items->setWordWrap(false);
        items->setTextElideMode(Qt::ElideRight);
        const QIcon paused = deskIcon(DeskIcon::hourglass, hue::amber, 22);
        const QString today = day();
        for (const Json& entry : list) {
            // The total the sale will have once brought back.
            const QString title = HeldSale::title(entry, HeldSale::charge(entry, sale.promos, today));
            auto* item = new QListWidgetItem(paused, title + QLatin1Char('\n') + HeldSale::subtitle(entry));
            // Long text is cut with dots on the right, so the tooltip carries the whole of it.
            item->setToolTip(item->text());
            items->addItem(item);
        }
        col->addWidget(items);
        // 46 pixels an entry on top of 90, up to 560: three held sales give 228, ten give 550 and
        // eleven or more give 560.
        dialog->resize(460, std::min(560, 90 + 46 * static_cast<int>(list.size())));
        int chosen = -1;
        // chosen is captured by reference, which holds because the dialog is run to its end and
        // deleted inside this function.
        auto choose = [&chosen, dialog](QListWidgetItem* item) {
            chosen = item->listWidget()->row(item);
            dialog->accept();
        };
        // Click serves the mouse or touch and activation serves Enter. Where one click also
        // activates, both may fire, with the same row.
        connect(items, &QListWidget::itemClicked, dialog, choose);
        connect(items, &QListWidget::itemActivated, dialog, choose);
        const QPointer<PosScreen> self(this);
        const int result = DeskModal::exec(*dialog);
        delete dialog.data();
        // self comes first: if the till was destroyed during the dialog, no member may be touched.
        // A dialog closed without a choice leaves chosen at -1.
        if (!self || result != QDialog::Accepted || chosen < 0) return;
        recallEntry(list, static_cast<size_t>(chosen));
    });
}

// Swaps the chosen held sale with the open cart. The index must lie inside the list, as
// list[index] is not checked here. The entry goes to take() along with its index, so the store is
// given what the cashier saw as well as where it stood.
void PosScreen::recallEntry(const std::vector<Json>& list, size_t index) {
    const TlSession s = signedIn();
    const bool open = !sale.lines.empty();
    // Stays empty when the cart has no lines, so no blank sale is held in exchange.
    const std::optional<Json> current =
        open ? std::optional<Json>(HeldSale::of(sale, s.userName, Clock::now(), TillRedemption::value)) : std::nullopt;
    // One write: the open cart held and the chosen one taken out, after its
    // cart was read; a sale that cannot be brought back stays held.
    const TillHeld::Recalled recalled = TillHeld::take(*s.db, s.businessId, index, list[index], current);
    // Reached only when take() has returned: if it throws, the open cart is still whole. The
    // clearing must also come before the recalled values are copied in, or it would wipe them.
    if (open) {
        clear(true);
        tlToast(this, TLT("Sale held. Press Ctrl+R to bring it back."));
    }
    sale.lines = recalled.cart.lines;
    sale.billDiscText = recalled.cart.billDiscText;
    sale.billPercent = recalled.cart.billPercent;
    // Emptied first, so the previous cart's customer cannot stay on a sale that has none or whose
    // customer is not found below.
    sale.customer.reset();
    const std::optional<int64_t> id = HeldSale::customer(recalled.entry);
    if (id)
        for (const Json& c : search->customers)
            if (asInt(c.value("id", Json())) == *id) sale.customer = c;
    // The level it was held at; a customer no longer on the list comes back
    // as a walk-in, at the walk-in's level.
    const bool customerBack = !id || sale.customer;
    // A sale held without a customer counts as back and keeps its held level. If it names customer
    // 7 and 7 is not in the list, or no level was stored, customerType() decides, with
    // sale.customer as set above.
    sale.level = customerBack && recalled.cart.level ? *recalled.cart.level : sale.customerType();
    // The selection and the keypad's target refer to lines of the old cart by index, so both are
    // dropped before the screen is refreshed with the new lines.
    search->selected = -1;
    padTarget.reset();
    sale.syncCash(day());
    changed();
}

// ----- the M-Pesa prompt ----------------------------------------------------------

void PosScreen::stkPush(size_t row) {
    guard([&] {
        if (row >= sale.pays.size() || mpesaSending) return;
        // The type, phone and amount are copied before the dialog runs, because afterwards the
        // same index may mean another payment or none.
        const int64_t typeId = sale.pays[row].typeId;
        const QString phone = sale.customer ? textOf(*sale.customer, "phone") : QString();
        // An amount typed in the row wins, otherwise all that is due is asked for: a row of 500
        // asks for 500, while a row of 0 with 1,250 due asks for 1,250.
        const double amount = sale.pays[row].amount() > 0 ? sale.pays[row].amount() : sale.due();

        QPointer<DeskSheet> dialog = new DeskSheet(this);
        dialog->setObjectName(QStringLiteral("mpesaPrompt"));
        dialog->setWindowTitle(tlTr(this, TLT("M-Pesa prompt for %1")).arg(kes(amount)));
        auto* col = new QVBoxLayout(dialog);
        col->addWidget(label(tlTr(this, TLT("Customer phone, e.g. 0712 345 678")), 12.5, false, deskColors().muted));
        auto* field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("mpesaPhone"));
        field->setText(phone);
        field->setMinimumHeight(36);
        col->addWidget(field);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* cancel = new QPushButton(tlTr(this, TLT("Cancel")), dialog);
        cancel->setObjectName(QStringLiteral("mpesaCancel"));
        auto* send = new QPushButton(tlTr(this, TLT("Send prompt")), dialog);
        send->setObjectName(QStringLiteral("mpesaSend"));
        dialog->setDefaultAction(send);
        buttons->addWidget(cancel);
        buttons->addWidget(send);
        col->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(send, &QPushButton::clicked, dialog, &QDialog::accept);
        dialog->setMinimumWidth(380);
        field->setFocus();
        const QPointer<PosScreen> self(this);
        const int result = DeskModal::exec(*dialog);
        // Read before the delete, because the dialog owns the field. A null dialog means the field
        // is gone too.
        const QString typed = dialog ? field->text().trimmed() : QString();
        delete dialog.data();
        // Written as !(amount > 0) so that a NaN is refused as well; amount <= 0 would let it
        // through.
        if (!self || result != QDialog::Accepted || typed.isEmpty() || !(amount > 0)) return;

        // Set before the push goes out and shown by changed(), so another call returns at the top
        // until one of the two callbacks clears it.
        mpesaSending = true;
        changed();
        DeskMpesa::current().push(
            typed, DeskState::instance().pharmacyName(), amount, this,
            [this, typeId](const DeskMpesa::Pushed& pushed) {
                // Cleared outside guard() and before the refresh, so an error while drawing cannot
                // leave further prompts blocked.
                mpesaSending = false;
                guard([&] {
                    changed();
                    // Passes on the amount in the reply, not the one computed above, since that is
                    // what the customer was asked to pay.
                    awaitPayment(typeId, pushed.asked, pushed.checkout);
                });
            },
            [this](const QString& message) {
                // No payment row is changed on failure; with the flag down the cashier can send
                // the prompt again.
                mpesaSending = false;
                guard([&] {
                    changed();
                    tlToast(this, message, true);
                });
            });
    });
}

namespace {

// The queries that follow one push: a try every interval, one at a time, until
// an answer or the last try. Lives in the waiting dialog, so closing the till
// (or the dialog) ends it with every query it still waits for.
class MpesaPoller final : public QObject {
public:
    using Finish = std::function<void(std::optional<bool>)>;
    MpesaPoller(QDialog* dialog, QString checkout, Finish finish)
        : QObject(dialog), checkout(std::move(checkout)), finish(std::move(finish)) {
        // Must be read before next(), which takes both the number of tries and the interval from
        // it.
        schedule = DeskMpesa::schedule();
        next();
    }

private:
    // Starts one try or gives up. The wait comes before the query, so nothing is asked at once:
    // with 3 tries at 5000 ms, say, the first query leaves after 5 seconds, each later one 5
    // seconds after the previous reply, and a third reply without an answer ends in nullopt.
    void next() {
        if (tries >= schedule.tries) {
            finish(std::nullopt);
            return;
        }
        ++tries;
        // The poller is the timer's context, so a wait still running when the poller is destroyed
        // never fires.
        QTimer::singleShot(schedule.intervalMs, this, [this] {
            DeskMpesa::current().query(checkout, this, [this](std::optional<bool> paid, const QString&) {
                // Tests whether there is an answer, not whether it is yes: a false also ends the
                // polling. The message beside an empty answer is ignored, and that try still
                // counts.
                if (paid) finish(paid);
                else next();
            });
        });
    }

    QString checkout;
    Finish finish;
    DeskMpesa::Schedule schedule;
    int tries = 0;
};

} // namespace

// Returns as soon as the dialog is open; the outcome arrives later through finish.
void PosScreen::awaitPayment(int64_t typeId, double asked, const QString& checkout) {
    auto* dialog = new DeskSheet(this);
    dialog->setObjectName(QStringLiteral("mpesaWaiting"));
    dialog->setWindowTitle(QStringLiteral("M-Pesa"));
    auto* col = new QVBoxLayout(dialog);
    col->setSpacing(10);
    auto* icon = new QLabel(dialog);
    icon->setPixmap(deskIconPixmap(DeskIcon::phone, hue::green, 40));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* title = label(tlTr(this, TLT("Waiting for the customer")), 17, true, deskColors().ink);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* text = label(tlTr(this, TLT("Ask them to enter their M-Pesa PIN on their phone.")), 13, false, deskColors().muted);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    col->addWidget(text);
    auto* bar = new QProgressBar(dialog);
    // A range of 0 to 0 makes the bar show activity without a percentage, as the length of the
    // wait is unknown.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    col->addWidget(bar);
    auto* stop = new QPushButton(tlTr(this, TLT("Stop waiting")), dialog);
    stop->setObjectName(QStringLiteral("mpesaStop"));
    col->addWidget(stop, 0, Qt::AlignCenter);
    // Enter stops waiting, as Esc does: the sheet's one action.
    dialog->setDefaultAction(stop);
    dialog->setMinimumWidth(380);

    // The outcome once, whichever comes first: an answer, the last try or the
    // cashier; the dialog (and the polling in it) goes with it.
    auto over = std::make_shared<bool>(false);
    const QPointer<QDialog> shown(dialog);
    // Copied into the stop button, the rejected signal and the poller; the copies share one flag,
    // so the first call wins and the rest return. deleteLater() is needed because the call may
    // come from inside a signal of the dialog or a callback of its poller, which a plain delete
    // would destroy while running.
    auto finish = [this, shown, over, typeId, asked, checkout](std::optional<bool> paid) {
        if (*over) return;
        *over = true;
        if (shown) {
            shown->hide();
            shown->deleteLater();
        }
        guard([&] { paymentAnswer(typeId, asked, checkout, paid); });
    };
    // Stopping says nothing about the payment, so it reports "no answer", the same as running out
    // of tries, and not a refusal.
    connect(stop, &QPushButton::clicked, dialog, [finish] { finish(std::nullopt); });
    connect(dialog, &QDialog::rejected, dialog, [finish] { finish(std::nullopt); });
    // Owned by the dialog through its parent, so nobody else deletes it.
    new MpesaPoller(dialog, checkout, finish);
    dialog->open();
}

// The answer has three states: empty for unknown, false for refused, true for paid. Only true
// changes the sale; the other two show a message and leave the payment row as it was.
void PosScreen::paymentAnswer(int64_t typeId, double asked, const QString& checkout, std::optional<bool> paid) {
    if (!paid) {
        tlToast(this, TLT("No answer yet. Check the M-Pesa message before completing."), true);
        return;
    }
    if (!*paid) {
        tlToast(this, TLT("The customer cancelled or the payment failed."), true);
        return;
    }
    // The row may have gone while the customer was paying: the money came all
    // the same, so say so instead of losing it.
    const QString reference = QStringLiteral("STK ") + checkout.right(10);
    // The row records what the customer was asked for: whole shillings; the
    // cash row follows it.
    if (!sale.settlePay(typeId, asked, reference)) {
        tlToast(this,
                TLT("M-Pesa payment of %1 received, but its payment row was removed. Add the M-Pesa row "
                               "again with the reference %2.")
                    .arg(kes(asked), reference),
                true);
        return;
    }
    shownTypes.clear();
    changed();
    tlToast(this, tlTr(this, TLT("M-Pesa payment of %1 received.")).arg(kes(asked)));
}

} // namespace tillora
