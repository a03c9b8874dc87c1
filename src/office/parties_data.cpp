/*
 * Reads and changes what customers and suppliers owe or are owed, along with their details, debt
 * ages and health history. Reads are queries on the given Db, while changes are checked here, sent
 * through Api and followed by a touch of DeskState so that screens reload. A payment goes through
 * three steps: loadPaymentSetup gathers the open invoices, planPayment splits the typed amount
 * over them and recordPaymentPieces sends the pieces. The same flag runs through much of the code,
 * choosing purchases for suppliers and sales for customers.
 */
#include "office/parties_data.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "store/api.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/routes/document_helpers.h"
#include "store/translatable.h"

#include <QRegularExpression>

namespace tillora {

namespace {

// Balances are compared and added as whole cents, because decimal fractions held as doubles drift:
// 12.5 becomes 1250.
int64_t centsOf(const Json& v) { return docs::cents(asNum(v)); }

QString centsText(int64_t cents) { return moneyText(docs::fromCents(cents)); }

} // namespace

// A value that is not an object, a missing key and a null all give an empty string, so callers
// need only test for emptiness.
QString partyText(const Json& row, const char* key) {
    if (!row.is_object()) return {};
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? QString() : textOf(*it).trimmed();
}

// ---- a payment against a party's balance ----

PaymentSetup loadPaymentSetup(Db& db, int64_t businessId, const Json& party) {
    // The due and the opening balance are read again from the parties table rather than taken from
    // the given row, which may be older. If the party is not found under this business, both keep
    // their initial values. Payment types with no business id are offered to every business.
    PaymentSetup s;
    s.partyId = asInt(party.value("id", Json()));
    s.name = partyText(party, "name");
    s.supplier = partyText(party, "type") == QLatin1String("Supplier");
    s.paymentTypes = db.query(
        "SELECT id, name FROM payment_types WHERE business_id = ? OR business_id IS NULL ORDER BY id", {businessId});
    // The table name is joined into the SQL because a name cannot be bound as a parameter; it can
    // only be one of these two words. The ORDER BY id matters too, as planPayment pays the
    // invoices in the order they are listed.
    const std::string table = s.supplier ? "purchases" : "sales";
    for (const Json& r : db.query("SELECT invoiceNumber, dueAmount FROM " + table +
                                      " WHERE party_id = ? AND business_id = ? AND dueAmount > 0 ORDER BY id",
                                  {s.partyId, businessId})) {
        const int64_t due = centsOf(r.value("dueAmount", Json()));
        // A due below half a cent is settled: nothing to pay on it.
        if (due > 0) s.invoices.push_back({asText(r.value("invoiceNumber", Json())), due});
    }
    if (const auto row = db.queryOne("SELECT due, opening_balance FROM parties WHERE id = ? AND business_id = ?",
                                     {s.partyId, businessId})) {
        s.dueCents = centsOf(row->value("due", Json()));
        s.openingCents = centsOf(row->value("opening_balance", Json()));
    }
    return s;
}

QString paymentTitle(const PaymentSetup& setup) {
    return tlFill(setup.supplier ? TLT("Pay %1") : TLT("Payment from %1"), {setup.name});
}

QString paymentBalanceLine(const PaymentSetup& setup) {
    const QString due = kes(docs::fromCents(setup.dueCents)), invoices = QString::number(setup.invoices.size());
    // The opening balance is mentioned only when it is above zero, which needs a different
    // sentence with a third value.
    if (setup.openingCents > 0)
        return tlFill(TLT("Balance %1 across %2 invoice(s) and an opening balance of %3."),
                      {due, invoices, kes(docs::fromCents(setup.openingCents))});
    return tlFill(TLT("Balance %1 across %2 invoice(s)."), {due, invoices});
}

// Text that is not a number, zero, a negative amount and one that comes to 0 cents are all refused
// with the same message, so callers can rely on a result of at least 1. "250.5" gives 25050.
int64_t typedCents(const QString& typed) {
    const std::optional<double> amount = readNumber(typed);
    const int64_t cents = amount ? docs::cents(*amount) : 0;
    if (cents <= 0) throw UserError(TLT("Enter the amount."));
    return cents;
}

std::vector<PaymentPiece> planPayment(const PaymentSetup& setup, const QString& typed) {
    const int64_t amount = typedCents(typed);
    // Equal to the balance is allowed. The limit is the party's whole due, which can be more than
    // the open invoices add up to.
    if (amount > setup.dueCents)
        throw UserError(tlFill(TLT("That is more than the balance of %1."), {kes(docs::fromCents(setup.dueCents))}));
    std::vector<PaymentPiece> pieces;
    int64_t left = amount;
    // Pays the invoices in list order, each in full until the money runs out. With dues of 200 and
    // 250, a payment of 300 becomes 200 on the first and 100 on the second.
    for (const OpenInvoice& inv : setup.invoices) {
        if (left <= 0) break;
        const int64_t piece = std::min(left, inv.dueCents);
        pieces.push_back({piece, inv.number});
        left -= piece;
    }
    // What the invoices could not absorb goes against the balance itself, as a piece without an
    // invoice. With a balance of 500 and invoices of 200 and 250, paying 480 leaves a last piece
    // of 30.
    if (left > 0) pieces.push_back({left, std::nullopt});
    return pieces;
}

QString noPaymentTypeText() {
    return TLT("There is no payment method to record this payment in. Add one first.");
}

QString paymentStamp(const QDateTime& when) { return storedTime(when, StoredTime::iso); }

void recordPaymentPieces(const PaymentSetup& setup, const Json& paymentTypeId, const std::vector<PaymentPiece>& pieces,
                         const QDateTime& when) {
    if (paymentTypeId.is_null()) throw UserError(noPaymentTypeText());
    // All pieces travel as JSON text in one form field, so a payment split over several invoices
    // is a single request. A piece without an invoice leaves the invoiceNumber key out rather than
    // sending it empty.
    Json list = Json::array();
    for (const PaymentPiece& p : pieces) {
        Json piece = {{"payDueAmount", sstr(centsText(p.cents))}};
        if (p.invoice) piece["invoiceNumber"] = *p.invoice;
        list.push_back(std::move(piece));
    }
    Api::form(QStringLiteral("party-payment"), {{"party_id", std::to_string(setup.partyId)},
                                                {"payment_type_id", asText(paymentTypeId)},
                                                {"paymentDate", sstr(paymentStamp(when))},
                                                {"pieces", list.dump()}});
    // Reached only when the request did not throw, so a refused payment raises no tick.
    DeskState::instance().touch();
}

// ---- the customers and suppliers list ----

std::vector<Json> loadParties(Db& db, int64_t businessId, const PartiesQuery& query) {
    const bool sup = query.suppliers;
    const std::string docs = sup ? "purchases" : "sales";
    const std::string date = sup ? "purchaseDate" : "saleDate";
    std::string sql = "SELECT p.*, COALESCE((SELECT SUM(x.totalAmount) FROM " + docs +
                      " x WHERE x.party_id = p.id), 0) AS spent, (SELECT MAX(x." + date + ") FROM " + docs +
                      " x WHERE x.party_id = p.id) AS last FROM parties p WHERE p.business_id = ? AND " +
                      (sup ? "p.type = 'Supplier'" : "p.type <> 'Supplier'");
    // The chip is compared with these exact words; other text, such as "All", adds no condition.
    // The last two filters are for customers only.
    if (query.chip == QLatin1String("Owing")) sql += " AND p.due > 0";
    if (!sup && query.chip == QLatin1String("Allergies"))
        sql += " AND p.allergies IS NOT NULL AND TRIM(p.allergies) <> '' AND LOWER(TRIM(p.allergies)) NOT IN ('none', 'nil', 'no', 'hakuna')";
    // A limit of 0 counts as no limit: a due of 500 is listed with a limit of 300 but not with a
    // limit of 0.
    if (!sup && query.chip == QLatin1String("Over limit")) sql += " AND p.credit_limit > 0 AND p.due > p.credit_limit";
    sql += " AND (? = '' OR p.name LIKE ? OR p.phone LIKE ? OR p.email LIKE ? OR p.member_no LIKE ? OR p.id_no LIKE ?)"
           " ORDER BY p.name COLLATE NOCASE";
    // The first text parameter switches the search off when it is empty; the other five are the
    // same pattern, one for each searched column. " 0712 " is trimmed and looked for as "%0712%",
    // anywhere in the column. The arguments must stay in the order of the question marks.
    const std::string text = sstr(query.search.trimmed());
    const std::string like = "%" + text + "%";
    return db.query(sql, {businessId, text, like, like, like, like, like});
}

// loadParties filters by these words, so a chip renamed here must be renamed there too.
QStringList partyChips(bool suppliers) {
    if (suppliers) return {TLT("All"), TLT("Owing")};
    return {TLT("All"), TLT("Owing"), TLT("Allergies"), TLT("Over limit")};
}

// The words refused here are the ones the "Allergies" filter in loadParties leaves out; change
// both together, or the list and this test will disagree.
bool realAllergy(const QString& allergies) {
    const QString t = allergies.trimmed().toLower();
    // "Hakuna" is what the Swahili hint asks for.
    return !t.isEmpty() && t != QLatin1String("none") && t != QLatin1String("nil") && t != QLatin1String("no") &&
           t != QLatin1String("hakuna");
}

// Only the shown word changes: the stored type stays "Retailer", and other types are shown as they
// are.
QString priceLevelText(const Json& type) {
    const QString t = type.is_null() ? QString() : textOf(type);
    return t == QLatin1String("Retailer") ? QStringLiteral("Retail") : t;
}

QString partiesSubtitle(bool suppliers, const std::vector<Json>& rows) {
    return partiesSubtitle(suppliers, static_cast<qint64>(rows.size()), columnSum(rows, "due"));
}

QString partiesSubtitle(bool suppliers, qint64 n, double due) {
    const QString pattern = suppliers ? TLT("%1 \u00B7 we owe %2") : TLT("%1 \u00B7 owed to us %2");
    // Both values go into a single arg call, so a percent sign in the first could not be taken for
    // the second placeholder.
    return tlTrFor(DeskState::instance().locale(), pattern)
        .arg(suppliers ? tlCount(nullptr, n, QStringLiteral("supplier"), QStringLiteral("suppliers"))
                       : tlCount(nullptr, n, QStringLiteral("customer"), QStringLiteral("customers")),
             kes(due));
}

// These names are both the keys read from a party's row and the field names sent when saving.
// startingPartyForm and partyFormBody loop over this one list, so a field added here is both
// loaded and saved.
const std::vector<std::string>& partyTextFields() {
    static const std::vector<std::string> names = {"name",      "phone",      "email",        "address",
                                                   "dob",       "id_no",      "allergies",    "conditions",
                                                   "current_meds", "insurer", "member_no",    "medical_notes"};
    return names;
}

PartyForm startingPartyForm(const Json& party, bool suppliers) {
    PartyForm f;
    const bool existing = party.is_object();
    for (const std::string& k : partyTextFields()) {
        const Json v = existing ? party.value(k, Json()) : Json();
        f.fields[k] = v.is_null() ? QString() : textOf(v);
    }
    // The grouping commas are removed so that the field starts with plain digits: "1,500" becomes
    // "1500".
    f.creditLimit = existing ? qty(party.value("credit_limit", Json())).remove(QLatin1Char(',')) : QStringLiteral("0");
    // Always starts at 0, even for an existing party, because partyFormBody sends an opening
    // balance only for a new one.
    f.openingBalance = QStringLiteral("0");
    const QString type = existing ? partyText(party, "type") : QString();
    f.priceLevel = existing ? type : (suppliers ? TLT("Supplier") : QStringLiteral("Retailer"));
    f.sex = existing ? partyText(party, "sex") : QString();
    return f;
}

namespace {

// A number field of the form: "0" when empty; UserError naming the field
// when it is no number; never below 0 when `min0`; within the shared limits
// of an amount (a balance either way without `min0`).
QString formNumber(const QString& typed, const QString& label, bool min0) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    const std::optional<double> v = readNumber(t);
    if (!v) throw UserError(tlFill(TLT("\"%1\" is not a number. Type the %2 in figures."), {t, label}));
    // Tested in cents, so a tiny negative that comes to 0 cents is not refused. The message can
    // name the credit limit because that is the only field passed with min0.
    if (min0 && docs::cents(*v) < 0) throw UserError(TLT("The credit limit cannot be below 0."));
    if (const auto refusal = limitRefusal(NumberKind::Amount, *v, label, !min0)) throw UserError(*refusal);
    return moneyText(*v);
}

} // namespace

FormFields partyFormBody(const PartyForm& form, bool suppliers, bool isNew, const QDateTime& now) {
    const auto value = [&](const std::string& k) {
        const auto it = form.fields.find(k);
        return it == form.fields.end() ? QString() : it->second.trimmed();
    };
    if (value("name").isEmpty() || value("phone").isEmpty()) throw UserError(TLT("Name and phone are needed."));
    const QString dob = value("dob");
    if (!dob.isEmpty()) {
        // The pattern demands the full form with leading zeros, and the parsed day must exist, so
        // 2023-02-30 fails although its shape is right. The birth date is taken at midnight, which
        // lets today through and stops tomorrow.
        static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QDate day = storedDayOf(dob);
        if (!shape.match(dob).hasMatch() || !day.isValid() || day.year() < 1900 || QDateTime(day, QTime(0, 0)) > now)
            throw UserError(TLT("Type the date of birth as YYYY-MM-DD, between 1900 and today."));
    }
    FormFields body;
    for (const std::string& k : partyTextFields()) body.emplace_back(k, sstr(value(k)));
    QString type = suppliers ? TLT("Supplier") : form.priceLevel.trimmed();
    body.emplace_back("type", sstr(type));
    // Suppliers have neither a credit limit nor a sex, so those fields are not sent for them.
    if (!suppliers) {
        body.emplace_back("credit_limit", sstr(formNumber(form.creditLimit, QStringLiteral("credit limit"), true)));
        body.emplace_back("sex", sstr(form.sex));
    }
    // The opening balance becomes the due of a new party. An edit leaves the due out, so saving
    // other details sends no balance.
    if (isNew) body.emplace_back("due", sstr(formNumber(form.openingBalance, QStringLiteral("opening balance"), false)));
    return body;
}

void savePartyForm(const PartyForm& form, bool suppliers, const Json& party, const QDateTime& now) {
    const bool isNew = !party.is_object();
    // The body is built before either request, so a form that fails a check throws here and
    // nothing is sent.
    const FormFields body = partyFormBody(form, suppliers, isNew, now);
    if (isNew)
        Api::form(QStringLiteral("parties"), body);
    else
        Api::form(QStringLiteral("parties/") + QString::number(asInt(party.value("id", Json()))), body, true);
    DeskState::instance().touch();
}

void deleteParty(const Json& party) {
    Api::del(QStringLiteral("parties/") + QString::number(asInt(party.value("id", Json()))));
    DeskState::instance().touch();
}

QString panelReminderText(const Json& party, const QString& pharmacy) {
    return QStringLiteral("Hello ") + partyText(party, "name") + QStringLiteral(", this is a friendly reminder from ") +
           pharmacy + QStringLiteral(" that your balance is ") + kes(asNum(party.value("due", Json()))) +
           QStringLiteral(". Thank you.");
}

// ---- debts and ageing ----

std::vector<Json> loadAgeing(Db& db, int64_t businessId, bool suppliers, const QDate& today) {
    const std::string docs = suppliers ? "purchases" : "sales";
    const std::string date = suppliers ? "purchaseDate" : "saleDate";
    // The age of each open invoice in whole days; none for a date that does
    // not read. An invoice dated later than today, or with no readable date,
    // is counted with the newest, so the four buckets and the opening
    // balance always make up the party's due.
    const std::string age = "(julianday(?) - julianday(SUBSTR(x." + date + ", 1, 10)))";
    // Builds one summed column for each age range. An invoice dated 2024-02-29 is 31 days old on
    // 2024-03-31 and falls in d60.
    const std::string bucket = [&] {
        std::string s;
        const char* names[] = {"d30", "d60", "d90", "d90plus"};
        const std::string conds[] = {"(a IS NULL OR a <= 30)", "a BETWEEN 31 AND 60", "a BETWEEN 61 AND 90", "a > 90"};
        // Each due is rounded to whole cents before the sum, which is then turned back into
        // shillings. COALESCE gives 0 where a party has no invoice in the range.
        for (int i = 0; i < 4; ++i)
            s += std::string(i ? ", " : "") + "COALESCE((SELECT ROUND(SUM(ROUND(x.due * 100))) / 100.0 FROM (SELECT x.dueAmount AS due, " +
                 age + " AS a FROM " + docs + " x WHERE x.party_id = p.id AND x.dueAmount > 0) x WHERE " + conds[i] +
                 "), 0) AS " + names[i];
        return s;
    }();
    const std::string day = sstr(sqlDay(today));
    // The age text appears in four columns and carries one question mark each time, so the day is
    // bound four times, ahead of the business id. Adding or removing a bucket changes that count.
    return db.query("SELECT p.id, p.name, p.phone, p.type, p.due, p.opening_balance, " + bucket +
                        " FROM parties p WHERE p.business_id = ? AND p.due > 0 AND " +
                        (suppliers ? "p.type = 'Supplier'" : "p.type <> 'Supplier'") + " ORDER BY p.due DESC",
                    {day, day, day, day, businessId});
}

std::vector<Json> loadWalkIns(Db& db, int64_t businessId) {
    return db.query("SELECT id, invoiceNumber, saleDate, totalAmount, dueAmount FROM sales "
                    "WHERE business_id = ? AND party_id IS NULL AND dueAmount > 0 ORDER BY id DESC",
                    {businessId});
}

double columnSum(const std::vector<Json>& rows, const char* key) {
    // Added in cents so that a long column does not gather rounding errors: 0.1 and 0.2 are summed
    // as 10 and 20 and give 0.3.
    int64_t cents = 0;
    for (const Json& r : rows) cents += centsOf(r.value(key, Json()));
    return docs::fromCents(cents);
}

QString debtReminderText(const Json& party, const QString& pharmacy) {
    return QStringLiteral("Hello ") + partyText(party, "name") + QStringLiteral(", a friendly reminder from ") +
           pharmacy + QStringLiteral(": your balance is ") + kes(asNum(party.value("due", Json()))) +
           QStringLiteral(". Thank you.");
}

void collectWalkIn(const Json& receipt, const QString& typed, const Json& paymentTypeId, const QDateTime& when) {
    // The amount and the payment type are both checked before the request, so a refusal here
    // leaves the receipt as it was.
    const int64_t cents = typedCents(typed);
    if (paymentTypeId.is_null()) throw UserError(noPaymentTypeText());
    Api::form(QStringLiteral("collect-invoice-due"), {{"invoiceNumber", asText(receipt.value("invoiceNumber", Json()))},
                                                      {"payDueAmount", sstr(centsText(cents))},
                                                      {"payment_type_id", asText(paymentTypeId)},
                                                      {"paymentDate", sstr(paymentStamp(when))}});
    DeskState::instance().touch();
}

// ---- the health card and medical history ----

std::optional<Json> loadHealthRow(Db& db, int64_t businessId, int64_t partyId) {
    return db.queryOne("SELECT * FROM parties WHERE id = ? AND business_id = ?", {partyId, businessId});
}

bool healthAllergyWarning(const QString& allergies) {
    const QString t = allergies.trimmed().toLower();
    return !t.isEmpty() && t != QLatin1String("none") && t != QLatin1String("nil") && t != QLatin1String("hakuna");
}

// The order of this list is the order on the card, and details that are empty are skipped. The
// labels come back as the marked source text, not translated here.
std::vector<std::pair<QString, QString>> healthLines(const Json& row) {
    static const std::vector<std::pair<const char*, const char*>> order = {
        {QT_TRID_NOOP("Date of birth"), "dob"},       {QT_TRID_NOOP("Sex"), "sex"},           {QT_TRID_NOOP("ID number"), "id_no"},
        {QT_TRID_NOOP("Long-term conditions"), "conditions"}, {QT_TRID_NOOP("Current medicines"), "current_meds"},
        {QT_TRID_NOOP("Insurer or SHA"), "insurer"},  {QT_TRID_NOOP("Member number"), "member_no"}, {QT_TRID_NOOP("Notes"), "medical_notes"}};
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [label, key] : order) {
        const QString v = partyText(row, key);
        if (!v.isEmpty()) out.emplace_back(QString::fromUtf8(label), v);
    }
    return out;
}

MedicalHistory loadMedicalHistory(Db& db, int64_t businessId, int64_t partyId, const QString& phone) {
    MedicalHistory h;
    const QString key = phoneKey(phone);
    // With fewer than 9 digits a phone is too short to be anyone's: only
    // linked rows are found then.
    const bool byPhone = key.size() >= 9;
    // The leading % matches any stored number ending in these digits, so the same phone written
    // with a different prefix is still found.
    const std::string pattern = "%" + sstr(key);
    // The limit counts product lines, not sales, so one sale with five products uses five of the
    // 200.
    h.purchases = db.query("SELECT s.saleDate, s.invoiceNumber, p.productName, d.quantities FROM sale_details d "
                           "JOIN sales s ON s.id = d.sale_id JOIN products p ON p.id = d.product_id "
                           "WHERE s.party_id = ? AND s.business_id = ? ORDER BY s.id DESC, d.id LIMIT 200",
                           {partyId, businessId});
    const auto registerRows = [&](const std::string& table, const std::string& columns, const std::string& phoneCol) {
        std::string sql = "SELECT " + columns + " FROM " + table + " WHERE business_id = ? AND (party_id = ?";
        Args args{businessId, partyId};
        // A phone match counts only for rows tied to no party, so a record linked to somebody else
        // who shares the number stays out. The pattern is added to the arguments only along with
        // its question mark.
        if (byPhone) {
            sql += " OR (party_id IS NULL AND " + phoneCol + " LIKE ?)";
            args.push_back(pattern);
        }
        return db.query(sql + ") ORDER BY id DESC LIMIT 100", args);
    };
    h.prescriptions = registerRows("prescriptions", "rx_no, rx_date, prescriber_name, items", "patient_phone");
    h.services = registerRows("health_checks", "check_date, service, reading", "phone");
    h.reactions = registerRows("adr_reports", "report_date, suspect_drug, severity, reaction", "phone");
    return h;
}

} // namespace tillora
