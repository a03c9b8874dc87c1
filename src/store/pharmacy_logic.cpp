#include "store/pharmacy_logic.h"

#include "store/clock.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/number_limits.h"

#include <QDate>
#include <QSet>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_set>

#include <sqlite3.h>

namespace tillora {

int64_t auditRecord(Db& db, const QString& action, int64_t businessId, const QString& detail, int64_t userId,
                    const QString& userName, const std::optional<QString>& till) {
    db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail, till) VALUES (?, ?, ?, ?, ?, ?, ?)",
           {businessId, stamp(), userId, sstr(userName), sstr(action), sstr(detail), till ? Json(sstr(*till)) : Json()});
    return db.lastInsertId();
}

QString tlNow() { return qstr(stamp()); }

// --- allergies -------------------------------------------------------------

namespace {

// Each drug class: its own name first, then the medicines and brand words that
// belong to it. An allergy entry that mentions any of them covers them all.
const std::vector<QStringList>& allergyClasses() {
    static const std::vector<QStringList> classes = {
        {"penicillin", "amoxicillin", "amoxycillin", "ampicillin", "cloxacillin", "flucloxacillin", "co-amoxiclav",
         "augmentin", "benzathine", "phenoxymethyl"},
        {"cephalosporin", "cefalexin", "cephalexin", "cefadroxil", "cefuroxime", "cefixime", "ceftriaxone",
         "cefotaxime", "cefpodoxime", "cefaclor", "ceftazidime"},
        {"sulfa", "sulpha", "sulfonamide", "sulphonamide", "sulfamethoxazole", "sulphamethoxazole", "co-trimoxazole",
         "cotrimoxazole", "septrin", "sulfadoxine", "sulphadoxine", "sulfasalazine"},
        {"nsaid", "aspirin", "acetylsalicylic", "ibuprofen", "diclofenac", "naproxen", "mefenamic", "indomethacin",
         "indometacin", "piroxicam", "meloxicam", "ketoprofen", "celecoxib", "etoricoxib"},
        {"macrolide", "erythromycin", "azithromycin", "clarithromycin"},
        {"quinolone", "ciprofloxacin", "levofloxacin", "norfloxacin", "ofloxacin", "moxifloxacin"},
        {"tetracycline", "doxycycline", "oxytetracycline", "minocycline"},
    };
    return classes;
}

// Entries that record the absence of an allergy.
bool meansNoAllergy(const QString& item) {
    return item == QLatin1String("none") || item == QLatin1String("nil") || item == QLatin1String("nka") ||
           item == QLatin1String("hakuna"); // Swahili for "none"
}

bool containsAny(const QString& text, const QStringList& terms) {
    return std::any_of(terms.begin(), terms.end(), [&](const QString& t) { return text.contains(t); });
}

} // namespace

QStringList allergyHits(const QString& allergies, const QString& medicineText) {
    QStringList hits;
    if (allergies.trimmed().isEmpty()) return hits;
    static const QRegularExpression separators(QStringLiteral(R"([,;\n/]|\band\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString medicine = medicineText.toLower();
    for (const QString& raw : allergies.split(separators)) {
        const QString entry = raw.trimmed();
        const QString item = entry.toLower();
        if (item.size() < 3 || meansNoAllergy(item)) continue;
        // Plain substring search, no word boundaries: the screens warn that the
        // check matches names only.
        bool hit = medicine.contains(item);
        for (const QStringList& terms : allergyClasses()) {
            if (hit) break;
            if (containsAny(item, terms)) hit = containsAny(medicine, terms);
        }
        if (hit && !hits.contains(entry)) hits.append(entry);
    }
    return hits;
}

std::pair<QString, QString> medicineNames(Db& db, int64_t productId) {
    const auto row = db.queryOne("SELECT productName, meta FROM products WHERE id = ?", {productId});
    if (!row) return {};
    const QString name = textOf((*row)["productName"]);
    QString generic;
    const Json& meta = (*row)["meta"];
    if (meta.is_string()) {
        const Json parsed = Json::parse(meta.get<std::string>(), nullptr, false);
        if (parsed.is_object()) {
            const auto it = parsed.find("generic_name");
            if (it != parsed.end()) generic = textOf(*it);
        }
    }
    return {name, generic};
}

// --- M-Pesa confirmations --------------------------------------------------

namespace {

QString collapseSpaces(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
    QString out = text;
    out.replace(spaces, QStringLiteral(" "));
    return out;
}

// The payment time a message states ("5/3/26 at 2:15 PM", day first), or none
// when it states none or one that is not a real date and time. An impossible
// date such as 31/2 is refused rather than moved into the next month.
std::optional<QString> statedTime(const QString& body) {
    static const QRegularExpression when(QStringLiteral(R"((\d{1,2}/\d{1,2}/\d{2,4})\s+at\s+(\d{1,2}:\d{2}\s*[AP]M))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = when.match(body);
    if (!m.hasMatch()) return std::nullopt;

    const QStringList parts = m.captured(1).split(QLatin1Char('/'));
    if (parts.size() != 3) return std::nullopt;
    const int day = parts[0].toInt();
    const int month = parts[1].toInt();
    int year = parts[2].toInt();
    if (year < 100) year += 2000;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;

    // "h:mm a": an hour of the clock face 1 to 12, minutes, AM or PM.
    static const QRegularExpression clock(QStringLiteral(R"(^(\d{1,2}):(\d{2}) ?([AP]M)$)"));
    const auto t = clock.match(collapseSpaces(m.captured(2).toUpper()));
    if (!t.hasMatch()) return std::nullopt;
    const int hour = t.captured(1).toInt();
    const int minute = t.captured(2).toInt();
    if (hour < 1 || hour > 12 || minute > 59) return std::nullopt;
    const int hour24 = hour % 12 + (t.captured(3) == QLatin1String("PM") ? 12 : 0);

    return storedDay(date) + QLatin1Char(' ') +
           QTime(hour24, minute).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

std::vector<MpesaMessage> parseMpesaMessages(const QString& text) {
    // A message starts at a 10-character code followed by "Confirmed" and runs
    // to the next such start or the end of the text, so messages pasted on one
    // line come apart.
    static const QRegularExpression messageStart(
        QStringLiteral(R"(\b([A-Z0-9]{10})\s+Confirmed\b(.*?)(?=\b[A-Z0-9]{10}\s+Confirmed\b|$))"),
        QRegularExpression::DotMatchesEverythingOption);
    // Only money received: a "sent" or "paid to" confirmation has no such phrase.
    static const QRegularExpression receivedFrom(
        QStringLiteral(R"(Ksh\s?([\d,]+(?:\.\d{1,2})?)\s+(?:has been\s+)?received from\s+)"
                       R"((.+?)(?:\s+on\s+\d|\.\s|\.$|\s+New\s|$))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression phonePattern(QStringLiteral(R"((\+?254[\d*]{6,}|0[17][\d*]{6,}))"));

    std::vector<MpesaMessage> found;
    const QString now = tlNow();
    auto it = messageStart.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString body = collapseSpaces(m.captured(2));
        const auto paid = receivedFrom.match(body);
        if (!paid.hasMatch()) continue;

        MpesaMessage msg;
        msg.code = m.captured(1);
        bool ok = false;
        const double amount = paid.captured(1).remove(QLatin1Char(',')).toDouble(&ok);
        msg.amount = ok && std::isfinite(amount) ? amount : 0.0;

        const QString payer = paid.captured(2).trimmed();
        msg.phone = phonePattern.match(payer).captured(1);
        QString sender = payer;
        if (!msg.phone.isEmpty()) sender.remove(msg.phone);
        msg.sender = collapseSpaces(sender).trimmed();

        msg.received = statedTime(body).value_or(now);
        found.push_back(std::move(msg));
    }
    return found;
}

namespace {

// The sale ids of a day range, as text bounds of saleDate: from the day
// before the message up to (not including) the day after it, so a sale rung
// up just before midnight, or dated by a till clock a little off, is still
// found. None when the received text does not start with a date.
std::optional<std::pair<std::string, std::string>> daysAround(const QString& received) {
    const QDate day = storedDayOf(received.left(10));
    if (!day.isValid()) return std::nullopt;
    return std::make_pair(sstr(storedDay(day.addDays(-1))),
                          sstr(storedDay(day.addDays(2))));
}

// The codes a pass looks for, and SQL's test of one meta text against them:
// the first wanted code the text holds, or null. A code is 10 capitals and
// digits, so each place it stands in the text lies inside a run of such
// characters at least 10 long, and only those runs are looked up. Bytes of
// other characters in UTF-8 are never capitals or digits.
struct WantedCodes {
    std::unordered_set<std::string> codes;
};

void firstWantedCode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* wanted = static_cast<const WantedCodes*>(sqlite3_user_data(ctx));
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    if (!text) return sqlite3_result_null(ctx);
    int run = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            run = 0;
            continue;
        }
        if (++run < 10) continue;
        const std::string window(reinterpret_cast<const char*>(text) + i - 9, 10);
        if (wanted->codes.count(window)) return sqlite3_result_text(ctx, window.data(), 10, SQLITE_TRANSIENT);
    }
    sqlite3_result_null(ctx);
}

// Every code of `wanted` found in some sale's meta, with the lowest such sale
// (id and invoice number), in one pass over the business's sales inside
// SQLite; only the sales that name a wanted code come out of it.
std::map<QString, Json> salesNamingCodes(Db& db, int64_t businessId, const QSet<QString>& wanted) {
    std::map<QString, Json> found;
    if (wanted.isEmpty()) return found;
    WantedCodes codes;
    for (const QString& code : wanted) codes.codes.insert(sstr(code));
    const char* name = "tillora_wanted_code";
    const int rc = sqlite3_create_function_v2(db.raw(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &codes,
                                              &firstWantedCode, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DbError(rc, "Could not prepare the M-Pesa code search");
    struct Unregister {
        sqlite3* handle;
        const char* name;
        ~Unregister() { sqlite3_create_function_v2(handle, name, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } unregister{db.raw(), name};

    for (const Json& sale : db.query("SELECT id, invoiceNumber, meta FROM sales WHERE business_id = ? "
                                     "AND tillora_wanted_code(meta) IS NOT NULL ORDER BY id",
                                     {businessId})) {
        // A meta may name more than one code: every window of it is looked at.
        const std::string meta = asText(sale["meta"]);
        for (size_t i = 0; i + 10 <= meta.size(); ++i) {
            const std::string window = meta.substr(i, 10);
            if (!codes.codes.count(window)) continue;
            const QString code = qstr(window);
            if (!found.count(code)) found.emplace(code, Json{{"id", sale["id"]}, {"invoiceNumber", sale["invoiceNumber"]}});
        }
        if (found.size() == static_cast<size_t>(wanted.size())) break;
    }
    return found;
}

} // namespace

int importMpesaMessages(Db& db, int64_t businessId, const std::vector<MpesaMessage>& messages) {
    // An amount no payment reaches (digits run together in the paste) would
    // be stored as it reads, 1e25, and swamp every total it falls into.
    for (const MpesaMessage& m : messages)
        if (const auto refusal = limitRefusal(NumberKind::Amount, m.amount, QStringLiteral("amount of ") + m.code))
            throw UserError(*refusal + QStringLiteral(" Nothing was stored."));
    Db::Transaction tx(db);
    const std::string now = stamp();
    struct Stored {
        int64_t rowId;
        const MpesaMessage* message;
        std::optional<Json> sale;
    };
    std::vector<Stored> stored;
    for (const MpesaMessage& m : messages) {
        const int64_t inserted = db.run(
            "INSERT INTO mpesa_messages (business_id, code, amount, sender, phone, received, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (business_id, code) DO NOTHING",
            {businessId, sstr(m.code), m.amount, sstr(m.sender), sstr(m.phone), sstr(m.received), now});
        if (inserted == 0) continue; // stored before: not counted, not matched again
        stored.push_back({db.lastInsertId(), &m, std::nullopt});
    }

    // A sale's M-Pesa payment keeps its code in a field of its own (found
    // by its index); older sales have it in their notes, kept in meta. The
    // sales around the message's own day are looked at first (a range of
    // the date index); the codes not found there are looked for in every
    // sale at once, in a single pass, rather than one pass per message.
    static const QRegularExpression codeShape(QStringLiteral("^[A-Z0-9]{10}$"));
    QSet<QString> elsewhere;
    for (Stored& s : stored) {
        const QString& code = s.message->code;
        if (code.isEmpty()) continue;
        s.sale = db.queryOne("SELECT s.id, s.invoiceNumber FROM sale_payment_types sp JOIN sales s ON s.id = sp.sale_id "
                             "WHERE sp.mpesa_code = ? AND s.business_id = ? ORDER BY s.id LIMIT 1",
                             {sstr(code.toUpper()), businessId});
        if (s.sale) continue;
        if (const auto days = daysAround(s.message->received))
            s.sale = db.queryOne("SELECT id, invoiceNumber FROM sales WHERE business_id = ? AND saleDate >= ? "
                                 "AND saleDate < ? AND instr(meta, ?) > 0 ORDER BY id LIMIT 1",
                                 {businessId, days->first, days->second, sstr(code)});
        if (s.sale) continue;
        if (codeShape.match(code).hasMatch())
            elsewhere.insert(code);
        else
            s.sale = db.queryOne("SELECT id, invoiceNumber FROM sales WHERE business_id = ? AND instr(meta, ?) > 0 "
                                 "ORDER BY id LIMIT 1",
                                 {businessId, sstr(code)});
    }
    const std::map<QString, Json> named = salesNamingCodes(db, businessId, elsewhere);
    for (Stored& s : stored) {
        if (s.sale) continue;
        const auto hit = named.find(s.message->code);
        if (hit != named.end()) s.sale = hit->second;
    }
    for (const Stored& s : stored)
        if (s.sale)
            db.run("UPDATE mpesa_messages SET matched_sale_id = ?, matched_invoice = ? WHERE id = ?",
                   {(*s.sale)["id"], (*s.sale)["invoiceNumber"], s.rowId});

    // Else a single M-Pesa payment of the same amount (to the cent) on the
    // same day that no message has claimed; two or more is a guess, so none.
    // Messages tied by their code claim their sales before any guess is made.
    for (Stored& s : stored) {
        if (s.sale) continue;
        const MpesaMessage& m = *s.message;
        const QString day = m.received.left(10);
        if (day.isEmpty() || !std::isfinite(m.amount)) continue;
        const QDate date = storedDayOf(day);
        // A day as a range of the date index; text that is no date compares
        // its first characters as before. No order: one candidate matches,
        // two match nothing, so the order never matters, and an order by id
        // (or DISTINCT) would walk every sale of the business, not the day's.
        const std::string dayTest = date.isValid() ? "s.saleDate >= ? AND s.saleDate < ?" : "substr(s.saleDate, 1, ?) = ?";
        const Args dayArgs = date.isValid()
                                 ? Args{sstr(day), sstr(storedDay(date.addDays(1)))}
                                 : Args{static_cast<int64_t>(day.size()), sstr(day)};
        Args args = {businessId};
        args.insert(args.end(), dayArgs.begin(), dayArgs.end());
        args.push_back("M-Pesa");
        args.push_back(static_cast<int64_t>(std::llround(m.amount * 100.0)));
        // Each sale once, however many payment lines it has: the payment is
        // asked about per sale rather than joined.
        const auto candidates = db.query(
            "SELECT s.id, s.invoiceNumber FROM sales s WHERE s.business_id = ? AND " + dayTest +
                " AND EXISTS (SELECT 1 FROM sale_payment_types sp JOIN payment_types pt ON pt.id = sp.payment_type_id "
                "WHERE sp.sale_id = s.id AND pt.name = ? AND CAST(ROUND(sp.amount * 100) AS INTEGER) = ?) "
                "AND NOT EXISTS (SELECT 1 FROM mpesa_messages mm WHERE mm.matched_sale_id = s.id) LIMIT 2",
            args);
        if (candidates.size() != 1) continue;
        s.sale = candidates.front();
        db.run("UPDATE mpesa_messages SET matched_sale_id = ?, matched_invoice = ? WHERE id = ?",
               {(*s.sale)["id"], (*s.sale)["invoiceNumber"], s.rowId});
    }
    tx.commit();
    return static_cast<int>(stored.size());
}

// --- registers and customers -----------------------------------------------

namespace {

// The customer columns a register entry may fill. Column names in the SQL
// below come from this list only, never from the caller's map.
const std::vector<std::string>& linkColumns() {
    static const std::vector<std::string> columns = {"id_no", "address", "member_no"};
    return columns;
}

} // namespace

std::pair<std::optional<int64_t>, bool> linkPatientToCustomer(Db& db, int64_t businessId,
                                                              const QMap<QString, QString>& fields,
                                                              const QString& patientName,
                                                              std::optional<int64_t> customerId,
                                                              const QString& patientPhone) {
    const QString phone = patientPhone.trimmed();
    const QString key = phoneKey(phone);
    bool created = false;

    if (!customerId && !phone.isEmpty()) {
        // A 9-digit key finds the number however it was stored (0..., 254...,
        // +254...); anything else must be stored exactly as entered.
        const Json found =
            key.size() == 9
                ? db.scalar("SELECT id FROM parties WHERE business_id = ? AND IFNULL(type, '') <> ? "
                            "AND substr(phone, -9) = ? ORDER BY id LIMIT 1",
                            {businessId, QT_TRID_NOOP("Supplier"), sstr(key)})
                : db.scalar("SELECT id FROM parties WHERE business_id = ? AND IFNULL(type, '') <> ? "
                            "AND phone = ? ORDER BY id LIMIT 1",
                            {businessId, QT_TRID_NOOP("Supplier"), sstr(phone)});
        if (!found.is_null()) customerId = asInt(found);
    }

    const QString name = patientName.trimmed();
    if (!customerId && !phone.isEmpty() && !name.isEmpty()) {
        const std::string now = stamp();
        db.run("INSERT INTO parties (business_id, name, phone, type, status, created_at, updated_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {businessId, sstr(name), sstr(phone), "Retailer", 1, now, now});
        customerId = db.lastInsertId();
        created = true;
    }

    if (customerId && !fields.isEmpty()) {
        std::string select;
        for (const std::string& column : linkColumns()) select += (select.empty() ? "" : ", ") + column;
        const auto party = db.queryOne("SELECT " + select + " FROM parties WHERE id = ? AND business_id = ?",
                                       {*customerId, businessId});
        if (party) {
            std::string sets;
            Args args;
            for (const std::string& column : linkColumns()) {
                const QString entered = fields.value(qstr(column)).trimmed();
                if (entered.isEmpty()) continue;
                if (!textOf((*party)[column]).trimmed().isEmpty()) continue; // never overwrite
                sets += (sets.empty() ? "" : ", ") + column + " = ?";
                args.emplace_back(sstr(entered));
            }
            if (!sets.empty()) {
                args.emplace_back(*customerId);
                args.emplace_back(businessId);
                db.run("UPDATE parties SET " + sets + " WHERE id = ? AND business_id = ?", args);
            }
        }
    }
    return {customerId, created};
}

QString ageFromBirthDate(const QString& birthDate) {
    // normDate gives "yyyy-MM-dd HH:mm:ss" only for a real ISO 8601 date; any
    // other text (or an impossible day) comes back as it was and is refused.
    const auto norm = normDate(Json(sstr(birthDate)));
    if (!norm) return {};
    static const QRegularExpression stampForm(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"));
    const QString text = qstr(*norm);
    if (!stampForm.match(text).hasMatch()) return {};
    const QDate birth = storedDayOf(text.left(10));
    if (!birth.isValid()) return {};
    const QDate now = Clock::now().date();
    int age = now.year() - birth.year();
    if (now.month() < birth.month() || (now.month() == birth.month() && now.day() < birth.day())) --age;
    return age >= 0 ? QString::number(age) : QString();
}

// --- stock -----------------------------------------------------------------

void placeBatchHold(Db& db, const std::optional<QString>& batchNo, int64_t businessId, const QString& heldBy,
                    int64_t productId, const QString& productName, const QString& reason,
                    const QString& reference) {
    const bool held = db.queryOne("SELECT id FROM batch_holds WHERE product_id = ? AND IFNULL(batch_no, '') = ? "
                                  "LIMIT 1",
                                  {productId, sstr(batchNo.value_or(QString()))})
                          .has_value();
    if (held) return;
    db.run("INSERT INTO batch_holds (business_id, product_id, product_name, batch_no, reason, reference, held_by, "
           "held_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {businessId, productId, sstr(productName), batchNo ? Json(sstr(*batchNo)) : Json(nullptr), sstr(reason),
            sstr(reference), sstr(heldBy), stamp()});
}

// --- loyalty ---------------------------------------------------------------

double loyaltyBalance(Db& db, int64_t partyId) {
    return asDouble(db.scalar("SELECT TOTAL(points) FROM loyalty_ledger WHERE party_id = ?", {partyId}));
}

namespace {

std::string loyaltyKey(int64_t businessId) { return "loyalty_" + std::to_string(businessId); }

} // namespace

LoyaltySettings LoyaltySettings::load(Db& db, int64_t businessId) {
    LoyaltySettings s;
    const Json stored = db.scalar("SELECT v FROM app_kv WHERE k = ?", {loyaltyKey(businessId)});
    if (!stored.is_string()) return s;
    const Json obj = Json::parse(stored.get<std::string>(), nullptr, false);
    if (!obj.is_object()) return s;
    if (const auto it = obj.find("enabled"); it != obj.end()) s.enabled = it->is_boolean() && it->get<bool>();
    const auto number = [&](const char* name, double& into) {
        const auto it = obj.find(name);
        if (it != obj.end() && it->is_number() && std::isfinite(it->get<double>())) into = it->get<double>();
    };
    number("spend", s.spend);
    number("value", s.value);
    return s;
}

void LoyaltySettings::save(Db& db, int64_t businessId) const {
    const Json obj = {{"enabled", enabled}, {"spend", spend}, {"value", value}};
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {loyaltyKey(businessId), obj.dump()});
}

} // namespace tillora
