// The forms the till asks for on the way: the prescription details of a
// sale that needs them, and a new customer made without leaving the sale.
#include "desk/devices/customer_display.h"
#include "desk/kit/swahili.h"
#include "desk/selling/day_close.h"
#include "desk/selling/invoices.h"
#include "desk/session/manager_pin.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/devices/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/printing/print_settings.h"
#include "desk/printing/sale_print.h"
#include "desk/session/session.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/clock_check.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/pharmacy_logic.h"
#include "till/pos_screen.h"
#include "till/till_guard.h"
#include "till/till_last_sale.h"
#include "store/translatable.h"
#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tillora {

// Builds a form on a plain widget, hands it to deskDialog and returns what the save callback makes
// of the fields. saleAgreed calls it only when the sale has register lines, and before anything is
// stored: an empty result ends the completion there with the cart as it was. The details come back
// to complete(), which passes them on to be written as register rows after the sale is stored.
std::optional<PrescriptionDetails> PosScreen::prescriptionDetails() {
    // Worked out once for the whole sale, so the colour, the note, the ID field, the title and the
    // final check all follow the same answer.
    const bool controlled = hasControlled(sale);
    QStringList names;
    // Whatever is not exactly "OTC" is named, a line with an empty schedule included. With three
    // lines of which one is "OTC", the form lists the other two, in cart order.
    for (const TillLine& l : sale.lines)
        if (l.schedule != QLatin1String("OTC")) names << l.name;
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    auto* lead = new QLabel(names.join(QStringLiteral(", ")));
    lead->setObjectName(QStringLiteral("rxMedicines"));
    lead->setWordWrap(true);
    QFont bold = lead->font();
    bold.setBold(true);
    lead->setFont(bold);
    setTextColor(lead, controlled ? hue::red : hue::amber);
    col->addWidget(lead);
    auto* note = new QLabel(tlTr(this, controlled ? TLT("These go into the Prescription register and the Controlled Drugs "
                                                        "(DDA) register automatically.")
                                                  : TLT("This goes into the Prescription register automatically.")));
    note->setWordWrap(true);
    col->addWidget(note);
    // The sale's customer only prefills the form, since the patient may be someone else. What is
    // typed over it goes into the returned details and leaves the customer's own record and the
    // sale alone. Without a customer both fields start empty.
    const QString customerName = sale.customer ? textOf(*sale.customer, "name") : QString();
    const QString customerPhone = sale.customer ? textOf(*sale.customer, "phone") : QString();
    DeskField* patient = field(TLT("Patient name"), {.autofocus = true});
    patient->setObjectName(QStringLiteral("rxPatient"));
    patient->setText(customerName);
    DeskField* phone = field(TLT("Patient phone"));
    phone->setObjectName(QStringLiteral("rxPhone"));
    phone->setText(customerPhone);
    // Kept by the form even where it is not shown (not controlled), so it
    // goes with the form.
    DeskField* idNo = field(TLT("Patient ID number"), {}, body);
    idNo->setObjectName(QStringLiteral("rxIdNo"));
    QList<QWidget*> first{patient, phone};
    if (controlled) first << idNo;
    else idNo->hide();
    col->addWidget(fieldRow(first));
    DeskField* prescriber = field(TLT("Prescriber (doctor / clinical officer)"));
    prescriber->setObjectName(QStringLiteral("rxPrescriber"));
    DeskField* regNo = field(TLT("Prescriber registration no."));
    regNo->setObjectName(QStringLiteral("rxRegNo"));
    col->addWidget(fieldRow({prescriber, regNo}));
    DeskField* facility = field(TLT("Hospital / clinic"));
    facility->setObjectName(QStringLiteral("rxFacility"));
    DeskField* rxNo = field(TLT("Prescription number"));
    rxNo->setObjectName(QStringLiteral("rxNumber"));
    DeskField* diagnosis = field(TLT("Diagnosis (optional)"));
    diagnosis->setObjectName(QStringLiteral("rxDiagnosis"));
    col->addWidget(fieldRow({facility, rxNo, diagnosis}));
    DeskDialogOptions options;
    options.title = controlled ? TLT("Controlled medicine: prescription and DDA details")
                               : TLT("Prescription-only medicine");
    options.width = 640;
    options.saveLabel = TLT("Record and continue");
    // The callback captures the field pointers and `controlled` by reference, so it may run only
    // while this call is still on the stack and the form exists.
    return deskDialog(
        this, body,
        [&]() -> PrescriptionDetails {
            PrescriptionDetails d;
            d.patient = patient->text().trimmed();
            d.phone = phone->text().trimmed();
            // Taken only for a controlled sale; otherwise it is stored empty, whatever the hidden
            // field holds.
            d.idNo = controlled ? idNo->text().trimmed() : QString();
            d.prescriber = prescriber->text().trimmed();
            d.regNo = regNo->text().trimmed();
            d.facility = facility->text().trimmed();
            d.rxNo = rxNo->text().trimmed();
            d.diagnosis = diagnosis->text().trimmed();
            // The check sees the trimmed values, so a field of blanks counts as empty. Throwing
            // instead of returning means refused details never reach the caller.
            if (const auto refusal = d.refusal(controlled)) throw FormatError(*refusal);
            return d;
        },
        options);
}

void PosScreen::newCustomer() {
    guard([this] {
        // Asked before the form is built, so a refusal leaves the sale and its customer untouched.
        if (!DeskPerms::check(this, DeskRight::manageCustomers)) return;
        auto* body = new QWidget();
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        DeskField* name = field(TLT("Full name"), {.autofocus = true});
        name->setObjectName(QStringLiteral("newCustomerName"));
        DeskField* phone = field(TLT("Phone, e.g. 0712 345 678"));
        phone->setObjectName(QStringLiteral("newCustomerPhone"));
        DeskField* allergies = field(TLT("Allergies (type \"None\" if none)"));
        allergies->setObjectName(QStringLiteral("newCustomerAllergies"));
        auto* level = new QComboBox();
        level->setObjectName(QStringLiteral("newCustomerLevel"));
        // The label is translated for the cashier, while the item's data holds the fixed level
        // name. The save below reads the data, so the level sent does not change with the
        // language.
        level->addItem(tlTr(this, TLT("Retail customer")), QStringLiteral("Retailer"));
        level->addItem(tlTr(this, TLT("Wholesale")), TLT("Wholesaler"));
        level->addItem(tlTr(this, TLT("Dealer")), TLT("Dealer"));
        col->addWidget(name);
        col->addWidget(phone);
        col->addWidget(allergies);
        col->addWidget(labelledField(TLT("Price level"), level));
        DeskDialogOptions options;
        options.title = TLT("New customer");
        options.width = 480;
        const auto id = deskDialog(
            this, body,
            [&]() -> int64_t {
                const QString n = name->text().trimmed();
                const QString p = phone->text().trimmed();
                // Checked after trimming and before the request, so a name or phone of blanks
                // creates no customer.
                if (n.isEmpty() || p.isEmpty()) throw FormatError(TLT("Name and phone are needed."));
                // The request is made inside the save callback, so a failure here is raised before
                // any id is returned and the code after the dialog does not run for it. The new
                // customer starts with nothing owed.
                const Json answer = Api::form(QStringLiteral("parties"),
                                              {{"name", sstr(n)},
                                               {"phone", sstr(p)},
                                               {"type", sstr(level->currentData().toString())},
                                               {"due", "0"},
                                               {"allergies", sstr(allergies->text().trimmed())}});
                // Only the id is taken from the answer; the row itself is read from the database
                // below.
                return asInt(answer.value("data", Json::object()).value("id", Json()));
            },
            options);
        // No id means no customer was made here, so the sale keeps the one it had, if any.
        if (!id) return;
        // The new customer's row alone joins the list the till keeps (the
        // whole list is read only with the till's own reads, on a worker).
        const TlSession s = signedIn();
        // Naming just this id keeps the read on the window's thread down to one party.
        TillChanges added;
        added.parties.insert(*id);
        applyTillFresh(*search, sale, readTillChanges(*s.db, s.businessId, added, sstr(day()), std::string()));
        // The customer is put on the sale from the refreshed list, so this must come after
        // applyTillFresh. If the id is not in the list, the sale keeps its former customer
        // although the new one is stored.
        for (const Json& c : search->customers)
            if (asInt(c.value("id", Json())) == *id) {
                changeCustomer(sale, c, day());
                break;
            }
        changed();
    });
}

} // namespace tillora
