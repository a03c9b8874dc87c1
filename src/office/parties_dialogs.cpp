/*
 * Builds three forms on top of the party data functions: a payment against a balance, the party
 * form and the collection on a walk-in receipt. Each reads its starting values, lays out its
 * fields and then hands deskDialog a save callback that reads the widgets only when the user
 * saves. The typed texts are passed on unparsed, so amounts, dates and required fields are checked
 * by the data functions, which raise UserError. The callbacks hold locals by reference, which
 * works because deskDialog returns its result before those locals go out of scope.
 */
#include "office/parties_dialogs.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "office/parties_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/routes/document_helpers.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

namespace tillora {

namespace {

// Each entry carries the id as JSON text, so a numeric id 3 is kept as "3", and deskChosenId reads
// the choice back for the callers. The order given is kept, and a combo box selects its first
// entry, so the first type is the default. With no types nothing is selected.
QComboBox* paymentTypesBox(const std::vector<Json>& types, const char* name) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(name));
    for (const Json& t : types) box->addItem(tlCaption(nullptr, partyText(t, "name")), qstr(t.value("id", Json()).dump()));
    return box;
}

QLabel* mutedLine(const QString& text, QWidget* parent) {
    QLabel* l = plainLabel(text, deskFont(13), deskColors().muted, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

bool recordPayment(QWidget* context, const Json& party) {
    // The guarded pointer turns null when the widget is destroyed. It is checked after the load
    // and again after the dialog, the two places where the context may have gone meanwhile.
    const QPointer<QWidget> alive(context);
    const TlSession& session = signedIn();
    const PaymentSetup setup = loadPaymentSetup(*session.db, session.businessId, party);
    // Leaving here, before the body is made, means there is no widget to clean up.
    if (!alive) return false;

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* balance = mutedLine(tlCaption(context, paymentBalanceLine(setup)), body);
    balance->setObjectName(QStringLiteral("payBalance"));
    column->addWidget(balance);
    DeskField* amount = field(TLT("Amount"), {.autofocus = true, .number = true});
    amount->setObjectName(QStringLiteral("payAmount"));
    // The prefill is the balance just read from the store, not the figure in the caller's row,
    // which may be older. It is also the largest amount planPayment accepts, so saving it
    // untouched clears the whole balance.
    amount->setText(moneyText(docs::fromCents(setup.dueCents)));
    column->addWidget(amount);
    QComboBox* type = paymentTypesBox(setup.paymentTypes, "payType");
    column->addWidget(labelledField(TLT("Paid by"), type, body));
    column->addWidget(mutedLine(tlCaption(context, TLT("The oldest invoices are cleared first.")), body));

    DeskDialogOptions options;
    options.title = paymentTitle(setup);
    options.width = 480;
    options.saveLabel = TLT("Record payment");
    const bool saved = deskDialog(context, body, [&] {
        // Planning comes first, so a refused amount raises before anything is sent. With invoices
        // of 1,000 and 1,500 and an opening balance of 500, a typed 1,200 becomes 1,000 on the
        // first invoice and 200 on the second.
        const std::vector<PaymentPiece> pieces = planPayment(setup, amount->text());
        // The time is taken when the user saves, not when the dialog opened, while the invoices in
        // setup are those read at opening.
        recordPaymentPieces(setup, deskChosenId(type), pieces, Clock::now());
    }, options);
    // The payment stands even if the context was destroyed while the dialog was open; the toast
    // then goes out without a parent widget.
    if (saved) tlToast(alive ? alive.data() : nullptr, TLT("Payment recorded."));
    return saved;
}

// One form serves both modes and both new and stored parties. Widgets that do not apply stay null,
// and the save callback skips them.
bool editParty(QWidget* context, bool suppliers, const Json& party) {
    const bool isNew = !party.is_object();
    const PartyForm start = startingPartyForm(party, suppliers);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Holds only the text fields actually built. The lookup in start.fields throws for an unknown
    // key, so a key passed to make must be one of partyTextFields.
    std::map<std::string, DeskField*> fields;
    const auto make = [&](const std::string& key, const QString& label, const FieldOptions& options = {}) {
        DeskField* f = field(label, options);
        f->setObjectName(QStringLiteral("party_") + qstr(key));
        f->setText(start.fields.at(key));
        fields[key] = f;
        return f;
    };
    column->addWidget(fieldRow({make("name", suppliers ? TLT("Supplier name") : TLT("Full name"),
                                     {.autofocus = true}),
                                make("phone", TLT("Phone"))},
                               body));
    column->addWidget(fieldRow({make("email", TLT("Email")), make("address", TLT("Address"))}, body));

    QComboBox* level = nullptr;
    int startLevel = 0;
    DeskField* credit = nullptr;
    DeskField* opening = nullptr;
    QList<QWidget*> third;
    if (!suppliers) {
        level = new QComboBox();
        level->setObjectName(QStringLiteral("partyLevel"));
        // The names people read; the stored values stay as they are.
        level->addItem(tlTr(context, TLT("Retail")), QStringLiteral("Retailer"));
        level->addItem(tlTr(context, TLT("Wholesale")), TLT("Wholesaler"));
        level->addItem(tlTr(context, TLT("Dealer")), TLT("Dealer"));
        // A stored type the list lacks gives -1 and shows the first entry. The index shown is
        // remembered in startLevel, so the save can tell an untouched box from a changed one: with
        // an unlisted type, index 0 left alone keeps the stored type, and moving to index 2 stores
        // "Dealer".
        const int at = level->findData(start.priceLevel);
        level->setCurrentIndex(at < 0 ? 0 : at);
        startLevel = level->currentIndex();
        third << labelledField(TLT("Price level"), level, body);
        credit = field(TLT("Credit limit (0 = none)"), {.number = true});
        credit->setObjectName(QStringLiteral("partyCreditLimit"));
        credit->setText(start.creditLimit);
        third << credit;
    }
    // The opening balance can be entered only while adding; for a stored party the form keeps its
    // starting value.
    if (isNew) {
        opening = field(suppliers ? TLT("We already owe them") : TLT("They already owe"),
                        {.number = true});
        opening->setObjectName(QStringLiteral("partyOpening"));
        opening->setText(start.openingBalance);
        third << opening;
    }
    // Editing a supplier adds neither level, credit limit nor opening balance, so the row would be
    // empty.
    if (!third.isEmpty()) column->addWidget(fieldRow(third, body));

    QComboBox* sex = nullptr;
    if (!suppliers) {
        QLabel* heading = plainLabel(tlCaption(body, TLT("Patient details")), deskFont(14.5, 600), deskColors().ink, body);
        heading->setContentsMargins(0, 4, 0, 8);
        column->addWidget(heading);
        sex = new QComboBox();
        sex->setObjectName(QStringLiteral("partySex"));
        // The stored word stays English; the list shows it in the window's language.
        sex->addItem(QString(), QString());
        tlAddChoice(sex, TLT("Female"), TLT("Female"));
        tlAddChoice(sex, TLT("Male"), TLT("Male"));
        const int at = sex->findData(start.sex);
        // An empty or unlisted value shows the blank first entry; the empty text is tested apart
        // so the choice does not hang on how findData matches it.
        sex->setCurrentIndex(at < 0 || start.sex.isEmpty() ? 0 : at);
        DeskField* dob = make("dob", TLT("Date of birth (YYYY-MM-DD)"));
        QWidget* sexBox = labelledField(TLT("Sex"), sex, body);
        DeskField* idNo = make("id_no", TLT("ID number"));
        column->addWidget(fieldRow({dob, sexBox, idNo}, body));
        // Tab as the row reads: date of birth, sex, ID number.
        QWidget::setTabOrder(dob->editor(), sex);
        QWidget::setTabOrder(sex, idNo->editor());
        column->addWidget(fieldRow({make("allergies", TLT("Allergies (or \"None\")")),
                                    make("conditions", TLT("Conditions, e.g. diabetes, hypertension"))},
                                   body));
        column->addWidget(fieldRow({make("current_meds", TLT("Current medicines")),
                                    make("insurer", TLT("Insurer / SHA")),
                                    make("member_no", TLT("Member number"))},
                                   body));
        column->addWidget(make("medical_notes", TLT("Notes"), {.lines = 2}));
    }

    DeskDialogOptions options;
    options.title = isNew ? (suppliers ? TLT("New supplier") : TLT("New customer"))
                          : tlTr(context, TLT("Edit %1")).arg(partyText(party, "name"));
    options.width = 720;
    return deskDialog(context, body, [&] {
        PartyForm form = start; // a supplier's hidden medical fields travel as stored
        // For a supplier this replaces four of the twelve texts (name, phone, email and address);
        // the other eight keep their starting values.
        for (const auto& [key, f] : fields) form.fields[key] = f->text();
        // Untouched, the level stays what is stored, even a type the list lacks.
        if (level && (level->currentIndex() != startLevel || level->findData(start.priceLevel) >= 0))
            form.priceLevel = level->currentData().toString();
        if (credit) form.creditLimit = credit->text();
        if (opening) form.openingBalance = opening->text();
        if (sex) form.sex = sex->currentData().toString();
        // The untouched row goes along with the form, since it decides between adding and
        // changing.
        savePartyForm(form, suppliers, party, Clock::now());
    }, options);
}

bool collectOnReceipt(QWidget* context, const Json& receipt) {
    const TlSession& session = signedIn();
    // Types with no business are shared, so they are offered beside the business's own. Lowest id
    // first makes that one the default.
    const std::vector<Json> types = session.db->query(
        "SELECT id, name FROM payment_types WHERE business_id = ? OR business_id IS NULL ORDER BY id",
        {session.businessId});
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    DeskField* amount = field(TLT("Amount"), {.autofocus = true, .number = true});
    amount->setObjectName(QStringLiteral("collectAmount"));
    // The grouping commas are taken out so the box starts with a plain number: 4,500 becomes 4500.
    amount->setText(money(receipt.value("dueAmount", Json())).remove(QLatin1Char(',')));
    column->addWidget(amount);
    QComboBox* type = paymentTypesBox(types, "collectType");
    column->addWidget(labelledField(TLT("Paid by"), type, body));
    DeskDialogOptions options;
    options.title = tlTr(context, TLT("Collect on %1")).arg(partyText(receipt, "invoiceNumber"));
    options.width = 420;
    return deskDialog(context, body, [&] { collectWalkIn(receipt, amount->text(), deskChosenId(type), Clock::now()); },
                      options);
}

} // namespace tillora
