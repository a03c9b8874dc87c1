/*
 * Shows the sales queued for KRA in a grid and lets the user start a send run by hand. load()
 * reads the settings and has a worker fetch the queue into `loaded`; render() fills the long-lived
 * grid from it and builds a new page and button around that grid. sendNow() raises `sendingFlag`,
 * draws again and hands the run to Etims, and both of its callbacks end in sendEnded(), which
 * lowers the flag and reloads.
 */
#include "admin/etims_screen.h"

#include "admin/etims.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/errors.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tillora {

namespace {

// Green and red need an exact "Sent" or "Failed"; a missing status, one that is not a string or
// any other word falls through to amber.
QColor statusColour(const Json& row) {
    const Json status = row.value("status", Json());
    const std::string s = status.is_string() ? status.get<std::string>() : std::string();
    if (s == "Sent") return hue::green;
    if (s == "Failed") return hue::red;
    return hue::amber;
}

std::vector<DeskCol> columns() {
    DeskCol queued;
    queued.label = QStringLiteral("Queued");
    queued.flex = 3;
    queued.cell = [](const Json& row) { return DeskCell{dayTimeOf(row.value("created_at", Json()))}; };
    // The export gets the raw stored created_at, while the cell above shows it formatted as day
    // and time.
    queued.exportValue = [](const Json& row) { return row.value("created_at", Json()); };
    DeskCol status = DeskCol::pill(QStringLiteral("Status"), "status", statusColour, 2);
    status.sortKey = nullptr;
    DeskCol tries = DeskCol::num(QStringLiteral("Tries"), "attempts", std::nullopt, 1, false);
    DeskCol receiptNo = DeskCol::text(QStringLiteral("KRA receipt no."), "receipt_no", 2);
    // The receipt, the day and time, the state, the KRA number and the tries always show
    // whole; the free texts share the rest.
    queued.width = 180;
    status.width = 96;
    receiptNo.width = 136;
    tries.width = 64;
    // Receipt numbers such as "S-000123" are read whole.
    DeskCol receipt = DeskCol::text(QStringLiteral("Receipt"), "invoice", 2);
    receipt.width = 112;
    return {receipt,
            queued,
            status,
            receiptNo,
            DeskCol::text(QStringLiteral("Signature"), "signature", 3),
            tries,
            DeskCol::text(QStringLiteral("Last error"), "last_error", 5)};
}

} // namespace

EtimsScreen::EtimsScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("etimsScreen"));
    holder = setContentColumn();
    // The grid lives as long as the screen, so its sort and scroll survive
    // every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("etimsGrid"));
    table->setRowHeight(36);
    table->setEmptyText(QStringLiteral("No sales queued yet."));
    table->setKey(QStringLiteral("etims_queue"));
    table->setColumns(columns());
}

void EtimsScreen::load() {
    const TlSession* session = &signedIn();
    // The settings are one by key; the queue's newest rows and counts are
    // read on a worker.
    const int64_t business = session->businessId;
    const EtimsConfig config = EtimsConfig::load();
    // The business id and settings go in as copies, so the work on the database does not reach
    // back into the session or the screen.
    loadOnWorker<EtimsQueuePage>([business, config](Db& db) { return loadEtimsQueue(db, business, config); },
                                 [this](EtimsQueuePage page) { loaded = std::move(page); });
}

void EtimsScreen::render() {
    table->setColumns(columns());
    table->setRows(loaded.rows);
    // The grid sits inside the old page, and a Qt parent deletes its children, so it is taken out
    // before that page is dropped.
    if (page) {
        table->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* send = new QPushButton(tlCaption(this, sendingFlag ? QStringLiteral("Sending\u2026") : QStringLiteral("Send now")));
    send->setObjectName(QStringLiteral("etimsSendNow"));
    send->setIcon(deskIcon(DeskIcon::repeat, QColor(Qt::white), 18));
    send->setProperty("kind", "filled");
    send->setCursor(Qt::PointingHandCursor);
    // The button is made anew on each render, so its caption and enabled state follow
    // `sendingFlag` and `loaded.ready` only after another render().
    send->setEnabled(loaded.ready && !sendingFlag);
    connect(send, &QPushButton::clicked, this, guarded([this] { sendNow(); }));
    page = new DeskPage(QStringLiteral("KRA eTIMS Invoices"), table, etimsSubtitle(loaded), {send});
    holder->addWidget(page);
}

void EtimsScreen::sendNow() {
    // The disabled button already stops most second clicks; this check also covers direct calls of
    // this public method while a run is under way.
    if (sendingFlag || !loaded.ready) return;
    sendingFlag = true;
    // Drawn before the run starts, so that the button reads "Sending…" and is disabled during it.
    render();
    // The run can outlast the screen, so the callbacks hold a guarded pointer and do nothing once
    // the screen is gone.
    QPointer<EtimsScreen> self(this);
    Etims::instance().sendPending(
        [self](int count) {
            if (self) self->sendEnded(etimsSentText(count), false);
        },
        [self](const QString& why) {
            if (self) self->sendEnded(QStringLiteral("Sending to KRA stopped: ") + why, true);
        });
}

void EtimsScreen::sendEnded(const QString& toast, bool error) {
    // Must come before reload(), since the render that follows reads the flag to enable the button
    // again.
    sendingFlag = false;
    // A hidden screen gives no toast, but its rows are still reloaded below.
    if (isVisible()) tlToast(this, toast, error);
    reload();
}

} // namespace tillora
