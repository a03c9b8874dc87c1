/*
 * Drives the entry of one supplier invoice: fills the pick lists, reacts to keys, edits the lines
 * and posts the whole as one purchase. The invoice lives in state, and render() builds the widgets
 * from it afresh, so what must outlast a rebuild has to be kept in a member. load() reads the
 * lists on a worker and take() stores them. state.lines and rows run in parallel, the row at an
 * index showing the line at that index, and addLine(), removeLine() and render() must keep it so.
 * save() checks, asks, posts and then empties the form.
 */
#include "purchasing/purchase_entry_screen.h"
#include "desk/kit/swahili.h"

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
#include "desk/kit/tab_order.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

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

PurchaseEntryScreen::PurchaseEntryScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("purchaseEntryScreen"));
    state.date = Clock::now();
    holder = setContentColumn();
}

bool PurchaseEntryScreen::eventFilter(QObject* watched, QEvent* event) {
    // Tab from the medicine box goes to the batch of the line just picked,
    // wherever it stands in the list.
    if (watched == medicineBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Tab is taken; Shift+Tab falls through to the usual handling. A removed row
        // lives on until its deferred deletion, but removeLine() has cleared its name, so the name
        // test passes it over.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && picked &&
            picked->objectName() == QLatin1String("purchaseLine")) {
            if (auto* batch = picked->findChild<QLineEdit*>(QStringLiteral("lineBatch"))) {
                batch->setFocus(Qt::TabFocusReason);
                for (QWidget* up = batch->parentWidget(); up; up = up->parentWidget())
                    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                        scroll->ensureWidgetVisible(batch); // in sight, as Tab would bring it
                        break;
                    }
                // True swallows the key. Passed on, Tab would move the focus once more, off the
                // batch box.
                return true;
            }
        }
    }
    return DeskScreen::eventFilter(watched, event);
}

void PurchaseEntryScreen::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Enter from any box of the page (the boxes pass Enter on).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The modifiers are tested with & and not with ==, because Enter on the number pad carries the
    // keypad modifier as well as Ctrl.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        guard([this] { save(); });
        return;
    }
    DeskScreen::keyPressEvent(event);
}

void PurchaseEntryScreen::load() {
    const TlSession& s = signedIn();
    // The suppliers and the payment types: read on a worker.
    const int64_t business = s.businessId;
    // The worker lambda captures only the business id, so it touches nothing of the screen while
    // the user goes on working; the members are filled in take().
    loadOnWorker<EntryLists>(
        [business](Db& db) {
            EntryLists read;
            read.suppliers = loadSuppliers(db, business);
            read.payTypes = loadPayTypes(db, business);
            return read;
        },
        [this](EntryLists read) { take(std::move(read)); });
}

void PurchaseEntryScreen::take(EntryLists read) {
    supplierRows = std::move(read.suppliers);
    payTypeRows = std::move(read.payTypes);
    // The first payment type is only a starting value: one already chosen survives a reload.
    if (!state.payTypeId && !payTypeRows.empty()) state.payTypeId = asInt(payTypeRows.front().value("id", Json()));
    // A supplier just added from this page is chosen; else the chosen one as
    // stored now (its due may have moved), or none when it is gone.
    const std::optional<int64_t> added = addedSupplier;
    // Used up by this one load, so a later reload does not choose the added supplier again over
    // the user's own choice.
    addedSupplier.reset();
    if (!added && !state.supplier) return;
    const int64_t id = added ? *added : asInt(state.supplier->value("id", Json()));
    const bool wasChosen = state.supplier.has_value();
    // Cleared before the search, so a supplier missing from the fresh list ends up as none. The id
    // was copied out above, as it comes from this very row.
    state.supplier.reset();
    for (const Json& r : supplierRows)
        if (asInt(r.value("id", Json())) == id) state.supplier = r;
    // The text is rewritten only for a supplier just added, and emptied only when the chosen one
    // is gone. A chosen supplier found again leaves the text alone, so a half-typed change in the
    // box survives the reload.
    if (added && state.supplier) state.supplierText = textOf(state.supplier->value("name", Json()));
    else if (!state.supplier && wasChosen) state.supplierText.clear();
}

QWidget* PurchaseEntryScreen::firstField() const {
    // The box is null until the first render, and then the base class decides.
    if (supplierBox && isAncestorOf(supplierBox)) return supplierBox;
    return DeskScreen::firstField();
}

std::vector<Json> PurchaseEntryScreen::supplierChoices(const QString& text) const {
    return supplierOptions(supplierRows, text);
}

// The row and its name are set together, because the text in the box has to name the chosen
// supplier when saving. The whole row is kept, since refreshOwed() reads the due from it.
void PurchaseEntryScreen::chooseSupplier(const Json& row) {
    state.supplier = row;
    state.supplierText = textOf(row.value("name", Json()));
    if (supplierBox) {
        const QSignalBlocker block(supplierBox);
        supplierBox->setText(state.supplierText);
        supplierBox->setCursorPosition(0); // a long name shows its start
    }
    refreshOwed();
}

std::vector<Json> PurchaseEntryScreen::medicineChoices(const QString& text) const {
    const TlSession& s = signedIn();
    return searchPurchaseMedicines(*s.db, s.businessId, text);
}

// Each search takes a run number, and an answer whose number is no longer current is dropped, so
// replies landing out of order cannot replace a newer list. With "pa" and then "para" typed, a
// late answer to "pa" returns at the current() test and leaves medicineSearching set, as the
// search for "para" is still on its way.
void PurchaseEntryScreen::searchMedicines(const QString& text, std::function<void(std::vector<Json>)> show) {
    const int run = medicineRuns.start();
    // Too short to search: nothing is read (and an older search is dropped).
    if (text.trimmed().size() < 2) {
        medicineSearching = false;
        show({});
        return;
    }
    const TlSession& s = signedIn();
    // Each key reads the medicines whose name, code or details hold the text:
    // on a worker, and only the newest key's answer is shown.
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    medicineSearching = true;
    deskOnWorker<std::vector<Json>>(
        this,
        [path, business, text] {
            // Opened here from the path, so the session's own db is not used from the worker.
            const auto db = deskReadOnly(path);
            return searchPurchaseMedicines(*db, business, text);
        },
        [this, run, show = std::move(show)](std::vector<Json> rows) {
            if (!medicineRuns.current(run)) return;
            medicineSearching = false;
            guard([&] { show(std::move(rows)); });
        },
        [this, run](const QString& reason) {
            if (!medicineRuns.current(run)) return;
            medicineSearching = false;
            tlToast(this, reason, true);
        });
}

void PurchaseEntryScreen::addLine(const Json& searchRow) {
    // Stored before the row is built, as lineRow() reads the line from state.lines by index. With
    // no list on the page yet, this is all there is to do: lineListArea() makes the rows from
    // state.
    state.lines.push_back(lineFromSearchRow(searchRow));
    if (medicineBox) {
        const QSignalBlocker block(medicineBox);
        medicineBox->clear();
    }
    if (!lineList) return;
    QWidget* row = lineRow(static_cast<int>(state.lines.size()) - 1);
    // The last item of the list is the stretch, so the row goes in just before it. With two lines
    // the list counts four items (the hint, two rows, the stretch) and the new row is inserted at
    // 3.
    lineList->insertWidget(lineList->count() - 1, row);
    row->show(); // at once, not after the next turn of the event loop: Tab may come first
    // Its boxes follow the line before it (or the medicine box) in the Tab
    // order, before the footer's totals.
    QWidget* before = medicineBox;
    if (!rows.empty()) {
        const QList<QWidget*> stops = deskReadingOrder(rows.back());
        if (!stops.isEmpty()) before = stops.last();
    }
    // Listed only now: rows.back() above had to be the preceding line, and lineRow() counts on
    // rows being one shorter than state.lines.
    rows.push_back(row);
    deskTabAfter(before, row);
    picked = row;
    noLines->setVisible(false);
    refreshTotals();
}

void PurchaseEntryScreen::removeLine(int index) {
    // indexOf() gives -1 for a row no longer listed, which ends here.
    if (index < 0 || index >= static_cast<int>(state.lines.size())) return;
    state.lines.erase(state.lines.begin() + index);
    if (index < static_cast<int>(rows.size())) {
        QWidget* row = rows[index];
        rows.erase(rows.begin() + index);
        row->setObjectName(QString()); // no longer a line, though deleted later
        row->hide();
        // Deleted later and not at once, because the call can come from the row's own remove
        // button, whose click is still being handled.
        row->deleteLater();
    }
    if (noLines) noLines->setVisible(state.lines.empty());
    refreshTotals();
}

void PurchaseEntryScreen::setDay(const QDate& day) {
    if (!day.isValid()) return;
    // Only the day changes; the time of day already in state stays.
    state.date = QDateTime(day, state.date.time());
    if (auto* b = findChild<QPushButton*>(QStringLiteral("purchaseDate"))) b->setText(dayOf(sqlDay(day)));
}

void PurchaseEntryScreen::pickDate() {
    // Days after today cannot be picked: the range ends at the current date.
    DeskDayPicker picker(state.date.date(), QDate(2015, 1, 1), Clock::now().date(), this);
    if (DeskModal::exec(picker) == QDialog::Accepted) setDay(picker.picked());
}

void PurchaseEntryScreen::newSupplier() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    DeskField* name = field(TLT("Supplier name"), FieldOptions{.autofocus = true});
    name->setObjectName(QStringLiteral("newSupplierName"));
    // A name typed in the supplier box (not the chosen supplier's) is the
    // new supplier's.
    const QString typed = state.supplierText.trimmed();
    // With nobody chosen, "Kam" typed in the supplier box is carried over as the name. With a
    // chosen supplier's full name standing there, the field starts empty, so that supplier is not
    // entered twice by a slip.
    if (!state.supplier || typed != textOf(state.supplier->value("name", Json())).trimmed()) name->setText(typed);
    DeskField* phone = field(TLT("Phone"));
    phone->setObjectName(QStringLiteral("newSupplierPhone"));
    DeskField* address = field(TLT("Address"));
    address->setObjectName(QStringLiteral("newSupplierAddress"));
    column->addWidget(name);
    column->addWidget(phone);
    column->addWidget(address);
    DeskDialogOptions options;
    options.title = TLT("New supplier");
    options.width = 420;
    const std::optional<int64_t> id = deskDialog(
        this, body,
        [&]() -> int64_t {
            // Spaces alone count as empty. The address may be left out.
            if (name->text().trimmed().isEmpty() || phone->text().trimmed().isEmpty())
                throw FormatError(TLT("Name and phone are needed."));
            const Json answer = Api::form(QStringLiteral("parties"),
                                          {{"name", sstr(name->text().trimmed())},
                                           {"phone", sstr(phone->text().trimmed())},
                                           {"address", sstr(address->text().trimmed())},
                                           {"type", QT_TRID_NOOP("Supplier")},
                                           {"due", "0"}});
            return asInt(answer["data"].value("id", Json()));
        },
        options);
    if (!id) return;
    // Chosen once the suppliers are read again (on a worker).
    addedSupplier = *id;
    reload();
}

// Copies the total of this moment as text; it does not follow later edits. Paid in full at 1200, a
// further line of 300 leaves 300 on the supplier's account until the button is pressed again.
void PurchaseEntryScreen::payInFull() {
    state.paid = fieldNumber(state.total());
    if (paidField) paidField->setText(state.paid);
    refreshTotals();
}

// The checks run from the cheapest to the ones that ask the user, and the first refusal or "no"
// returns with the form untouched. Nothing is posted before every line has passed.
void PurchaseEntryScreen::save() {
    if (busy) return;
    if (!DeskPerms::check(this, DeskRight::receiveStock)) return;
    if (const auto refusal = checkForm(state)) {
        tlToast(this, *refusal, true);
        return;
    }
    const QDate today = Clock::now().date();
    // Lines are checked in the order shown, and each expired one asks its own question. The
    // answers are not kept, so a save stopped further down asks them again next time.
    for (size_t i = 0; i < state.lines.size(); ++i) {
        const PLine& line = state.lines[i];
        const QString label = lineLabel(state, i);
        const LineCheck check = checkLine(line, today, label);
        if (check.refusal) {
            // The box to put right takes the focus, in sight.
            if (i < rows.size() && !check.box.isEmpty())
                if (auto* b = rows[i]->findChild<QLineEdit*>(check.box)) b->setFocus(Qt::OtherFocusReason);
            tlToast(this, *check.refusal, true);
            return;
        }
        if (check.expired &&
            !deskConfirm(this, tlTr(this, TLT("%1 is already expired")).arg(label),
                         tlTr(this, TLT("The expiry date %1 has passed. Expired stock cannot be sold. "
                                                   "Receive it anyway?"))
                             .arg(line.expiry.trimmed()),
                         TLT("Receive")))
            return;
    }
    // A discount above the items records the purchase at 0: asked, never silent.
    if (discountAboveItems(state) &&
        !deskConfirm(this, TLT("The discount is more than the items"),
                     tlTr(this, TLT("The discount of %1 is more than the items' %2, so the purchase is "
                                               "recorded at a total of 0. Save it anyway?"))
                         .arg(kes(state.discountAmount()), kes(state.sub())),
                     TLT("Save anyway")))
        return;
    // Set only after the last question, so that answering no leaves the button as it was. From
    // here on a second click or Ctrl+Enter returns at the top.
    busy = true;
    if (saveButton) {
        saveButton->setEnabled(false);
        saveButton->setText(tlCaption(this, TLT("Saving…")));
    }
    auto done = [this] {
        busy = false;
        if (saveButton) {
            saveButton->setEnabled(true);
            saveButton->setText(tlCaption(this, TLT("Save purchase  Ctrl+Enter")));
        }
    };
    Json answer;
    try {
        answer = Api::post(QStringLiteral("purchase"), purchaseRequest(state, Clock::now()));
    } catch (const UserError& e) {
        // A refused purchase keeps all that was typed, and the button comes back for another try.
        done();
        tlToast(this, e.message(), true);
        return;
    }
    const QString number = textOf(answer["data"].value("invoiceNumber", Json()));
    // The form starts afresh; the date, the markup and the payment type stay.
    state.lines.clear();
    state.invoice.clear();
    state.paid = QStringLiteral("0");
    state.discount = QStringLiteral("0");
    state.supplier.reset();
    state.supplierText.clear();
    // Must come before render(), which builds the new save button from busy: still true, it would
    // show "Saving…" and stay disabled.
    done();
    DeskState::instance().touch();
    render();
    tlToast(this, tlCaption(this, TLT("Purchase %1 saved. Stock is updated.")).arg(number));
}

// Drops the old page and builds a new one from the members. items() has to run before the event
// filter is set, as it creates medicineBox.
void PurchaseEntryScreen::render() {
    if (page) {
        deskDropPage(holder, page);
    }
    // These point at widgets of the dropped page. Left in, they would shift every index that
    // indexOf() gives, and refreshLine() would measure rows that are gone.
    rows.clear();
    amountHead = nullptr;
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(header());
    column->addWidget(items(), 1);
    column->addWidget(totals());

    DeskField* markupField = field(TLT("Default markup"), FieldOptions{.number = true, .suffix = QStringLiteral("%")});
    markupField->setObjectName(QStringLiteral("purchaseMarkup"));
    markupField->setText(markup);
    markupField->setFixedWidth(150);
    // Changing the markup only stores it. Lines already entered keep their selling prices until
    // their cost is edited.
    connect(markupField, &DeskField::textChanged, this, [this](const QString& t) { markup = t; });
    // Caption and enabled state follow busy, so a page rebuilt during a save does not offer the
    // button again.
    saveButton =
        new QPushButton(tlCaption(this, busy ? TLT("Saving…") : TLT("Save purchase  Ctrl+Enter")));
    saveButton->setObjectName(QStringLiteral("purchaseSave"));
    saveButton->setProperty("kind", "filled");
    saveButton->setEnabled(!busy);
    saveButton->setCursor(Qt::PointingHandCursor);
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    page = new DeskPage(TLT("New Purchase"), body,
                        TLT("Receive stock from a supplier invoice. Bonus units lower the unit cost automatically."),
                        {markupField, saveButton});
    holder->addWidget(page);
    // Tab reads the page as the eye does: the title row, the header, each
    // line's boxes, then the totals.
    deskTabByReading(page);
    // Each render makes a new medicine box, so the filter is installed anew.
    medicineBox->installEventFilter(this);
    picked = nullptr;
    // The total labels were created empty and get their first figures here.
    refreshTotals();
}

} // namespace tillora
