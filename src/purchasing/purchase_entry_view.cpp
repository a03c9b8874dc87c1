// The purchase entry as it shows: the supplier header, the lines, the totals.
#include "purchasing/purchase_entry_screen.h"

#include "purchasing/purchase_entry_parts.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>


namespace tillora {

using namespace purchaseparts;

// Builds the top panel from state: supplier, invoice number, date and the due pill. The boxes get
// their text before their signals are connected, so a rebuild does not write back into the
// invoice.
QWidget* PurchaseEntryScreen::header() {
    auto* inside = new QWidget();
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* supplierColumn = new QVBoxLayout();
    supplierColumn->setSpacing(4);
    supplierColumn->addWidget(
        plainLabel(tlCaption(this, TLT("Supplier")), deskFont(12), deskColors().muted));
    supplierBox = box(state.supplierText, tlCaption(this, TLT("Type to find the supplier")), false, 0,
                      "purchaseSupplier");
    supplierBox->setMinimumWidth(220);
    supplierBox->setCursorPosition(0);
    auto* supplierModel = new QStandardItemModel(supplierBox);
    QCompleter* supplierList = listCompleter(supplierBox, supplierModel);
    // The matching is done by supplierChoices(), so the model holds just the rows to offer and is
    // refilled for each text. The completer only has to show them.
    auto fillSuppliers = [this, supplierModel, supplierList](const QString& text) {
        supplierModel->clear();
        for (const Json& r : supplierChoices(text)) {
            auto* item = new QStandardItem(textOf(r.value("name", Json())));
            // The id travels with the item, so two suppliers of the same name can still be told
            // apart when one is picked.
            item->setData(QVariant::fromValue<qlonglong>(asInt(r.value("id", Json()))), Qt::UserRole);
            supplierModel->appendRow(item);
        }
        supplierList->complete();
    };
    // textEdited fires for the user's typing only. When chooseSupplier() writes a name into the
    // box, the list does not open again.
    connect(supplierBox, &QLineEdit::textEdited, this, [this, fillSuppliers](const QString& text) {
        // Typing alone chooses nobody: the box must name the chosen supplier
        // when saving.
        state.supplierText = text;
        guard([&] { fillSuppliers(text); });
    });
    connect(supplierList, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                const int64_t id = index.data(Qt::UserRole).toLongLong();
                // Looked up by id in the full list, since the item carries no more than the name
                // and the id, while chooseSupplier() needs the whole row with its due.
                for (const Json& r : supplierRows)
                    if (asInt(r.value("id", Json())) == id) chooseSupplier(r);
            });
    supplierColumn->addWidget(supplierBox);
    row->addLayout(supplierColumn, 3);

    auto* add = new QToolButton();
    add->setObjectName(QStringLiteral("purchaseNewSupplier"));
    add->setToolTip(tlCaption(this, TLT("New supplier")));
    add->setIcon(deskIcon(DeskIcon::plus, deskColors().accent, 18));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QToolButton::clicked, this, guarded([this] { newSupplier(); }));
    row->addWidget(add, 0, Qt::AlignBottom);

    DeskField* invoice = field(TLT("Supplier invoice no."));
    invoice->setObjectName(QStringLiteral("purchaseInvoice"));
    invoice->setText(state.invoice);
    connect(invoice, &DeskField::textChanged, this, [this](const QString& t) { state.invoice = t; });
    // The supplier and this field share the spare width 3 to 2; the buttons and the pill keep
    // their own size.
    row->addWidget(invoice, 2, Qt::AlignBottom);

    auto* date = new QPushButton(dayOf(sqlDay(state.date.date())));
    // setDay() finds the button by this name to change its text without a render, so the two must
    // stay the same.
    date->setObjectName(QStringLiteral("purchaseDate"));
    date->setIcon(deskIcon(DeskIcon::calendar, deskColors().accent, 16));
    date->setCursor(Qt::PointingHandCursor);
    connect(date, &QPushButton::clicked, this, guarded([this] { pickDate(); }));
    row->addWidget(date, 0, Qt::AlignBottom);

    owed = pillLabel(QString(), hue::red, "purchaseOwed");
    row->addWidget(owed, 0, Qt::AlignBottom);
    // The pill is created without text; this call fills it, or hides it when nothing is due.
    refreshOwed();
    return new DeskPanel(inside);
}

// Does nothing before the header exists. No supplier counts as a due of 0, and the pill shows only
// above 0, so a supplier in credit shows none.
void PurchaseEntryScreen::refreshOwed() {
    if (!owed) return;
    const double due = state.supplier ? asNum(state.supplier->value("due", Json())) : 0;
    owed->setText(tlCaption(this, TLT("We owe")) + QLatin1Char(' ') + kes(due));
    owed->setVisible(due > 0);
}

QWidget* PurchaseEntryScreen::items() {
    // The order matters. The search box must exist before the panel takes it in below, and
    // lineHeadings() must run before lineListArea(), because it measures expiryW and makes the
    // amount heading that the rows use.
    buildMedicineSearch();

    auto* inside = new QWidget();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(lineHeadings());
    column->addWidget(lineListArea(), 1);
    auto* panel = new DeskPanel(inside, TLT("Items received"), medicineBox, QMargins(14, 14, 14, 14), true);
    panel->setMinimumHeight(200);
    return panel;
}

// Wires the box, its list and the background search together. A key starts searchMedicines(), its
// answer fills the list, and a medicine is taken from the list, by Enter, or by the answer itself
// when Enter came first. All three ways end in take() and so in addLine().
void PurchaseEntryScreen::buildMedicineSearch() {
    medicineBox =
        box(QString(), tlCaption(this, TLT("Add medicine: scan or type")), false, 300, "purchaseMedicine");
    const QString listLine = tlCaption(this, TLT("%1  \u00b7  stock %2  \u00b7  last cost %3"));
    auto* model = new QStandardItemModel(medicineBox);
    QCompleter* list = listCompleter(medicineBox, model);
    // Shared by the handlers below, which outlive this method. It holds the full rows, while the
    // list items hold only a text and an index into it.
    auto found = std::make_shared<std::vector<Json>>();
    // The list of a search shows when its read lands, while the box and its
    // list still live (a render makes new ones).
    const QPointer<QStandardItemModel> liveModel(model);
    const QPointer<QCompleter> liveList(list);
    const QPointer<QLineEdit> liveBox(medicineBox);
    // A code scanned (or typed) with Enter before its search has answered is
    // not lost: the first medicine found is added when the answer lands, as
    // Enter on the list would have taken it.
    struct Typed {
        QString answered; // the text the list shows the medicines of
        QString entered;  // the text Enter was pressed on, still unanswered
    };
    // Also shared: the answer, the Enter key and the typing each read or change it. Equal texts in
    // answered and in the box mean that found belongs to what the user sees.
    auto typed = std::make_shared<Typed>();
    auto take = [this, found](size_t i) {
        // Copied, because a newer answer may replace the contents of found before the queued call
        // runs.
        const Json row = (*found)[i];
        // Later: the completer writes its text into the box after this.
        QMetaObject::invokeMethod(this, [this, row] { guard([&] { addLine(row); }); }, Qt::QueuedConnection);
    };
    connect(medicineBox, &QLineEdit::textEdited, this,
            [this, liveModel, liveList, liveBox, found, listLine, typed, take](const QString& text) {
        // Any edit calls off an Enter still waiting: the text it was pressed on is no longer the
        // one in the box.
        typed->entered.clear();
        // The list still open answers an earlier text: none of its rows is
        // chosen, so an Enter that comes before the new answer (a scanner's)
        // waits for it rather than taking a medicine of the first letters.
        if (liveList) liveList->popup()->setCurrentIndex(QModelIndex());
        guard([&] {
            searchMedicines(text, [liveModel, liveList, liveBox, found, listLine, typed, take, text](std::vector<Json> rows) {
                if (!liveModel || !liveList || !liveBox) return;
                liveModel->clear();
                *found = std::move(rows);
                // The model, found and answered change together here, so an index stored in an
                // item fits the rows in found.
                typed->answered = text;
                for (size_t i = 0; i < found->size(); ++i) {
                    const Json& r = (*found)[i];
                    auto* item = new QStandardItem(listLine.arg(textOf(r.value("productName", Json())),
                                                                qty(r.value("stock", Json())),
                                                                money(r.value("cost", Json()))));
                    // The row's place in found, read back when the item is picked.
                    item->setData(static_cast<int>(i), Qt::UserRole);
                    liveModel->appendRow(item);
                }
                // Say "4006" is scanned with Enter before its answer: entered becomes "4006", and
                // when the read of "4006" lands all three texts agree, so the first medicine is
                // added without opening the list. One more key in between empties entered, and
                // nothing is added by itself.
                if (!typed->entered.isEmpty() && typed->entered == text && liveBox->text() == text) {
                    typed->entered.clear();
                    // With no medicine found nothing is added, and the text stays in the box to be
                    // corrected.
                    if (!found->empty()) take(0);
                    return;
                }
                if (!found->empty()) liveList->complete();
            });
        });
    });
    // Enter has four outcomes. The open list handles it when one of its rows is current for this
    // text; blank text does nothing; an answer already in gives its first medicine; otherwise the
    // text is noted and the search's answer finishes the job.
    connect(medicineBox, &QLineEdit::returnPressed, this, [liveList, liveBox, found, typed, take] {
        if (!liveList || !liveBox) return;
        const QString text = liveBox->text();
        // A row chosen on the open list of this very text: the list takes
        // its own Enter.
        if (liveList->popup()->isVisible() && liveList->popup()->currentIndex().isValid() && typed->answered == text)
            return;
        if (text.trimmed().isEmpty()) return;
        if (typed->answered == text) {
            if (!found->empty()) take(0);
            return;
        }
        // Noted only while the answer is outstanding. The search handler compares it with the text
        // it answers.
        typed->entered = text;
    });
    connect(list, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [found, take](const QModelIndex& index) {
                const int i = index.data(Qt::UserRole).toInt();
                // The range test covers an index that no longer fits the rows now in found.
                if (i >= 0 && i < static_cast<int>(found->size())) take(static_cast<size_t>(i));
            });
}

QHBoxLayout* PurchaseEntryScreen::lineHeadings() {
    const DeskColors& c = deskColors();
    auto* heads = new QHBoxLayout();
    heads->setSpacing(6);
    // A width of 0 makes the column stretch, which only the medicine name does. The others are
    // fixed to the widths that the rows give their boxes, so a change here has to be made in
    // lineRow() too.
    auto head = [&](const QString& text, int width, bool right) -> QLabel* {
        QLabel* l = plainLabel(tlCaption(this, text), deskFont(11.5, 600), c.muted);
        // A longer heading (Swahili) takes a second line rather than being cut.
        l->setWordWrap(true);
        if (width > 0) l->setFixedWidth(width);
        if (right) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        heads->addWidget(l, width > 0 ? 0 : 1);
        return l;
    };
    head(TLT("Medicine"), 0, false);
    head(QStringLiteral("Batch"), kBatchW, false);
    // Wide enough for its hint "YYYY-MM-DD" whole in the theme's font.
    expiryW = expiryWidth();
    head(TLT("Expiry"), expiryW, false);
    for (const char* h : {QT_TRID_NOOP("Qty"), QT_TRID_NOOP("Bonus"), QT_TRID_NOOP("Cost each"), QT_TRID_NOOP("Sell each"), QT_TRID_NOOP("Wholesale")}) head(QLatin1String(h), kNumW, true);
    // Kept in a member, because refreshLine() widens this heading together with the amounts below
    // it.
    amountHead = head(TLT("Amount"), kAmountW, true);
    amountHead->setObjectName(QStringLiteral("purchaseAmountHead"));
    // Stands over the remove button, which has no heading: 24 for the button and 6 for the gap
    // before it.
    heads->addSpacing(30);
    return heads;
}

QScrollArea* PurchaseEntryScreen::lineListArea() {
    const DeskColors& c = deskColors();
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget();
    lineList = new QVBoxLayout(listHost);
    lineList->setContentsMargins(0, 0, 4, 0);
    lineList->setSpacing(0);
    noLines = plainLabel(tlCaption(this, TLT("Search above to add the medicines on the supplier invoice.")),
                         deskFont(13), c.muted);
    noLines->setObjectName(QStringLiteral("purchaseNoLines"));
    noLines->setAlignment(Qt::AlignCenter);
    noLines->setMinimumHeight(60);
    noLines->setVisible(state.lines.empty());
    lineList->addWidget(noLines);
    // Each row is listed before the next is built. lineRow() puts its row at the end of rows to
    // fill in the figures, and that place must equal i.
    for (int i = 0; i < static_cast<int>(state.lines.size()); ++i) {
        QWidget* row = lineRow(i);
        lineList->addWidget(row);
        rows.push_back(row);
    }
    // Keeps the rows at the top when they are few. addLine() relies on this stretch being the last
    // item.
    lineList->addStretch(1);
    scroll->setWidget(listHost);
    return scroll;
}

// Rows are found by pointer at the time of use, since removing a line moves up those after it and
// an index kept in a handler would then name the wrong line. A row that is not listed gives -1.
int PurchaseEntryScreen::indexOf(QWidget* row) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row) return static_cast<int>(i);
    return -1;
}

// Builds the row for state.lines[index], which must exist, while rows holds exactly the lines
// before it. The caller puts the row in the layout and in rows.
QWidget* PurchaseEntryScreen::lineRow(int index) {
    const DeskColors& c = deskColors();
    const PLine& line = state.lines[index];
    auto* row = new QFrame();
    row->setObjectName(QStringLiteral("purchaseLine"));
    row->setStyleSheet(QStringLiteral("#purchaseLine { border-bottom: 1px solid %1; }").arg(css(c.border)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    // At 1180 px the fixed columns leave the name little room: the whole name shows on hover.
    auto* name = new ElidedLabel(line.name, 1, row);
    name->setWholeTextTip(true);
    name->setFont(deskFont(13, 600));
    setTextColor(name, c.ink);
    names->addWidget(name);
    // The margin and the real cost take a second line where the name's
    // room is narrow; whatever is still cut is whole in the tooltip.
    QLabel* margin = cutLabel(QString(), 2, row);
    margin->setFont(deskFont(11.5));
    setTextColor(margin, c.muted);
    margin->setObjectName(QStringLiteral("lineMargin"));
    names->addWidget(margin);
    layout->addLayout(names, 1);

    struct Box {
        // A pointer to the member of PLine that the box edits, so one handler below serves all
        // seven boxes.
        QString PLine::*field;
        const char* name;
        QString hint;
        bool number;
        int width;
        QString what; // the column's name in messages
    };
    const Box boxes[] = {{&PLine::batch, "lineBatch", tlCaption(this, QStringLiteral("Batch")), false, kBatchW, {}},
                         {&PLine::expiry, "lineExpiry", QStringLiteral("YYYY-MM-DD"), false,
                          expiryW > 0 ? expiryW : expiryWidth(), {}},
                         {&PLine::qty, "lineQty", {}, true, kNumW, TLT("Qty")},
                         {&PLine::bonus, "lineBonus", {}, true, kNumW, TLT("Bonus")},
                         {&PLine::cost, "lineCost", {}, true, kNumW, TLT("Cost each")},
                         {&PLine::sell, "lineSell", {}, true, kNumW, TLT("Sell each")},
                         {&PLine::wholesale, "lineWholesale", tlCaption(this, TLT("same")), true, kNumW,
                          TLT("Wholesale")}};
    for (const Box& b : boxes) {
        // The text goes in before textChanged is connected. A rebuild therefore does not run the
        // handler, which would mark a filled selling price as typed by the user.
        QLineEdit* e = box(line.*(b.field), b.hint, b.number, b.width, b.name, b.what);
        auto member = b.field;
        const bool isCost = QLatin1String(b.name) == QLatin1String("lineCost");
        connect(e, &QLineEdit::textChanged, this, [this, row, member, isCost](const QString& t) {
            // Looked up again at each change; a row already removed gives -1 and is ignored.
            const int i = indexOf(row);
            if (i < 0) return;
            PLine& l = state.lines[i];
            l.*member = t;
            if (member == &PLine::sell) l.sellFilled = false; // typed by the user
            // A new cost works out the selling price again with the markup as it stands now. When
            // the result equals the text already there, neither the price nor its mark is touched.
            if (isCost) {
                const QString sell = autoSellText(l, markup);
                if (sell != l.sell) {
                    l.sell = sell;
                    l.sellFilled = true;
                    if (auto* s = row->findChild<QLineEdit*>(QStringLiteral("lineSell"))) {
                        // Without the block, writing the price would run this same handler for the
                        // selling box and reset sellFilled, and the price would pass for one typed
                        // by the user.
                        const QSignalBlocker block(s);
                        s->setText(sell);
                    }
                }
            }
            // The line comes first, then the sums of the invoice; both read the value stored
            // above.
            refreshLine(row);
            refreshTotals();
        });
        layout->addWidget(e);
    }
    QLabel* amount = plainLabel(QString(), deskFont(13, 600), c.ink, row);
    amount->setObjectName(QStringLiteral("lineAmount"));
    amount->setFixedWidth(kAmountW);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(amount);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("lineRemove"));
    remove->setToolTip(tlCaption(this, TLT("Remove")));
    remove->setIcon(deskIcon(DeskIcon::close, c.muted, 16));
    remove->setFixedWidth(24);
    // The index is worked out at the click, as lines before this one may have gone since.
    connect(remove, &QToolButton::clicked, this, [this, row] { removeLine(indexOf(row)); });
    layout->addWidget(remove);
    // Filled before the row is listed, so the figures read the right line.
    rows.push_back(row);
    // refreshLine() finds the line through indexOf(), so the row sits in rows just for this call.
    // It is taken out again because the callers add it themselves, and twice would put the later
    // lines out of step.
    refreshLine(row);
    rows.pop_back();
    return row;
}

// Shows the figures worked out from the line: the amount, and the margin under the name. The boxes
// are left alone, so it can run while the user is typing in one of them.
void PurchaseEntryScreen::refreshLine(QWidget* row) {
    const int i = indexOf(row);
    if (i < 0) return;
    const PLine& l = state.lines[i];
    if (auto* amount = row->findChild<QLabel*>(QStringLiteral("lineAmount"))) {
        // A figure is never cut: the column widens for a long amount, on
        // every line and its heading alike, so the fields keep under theirs.
        amount->setText(money(Json(l.amount())));
        // Starts from kAmountW at each call, so the column can narrow again when a long amount
        // gets shorter. The widest figure plus 4 pixels sets the width: one measuring 150 gives
        // 154, if kAmountW is less.
        int width = kAmountW;
        for (QWidget* other : rows)
            if (const auto* a = other->findChild<QLabel*>(QStringLiteral("lineAmount")))
                width = std::max(width, a->fontMetrics().horizontalAdvance(a->text()) + 4);
        for (QWidget* other : rows)
            if (auto* a = other->findChild<QLabel*>(QStringLiteral("lineAmount"))) a->setFixedWidth(width);
        if (amountHead) amountHead->setFixedWidth(width);
    }
    auto* margin = row->findChild<QLabel*>(QStringLiteral("lineMargin"));
    if (!margin) return;
    const std::optional<double> m = l.margin();
    // No margin can be given for this line, so the text goes, and the tooltip with it, or it would
    // go on showing the old one.
    if (!m) {
        margin->clear();
        margin->setToolTip(QString());
        return;
    }
    QString text = tlCaption(this, TLT("Margin")) + QLatin1Char(' ') +
                   QString::number(roundTo(*m, 0), 'f', 0) + QStringLiteral("%");
    if (l.fr() > 0)
        text += QStringLiteral(" · ") + tlCaption(this, TLT("real cost")) + QLatin1Char(' ') +
                money(Json(l.unitCost()));
    margin->setText(text);
    // The label may cut the text, so the tooltip carries the same words whole.
    margin->setToolTip(text);
    // The colour goes by the margin before rounding: 9.6 reads as 10% and is still red.
    setTextColor(margin, *m < 10 ? hue::red : deskColors().muted);
}

// Builds the bottom panel in two rows: items, discount and total, then payment. The labels start
// empty and are filled by refreshTotals(), which the discount and paid boxes also call at each
// change.
QWidget* PurchaseEntryScreen::totals() {
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* rowsBox = new QVBoxLayout(inside);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    rowsBox->setSpacing(8);
    // What the invoice comes to, then how it is paid.
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    rowsBox->addLayout(row);
    itemsLabel = plainLabel(QString(), deskFont(13.5), c.ink);
    itemsLabel->setObjectName(QStringLiteral("purchaseItems"));
    // Room for the sum up to twelve figures of shillings in the widest
    // digit, so "Discount" beside it stays put under the pointer while the
    // lines add up (a larger sum still shows whole, and moves it).
    {
        const QFontMetrics fm(itemsLabel->font());
        // (Not 0: twelve of them make no sum. Figures of equal width keep 9.)
        QChar widest = QLatin1Char('9');
        for (char d = '1'; d <= '8'; ++d)
            if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest)) widest = QLatin1Char(d);
        // With 8 as the widest digit this gives 888888888888.88, a sum that takes as much room as
        // one of that length can.
        const double largest = QString(12, widest).toDouble() + QString(2, widest).toDouble() / 100;
        itemsLabel->setMinimumWidth(
            fm.horizontalAdvance(tlCaption(this, TLT("Items")) + QLatin1Char(' ') + kes(largest)) + 2);
    }
    row->addWidget(itemsLabel, 0, Qt::AlignBottom);
    DeskField* discount = field(TLT("Discount"), FieldOptions{.number = true});
    discount->setObjectName(QStringLiteral("purchaseDiscount"));
    // Set before the connection below, so restoring the text does not call refreshTotals() while
    // the other labels are still being built.
    discount->setText(state.discount);
    discount->setFixedWidth(120);
    connect(discount, &DeskField::textChanged, this, [this](const QString& t) {
        state.discount = t;
        refreshTotals();
    });
    row->addWidget(discount);
    totalLabel = plainLabel(QString(), deskFont(15, 700), c.ink);
    totalLabel->setObjectName(QStringLiteral("purchaseTotal"));
    row->addStretch(1);
    row->addWidget(totalLabel, 0, Qt::AlignBottom);
    // The same pointer now stands for the second row; the first already belongs to rowsBox.
    row = new QHBoxLayout();
    row->setSpacing(12);
    rowsBox->addLayout(row);
    paidField = field(TLT("Amount paid now"), FieldOptions{.number = true});
    paidField->setObjectName(QStringLiteral("purchasePaid"));
    paidField->setText(state.paid);
    paidField->setFixedWidth(150);
    connect(paidField, &DeskField::textChanged, this, [this](const QString& t) {
        state.paid = t;
        refreshTotals();
    });
    row->addWidget(paidField);
    auto* full = new QPushButton(tlCaption(this, TLT("Paid in full")));
    full->setObjectName(QStringLiteral("purchasePaidInFull"));
    full->setCursor(Qt::PointingHandCursor);
    connect(full, &QPushButton::clicked, this, guarded([this] { payInFull(); }));
    row->addWidget(full, 0, Qt::AlignBottom);
    auto* paidBy = new QComboBox();
    paidBy->setObjectName(QStringLiteral("purchasePaidBy"));
    paidBy->setMinimumWidth(130);
    paidBy->setMaximumWidth(220);
    for (const Json& t : payTypeRows)
        paidBy->addItem(tlCaption(this, textOf(t.value("name", Json()))), QVariant::fromValue<qlonglong>(asInt(t.value("id", Json()))));
    // A payment type missing from the list gives -1 from findData(), and the box then shows no
    // choice while state keeps its id.
    if (state.payTypeId) paidBy->setCurrentIndex(paidBy->findData(QVariant::fromValue<qlonglong>(*state.payTypeId)));
    // Connected after the box is filled. Adding the first item to an empty combo box selects it,
    // and an earlier connection would let that overwrite the stored payment type.
    connect(paidBy, &QComboBox::currentIndexChanged, this, [this, paidBy](int i) {
        if (i >= 0) state.payTypeId = paidBy->itemData(i).toLongLong();
    });
    auto* byColumn = new QVBoxLayout();
    byColumn->setSpacing(4);
    byColumn->addWidget(plainLabel(tlCaption(this, TLT("Paid by")), deskFont(12), c.muted));
    byColumn->addWidget(paidBy);
    row->addLayout(byColumn);
    row->addStretch(1);
    onAccount = pillLabel(QString(), hue::red, "purchaseOnAccount");
    row->addWidget(onAccount, 0, Qt::AlignBottom);
    return new DeskPanel(inside);
}

// Writes the sums from state into the labels and stores nothing. The tests let it run before the
// first render, when the labels do not exist yet.
void PurchaseEntryScreen::refreshTotals() {
    if (itemsLabel) itemsLabel->setText(tlCaption(this, TLT("Items")) + QLatin1Char(' ') + kes(state.sub()));
    if (totalLabel) totalLabel->setText(tlCaption(this, TLT("Total")) + QLatin1Char(' ') + kes(state.total()));
    if (onAccount) {
        // Negative when more is paid than the total; the pill is then hidden, as it is for a
        // purchase paid exactly.
        const double left = state.total() - state.paidAmount();
        onAccount->setText(tlCaption(this, TLT("%1 on supplier account")).arg(kes(left)));
        // Slightly under one cent, so the tiny remainders of floating-point sums do not count as
        // debt: 0.004 left over hides the pill, 0.01 shows it.
        onAccount->setVisible(left > 0.009);
    }
}

} // namespace tillora
