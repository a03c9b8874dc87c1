/*
 * Builds the modal forms in which an expense or other income is typed, dated and saved, and a
 * category is added. editMoneyEntry reads the choices, fills a MoneyEntryBody from startingForm
 * and gives it to deskDialog, whose save step turns the fields back into a MoneyForm for
 * saveMoneyEntry. The date is kept as a QDateTime beside the widgets, because its button holds
 * just a text. Adding a category ends the form, and the loop in editMoneyEntry builds a fresh one
 * from newly read choices.
 */
#include "office/expenses_dialogs.h"

#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// Each item carries its row's id as JSON text in the item data, so id 7 is stored as "7". With
// `chosen` null or not among the rows, the box stays on its first item, which Qt selects when it
// is added to an empty box; with no rows nothing is selected.
QComboBox* choiceBox(const std::vector<Json>& rows, const char* nameKey, const Json& chosen, const char* objectName) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(objectName));
    for (const Json& r : rows) {
        const Json name = r.value(nameKey, Json());
        // Names the program seeded (payment types, categories) in the desk's
        // language; a pharmacy's own as typed.
        box->addItem(name.is_null() ? QString() : tlCaption(nullptr, textOf(name)), qstr(r.value("id", Json()).dump()));
        // The item just added is the last one, hence count() - 1. The ids are compared as
        // integers, not as JSON values.
        if (!chosen.is_null() && asInt(r.value("id", Json())) == asInt(chosen)) box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

} // namespace

// ---- the day picker ----

MoneyDayPicker::MoneyDayPicker(const QDate& start, const QDate& today, QWidget* parent) : DeskSheet(parent) {
    setObjectName(QStringLiteral("moneyDayPicker"));
    setWindowTitle(tlCaption(this, TLT("Pick a day")));
    auto* column = new QVBoxLayout(this);
    cal = new QCalendarWidget(this);
    cal->setMinimumDate(QDate(2015, 1, 1));
    cal->setMaximumDate(today);
    cal->setSelectedDate(start);
    cal->setGridVisible(false);
    column->addWidget(cal);
    // `clicked` comes from the mouse on a day, so moving the selection with the arrow keys or
    // turning the month does not close the sheet.
    connect(cal, &QCalendarWidget::clicked, this, &MoneyDayPicker::pick);
}

// Both limits count as allowed: with today at 13 December, the 13th is taken and the 14th is
// ignored. A refused day leaves the sheet open and `day` as it was. `day` is set before accept(),
// because the caller reads picked() once the sheet has ended.
void MoneyDayPicker::pick(const QDate& chosen) {
    if (!chosen.isValid() || chosen < cal->minimumDate() || chosen > cal->maximumDate()) return;
    day = chosen;
    accept();
}

// ---- the entry form ----

MoneyEntryBody::MoneyEntryBody(const MoneyMode& mode, const MoneyChoices& choices, const MoneyForm& start,
                               QWidget* parent)
    : QWidget(parent), mode(mode), choices(choices), date(start.date) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    amount = field(TLT("Amount (KSh)"), {.autofocus = true, .number = true});
    amount->setObjectName(QStringLiteral("moneyAmount"));
    amount->setText(start.amount);
    what = field(mode.forField());
    what->setObjectName(QStringLiteral("moneyFor"));
    what->setText(start.what);
    column->addWidget(fieldRow({amount, what}, this));

    category = choiceBox(choices.categories, "categoryName", start.categoryId, "moneyCategory");
    paidBy = choiceBox(choices.paymentTypes, "name", start.paymentTypeId, "moneyPaidBy");
    column->addWidget(fieldRow({labelledField(TLT("Category"), category, this),
                                labelledField(TLT("Paid by"), paidBy, this)},
                               this));

    reference = field(TLT("Reference (receipt or M-Pesa code)"));
    reference->setObjectName(QStringLiteral("moneyReference"));
    reference->setText(start.reference);
    // The button shows the day alone, while `date` still holds the full date and time it started
    // with.
    dateButton = new QPushButton(dayOf(start.date.toString(Qt::ISODate)));
    dateButton->setObjectName(QStringLiteral("moneyDate"));
    dateButton->setCursor(Qt::PointingHandCursor);
    connect(dateButton, &QPushButton::clicked, this, [this] {
        // The picker lives on the stack and exec() blocks, so picked() can still be read after it
        // closes. A cancelled picker changes nothing.
        MoneyDayPicker picker(date.date(), Clock::now().date(), this);
        if (DeskModal::exec(picker) == QDialog::Accepted && picker.picked().isValid()) setDay(picker.picked());
    });
    column->addWidget(fieldRow({reference, labelledField(TLT("Date"), dateButton, this)}, this));
    // Tab as the row reads: the reference, then the date beside it.
    setTabOrder(reference->editor(), dateButton);

    note = field(TLT("Note"), {.lines = 2});
    note->setObjectName(QStringLiteral("moneyNote"));
    note->setText(start.note);
    column->addWidget(note);
}

// Picking a day drops the time even when the day stays the same: 13 December 14:30 becomes 13
// December 00:00. A form whose picker was not used keeps the time it started with.
void MoneyEntryBody::setDay(const QDate& day) {
    date = QDateTime(day, QTime(0, 0));
    dateButton->setText(dayOf(date.toString(Qt::ISODate)));
}

// The date comes from the member, since the button's text has no time. The texts are passed on as
// typed; moneyBody reads the amount and raises when it is not usable.
MoneyForm MoneyEntryBody::form() const {
    MoneyForm f;
    f.amount = amount->text();
    f.what = what->text();
    f.categoryId = deskChosenId(category);
    f.paymentTypeId = deskChosenId(paidBy);
    f.reference = reference->text();
    f.note = note->text();
    f.date = date;
    return f;
}

bool editMoneyEntry(QWidget* context, const MoneyMode& mode, const Json& entry) {
    // The dialogs below run their own event loops, during which the context may be deleted; the
    // QPointer then turns null and the loop ends instead of opening a form on a dead widget.
    const QPointer<QWidget> alive(context);
    for (;;) {
        // The session and the choices are read again on each turn, which is how a category just
        // added gets into the list.
        const TlSession* session = &signedIn();
        const MoneyChoices choices = loadMoneyChoices(*session->db, session->businessId, mode);
        auto* body = new MoneyEntryBody(mode, choices, startingForm(entry, choices, mode, Clock::now()));
        bool reopen = false;
        auto* newCategory = tlKept(new QPushButton(), TLT("New category"));
        newCategory->setObjectName(QStringLiteral("moneyNewCategory"));
        // `reopen` is a local of this turn of the loop, captured by reference; that holds because
        // deskDialog does not return before the form has ended. It is set before the dialog
        // closes, so the test after deskDialog can tell this close from a plain cancel.
        QObject::connect(newCategory, &QPushButton::clicked, body, [body, &reopen, mode] {
            reopen = true;
            newMoneyCategory(body, mode);
            // The form closes, saved category or not, and opens again afresh.
            if (QWidget* dialog = body->window()) dialog->close();
        });
        DeskDialogOptions options;
        options.title = entry.is_object() ? TLT("Edit") : mode.recordLabel();
        options.width = 560;
        options.extraActions = {newCategory};
        // form() is called when the save step runs, so it sees the fields as they are then, not as
        // they were when the dialog was made.
        const bool saved = deskDialog(context, body, [&] { saveMoneyEntry(mode, entry, body->form()); }, options);
        if (saved) return true;
        if (!reopen || !alive) return false;
    }
}

bool newMoneyCategory(QWidget* context, const MoneyMode& mode) {
    DeskField* name = field(TLT("Category name"), {.autofocus = true});
    name->setObjectName(QStringLiteral("moneyCategoryName"));
    DeskDialogOptions options;
    options.title = TLT("New category");
    options.width = 380;
    // The field itself is the dialog's body. Its text goes on untrimmed, as addMoneyCategory does
    // the trimming.
    return deskDialog(context, name, [&] { addMoneyCategory(mode, name->text()); }, options);
}

} // namespace tillora
