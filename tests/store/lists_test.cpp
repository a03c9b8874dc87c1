/*
 * Drives the tax, unit, payment type and party endpoints through Api and checks the JSON reply,
 * the refusal message or the rows left in the database. Requests travel through Api as a client
 * would send them, while direct SQL on the same database sets up states the tests don't create by
 * request, such as rows of another business or documents with an amount due. Business 1 in that
 * SQL is the signed-in owner's business, and NULL marks a row shared by all businesses. Several
 * checks rely on fixed ids, row counts or list positions, so a test must begin with empty lists.
 */
#include "store/api.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::expectRefused;

using test::DataFolderTest;

class ListsTest : public DataFolderTest {
protected:
    // The order matters: the base class prepares first, then the database is opened, and the owner
    // is created last because that call needs the open database.
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        owner = test::ownerWithBusiness(*db);
    }
    // Points at the object OfflineDb::open() returns by reference, so the fixture must not delete
    // it.
    Db* db = nullptr;
    test::TestUser owner;
};

TEST_F(ListsTest, vat_groups_add_up_their_members_as_they_were) {
    // One rate is sent as text and the other as a number; the group's 16.0 below shows that both
    // are added as numbers.
    const int64_t a = asInt(Api::post("taxes", Json{{"name", "Levy A"}, {"rate", "8"}})["data"]["id"]);
    const int64_t b = asInt(Api::post("taxes", Json{{"name", "Levy B"}, {"rate", 8}})["data"]["id"]);
    const Json group = Api::post("taxes", Json{{"name", "Both"}, {"tax_ids", {a, b}}})["data"];
    EXPECT_EQ(group["rate"], 16.0);
    ASSERT_EQ(group["sub_tax"].size(), 2u);
    EXPECT_EQ(group["sub_tax"][0], (Json{{"id", a}, {"name", "Levy A"}, {"rate", 8.0}}));

    // A later change of a member leaves the group's copy as it was.
    Api::put("taxes/" + QString::number(a), Json{{"name", "Levy A"}, {"rate", 10}});
    // Adding up the members again would now give 10 + 8 = 18, so 16 proves the sum was stored when
    // the group was made.
    EXPECT_EQ(Api::get("taxes?type=group")["data"][0]["rate"], 16.0);

    // Here the ids arrive as text holding a JSON array, and neither exists. The group is still
    // saved, with rate 0 and no members, instead of being refused.
    const Json none = Api::post("taxes", Json{{"name", "Ghost"}, {"tax_ids", "[998, 999]"}})["data"];
    EXPECT_EQ(none["rate"], 0.0);
    EXPECT_EQ(none["sub_tax"], Json::array());
    // Ghost has no members but still counts as a group, so the single rates are just Levy A and
    // Levy B.
    EXPECT_EQ(Api::get("taxes?type=single")["data"].size(), 2u);
}

TEST_F(ListsTest, vat_rates_change_whole_and_filter_by_status) {
    // The status is sent as the text "false" here and as a real boolean for Exempt; it must read
    // back as a JSON boolean.
    const int64_t id = asInt(Api::post("taxes", Json{{"name", "VAT 16%"}, {"rate", 16}, {"status", "false"}})["data"]["id"]);
    Api::post("taxes", Json{{"name", "Exempt"}, {"rate", 0}, {"status", true}});
    EXPECT_EQ(Api::get("taxes?status=active")["data"].size(), 1u);
    const Json inactive = Api::get("taxes?status=off")["data"];
    ASSERT_EQ(inactive.size(), 1u);
    EXPECT_EQ(inactive[0]["status"], false);

    const Json changed = Api::put("taxes/" + QString::number(id), Json{{"rate", "14"}});
    EXPECT_EQ(changed["message"], "Data updated successfully.");
    EXPECT_TRUE(changed["data"]["name"].is_null()); // the body of a change is the whole rate
    EXPECT_EQ(changed["data"]["rate"], 14.0);

    expectRefused([] { Api::post("taxes", Json{{"name", "Odd"}, {"rate", "sixteen"}}); }, "The rate must be a number.");
    EXPECT_EQ(Api::del("taxes/" + QString::number(id))["message"], "Data deleted successfully");
    expectRefused([] { Api::del("taxes/x"); }, "Not found.");
}

TEST_F(ListsTest, names_are_unique_per_business_ignoring_case) {
    db->run("INSERT INTO units (unitName, business_id) VALUES ('Dozen', NULL)");
    Api::post("units", Json{{"unitName", "Strip"}});
    expectRefused([] { Api::post("units", Json{{"unitName", "STRIP"}}); }, "The name has already been taken.");
    // The text "null" counts as a missing name, not as a unit called null.
    expectRefused([] { Api::post("units", Json{{"unitName", "null"}}); }, "The name is required.");
    EXPECT_EQ(Api::post("units", Json{{"unitName", "dozen"}})["message"], "Data saved successfully."); // only shared

    const int64_t strip = asInt(db->scalar("SELECT id FROM units WHERE unitName='Strip'"));
    // Changing only the case of a name must pass, so the uniqueness check has to leave out the row
    // being changed.
    EXPECT_EQ(Api::put("units/" + QString::number(strip), Json{{"unitName", "strip"}})["data"]["unitName"], "strip");
    // The list shows the shared rows beside the business's own, newest first.
    const Json units = Api::get("units")["data"];
    // The three are the shared Dozen, the business's own strip and its own dozen.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]["unitName"], "dozen");

    Api::post("payment-types", Json{{"name", "Cash"}});
    Api::post("payment-types", Json{{"name", "M-Pesa"}});
    EXPECT_EQ(Api::get("payment-types")["data"][0]["name"], "Cash"); // oldest first
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log WHERE action='Added payment type'"), 2);
    // Adding units leaves no audit entry, unlike the two payment types counted above.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log WHERE action LIKE '%unit%'"), 0);
}

TEST_F(ListsTest, a_business_changes_only_its_own_rows) {
    // The requests below use ids 1 and 2, which depend on these two inserts being the first rows
    // in the table, in this order.
    db->run("INSERT INTO units (unitName, business_id) VALUES ('Shared', NULL)");
    db->run("INSERT INTO units (unitName, business_id) VALUES ('Theirs', 2)");
    expectRefused([] { Api::put("units/1", Json{{"unitName", "Mine"}}); },
                  "This entry is shared by every pharmacy and cannot be changed.");
    expectRefused([] { Api::del("units/1"); }, "This entry is shared by every pharmacy and cannot be changed.");
    // A row of another business gives no refusal: the change replies with null data and the delete
    // passes quietly. The stored name is what proves that neither touched it.
    EXPECT_TRUE(Api::put("units/2", Json{{"unitName", "Mine"}})["data"].is_null());
    Api::del("units/2");
    EXPECT_EQ(db->scalar("SELECT unitName FROM units WHERE id=2"), "Theirs");

    // A row's business is not the body's to choose.
    const int64_t id = asInt(Api::post("units", Json{{"unitName", "Box"}, {"business_id", 2}, {"created_at", "x"}})["data"]["id"]);
    Api::put("units/" + QString::number(id), Json{{"business_id", 2}});
    EXPECT_EQ(db->scalar("SELECT business_id FROM units WHERE id=?", {id}), 1);
}

TEST_F(ListsTest, a_phone_number_is_once_per_side) {
    // Sent without a type, this party lands on the customer side: the cases below refuse its
    // number to a Retailer and a Dealer but allow it to a Supplier.
    Api::post("parties", Json{{"name", "Wanjiru"}, {"phone", "+254 712345678"}});
    Api::post("parties", Json{{"name", "Dawa Ltd"}, {"phone", "0733000111"}, {"type", "Supplier"}});
    Api::post("parties", Json{{"name", "Short"}, {"phone", "12345"}});
    const QString taken = "A customer or supplier with this phone number already exists.";
    struct Case {
        const char* phone;
        const char* type;
        bool refused;
    };
    // "+254 712345678", "0712345678" and "712345678" count as one number, sharing the nine digits
    // 712345678. A short number must match as written, so "012345" is free although "12345" is
    // taken.
    const std::vector<Case> cases = {
        {"0712345678", "Retailer", true},   {"712345678", "Dealer", true}, {"0712345678", "Supplier", false},
        {"0733000111", "Retailer", false},  {"254733000111", "Supplier", true}, {"012345", "Retailer", false},
        {"12345", "Retailer", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const Json body = {{"name", "P" + std::to_string(++n)}, {"phone", c.phone}, {"type", c.type}};
        if (c.refused)
            expectRefused([&] { Api::post("parties", body); }, taken);
        else
            EXPECT_NO_THROW(Api::post("parties", body)) << c.phone << " " << c.type;
        // Without this, the Supplier accepted with 0712345678 in the third case would stay, and
        // the last change in this test would be refused.
        db->run("DELETE FROM parties WHERE name=?", {"P" + std::to_string(n)}); // each case on its own
    }
    expectRefused([] { Api::post("parties", Json{{"name", "No phone"}}); }, "The phone number is required.");

    // A supplier's new phone is tested against the suppliers, even without a type.
    db->run("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Pharma Hub', '0744000222', 'Supplier')");
    const int64_t hub = db->lastInsertId();
    // 0733000111 belongs to the supplier Dawa Ltd and is refused, while 0712345678 belongs only to
    // the customer Wanjiru and is allowed.
    expectRefused([&] { Api::put("parties/" + QString::number(hub), Json{{"phone", "0733000111"}}); }, taken);
    EXPECT_NO_THROW(Api::put("parties/" + QString::number(hub), Json{{"phone", "0712345678"}}));
}

TEST_F(ListsTest, a_credit_limit_below_nothing_is_refused) {
    const QString below = "The credit limit cannot be below 0.";
    expectRefused([] { Api::post("parties", Json{{"name", "Achieng"}, {"phone", "0711000111"}, {"credit_limit", "-1"}}); },
                  below);
    // Zero is the lowest limit allowed. Reusing the phone also shows that the refused request
    // above left no party behind.
    const int64_t id = asInt(Api::post("parties", Json{{"name", "Achieng"}, {"phone", "0711000111"},
                                                      {"credit_limit", "0"}})["data"]["id"]);
    expectRefused([&] { Api::put("parties/" + QString::number(id), Json{{"credit_limit", -500}}); }, below);
    EXPECT_EQ(Api::put("parties/" + QString::number(id), Json{{"credit_limit", "2500"}})["data"]["credit_limit"], 2500.0);
}

// A party's form sends the whole row back, its balance unchanged: that must
// not copy what the documents owe into the opening balance.
TEST_F(ListsTest, a_party_edit_with_its_balance_unchanged_leaves_the_balance_alone) {
    for (const char* type : {"Supplier", "Retailer"}) {
        SCOPED_TRACE(type);
        const int64_t id = asInt(Api::post("parties", Json{{"name", "Mwangi"}, {"phone", std::string("07") + type[0] + "1234567"},
                                                           {"type", type}, {"due", "0"}})["data"]["id"]);
        // A supplier's debt sits in purchases and a customer's in sales, so each type needs its
        // pending document in the matching table.
        db->run(std::string("INSERT INTO ") + (type[0] == 'S' ? "purchases" : "sales") +
                    " (business_id, party_id, dueAmount) VALUES (1, ?, 1000)",
                {id});
        db->run("UPDATE parties SET due=1000 WHERE id=?", {id}); // what the document left on the balance
        // In the second round the first party is still listed, so index 0 is the new one only
        // while the list puts the newest first.
        const Json row = Api::get("parties")["data"][0];
        Json form = {{"name", "Mwangi K."}, {"phone", row["phone"]}, {"type", type}, {"due", row["due"]}};
        const Json saved = Api::put("parties/" + QString::number(id), form)["data"];
        EXPECT_EQ(saved["due"], 1000.0);
        EXPECT_EQ(saved["opening_balance"], 0.0);
        EXPECT_EQ(saved["name"], "Mwangi K.");
        // 1000.004 rounds to 1000.00, so it is no change; a real change would be refused while the
        // document is pending.
        form["due"] = "1000.004"; // the same to the cent
        EXPECT_EQ(Api::put("parties/" + QString::number(id), form)["data"]["opening_balance"], 0.0);
    }
}

TEST_F(ListsTest, a_balance_and_a_delete_wait_for_the_partys_documents) {
    const Json made = Api::post("parties", Json{{"name", "Achieng"}, {"phone", "0700111222"}, {"due", "150"}})["data"];
    const int64_t id = asInt(made["id"]);
    EXPECT_EQ(made["due"], 150.0);
    EXPECT_EQ(made["opening_balance"], 150.0);
    const QString path = "parties/" + QString::number(id);

    db->run("INSERT INTO sales (business_id, party_id, dueAmount) VALUES (1, ?, 50)", {id});
    EXPECT_NO_THROW(Api::put(path, Json{{"due", "150.00"}})); // the same balance
    expectRefused([&] { Api::put(path, Json{{"due", 200}}); }, "Cannot update due while there are pending sales or purchases.");
    expectRefused([&] { Api::del(path); }, "This party has sales or purchases and cannot be deleted.");

    // The sale row stays but nothing is due on it, which is enough to let the balance change from
    // 150 to 80.
    db->run("UPDATE sales SET dueAmount=0");
    const Json changed = Api::put(path, Json{{"due", 80}, {"business_id", 2}, {"name", "Achieng O."}})["data"];
    EXPECT_EQ(changed["due"], 80.0);
    EXPECT_EQ(changed["opening_balance"], 80.0);
    EXPECT_EQ(changed["business_id"], 1);
    EXPECT_EQ(changed["name"], "Achieng O.");

    db->run("DELETE FROM sales");
    // A collected payment alone does not block the delete, once the sale row is gone.
    db->run("INSERT INTO due_collects (business_id, party_id, payDueAmount) VALUES (1, ?, 10)", {id});
    EXPECT_EQ(Api::del(path)["message"], "Data deleted successfully.");
    EXPECT_EQ(Api::get("parties")["data"].size(), 0u);

    db->run("INSERT INTO parties (business_id, name, phone) VALUES (2, 'Theirs', '0799')");
    // Another business's party is reported as not found, where a unit in the same position is
    // passed over without a refusal.
    expectRefused([&] { Api::del("parties/" + QString::number(db->lastInsertId())); }, "Record not found.");
    // Only the one party added through Api is logged; the row inserted by SQL leaves no entry.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log WHERE action='Added customer or supplier'"), 1);
}

} // namespace
} // namespace tillora
