#pragma once

#include "desk/dialogs.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "platform/device_id.h"
#include "platform/prefs.h"
#include "platform/secrets.h"
#include "store/api.h"
#include "store/db.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "support/test_support.h"

#include <QObject>

#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace tillora::test {

// The modal questions, answered from a script: each manager-PIN question
// types the next answer's PINs one by one (stopping at the first accepted
// one) and then cancels. Views listed in `closed` are no longer shown.
class ScriptedDialogs final : public DeskDialogs {
public:
    std::deque<std::vector<QString>> answers;
    std::vector<ManagerPinQuestion> asked;
    std::vector<QString> errors;
    std::set<const QObject*> closed;

    bool shown(const QObject* context) const override { return context && !closed.count(context); }

    bool managerPin(const QObject*, const ManagerPinQuestion& question, const PinAttempt& attempt) override {
        asked.push_back(question);
        if (answers.empty()) return false;
        const std::vector<QString> pins = answers.front();
        answers.pop_front();
        for (const QString& pin : pins) {
            const QString error = attempt(pin);
            if (error.isEmpty()) return true;
            errors.push_back(error);
        }
        return false;
    }
};

// A fresh data folder with the desk's single instances made anew and the
// questions scripted.
class DeskTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Secrets::forgetKey();
        DeskState::reset();
        DeskPerms::reset();
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        DeskDialogs::set(std::move(scripted));
        DeviceId::setSourceForTests(QStringLiteral("win-TEST-DEVICE"));
        // As in the program: the window's connection only reads, and every
        // write commits on the database writer. The fixture seeds its rows
        // through a connection of its own (db()).
        OfflineDb::setReadOnly(true);
    }
    void TearDown() override {
        DeskDialogs::set(nullptr);
        DeskPerms::reset();
        DeskState::reset();
        Api::setClient(nullptr);
        DeviceId::setSourceForTests({});
        Secrets::forgetKey();
        DataFolderTest::TearDown();
    }

    // The test's connection for seeding and checking rows; the program's own
    // (OfflineDb::open()) writes nothing.
    static Db& db() { return seedDb(); }
    static DeskState& state() { return DeskState::instance(); }

    // A business row; its id.
    static int64_t business(const std::string& company = "Afya Chemist") {
        db().run("INSERT INTO businesses (companyName, business_category_id, tax_name) VALUES (?, 1, 'KRA PIN')",
                 {company});
        return db().lastInsertId();
    }
    // A user of the business with a visibility value; its id. Role null
    // when `role` is null.
    static int64_t user(int64_t businessId, const std::string& name, const Json& role, const Json& visibility = Json()) {
        db().run("INSERT INTO users (business_id, email, name, role, password, visibility) VALUES (?, ?, ?, ?, ?, ?)",
                 {businessId ? Json(businessId) : Json(), name + "@afya.ke", name, role,
                  hashPassword("secret1").toStdString(), stored(visibility)});
        return db().lastInsertId();
    }
    // A visibility value as the column keeps it: text as it is, objects as JSON text.
    static Json stored(const Json& visibility) {
        if (visibility.is_null() || visibility.is_string()) return visibility;
        return visibility.dump();
    }
    // Signs the program in as the user by a stored token, and starts the state.
    void signInAndStart(int64_t userId) {
        const std::string token = "tok-" + std::to_string(userId) + "-" + std::to_string(++tokens);
        db().run("INSERT INTO api_tokens (token, user_id, created_at) VALUES (?, ?, ?)",
                 {tokenDigest(token), userId, "2026-03-10 09:00:00"});
        ASSERT_TRUE(SignInToken::save(QString::fromStdString(token)));
        DeskState::reset();
        state().start();
    }

    ScriptedDialogs* dialogs = nullptr;
    int tokens = 0;
    // A view that asks the questions.
    QObject view;
};

} // namespace tillora::test
