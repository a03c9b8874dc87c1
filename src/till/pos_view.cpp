#include "till/pos_parts.h"
#include "desk/kit/swahili.h"
#include "desk/kit/ui.h"

#include <QScrollBar>

#include "desk/selling/payment_kinds.h"
#include "desk/kit/tab_order.h"
#include "store/translatable.h"

// Showing the sale: the cart, the customer, the payments and totals, the display, and the keys.

namespace tillora {

// ----- showing the sale -------------------------------------------------------

void PosScreen::changed() {
    if (!built || !readyFlag) return;
    const bool touch = touchMode();
    hintLine->setVisible(!touch);
    if (touch && !keypadBox) {
        // The keypad is made the first time touch mode shows it, last in the
        // left pane; the panes are fitted again for its keys' height.
        keypadBox = buildKeypad();
        leftColumn->addWidget(keypadBox);
        fittedTouch = !touch;
    }
    if (keypadBox) keypadBox->setVisible(touch);
    if (touch != fittedTouch) fitPanes();
    results->setRowHeight(touch ? 56 : 40);
    renderCart();
    renderCustomer();
    renderAlerts();
    renderPays();
    renderTotals();
    if (tabStale) {
        // New rows come last in the Tab order until placed: the cart's fields
        // go before the bill discount and the payments, as they show.
        tabStale = false;
        deskTabByReading(this);
    }
    publishDisplay();
}

void PosScreen::renderQuick() {
    if (!built) return;
    clearBox(quickRow);
    const bool touch = touchMode();
    for (const Json& row : search->quick) {
        auto* chip = new QPushButton(textOf(row, "productName"), quickRow->parentWidget());
        chip->setObjectName(QStringLiteral("posQuickChip"));
        chip->setIcon(deskIcon(DeskIcon::bolt, hue::amber, 16));
        chip->setFixedHeight(touch ? 46 : 36);
        QFont f = chip->font();
        f.setBold(true);
        f.setPointSizeF((touch ? 14 : 12.5) * 0.75);
        chip->setFont(f);
        chip->setFocusPolicy(Qt::NoFocus);
        quickRow->addWidget(chip);
        chip->ensurePolished();
        // A long name is cut with an ellipsis (whole in the tooltip), so one
        // chip never pushes the others out of sight.
        if (chip->sizeHint().width() > kQuickChipWidth) {
            chip->setFixedWidth(kQuickChipWidth);
            elideButtonText(chip);
        }
        connect(chip, &QPushButton::clicked, this, [this, row] { addRow(row); });
    }
    quickRow->addStretch(1);
    quickBox->setVisible(!search->quick.empty());
    auto* quickScroll = quickBox->findChild<QScrollArea*>();
    quickScroll->setFixedHeight(touch ? 50 : 40);
    fitQuickChips();
}

void PosScreen::fitQuickChips() {
    if (!built) return;
    auto* quickScroll = quickBox->findChild<QScrollArea*>();
    // The best sellers in order, as many as the row holds whole; the others
    // are a search away.
    const int room = quickScroll->viewport()->width();
    int used = 0;
    for (int i = 0; i < quickRow->count(); ++i) {
        QWidget* chip = quickRow->itemAt(i)->widget();
        if (!chip) continue;
        const int wide = chip->minimumWidth() == chip->maximumWidth() ? chip->width() : chip->sizeHint().width();
        used += (used > 0 ? quickRow->spacing() : 0) + wide;
        chip->setVisible(used <= room || i == 0);
    }
}

void PosScreen::renderResults() {
    if (!built) return;
    if (results->rows().size() == search->results.size()) {
        bool same = true;
        for (size_t i = 0; i < search->results.size() && same; ++i)
            same = results->rows()[i] == search->results[i];
        if (same) return;
    }
    results->setRows(search->results);
}

void PosScreen::renderCart() {
    const int n = static_cast<int>(sale.lines.size());
    cartTitle->setText(tlCaption(this, TLT("Sale · %1"))
                           .arg(tlCount(this, static_cast<qint64>(n), QStringLiteral("item"), QStringLiteral("items"))));
    drawerButton->setVisible(!DeviceSettings::instance().drawerPrinter.isEmpty());
    holdButton->setEnabled(n > 0);
    clearButton->setEnabled(n > 0);
    cartEmpty->setVisible(n == 0);
    cartScroll->setVisible(n > 0);
    if (n != shownLines) {
        // Lines came or went: the rows again (fields of a line removed go with it).
        // The focus leaves the rows first, so none of them takes it on its way out.
        if (cartList->isAncestorOf(QApplication::focusWidget())) focusSearch();
        const bool touch = touchMode();
        for (size_t i = 0; i < rows.size(); ++i) {
            PosCartRow* r = rows[i];
            if (static_cast<int>(i) == rowOnStack) {
                // Its own remove button is still running: out of the page now,
                // deleted once that has returned.
                r->hide();
                r->setParent(nullptr);
                r->deleteLater();
            } else {
                // Deleted at once: taking a row out of the page (a new parent)
                // costs about four times its deletion, 20 ms for 50 rows.
                delete r;
            }
        }
        rows.clear();
        while (cartRows->count() > 0) delete cartRows->takeAt(0);
        for (int i = 0; i < n; ++i) {
            auto* r = new PosCartRow(*this, i, touch, cartList);
            cartRows->addWidget(r);
            rows.push_back(r);
        }
        cartRows->addStretch(1);
        shownLines = n;
        tabStale = true;
    }
    renderRows();
    // The line just added or changed (a scan, a search, Ctrl +/-) is brought
    // into sight: the cashier never looks for it below the cart's edge.
    const int at = search->selected;
    const QString shown = at >= 0 && at < n ? QString::number(at) + QLatin1Char(':') + QString::number(n) +
                                                  QLatin1Char(':') + sale.lines[static_cast<size_t>(at)].qtyText
                                            : QString();
    if (shown != shownSelection) {
        shownSelection = shown;
        if (!shown.isEmpty()) revealLine(at);
    }
}

void PosScreen::revealLine(int index) {
    // Once the rows are laid out: a row just made has no place yet.
    QTimer::singleShot(0, cartScroll, [this, index] {
        if (index < 0 || static_cast<size_t>(index) >= rows.size() || !cartScroll->isVisible()) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Up or down only: a row wider than the cart (twelve figures) must
        // not scroll the start of every name out of sight.
        const QWidget* row = rows[static_cast<size_t>(index)];
        const int top = row->mapTo(cartScroll->widget(), QPoint(0, 0)).y();
        QScrollBar* bar = cartScroll->verticalScrollBar();
        const int shown = cartScroll->viewport()->height();
        if (top < bar->value()) bar->setValue(top);
        else if (top + row->height() > bar->value() + shown) bar->setValue(top + row->height() - shown);
    });
}

void PosScreen::renderRows() {
    const bool touch = touchMode();
    for (size_t i = 0; i < rows.size() && i < sale.lines.size(); ++i)
        rows[i]->show(sale.lines[i], search->selected == static_cast<int>(i), touch);
}

void PosScreen::renderCustomer() {
    const bool chosen = sale.customer.has_value();
    walkInButton->setVisible(chosen);
    const int level = std::max(0, static_cast<int>(kLevels.indexOf(sale.level)));
    if (levelSwitch->current() != level) levelSwitch->setCurrent(level);
    const double due = chosen ? asDouble(sale.customer->value("due", Json())) : 0;
    owesPill->setVisible(due > 0);
    if (due > 0) {
        owesPill->setText(tlTr(this, TLT("Owes %1")).arg(kes(due)));
        owesPill->setToolTip(owesPill->text());
    }
    const std::optional<int64_t> id =
        chosen ? std::optional<int64_t>(asInt(sale.customer->value("id", Json()))) : std::nullopt;
    if (customerPanel->partyId() != id) customerPanel->setPartyId(id);
    if (!customerBox->hasFocus()) {
        const QString name = chosen ? textOf(*sale.customer, "name") : QString();
        if (customerBox->text() != name) {
            customerBox->setText(name);
            customerBox->setCursorPosition(0); // a long name shows from its start
        }
    }
}

void PosScreen::renderAlerts() {
    // The rules are checked again only when the medicines of the cart change,
    // not at every keystroke in a field.
    QString key;
    for (const TillLine& l : sale.lines) key += QString::number(l.productId) + QLatin1Char(',');
    if (key == shownAlertKey) return;
    shownAlertKey = key;
    const std::vector<CartAlert> alerts = sale.lines.size() > 1 ? search->alerts() : std::vector<CartAlert>();
    clearBox(alertRows);
    alertBox->setVisible(!alerts.empty());
    for (const CartAlert& a : alerts) {
        // The rule's words in the till's language; the medicines' names as they are.
        auto* l = label(tlTr(this, a.severity) + QStringLiteral(": ") + a.nameA + QStringLiteral(" + ") + a.nameB +
                            QStringLiteral(". ") + tlTr(this, a.effect) + QStringLiteral(" ") + tlTr(this, a.advice),
                        12, false, deskColors().ink);
        l->setWordWrap(true);
        alertRows->addWidget(l);
    }
}

void PosScreen::renderPays() {
    QString types;
    for (const TillPay& p : sale.pays) types += QString::number(p.typeId) + QLatin1Char(',');
    if (types != shownTypes) {
        shownTypes = types;
        // A row or chip that has the focus goes with the rebuild: Qt would pass
        // the focus on along the chain, into a cart field, where the next
        // figure would become a quantity. It waits on the list instead and
        // comes back to the last row's amount.
        QWidget* focus = QApplication::focusWidget();
        const bool hadFocus = focus && (payList->isAncestorOf(focus) || chipBox->isAncestorOf(focus));
        if (hadFocus) payList->setFocus(Qt::OtherFocusReason);
        clearBox(payRows);
        payFields.clear();
        tabStale = true;
        for (size_t i = 0; i < sale.pays.size(); ++i) {
            const TillPay& p = sale.pays[i];
            // Each row and its fields made in place (see build()).
            auto* w = new QWidget(payList);
            w->setObjectName(QStringLiteral("posPayRow"));
            auto* r = new QHBoxLayout(w);
            r->setContentsMargins(0, 0, 0, 0);
            r->setSpacing(6);
            const QString typeShown = tlTr(this, p.typeName);
            auto* name = label(typeShown, 13, true, deskColors().ink, w);
            name->setFixedWidth(110);
            name->setToolTip(typeShown);
            r->addWidget(name);
            auto* amount = numberField(120, touchMode(), tlTr(this, TLT("%1 amount")).arg(typeShown), w);
            amount->setObjectName(QStringLiteral("posPayAmount"));
            amount->setPlaceholderText(QStringLiteral("KSh "));
            showHeld(amount, p.amountText);
            new TillNumberKeeper(amount, [this, i]() -> std::optional<QString> {
                if (i >= sale.pays.size()) return std::nullopt;
                return sale.pays[i].amountText;
            });
            connect(amount, &QLineEdit::textEdited, this, [this, i, amount](const QString& t) {
                if (!appliesNumber(amount)) return;
                guard([&] {
                    sale.typePay(i, t);
                    changed();
                });
            });
            r->addWidget(amount);
            payFields.push_back(amount);
            if (isMpesaPayment(p.typeName)) {
                if (mpesaReady) {
                    auto* prompt = iconButton(DeskIcon::phone, tlTr(this, TLT("Send an M-Pesa prompt to the customer's phone")), w);
                    prompt->setObjectName(QStringLiteral("posStk"));
                    prompt->setIcon(deskIcon(DeskIcon::phone, hue::green, 18));
                    connect(prompt, &QToolButton::clicked, this, [this, i] { stkPush(i); });
                    r->addWidget(prompt);
                }
                auto* ref = new QLineEdit(w);
                ref->setObjectName(QStringLiteral("posPayRef"));
                ref->setPlaceholderText(tlTr(this, TLT("M-Pesa code")));
                ref->setMaxLength(40);
                ref->setText(p.refText);
                connect(ref, &QLineEdit::textEdited, this, [this, i, ref](const QString& t) {
                    const int at = ref->cursorPosition();
                    ref->setText(t.toUpper());
                    ref->setCursorPosition(at);
                    sale.setPayRef(i, t.toUpper());
                });
                r->addWidget(ref, 1);
            } else {
                r->addStretch(1);
            }
            if (i > 0) {
                auto* remove = iconButton(DeskIcon::close, TLT("Remove"), w);
                remove->setObjectName(QStringLiteral("posPayRemove"));
                connect(remove, &QToolButton::clicked, this, [this, i] {
                    guard([&] {
                        if (sale.removePay(i)) changed();
                    });
                });
                r->addWidget(remove);
            }
            payRows->addWidget(w);
        }
        // Each row keeps the height of its fields, the pane scrolling instead.
        const int rowHeight = touchMode() ? 48 : 32;
        payList->setMinimumHeight(static_cast<int>(sale.pays.size()) * (rowHeight + 4));
        for (QWidget* w : payList->findChildren<QWidget*>(QStringLiteral("posPayRow"), Qt::FindDirectChildrenOnly))
            w->setMinimumHeight(rowHeight);
        if (hadFocus && !payFields.empty()) {
            payFields.back()->setFocus(Qt::OtherFocusReason);
            payFields.back()->selectAll();
        }
    }
    renderPayChips();
    for (size_t i = 0; i < payFields.size() && i < sale.pays.size(); ++i)
        showHeld(payFields[i], sale.pays[i].amountText);
    for (QToolButton* b : payList->findChildren<QToolButton*>(QStringLiteral("posStk"))) b->setEnabled(!mpesaSending);
}

void PosScreen::renderPayChips() {
    // The chips are made again only when the pharmacy's payment types change.
    // The first row's type has none (that row is never removed); a type
    // another row uses hides its chip, which keeps its place, so no chip
    // moves under the pointer as payments are added and removed.
    const int64_t firstType = sale.pays.empty() ? -1 : sale.pays.front().typeId;
    QString key = QString::number(firstType) + QLatin1Char('|');
    for (const Json& t : sale.payTypes)
        key += QString::number(asInt(t.value("id", Json()))) + QLatin1Char(':') + tlCaption(this, textOf(t, "name")) + QLatin1Char(';');
    QWidget* focus = QApplication::focusWidget();
    if (key != shownChipKey) {
        shownChipKey = key;
        // A chip with the focus goes: the focus waits on the payments instead
        // of passing along the chain into a cart field.
        if (focus && chipBox->isAncestorOf(focus)) payList->setFocus(Qt::OtherFocusReason);
        clearBox(chipRow);
        payChips.clear();
        tabStale = true;
        for (const Json& t : sale.payTypes) {
            const int64_t id = asInt(t.value("id", Json()));
            if (id == firstType) continue;
            auto* chip = new QPushButton(deskIcon(DeskIcon::plus, deskColors().accent, 16), tlCaption(this, textOf(t, "name")), chipBox);
            chip->setObjectName(QStringLiteral("posPayChip"));
            QSizePolicy policy = chip->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            chip->setSizePolicy(policy);
            connect(chip, &QPushButton::clicked, this, [this, t, id] {
                // A hidden chip's type has its row already.
                for (const TillPay& p : sale.pays)
                    if (p.typeId == id) return;
                guard([&] { addPay(t); });
            });
            chipRow->addWidget(chip);
            chip->ensurePolished();
            // A name longer than the whole line is cut with an ellipsis,
            // whole in the tooltip.
            if (chipRoom > 0 && chip->sizeHint().width() > chipRoom) {
                chip->setFixedWidth(chipRoom);
                elideButtonText(chip);
            }
            payChips.emplace_back(id, chip);
        }
    }
    for (const auto& [id, chip] : payChips) {
        bool used = false;
        for (const TillPay& p : sale.pays) used = used || p.typeId == id;
        if (used && chip->hasFocus()) payList->setFocus(Qt::OtherFocusReason);
        chip->setVisible(!used);
    }
}

bool PosScreen::refuseUnappliedNumber() {
    std::vector<QLineEdit*> fields;
    for (PosCartRow* r : rows)
        for (PadField f : {PadField::qty, PadField::price, PadField::disc}) fields.push_back(r->field(f));
    fields.insert(fields.end(), payFields.begin(), payFields.end());
    fields.push_back(billDiscField);
    for (QLineEdit* f : fields) {
        const QString why = deskNumberProblem(f);
        if (why.isEmpty()) continue;
        tlToast(this, why, true);
        f->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void PosScreen::renderTotals() {
    itemsValue->setText(money(Json(sale.gross())));
    lineDiscRow->setVisible(sale.lineDisc() > 0);
    lineDiscValue->setText(QStringLiteral("-") + money(Json(sale.lineDisc())));
    vatRow->setVisible(sale.tax() > 0);
    vatValue->setText(money(Json(sale.tax())));
    showHeld(billDiscField, sale.billDiscText);
    if (billMode->current() != (sale.billPercent ? 1 : 0)) billMode->setCurrent(sale.billPercent ? 1 : 0);
    totalValue->setText(kes(sale.total()));
    const double change = sale.change();
    changeRow->setVisible(change > 0);
    changeValue->setText(kes(change));
    const double due = sale.due();
    dueRow->setVisible(due > 0.009);
    dueLabel->setText(sale.customer ? tlTr(this, TLT("On %1's account")).arg(textOf(*sale.customer, "name"))
                                    : tlTr(this, TLT("Unpaid (choose a customer)")));
    dueValue->setText(kes(due));
    completeButton->setText(tlCaption(this, busyFlag ? TLT("Saving…") : TLT("Complete sale  (F10)")));
    completeButton->setEnabled(!busyFlag && !sale.lines.empty());
}

void PosScreen::refreshCustomerOptions(const QString& typed) {
    customerOptions->clear();
    customerMatches.clear();
    const QString text = typed.trimmed().toLower();
    if (text.isEmpty()) return;
    for (const Json& c : search->customers) {
        const QString hay = (textOf(c, "name") + QLatin1Char(' ') + textOf(c, "phone")).toLower();
        if (!hay.contains(text)) continue;
        const double due = asDouble(c.value("due", Json()));
        QString shown = textOf(c, "name");
        QString second = textOf(c, "phone");
        if (due > 0) second += tlTr(this, TLT(" · owes %1")).arg(kes(due));
        if (!second.isEmpty()) shown += QStringLiteral("  —  ") + second;
        const QString type = textOf(c, "type");
        if (!type.isEmpty() && type != QLatin1String("Retailer")) shown += QStringLiteral("  [") + type + QLatin1Char(']');
        auto* item = new QStandardItem(shown);
        item->setData(textOf(c, "name"), Qt::UserRole);
        item->setData(static_cast<int>(customerMatches.size()), Qt::UserRole + 1);
        customerOptions->appendRow(item);
        customerMatches.push_back(c);
        if (customerMatches.size() == 12) break;
    }
    if (!customerMatches.empty()) customerCompleter->complete();
}

void PosScreen::publishDisplay() {
    CustomerDisplay& display = CustomerDisplay::instance();
    if (!display.running()) return;
    if (sale.lines.empty()) {
        if (search->saleDone) return;
        display.show(Json{{"status", "idle"}});
        return;
    }
    Json items = Json::array();
    for (const TillLine& l : sale.lines)
        items.push_back(Json{{"name", sstr(l.name)}, {"qty", sstr(fmt(l.qty()))}, {"total", l.qty() * l.price() - l.disc()}});
    const bool tendered = sale.pays.size() > 1 || (!sale.pays.empty() && sale.pays.front().edited);
    display.show(Json{{"status", "sale"},
                      {"items", items},
                      {"total", sale.total()},
                      {"discount", sale.lineDisc() + sale.billDisc()},
                      {"tendered", tendered ? sale.tendered() : 0.0},
                      {"change", sale.change()}});
}

void PosScreen::focusSearch() {
    if (!searchBox) return;
    searchBox->setFocus(Qt::OtherFocusReason);
    searchBox->selectAll();
}

void PosScreen::selectLine(int index) {
    search->selected = index;
    changed();
}

void PosScreen::addRow(const Json& row) {
    guard([&] { search->add(row); });
    focusSearch();
}

void PosScreen::removeLine(int index) {
    if (index < 0 || static_cast<size_t>(index) >= sale.lines.size()) return;
    // The rows are made again: a field of theirs that has the focus would pass
    // it to a neighbour, which would take the selection and the keypad with it.
    if (cartList && cartList->isAncestorOf(QApplication::focusWidget())) focusSearch();
    sale.lines.erase(sale.lines.begin() + index);
    if (padTarget && padTarget->line == index) padTarget.reset();
    else if (padTarget && padTarget->line > index) --padTarget->line;
    const int n = static_cast<int>(sale.lines.size());
    search->selected = n == 0 ? -1 : std::min(index, n - 1);
    sale.syncCash(day());
    // The row's own remove button may be what called.
    rowOnStack = index;
    changed();
    rowOnStack = -1;
}

void PosScreen::addPay(const Json& type) {
    sale.addPay(asInt(type.value("id", Json())), textOf(type, "name"));
    changed();
    // The new row's amount takes the focus with its text selected: what is
    // typed next is that payment.
    if (!payFields.empty() && payFields.size() == sale.pays.size()) {
        payFields.back()->setFocus(Qt::OtherFocusReason);
        payFields.back()->selectAll();
    }
}

void PosScreen::chooseCustomer(const std::optional<Json>& customer) {
    changeCustomer(sale, customer, day());
    customerPanel->setPartyId(customer ? std::optional<int64_t>(asInt(customer->value("id", Json()))) : std::nullopt);
    if (customerBox->hasFocus()) customerBox->setText(customer ? textOf(*customer, "name") : QString());
    changed();
    if (!customer) return;
    std::vector<int64_t> ids;
    for (const TillLine& l : sale.lines) ids.push_back(l.productId);
    const QPointer<PosScreen> self(this);
    if (!TillGuard::confirmCart(*ask, sale.customer, search->typedPhone, ids) && self && isVisible())
        tlToast(this, TLT("Remove the flagged medicine before completing this sale."), true);
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == leftBox && event->type() == QEvent::LayoutRequest) fitPanes();
    if (event->type() == QEvent::Resize && quickBox && watched != searchBox &&
        watched == quickBox->findChild<QScrollArea*>()->viewport())
        fitQuickChips();
    if (watched == searchBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !searchBox->text().isEmpty()) {
            guard([this] { escape(); });
            return true;
        }
        if (key->key() == Qt::Key_Down && results->rowCount() > 0) {
            // From the box into the results: arrows choose, Enter adds.
            results->view()->setFocus(Qt::TabFocusReason);
            if (results->selectedIndex() < 0) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(results->view(), &down);
            }
            return true;
        }
    }
    return DeskScreen::eventFilter(watched, event);
}

} // namespace tillora
