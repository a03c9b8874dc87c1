#include "till/pos_parts.h"
#include "desk/kit/ui.h"

#include <QGridLayout>

// The till screen's panels: the customer, the cart and the totals with the payments.

namespace tillora {

QWidget* PosScreen::buildCustomerPanel() {
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* who = new QHBoxLayout();
    customerBox = new QLineEdit();
    customerBox->setObjectName(QStringLiteral("posCustomer"));
    customerBox->setPlaceholderText(tlCaption(this, QStringLiteral("Walk-in customer · type a name or phone")));
    // The box is narrow on a small window: the hint is whole in the tooltip.
    customerBox->setToolTip(customerBox->placeholderText());
    customerBox->addAction(deskIcon(DeskIcon::personSearch, deskColors().muted, 18), QLineEdit::LeadingPosition);
    customerOptions = new QStandardItemModel(this);
    customerCompleter = new QCompleter(customerOptions, this);
    customerCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    customerCompleter->setCompletionRole(Qt::UserRole);
    customerCompleter->setMaxVisibleItems(7);
    customerBox->setCompleter(customerCompleter);
    customerCompleter->popup()->setMinimumWidth(420);
    connect(customerBox, &QLineEdit::textEdited, this, [this](const QString& t) { refreshCustomerOptions(t); });
    connect(customerCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                const int row = index.data(Qt::UserRole + 1).toInt();
                if (row < 0 || static_cast<size_t>(row) >= customerMatches.size()) return;
                const Json chosen = customerMatches[static_cast<size_t>(row)];
                QTimer::singleShot(0, this, [this, chosen] { guard([&] { chooseCustomer(chosen); }); });
            });
    who->addWidget(customerBox, 1);
    walkInButton = iconButton(DeskIcon::personOff, QStringLiteral("Walk-in"));
    walkInButton->setObjectName(QStringLiteral("posWalkIn"));
    connect(walkInButton, &QToolButton::clicked, this, [this] { guard([this] { chooseCustomer(std::nullopt); }); });
    who->addWidget(walkInButton);
    newCustomerButton = iconButton(DeskIcon::person, QStringLiteral("New customer (Ctrl+N)"));
    newCustomerButton->setObjectName(QStringLiteral("posNewCustomer"));
    connect(newCustomerButton, &QToolButton::clicked, this, [this] { newCustomer(); });
    who->addWidget(newCustomerButton);
    col->addLayout(who);

    auto* prices = new QHBoxLayout();
    prices->addWidget(label(tlCaption(this, QStringLiteral("Prices")), 12.5, false, deskColors().muted));
    levelSwitch = new DeskSegmented(kLevelLabels, 0, [this](int i) {
        guard([&] {
            if (!sale.switchLevel(this, kLevels[i], std::nullopt, day())) {
                levelSwitch->setCurrent(std::max(0, static_cast<int>(kLevels.indexOf(sale.level))));
                return;
            }
            changed();
        });
    });
    levelSwitch->setObjectName(QStringLiteral("posLevel"));
    prices->addWidget(levelSwitch);
    owesPill = pill(QString(), hue::red);
    owesPill->setObjectName(QStringLiteral("posOwes"));
    prices->addWidget(owesPill);
    prices->addStretch(1);
    col->addLayout(prices);
    priceRow = prices;
    owesRow = new QHBoxLayout();
    col->addLayout(owesRow);

    customerPanel = new TillCustomerPanel();
    customerPanel->canApply = [this](double value) { return value <= sale.total() + 0.005; };
    customerPanel->onApply = [this](double value) {
        sale.billPercent = false;
        sale.billDiscText = fmt(tillNumber(sale.billDiscText).value_or(0) + value);
        sale.syncCash(day());
        changed();
    };
    customerPanel->hide();
    col->addWidget(customerPanel);
    return card(body);
}

QWidget* PosScreen::buildCartPanel() {
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* head = new QHBoxLayout();
    cartTitle = label(QString(), 15, true, deskColors().ink);
    cartTitle->setObjectName(QStringLiteral("posCartTitle"));
    head->addWidget(cartTitle, 1);
    auto headButton = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(tlCaption(this, text));
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::TabFocus);
        head->addWidget(b);
        return b;
    };
    drawerButton = headButton(QStringLiteral("Drawer"), "posDrawer");
    connect(drawerButton, &QPushButton::clicked, this, [this] { manualDrawer(); });
    recallButton = headButton(QStringLiteral("Recall"), "posRecall");
    connect(recallButton, &QPushButton::clicked, this, [this] {
        recall();
    });
    holdButton = headButton(QStringLiteral("Hold"), "posHold");
    connect(holdButton, &QPushButton::clicked, this, [this] {
        hold();
    });
    clearButton = headButton(QStringLiteral("Clear"), "posClear");
    clearButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(css(hue::red)));
    connect(clearButton, &QPushButton::clicked, this, [this] {
        guard([this] {
            if (deskConfirm(this, QStringLiteral("Clear this sale?"), QStringLiteral("All items will be removed."),
                            QStringLiteral("Clear"), true))
                clear();
        });
    });
    col->addLayout(head);

    cartEmpty = new QWidget();
    auto* emptyCol = new QVBoxLayout(cartEmpty);
    auto* basket = new QLabel();
    basket->setPixmap(deskIconPixmap(DeskIcon::cart, deskColors().muted, 40));
    basket->setAlignment(Qt::AlignCenter);
    emptyCol->addStretch(1);
    emptyCol->addWidget(basket);
    auto* emptyText = label(tlCaption(this, QStringLiteral("Scan or search to add medicines")), 13, false, deskColors().muted);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyText);
    emptyCol->addStretch(1);
    col->addWidget(cartEmpty, 1);

    cartScroll = new QScrollArea();
    cartScroll->setObjectName(QStringLiteral("posCart"));
    cartScroll->setFrameShape(QFrame::NoFrame);
    cartScroll->setWidgetResizable(true);
    cartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cartList = new QWidget();
    cartRows = new QVBoxLayout(cartList);
    cartRows->setContentsMargins(0, 0, 4, 0);
    cartRows->setSpacing(0);
    cartRows->addStretch(1);
    cartScroll->setWidget(cartList);
    col->addWidget(cartScroll, 1);
    return card(body);
}

QWidget* PosScreen::buildTotals() {
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    addTotalsFigure(col, QStringLiteral("Items"), itemsValue, "posItems");
    lineDiscRow = addTotalsFigure(col, QStringLiteral("Line discounts"), lineDiscValue, "posLineDiscounts");
    vatRow = addTotalsFigure(col, QStringLiteral("VAT"), vatValue, "posVat");
    col->addLayout(buildBillDiscountRow());
    addTotalLine(col);
    addPaymentRows(col);
    addChangeOrDueSlot(col);
    buildCompleteButton();
    return card(body);
}

QWidget* PosScreen::addTotalsFigure(QVBoxLayout* col, const QString& name, QLabel*& value, const char* objectName) {
    auto* w = new QWidget();
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(tlKept(label(tlCaption(this, name), 12.5, false, deskColors().muted), name));
    r->addStretch(1);
    value = label(QString(), 13, true, deskColors().ink);
    value->setObjectName(QLatin1String(objectName));
    r->addWidget(value);
    col->addWidget(w);
    return w;
}

QHBoxLayout* PosScreen::buildBillDiscountRow() {
    auto* bill = new QHBoxLayout();
    bill->addWidget(tlKept(label(tlCaption(this, QStringLiteral("Bill discount")), 12.5, false, deskColors().muted),
                          QStringLiteral("Bill discount")));
    bill->addStretch(1);
    billDiscField = numberField(90, false, QStringLiteral("Bill discount"));
    billDiscField->setObjectName(QStringLiteral("posBillDiscount"));
    showHeld(billDiscField, sale.billDiscText);
    new TillNumberKeeper(billDiscField, [this]() -> std::optional<QString> { return sale.billDiscText; });
    connect(billDiscField, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!appliesNumber(billDiscField)) return;
        guard([&] {
            sale.billDiscText = t;
            sale.syncCash(day());
            changed();
        });
    });
    bill->addWidget(billDiscField);
    billMode = new DeskSegmented({QStringLiteral("KSh"), QStringLiteral("%")}, 0, [this](int i) {
        guard([&] {
            sale.billPercent = i == 1;
            sale.syncCash(day());
            changed();
        });
    });
    billMode->setObjectName(QStringLiteral("posBillMode"));
    bill->addWidget(billMode);
    return bill;
}

void PosScreen::addTotalLine(QVBoxLayout* col) {
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(css(deskColors().border)));
    col->addWidget(line);
    auto* total = new QHBoxLayout();
    total->addWidget(tlKept(label(tlCaption(this, QStringLiteral("TOTAL")), 18, true, deskColors().ink), QStringLiteral("TOTAL")));
    total->addStretch(1);
    totalValue = label(QString(), 24, true, hue::brandBlue);
    totalValue->setObjectName(QStringLiteral("posTotal"));
    total->addWidget(totalValue);
    col->addLayout(total);
}

void PosScreen::addPaymentRows(QVBoxLayout* col) {
    payList = new QWidget();
    payRows = new QVBoxLayout(payList);
    payRows->setContentsMargins(0, 0, 0, 0);
    payRows->setSpacing(4);
    col->addWidget(payList);
    // The chips at the widths of their names, going on onto further lines
    // when a pharmacy has many payment types: each stays whole and clickable.
    chipBox = new QWidget();
    chipBox->setObjectName(QStringLiteral("posPayChips"));
    chipRow = new DeskFlowLayout(chipBox, 6, 6);
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    chipBox->setSizePolicy(chipPolicy);
    col->addWidget(chipBox);
}

void PosScreen::addChangeOrDueSlot(QVBoxLayout* col) {
    changeRow = addTotalsFigure(col, QStringLiteral("Change"), changeValue, "posChange");
    setTextColor(changeValue, hue::green);
    // "Change" and what is still due never show together: they share one
    // line that is kept whether either shows or not, so the button below
    // never moves under the pointer as the cash is typed.
    auto* slot = new QWidget();
    slot->setObjectName(QStringLiteral("posChangeOrDue"));
    auto* slotGrid = new QGridLayout(slot);
    slotGrid->setContentsMargins(0, 0, 0, 0);
    col->removeWidget(changeRow);
    slotGrid->addWidget(changeRow, 0, 0);
    col->addWidget(slot);
    dueRow = new QWidget();
    auto* dueLine = new QHBoxLayout(dueRow);
    dueLine->setContentsMargins(0, 0, 0, 0);
    dueLabel = label(QString(), 12.5, true, hue::red);
    dueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dueLine->addWidget(dueLabel, 1);
    dueValue = label(QString(), 13, true, hue::red);
    dueValue->setObjectName(QStringLiteral("posDue"));
    dueLine->addWidget(dueValue);
    slotGrid->addWidget(dueRow, 0, 0);
    for (QWidget* kept : {changeRow, dueRow}) {
        QSizePolicy policy = kept->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        kept->setSizePolicy(policy);
    }
}

void PosScreen::buildCompleteButton() {
    completeButton = new QPushButton(tlCaption(this, QStringLiteral("Complete sale  (F10)")));
    completeButton->setObjectName(QStringLiteral("posComplete"));
    completeButton->setIcon(deskIcon(DeskIcon::check, Qt::white, 20));
    completeButton->setMinimumHeight(52);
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
