// Accounts, sign-in and tokens: sign-up, sign-in (with the review account),
// the offline password reset, the profile, the password change and the staff
// accounts of a pharmacy.
#include "store/offline_api.h"

#include "platform/prefs.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_seed.h"
#include "store/passwords.h"
#include "store/reset_codes.h"

#include <QCryptographicHash>

namespace tillora {

namespace {

// reviewHash puts this in front of the text it digests, so the two digests in the settings must
// have been made with the same characters. Any change here stops the configured pair from
// matching.
constexpr char kReviewPrefix[] = "qarvel:auditor~k";
// sizeof counts the closing null byte too, hence the minus one. An edit that keeps the length
// passes this check and still changes the digests.
static_assert(sizeof(kReviewPrefix) - 1 == 16, "the review prefix is 16 characters");

// Counted in code points through length(). The message in requireLength spells the number out, so
// the two change together.
constexpr int kMinPassword = 6;

// A missing field and an empty one become the same thing here, so one emptiness or length test
// covers both.
std::string orEmpty(const std::optional<std::string>& v) { return v ? *v : std::string(); }
// A missing field is stored as null instead of as empty text.
Json orNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }
// Characters, not bytes or UTF-16 units.
qsizetype length(const std::string& s) { return qstr(s).toUcs4().size(); }

// The letter case the database ignores when it matches e-mails (SQLite's
// LOWER folds A to Z only), so a stored e-mail is always found again.
std::string foldEmail(const std::string& email) {
    std::string out = trimmed(email);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool hasBusiness(const Json& user) { return asInt(user.value("business_id", Json())) != 0; }
bool hasPassword(const Json& user) { return !asText(user.value("password", Json())).empty(); }
// An owner is any account whose role is set and is not "staff"; an account
// without a role counts as staff, as the desk's session does.
bool isOwner(const Json& user) {
    const std::string role = asText(user.value("role", Json()));
    return !role.empty() && role != "staff";
}

// Takes the row by value, so stripping req.user for an answer leaves the request's own copy whole.
// The object test comes first because erasing by key throws on any other kind of JSON value.
Json withoutPassword(Json row) {
    if (row.is_object()) row.erase("password");
    return row;
}

std::string hashed(const std::string& password) { return sstr(hashPassword(qstr(password))); }

// An absent password arrives as empty text, has length 0 and is refused like a short one. signUp
// relies on this before it dereferences its optional password.
void requireLength(const std::string& password) {
    if (length(password) < kMinPassword) throw ApiError(422, QStringLiteral("Password must be at least 6 characters."));
}

// Whether an account other than `exceptId` already uses the e-mail.
bool emailTaken(OfflineApi& api, const std::string& email, int64_t exceptId) {
    // Leaving out exceptId lets an account be saved again with its own unchanged e-mail. Used for
    // updates; new accounts are checked through userByEmail, which has no id to leave out.
    return api.count("SELECT COUNT(*) FROM users WHERE LOWER(email)=LOWER(?) AND id<>?", {trimmed(email), exceptId}) >
           0;
}

void endTokens(Db& x, int64_t userId) { x.run("DELETE FROM api_tokens WHERE user_id=?", {userId}); }

} // namespace

// --- helpers ---

std::string OfflineApi::newToken(int64_t userId) {
    // Only the digest is stored: a copy of the database file hands out no sessions.
    const std::string token = newTokenText();
    // Since the column holds digests, a session can only be singled out by digest, which is how
    // changePassword spares the current one.
    x().run("INSERT INTO api_tokens (token, user_id, created_at) VALUES (?, ?, ?)",
            {tokenDigest(token), userId, stamp()});
    // The plain token leaves here once and can't be read back from the table, so the caller must
    // pass it on in its answer.
    return token;
}

// If several rows differ only in letter case, the lowest id wins, so repeated lookups settle on
// the same account. The row still carries the password hash, which signIn and signUp need; strip
// it before sending the row out.
std::optional<Json> OfflineApi::userByEmail(const std::string& email) {
    auto row = x().queryOne("SELECT * FROM users WHERE LOWER(email)=LOWER(?) ORDER BY id LIMIT 1", {trimmed(email)});
    if (!row) return std::nullopt;
    return hydrate("users", std::move(*row));
}

std::string OfflineApi::reviewHash(const std::string& text) {
    const QByteArray data = QByteArray(kReviewPrefix) + QByteArray::fromStdString(text);
    // toHex gives lower-case digits, 64 of them for SHA-256, so whatever is compared with this
    // must be lower case too.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
}

bool OfflineApi::isReviewSignIn(const std::string& email, const std::string& password) {
    // The expected digests are settings of this installation; without them no
    // review account is ever made.
    Prefs& prefs = Prefs::instance();
    // Trimming and lowering let a digest entered with capitals or a stray space still equal the
    // output of reviewHash.
    const std::string emailDigest = sstr(prefs.getString(QStringLiteral("review_email_digest")).trimmed().toLower());
    const std::string passwordDigest =
        sstr(prefs.getString(QStringLiteral("review_password_digest")).trimmed().toLower());
    if (emailDigest.empty() || passwordDigest.empty()) return false;
    // The e-mail is folded before hashing, so its configured digest must come from the trimmed,
    // lower-case address. The password is hashed exactly as typed.
    return reviewHash(foldEmail(email)) == emailDigest && reviewHash(password) == passwordDigest;
}

// Reached from signIn only when no account has the e-mail, so the first matching sign-in builds
// the account and later ones find it stored.
std::optional<Json> OfflineApi::createReviewAccount(const std::string& email, const std::string& password) {
    if (!isReviewSignIn(email, password)) return std::nullopt;
    const std::string address = foldEmail(email);
    Prefs& prefs = Prefs::instance();

    const QString phoneText = prefs.getString(QStringLiteral("review_phone")).trimmed();
    // A blank setting becomes null, and the same value goes to both the pharmacy and the user.
    const Json phone = phoneText.isEmpty() ? Json() : Json(sstr(phoneText));
    const int64_t userId = ins("users", Json{{"name", "Review Pharmacy"},
                                             {"email", address},
                                             {"password", hashed(password)},
                                             {"role", "shop-owner"},
                                             {"email_verified_at", stamp()}});
    const int64_t businessId = ins("businesses", Json{{"companyName", "Review Pharmacy"},
                                                      {"business_category_id", 1},
                                                      {"address", "Nairobi"},
                                                      {"phoneNumber", phone},
                                                      {"shopOpeningBalance", 0},
                                                      {"remainingShopBalance", 0},
                                                      {"tax_name", "KRA PIN"}});
    // The user is inserted before the pharmacy exists, so the link is written afterwards. Without
    // it hasBusiness would be false and signIn would report the account as not set up.
    upd("users", userId, Json{{"business_id", businessId}, {"phone", phone}});
    OfflineSeed::seedNewBusiness(x(), businessId);
    // Read again so that the caller gets the linked business_id and the stored hash, which signIn
    // then checks like any other account's.
    return userByEmail(email);
}

// --- routes ---

Json OfflineApi::signUp(Req& req) {
    const auto email = req.s("email");
    if (!email || email->find('@') == std::string::npos)
        throw ApiError(422, QStringLiteral("Please enter a valid email."));
    // Kept optional here; once requireLength has passed, it surely holds a value.
    const auto password = req.s("password");
    requireLength(orEmpty(password));

    // An account that has a business or a password belongs to someone: only a
    // bare account (no business, no password) may be taken over.
    const auto existing = userByEmail(*email);
    if (existing && (hasBusiness(*existing) || hasPassword(*existing)))
        throw ApiError(406, QStringLiteral("This email is already exists."));

    // One row serves both the insert and the take-over, so a bare account that is taken over also
    // gets the owner role. No business_id is set, so hasBusiness stays false after sign-up.
    const Json row = {{"name", orNull(req.s("name"))},
                      {"email", trimmed(*email)},
                      {"password", hashed(*password)},
                      {"role", "shop-owner"},
                      {"email_verified_at", stamp()}};
    int64_t id = 0;
    if (existing) {
        id = asInt((*existing)["id"]);
        upd("users", id, row);
        // Sessions of the account's former holder end with the take-over.
        endTokens(x(), id);
    } else {
        id = ins("users", row);
    }
    // The new token is made after endTokens has run; made earlier, a take-over would delete it
    // with the old ones.
    return Json{{"message", "Sign Up completed successfully."},
                {"token", newToken(id)},
                {"data", {{"id", id}, {"name", orNull(req.s("name"))}, {"email", *email}}}};
}

Json OfflineApi::signIn(Req& req) {
    const std::string email = orEmpty(req.s("email"));
    const std::string password = orEmpty(req.s("password"));
    auto user = userByEmail(email);
    // Tried only when the lookup found nothing, so a stored account is never replaced by the
    // review account.
    if (!user) user = createReviewAccount(email, password);
    // A wrong password and an unknown e-mail answer alike.
    if (!user || !checkPassword(qstr(password), user->value("password", Json())))
        throw ApiError(404, QStringLiteral("Invalid email or password!"));

    const int64_t id = asInt((*user)["id"]);
    // The audit log is kept per pharmacy, so an account without one signs in unlogged, and the
    // answer's is_setup tells the client so.
    const bool setUp = hasBusiness(*user);
    if (setUp)
        x().run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail, till) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {(*user)["business_id"], stamp(), id, user->value("name", Json()), "Signed in", "", req.tillValue()});
    // Signing in adds a token and leaves the earlier ones, so an account can be signed in on
    // several devices at once.
    return Json{{"message", "User login successfully!"},
                {"data", {{"message", "Logged In successfully!"}, {"is_setup", setUp}, {"token", newToken(id)}}}};
}

Json OfflineApi::offlineReset(Req& req) {
    const std::string email = orEmpty(req.s("email"));
    const auto user = userByEmail(email);
    if (!user) throw ApiError(404, QStringLiteral("No account with that email on this device."));
    const std::string password = orEmpty(req.s("password"));
    requireLength(password);

    // The code is checked last, once the account is known to exist and the new password is long
    // enough.
    const ResetCodes::Verdict verdict = ResetCodes::check(qstr(orEmpty(req.s("code"))), qstr(email));
    if (!verdict.accepted) throw ApiError(406, verdict.message);

    const int64_t id = asInt((*user)["id"]);
    upd("users", id, Json{{"password", hashed(password)}});
    // Whoever held a session of the account before the reset holds it no more.
    endTokens(x(), id);
    // No token is returned: with the old sessions gone, the user signs in again with the new
    // password.
    return Json{{"message", "Your password has been changed!"}};
}

Json OfflineApi::profile(Req& req) {
    if (req.method == "GET") {
        Json data = withoutPassword(req.user);
        // A businessId of 0 means no pharmacy yet, so the lookup is skipped and the answer carries
        // a null business.
        const auto business = req.businessId ? one("businesses", req.businessId) : std::nullopt;
        data["business"] = business ? *business : Json();
        return Json{{"message", "Data fetched successfully."}, {"data", std::move(data)}};
    }

    const std::string email = trimmed(orEmpty(req.s("email")));
    if (email.empty()) throw ApiError(422, QStringLiteral("Please enter a valid email."));
    if (emailTaken(*this, email, req.userId)) throw ApiError(422, QStringLiteral("The email has already been taken."));

    // A missing name is written as null, whereas a missing phone or image is left out of the
    // update and keeps its stored value.
    Json values = {{"name", orNull(req.s("name"))}, {"email", email}};
    if (auto phone = req.s("phone")) values["phone"] = *phone;
    const Upload* image = nullptr;
    // The loop runs to the end, so if several uploads are named "image", the last one is used.
    for (const auto& [field, upload] : req.files)
        if (field == "image") image = &upload;
    if (image) values["image"] = saveUpload(*image);
    upd("users", req.userId, values);

    // Read back so the answer shows what is stored, including a phone or image this request didn't
    // send.
    const Json row = must("users", req.userId);
    return Json{{"message", "Profile updated successfully."},
                {"data",
                 {{"name", row.value("name", Json())},
                  {"email", row.value("email", Json())},
                  {"phone", row.value("phone", Json())},
                  {"image", row.value("image", Json())}}}};
}

Json OfflineApi::changePassword(Req& req) {
    // The hash is taken from the table instead of from req.user, so the current password is
    // compared with what is stored now.
    const Json row = must("users", req.userId);
    if (!checkPassword(qstr(orEmpty(req.s("current_password"))), row.value("password", Json())))
        throw ApiError(422, QStringLiteral("Current password does not match with old password."));
    const std::string password = orEmpty(req.s("password"));
    requireLength(password);
    upd("users", req.userId, Json{{"password", hashed(password)}});

    // Every other sign-in of the user ends; the one making the change stays.
    x().run("DELETE FROM api_tokens WHERE user_id=? AND token<>?", {req.userId, req.tokenDigest});
    return Json{{"message", "Password changed successfully."}};
}

Json OfflineApi::users(Req& req) {
    if (req.method == "GET") {
        auto rows =
            all("users", "SELECT * FROM users WHERE business_id=? AND role='staff' ORDER BY id DESC", {req.businessId});
        // The rows come from SELECT *, so each hash is removed before the list goes out.
        for (Json& r : rows) r = withoutPassword(std::move(r));
        return Json{{"message", "Data fetched successfully."}, {"data", Json(std::move(rows))}};
    }

    // Staff accounts are the owner's to make, change and remove, and only
    // within the owner's own pharmacy.
    if (!isOwner(req.user)) throw ApiError(406, QStringLiteral("Only the pharmacy owner can manage staff accounts."));
    if (req.businessId == 0)
        throw ApiError(406, QStringLiteral("Please set up your pharmacy before managing staff accounts."));
    // Absent becomes null, and PUT writes it as such, so an update without visibility clears the
    // stored one.
    const Json visibility = req.body.contains("visibility") ? req.body["visibility"] : Json();

    if (req.method == "POST") {
        const std::string email = trimmed(orEmpty(req.s("email")));
        const auto password = req.s("password");
        if (email.empty() || !password) throw ApiError(422, QStringLiteral("Email and password are required."));
        if (userByEmail(email)) throw ApiError(422, QStringLiteral("The email has already been taken."));
        // Role and pharmacy are set from the code and the session, not the request body, so the
        // new account is always staff of the caller's own pharmacy.
        const int64_t id = ins("users", Json{{"role", "staff"},
                                             {"name", orNull(req.s("name"))},
                                             {"email", email},
                                             {"password", hashed(*password)},
                                             {"business_id", req.businessId},
                                             {"visibility", visibility}});
        const Json row = must("users", id);
        Json data = Json::object();
        // The answer is built from named keys, so the hash and any column added later stay out of
        // it.
        for (const char* key : {"id", "name", "email", "role", "visibility"}) data[key] = row.value(key, Json());
        return Json{{"message", "Data saved successfully."}, {"data", std::move(data)}};
    }

    const int64_t id = req.idInt();
    const auto target = one("users", id);
    // Guards both the update and the removal. An unknown id, an owner's account and another
    // pharmacy's staff all get the same 404, which doesn't tell the caller which it was.
    if (!target || asText(target->value("role", Json())) != "staff" ||
        asInt(target->value("business_id", Json())) != req.businessId)
        throw ApiError(404, QStringLiteral("Record not found."));

    if (req.method == "PUT") {
        const std::string email = trimmed(orEmpty(req.s("email")));
        if (email.empty()) throw ApiError(422, QStringLiteral("Please enter a valid email."));
        if (emailTaken(*this, email, id)) throw ApiError(422, QStringLiteral("The email has already been taken."));
        // Only these columns: a staff account keeps its role and its pharmacy.
        Json values = {{"name", orNull(req.s("name"))}, {"email", email}, {"visibility", visibility}};
        const auto password = req.s("password");
        // Without a password in the request, the stored hash and the account's sign-ins stay as
        // they are.
        if (password) values["password"] = hashed(*password);
        upd("users", id, values);
        // A new password ends the account's sign-ins.
        if (password) endTokens(x(), id);
        return Json{{"message", "Data saved successfully."}};
    }

    // Any method other than GET, POST and PUT arrives here as a removal. Tokens go before the user
    // row, so none is left pointing to an account that is gone.
    endTokens(x(), id);
    x().run("DELETE FROM users WHERE id=?", {id});
    return Json{{"message", "Data deleted successfully."}};
}

} // namespace tillora
