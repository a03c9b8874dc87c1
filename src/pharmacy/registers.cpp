/*
 * Describes the pharmacy's registers as RegisterSpec values and works out the figures, badges and
 * texts that belong to one register only. registerForModule picks a builder by module id; the spec
 * it returns carries the table, the fields, the search keys and small functions that turn a stored
 * entry into a title and subtitle, and for some registers a hook that checks or completes a row
 * before it is saved. The words in the choice lists count beyond the form, because the claim and
 * refill rules compare entries with the same English words. The functions keep no state between
 * calls. markRefilledToday opens its own write, while the save hooks work on the row and database
 * handed to them.
 */
#include "pharmacy/registers.h"

#include "desk/formats.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/register_rows.h"
#include "store/translatable.h"

#include <cmath>
#include <limits>

namespace tillora {

namespace {

// The translated subtitle templates spell this separator out, since a template must be one whole
// literal. Change both together, or the cards will show two styles.
const QString kBar = QStringLiteral("  |  ");

// The readers below serve every title, subtitle and rule here, so the keys passed to them must
// match the field keys given to the builders.
QString at(const Json& e, const char* key) { return entryText(e, QString::fromLatin1(key)); }
// A key the entry lacks is read as a null value, so an optional amount left out of the entry still
// goes through num like any other.
double numAt(const Json& e, const char* key) { return num(e.value(key, Json())); }
// Rounds to the nearest whole number, halves away from zero: 2.5 gives "3". Infinity and NaN give
// "0", because llround has no defined result for them.
QString whole(double v) { return QString::number(std::isfinite(v) ? std::llround(v) : 0); }

// These builders keep the positional order of RegisterField in one place: key, label, required,
// options, kind, limit. Labels arrive as plain char pointers because QT_TRID_NOOP only marks the
// literal for the translation tools and hands it back unchanged.
RegisterField text(const char* key, const char* label, bool required = false) {
    return {QString::fromLatin1(key), QString::fromUtf8(label), required, {}, FieldKind::text};
}
// Without a limit the field carries no number kind, and the register has to judge the value
// itself, as the controlled drugs and refill hooks do. Money fields pass NumberKind::Amount.
RegisterField number(const char* key, const char* label, bool required = false,
                     std::optional<NumberKind> limit = std::nullopt) {
    return {QString::fromLatin1(key), QString::fromUtf8(label), required, {}, FieldKind::number, limit};
}
RegisterField date(const char* key, const char* label, bool required = false) {
    return {QString::fromLatin1(key), QString::fromUtf8(label), required, {}, FieldKind::date};
}
RegisterField lines(const char* key, const char* label, bool required = false) {
    return {QString::fromLatin1(key), QString::fromUtf8(label), required, {}, FieldKind::multiline};
}
// A choice has no optional form: required is fixed to true, so a list that may not apply needs an
// option that says so, such as "Other" or "Unknown".
RegisterField choice(const char* key, const char* label, const QStringList& options) {
    return {QString::fromLatin1(key), QString::fromUtf8(label), true, options, FieldKind::choice};
}

// Shared by the prescription and adverse reaction registers, so both hand the same words to their
// patient link.
const QStringList kSexes = {TLT("Female"), TLT("Male"), TLT("Other")};

} // namespace

// The lambdas in this and the other specs capture nothing, so a spec can be copied or outlive its
// builder without holding a dangling reference.
RegisterSpec prescriptionRegister() {
    RegisterSpec s;
    s.title = TLT("Prescription Register");
    s.table = "prescriptions";
    s.fields = {text("rx_no", QT_TRID_NOOP("Prescription number"), true),
                date("rx_date", QT_TRID_NOOP("Date"), true),
                text("patient_name", QT_TRID_NOOP("Patient name"), true),
                text("patient_age", QT_TRID_NOOP("Age")),
                choice("patient_sex", QT_TRID_NOOP("Sex"), kSexes),
                text("patient_phone", QT_TRID_NOOP("Patient phone")),
                text("prescriber_name", QT_TRID_NOOP("Prescriber name"), true),
                text("prescriber_reg_no", QT_TRID_NOOP("KMPDC / Prescriber reg. no.")),
                text("facility", QT_TRID_NOOP("Hospital or clinic")),
                text("diagnosis", QT_TRID_NOOP("Diagnosis")),
                lines("items", QT_TRID_NOOP("Medicines, strength, dose, quantity"), true),
                text("dispensed_by", QT_TRID_NOOP("Dispensed by"), true),
                choice("status", QT_TRID_NOOP("Status"),
                       {TLT("Dispensed"), TLT("Partly dispensed"), TLT("Refill due"),
                        TLT("Referred")}),
                lines("notes", QT_TRID_NOOP("Notes"))};
    s.titleOf = [](const Json& e) { return at(e, "patient_name") + QStringLiteral("  (") + at(e, "rx_no") + ')'; };
    // The first line is one translatable template; the medicines follow as they were entered, so a
    // prescription with three lines of items makes a subtitle of four lines.
    s.subtitleOf = [](const Json& e) {
        return tlFill(TLT("%1  |  Dr %2"), {at(e, "rx_date"), at(e, "prescriber_name")}) + '\n' + at(e, "items");
    };
    s.searchColumns = {"patient_name", "rx_no", "prescriber_name", "items", "patient_phone"};
    s.emptyHint = TLT("Record each prescription you dispense, as the Pharmacy and Poisons Act requires.");
    // PatientLink is filled by position: phone, age, sex, ID number, address, member number,
    // insurer. Each value is the key of a field in this register, so renaming a field means
    // renaming it here too.
    s.patientLink = PatientLink{QStringLiteral("patient_phone"), QStringLiteral("patient_age"),
                                QStringLiteral("patient_sex")};
    return s;
}

// Unlike the other registers, this one replaces the insert step as well as checking the row
// beforehand, because every entry must carry a balance worked out from the entries before it.
RegisterSpec controlledDrugRegister() {
    RegisterSpec s;
    s.title = TLT("Controlled Drugs Register");
    s.table = "controlled_register";
    s.fields = {date("entry_date", QT_TRID_NOOP("Date"), true),
                text("drug_name", QT_TRID_NOOP("Drug and strength"), true),
                choice("schedule", QT_TRID_NOOP("Schedule"),
                       {TLT("Narcotic (DDA)"), TLT("Psychotropic"), TLT("Part I Poison"),
                        TLT("Other controlled")}),
                choice("direction", QT_TRID_NOOP("Movement"),
                       {TLT("Dispensed"), TLT("Received"), TLT("Destroyed")}),
                number("quantity", QT_TRID_NOOP("Quantity"), true), // held to the limits by the register's own rule
                text("patient_name", QT_TRID_NOOP("Patient name")),
                text("patient_phone", QT_TRID_NOOP("Patient phone")),
                text("patient_id_no", QT_TRID_NOOP("Patient ID number")),
                text("patient_address", QT_TRID_NOOP("Patient address")),
                text("prescriber_name", QT_TRID_NOOP("Prescriber name")),
                text("prescriber_reg_no", QT_TRID_NOOP("Prescriber reg. no.")),
                text("rx_no", QT_TRID_NOOP("Prescription number")),
                text("supplier_invoice", QT_TRID_NOOP("Supplier invoice (if received)")),
                text("pharmacist", QT_TRID_NOOP("Pharmacist"), true),
                lines("notes", QT_TRID_NOOP("Notes"))};
    s.titleOf = [](const Json& e) { return at(e, "drug_name"); };
    s.subtitleOf = [](const Json& e) {
        const QString direction = at(e, "direction");
        // The last part depends on the movement: "Received" shows the supplier's invoice, any
        // other movement the patient's name. The comparison uses the English word from the choice
        // list above.
        return at(e, "entry_date") + kBar + direction + ' ' + whole(numAt(e, "quantity")) + kBar +
               (direction == QLatin1String("Received") ? QStringLiteral("Inv ") + at(e, "supplier_invoice")
                                                        : at(e, "patient_name"));
    };
    s.searchColumns = {"drug_name", "patient_name", "rx_no", "prescriber_name"};
    s.emptyHint = TLT("Entries cannot be edited after saving, so the running balance stays trustworthy.");
    s.editable = false;
    // The empty places stand for age and sex, which this register has no fields for; leaving them
    // out would shift the ID number into the age.
    s.patientLink = PatientLink{QStringLiteral("patient_phone"), {}, {}, QStringLiteral("patient_id_no"),
                                QStringLiteral("patient_address")};
    // The balance is read and the row inserted in the save's transaction, by
    // the same rule the till's rows follow.
    s.insert = [](Db& db, int64_t businessId, const Json& row) { appendControlledEntry(db, businessId, row); };
    s.beforeSave = [](Db&, int64_t, Json& row) {
        // Refused before the customer link, so a refusal leaves nothing behind.
        const QString direction = entryText(row, QStringLiteral("direction"));
        // Only the refusal matters here, so the returned balance is dropped. Starting from
        // infinity means a shortage cannot be the reason: infinity less 10 is still infinity. The
        // direction and quantity are judged now, and the real balance is left to the insert.
        nextControlledBalance(std::numeric_limits<double>::infinity(), direction, num(row.value("quantity", Json())),
                              entryText(row, QStringLiteral("drug_name")));
        // The row is taken by reference, so this replaces the typed name in the row that goes on
        // to be saved. It comes after the check, which therefore sees the name as typed.
        row["drug_name"] = sstr(controlledDrugName(entryText(row, QStringLiteral("drug_name"))));
    };
    return s;
}

// The fee is stored with the entry and nothing in this spec posts it as income, which is why the
// hint asks for it to be added there.
RegisterSpec clinicServicesRegister() {
    RegisterSpec s;
    s.title = TLT("Clinic Services");
    s.table = "health_checks";
    s.fields = {date("check_date", QT_TRID_NOOP("Date"), true),
                text("patient_name", QT_TRID_NOOP("Patient name"), true),
                text("phone", QT_TRID_NOOP("Patient phone")),
                choice("service", QT_TRID_NOOP("Service"),
                       {TLT("Blood pressure"), TLT("Blood sugar"), TLT("BMI and weight"),
                        TLT("Temperature"), TLT("Nebulization"), TLT("Injection"),
                        TLT("Wound dressing"), TLT("Pregnancy test"),
                        TLT("Malaria rapid test"), TLT("Other")}),
                text("reading", QT_TRID_NOOP("Reading or result"), true),
                number("fee", QT_TRID_NOOP("Fee charged"), false, NumberKind::Amount),
                lines("advice", QT_TRID_NOOP("Advice or referral")),
                text("done_by", QT_TRID_NOOP("Done by"), true)};
    s.titleOf = [](const Json& e) { return at(e, "patient_name") + kBar + at(e, "service"); };
    s.subtitleOf = [](const Json& e) {
        return at(e, "check_date") + kBar + at(e, "reading") + kBar + kes(numAt(e, "fee"));
    };
    s.searchColumns = {"patient_name", "phone", "service", "reading"};
    s.emptyHint = TLT("Record blood pressure, blood sugar and other services. Add the fee under Income.");
    s.patientLink = PatientLink{QStringLiteral("phone")};
    return s;
}

// The PPB report status is an ordinary choice that staff set by hand; no hook in this spec sends a
// report or changes it.
RegisterSpec adverseReactionsRegister() {
    RegisterSpec s;
    s.title = TLT("Adverse Reactions");
    s.table = "adr_reports";
    s.fields = {date("report_date", QT_TRID_NOOP("Date"), true),
                text("patient_name", QT_TRID_NOOP("Patient name"), true),
                text("age", QT_TRID_NOOP("Age")),
                choice("sex", QT_TRID_NOOP("Sex"), kSexes),
                text("phone", QT_TRID_NOOP("Patient phone")),
                text("suspect_drug", QT_TRID_NOOP("Suspected medicine"), true),
                text("batch_no", QT_TRID_NOOP("Batch number")),
                lines("reaction", QT_TRID_NOOP("What happened"), true),
                date("onset_date", QT_TRID_NOOP("Date it started")),
                choice("severity", QT_TRID_NOOP("Severity"),
                       {TLT("Mild"), TLT("Moderate"), TLT("Severe"),
                        TLT("Life-threatening")}),
                choice("outcome", QT_TRID_NOOP("Outcome"),
                       {TLT("Recovering"), TLT("Recovered"), TLT("Not recovered"),
                        TLT("Referred"), TLT("Unknown")}),
                lines("action_taken", QT_TRID_NOOP("Action taken")),
                choice("ppb_status", QT_TRID_NOOP("PPB report"), {TLT("Not yet reported"), TLT("Reported to PPB")}),
                text("reporter", QT_TRID_NOOP("Reported by"), true)};
    s.titleOf = [](const Json& e) { return at(e, "suspect_drug") + kBar + at(e, "severity"); };
    s.subtitleOf = [](const Json& e) {
        return at(e, "report_date") + kBar + at(e, "patient_name") + '\n' + at(e, "reaction");
    };
    s.searchColumns = {"patient_name", "suspect_drug", "batch_no", "reaction"};
    s.emptyHint = TLT("Keep suspected drug reactions and poor-quality medicines here, then report them to "
                                 "the Pharmacy and Poisons Board.");
    s.patientLink = PatientLink{QStringLiteral("phone"), QStringLiteral("age"), QStringLiteral("sex")};
    return s;
}

// The status words offered here are the ones claimColour and claimTotals compare against. A
// renamed status would turn amber and drop out of the awaiting sum unless those functions change
// with it.
RegisterSpec insuranceClaimsRegister() {
    RegisterSpec s;
    s.title = TLT("Insurance Claims");
    s.table = "insurance_claims";
    s.fields = {date("claim_date", QT_TRID_NOOP("Date"), true),
                choice("insurer", QT_TRID_NOOP("Insurer"),
                       // The insurers' own names stay as they are in either language.
                       {TLT("SHA (Social Health Authority)"), QStringLiteral("AAR"), QStringLiteral("Jubilee"),
                        QStringLiteral("Britam"), QStringLiteral("CIC"), QStringLiteral("Madison"), QStringLiteral("APA"),
                        QStringLiteral("Old Mutual"), QStringLiteral("GA Insurance"), QStringLiteral("Minet"),
                        QStringLiteral("Liaison"), QStringLiteral("First Assurance"), TLT("Other")}),
                text("scheme", QT_TRID_NOOP("Scheme or employer")),
                text("member_no", QT_TRID_NOOP("Member number"), true),
                text("patient_name", QT_TRID_NOOP("Patient name"), true),
                text("patient_phone", QT_TRID_NOOP("Patient phone")),
                text("invoice_no", QT_TRID_NOOP("Sale invoice number"), true),
                text("auth_code", QT_TRID_NOOP("Pre-authorisation code")),
                number("claim_amount", QT_TRID_NOOP("Amount claimed"), true, NumberKind::Amount),
                number("copay_amount", QT_TRID_NOOP("Co-payment by patient"), false, NumberKind::Amount),
                number("paid_amount", QT_TRID_NOOP("Amount received from insurer"), false, NumberKind::Amount),
                choice("status", QT_TRID_NOOP("Status"),
                       {TLT("Pending"), TLT("Submitted"), TLT("Paid"),
                        TLT("Rejected")}),
                lines("notes", QT_TRID_NOOP("Notes"))};
    s.titleOf = [](const Json& e) { return at(e, "patient_name") + kBar + at(e, "insurer"); };
    s.subtitleOf = [](const Json& e) {
        // Each line one template, so the screen finds each again in Swahili.
        return tlFill(TLT("%1  |  Member %2  |  Inv %3"), {at(e, "claim_date"), at(e, "member_no"), at(e, "invoice_no")}) +
               '\n' + tlFill(TLT("Claim %1, co-pay %2"), {kes(numAt(e, "claim_amount")), kes(numAt(e, "copay_amount"))});
    };
    s.searchColumns = {"patient_name", "member_no", "insurer", "invoice_no", "status"};
    s.emptyHint = TLT("Sell the medicine using the Insurance payment type, then log the claim here.");
    // Four empty places keep the member number and insurer in the sixth and seventh positions of
    // the link.
    s.patientLink = PatientLink{QStringLiteral("patient_phone"), {}, {}, {}, {}, QStringLiteral("member_no"),
                                QStringLiteral("insurer")};
    return s;
}

RegisterSpec refillsRegister() {
    RegisterSpec s;
    s.title = TLT("Refill Reminders");
    s.table = "refills";
    s.fields = {text("patient_name", QT_TRID_NOOP("Patient name"), true),
                text("phone", QT_TRID_NOOP("Patient phone"), true),
                text("medicine", QT_TRID_NOOP("Medicine and strength"), true),
                text("quantity", QT_TRID_NOOP("Usual quantity")),
                number("every_days", QT_TRID_NOOP("Refill every how many days"), true),
                date("next_due", QT_TRID_NOOP("Next refill date"), true),
                choice("status", QT_TRID_NOOP("Status"), {TLT("Active"), TLT("Stopped")}),
                lines("notes", QT_TRID_NOOP("Notes"))};
    s.titleOf = [](const Json& e) { return at(e, "patient_name") + kBar + at(e, "medicine"); };
    s.subtitleOf = [](const Json& e) {
        return tlFill(TLT("Due %1  |  Every %2 days  |  %3"), {at(e, "next_due"), whole(numAt(e, "every_days")), at(e, "phone")});
    };
    s.searchColumns = {"patient_name", "phone", "medicine"};
    s.emptyHint =
        TLT("Add chronic patients and see who is due for diabetes, blood pressure and other refills.");
    // Active refills get 0 and all others 1, so a stopped refill whose date is long past does not
    // sit above the ones still to be followed up. Within each group the earliest next_due comes
    // first.
    s.orderBy = "CASE WHEN status='Active' THEN 0 ELSE 1 END, next_due";
    s.patientLink = PatientLink{QStringLiteral("phone")};
    // Below 1 the interval would be cut to 0 whole days by markRefilledToday, and a refill marked
    // today would be due again today. So 0.5 is refused, while 1.5 passes and counts as 1 day.
    s.beforeSave = [](Db&, int64_t, Json& row) {
        if (num(row.value("every_days", Json())) < 1)
            throw UserError(TLT("Enter how many days between refills, 1 or more."));
    };
    return s;
}

RegisterSpec fridgeLogRegister() {
    RegisterSpec s;
    s.title = TLT("Fridge Temperature");
    s.table = "fridge_log";
    s.fields = {date("log_date", QT_TRID_NOOP("Date"), true),
                choice("session", QT_TRID_NOOP("Time of day"), {TLT("Morning"), TLT("Evening")}),
                text("unit", QT_TRID_NOOP("Fridge name"), true),
                number("temp_c", QT_TRID_NOOP("Temperature in Celsius"), true),
                text("checked_by", QT_TRID_NOOP("Checked by"), true),
                lines("notes", QT_TRID_NOOP("Notes"))};
    s.titleOf = [](const Json& e) {
        // One decimal is always shown, so 5 reads "5.0". The rounding is for display only.
        return at(e, "unit") + kBar + QString::number(numAt(e, "temp_c"), 'f', 1) + QStringLiteral(" \u00B0C");
    };
    s.subtitleOf = [](const Json& e) { return at(e, "log_date") + kBar + at(e, "session") + kBar + at(e, "checked_by"); };
    // "status" is not among the fields above: the hook below writes it into the row, which makes
    // it a key that can be searched.
    s.searchColumns = {"log_date", "unit", "status", "checked_by"};
    s.emptyHint = TLT("Log the vaccine and insulin fridge twice a day. The safe range is 2 to 8 degrees Celsius.");
    s.editable = false;
    // The status is worked out from the temperature on saving, overwriting any value already in
    // the row, so the two cannot disagree when the entry is stored.
    s.beforeSave = [](Db&, int64_t, Json& row) {
        row["status"] = sstr(fridgeStatus(num(row.value("temp_c", Json()))));
    };
    return s;
}

// Ids are matched exactly, case included, and each call builds a fresh spec, so a caller may alter
// its copy without touching another's. A new register needs its id added here as well as its
// builder.
std::optional<RegisterSpec> registerForModule(const QString& id) {
    if (id == QLatin1String("rx")) return prescriptionRegister();
    if (id == QLatin1String("controlled")) return controlledDrugRegister();
    if (id == QLatin1String("clinic")) return clinicServicesRegister();
    if (id == QLatin1String("adr")) return adverseReactionsRegister();
    if (id == QLatin1String("insurance")) return insuranceClaimsRegister();
    if (id == QLatin1String("refills")) return refillsRegister();
    if (id == QLatin1String("fridge")) return fridgeLogRegister();
    return std::nullopt;
}

// Amber is the fallback, so it covers "Pending" as well as an empty or unknown status.
QColor claimColour(const QString& status) {
    if (status == QLatin1String("Paid")) return registerHue::green;
    if (status == QLatin1String("Rejected")) return registerHue::red;
    if (status == QLatin1String("Submitted")) return registerHue::blue;
    return registerHue::amber;
}

// A "Pending" claim of 1000 with 200 paid and a "Paid" claim of 500 paid in full give 800 awaiting
// and 700 received.
ClaimTotals claimTotals(const std::vector<Json>& rows) {
    ClaimTotals t;
    for (const Json& r : rows) {
        const QString status = at(r, "status");
        const double paid = numAt(r, "paid_amount");
        if (status == QLatin1String("Pending") || status == QLatin1String("Submitted"))
            t.awaiting += numAt(r, "claim_amount") - paid;
        // Added whatever the status, so part payments on open claims and money on rejected ones
        // count as received too.
        t.received += paid;
    }
    return t;
}

// Shared by the badge and the counts, so both always agree on when a refill is due. The 9999 for
// an unreadable date lies far beyond the 7 day window, which keeps such an entry out of both
// counts.
int refillDays(const Json& entry, const QDate& today) {
    const QString text = at(entry, "next_due").trimmed();
    QDate due = storedDayOf(text.left(10));
    // The first 10 characters give the day, but longer text must also read as a whole date and
    // time. Otherwise a valid day followed by stray text would pass as a good date.
    if (!due.isValid() || (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODate).isValid() &&
                           !storedTimeOf(text).isValid()))
        return 9999;
    return static_cast<int>(today.daysTo(due));
}

RefillBadge refillBadge(const Json& entry, const QDate& today, const QColor& muted) {
    const QString status = at(entry, "status");
    // A refill that is not active shows its own status word and never a due date, however late it
    // is.
    if (status != QLatin1String("Active")) return {status, muted};
    const int days = refillDays(entry, today);
    // The sign is turned for display: -3 days reads "3d late". Today is red as well, 7 days reads
    // "7d" in amber, and 8 days is the first green.
    if (days < 0) return {QString::number(-days) + QStringLiteral("d late"), registerHue::red};
    if (days == 0) return {QStringLiteral("Today"), registerHue::red};
    return {QString::number(days) + QLatin1Char('d'), days <= 7 ? registerHue::amber : registerHue::green};
}

RefillCounts refillCounts(const std::vector<Json>& rows, const QDate& today) {
    RefillCounts c;
    for (const Json& r : rows) {
        if (at(r, "status") != QLatin1String("Active")) continue;
        const int days = refillDays(r, today);
        // Overdue refills count as due now. Active entries at -2, 0, 5 and 9 days give 2 due now
        // and 1 due soon, with the last in neither.
        if (days <= 0) ++c.dueNow;
        else if (days <= 7) ++c.dueSoon;
    }
    return c;
}

// The wording is fixed and does not go through the translation calls, so it stays the same
// whichever language the screen uses. The date appears just as it is stored.
QString refillMessage(const Json& entry, const QString& pharmacyName) {
    return QStringLiteral("Habari ") + at(entry, "patient_name") + QStringLiteral(". Your refill of ") +
           at(entry, "medicine") + QStringLiteral(" from ") + pharmacyName + QStringLiteral(" is due on ") +
           at(entry, "next_due") + QStringLiteral(". Please visit us or reply to arrange. Asante.");
}

QString markRefilledToday(Db& db, int64_t businessId, int64_t userId, const QString& userName, const Json& entry,
                          const QDate& today) {
    // The interval comes from the entry the caller holds, not from a new read of the table.
    // Fractions are dropped, so 30.9 moves the date 30 days; a value that is not finite becomes 0
    // before the cast, which would otherwise be undefined.
    const double every = numAt(entry, "every_days");
    const qint64 days = std::isfinite(every) ? static_cast<qint64>(std::trunc(every)) : 0;
    const QString next = storedDay(today.addDays(days));
    // The passed database lends only its path; the change and its activity row go through the
    // writer's own connection, w. Statements added here must use w to belong to the same
    // transaction.
    DbWriter::write(db.path(), [&](Db& w) {
        // Matching on the business as well as the id keeps an entry of another business from being
        // changed. Any count but 1 means the entry is gone, and throwing here prevents the
        // activity row from being written for a change that did not happen.
        if (w.run("UPDATE refills SET next_due = ? WHERE id = ? AND business_id = ?",
                   {sstr(next), asInt(entry.value("id", Json())), businessId}) != 1)
            throw UserError(TLT("This entry is no longer on the register."));
        auditRecord(w, TLT("Changed in Refill Reminders"), businessId,
                    at(entry, "patient_name") + kBar + at(entry, "medicine") + QStringLiteral("  |  Due ") + next, userId,
                    userName);
    });
    return next;
}

// Judged on the unrounded value, so 8.04 is "Out of range" although a title shows it as 8.0. NaN
// fails both comparisons and is out of range too.
QString fridgeStatus(double celsius) {
    return celsius >= 2 && celsius <= 8 ? TLT("In range") : TLT("Out of range");
}

Alternatives findAlternatives(Db& db, int64_t businessId, int64_t productId) {
    Alternatives a;
    const auto [name, generic] = medicineNames(db, productId);
    a.name = name;
    a.generic = generic.trimmed();
    // An empty generic name must stop here: the pattern would otherwise match every product whose
    // generic name is stored empty and offer unrelated medicines.
    if (a.generic.isEmpty()) return a;
    QString g = a.generic;
    g.remove(QLatin1Char('"'));
    // The compact JSON of the product's meta: "generic_name":"<name>".
    const std::string pattern = containsPattern(QStringLiteral("\"generic_name\":\"") + g + QLatin1Char('"'));
    // Stock rows are grouped by product: rows of 10 at price 50 and 5 at price 60 give one
    // alternative with 15 in stock at 60. The order uses that highest price, then the id, so equal
    // prices keep a steady order. The closing quote in the pattern stops a generic name from
    // matching a longer one that starts with it, and LIKE ignores the case of ASCII letters.
    const auto rows = db.query(
        "SELECT p.productName AS name, SUM(s.productStock) AS qty, MAX(s.sales_price) AS price FROM products p "
        "JOIN stocks s ON s.product_id = p.id WHERE p.business_id = ? AND p.id <> ? AND p.meta LIKE ? ESCAPE '\\' "
        "GROUP BY p.id HAVING SUM(s.productStock) > 0 ORDER BY price, p.id",
        {businessId, productId, pattern});
    for (const Json& r : rows) a.found.push_back({at(r, "name"), numAt(r, "qty"), numAt(r, "price")});
    return a;
}

} // namespace tillora
