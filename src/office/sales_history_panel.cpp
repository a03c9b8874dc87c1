// Sales History's panel of the open sale: its lines, totals, payments and
// returns, with the actions on it.
#include "office/sales_history_screen.h"
#include "office/sales_history_parts.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "office/sales_history_data.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

using namespace sales_history;

// Builds the panel from `current` each time showPanel() asks for it; nothing in it is updated in
// place, so a changed sale means a new panel. `current` must hold a sale by then. Heading, lines
// and sums go into `inside`, which scrolls, while the place of the buttons depends on the width.
// The result gets its parent from the caller's layout.
QWidget* SalesHistoryScreen::panel() {
    const DeskColors& c = deskColors();
    const Json& s = current;
    auto* inside = new QWidget();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    addSaleHeading(column, inside);
    // Each call adds a one-pixel line at the present end of the column, so where it is called
    // decides where the line lands.
    auto rule = [&] {
        auto* r = new QFrame(inside);
        r->setFixedHeight(1);
        r->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(c.border)));
        column->addWidget(r);
    };
    rule();
    addSaleDetailLines(column, inside);
    rule();
    addSaleSums(column, inside);

    auto* holderBox = new QWidget();
    // width() is the screen's, not the panel's: below kNarrowWidth fitToWidth() narrows the panel
    // too. The number is read once and holds until showPanel() builds the panel again.
    const int perRow = width() < kNarrowWidth ? 2 : 3; // the narrow panel holds two a row
    QGridLayout* buttons = saleActions(holderBox, perRow);
    // The actions stay in sight under the scrolling receipt; in the narrow
    // panel, two a row, they end the receipt instead.
    const bool pinned = perRow == 3;
    if (!pinned) {
        column->addSpacing(4);
        // The buttons were made as children of holderBox; adding their layout here moves them into
        // `inside`, so they scroll with the receipt.
        column->addLayout(buttons);
    }
    // Takes up the height a short receipt leaves over, so its lines stay together at the top.
    column->addStretch(1);

    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inside);
    auto* stack = new QVBoxLayout(holderBox);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(scroll, 1);
    if (pinned) stack->addLayout(buttons);
    auto* close = new QToolButton();
    close->setObjectName(QStringLiteral("saleClose"));
    close->setIcon(deskIcon(DeskIcon::close, c.muted, 18));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, guarded([this] { closePanel(); }));
    auto* framed = new DeskPanel(holderBox, tlCaption(this, TLT("Receipt %1")).arg(textOf(s, "invoiceNumber")), close,
                                 QMargins(14, 14, 14, 14), true);
    framed->setObjectName(QStringLiteral("salePanel"));
    return framed;
}

// Works on the sale as open() fetched it, where `user` and `party` are objects. The list's rows
// carry plain `cashier` and `customer` names instead, so a row cannot stand in for `current` here.
void SalesHistoryScreen::addSaleHeading(QVBoxLayout* column, QWidget* inside) {
    const DeskColors& c = deskColors();
    const Json& s = current;
    const Json user = s.value("user", Json());
    const Json party = s.value("party", Json());
    column->addWidget(line(dayTimeOf(saleMoment(s)) + QStringLiteral(" \u00B7 ") + textOf(user, "name"),
                           deskFont(13), c.muted, "saleMeta", inside));
    // Only a sale without a party object is a walk-in. A party whose name is empty leaves the
    // caption's end blank, so it is not mistaken for one.
    const QString customer = party.is_object() ? textOf(party, "name") : QString();
    column->addWidget(line(tlCaption(this, TLT("Customer: %1"))
                               .arg(customer.isEmpty() && !party.is_object() ? tlCaption(this, TLT("Walk-in")) : customer),
                           deskFont(13), c.ink, "saleCustomer", inside));
    const Json meta = s.value("meta", Json());
    if (meta.is_object()) {
        const QString notes = textOf(meta, "notes");
        if (!notes.trimmed().isEmpty()) column->addWidget(line(notes, deskFont(12.5), c.muted, "saleNotes", inside));
    }
}

// Adds one entry per sold line: the product with its quantity, price, discount and batch on the
// left, the line's amount on the right. Three at 50 with a discount of 10 come to 3 × 50 - 10 =
// 140.
void SalesHistoryScreen::addSaleDetailLines(QVBoxLayout* column, QWidget* inside) {
    const DeskColors& c = deskColors();
    for (const Json& d : current.value("details", Json::array())) {
        auto* entry = new QWidget(inside);
        entry->setObjectName(QStringLiteral("saleLine"));
        auto* h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        const Json product = d.value("product", Json());
        texts->addWidget(line(textOf(product, "productName"), deskFont(13, 600), c.ink, nullptr, entry));
        const double qtyLeft = asNum(d.value("quantities", Json()));
        const double price = asNum(d.value("price", Json()));
        const double discount = asNum(d.value("discount", Json()));
        QString sub = qty(Json(qtyLeft)) + QStringLiteral(" \u00D7 ") + money(Json(price));
        if (discount > 0) sub = tlCaption(this, TLT("%1 less %2")).arg(sub, money(Json(discount)));
        const QString batch = textOf(d, "batch_no");
        // Each step wraps the text built so far as %1. Both values go into one arg() call, so a
        // batch number that itself contains "%1" is kept as it is and not filled in.
        if (!batch.isEmpty()) sub = tlCaption(this, TLT("%1 \u00B7 batch %2")).arg(sub, batch);
        texts->addWidget(line(sub, deskFont(12), c.muted, nullptr, entry));
        h->addLayout(texts, 1);
        h->addWidget(plainLabel(money(Json(price * qtyLeft - discount)), deskFont(13, 600), c.ink, entry), 0,
                     Qt::AlignTop);
        column->addWidget(entry);
    }
}

// Adds the money lines from top to bottom; those for discount, refunds, debt and returns appear
// only when there is something to tell. The amounts are the stored ones, apart from the refunds,
// which are added up here.
void SalesHistoryScreen::addSaleSums(QVBoxLayout* column, QWidget* inside) {
    const Json& s = current;
    const DeskColors& c = deskColors();
    const double discount = asNum(s.value("discountAmount", Json()));
    if (discount > 0)
        column->addWidget(
            line(tlCaption(this, TLT("Discount %1")).arg(kes(discount)), deskFont(13), c.muted, "saleDiscount", inside));
    column->addWidget(line(tlCaption(this, TLT("Total %1")).arg(kes(asNum(s.value("totalAmount", Json())))), deskFont(18, 700), c.ink,
                           "saleTotal", inside));
    for (const Json& p : s.value("payment_types", Json::array())) {
        const Json pivot = p.value("pivot", Json());
        // The amount belongs to the link between sale and payment type, so it sits in `pivot` and
        // not in the type itself.
        column->addWidget(line(tlCaption(this, textOf(p, "name")) + QStringLiteral(": ") + kes(asNum(pivot.is_object() ? pivot.value("amount", Json()) : Json())),
                               deskFont(13), c.ink, "salePayment", inside));
    }
    // The payments above are those taken at the till; money handed back by
    // returns shows under them, so the panel tells what the sale holds now.
    int64_t refunded = 0;
    // Added up in whole cents, so the test for more than zero is exact. 19.99 × 100 falls just
    // under 1999 as a double, and llround brings it back to 1999 where a plain cast would give
    // 1998.
    for (const Json& r : s.value("sale_returns", Json::array()))
        refunded += std::llround(asNum(r.value("refund", Json())) * 100.0);
    if (refunded > 0) {
        column->addWidget(line(tlCaption(this, TLT("Paid back: %1")).arg(kes(refunded / 100.0)), deskFont(13),
                               hue::amber, "saleRefunded", inside));
        // paidAmount is shown as stored, with nothing subtracted here, so it must already be net
        // of the refunds.
        column->addWidget(line(tlCaption(this, TLT("Paid, less refunds: %1"))
                                   .arg(kes(asNum(s.value("paidAmount", Json())))),
                               deskFont(13, 600), c.ink, "salePaidNow", inside));
    }
    const double due = asNum(s.value("dueAmount", Json()));
    if (due > 0)
        column->addWidget(line(tlCaption(this, TLT("Owed: %1")).arg(kes(due)), deskFont(13, 600), hue::red, "saleOwed", inside));
    // The list's column and the figure above it ask the same question; a change to who sees profit
    // has to reach all three.
    if (deskMayViewProfit())
        column->addWidget(line(tlCaption(this, QStringLiteral("Profit: %1")).arg(kes(asNum(s.value("lossProfit", Json())))), deskFont(13),
                               hue::green, "saleProfit", inside));
    const Json returns = s.value("sale_returns", Json::array());
    // Kept apart from the refunds above, because a return may hand back no money: one worth 500 on
    // a sale owing 800 only cuts the debt, yet its number still belongs here.
    if (returns.is_array() && !returns.empty()) {
        QStringList numbers;
        for (const Json& r : returns) numbers << textOf(r, "invoice_no");
        column->addWidget(line(tlCaption(this, TLT("%1 return(s): %2"))
                                   .arg(QString::number(returns.size()), numbers.join(QStringLiteral(", "))),
                               deskFont(13, 600), hue::amber, "saleReturns", inside));
    }
}

// Makes the buttons as children of holderBox and returns their grid without a parent, so the
// caller must add it to a layout. No sale id is stored in them: each action asks saleId() when it
// is clicked.
QGridLayout* SalesHistoryScreen::saleActions(QWidget* holderBox, int perRow) {
    auto* buttons = new QGridLayout();
    buttons->setSpacing(8);
    int placed = 0;
    auto action = [&](const QString& label, const char* name, std::function<void()> run,
                      std::optional<QColor> colour = std::nullopt) {
        auto* b = new QPushButton(tlCaption(this, label), holderBox);
        b->setObjectName(QLatin1String(name));
        b->setCursor(Qt::PointingHandCursor);
        if (colour) b->setStyleSheet(QStringLiteral("color: %1;").arg(css(*colour)));
        connect(b, &QPushButton::clicked, this, guarded(std::move(run)));
        // Fills the grid row by row. Delete is the fifth button (placed = 4): row 1, column 1 with
        // three a row, or row 2, column 0 with two.
        buttons->addWidget(b, placed / perRow, placed % perRow);
        ++placed;
    };
    action(TLT("Reprint"), "saleReprint", [this] { reprint(); });
    action(TLT("A4 invoice"), "saleA4", [this] { printA4(); });
    action(TLT("Save PDF"), "salePdf", [this] { savePdf(); });
    action(TLT("Return items"), "saleReturn", [this] { returnItems(); });
    action(TLT("Delete"), "saleDelete", [this] { deleteSale(); }, hue::red);
    return buttons;
}

} // namespace tillora
