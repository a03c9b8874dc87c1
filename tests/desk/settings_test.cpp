/*
 * Checks the settings kept as JSON text in app_kv, one row for each section and business, and the
 * guarded write that pairs a change with its audit row. The tests start from a signed-in shop
 * owner, because settings and writes alike take their business from the current session. Test rows
 * go in and out through db(), while a guarded write runs its body on another thread and
 * connection, then raises the tick counted here. A refused or failed write has to leave no row, no
 * audit entry and no tick.
 */
#include "desk/guard.h"
#include "desk/settings.h"
#include "fixture.h"
#include "platform/secrets.h"
#include "store/passwords.h"
#include "store/errors.h"

#include <QThread>

#include <stdexcept>

namespace tillora {
namespace {

using test::DeskTest;

class DeskSettingsTest : public DeskTest {
protected:
    // The order matters: the user needs a business id, and the sign-in needs the user. The tick
    // counter is connected last, so anything the first sign-in raises is not counted.
    void SetUp() override {
        DeskTest::SetUp();
        businessId = business();
        ownerId = user(businessId, "Amina", "shop-owner");
        signInAndStart(ownerId);
        QObject::connect(&state(), &DeskState::dataTickChanged, [this](int) { ++ticks; });
    }
    // Counts the rows of all businesses, so 0 means that nobody was audited, not just this owner.
    static int64_t auditRows() { return asInt(db().scalar("SELECT COUNT(*) FROM audit_log")); }
    static std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> names;
        for (const Json& row : db().query("PRAGMA table_info(" + table + ")")) names.push_back(asText(row["name"]));
        return names;
    }

    int64_t businessId = 0;
    int64_t ownerId = 0;
    // Ticks since SetUp, never set back within a test: compare with an earlier value when a test
    // writes more than once.
    int ticks = 0;
};

TEST_F(DeskSettingsTest, sections_live_per_business_under_their_key) {
    EXPECT_EQ(DeskSettings::key("etims"), "desk_etims_" + std::to_string(businessId));
    // An unset section reads as an empty object through map, as the given fallback through get,
    // and as null when get has no fallback.
    EXPECT_EQ(DeskSettings::map("etims"), Json::object());
    EXPECT_EQ(DeskSettings::get("promos", Json::array()), Json::array());
    EXPECT_EQ(DeskSettings::get("promos"), Json());

    DeskSettings::set("etims", {{"pin", "P051234567X"}, {"on", true}});
    DeskSettings::set("promos", Json::array({{{"name", "Flu season"}, {"percent", 5}}}));
    EXPECT_EQ(DeskSettings::map("etims"), (Json{{"pin", "P051234567X"}, {"on", true}}));
    EXPECT_EQ(DeskSettings::get("promos", Json::array())[0]["name"], "Flu season");
    EXPECT_EQ(DeskSettings::map("promos"), Json::object()); // a list is no map
    // The stored text keeps pin before on, the order they were given in, not alphabetical order.
    EXPECT_EQ(asText(db().scalar("SELECT v FROM app_kv WHERE k = ?", {DeskSettings::key("etims")})),
              R"({"pin":"P051234567X","on":true})");
    // Setting a section is no guarded write: it raises no tick and leaves no audit row by itself.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(auditRows(), 0);

    // Another business on this computer keeps its own row of the same section.
    const int64_t other = business("Baraka Pharmacy");
    // The business in the key comes from the session, so signing in as the other owner is enough
    // to switch rows.
    signInAndStart(user(other, "Baraka", "shop-owner"));
    EXPECT_EQ(DeskSettings::map("etims"), Json::object());
    DeskSettings::set("etims", {{"pin", "P059999999Z"}});
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM app_kv WHERE k LIKE 'desk_etims_%'")), 2);
    signInAndStart(ownerId);
    EXPECT_EQ(DeskSettings::map("etims")["pin"], "P051234567X");
}

TEST_F(DeskSettingsTest, an_unreadable_section_reads_as_the_fallback_until_written) {
    for (const Json& bad : {Json("{not json"), Json("[1,"), Json("")}) {
        // Each bad text replaces the one before under the same key, so every turn reads exactly
        // one damaged row. The value is bound as text and not parsed on the way in.
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {DeskSettings::key("sms"), bad});
        EXPECT_EQ(DeskSettings::get("sms", "fallback"), "fallback") << bad.dump();
        EXPECT_EQ(DeskSettings::map("sms"), Json::object()) << bad.dump();
    }
    // A write has to work over the unreadable row left by the loop, or a damaged section could
    // never be repaired.
    DeskSettings::set("sms", {{"key", "k1"}});
    EXPECT_EQ(DeskSettings::map("sms"), (Json{{"key", "k1"}}));
}

TEST_F(DeskSettingsTest, without_a_session_settings_and_guarded_writes_refuse_and_touch_nothing) {
    state().signOut();
    // Counted after signing out, so only the refused calls could change it.
    const int64_t kvRows = asInt(db().scalar("SELECT COUNT(*) FROM app_kv"));
    bool ran = false;
    const std::vector<std::function<void()>> calls = {
        [] { DeskSettings::get("etims"); },
        [] { DeskSettings::map("etims"); },
        [] { DeskSettings::set("etims", Json::object()); },
        [&] { guardedWrite("Changed medicine", "x", [&](Db&) { ran = true; }); },
    };
    // Caught by hand to compare the message; an exception of another type would escape and fail
    // the test.
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), "Not signed in");
        }
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM app_kv")), kvRows);
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(DeskSettingsTest, the_desk_tables_are_made_once_and_left_alone) {
    EXPECT_EQ(columns("rx_scans"), (std::vector<std::string>{"id", "business_id", "rx_id", "party_id", "patient", "note",
                                                              "path", "created_by", "created_at"}));
    EXPECT_EQ(columns("etims_queue"),
              (std::vector<std::string>{"id", "business_id", "sale_id", "invoice", "status", "attempts", "last_error",
                                        "receipt_no", "signature", "internal_data", "sdc_id", "sdc_time", "created_at",
                                        "sent_at", "request"}));
    EXPECT_EQ(columns("sms_log"), (std::vector<std::string>{"id", "business_id", "phone", "name", "message", "status",
                                                             "response", "sent_by", "created_at"}));
    EXPECT_EQ(columns("mpesa_stk"), (std::vector<std::string>{"id", "business_id", "checkout_id", "phone", "amount",
                                                               "status", "result", "created_at"}));

    // Status and attempts are left out on purpose, so the next check sees the defaults. The second
    // insert repeats business and sale 7 and must fail: a sale is queued once per business.
    db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, 7, 'S-00007')", {businessId});
    EXPECT_EQ(db().queryOne("SELECT status, attempts FROM etims_queue")->dump(), R"({"status":"Pending","attempts":0})");
    EXPECT_THROW(db().run("INSERT INTO etims_queue (business_id, sale_id) VALUES (?, 7)", {businessId}), DbError);

    // Again on tables that exist (one of them in an older shape): nothing changes.
    db().exec("DROP TABLE sms_log; CREATE TABLE sms_log (id INTEGER PRIMARY KEY, phone TEXT)");
    ensureDeskSchema(db());
    // Still two columns: the schema step makes missing tables but does not bring an existing one
    // up to the newer shape.
    EXPECT_EQ(columns("sms_log"), (std::vector<std::string>{"id", "phone"}));
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM etims_queue")), 1);
    EXPECT_EQ(test::DataFolderTest::integrity(db()), "ok");
}

TEST_F(DeskSettingsTest, a_guarded_write_commits_one_audit_row_and_one_tick) {
    // The window's connection writes nothing: the body runs on the writer.
    QThread* ranOn = QThread::currentThread();
    const Db* window = &OfflineDb::open();
    // The body's value comes back to the caller, so the call waits for the writer thread. That is
    // why the body may capture locals by reference.
    const int64_t partyId = guardedWrite("Changed customer", "Wanjiku, credit limit 5000", [&](Db& x) {
        ranOn = QThread::currentThread();
        EXPECT_NE(&x, window);
        x.run("INSERT INTO parties (business_id, name, type) VALUES (?, 'Wanjiku', 'Retailer')", {businessId});
        return x.lastInsertId();
    });
    // ranOn started as this thread, so this also fails if the body never ran.
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_THROW(OfflineDb::open().run("DELETE FROM parties"), DbError);
    EXPECT_GT(partyId, 0);
    EXPECT_EQ(ticks, 1);
    const auto rows = db().query("SELECT business_id, user_id, user_name, action, detail, at FROM audit_log");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["business_id"], businessId);
    EXPECT_EQ(rows[0]["user_id"], ownerId);
    EXPECT_EQ(rows[0]["user_name"], "Amina");
    EXPECT_EQ(rows[0]["action"], "Changed customer");
    EXPECT_EQ(rows[0]["detail"], "Wanjiku, credit limit 5000");
    EXPECT_EQ(rows[0]["at"], test::kTestNow);

    guardedWrite("Wrote off stock", "", [](Db&) {}); // a body without a value
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(auditRows(), 2);
    EXPECT_EQ(test::DataFolderTest::integrity(db()), "ok");
}

TEST_F(DeskSettingsTest, a_session_whose_sign_in_is_gone_writes_nothing_like_a_store_request) {
    // The session stays in memory while its sign-in goes away under it: the
    // token removed from this computer (a restore), its row gone from the
    // database (a restored file without it), or another user's token stored.
    const int64_t clerkId = user(businessId, "Otieno", "staff");
    struct Case {
        const char* name;
        std::function<void()> loseSignIn;
    };
    const std::vector<Case> cases = {
        {"token removed from the preferences", [] { SignInToken::clear(); }},
        {"token row gone from the database", [] { db().run("DELETE FROM api_tokens"); }},
        {"another user's token stored",
         [&] {
             // The table holds only the digest, while the computer keeps the token itself; the two
             // must belong together for the sign-in to be found.
             db().run("INSERT INTO api_tokens (token, user_id, created_at) VALUES (?, ?, ?)",
                      {tokenDigest("tok-clerk"), clerkId, "2026-03-10 09:00:00"});
             // Inside a lambda a failed ASSERT leaves only the lambda, so it is recorded but the
             // loop goes on.
             ASSERT_TRUE(SignInToken::save(QStringLiteral("tok-clerk")));
         }},
    };
    for (const Case& c : cases) {
        // Signing in again undoes what the previous case took away.
        signInAndStart(ownerId);
        ASSERT_TRUE(state().session());
        c.loseSignIn();
        // Without this the refusal could come from a missing session. With the session present it
        // must come from looking up the stored sign-in, which is also why the message differs from
        // "Not signed in".
        ASSERT_TRUE(state().session()) << c.name << ": the session is still in memory";
        const int64_t auditsBefore = auditRows();
        const int ticksBefore = ticks;
        bool ran = false;
        try {
            guardedWrite("Changed customer", "x", [&](Db& x) {
                ran = true;
                x.run("INSERT INTO parties (business_id, name) VALUES (?, 'Ghost')", {businessId});
            });
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), "Unauthenticated.") << c.name;
        }
        // The sign-in is checked before the body starts, not found missing afterwards and rolled
        // back.
        EXPECT_FALSE(ran) << c.name;
        EXPECT_EQ(auditRows(), auditsBefore) << c.name;
        EXPECT_EQ(ticks, ticksBefore) << c.name;
        EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM parties WHERE name = 'Ghost'")), 0) << c.name;
    }
}

TEST_F(DeskSettingsTest, a_failed_guarded_write_leaves_no_row_and_no_tick) {
    struct Case {
        const char* name;
        std::function<int64_t(Db&)> body;
    };
    const std::vector<Case> cases = {
        {"the body fails",
         [&](Db& x) -> int64_t {
             // The row goes in before the throw, so the test sees a real rollback and not just a
             // write that never began.
             x.run("INSERT INTO parties (business_id, name) VALUES (?, 'Half')", {businessId});
             throw UserError(QStringLiteral("Enter the amount."));
         }},
        {"the audit row fails",
         [&](Db& x) -> int64_t {
             x.run("INSERT INTO parties (business_id, name) VALUES (?, 'Half')", {businessId});
             // Renaming the table makes the audit insert fail after the body has succeeded. The
             // rename belongs to the same transaction, so the rollback restores the name too, and
             // auditRows() can read audit_log again below.
             x.exec("ALTER TABLE audit_log RENAME TO audit_log_gone");
             return 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(guardedWrite("Changed customer", "Half", c.body));
        EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM parties WHERE name = 'Half'")), 0);
        EXPECT_EQ(auditRows(), 0);
        EXPECT_EQ(ticks, 0);
    }
    try {
        // The stated return type is needed: a lambda that only throws would count as one without a
        // value, and this is meant to take the path that returns one.
        guardedWrite("Changed customer", "", [](Db&) -> int { throw UserError(QStringLiteral("Enter the amount.")); });
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "Enter the amount."); // the caller hears the body's own words
    }
    EXPECT_EQ(test::DataFolderTest::integrity(db()), "ok");
}

} // namespace
} // namespace tillora
