// Receiving a purchase order into stock.
#include "purchasing/documents_dialogs.h"

#include "desk/formats.h"
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/swahili.h"
#include "desk/session/perms.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "purchasing/purchase_entry_data.h"
#include "purchasing/receive_order_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/translatable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace tillora {

namespace {

// The boxes of one delivered line.
struct LineBoxes {
    // These pointers own nothing: the widgets belong to the dialog's body, so a LineBoxes must not
    // be read once that body is gone.
    DeskField* qty = nullptr;
    DeskField* cost = nullptr;
    DeskField* sell = nullptr;
    DeskField* batch = nullptr;
    DeskDateField* expiry = nullptr;
};

// Takes the lines by value, so the caller's prefilled list stays as it was and can be read over
// again at each change. boxes[i] must belong to lines[i], and there must be at least as many boxes
// as lines, since the index is not checked. The texts are copied as typed; turning them into
// numbers is left to those who use them.
std::vector<RecvLine> readBoxes(std::vector<RecvLine> lines, const std::vector<LineBoxes>& boxes) {
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].qty = boxes[i].qty->text();
        lines[i].cost = boxes[i].cost->text();
        lines[i].sell = boxes[i].sell->text();
        lines[i].batch = boxes[i].batch->text();
        lines[i].expiry = boxes[i].expiry->text();
    }
    return lines;
}

// The boxes of what came of one line: the quantity and the cost start at what
// was ordered; the batch number is typed in capitals.
LineBoxes recvLineBoxes(QWidget* body, const RecvLine& l) {
    // Only the quantity and the cost are copied from `l`. The selling price, batch and expiry are
    // left for the user, and checkRecvLinesFilled insists on them for a line with a quantity above
    // 0.
    LineBoxes b;
    b.qty = field(tlTr(body, TLT("Received")), FieldOptions{.number = true});
    b.qty->setObjectName(QStringLiteral("recvQty"));
    b.qty->setText(l.qty);
    b.cost = field(tlTr(body, TLT("Unit cost")), FieldOptions{.number = true});
    b.cost->setObjectName(QStringLiteral("recvCost"));
    b.cost->setText(l.cost);
    b.sell = field(tlTr(body, TLT("Sell price")), FieldOptions{.number = true});
    b.sell->setObjectName(QStringLiteral("recvSell"));
    b.batch = field(tlTr(body, TLT("Batch number")));
    b.batch->setObjectName(QStringLiteral("recvBatch"));
    // Setting the text fires textChanged again, so the comparison is what ends the loop: "ab1" is
    // replaced by "AB1", the second call finds nothing to change and stops. The pointer is copied
    // because `b` is a local that is gone when the signal comes.
    QObject::connect(b.batch, &DeskField::textChanged, b.batch, [f = b.batch](const QString& t) {
        if (t != t.toUpper()) f->setText(t.toUpper());
    });
    b.expiry = new DeskDateField(tlTr(body, TLT("Expiry date")));
    b.expiry->setObjectName(QStringLiteral("recvExpiry"));
    // From today on; a delivery's expiry is most often about a year away.
    const QDate today = Clock::now().date();
    b.expiry->setPickerDays(today, QDate(2100, 1, 1), today.addDays(365));
    return b;
}

// One delivered line's card in the list: its name and what was ordered over
// the boxes of what came, which go into `b`.
QFrame* recvLineCard(QWidget* list, QWidget* body, const RecvLine& l, LineBoxes& b) {
    const DeskColors& c = deskColors();
    auto* card = new QFrame(list);
    card->setObjectName(QStringLiteral("recvLine"));
    // The border is tied to the object name set above, so it is drawn on the card alone and not on
    // the labels and boxes inside it.
    card->setStyleSheet(QStringLiteral("#recvLine { border: 1px solid %1; border-radius: 10px; }").arg(css(c.border)));
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 8, 12, 4);
    inside->setSpacing(4);
    auto* name = new ElidedLabel(tlTr(body, TLT("%1  ·  Ordered %2")).arg(l.line.name, docQtyText(l.line.qty)),
                                 1, card);
    name->setFont(deskFont(14, 600));
    setTextColor(name, c.ink);
    inside->addWidget(name);
    // Filled for the caller, which needs the same pointers to watch for changes and to read the
    // boxes when saving.
    b = recvLineBoxes(body, l);
    inside->addWidget(fieldRow({b.qty, b.cost, b.sell, b.batch, b.expiry}));
    return card;
}

QScrollArea* recvLinesScroll(QWidget* list) {
    auto* scroll = new QScrollArea();
    // The list follows the width of the scroll area, so the cards use the whole dialog. setWidget
    // also hands the list over to the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMinimumHeight(300);
    return scroll;
}

// The payment under the lines: what is paid now and how (a choice only when
// the business has payment types).
struct RecvFoot {
    DeskField* paid = nullptr;
    QComboBox* payType = nullptr;
};

// Puts the total, the paid box and the payment type in a row under the lines.
RecvFoot addRecvFoot(QVBoxLayout* column, QWidget* body, QLabel* total, const std::vector<Json>& payTypes) {
    RecvFoot parts;
    auto* foot = new QHBoxLayout();
    foot->setSpacing(12);
    // The label is made by the caller, which keeps rewriting it as boxes change; here it is only
    // placed, taking the spare width.
    foot->addWidget(total, 1);
    DeskField* paid = field(tlTr(body, TLT("Paid now (the rest goes on credit)")), FieldOptions{.number = true});
    paid->setObjectName(QStringLiteral("recvPaid"));
    // Starting at 0 puts the whole delivery on credit unless the user types an amount.
    paid->setText(QStringLiteral("0"));
    paid->setMinimumWidth(260);
    foot->addWidget(paid);
    parts.paid = paid;
    if (!payTypes.empty()) {
        auto* payType = new QComboBox();
        payType->setObjectName(QStringLiteral("recvPayType"));
        // The id travels as the item's data because the name shown is translated and could not be
        // traced back to a row. The first item added becomes the current one, so a payment type is
        // chosen from the start.
        for (const Json& p : payTypes) payType->addItem(tlTr(body, textOf(p["name"])), QVariant::fromValue<qlonglong>(asInt(p["id"])));
        QWidget* labelled = labelledField(tlTr(body, TLT("Payment type")), payType);
        labelled->setMinimumWidth(180);
        foot->addWidget(labelled);
        parts.payType = payType;
    }
    column->addLayout(foot);
    return parts;
}

// A line received with boxes left empty (or an expiry that is no day): the
// refusal names those boxes only, and the first takes the focus.
void checkRecvLinesFilled(QWidget* context, const std::vector<RecvLine>& lines, const std::vector<LineBoxes>& boxes) {
    // Stops at the first line with something missing, so a later line's gaps come up only at the
    // next try. Relies on boxes[i] belonging to lines[i], as in readBoxes.
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line that did not come, its quantity 0 or not a number, needs no batch, expiry or
        // prices. When that is so for every line this check passes, and checkReceive refuses the
        // delivery instead.
        if (!lines[i].isReceived()) continue;
        const LineBoxes& b = boxes[i];
        std::vector<std::pair<QWidget*, QString>> faults;
        if (lines[i].batch.trimmed().isEmpty()) faults.emplace_back(b.batch->lineEdit(), TLT("Batch number"));
        if (!b.expiry->holdsDay(false)) faults.emplace_back(b.expiry->lineEdit(), TLT("Expiry date"));
        // recvNumber gives 0 for text that is no number, so an empty cost, "abc" and "0" are
        // refused alike.
        if (!(recvNumber(lines[i].cost) > 0)) faults.emplace_back(b.cost->lineEdit(), TLT("Unit cost"));
        if (!(recvNumber(lines[i].sell) > 0)) faults.emplace_back(b.sell->lineEdit(), TLT("Sell price"));
        if (faults.empty()) continue;
        QStringList names;
        for (const auto& fault : faults) names << tlTr(context, fault.second);
        // The order of the tests above decides the focus: batch, expiry, cost, then selling price.
        // It is set before the throw, which leaves the function.
        faults.front().first->setFocus(Qt::OtherFocusReason);
        // Both values go in with one arg call, so a "%2" inside a line's name is not taken for the
        // second placeholder.
        throw FormatError(tlTr(context, TLT("%1: fill in %2.")).arg(lines[i].line.name, names.join(QStringLiteral(", "))));
    }
}

// Refuses the delivery checkReceive refuses.
void checkRecvRefusal(QWidget* context, const std::vector<RecvLine>& lines) {
    // Runs after checkRecvLinesFilled, which names all the missing boxes of a line at once; this
    // one catches what is left, such as a quantity above the limit or a delivery with no line
    // received.
    if (const auto refusal = checkReceive(lines)) {
        // The line's name stays as typed; the sentence after it is translated.
        const int cut = refusal->indexOf(QStringLiteral(": "));
        // For "Gauze: too many" the cut is at 5, so the first 7 characters, "Gauze: ", are kept
        // and the rest is looked up. A refusal without ": " is translated whole.
        throw FormatError(cut < 0 ? tlTr(context, *refusal)
                                  : refusal->left(cut + 2) + tlTr(context, refusal->mid(cut + 2)));
    }
}

// Asks whether to go on when lines came short, saying where what is
// outstanding goes; true to go on.
bool confirmRecvShort(QWidget* body, size_t shortLines, size_t allLines, bool orderRest) {
    // The sentence is translated while it still holds %1 and %2, since the lookup needs the fixed
    // text; the counts go in afterwards. The two sentences differ in what becomes of the missing
    // goods, so `orderRest` must be the state of the box that the save will use.
    return deskConfirm(body, tlTr(body, TLT("Some lines came short")),
                       tlTr(body, orderRest
                                      ? TLT("%1 of %2 lines came short of the order. The order will be "
                                                       "marked Received. What is outstanding goes on a new order.")
                                      : TLT("%1 of %2 lines came short of the order. The order will be "
                                                       "marked Received. Nothing will record what is outstanding."))
                           .arg(QString::number(shortLines), QString::number(allLines)),
                       tlTr(body, TLT("Add to stock")));
}

// Nothing is chosen when the business has no payment types, as addRecvFoot then makes no box and
// the pointer is null, or when the box has no current item.
std::optional<int64_t> recvPayTypeId(const QComboBox* payType) {
    return payType && payType->currentIndex() >= 0 ? std::optional<int64_t>(payType->currentData().toLongLong())
                                                   : std::nullopt;
}

// Stores the purchase through the route (with a new order for `rest` when
// there is one) and tells what was saved.
void postReceive(QWidget* context, const Json& doc, const std::vector<RecvLine>& lines, const QString& paid,
                 std::optional<int64_t> payTypeId, std::optional<std::vector<DocLine>> rest) {
    Json answer;
    try {
        // The date and time of the purchase are taken here, at the moment of saving, not when the
        // dialog was opened.
        answer = Api::post(QStringLiteral("purchase"), receiveRequest(doc, lines, paid, payTypeId, Clock::now(), rest));
    } catch (const UserError& e) {
        // Turned into the type the checks in this file throw, so a refusal by the store leaves the
        // save the same way as a missing box.
        throw FormatError(e.message());
    }
    const Json data = answer.value("data", Json());
    const QString invoice = textOf(data.value("invoiceNumber", Json()));
    // The wording follows the answer and not the request: a new order is mentioned only when the
    // store sent back its number.
    const QString done = data.contains("order_rest_no")
                             ? tlTr(context, TLT("Purchase %1 saved. Stock is updated. The rest is on %2."))
                                   .arg(invoice, textOf(data["order_rest_no"]))
                             : tlTr(context, TLT("Purchase %1 saved. Stock is updated.")).arg(invoice);
    tlToast(context, done);
}

} // namespace

bool receiveOrder(QWidget* context, const Json& doc) {
    const TlSession session = signedIn();
    const auto orderLines = docLinesOf(doc.value("lines", Json()));
    // Settled before any widget is made, so nothing has to be cleaned up when the lines cannot be
    // read.
    if (!orderLines) {
        tlToast(context, tlTr(context, TLT("The lines of this order cannot be read.")), true);
        return false;
    }
    const std::vector<RecvLine> start = recvLinesOf(*orderLines);
    const std::vector<Json> payTypes = session.db->query(
        "SELECT id, name FROM payment_types WHERE business_id=? ORDER BY id", {session.businessId});
    const DeskColors& c = deskColors();

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* list = new QWidget();
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(8);
    // Shared because `refresh` is copied into two connections for each line, and every copy must
    // see the boxes added after it was made.
    auto boxes = std::make_shared<std::vector<LineBoxes>>();
    boxes->reserve(start.size());
    QLabel* total = plainLabel(QString(), deskFont(15, 600), c.ink, body);
    total->setObjectName(QStringLiteral("recvTotal"));
    // Reads all the boxes again each time instead of adjusting a running sum. It indexes `boxes`
    // for every line in `start`, so it must not run before the loop below has added them all.
    auto refresh = [boxes, start, total, body] {
        total->setText(tlTr(body, TLT("Total")) + QStringLiteral(": ") +
                       kes(receiveTotal(readBoxes(start, *boxes))));
    };
    for (const RecvLine& l : start) {
        LineBoxes b;
        QFrame* card = recvLineCard(list, body, l, b);
        // Only the quantity and the cost enter the total, so the other boxes are not watched. The
        // prefilled texts were set before these connections, which keeps `refresh` from running
        // while `boxes` is still incomplete.
        QObject::connect(b.qty, &DeskField::textChanged, body, refresh);
        QObject::connect(b.cost, &DeskField::textChanged, body, refresh);
        boxes->push_back(b);
        rows->addWidget(card);
    }
    rows->addStretch(1);
    column->addWidget(recvLinesScroll(list), 1);

    const RecvFoot foot = addRecvFoot(column, body, total, payTypes);
    auto* orderRest = new QCheckBox(tlTr(body, TLT("Make a new order for what came short")));
    orderRest->setObjectName(QStringLiteral("recvOrderRest"));
    orderRest->setChecked(true);
    column->addWidget(orderRest);
    // Shows the first total, as no change signal has reached `refresh` yet.
    refresh();

    DeskDialogOptions options;
    options.title = tlTr(context, QStringLiteral("Receive Order")) + QStringLiteral("  ") + textOf(doc.value("doc_no", Json()));
    options.width = 980;
    options.saveLabel = tlTr(context, TLT("Add to stock"));
    // Holds the locals of this function by reference, so it may run only while deskDialog below
    // has not returned. It has no result: a throw is how it tells that the save did not go
    // through.
    auto save = [&] {
        // Read once, so the checks, the outstanding quantities and the stored purchase all work on
        // the same texts.
        const std::vector<RecvLine> lines = readBoxes(start, *boxes);
        checkRecvLinesFilled(context, lines, *boxes);
        checkRecvRefusal(context, lines);
        // With 10 and 5 ordered and 10 and 3 received, this holds one line of 2, and the question
        // says 1 of 2 lines came short. A line left at 0 counts as short too.
        const std::vector<DocLine> rest = outstandingLines(lines);
        if (!rest.empty() && !confirmRecvShort(body, rest.size(), lines.size(), orderRest->isChecked()))
            throw FormatError(tlTr(context, TLT("Nothing was received yet.")));
        // Asked last, so approval is sought only for a delivery that passed the checks and that
        // the user wants to book.
        if (!DeskPerms::check(body, DeskRight::receiveStock))
            throw FormatError(tlTr(context, TLT("Receiving stock was not approved.")));
        const std::optional<int64_t> payTypeId = recvPayTypeId(foot.payType);
        // With the box unticked the shortfall is dropped here, as the question above has said.
        postReceive(context, doc, lines, foot.paid->text(), payTypeId,
                    !rest.empty() && orderRest->isChecked() ? std::optional<std::vector<DocLine>>(rest) : std::nullopt);
    };
    return deskDialog(context, body, save, options);
}

} // namespace tillora
