/*
 * Checks how accounts are stored and used offline: password hashes, sign-up, sign-in, sessions,
 * the profile, password changes and staff. The first tests call the hashing functions directly;
 * the later ones send requests through Api and then compare both the answer and the rows left in
 * users, api_tokens and audit_log. Many of them rely on ids counted from 1 in order of creation,
 * so adding or moving a sign-up shifts the ids used further down. Requests made with a stored
 * token depend on which one was stored last, which is why tokens are kept in variables and swapped
 * back in.
 */
#include <gtest/gtest.h>

#include "platform/device_id.h"
#include "platform/prefs.h"
#include "store/api.h"
#include "store/assets.h"
#include "store/clock.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "store/reset_codes.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sodium.h>

#include <functional>

#include "accounts_fixture.h"

namespace tillora {
namespace {

using test::AccountsTest;
using test::DataFolderTest;
using test::kTestNow;
using test::refusal;

// --- stored passwords and tokens ---

TEST(PasswordHash, pbkdf2_matches_the_published_vector) {
    // PBKDF2-HMAC-SHA256, "password", "salt", 1 iteration, 32 bytes.
    EXPECT_EQ(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "password", "salt", 1, 32).toHex(),
              QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
}

// Repeats the derivation with plain HMAC calls, so the expected value does not come from the
// function under test. A change to the round count, the digest or the way the salt is fed in would
// make stored passwords stop matching, and this test shows it.
TEST(PasswordHash, stored_form_is_salt_text_dollar_and_20000_rounds_over_the_salt_text) {
    const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
    const QString password = QStringLiteral("Dawa-ya-Kikohozi ü");
    // RFC 8018 first block, worked by hand: the salt is the salt's text, not its bytes.
    QByteArray u = QMessageAuthenticationCode::hash(salt.toUtf8() + QByteArray("\0\0\0\1", 4), password.toUtf8(),
                                                    QCryptographicHash::Sha256);
    // The key is the XOR of the outputs of all rounds. One block is enough, as the wanted 32 bytes
    // are exactly one SHA-256 output; the four bytes after the salt are the block number 1.
    QByteArray t = u;
    // Starts at 1 because the hash above was already the first round: 1 + 19999 gives 20000.
    for (int i = 1; i < 20000; ++i) {
        u = QMessageAuthenticationCode::hash(u, password.toUtf8(), QCryptographicHash::Sha256);
        for (int k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    const QString stored = hashPassword(password, salt);
    EXPECT_EQ(stored, salt + QLatin1Char('$') + QString::fromLatin1(t.toBase64()));
    // 24 characters of salt text, the dollar, and 44 characters of Base64 for the 32-byte key.
    EXPECT_EQ(stored.size(), 24 + 1 + 44);
    EXPECT_TRUE(checkPassword(password, sstr(stored)));
    // One trailing blank is enough to fail, so a password is compared as typed, without trimming.
    EXPECT_FALSE(checkPassword(password + QLatin1Char(' '), sstr(stored)));
}

// Without a salt argument each call picks its own, so equal passwords cannot be recognised by
// comparing stored values. Checking has to read the salt back out of the stored text.
TEST(PasswordHash, same_password_twice_gives_two_values_that_both_check) {
    const QString a = hashPassword(QStringLiteral("secret1"));
    const QString b = hashPassword(QStringLiteral("secret1"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), sstr(a)));
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), sstr(b)));
}

// A key derived ahead on another thread is what the next check or hash of
// the same password takes, once; it never makes a wrong password right, and
// a password it was not derived for is derived as before.
TEST(PasswordHash, a_key_derived_ahead_is_taken_once_and_only_for_its_own_password) {
    const QString stored = hashPassword(QStringLiteral("secret1"));
    // Adds both counters so that it does not matter which thread did the work. The counters run on
    // across calls, so the test compares only the growth since a remembered value.
    const auto derivedHere = [] { return passwordDerivations().onUiThread + passwordDerivations().elsewhere; };
    int before = derivedHere();
    derivePasswordAhead(QStringLiteral("secret1"), sstr(stored));
    EXPECT_EQ(derivedHere(), before + 1);
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), sstr(stored)));
    EXPECT_EQ(derivedHere(), before + 1) << "the check took the key derived ahead";
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), sstr(stored)));
    EXPECT_EQ(derivedHere(), before + 2) << "a key derived ahead is taken once";

    before = derivedHere();
    derivePasswordAhead(QStringLiteral("wrong-one"), sstr(stored));
    EXPECT_FALSE(checkPassword(QStringLiteral("wrong-one"), sstr(stored)));
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), sstr(stored)));
    // Two derivations for three calls: one ahead for the wrong password, none for its check, which
    // takes that key, and one for the right password, which must not be answered from a key
    // derived for another.
    EXPECT_EQ(derivedHere(), before + 2);

    // A new hash: its own new salt, and it checks.
    hashPasswordAhead(QStringLiteral("secret99"));
    // Read after the work ahead, so the hash below has to add nothing at all to the count.
    before = derivedHere();
    const QString fresh = hashPassword(QStringLiteral("secret99"));
    EXPECT_EQ(derivedHere(), before);
    // The part before the first dollar is the salt. A hash made ahead must not borrow the salt of
    // an earlier stored value.
    EXPECT_NE(fresh.section(QLatin1Char('$'), 0, 0), stored.section(QLatin1Char('$'), 0, 0));
    EXPECT_TRUE(checkPassword(QStringLiteral("secret99"), sstr(fresh)));
    // The hash made ahead was used up by the first call, so this one draws another salt.
    EXPECT_NE(hashPassword(QStringLiteral("secret99")), fresh);

    // Nothing to derive against: no key kept.
    before = derivedHere();
    derivePasswordAhead(QStringLiteral("secret1"), Json("no-dollar"));
    // The salt is the text before the dollar; without one there is nothing to derive with, and the
    // count stays where it was.
    EXPECT_EQ(derivedHere(), before);
}

TEST(PasswordHash, a_stored_value_without_dollar_matches_nothing) {
    // Pairs every stored value with every typed one, 4 x 3 = 12 checks. Among them are equal pairs
    // such as secret1 with secret1 and empty with empty, which a plain text comparison would
    // accept, as well as null and a number, which must be refused rather than converted.
    for (const Json& stored : {Json("secret1"), Json(""), Json(), Json(12345)})
        for (const char* typed : {"secret1", "", "12345"})
            EXPECT_FALSE(checkPassword(QString::fromLatin1(typed), stored)) << stored.dump() << " / " << typed;
}

TEST_F(AccountsTest, sign_up_answers_a_token_and_keeps_only_digests_and_hashes) {
    // The blanks around the address are deliberate: the answer echoes it exactly as typed, while
    // the row below holds it trimmed with its letter case kept.
    const Json answer = signUp(" Amina@X.ke ", "secret1");
    EXPECT_EQ(answer["message"], "Sign Up completed successfully.");
    const std::string token = answer["token"];
    // 44 characters with padding at the end is the shape Base64 gives 32 bytes.
    EXPECT_EQ(token.size(), 44u);
    EXPECT_EQ(token.back(), '=');
    EXPECT_EQ(answer["data"], (Json{{"id", 1}, {"name", "Amina"}, {"email", " Amina@X.ke "}}));

    const Json row = userRow(1);
    EXPECT_EQ(row["email"], "Amina@X.ke");
    EXPECT_EQ(row["role"], "shop-owner");
    EXPECT_EQ(row["email_verified_at"], kTestNow);
    EXPECT_TRUE(row["business_id"].is_null());
    EXPECT_NE(row["password"], "secret1");
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), row["password"]));

    const Json tokenRow = *db().queryOne("SELECT * FROM api_tokens");
    EXPECT_EQ(tokenRow["token"], tokenDigest(token));
    EXPECT_EQ(tokenRow["user_id"], 1);
    EXPECT_EQ(tokenRow["created_at"], kTestNow);
    // Looking up the token itself finds no row, because the table holds only its digest. The
    // request below still works with the raw token, so the digest has to be computed again when a
    // request comes in.
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM api_tokens WHERE token=?", {token})), 0);

    use(token);
    EXPECT_EQ(Api::get(QStringLiteral("profile"))["data"]["email"], "Amina@X.ke");
}

TEST_F(AccountsTest, sign_up_refuses_bad_input_and_writes_nothing) {
    struct Case {
        FormFields fields;
        std::string message;
    };
    // The text null counts as no address. The last password has 5 characters but 8 bytes in UTF-8,
    // three letters of two bytes and two of one, so it is refused only if the length is counted in
    // characters.
    const std::vector<Case> cases = {
        {{{"name", "A"}, {"password", "secret1"}}, "Please enter a valid email."},
        {{{"email", ""}, {"password", "secret1"}}, "Please enter a valid email."},
        {{{"email", "null"}, {"password", "secret1"}}, "Please enter a valid email."},
        {{{"email", "amina.x.ke"}, {"password", "secret1"}}, "Please enter a valid email."},
        {{{"email", "a@x.ke"}}, "Password must be at least 6 characters."},
        {{{"email", "a@x.ke"}, {"password", "12345"}}, "Password must be at least 6 characters."},
        {{{"email", "a@x.ke"}, {"password", "ñañañ"}}, "Password must be at least 6 characters."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { Api::publicPost(QStringLiteral("sign-up"), c.fields); }), c.message);
    // Counted after all the cases, so a single refused sign-up that left a user or a token behind
    // would show here.
    EXPECT_EQ(users(), 0);
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM api_tokens")), 0);
    // Six characters is the shortest length accepted. The address is the one from the refused
    // cases, which shows that a refusal does not reserve it.
    EXPECT_EQ(signUp("a@x.ke", "123456")["message"], "Sign Up completed successfully.");
}

// An existing address may be signed up again only when its account has neither a business nor a
// password. Either one alone is enough to block it, so each is tried on its own as well as
// together.
TEST_F(AccountsTest, sign_up_takes_over_only_a_bare_account) {
    struct Case {
        const char* name;
        const char* password; // stored password, none when null
        bool business;
        bool takenOver;
    };
    const std::vector<Case> cases = {
        {"no business, no password", nullptr, false, true},
        {"no business, empty password", "", false, true},
        {"no business, a password", "salt$key", false, false},
        {"a business, no password", nullptr, true, false},
        {"a business and a password", "salt$key", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so users and tokens are cleared each time; otherwise the
        // fixed id 7 would collide and the counts below would add up across cases.
        db().run("DELETE FROM users");
        db().run("DELETE FROM api_tokens");
        // The row starts as staff with another name, so that a takeover is visible in both
        // columns. A null password is stored as NULL and an empty one as text, and the two must be
        // treated alike.
        db().run("INSERT INTO users (id, email, name, password, role) VALUES (7, 'Old@X.ke', 'Old', ?, 'staff')",
                 {c.password ? Json(c.password) : Json()});
        db().run("INSERT INTO api_tokens (token, user_id) VALUES ('old-session', 7)");
        if (c.business) giveBusiness(7);

        const std::string got = refusal([] { signUp("  old@x.KE", "secret1", "New Name"); });
        if (c.takenOver) {
            EXPECT_EQ(got, "(accepted)");
            const Json row = userRow(7);
            EXPECT_EQ(row["name"], "New Name");
            EXPECT_EQ(row["role"], "shop-owner");
            EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), row["password"]));
            EXPECT_EQ(users(), 1);
            // The former holder's session is gone; the new one is the only one.
            EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM api_tokens WHERE token='old-session'")), 0);
            EXPECT_EQ(tokensOf(7), 1);
        } else {
            EXPECT_EQ(got, "This email is already exists.");
            EXPECT_EQ(userRow(7)["name"], "Old");
            EXPECT_EQ(users(), 1);
        }
    }
}

// --- sign-in ---

TEST_F(AccountsTest, sign_in_finds_the_account_whatever_the_letter_case_and_blanks) {
    signUp("amina@afya.ke", "secret1");
    for (const char* typed : {"amina@afya.ke", "AMINA@Afya.KE", "  amina@afya.ke\t", "\nAmina@afya.ke "}) {
        const Json answer = signInAnswer(typed, "secret1");
        // The token cannot be known beforehand, so it is copied from the answer itself. Comparing
        // the whole object still fixes all other values and rules out extra keys.
        EXPECT_EQ(answer, (Json{{"message", "User login successfully!"},
                                {"data",
                                 {{"message", "Logged In successfully!"},
                                  {"is_setup", false},
                                  {"token", answer["data"]["token"]}}}}))
            << typed;
    }
    // A wrong password, an unknown address and missing fields all get the same words, so the
    // answer does not tell which addresses have an account.
    const std::string refused = "Invalid email or password!";
    EXPECT_EQ(refusal([] { signIn("amina@afya.ke", "secret2"); }), refused);
    // Blanks are forgiven around the address but not around the password.
    EXPECT_EQ(refusal([] { signIn("amina@afya.ke", " secret1"); }), refused);
    EXPECT_EQ(refusal([] { signIn("nobody@afya.ke", "secret1"); }), refused);
    EXPECT_EQ(refusal([] { Api::publicPost(QStringLiteral("sign-in"), {}); }), refused);
    EXPECT_EQ(refusal([] { Api::publicPost(QStringLiteral("sign-in"), {{"email", "amina@afya.ke"}}); }), refused);
}

TEST_F(AccountsTest, a_stored_password_without_dollar_never_signs_in) {
    // Written directly, because sign-up would store a hash. The three rows cover plain text, empty
    // text and NULL.
    db().run("INSERT INTO users (email, password) VALUES ('a@x.ke', 'secret1'), ('b@x.ke', ''), ('c@x.ke', NULL)");
    // The typed values include the stored text itself, nothing, and the word null, which would
    // match if a NULL column were turned into text before comparing.
    for (const char* email : {"a@x.ke", "b@x.ke", "c@x.ke"})
        for (const char* typed : {"secret1", "", "null"})
            EXPECT_EQ(refusal([&] { signIn(email, typed); }), "Invalid email or password!") << email << typed;
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM api_tokens")), 0);
}

TEST_F(AccountsTest, two_sign_ins_hold_two_tokens_and_sign_out_ends_both) {
    signUp("a@x.ke", "secret1");
    // Sign-up issues a token too; it is removed so that only the two sign-ins below hold one.
    db().run("DELETE FROM api_tokens");
    const std::string first = signIn("a@x.ke", "secret1");
    const std::string second = signIn("a@x.ke", "secret1");
    EXPECT_NE(first, second);
    for (const auto& t : {first, second}) {
        use(t);
        EXPECT_EQ(Api::get(QStringLiteral("profile"))["data"]["id"], 1);
    }
    // Sent with the second token, the last one stored by the loop above. The first stops working
    // as well, so sign-out ends the sessions of the account and not just the one that asked.
    EXPECT_EQ(Api::post(QStringLiteral("sign-out"), Json::object())["message"], "Sign out successfully");
    for (const auto& t : {first, second}) {
        use(t);
        EXPECT_EQ(refusal([] { Api::get(QStringLiteral("profile")); }), "Unauthenticated.");
    }
}

TEST_F(AccountsTest, sign_in_writes_an_activity_row_only_for_an_account_with_a_business) {
    signUp("a@x.ke", "secret1", "Amina");
    EXPECT_EQ(signInAnswer("a@x.ke", "secret1")["data"]["is_setup"], false);
    EXPECT_TRUE(auditActions().empty());

    // From here on the same sign-in answers is_setup true and is recorded; an audit row needs a
    // business to belong to.
    const int64_t business = giveBusiness(1);
    EXPECT_EQ(signInAnswer("a@x.ke", "secret1")["data"]["is_setup"], true);
    // No filter is needed, since the table was empty just before and one sign-in has followed.
    const Json row = *db().queryOne("SELECT business_id, at, user_id, user_name, action, detail FROM audit_log");
    EXPECT_EQ(row, (Json{{"business_id", business},
                         {"at", kTestNow},
                         {"user_id", 1},
                         {"user_name", "Amina"},
                         {"action", "Signed in"},
                         {"detail", ""}}));
    // A refused sign-in leaves no row.
    refusal([] { signIn("a@x.ke", "wrong-one"); });
    EXPECT_EQ(auditActions().size(), 1u);
}

TEST_F(AccountsTest, the_review_account_is_made_once_and_only_from_its_settings) {
    const std::string email = "review@tillora.test";
    const std::string password = "Audit#2026";
    auto businesses = [&] { return asInt(db().scalar("SELECT COUNT(*) FROM businesses")); };
    // The new business is seeded from the catalogue asset: an empty one here.
    const test::SmallCatalogue assets("[]");

    // No settings: nothing is ever made, whatever is typed.
    EXPECT_EQ(refusal([&] { signIn(email, password); }), "Invalid email or password!");
    EXPECT_EQ(users(), 0);

    Prefs::instance().setString(QStringLiteral("review_email_digest"),
                                QStringLiteral("996e2d83e68055f6668d92f34d8177c13f371317330c5a92689be448e57e255c"));
    Prefs::instance().setString(QStringLiteral("review_password_digest"),
                                QStringLiteral("be76fbf35bf5ab5deb3982ceb5a48d8aa05f79d992cc34a967d072fa63d80f46"));
    Prefs::instance().setString(QStringLiteral("review_phone"), QStringLiteral("0712345678"));

    // Each pair is wrong in one part only: the password's letter case, a blank before it, or the
    // address. None of them may create anything.
    for (const auto& [typedEmail, typedPassword] : std::vector<std::pair<std::string, std::string>>{
             {email, "audit#2026"}, {email, " Audit#2026"}, {"other@tillora.test", password}})
        EXPECT_EQ(refusal([&] { signIn(typedEmail, typedPassword); }), "Invalid email or password!")
            << typedEmail << " / " << typedPassword;
    EXPECT_EQ(users(), 0);
    EXPECT_EQ(businesses(), 0);

    // Letter case and blanks around the address are forgiven. The row then holds it in lower case,
    // unlike ordinary sign-up, which keeps the case as typed.
    const Json first = signInAnswer("  Review@Tillora.TEST ", password);
    EXPECT_EQ(first["data"]["is_setup"], true);
    const Json user = userRow(1);
    EXPECT_EQ(user["name"], "Review Pharmacy");
    EXPECT_EQ(user["email"], email);
    EXPECT_EQ(user["role"], "shop-owner");
    EXPECT_EQ(user["phone"], "0712345678");
    EXPECT_TRUE(checkPassword(qstr(password), user["password"]));
    const Json business = *db().queryOne(
        "SELECT id, companyName, business_category_id, address, phoneNumber, shopOpeningBalance, remainingShopBalance, "
        "tax_name FROM businesses");
    // The id is taken from the user row, so this also proves that the account is linked to the
    // business just made.
    EXPECT_EQ(business, (Json{{"id", user["business_id"]},
                              {"companyName", "Review Pharmacy"},
                              {"business_category_id", 1},
                              {"address", "Nairobi"},
                              {"phoneNumber", "0712345678"},
                              {"shopOpeningBalance", 0.0},
                              {"remainingShopBalance", 0.0},
                              {"tax_name", "KRA PIN"}}));

    auto seeded = [&] {
        return asInt(db().scalar("SELECT COUNT(*) FROM payment_types WHERE business_id=?", {user["business_id"]}));
    };
    // Taken after the first sign-in and compared after the second, so seeding again would show as
    // a higher count.
    const int64_t seededOnce = seeded();
    EXPECT_GT(seededOnce, 0);

    signInAnswer(email, password);
    EXPECT_EQ(users(), 1);
    EXPECT_EQ(businesses(), 1);
    EXPECT_EQ(seeded(), seededOnce);
    // One token for each successful sign-in; the refused attempts issued none.
    EXPECT_EQ(tokensOf(1), 2);
    EXPECT_EQ(auditActions(), (std::vector<std::string>{"Signed in", "Signed in"}));
}

// --- profile and password change ---

TEST_F(AccountsTest, profile_reads_without_password_and_with_the_business) {
    signUp("a@x.ke", "secret1");
    use(signIn("a@x.ke", "secret1"));
    Json data = Api::get(QStringLiteral("profile"))["data"];
    EXPECT_FALSE(data.contains("password"));
    EXPECT_TRUE(data["business"].is_null());
    EXPECT_EQ(data["email"], "a@x.ke");

    giveBusiness(1, "Afya Chemist");
    // The whole row is kept as text, so a change to any column by the read would be noticed.
    const std::string before = userRow(1).dump();
    data = Api::get(QStringLiteral("profile"))["data"];
    EXPECT_EQ(data["business"]["companyName"], "Afya Chemist");
    EXPECT_EQ(userRow(1).dump(), before); // a read writes nothing
}

TEST_F(AccountsTest, profile_update_keeps_the_email_sound) {
    // Created first so that it gets id 1; the account under test is id 2.
    signUp("other@x.ke", "secret1", "Other");
    signUp("a@x.ke", "secret1");
    use(signIn("a@x.ke", "secret1"));

    struct Case {
        Json body;
        std::string message;
    };
    // The last case differs from the other account's address in letter case and a blank, so it is
    // refused only if uniqueness ignores both.
    const std::vector<Case> cases = {
        {{{"name", "Amina"}}, "Please enter a valid email."},
        {{{"name", "Amina"}, {"email", "   "}}, "Please enter a valid email."},
        {{{"name", "Amina"}, {"email", "OTHER@x.ke "}}, "The email has already been taken."},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal([&] { Api::put(QStringLiteral("profile"), c.body); }), c.message);
    EXPECT_EQ(userRow(2)["email"], "a@x.ke");

    // Its own address in another letter case is fine; the phone changes only when sent.
    Json answer = Api::put(QStringLiteral("profile"), {{"name", "Amina W"}, {"email", " A@X.ke"}, {"phone", "0722"}});
    EXPECT_EQ(answer,
              (Json{{"message", "Profile updated successfully."},
                    {"data", {{"name", "Amina W"}, {"email", "A@X.ke"}, {"phone", "0722"}, {"image", nullptr}}}}));
    // Leaving out the name answers null for it, while the phone left out keeps 0722. A caller that
    // wants to keep the name has to send it each time.
    answer = Api::put(QStringLiteral("profile"), {{"email", "a@x.ke"}});
    EXPECT_EQ(answer["data"], (Json{{"name", nullptr}, {"email", "a@x.ke"}, {"phone", "0722"}, {"image", nullptr}}));

    // A file named "image" is saved under uploads and its path stored.
    HttpRequest r;
    // Built by hand because this request carries a file. Api::headers supplies the headers, and
    // since no method override is sent, the profile must accept a multipart POST as well as a PUT.
    r.method = "POST";
    r.url = Api::u(QStringLiteral("profile"));
    r.headers = Api::headers();
    r.multipart = true;
    r.fields = {{"name", "Amina"}, {"email", "a@x.ke"}};
    r.files = {{"image", "me.png", QByteArray("png-bytes")}};
    const Json withImage = Api::decode(Api::client().send(r))["data"];
    const std::string path = withImage["image"];
    EXPECT_TRUE(qstr(path).startsWith(QStringLiteral("uploads/")));
    // The stored path is relative to the data folder, so it has to be joined with it before the
    // file can be opened.
    QFile saved(QDir(OfflineDb::dataDir()).filePath(qstr(path)));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("png-bytes"));
}

TEST_F(AccountsTest, change_password_checks_the_current_one_and_ends_other_sessions) {
    const int64_t id = owner("a@x.ke");
    const std::string current = Prefs::instance().getString(QStringLiteral("token")).toStdString();
    // A second session for the same account. It is only returned, not stored, and is used at the
    // end to show that it has been closed.
    const std::string elsewhere = signIn("a@x.ke", "secret1");
    use(current);

    struct Case {
        Json body;
        std::string message;
    };
    // A missing current password is treated like a wrong one, and a missing new password like one
    // that is too short.
    const std::vector<Case> cases = {
        {{{"current_password", "wrong-1"}, {"password", "secret2"}},
         "Current password does not match with old password."},
        {{{"password", "secret2"}}, "Current password does not match with old password."},
        {{{"current_password", "secret1"}}, "Password must be at least 6 characters."},
        {{{"current_password", "secret1"}, {"password", "12345"}}, "Password must be at least 6 characters."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { Api::post(QStringLiteral("change-password"), c.body); }), c.message);
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), userRow(id)["password"]));

    // The confirmation does not match the new password and the change still succeeds, so comparing
    // the two is left to the caller.
    EXPECT_EQ(Api::post(QStringLiteral("change-password"),
                        {{"current_password", "secret1"}, {"password", "secret2"}, {"password_confirmation", "x"}}),
              (Json{{"message", "Password changed successfully."}}));
    EXPECT_EQ(refusal([] { signIn("a@x.ke", "secret1"); }), "Invalid email or password!");
    EXPECT_EQ(Api::get(QStringLiteral("profile"))["data"]["id"], id); // the caller stays signed in
    EXPECT_EQ(refusal([] { Api::get(QStringLiteral("change-password")); }), "This feature is not available offline.");
    // The refused sign-in above writes no row, which is why the password change is still the last
    // entry.
    EXPECT_EQ(auditActions().back(), "Added password");
    use(elsewhere);
    EXPECT_EQ(refusal([] { Api::get(QStringLiteral("profile")); }), "Unauthenticated.");
}

// --- staff accounts ---

TEST_F(AccountsTest, owner_makes_lists_and_deletes_staff_and_deletion_ends_their_sessions) {
    const int64_t ownerId = owner();
    // The two-character password is accepted: the minimum of six at sign-up does not apply to
    // staff made by an owner. The address is trimmed before it is stored and answered.
    const Json made = Api::post(QStringLiteral("users"), {{"name", "Baraka"},
                                                          {"email", " baraka@afya.ke"},
                                                          {"password", "pw"},
                                                          {"visibility", {{"sales", true}}}});
    EXPECT_EQ(made, (Json{{"message", "Data saved successfully."},
                          {"data",
                           {{"id", 2},
                            {"name", "Baraka"},
                            {"email", "baraka@afya.ke"},
                            {"role", "staff"},
                            {"visibility", {{"sales", true}}}}}}));
    Api::post(QStringLiteral("users"), {{"name", "Chebet"}, {"email", "chebet@afya.ke"}, {"password", "pw2"}});
    EXPECT_EQ(asInt(userRow(2)["business_id"]), asInt(userRow(ownerId)["business_id"]));

    const Json list = Api::get(QStringLiteral("users"))["data"];
    // Three accounts exist, but the owner is not listed, which leaves two.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "Chebet"); // newest first
    EXPECT_EQ(list[1]["visibility"], (Json{{"sales", true}}));
    for (const Json& row : list) {
        EXPECT_FALSE(row.contains("password"));
        EXPECT_NE(row["id"], ownerId);
    }

    // Kept so that the owner can be restored after acting as staff. Signing in as staff does not
    // replace the stored token, so the deletion below is still sent by the owner.
    const std::string ownerToken = Prefs::instance().getString(QStringLiteral("token")).toStdString();
    const std::string staffToken = signIn("baraka@afya.ke", "pw");
    EXPECT_EQ(Api::del(QStringLiteral("users/2")), (Json{{"message", "Data deleted successfully."}}));
    EXPECT_EQ(users(), 2);
    use(staffToken);
    EXPECT_EQ(refusal([] { Api::get(QStringLiteral("profile")); }), "Unauthenticated.");
    use(ownerToken);
    // The owner's own sign-in comes first, because the fixture gives the business before signing
    // in. The refused profile request adds nothing.
    EXPECT_EQ(auditActions(), (std::vector<std::string>{"Signed in", "Added staff member", "Added staff member",
                                                        "Signed in", "Deleted staff member"}));
    EXPECT_EQ(asText(db().scalar("SELECT detail FROM audit_log WHERE action='Deleted staff member'")), "record 2");
    EXPECT_EQ(test::DataFolderTest::integrity(db()), "ok");
}

TEST_F(AccountsTest, staff_writes_are_the_owners_and_stay_inside_the_pharmacy) {
    // The order fixes the ids used in the paths below: 1 and 2 are the other pharmacy's owner and
    // staff, 3 and 4 are this one's.
    owner("other@shop.ke"); // another pharmacy with its own staff member (id 2)
    Api::post(QStringLiteral("users"), {{"name", "Theirs"}, {"email", "theirs@shop.ke"}, {"password", "pw"}});
    const int64_t ownerId = owner();
    Api::post(QStringLiteral("users"), {{"name", "Baraka"}, {"email", "baraka@afya.ke"}, {"password", "pw"}});
    // Stops the test at once if the numbering differs, since users/3 and users/4 would then point
    // at the wrong accounts.
    ASSERT_EQ(ownerId, 3);

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const std::string taken = "The email has already been taken.";
    // An account of another pharmacy gets the same answer as one that does not exist, so ids
    // elsewhere are not given away. Addresses, however, are unique across all pharmacies. An id
    // that is not a whole number gets a different message, Not found.
    const std::vector<Case> cases = {
        {"missing email", [] { Api::post(QStringLiteral("users"), {{"password", "pw"}}); },
         "Email and password are required."},
        {"blank email", [] { Api::post(QStringLiteral("users"), {{"email", "  "}, {"password", "pw"}}); },
         "Email and password are required."},
        {"missing password", [] { Api::post(QStringLiteral("users"), {{"email", "new@afya.ke"}}); },
         "Email and password are required."},
        {"email of another pharmacy",
         [] { Api::post(QStringLiteral("users"), {{"email", "THEIRS@shop.ke"}, {"password", "pw"}}); }, taken},
        {"change the owner", [] { Api::put(QStringLiteral("users/3"), {{"email", "x@afya.ke"}}); },
         "Record not found."},
        {"delete the owner", [] { Api::del(QStringLiteral("users/3")); }, "Record not found."},
        {"change staff of another pharmacy", [] { Api::put(QStringLiteral("users/2"), {{"email", "x@afya.ke"}}); },
         "Record not found."},
        {"delete staff of another pharmacy", [] { Api::del(QStringLiteral("users/2")); }, "Record not found."},
        {"no such account", [] { Api::del(QStringLiteral("users/99")); }, "Record not found."},
        {"no whole-number id", [] { Api::put(QStringLiteral("users/abc"), {{"email", "x@afya.ke"}}); }, "Not found."},
        {"blank the email", [] { Api::put(QStringLiteral("users/4"), {{"name", "B"}, {"email", " "}}); },
         "Please enter a valid email."},
        {"take another's email", [] { Api::put(QStringLiteral("users/4"), {{"email", "Owner@afya.ke"}}); }, taken},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.call), c.message) << c.name;
    EXPECT_EQ(users(), 4);
    EXPECT_EQ(userRow(2)["email"], "theirs@shop.ke");

    // A PUT writes only name, email, password and visibility.
    signIn("baraka@afya.ke", "pw");
    // The role and the business are sent on purpose and must be ignored, or a request could turn
    // staff into an owner or move them to business 1, which is the other pharmacy's.
    EXPECT_EQ(Api::put(QStringLiteral("users/4"), {{"name", "Baraka O"},
                                                   {"email", "baraka@afya.ke"},
                                                   {"role", "shop-owner"},
                                                   {"business_id", 1},
                                                   {"password", "newpw"}}),
              (Json{{"message", "Data saved successfully."}}));
    const Json staff = userRow(4);
    EXPECT_EQ(staff["name"], "Baraka O");
    EXPECT_EQ(staff["role"], "staff");
    EXPECT_EQ(asInt(staff["business_id"]), asInt(userRow(3)["business_id"]));
    EXPECT_TRUE(checkPassword(QStringLiteral("newpw"), staff["password"]));
    // The sign-in just before the PUT gave this account a session, so zero means that the change
    // removed it.
    EXPECT_EQ(tokensOf(4), 0); // the new password ended the staff member's session

    // Staff may list but not manage.
    use(signIn("baraka@afya.ke", "newpw"));
    EXPECT_EQ(Api::get(QStringLiteral("users"))["data"].size(), 1u);
    const std::string ownerOnly = "Only the pharmacy owner can manage staff accounts.";
    EXPECT_EQ(refusal([] { Api::post(QStringLiteral("users"), {{"email", "n@afya.ke"}, {"password", "pw"}}); }),
              ownerOnly);
    EXPECT_EQ(refusal([] { Api::del(QStringLiteral("users/4")); }), ownerOnly);

    // An owner without a pharmacy makes no staff.
    signUp("fresh@x.ke", "secret1");
    use(signIn("fresh@x.ke", "secret1"));
    // This account does have the owner's role, so it passes that check and is stopped by the
    // missing business. Listing is not refused but answers an empty list.
    EXPECT_EQ(refusal([] { Api::post(QStringLiteral("users"), {{"email", "n@x.ke"}, {"password", "pw"}}); }),
              "Please set up your pharmacy before managing staff accounts.");
    EXPECT_TRUE(Api::get(QStringLiteral("users"))["data"].empty());
    // The four accounts from before plus the fresh owner; none of the refused requests added one.
    EXPECT_EQ(users(), 5);
}

} // namespace
} // namespace tillora
