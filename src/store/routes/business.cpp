// The business: first set-up, its details and receipt settings, its answer,
// and deleting it with everything it owns.
#include "store/day_sums.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/routes/route_helpers.h"
#include "store/offline_db.h"
#include "store/offline_seed.h"
#include "store/passwords.h"
#include "store/translatable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <set>

namespace tillora {

namespace {

// Serves the pharmacy's own record through one entry point that reads, creates or updates it by
// request method, plus a separate deletion. The record is split between a businesses row and a
// settings object, and both reading and updating merge the two into one flat answer. Set-up runs
// once per account: it inserts the row, links the signed-in user to it and then seeds it. Changing
// and deleting need an owner, and deleting also needs the password. Deletion first gathers the
// file names and user ids it will need, then removes rows from children to parents, and leaves the
// files until after the commit.
const std::vector<std::string> kLogoKeys = {"invoice_logo", "a4_invoice_logo", "thermal_invoice_logo",
                                            "invoice_scanner_logo"};
// An update copies these keys from the body into the settings as they were sent. A key missing
// from this list is ignored by the update, even if the client sends it.
const std::vector<std::string> kSettingKeys = {
    "note",          "note_label",          "gratitude_message",         "invoice_note",
    "invoice_note_level", "invoice_size",   "invoice_language",          "sale_rounding_option",
    "show_note",     "show_gratitude_msg",  "show_invoice_scanner_logo", "show_a4_invoice_logo",
    "show_thermal_invoice_logo"};

// The tables whose rows belong to a business, in the order they are emptied.
const std::vector<std::string> kBusinessTables = {
    "sales",          "purchases",        "stocks",          "products",           "parties",
    "expenses",       "incomes",          "due_collects",    "taxes",              "units",
    "categories",     "manufacturers",    "box_sizes",       "medicine_types",     "payment_types",
    "expense_categories", "income_categories", "product_settings", "user_currencies", "users",
    "prescriptions",  "insurance_claims", "day_closures",    "stock_adjustments",
    "product_packs",  "patients",         "refills",         "shifts",             "documents",
    "loyalty_ledger", "batch_holds",      "health_checks",   "adr_reports",        "fridge_log",
    "mpesa_messages", "stock_imports"};

// Tables of the desktop frame that also carry the business's rows, when present.
const std::vector<std::string> kDesktopTables = {"rx_scans", "etims_queue", "sms_log", "mpesa_stk"};

// Keeps the JSON type the client sent, and gives null when the key is absent.
Json bodyValue(const Req& req, const std::string& key) { return req.body.value(key, Json()); }

// Used for fields a client may clear: callers first check that the key is in the body, so a key
// sent without a usable text is stored as null, while an absent key leaves the column alone.
Json sentOrNull(const Req& req, const std::string& key) {
    const auto v = req.s(key);
    return v ? Json(*v) : Json();
}

// Every role text except "staff" counts as owner, while a missing or non-text role does not.
bool isOwner(const Req& req) {
    const Json role = req.user.value("role", Json());
    return role.is_string() && role.get<std::string>() != "staff";
}

void requireOwner(const Req& req, const QString& what) {
    if (!isOwner(req)) throw ApiError(406, tlFill(TLT("Only the pharmacy owner can %1."), {what}));
}

// Whole-number reading of a stored switch: "1" and 1 are 1; anything else 0.
int64_t wholeNumber(const Json& v) {
    // A JSON true or false matches none of these branches and so reads as 0.
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range test comes before the cast because converting a double that int64_t cannot
        // hold is undefined behaviour. 1.0 gives 1, while 1.5, NaN and 1e300 give 0.
        return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(d) : 0;
    }
    if (v.is_string()) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 1 " gives 1, but "1.0" and "on" fail to
        // parse and give 0.
        const qlonglong n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Whether the caller's account carries a name of its own. The pharmacy's name
// stands in for the person only where the account has none: the owner typed
// their name at sign-up and the greeting, the sidebar and the lock screen
// show it.
bool hasOwnName(const Req& req) {
    const Json name = req.user.value("name", Json());
    // A name made only of spaces counts as no name.
    return name.is_string() && !QString::fromStdString(name.get<std::string>()).trimmed().isEmpty();
}

// Gathers upload paths from any shape a column may hold: a plain path, a JSON list or object, or a
// text containing such JSON. For example, the text ["uploads/a.png","x"] adds only uploads/a.png.
// The set keeps a path named by several rows once.
void collectUploads(const Json& v, std::set<std::string>& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.rfind("uploads/", 0) == 0) out.insert(s);
        else if (!s.empty() && (s.front() == '[' || s.front() == '{')) {
            // Parsing without exceptions lets a text that merely starts with a bracket be skipped
            // instead of stopping the deletion.
            const Json parsed = Json::parse(s, nullptr, false);
            if (!parsed.is_discarded() && !parsed.is_string()) collectUploads(parsed, out);
        }
    } else if (v.is_array() || v.is_object()) {
        for (const auto& item : v) collectUploads(item, out);
    }
}

} // namespace

Json OfflineApi::business(Req& req) {
    // Any method other than GET and POST is handled as an update.
    if (req.method == "GET") return businessGet(req);
    if (req.method == "POST") return businessStore(req);
    return businessUpdate(req);
}

Json OfflineApi::businessAnswer(int64_t businessId) {
    Json answer = must("businesses", businessId);
    // A business without a category binds null here, which equals no id in SQL, so the category in
    // the answer is null.
    const auto category = x().queryOne("SELECT id, name FROM business_categories WHERE id=?",
                                       {answer.value("business_category_id", Json())});
    answer["category"] = category ? *category : Json();
    return answer;
}

Json OfflineApi::businessGet(Req& req) {
    if (req.businessId == 0) throw ApiError(404, QStringLiteral("Business not found."));
    Json data = businessAnswer(req.businessId);
    Json user = Json::object();
    // The user is copied field by field because req.user also carries the stored password value,
    // which must stay out of the answer.
    for (const char* k : {"id", "name", "role", "visibility", "lang", "email"}) user[k] = req.user.value(k, Json());
    data["user"] = user;
    const auto currency =
        x().queryOne("SELECT id,name,code,symbol,position FROM user_currencies WHERE business_id=? LIMIT 1",
                     {req.businessId});
    data["business_currency"] = currency ? *currency : Json();
    const Json settings = businessSettings(req.businessId);
    for (const char* k : {"invoice_logo", "a4_invoice_logo", "thermal_invoice_logo", "invoice_scanner_logo", "note",
                          "note_label", "gratitude_message", "invoice_note", "invoice_note_level", "invoice_language"})
        data[k] = settings.value(k, Json());
    // The defaults here and for the invoice size apply only when the key is absent; a stored null
    // is passed on as null.
    data["sale_rounding_option"] = settings.contains("sale_rounding_option") ? settings["sale_rounding_option"] : Json("none");
    data["invoice_size"] = settings.contains("invoice_size") ? settings["invoice_size"] : Json("3_inch_80mm");
    // These switches may be stored as text or as numbers, so they are brought to whole numbers,
    // and an unset one reads as 0.
    for (const char* k : {"show_note", "show_gratitude_msg", "show_invoice_scanner_logo", "show_a4_invoice_logo",
                          "show_thermal_invoice_logo"})
        data[k] = wholeNumber(settings.value(k, Json()));
    data["develop_by_level"] = "Powered by";
    data["develop_by"] = "Quorvel";
    data["develop_by_link"] = "https://www.quorvel.com";
    return Json{{"message", "Data fetched successfully."}, {"data", data}};
}

Json OfflineApi::businessStore(Req& req) {
    // One pharmacy per owner: a second set-up would leave the first business
    // without its owner.
    if (req.businessId != 0) throw ApiError(406, QStringLiteral("This pharmacy is already set up."));
    const auto name = req.s("companyName");
    if (!name) throw ApiError(422, QStringLiteral("The pharmacy name is required."));

    Json picture;
    if (const auto files = req.uploads("pictureUrl"); !files.empty()) picture = saveUpload(*files.front());
    const double opening = req.d("shopOpeningBalance");
    routes::requireWithinLimits(NumberKind::Amount, opening, QStringLiteral("opening cash"));
    // Both balances start from the same figure: opening cash of 5000 gives 5000 in each, and only
    // the remaining balance is meant to differ later.
    const int64_t id = ins("businesses", Json{{"companyName", bodyValue(req, "companyName")},
                                              {"business_category_id", bodyValue(req, "business_category_id")},
                                              {"address", bodyValue(req, "address")},
                                              {"phoneNumber", bodyValue(req, "phoneNumber")},
                                              {"shopOpeningBalance", opening},
                                              {"remainingShopBalance", opening},
                                              {"tax_name", "KRA PIN"},
                                              {"pictureUrl", picture}});
    // Linking the user is what makes this account the owner of the new row; the id exists only
    // after the insert above.
    Json userChanges = {{"business_id", id}, {"phone", bodyValue(req, "phoneNumber")}};
    if (!hasOwnName(req)) userChanges["name"] = bodyValue(req, "companyName");
    upd("users", req.userId, userChanges);
    OfflineSeed::seedNewBusiness(x(), id);
    return Json{{"message", "Business setup completed."}};
}

Json OfflineApi::businessUpdate(Req& req) {
    requireOwner(req, QStringLiteral("change the pharmacy details"));
    must("businesses", req.businessId);

    Json changes = Json::object();
    // Tax fields are handled before the branch below, so they are saved whichever kind of form was
    // sent.
    for (const char* k : {"tax_name", "tax_no"})
        if (req.body.contains(k)) changes[k] = sentOrNull(req, k);
    // The presence of sale_rounding_option marks a settings form. With it, name, category,
    // address, phone and picture are left untouched even if they are in the body.
    if (!req.body.contains("sale_rounding_option")) {
        Json userChanges = Json::object();
        // Name and category change only when a value is given, so they cannot be blanked, unlike
        // address and phone number below.
        if (req.s("companyName")) {
            changes["companyName"] = *req.s("companyName");
            if (!hasOwnName(req)) userChanges["name"] = *req.s("companyName");
        }
        if (req.s("business_category_id")) changes["business_category_id"] = *req.s("business_category_id");
        for (const char* k : {"address", "phoneNumber"})
            if (req.body.contains(k)) changes[k] = sentOrNull(req, k);
        if (req.s("phoneNumber")) userChanges["phone"] = *req.s("phoneNumber");
        if (const auto files = req.uploads("pictureUrl"); !files.empty()) changes["pictureUrl"] = saveUpload(*files.front());
        upd("users", req.userId, userChanges);
    }
    upd("businesses", req.businessId, changes);

    // Starting from the stored settings keeps the keys this request does not mention, since the
    // whole object is saved back.
    Json settings = businessSettings(req.businessId);
    for (const auto& k : kLogoKeys)
        if (const auto files = req.uploads(k); !files.empty()) settings[k] = saveUpload(*files.front());
    for (const auto& k : kSettingKeys)
        if (req.body.contains(k)) settings[k] = req.body[k];
    saveBusinessSettings(req.businessId, settings);

    Json answer = {{"message", "Data saved successfully."}, {"business", must("businesses", req.businessId)}};
    // Settings are laid out beside the business at the top level of the answer, not nested under a
    // key.
    for (const auto& [k, v] : settings.items()) answer[k] = v;
    return answer;
}

Json OfflineApi::businessDelete(Req& req) {
    requireOwner(req, QStringLiteral("delete the pharmacy"));
    // A request without a password is checked as an empty one.
    if (!checkPassword(QString::fromStdString(req.s("password").value_or("")), req.user.value("password", Json())))
        throw ApiError(406, QStringLiteral("The provided password is incorrect."));
    const int64_t b = req.businessId;
    Db& db = x();

    // Files the business's rows name go once the delete is committed.
    std::set<std::string> files;
    // Paths must be read before the rows holding them are deleted.
    collectUploads(db.scalar("SELECT pictureUrl FROM businesses WHERE id=?", {b}), files);
    try {
        const Json settings = businessSettings(b);
        for (const auto& k : kLogoKeys) collectUploads(settings.value(k, Json()), files);
    } catch (const UserError&) {
        // Damaged settings name no files; they go with the rest.
    }
    // Each query selects a single column, so the first value of a row is the image field.
    for (const char* sql : {"SELECT image FROM parties WHERE business_id=?", "SELECT image FROM users WHERE business_id=?",
                            "SELECT images FROM products WHERE business_id=?"})
        for (const Json& r : db.query(sql, {b})) collectUploads(r.begin().value(), files);

    std::vector<Json> userIds;
    // Kept now because the users table is emptied below, and the PIN records are keyed by user id.
    for (const Json& r : db.query("SELECT id FROM users WHERE business_id=?", {b})) userIds.push_back(r["id"]);

    // Tokens and the detail rows below find their business through a parent table, so they must go
    // before users, sales and purchases are emptied.
    db.run("DELETE FROM api_tokens WHERE user_id IN (SELECT id FROM users WHERE business_id=?)", {b});
    // The day sums of the business go whole at the end: their triggers would
    // otherwise move them once for every line deleted.
    dropDaySumsTriggers(db);
    db.run("DELETE FROM sale_details WHERE sale_id IN (SELECT id FROM sales WHERE business_id=?)", {b});
    db.run("DELETE FROM sale_payment_types WHERE sale_id IN (SELECT id FROM sales WHERE business_id=?)", {b});
    db.run("DELETE FROM purchase_details WHERE purchase_id IN (SELECT id FROM purchases WHERE business_id=?)", {b});
    db.run("DELETE FROM purchase_payment_types WHERE purchase_id IN (SELECT id FROM purchases WHERE business_id=?)",
           {b});
    for (const char* t : {"sale_return_details", "sale_returns", "purchase_return_details", "purchase_returns"})
        db.run(std::string("DELETE FROM ") + t + " WHERE business_id=?", {b});
    for (const auto& t : kBusinessTables) db.run("DELETE FROM " + t + " WHERE business_id=?", {b});
    // The column check skips a table that does not carry business_id, where the delete would fail.
    for (const auto& t : kDesktopTables)
        if (cols(t).has("business_id")) db.run("DELETE FROM " + t + " WHERE business_id=?", {b});

    // The business's own settings records, and the manager PINs of its people.
    const std::string id = std::to_string(b);
    for (const char* prefix : {"biz_settings_", "desk_print_", "desk_held_", "loyalty_", "ppb_"})
        db.run("DELETE FROM app_kv WHERE k=?", {prefix + id});
    // Underscore is a LIKE wildcard, hence the escapes. For business 2 the pattern matches
    // desk_x_2 but not desk_x_12. PIN keys are excluded because they end in a user id, and
    // desk_pin_2 may belong to someone in another business.
    db.run("DELETE FROM app_kv WHERE k LIKE 'desk\\_%' ESCAPE '\\' AND k NOT LIKE 'desk\\_pin\\_%' ESCAPE '\\' "
           "AND k LIKE ? ESCAPE '\\'",
           {"%\\_" + id});
    for (const Json& u : userIds) db.run("DELETE FROM app_kv WHERE k=?", {"desk_pin_" + asText(u)});

    db.run("DELETE FROM businesses WHERE id=?", {b});
    // The day sums of its sales, then the triggers that keep the others'.
    for (const std::string& t : daySumsTables()) db.run("DELETE FROM " + t + " WHERE business_id=?", {b});
    ensureDaySums(db);
    // Only now may the log rows of this business go: the log refuses deletes
    // while their business exists.
    db.run("DELETE FROM audit_log WHERE business_id=?", {b});
    // The controlled-drug register likewise refuses deletes while its business exists.
    db.run("DELETE FROM controlled_register WHERE business_id=?", {b});

    // The canonical path resolves links and "..", and is empty when the folder does not exist.
    const QString uploads = QFileInfo(QDir(OfflineDb::dataDir()).filePath(QStringLiteral("uploads"))).canonicalFilePath();
    // The list and folder are captured by value because the callback outlives this call.
    req.afterCommit.push_back([files, uploads] {
        for (const auto& f : files) {
            const QString real = QFileInfo(QDir(OfflineDb::dataDir()).filePath(QString::fromStdString(f))).canonicalFilePath();
            // The added slash keeps a sibling such as uploads_old from passing as the folder
            // itself. A file already gone has an empty real path and is skipped.
            if (!uploads.isEmpty() && real.startsWith(uploads + QLatin1Char('/'))) QFile::remove(real);
        }
    });
    return Json{{"message", "Data deleted successfully."}};
}

} // namespace tillora
