// The medicine page's side panel: the medicine chosen, its batches and what
// can be done with it.

#include "stock/medicines_screen.h"
#include "desk/kit/swahili.h"
#include "desk/navigation/nav.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "platform/app_folders.h"
#include "stock/medicine_data.h"
#include "stock/medicine_dialogs.h"
#include "stock/shelf_labels.h"
#include "stock/stock_worker.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace tillora {

// Throws the old panel away and builds a new one from chosen and chosenBatches, rather than
// updating labels in place. It must therefore run again after either of them changes, since the
// tiles and buttons keep what they were built with. With nothing chosen it only removes the panel.
void MedicinesScreen::rebuildPanel() {
    if (panel) {
        bodyRow->removeWidget(panel);
        panel->hide();
        // Deletion waits for the event loop, so a button inside the old panel may be the one whose
        // click led here. Until then the panel is hidden and out of the layout, and the pointer is
        // cleared so nothing reaches it.
        panel->deleteLater();
        panel = nullptr;
    }
    // Later: this may run inside the grid's own selection call, and a new
    // set of columns rebuilds the grid.
    QTimer::singleShot(0, this, [this] { refit(); });
    // Comes after the refit is queued, so the grid is also refitted when the panel closes and no
    // new one follows.
    if (chosen.is_null() || !bodyRow) return;
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 6, 0);
    lines->setSpacing(8);
    const QString generic = textOf(chosen.value("generic", Json()));
    if (!generic.isEmpty()) {
        auto* g = new ElidedLabel(tlCaption(this, TLT("Generic: %1")).arg(generic), 2, inside);
        g->setFont(deskFont(13));
        lines->addWidget(g);
    }
    const QString code = textOf(chosen.value("productCode", Json()));
    auto* codeLine = new ElidedLabel(tlCaption(this, TLT("Code: %1 \u00B7 Reorder at %2"))
                                         .arg(code.isEmpty() ? QString::fromUtf8("\u2014") : code,
                                              qty(chosen.value("alert_qty", Json()))),
                                     2, inside);
    codeLine->setFont(deskFont(13));
    setTextColor(codeLine, c.muted);
    lines->addWidget(codeLine);

    auto* buttons = new QWidget(inside);
    auto* flow = new DeskFlowLayout(buttons);
    flow->setContentsMargins(0, 4, 0, 4);
    // The edit, label and stock card handlers hold their own copy, as they run long after this
    // function returns. They act on the medicine this panel was built for, even if chosen has
    // changed since.
    const Json row = chosen;
    QPushButton* edit = actionButton(TLT("Edit"), DeskIcon::document, "medEdit");
    connect(edit, &QPushButton::clicked, this, guarded([this, row] { editMedicine(this, asInt(row["id"])); }));
    QPushButton* receive = actionButton(TLT("Receive stock"), DeskIcon::truck, "medReceive");
    // Opens the purchase page without passing the medicine on.
    connect(receive, &QPushButton::clicked, this, guarded([] { DeskNav::instance().open(QStringLiteral("purchase")); }));
    QPushButton* labels = actionButton(TLT("Labels"), DeskIcon::printer, "medLabels");
    connect(labels, &QPushButton::clicked, this, guarded([this, row] { printShelfLabels(this, row); }));
    QPushButton* card = actionButton(TLT("Stock card"), DeskIcon::ledger, "medStockCard");
    connect(card, &QPushButton::clicked, this, guarded([row] {
                DeskNav::instance().open(QStringLiteral("stockcard"),
                                         {{QStringLiteral("product_id"), QVariant::fromValue<qlonglong>(asInt(row["id"]))},
                                          {QStringLiteral("title"), tlCaption(nullptr, TLT("Stock card: %1"))
                                                                        .arg(textOf(row.value("productName", Json())))}});
            }));
    QPushButton* remove = actionButton(TLT("Delete"), DeskIcon::trash, "medDelete", false, hue::red);
    // Unlike the others, this one takes no copy here: deleteSelected reads chosen at the time of
    // the click.
    connect(remove, &QPushButton::clicked, this, guarded([this] { deleteSelected(); }));
    // At their own widths, going on to a further line where a language's
    // longer words would pass the panel's edge.
    for (QPushButton* b : {edit, receive, labels, card, remove}) flow->addWidget(b);
    lines->addWidget(buttons);

    lines->addWidget(plainLabel(tlCaption(this, TLT("Batches")), deskFont(14, 600), c.ink, inside));
    if (chosenBatches.empty()) {
        QLabel* none =
            plainLabel(tlCaption(this, TLT("No batches yet. Receive stock to add one.")), deskFont(13), c.muted, inside);
        none->setObjectName(QStringLiteral("medNoBatches"));
        none->setWordWrap(true);
        lines->addWidget(none);
    }
    // The index passed is the batch's place in chosenBatches, which the tile's Edit button later
    // uses to find it again.
    for (size_t i = 0; i < chosenBatches.size(); ++i) lines->addWidget(batchTile(chosenBatches[i], static_cast<int>(i)));
    lines->addStretch(1);

    auto* scroll = new QScrollArea();
    // Lets the content follow the width of the view. With the horizontal bar off, content wider
    // than the panel would otherwise be cut off with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inside);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Must come after setWidget, which switches the content's background filling on; set earlier,
    // it would be undone and the transparent style would not show through.
    inside->setAutoFillBackground(false);

    auto* close = new QPushButton();
    close->setObjectName(QStringLiteral("medPanelClose"));
    close->setIcon(deskIcon(DeskIcon::close, c.muted, 18));
    close->setProperty("kind", "text");
    close->setToolTip(tlCaption(this, TLT("Close")));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, guarded([this] { clearSelection(); }));
    auto* framed = new DeskPanel(scroll, textOf(chosen.value("productName", Json())), close,
                                 QMargins(14, 14, 14, 14), true);
    framed->setObjectName(QStringLiteral("medPanel"));
    // The width is fixed and the stretch below is 0, so spare room in the row is not given to the
    // panel.
    framed->setFixedWidth(panelWidth());
    panel = framed;
    bodyRow->addWidget(panel, 0);
}

// Builds the tile of one batch without a parent; the layout it is added to takes it over. A red
// border marks a held batch and a grey tint one with no stock, and the two can appear together.
QWidget* MedicinesScreen::batchTile(const Json& b, int index) {
    const DeskColors& c = deskColors();
    // The value is a number of holds, as loadMedicineBatches counts them, so anything above zero
    // means held.
    const bool held = asNum(b.value("held", Json())) > 0;
    const bool empty = asNum(b.value("productStock", Json())) <= 0;
    auto* tile = new QFrame();
    tile->setObjectName(QStringLiteral("medBatchTile"));
    tile->setProperty("held", held);
    // The object name in the selector keeps the border on the tile itself. A QLabel is also a
    // QFrame, so a bare QFrame rule would draw a box around each label inside.
    tile->setStyleSheet(QStringLiteral("QFrame#medBatchTile { border: 1px solid %1; border-radius: 10px; background: %2; }")
                            .arg(css(held ? hue::red : c.border), css(empty ? withAlpha(c.muted, 0.10) : c.surface)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* head = new QHBoxLayout();
    head->setSpacing(6);
    const QString number = textOf(b.value("batch_no", Json()));
    auto* title = new ElidedLabel(
        tlCaption(tile, TLT("Batch %1")).arg(number.isEmpty() ? QString::fromUtf8("\u2014") : number), 1, tile);
    title->setFont(deskFont(13.5, 700));
    head->addWidget(title, 1);
    if (held) head->addWidget(pill(tlCaption(this, TLT("On hold")), hue::red, tile));
    const auto days = daysLeft(b.value("expire_date", Json()), Clock::now().date());
    // A batch that expires today has 0 days left and is not expired yet; -1 is. From 0 to 89 days
    // the amber pill shows, and from 90 on, or with no readable date, there is none. Quantity
    // plays no part, so a sold-out batch past its date still reads as expired.
    if (days && *days < 0) head->addWidget(pill(tlCaption(this, TLT("Expired")), hue::red, tile));
    else if (days && *days < 90) {
        QLabel* left = pill(tlCaption(this, TLT("%1 days left")).arg(*days), hue::amber, tile);
        left->setObjectName(QStringLiteral("medDaysLeft"));
        head->addWidget(left);
    }
    auto* pencil = new QPushButton(tlCaption(this, TLT("Edit")), tile);
    pencil->setObjectName(QStringLiteral("medBatchEdit"));
    pencil->setProperty("kind", "text");
    pencil->setToolTip(tlCaption(pencil, TLT("Edit batch")));
    pencil->setCursor(Qt::PointingHandCursor);
    // Only the index is captured; the batch itself is looked up in chosenBatches when the button
    // is clicked.
    connect(pencil, &QPushButton::clicked, this, guarded([this, index] { editSelectedBatch(index); }));
    head->addWidget(pencil);
    column->addLayout(head);
    const Json expiry = b.value("expire_date", Json());
    // An empty date becomes a dash here, so dayOf is called only when there is text to format.
    const QString expiryText = textOf(expiry).isEmpty() ? QString::fromUtf8("\u2014") : dayOf(expiry);
    auto* amounts = new ElidedLabel(
        tlCaption(this, QStringLiteral("Qty %1 \u00B7 Expiry %2")).arg(qty(b.value("productStock", Json())), expiryText), 1, tile);
    amounts->setFont(deskFont(12.5));
    column->addWidget(amounts);
    // The cost shown is purchase_with_tax, the same column the list's cost and stock value are
    // worked out from.
    auto* prices = new ElidedLabel(tlCaption(this, TLT("Cost %1 \u00B7 Retail %2 \u00B7 Wholesale %3 \u00B7 Dealer %4"))
                                       .arg(money(b.value("purchase_with_tax", Json())), money(b.value("sales_price", Json())),
                                            money(b.value("wholesale_price", Json())), money(b.value("dealer_price", Json()))),
                                   2, tile);
    prices->setFont(deskFont(12));
    setTextColor(prices, c.muted);
    column->addWidget(prices);
    return tile;
}

void MedicinesScreen::editSelectedBatch(int index) {
    // The index dates from when the tile was built, so it is checked against the batches held now
    // before it is used.
    if (chosen.is_null() || index < 0 || index >= static_cast<int>(chosenBatches.size())) return;
    // A copy, so the editor's batch stays valid even if chosenBatches is refilled while the dialog
    // is open.
    const Json batch = chosenBatches[static_cast<size_t>(index)];
    // Reloads only after a save; a cancelled or refused edit leaves the page as it is.
    if (editBatch(this, batch, textOf(chosen.value("productName", Json())))) reload();
}

void MedicinesScreen::deleteSelected() {
    if (chosen.is_null()) return;
    // Copied before the dialogs open, so the medicine named in the question is the one deleted,
    // even if the selection changes meanwhile.
    const Json row = chosen;
    const QString name = textOf(row.value("productName", Json()));
    // The right is checked before the question is asked, so a user without it never gets as far as
    // confirming.
    if (!DeskPerms::check(this, DeskRight::deleteRecords, name)) return;
    if (!deskConfirm(this, tlTr(this, TLT("Delete %1?")).arg(name),
                     TLT("Only medicines with no sales or purchases can be deleted."), TLT("Delete"),
                     true))
        return;
    try {
        deleteMedicine(asInt(row["id"]));
    } catch (const ApiException& e) {
        // A refusal by the store, such as for a medicine that has sales, is shown as its own
        // message, and the selection stays so the panel remains open. Exceptions of other types
        // are not caught here and pass to the caller.
        tlToast(this, e.message(), true);
        return;
    }
    // Reached only after a successful delete, when the chosen row no longer stands for a stored
    // medicine.
    clearSelection();
}

} // namespace tillora
