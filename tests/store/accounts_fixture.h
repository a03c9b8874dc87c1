/*
 * Drives sign-up and sign-in through Api and reads the outcome straight from the offline database.
 * Signing up or in only answers a token; requests such as the profile run as the account whose
 * token was last stored with use(), so a test switches accounts by storing another one. The owner
 * helper gives the business before it signs in, so that sign-in already counts as set up and
 * leaves an audit row. Thrown refusals are turned into plain text, so a test can compare them like
 * any other value.
 */
#pragma once

// The accounts fixture shared by the sign-in and the password-reset tests.

#include <gtest/gtest.h>

#include "store/api.h"
#include "store/offline_db.h"
#include "platform/prefs.h"
#include "support/test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace tillora::test {

// The refusal's message, or "(accepted)" when the call went through.
inline std::string refusal(const std::function<void()>& call) {
    // Only ApiException becomes text; any other exception passes through and fails the test.
    try {
        call();
    } catch (const ApiException& e) {
        return sstr(e.message());
    }
    return "(accepted)";
}

class AccountsTest : public DataFolderTest {
protected:
    Db& db() { return OfflineDb::open(); }

    static Json signUp(const std::string& email, const std::string& password, const std::string& name = "Amina") {
        return Api::publicPost(QStringLiteral("sign-up"), {{"name", name}, {"email", email}, {"password", password}});
    }
    static Json signInAnswer(const std::string& email, const std::string& password) {
        return Api::publicPost(QStringLiteral("sign-in"), {{"email", email}, {"password", password}});
    }
    static std::string signIn(const std::string& email, const std::string& password) {
        return signInAnswer(email, password)["data"]["token"].get<std::string>();
    }
    static void use(const std::string& token) { Prefs::instance().setString(QStringLiteral("token"), qstr(token)); }

    // A business for the account, as the pharmacy setup would make it.
    int64_t giveBusiness(int64_t userId, const std::string& name = "Afya Chemist") {
        db().run("INSERT INTO businesses (companyName) VALUES (?)", {name});
        const int64_t id = db().lastInsertId();
        db().run("UPDATE users SET business_id=? WHERE id=?", {id, userId});
        return id;
    }
    // An owner with a business, signed in: answers the owner's id.
    int64_t owner(const std::string& email = "owner@afya.ke") {
        const int64_t id = signUp(email, "secret1")["data"]["id"].get<int64_t>();
        giveBusiness(id);
        use(signIn(email, "secret1"));
        return id;
    }
    int64_t users() { return asInt(db().scalar("SELECT COUNT(*) FROM users")); }
    int64_t tokensOf(int64_t userId) {
        return asInt(db().scalar("SELECT COUNT(*) FROM api_tokens WHERE user_id=?", {userId}));
    }
    // The id must belong to an existing row, because the result is dereferenced straight away.
    Json userRow(int64_t id) { return *db().queryOne("SELECT * FROM users WHERE id=?", {id}); }
    std::vector<std::string> auditActions() {
        std::vector<std::string> out;
        for (const Json& r : db().query("SELECT action FROM audit_log ORDER BY id")) out.push_back(asText(r["action"]));
        return out;
    }
};

} // namespace tillora::test
