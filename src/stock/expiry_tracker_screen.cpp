/*
 * Shows the batches of one expiry band and lets the user write off, discount or hold them, or
 * export the band. A read runs on a worker and lands in the view; render then builds the page if
 * needed and fills it from that view. A band change or a write-off sets refillOnly before
 * reloading, which keeps the standing page; other renders build a new one around the same grid.
 * Row buttons are queued and lead to the three actions, of which only the write-off reads the list
 * again.
 */
#include "stock/expiry_tracker_screen.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/swahili.h"
#include "desk/kit/chips.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "desk/kit/prompts.h"
#include "desk/kit/ui.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// Rounds for display only: 7.6 shows as "8", while the stored quantity keeps its fraction.
QString wholeQty(double v) { return QString::number(v, 'f', 0); }

} // namespace

ExpiryTrackerScreen::ExpiryTrackerScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("expiryScreen"));
    holder = setContentColumn();
    // The screen owns the grid, hidden, until the first build puts it into a page.
    table = new DeskGrid(this);
    table->setObjectName(QStringLiteral("expiryGrid"));
    table->setRowHeight(52);
    table->hide();
}

// A name that is no band is ignored: the read would take it for "Expired" while no chip would be
// marked as chosen. Choosing the current band again simply reads it afresh.
void ExpiryTrackerScreen::setBand(const QString& band) {
    for (const ExpiryBand& b : expiryBands())
        if (b.name == band) {
            chosen = band;
            refillOnly = true;
            reload();
            return;
        }
}

void ExpiryTrackerScreen::load() {
    // The session is taken at the first load and kept; the export and the three actions return
    // early while it is unset.
    if (!user) user = signedIn();
    // The bands' dates are worked out afresh from today at every read.
    // Read on a worker; the list that stands stays until it lands.
    const int64_t business = user->businessId;
    // The worker gets copies, so it never touches the screen's members and a band chosen meanwhile
    // does not alter a read under way.
    const QString band = chosen;
    const QDate today = Clock::now().date();
    loadOnWorker<ExpiryView>([business, band, today](Db& db) { return loadExpiry(db, business, band, today); },
                             [this](ExpiryView next) { view = std::move(next); });
}

void ExpiryTrackerScreen::render() {
    // A theme or language change builds the page anew; a new band or a
    // write-off only fills the page that stands.
    if (!page || !refillOnly) build();
    // Cleared after one use, so that a later render for a theme or language change builds again.
    refillOnly = false;
    fill();
}

void ExpiryTrackerScreen::build() {
    share = new QToolButton();
    share->setObjectName(QStringLiteral("expiryShare"));
    const QString shareTip = tlCaption(this, TLT("Return list"));
    share->setToolTip(shareTip);
    deskSetAccessibleName(share, shareTip);
    share->setIcon(deskIcon(DeskIcon::spreadsheet, QColor(Qt::white), 22));
    share->setIconSize(QSize(22, 22));
    share->setAutoRaise(true);
    share->setCursor(Qt::PointingHandCursor);
    connect(share, &QToolButton::clicked, this, guarded([this] { shareReturnList(); }));

    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);
    chipsRow = new QHBoxLayout();
    chipsRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(chipsRow);
    // The earlier page's chips are not in this new row, so fill must not try to remove them from
    // it.
    chips = nullptr;

    valueLine = plainLabel(QString(), deskFont(13.5, QFont::DemiBold), deskColors().ink);
    valueLine->setObjectName(QStringLiteral("expiryValue"));
    column->addWidget(valueLine);

    // The grid lives as long as the screen: a change of band gives it new
    // columns and rows instead of a new table.
    table->setParent(nullptr);
    column->addWidget(table, 1);
    empty = new TlEmpty(DeskIcon::hourglass, TLT("Nothing here"),
                        tlCaption(this, TLT("Add expiry dates when you receive purchases and they will be "
                                                       "tracked here.")));
    empty->setObjectName(QStringLiteral("expiryEmpty"));
    // The grid and the empty notice share the stretch, but fill shows just one of them, which then
    // takes all the free height.
    column->addWidget(empty, 1);
    moreLine = plainLabel(QString(), deskFont(12.5), deskColors().muted);
    moreLine->setObjectName(QStringLiteral("expiryMore"));
    column->addWidget(moreLine);
    deskSwapPage(holder, page, tlPage(TLT("Expiry Tracker"), body, {share}));
}

void ExpiryTrackerScreen::fill() {
    // Decides the pill colour and the buttons below: expired batches can only be written off, the
    // others discounted or held.
    const bool expiredBand = chosen == expiryBands().front().name;
    share->setEnabled(!view.rows.empty());

    QStringList labels;
    QString chosenLabel;
    for (size_t i = 0; i < expiryBands().size(); ++i) {
        const ExpiryBand& b = expiryBands()[i];
        // The counts are empty until a first read has landed; the chips then show 0.
        const int64_t n = i < view.counts.size() ? view.counts[i] : 0;
        const QString label = tlCaption(this, b.name) + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        labels << label;
        if (b.name == chosen) chosenLabel = label;
    }
    // The counts are part of the labels, so the chips are made anew at each fill.
    if (chips) {
        chipsRow->removeWidget(chips);
        chips->hide();
        chips->setParent(nullptr);
        chips->deleteLater(); // the click that chose a band may still be running in it
    }
    // A chip answers with its label, which holds a count and may be translated, so the band is
    // found by position: the second label leads to "Within 30 days". The labels are captured by
    // value because the callback outlives this call.
    chips = new DeskChips(labels, chosenLabel, [this, labels](const QString& label) {
        guard([&] {
            const qsizetype i = labels.indexOf(label);
            if (i >= 0 && i < static_cast<qsizetype>(expiryBands().size())) setBand(expiryBands()[size_t(i)].name);
        });
    });
    chips->setObjectName(QStringLiteral("expiryBands"));
    chipsRow->addWidget(chips);

    valueLine->setText(tlCaption(this, TLT("Stock value at cost: ")) + kes(view.value));
    empty->setVisible(view.rows.empty());
    table->setVisible(!view.rows.empty());
    // The total counts the whole band while the rows stop at the cap: 412 batches with 300 read
    // show "First 300 of 412".
    const bool cut = view.total > static_cast<int64_t>(view.rows.size());
    moreLine->setText(cut ? tlCaption(this, TLT("First %1 of %2. The value and the return list cover them all."))
                                .arg(view.rows.size())
                                .arg(view.total)
                          : QString());
    moreLine->setVisible(cut);
    if (view.rows.empty()) {
        // Drops the rows of the band shown before; the columns can stay, as the grid is hidden.
        table->setRows({});
        return;
    }
    table->setKey(QStringLiteral("expiry-") + chosen);
    DeskCol medicine;
    medicine.label = TLT("Medicine");
    medicine.flex = 5;
    const QString subLine = tlCaption(this, TLT("Exp %1  |  Batch %2  |  Qty %3"));
    medicine.cell = [subLine](const Json& r) {
        DeskCell c(textOf(r, "productName"), std::nullopt, true);
        // All three texts go in with one arg call; chained calls would also replace a "%3" that
        // happened to stand inside a batch number.
        c.sub = subLine.arg(textOf(r, "expire_date"), orDash(textOf(r, "batch_no")),
                            wholeQty(asNum(r.value("productStock", Json()))));
        return c;
    };
    const QColor warn = expiredBand ? hue::red : hue::amber;
    DeskCol expiry;
    expiry.label = TLT("Expiry");
    expiry.width = 130;
    expiry.cell = [warn](const Json& r) {
        DeskCell c(textOf(r, "expire_date"), warn);
        c.pill = true;
        return c;
    };
    // Translated once here and captured by value, since the column's functions run after fill has
    // returned.
    const QString writeOffTip = tlCaption(this, TLT("Write off"));
    const QString discountTip = tlCaption(this, TLT("Discount this batch"));
    const QString holdTip = tlCaption(this, TLT("Hold for supplier return"));
    DeskCol actions = buttonsColumn(
        96,
        [expiredBand, writeOffTip, discountTip, holdTip](const Json&) {
            if (expiredBand) return std::vector<DeskCellButton>{{DeskIcon::trash, writeOffTip, hue::red}};
            // The order matters: the click handler gets the position, 0 for the discount and 1 for
            // the hold.
            return std::vector<DeskCellButton>{{DeskIcon::percent, discountTip, std::nullopt},
                                               {DeskIcon::block, holdTip, hue::amber}};
        },
        [this, expiredBand](const Json& row, int button) {
            // Run once the click has left the grid: a write-off refills it.
            QMetaObject::invokeMethod(
                this,
                [this, expiredBand, row, button] {
                    // The row is a copy, as a refill may replace the grid's rows before this runs.
                    // The band kind is the one the button was drawn for, so a band change in
                    // between cannot turn a discount into a write-off.
                    guard([&] {
                        if (expiredBand) writeOff(row);
                        else if (button == 0) markDown(row);
                        else hold(row);
                    });
                },
                Qt::QueuedConnection);
        });
    table->setColumns({medicine, expiry, actions});
    table->setRows(view.rows);
}

void ExpiryTrackerScreen::shareReturnList() {
    if (view.rows.empty() || !user) return;
    // Every batch of the band, read now: the list on screen stops at 300.
    const std::vector<Json> all = expiryBandRows(*user->db, user->businessId, chosen, Clock::now().date());
    tlShareExcel(expiryReturnTitle(chosen), expiryReturnHeader(), expiryReturnRows(all));
}

void ExpiryTrackerScreen::writeOff(const Json& row) {
    if (!user) return;
    // Dialogs run their own event loop, in which the screen can be destroyed, so this pointer is
    // tested after each one before any member is used.
    QPointer<ExpiryTrackerScreen> alive(this);
    if (!DeskPerms::check(this, DeskRight::adjustStock, TLT("write-off")) || !alive) return;
    const int64_t stockId = asInt(row.value("id", Json()));
    // The dialog names what the batch holds now, not what the list read.
    const double now = batchQuantityNow(*user->db, user->businessId, stockId);
    if (!tlConfirm(this, TLT("Write off this batch?"),
                   tlCaption(this, TLT("%1 of %2 will be removed from stock and logged as Expired."))
                       .arg(wholeQty(now), textOf(row, "productName")),
                   TLT("Write off"), true) ||
        !alive)
        return;
    // Passes only the id, not the quantity the dialog named. The batch then has no stock left and
    // drops out of the list and the counts, hence the new read.
    writeOffBatch(*user, stockId);
    refillOnly = true;
    reload();
}

void ExpiryTrackerScreen::markDown(const Json& row) {
    if (!user) return;
    QPointer<ExpiryTrackerScreen> alive(this);
    if (!DeskPerms::check(this, DeskRight::priceChange, TLT("batch prices")) || !alive) return;
    const std::optional<double> percent =
        tlAskNumber(this, TLT("Discount this batch by (%)"), tlCaption(this, TLT("e.g. 20")));
    if (!percent || !alive) return;
    // Also stops NaN, which fails both comparisons. Without this return markDownBatch would answer
    // its default result and the toast would show a price of 0.
    if (!(*percent > 0 && *percent < 100)) return;
    const MarkDownResult r = markDownBatch(*user, asInt(row.value("id", Json())), *percent);
    // Shows the price now in force: 99 at 20 % is 79.20, rounded up to 80, while 0.50 at 20 %
    // stays 0.50. The list needs no new read, as it shows no selling price and its value is at
    // cost.
    tlToast(this, kes(r.newPrice));
}

void ExpiryTrackerScreen::hold(const Json& row) {
    if (!user) return;
    // An error thrown here goes to the click's guard and skips the toast. A held batch stays in
    // its band, since the bands look only at stock, date and medicine, so nothing is read again.
    holdForReturn(*user, row);
    tlToast(this, tlTr(this, TLT("Saved")));
}

} // namespace tillora
