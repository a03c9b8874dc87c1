/*
 * Builds the customer, cart and totals panels and connects their controls to the sale. Each panel
 * is a card whose body holds one column; the labels and rows that change later are kept in members
 * and start empty here. The controls change the sale first and then call changed(), and the
 * discount controls call syncCash() between the two. buildTotals() assembles its card from the
 * helpers after it, and their order of calls is the order on the screen. rightBox must exist by
 * then, because the complete button is made inside it.
 */
#include "till/pos_parts.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QGridLayout>

// The till screen's panels: the customer, the cart and the totals with the payments.

namespace tillora {

// Returns the frame to be placed by the caller; the contents go into body, which card() sets
// through its reference.
QWidget* PosScreen::buildCustomerPanel(QWidget* parent) {
    QWidget* body = nullptr;
    QWidget* frame = card(parent, body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* who = new QHBoxLayout();
    customerBox = new QLineEdit(body);
    customerBox->setObjectName(QStringLiteral("posCustomer"));
    customerBox->setPlaceholderText(tlCaption(this, TLT("Walk-in customer · type a name or phone")));
    // The box is narrow on a small window: the hint is whole in the tooltip.
    customerBox->setToolTip(customerBox->placeholderText());
    customerBox->addAction(deskIcon(DeskIcon::personSearch, deskColors().muted, 18), QLineEdit::LeadingPosition);
    customerOptions = new QStandardItemModel(this);
    customerCompleter = new QCompleter(customerOptions, this);
    // The options are already chosen by refreshCustomerOptions(). A filtering completer would go
    // over them again and hide those whose text does not begin with what was typed.
    customerCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // What the completer puts in the box is read from this role and not from the display text. The
    // next role up holds the option's index in customerMatches.
    customerCompleter->setCompletionRole(Qt::UserRole);
    customerCompleter->setMaxVisibleItems(7);
    customerBox->setCompleter(customerCompleter);
    customerCompleter->popup()->setMinimumWidth(420);
    // textEdited comes from typing only, not from setText(), so filling the box from code does not
    // start a new lookup.
    connect(customerBox, &QLineEdit::textEdited, this, [this](const QString& t) { refreshCustomerOptions(t); });
    connect(customerCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                const int row = index.data(Qt::UserRole + 1).toInt();
                // The matches are a separate list from the popup's model, so the index is checked
                // before it is used.
                if (row < 0 || static_cast<size_t>(row) >= customerMatches.size()) return;
                // Copied, because customerMatches may be replaced before the timer below runs.
                const Json chosen = customerMatches[static_cast<size_t>(row)];
                // Waits for the event loop: the completer writes its own text into the box when an
                // option is activated, and choosing the customer must come after that.
                QTimer::singleShot(0, this, [this, chosen] { guard([&] { chooseCustomer(chosen); }); });
            });
    who->addWidget(customerBox, 1);
    walkInButton = iconButton(DeskIcon::personOff, TLT("Walk-in"), body);
    walkInButton->setObjectName(QStringLiteral("posWalkIn"));
    // An empty customer stands for the walk-in, through the same path as a chosen one.
    connect(walkInButton, &QToolButton::clicked, this, [this] { guard([this] { chooseCustomer(std::nullopt); }); });
    who->addWidget(walkInButton);
    newCustomerButton = iconButton(DeskIcon::person, tlTr(this, TLT("New customer (Ctrl+N)")), body);
    newCustomerButton->setObjectName(QStringLiteral("posNewCustomer"));
    connect(newCustomerButton, &QToolButton::clicked, this, [this] { newCustomer(); });
    who->addWidget(newCustomerButton);
    col->addLayout(who);

    auto* prices = new QHBoxLayout();
    prices->addWidget(label(tlCaption(this, TLT("Prices")), 12.5, false, deskColors().muted, body));
    // The widgets with style sheets of their own are made in place: a style
    // sheet polishes its widget at once, and again at every move.
    levelSwitch = new DeskSegmented(kLevelLabels, 0, [this](int i) {
        guard([&] {
            // The segment's index is used on kLevels while the captions come from kLevelLabels, so
            // both lists must keep the same order.
            if (!sale.switchLevel(this, kLevels[i], std::nullopt, day())) {
                // The change was not made, so the switch goes back to the sale's own level.
                // indexOf() gives -1 for a level that is not listed, and max() turns that into the
                // first segment.
                levelSwitch->setCurrent(std::max(0, static_cast<int>(kLevels.indexOf(sale.level))));
                return;
            }
            changed();
        });
    }, body);
    levelSwitch->setObjectName(QStringLiteral("posLevel"));
    prices->addWidget(levelSwitch);
    owesPill = pill(QString(), hue::red, body);
    owesPill->setObjectName(QStringLiteral("posOwes"));
    prices->addWidget(owesPill);
    prices->addStretch(1);
    col->addLayout(prices);
    priceRow = prices;
    owesRow = new QHBoxLayout();
    col->addLayout(owesRow);

    customerPanel = new TillCustomerPanel(body);
    // The 0.005 allows for rounding in the sums: on a total of 100, a value of 100.004 passes and
    // 100.01 does not.
    customerPanel->canApply = [this](double value) { return value <= sale.total() + 0.005; };
    customerPanel->onApply = [this](double value) {
        sale.billPercent = false;
        // Adds to the shillings already typed instead of replacing them: 50 with 20 applied gives
        // 70. Text that is not a number counts as 0.
        sale.billDiscText = fmt(tillNumber(sale.billDiscText).value_or(0) + value);
        sale.syncCash(day());
        changed();
    };
    customerPanel->hide();
    col->addWidget(customerPanel);
    return frame;
}

QWidget* PosScreen::buildCartPanel(QWidget* parent) {
    QWidget* body = nullptr;
    QWidget* frame = card(parent, body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* head = new QHBoxLayout();
    cartTitle = label(QString(), 15, true, deskColors().ink, body);
    cartTitle->setObjectName(QStringLiteral("posCartTitle"));
    head->addWidget(cartTitle, 1);
    // Adds a button to the right of the title, in the order of the calls. Tab can reach it but a
    // click does not focus it, so the field in use keeps the focus. It captures locals by
    // reference and must stay inside this function.
    auto headButton = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(tlCaption(this, text), body);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::TabFocus);
        head->addWidget(b);
        return b;
    };
    drawerButton = headButton(TLT("Drawer"), "posDrawer");
    connect(drawerButton, &QPushButton::clicked, this, [this] { manualDrawer(); });
    recallButton = headButton(TLT("Recall"), "posRecall");
    connect(recallButton, &QPushButton::clicked, this, [this] {
        recall();
    });
    holdButton = headButton(TLT("Hold"), "posHold");
    connect(holdButton, &QPushButton::clicked, this, [this] {
        hold();
    });
    clearButton = headButton(TLT("Clear"), "posClear");
    clearButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(css(hue::red)));
    connect(clearButton, &QPushButton::clicked, this, [this] {
        guard([this] {
            // Unlike hold(), clearing stores nothing that could be recalled, so it waits for a
            // yes.
            if (deskConfirm(this, TLT("Clear this sale?"), TLT("All items will be removed."),
                            TLT("Clear"), true))
                clear();
        });
    });
    col->addLayout(head);

    // This hint and the scroll area below have the same stretch in one column. They are meant to
    // take turns: with both visible they would share the height.
    cartEmpty = new QWidget(body);
    auto* emptyCol = new QVBoxLayout(cartEmpty);
    auto* basket = new QLabel(cartEmpty);
    basket->setPixmap(deskIconPixmap(DeskIcon::cart, deskColors().muted, 40));
    basket->setAlignment(Qt::AlignCenter);
    emptyCol->addStretch(1);
    emptyCol->addWidget(basket);
    auto* emptyText = label(tlCaption(this, TLT("Scan or search to add medicines")), 13, false, deskColors().muted, cartEmpty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyText);
    emptyCol->addStretch(1);
    col->addWidget(cartEmpty, 1);

    cartScroll = new QScrollArea(body);
    cartScroll->setObjectName(QStringLiteral("posCart"));
    cartScroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the view. With the horizontal bar off, whatever does not fit
    // that width cannot be scrolled to.
    cartScroll->setWidgetResizable(true);
    cartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cartList = new QWidget(cartScroll->viewport());
    cartRows = new QVBoxLayout(cartList);
    cartRows->setContentsMargins(0, 0, 4, 0);
    cartRows->setSpacing(0);
    // Takes up the free height so that a few rows stay at the top. Rows have to be inserted before
    // it; one appended after it would sit at the bottom.
    cartRows->addStretch(1);
    cartScroll->setWidget(cartList);
    col->addWidget(cartScroll, 1);
    return frame;
}

QWidget* PosScreen::buildTotals(QWidget* parent) {
    QWidget* body = nullptr;
    QWidget* frame = card(parent, body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    addTotalsFigure(col, TLT("Items"), itemsValue, "posItems");
    // The whole row is kept as well as its value, so that caption and figure can be shown or
    // hidden together. The items row is not kept, only its value.
    lineDiscRow = addTotalsFigure(col, TLT("Line discounts"), lineDiscValue, "posLineDiscounts");
    vatRow = addTotalsFigure(col, QStringLiteral("VAT"), vatValue, "posVat");
    col->addLayout(buildBillDiscountRow(body));
    addTotalLine(col);
    addPaymentRows(col);
    addChangeOrDueSlot(col);
    // Comes last but adds nothing to this column; the button belongs to another box.
    buildCompleteButton();
    return frame;
}

// Makes one line of caption and bold figure, returns the line and hands the figure back through
// value. The parent is taken from the column, so the column must already be set on a widget. The
// figure stays blank until it is filled elsewhere.
QWidget* PosScreen::addTotalsFigure(QVBoxLayout* col, const QString& name, QLabel*& value, const char* objectName) {
    auto* w = new QWidget(col->parentWidget());
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(tlKept(label(tlCaption(this, name), 12.5, false, deskColors().muted, w), name));
    r->addStretch(1);
    value = label(QString(), 13, true, deskColors().ink, w);
    value->setObjectName(QLatin1String(objectName));
    r->addWidget(value);
    col->addWidget(w);
    return w;
}

// The layout returned has no parent yet, so the caller must add it to one. The widgets in it are
// given body as their parent from the start.
QHBoxLayout* PosScreen::buildBillDiscountRow(QWidget* body) {
    auto* bill = new QHBoxLayout();
    bill->addWidget(tlKept(label(tlCaption(this, TLT("Bill discount")), 12.5, false, deskColors().muted, body),
                          TLT("Bill discount")));
    bill->addStretch(1);
    billDiscField = numberField(90, false, TLT("Bill discount"), body);
    billDiscField->setObjectName(QStringLiteral("posBillDiscount"));
    showHeld(billDiscField, sale.billDiscText);
    // The function reads the sale when it is called, so the keeper gets the text held at that
    // moment and not the one from when the field was built.
    new TillNumberKeeper(billDiscField, [this]() -> std::optional<QString> { return sale.billDiscText; });
    connect(billDiscField, &QLineEdit::textEdited, this, [this](const QString& t) {
        // While the typed text is not accepted as a number the sale keeps its last discount, and
        // the totals do not move.
        if (!appliesNumber(billDiscField)) return;
        guard([&] {
            sale.billDiscText = t;
            sale.syncCash(day());
            changed();
        });
    });
    bill->addWidget(billDiscField);
    // Index 1 is the percent sign, so the order of the two captions matters. The typed text stays:
    // 10 changes from 10 shillings to 10 percent of the bill.
    billMode = new DeskSegmented({QStringLiteral("KSh"), QStringLiteral("%")}, 0, [this](int i) {
        guard([&] {
            sale.billPercent = i == 1;
            sale.syncCash(day());
            changed();
        });
    }, body);
    billMode->setObjectName(QStringLiteral("posBillMode"));
    bill->addWidget(billMode);
    return bill;
}

void PosScreen::addTotalLine(QVBoxLayout* col) {
    auto* line = new QFrame(col->parentWidget());
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(css(deskColors().border)));
    col->addWidget(line);
    auto* total = new QHBoxLayout();
    // The line's parent is the widget that holds the column. The labels are given it directly
    // because their own layout is not attached until the end.
    total->addWidget(tlKept(label(tlCaption(this, TLT("TOTAL")), 18, true, deskColors().ink, line->parentWidget()), TLT("TOTAL")));
    total->addStretch(1);
    totalValue = label(QString(), 24, true, hue::brandBlue, line->parentWidget());
    totalValue->setObjectName(QStringLiteral("posTotal"));
    total->addWidget(totalValue);
    col->addLayout(total);
}

void PosScreen::addPaymentRows(QVBoxLayout* col) {
    // An empty holder at a fixed place in the column, so payment rows can come and go without
    // disturbing what stands above and below.
    payList = new QWidget(col->parentWidget());
    payRows = new QVBoxLayout(payList);
    payRows->setContentsMargins(0, 0, 0, 0);
    payRows->setSpacing(4);
    col->addWidget(payList);
    // The chips at the widths of their names, going on onto further lines
    // when a pharmacy has many payment types: each stays whole and clickable.
    chipBox = new QWidget(col->parentWidget());
    chipBox->setObjectName(QStringLiteral("posPayChips"));
    // The chips are lower than the kit's buttons: the pane's height goes to
    // the cart. One style sheet on their box, not one on each chip.
    chipBox->setStyleSheet(QStringLiteral("QPushButton { min-height: 30px; padding: 0 12px; } "
                                          "QPushButton:focus { padding: 0 11px; }"));
    chipRow = new DeskFlowLayout(chipBox, 6, 6);
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height of the box depends on its width: in a narrower pane the chips need more lines.
    chipPolicy.setHeightForWidth(true);
    chipBox->setSizePolicy(chipPolicy);
    col->addWidget(chipBox);
}

void PosScreen::addChangeOrDueSlot(QVBoxLayout* col) {
    // The helper puts the row at the end of the column. It is used here for its look and taken out
    // again below.
    changeRow = addTotalsFigure(col, TLT("Change"), changeValue, "posChange");
    setTextColor(changeValue, hue::green);
    // "Change" and what is still due never show together: they share one
    // line that is kept whether either shows or not, so the button below
    // never moves under the pointer as the cash is typed.
    auto* slot = new QWidget(col->parentWidget());
    slot->setObjectName(QStringLiteral("posChangeOrDue"));
    auto* slotGrid = new QGridLayout(slot);
    slotGrid->setContentsMargins(0, 0, 0, 0);
    // A widget belongs in one layout at a time, so the row leaves the column before it enters the
    // grid.
    col->removeWidget(changeRow);
    slotGrid->addWidget(changeRow, 0, 0);
    col->addWidget(slot);
    dueRow = new QWidget(slot);
    auto* dueLine = new QHBoxLayout(dueRow);
    dueLine->setContentsMargins(0, 0, 0, 0);
    dueLabel = label(QString(), 12.5, true, hue::red, dueRow);
    // The text's own width is ignored, so a long message cannot widen the pane. The label gets
    // what the figure beside it leaves over.
    dueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dueLine->addWidget(dueLabel, 1);
    dueValue = label(QString(), 13, true, hue::red, dueRow);
    dueValue->setObjectName(QStringLiteral("posDue"));
    dueLine->addWidget(dueValue);
    // The same cell as the change row, so the slot is as high as the taller of the two and not as
    // both together.
    slotGrid->addWidget(dueRow, 0, 0);
    for (QWidget* kept : {changeRow, dueRow}) {
        QSizePolicy policy = kept->sizePolicy();
        // A hidden widget normally gives up its space. Keeping it holds the slot open even when
        // the sale is paid exactly and neither row is shown.
        policy.setRetainSizeWhenHidden(true);
        kept->setSizePolicy(policy);
    }
}

// Needs rightBox, which becomes the button's parent; placing the button in a layout is left to
// build().
void PosScreen::buildCompleteButton() {
    // Made in the box below the right pane, where build() puts it.
    completeButton = new QPushButton(tlCaption(this, TLT("Complete sale  (F10)")), rightBox);
    completeButton->setObjectName(QStringLiteral("posComplete"));
    completeButton->setIcon(deskIcon(DeskIcon::check, Qt::white, 20));
    completeButton->setMinimumHeight(52);
    // The disabled look has its own rule, because the green background of the first rule would
    // otherwise apply to a disabled button too.
    completeButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; "
                                                 "border-radius: 10px; border: none; } "
                                                 "QPushButton:disabled { background: %2; color: %3; }")
                                      .arg(css(hue::green), css(deskColors().border), css(deskColors().muted)));
    // A click leaves the focus where it is, so a field still holding no
    // number is refused by name instead of being put back and sold.
    completeButton->setFocusPolicy(Qt::TabFocus);
    connect(completeButton, &QPushButton::clicked, this, [this] { complete(); });
}

} // namespace tillora
