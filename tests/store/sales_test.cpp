/*
 * Drives sales through the store's API: they are posted, edited, deleted and listed, and both the
 * answer and the tables behind it are checked. The tests share the fixture's database, medicines,
 * batches, customer and payment methods. Some change rows with plain SQL before a call to set up a
 * state, or after it to see how the next call reacts. Accepted sales are followed through stock,
 * the customer's balance, the cash position, loyalty points and the activity log, while refusals
 * are matched on their exact message. A small helper records the SQL that a call runs and asks
 * SQLite for its plans, so that index use can be tested too.
 */
#include "store/sales_fixture.h"
#include "store/offline_api.h"

#include <sqlite3.h>

#include <functional>

namespace tillora {
namespace {

using test::expectRefused;

class SalesTest : public test::ShopTest {};

TEST_F(SalesTest, a_sale_takes_stock_moves_balances_and_answers_its_record) {
    loyaltyOn(50);
    // The total is 5 x 10 + 2 x 30 = 110, of which 60 is paid in two rows, so 50 goes on the
    // customer's account. At one point per 50 paid, the 60 earns one point: the unpaid part earns
    // nothing and the remainder of 10 is dropped.
    Json body = sale(Json::array({line(paracetamol, "A1", 5, 10, 5), line(amoxil, nullptr, 2, 30, 10)}), 110, 60, customer);
    body["payment_types"] = Json::array({{{"payment_type_id", mpesa}, {"amount", 40}}, {{"payment_type_id", cash}, {"amount", 20}}});
    body["notes"] = "QK12ABC";
    const Json answer = Api::post("sales", body);
    EXPECT_EQ(answer["message"], "Data saved successfully.");
    const Json s = answer["data"];
    EXPECT_EQ(s["invoiceNumber"], "S-00001");
    EXPECT_EQ(s["isPaid"], false);
    EXPECT_EQ(s["lossProfit"], 15.0);
    EXPECT_EQ(s["meta"], (Json{{"notes", "QK12ABC"}, {"customer_phone", nullptr}}));
    EXPECT_EQ(s["saleDate"], "2026-03-10 09:30:00");
    // With several payment rows the sale's single payment name is that of the first row, so the
    // order in which the till sends them shows in the record.
    EXPECT_EQ(s["paymentType"], "M-Pesa");
    EXPECT_EQ(s["party"]["name"], "Wanjiru");
    EXPECT_EQ(s["user"]["id"], owner.id);
    ASSERT_EQ(s["payment_types"].size(), 2u);
    const int64_t id = asInt(s["id"]);
    // References count on from the sale's own id: the first payment row takes the id and the
    // second the id plus one.
    EXPECT_EQ(s["payment_types"][0]["pivot"]["ref_code"], "P-" + std::to_string(id));
    EXPECT_EQ(s["payment_types"][1]["pivot"]["ref_code"], "P-" + std::to_string(id + 1));
    ASSERT_EQ(s["details"].size(), 2u);
    EXPECT_EQ(s["details"][0]["quantities"], 5);
    EXPECT_EQ(s["details"][0]["stock_id"], batchA);
    // This sum is read after the sale has taken its stock. Batch A1 is down to 0, so the 20 is
    // what the medicine's other batches hold.
    EXPECT_EQ(s["details"][0]["product"]["stocks_sum_product_stock"], 20);
    EXPECT_EQ(s["sale_returns_count"], 0);

    EXPECT_EQ(stockOf(batchA), 0);
    EXPECT_EQ(stockOf(amoxilBatch), 8);
    EXPECT_EQ(dueOf(customer), 50);
    // The position includes M-Pesa as well as notes and coins: 1,000 at the start, plus 40 and 20.
    EXPECT_EQ(cashPosition(), 1060);
    EXPECT_EQ(db->scalar("SELECT points FROM loyalty_ledger WHERE sale_id=? AND kind='earn'", {id}), 1.0);
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Added sale'"),
              "S-00001, total 110.00, paid 60.00, on credit 50.00");
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(SalesTest, an_mpesa_code_is_kept_in_its_payments_own_field) {
    // The code is sent in lower case with spaces around it and must be stored trimmed and in
    // capitals. The cash row sends an empty code, which has to become null and not an empty
    // string.
    Json body = sale(Json::array({line(paracetamol, "A1", 2, 10, 5)}), 20, 20);
    body["payment_types"] = Json::array({{{"payment_type_id", mpesa}, {"amount", 15}, {"mpesa_code", " qab1234567 "}},
                                         {{"payment_type_id", cash}, {"amount", 5}, {"mpesa_code", ""}}});
    const Json s = Api::post("sales", body)["data"];
    ASSERT_EQ(s["payment_types"].size(), 2u);
    EXPECT_EQ(s["payment_types"][0]["pivot"]["mpesa_code"], "QAB1234567");
    EXPECT_TRUE(s["payment_types"][1]["pivot"]["mpesa_code"].is_null());
    EXPECT_EQ(asText(db->scalar("SELECT mpesa_code FROM sale_payment_types WHERE payment_type_id = ?", {mpesa})),
              "QAB1234567");
    const Json meta = s.value("meta", Json());
    // The meta may be missing, may not be an object, or may have null notes. All of these pass,
    // since the point is only that the code was not copied into the notes.
    EXPECT_TRUE(!meta.is_object() || meta.value("notes", Json()).is_null()) << "not in the notes only: the field holds it";
}

TEST_F(SalesTest, document_numbers_follow_the_highest) {
    EXPECT_EQ(Api::get("new-invoice?platform=sales"), "S-00001");
    // Only this business's numbers made of the prefix and digits count. S-ABC has no number and
    // S-00050 belongs to business 2, so the highest is 7 and the next is 8.
    db->run("INSERT INTO sales (business_id, invoiceNumber) VALUES (1, 'S-00001'), (1, 'S-00007'), (1, 'S-ABC'), "
            "(2, 'S-00050'), (1, 's-00003')");
    EXPECT_EQ(Api::get("new-invoice?platform=sales"), "S-00008");
    // Deleting the highest gives its number again.
    db->run("DELETE FROM sales WHERE invoiceNumber='S-00007'");
    // The highest left is the lower-case s-00003, so the prefix is matched without regard to case.
    // Were it skipped, S-00001 would lead to S-00002 here.
    EXPECT_EQ(Api::get("new-invoice?platform=sales"), "S-00004");
    db->run("INSERT INTO sales (business_id, invoiceNumber) VALUES (1, 'S-99999')");
    // Five digits is the least width, not a limit: 99999 + 1 simply grows to six digits.
    EXPECT_EQ(Api::get("new-invoice?platform=sales"), "S-100000");
    EXPECT_EQ(Api::get("new-invoice?platform=sales_return"), "SR-00001");
    EXPECT_EQ(Api::get("new-invoice?platform=purchases"), "P-00001");
    // With no platform named, the number given is that of a debt payment.
    EXPECT_EQ(Api::get("new-invoice"), "D-00001");
}

// Other screens write these tables directly: a number given to an older
// document by hand must count at once, for every kind of document.
TEST_F(SalesTest, a_renumbered_older_document_moves_the_next_number_up) {
    struct Kind {
        const char* platform;
        const char* table;
        const char* column;
        const char* prefix;
    };
    // The prefix and the column both vary by kind: the two return tables keep their number in
    // invoice_no, the other three in invoiceNumber.
    const std::vector<Kind> kinds = {{"sales", "sales", "invoiceNumber", "S-"},
                                     {"purchases", "purchases", "invoiceNumber", "P-"},
                                     {"sales_return", "sale_returns", "invoice_no", "SR-"},
                                     {"purchases_return", "purchase_returns", "invoice_no", "PR-"},
                                     {"debt", "due_collects", "invoiceNumber", "D-"}};
    for (const Kind& k : kinds) {
        const QString path = QStringLiteral("new-invoice?platform=") + QLatin1String(k.platform);
        const std::string p = k.prefix;
        const std::string insert = std::string("INSERT INTO ") + k.table + " (business_id, " + k.column + ") VALUES (1, ?)";
        db->run(insert, {p + "00001"});
        // The id has to be read before the next insert replaces it. The renumbering below must hit
        // the oldest row, so that a number taken from the newest row would give 00004 and fail.
        const int64_t oldest = db->lastInsertId();
        db->run(insert, {p + "00002"});
        db->run(insert, {p + "00003"});
        EXPECT_EQ(Api::get(path), p + "00004") << k.table;
        db->run(std::string("UPDATE ") + k.table + " SET " + k.column + "=? WHERE id=?", {p + "00040", oldest});
        EXPECT_EQ(Api::get(path), p + "00041") << k.table;
        // And back down when that number goes again.
        db->run(std::string("UPDATE ") + k.table + " SET " + k.column + "=? WHERE id=?", {p + "00001", oldest});
        EXPECT_EQ(Api::get(path), p + "00004") << k.table;
    }
    // A sale posted after a renumbering takes the number after the highest.
    db->run("UPDATE sales SET invoiceNumber='S-00040' WHERE invoiceNumber='S-00002'");
    // The loop left S-00001 to S-00003 in the sales table. With the second moved to 40, the posted
    // sale must take 41, and the number offered after it is 42.
    EXPECT_EQ(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10))["data"]["invoiceNumber"],
              "S-00041");
    EXPECT_EQ(Api::get("new-invoice?platform=sales"), "S-00042");
    // A number past what can be counted gives no next number rather than one
    // already in use.
    db->run("UPDATE sales SET invoiceNumber='S-99999999999999999999' WHERE invoiceNumber='S-00040'");
    // Twenty nines do not fit in a 64-bit integer. S-00041 is still in the table, so falling back
    // to a smaller count could offer a number that is taken.
    expectRefused([] { Api::get("new-invoice?platform=sales"); },
                  "The highest document number is too large to count on from. Renumber that document first.");
}

// The plan SQLite makes for each statement a piece of work runs.
std::vector<std::pair<std::string, std::string>> plansOf(Db& db, const std::function<void()>& work) {
    std::vector<std::string> run;
    sqlite3_trace_v2(
        db.raw(), SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void* stmt, void*) {
            // A lambda without captures is needed for SQLite's C callback, so the list arrives
            // through the context pointer. The text is copied into a string because SQLite's own
            // copy goes when the statement is finalized.
            static_cast<std::vector<std::string>*>(seen)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            return 0;
        },
        &run);
    work();
    // Tracing must stop before the plans are asked for. Otherwise the EXPLAIN statements would be
    // traced too and added to the list while the loop below is walking through it. The callback
    // also holds the address of a local variable, which is gone once this function returns.
    sqlite3_trace_v2(db.raw(), 0, nullptr, nullptr);
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& sql : run) {
        sqlite3_stmt* explain = nullptr;
        // A text that cannot be prepared behind the EXPLAIN prefix is left out of the result.
        // SQLite sets the statement pointer to null on such an error, so there is nothing to
        // finalize.
        if (sqlite3_prepare_v2(db.raw(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr) != SQLITE_OK)
            continue;
        std::string plan;
        // Column 3 of each plan row is the readable detail. The rows are joined with line breaks
        // so that callers can search the whole plan as one text.
        while (sqlite3_step(explain) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)) + std::string("\n");
        sqlite3_finalize(explain);
        out.emplace_back(sql, plan);
    }
    return out;
}

// The highest number is one step down the index on the number, not a walk
// through the business's documents and a sort.
TEST_F(SalesTest, the_highest_document_number_is_read_from_its_index) {
    const std::vector<std::pair<std::string, std::string>> kinds = {{"sales", "sales"},
                                                                    {"purchases", "purchases"},
                                                                    {"sales_return", "sale_returns"},
                                                                    {"purchases_return", "purchase_returns"},
                                                                    {"debt", "due_collects"}};
    for (const auto& [platform, table] : kinds) {
        const auto plans = plansOf(*db, [&] { Api::get(QStringLiteral("new-invoice?platform=") + qstr(platform)); });
        int reads = 0;
        for (const auto& [sql, plan] : plans) {
            // Statements that do not read the table in question are passed over. The count after
            // the loop must be exactly one, so a query that no longer matches this text fails the
            // test instead of skipping its checks.
            if (sql.find("FROM \"" + table + "\"") == std::string::npos) continue;
            ++reads;
            EXPECT_NE(plan.find("USING INDEX idx_" + table + "_numbering"), std::string::npos) << sql << "\n" << plan;
            // Both parts of the index have to narrow the search: the business and the indexed
            // expression after it. Using the index for the business alone would still walk through
            // all of its documents.
            EXPECT_NE(plan.find("(business_id=? AND <expr>=?)"), std::string::npos) << sql << "\n" << plan;
            // A temporary B-tree in the plan means SQLite sorts the rows itself, where the index
            // should already give them in order.
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
        }
        EXPECT_EQ(reads, 1) << table;
    }
}

// A payment that names an invoice finds it in one step down the numbering
// index (business, prefix, number), not by reading the business's sales.
TEST_F(SalesTest, an_invoice_named_in_a_payment_is_found_through_its_number) {
    const Json credit =
        Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 4, customer))["data"]["invoiceNumber"];
    const Json walkIn = Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 4))["data"]["invoiceNumber"];
    // A customer's payment and a walk-in's go through different routes, and each has its own
    // lookup of the invoice. Both sales are 10 with 4 paid, so a payment of 1 fits within the 6
    // still owed.
    const std::vector<std::pair<std::string, Json>> payments = {
        {"dues", Json{{"party_id", customer}, {"invoiceNumber", credit}, {"payDueAmount", 1}, {"payment_type_id", cash}}},
        {"collect-invoice-due", Json{{"invoiceNumber", walkIn}, {"payDueAmount", 1}, {"payment_type_id", cash}}}};
    for (const auto& [route, body] : payments) {
        int lookups = 0;
        // Answered on the test's connection, whose statements are traced
        // (the program's client would answer it on the database writer).
        HttpRequest request;
        request.method = "POST";
        request.url = Api::u(qstr(route));
        request.headers = Api::headers(true);
        request.body = QByteArray::fromStdString(body.dump());
        for (const auto& [sql, plan] : plansOf(*db, [&] { Api::decode(OfflineApi::instance().dispatch(request)); })) {
            // Other statements may touch the sales table while a payment is stored. Only the one
            // that searches by invoice number is held to the index.
            if (sql.find("FROM sales WHERE") == std::string::npos || sql.find("invoiceNumber=?") == std::string::npos)
                continue;
            ++lookups;
            EXPECT_NE(plan.find("USING INDEX idx_sales_numbering (business_id=? AND <expr>=? AND <expr>=?)"),
                      std::string::npos)
                << sql << "\n" << plan;
        }
        EXPECT_EQ(lookups, 1) << route;
    }
    // One stored row for each route shows that the lookups belonged to payments that went through
    // and not to refused ones.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM due_collects"), 2);
}

TEST_F(SalesTest, each_line_is_tested_for_stock_expiry_and_holds) {
    db->run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) VALUES "
            "(1, ?, 'OLD', 9, '2026-03-09'), (1, ?, 'TODAY', 9, '2026-03-10')",
            {paracetamol, paracetamol});
    db->run("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (1, ?, '')", {amoxil});
    struct Case {
        Json line;
        QString refusal; // empty: sold
    };
    // The order matters, as the cases share the stock. Batch A1 starts with 5, so 5.5 is refused.
    // The unknown batch then takes 2 from it, which is why the last case asks for 4 and finds only
    // 3. A batch that expires on the very day of the sale may still be sold.
    const std::vector<Case> cases = {
        {line(paracetamol, "A1", 5.5), "Paracetamol 500mg: only 5 left in stock for batch A1."},
        {line(paracetamol, "OLD", 1), "Paracetamol 500mg batch OLD expired on 2026-03-09 and cannot be sold."},
        {line(paracetamol, "TODAY", 1), ""},
        {line(amoxil, nullptr, 1), "Amoxicillin 250mg is on hold and cannot be sold. See Batch Recall."},
        {line(paracetamol, "NOPE", 2), ""}, // an unknown batch sells from the first
        {line(paracetamol, "A1", 4), "Paracetamol 500mg: only 3 left in stock for batch A1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.dump());
        if (c.refusal.isEmpty())
            EXPECT_NO_THROW(Api::post("sales", sale(Json::array({c.line}), 10, 10)));
        else
            expectRefused([&] { Api::post("sales", sale(Json::array({c.line}), 10, 10)); }, c.refusal);
    }
    EXPECT_EQ(stockOf(batchA), 3); // the unknown batch's 2 came from the first batch
    // The line keeps the batch number it was sent with, while its stock_id names the batch that
    // really gave the stock.
    EXPECT_EQ(db->scalar("SELECT batch_no FROM sale_details WHERE stock_id=?", {batchA}), "NOPE");
    // A null and an empty batch number are one for a hold.
    db->run("DELETE FROM batch_holds");
    db->run("INSERT INTO batch_holds (business_id, product_id, batch_no) VALUES (1, ?, NULL)", {amoxil});
    db->run("UPDATE stocks SET batch_no='' WHERE id=?", {amoxilBatch});
    // Here the hold has a null batch number and the stock an empty one, the reverse of the hold
    // made at the start, and the two must still match. The double space in the message is the
    // empty batch number.
    expectRefused([&] { Api::post("sales", sale(Json::array({line(amoxil, "", 1)}), 10, 10)); },
                  "Amoxicillin 250mg batch  is on hold and cannot be sold. See Batch Recall.");
}

TEST_F(SalesTest, a_refusal_on_line_two_leaves_nothing_of_the_sale) {
    loyaltyOn(1);
    const double cashBefore = cashPosition();
    // The first line could be sold by itself, so its stock may already be taken when the second is
    // refused. The checks below hold only if lines, stock, balance, payments, points and log are
    // undone together.
    expectRefused(
        [&] {
            Api::post("sales", sale(Json::array({line(amoxil, nullptr, 2), line(paracetamol, "A1", 50)}), 100, 60, customer));
        },
        "Paracetamol 500mg: only 5 left in stock for batch A1.");
    EXPECT_EQ(stockOf(amoxilBatch), 10);
    EXPECT_EQ(dueOf(customer), 0);
    EXPECT_EQ(cashPosition(), cashBefore);
    for (const char* t : {"sales", "sale_details", "sale_payment_types", "loyalty_ledger", "audit_log"})
        EXPECT_EQ(db->scalar(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // The number the refused sale had taken is the next sale's.
    EXPECT_EQ(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 2)}), 20, 20))["data"]["invoiceNumber"], "S-00001");
}

// The manager approvals the till was given for a sale are recorded by the
// sale itself: a stored sale writes them, a refused one writes none.
TEST_F(SalesTest, approvals_are_recorded_only_with_the_sale_they_approved) {
    db->run("UPDATE parties SET credit_limit=100, due=0 WHERE id=?", {customer});
    const Json approvals = Json::array({"Sell on credit (unpaid balance) (KSh 150.00 on Wanjiru's account) for Wanjiru, "
                                        "approved by Otieno"});
    Json refused = sale(Json::array({line(paracetamol, "A1", 1, 150)}), 150, 0, customer);
    refused["approvals"] = approvals;
    // An approval does not lift the credit limit: 0 + 150 is over 100, so the sale is refused
    // although the approval came with it.
    expectRefused([&] { Api::post("sales", refused); },
                  "Wanjiru would owe 150.00, above the credit limit of 100.00. Take more payment or raise the limit in "
                  "Credit Control.");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log WHERE action='Manager approved'"), 0);

    Json sold = sale(Json::array({line(paracetamol, "A1", 1, 80)}), 80, 0, customer);
    sold["approvals"] = approvals;
    Api::post("sales", sold);
    const auto rows = db->query("SELECT user_id, detail FROM audit_log WHERE action='Manager approved'");
    ASSERT_EQ(rows.size(), 1u);
    // The text is stored word for word and not worked out again: it still speaks of 150.00 though
    // this sale is for 80. The row's user is the one who made the sale, and the approver appears
    // only in the text.
    EXPECT_EQ(rows[0]["detail"], approvals[0]);
    EXPECT_EQ(rows[0]["user_id"], owner.id);
}

TEST_F(SalesTest, the_credit_limit_is_kept_to_the_cent) {
    db->run("UPDATE parties SET credit_limit=1000, due=800 WHERE id=?", {customer});
    const QString over = "Wanjiru would owe 1000.01, above the credit limit of 1000.00. Take more payment or raise the "
                         "limit in Credit Control.";
    // 800 + 200.01 is one cent over the limit of 1,000, the smallest excess that must be refused.
    expectRefused([&] { Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 200.01, 0, customer)); }, over);
    EXPECT_EQ(dueOf(customer), 800);
    // 800.10 + 199.90 is the limit exactly, whatever binary fractions make of it.
    db->run("UPDATE parties SET due=800.1 WHERE id=?", {customer});
    EXPECT_NO_THROW(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 199.9, 0, customer)));
    db->run("UPDATE parties SET credit_limit=0 WHERE id=?", {customer});
    // A limit of 0 means no limit, not that no credit is allowed: the customer already owes 1,000
    // and may still take 5,000 more.
    EXPECT_NO_THROW(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 5000, 0, customer)));
    // A walk-in sale on credit moves no balance and is marked unpaid.
    const Json walkIn = Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 50, 20))["data"];
    EXPECT_EQ(walkIn["isPaid"], false);
    EXPECT_TRUE(walkIn["party"].is_null());
}

// Change is handed out of the drawer. The till posts cash less the change
// it gave back, so a sale whose change has no cash payment beside it paid
// that change out of nothing: refused whole, with nothing written or moved.
TEST_F(SalesTest, change_with_no_cash_paid_is_refused_and_nothing_is_written) {
    struct Case {
        const char* what;
        Json payments; // {type, amount} pairs
        Json change;
        QString refusal; // empty: stored
    };
    // Cash is posted with the change already taken off, so a 1,000 note for a sale of 45 arrives
    // as cash 45 with change 955 and is fine. What is refused is change with no cash at all, and a
    // cash row of 0 counts as none. The change may also come as text, as in the "10" case.
    const std::vector<Case> cases = {
        {"M-Pesa pays it all, change 45", Json::array({Json::array({mpesa, 45})}), 45,
         "Change of 45.00 is more than the cash paid (0.00)."},
        {"no payment rows at all", Json::array(), "10", "Change of 10.00 is more than the cash paid (0.00)."},
        {"a cash row of 0", Json::array({Json::array({cash, 0}), Json::array({mpesa, 45})}), 0.5,
         "Change of 0.50 is more than the cash paid (0.00)."},
        {"a 1,000 note for 45: change above the cash kept", Json::array({Json::array({cash, 45})}), 955, ""},
        {"M-Pesa and cash with change", Json::array({Json::array({mpesa, 30}), Json::array({cash, 15})}), 5, ""},
        {"M-Pesa alone, no change", Json::array({Json::array({mpesa, 45})}), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from 10 units, so a stored sale of 3 leaves 7 and a refused one
        // leaves 10, whatever the cases before it did.
        db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
        const double cashBefore = cashPosition();
        const auto counts = [&] {
            std::vector<Json> n;
            for (const char* t : {"sales", "sale_details", "sale_payment_types", "audit_log"})
                n.push_back(db->scalar(std::string("SELECT COUNT(*) FROM ") + t));
            return n;
        };
        // Counts are compared with those just before the post and not with zero, so the check
        // holds even when an earlier case has stored a sale.
        const std::vector<Json> before = counts();
        Json body = sale(Json::array({line(amoxil, nullptr, 3, 15)}), 45, 45);
        body["change_amount"] = c.change;
        body["payment_types"] = Json::array();
        for (const Json& p : c.payments) body["payment_types"].push_back({{"payment_type_id", p[0]}, {"amount", p[1]}});
        if (c.refusal.isEmpty()) {
            EXPECT_NO_THROW(Api::post("sales", body));
            EXPECT_EQ(stockOf(amoxilBatch), 7);
            continue;
        }
        expectRefused([&] { Api::post("sales", body); }, c.refusal);
        EXPECT_EQ(counts(), before) << "no sale, line, payment or activity row";
        EXPECT_EQ(stockOf(amoxilBatch), 10) << "no stock moved";
        EXPECT_EQ(cashPosition(), cashBefore);
    }
    // An edit that leaves the change out keeps the stored change: moving all
    // of its payment off cash is refused, and the sale stays as it was.
    Json paidInCash = sale(Json::array({line(amoxil, nullptr, 3, 15)}), 45, 45);
    paidInCash["change_amount"] = 55;
    const int64_t id = asInt(Api::post("sales", paidInCash)["data"]["id"]);
    // The edit names no change, so the 55 stored with the sale still applies and now has no cash
    // beside it. Its single unit, against the 3 stored, lets the check below tell an untouched
    // sale from a half-made edit.
    Json edit = sale(Json::array({line(amoxil, nullptr, 1, 45)}), 45, 45);
    edit["payment_types"] = Json::array({{{"payment_type_id", mpesa}, {"amount", 45}}});
    expectRefused([&] { Api::put("sales/" + QString::number(id), edit); },
                  "Change of 55.00 is more than the cash paid (0.00).");
    EXPECT_EQ(db->scalar("SELECT SUM(quantities) FROM sale_details WHERE sale_id=?", {id}), 3.0);
    EXPECT_EQ(db->scalar("SELECT payment_type_id FROM sale_payment_types WHERE sale_id=?", {id}), cash);
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(SalesTest, loyalty_is_earned_on_the_paid_part_by_customers_only) {
    loyaltyOn(100);
    struct Case {
        double paid;
        Json party;
        int rows;
    };
    // At one point per 100 paid, 250 writes a row for the customer but none for a walk-in. The 99
    // falls short of a whole point, and then no row is written at all, not one with 0 points.
    for (const Case& c : std::vector<Case>{{250, Json(customer), 1}, {250, Json(), 0}, {99, Json(customer), 0}}) {
        db->run("DELETE FROM loyalty_ledger");
        Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), c.paid, c.paid, c.party));
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM loyalty_ledger"), c.rows) << c.paid;
    }
    // A damaged loyalty setting never stops a sale.
    db->run("UPDATE app_kv SET v='[broken' WHERE k='loyalty_1'");
    EXPECT_NO_THROW(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10, customer)));
}

TEST_F(SalesTest, an_edit_redoes_the_sale_and_a_delete_undoes_it) {
    loyaltyOn(100);
    const int64_t id = asInt(Api::post("sales", sale(Json::array({line(paracetamol, "A1", 4)}), 300, 200, customer))["data"]["id"]);
    EXPECT_EQ(stockOf(batchA), 1);
    // The batch the line was sold from is renamed; the stock still goes back to it.
    db->run("UPDATE stocks SET batch_no='A1-renamed' WHERE id=?", {batchA});

    const QString path = "sales/" + QString::number(id);
    // The edit first gives back all the old sale did and then applies the new one: batch A1
    // returns from 1 to 5, the old debt of 100 goes, and cash is 1,000 + 150, not 1,200 + 150. The
    // two points earned on 200 are replaced by one on 150.
    const Json edited = Api::put(path, sale(Json::array({line(amoxil, nullptr, 3)}), 150, 150, customer))["data"];
    EXPECT_EQ(edited["invoiceNumber"], "S-00001");
    EXPECT_EQ(stockOf(batchA), 5);
    EXPECT_EQ(stockOf(amoxilBatch), 7);
    EXPECT_EQ(dueOf(customer), 0);
    EXPECT_EQ(cashPosition(), 1150);
    EXPECT_EQ(db->scalar("SELECT points FROM loyalty_ledger WHERE sale_id=?", {id}), 1.0);

    EXPECT_EQ(Api::del(path)["message"], "Data deleted successfully.");
    EXPECT_EQ(stockOf(amoxilBatch), 10);
    EXPECT_EQ(cashPosition(), 1000);
    for (const char* t : {"sales", "sale_details", "sale_payment_types", "loyalty_ledger"})
        EXPECT_EQ(db->scalar(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Deleted sale'"), "S-00001, total 150.00");
    // A second delete finds no sale and is refused, so stock and money cannot be given back twice.
    expectRefused([&] { Api::del(path); }, "Record not found.");
}

// A sale after the day's Z report counts from the next day's start and keeps
// the moment it was made beside it; an edit keeps that moment; a body
// without a readable one was made at its sale date.
TEST_F(SalesTest, a_sale_keeps_the_moment_it_was_made_beside_its_business_date) {
    Json late = sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10);
    late["saleDate"] = "2026-03-11T00:00:00.000";
    late["sold_at"] = "2026-03-10T21:47:05.120";
    const Json record = Api::post("sales", late)["data"];
    EXPECT_EQ(record["saleDate"], "2026-03-11 00:00:00");
    EXPECT_EQ(record["sold_at"], "2026-03-10 21:47:05");
    // When the two dates differ, the moment shown for a sale is sold_at and not the business date.
    EXPECT_EQ(saleMoment(record), "2026-03-10 21:47:05");
    const QString path = "sales/" + QString::number(asInt(record["id"]));
    late["sold_at"] = "2026-03-12T08:00:00";
    Api::put(path, late);
    EXPECT_EQ(db->text("SELECT sold_at FROM sales WHERE id=?", {record["id"]}), "2026-03-10 21:47:05");

    struct Case {
        const char* what;
        Json soldAt;
    } cases[] = {{"none", nullptr}, {"unreadable", "soon"}, {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json body = sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10);
        // A null in the table stands for a body with no sold_at at all, so the field is left out
        // and not sent as null.
        if (!c.soldAt.is_null()) body["sold_at"] = c.soldAt;
        const Json r = Api::post("sales", body)["data"];
        EXPECT_EQ(r["sold_at"], "2026-03-10 09:30:00");
    }
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(SalesTest, an_expired_batch_already_on_a_sale_may_stay_on_its_edit) {
    const int64_t id = asInt(Api::post("sales", sale(Json::array({line(paracetamol, "A1", 1)}), 10, 10))["data"]["id"]);
    db->run("UPDATE stocks SET expire_date='2026-03-01' WHERE id=?", {batchA});
    // The edit even raises the quantity from 1 to 2 and is still accepted, because the batch was
    // already on this sale. The new sale after it shows that the batch is closed to others.
    EXPECT_NO_THROW(Api::put("sales/" + QString::number(id), sale(Json::array({line(paracetamol, "A1", 2)}), 20, 20)));
    expectRefused([&] { Api::post("sales", sale(Json::array({line(paracetamol, "A1", 1)}), 10, 10)); },
                  "Paracetamol 500mg batch A1 expired on 2026-03-01 and cannot be sold.");
}

TEST_F(SalesTest, bad_input_is_refused_before_anything_moves) {
    // The customer, medicine and payment method made here exist but belong to business 2. Using
    // them must be refused just as if they were not there.
    db->run("INSERT INTO parties (business_id, name, phone) VALUES (2, 'Elsewhere', '0700')");
    const int64_t strangerParty = db->lastInsertId();
    db->run("INSERT INTO products (business_id, productName) VALUES (2, 'Theirs')");
    const int64_t strangerProduct = db->lastInsertId();
    db->run("INSERT INTO payment_types (business_id, name) VALUES (2, 'Their till')");
    const int64_t strangerPay = db->lastInsertId();

    Json noDate = sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10);
    noDate.erase("saleDate");
    Json oddDate = noDate;
    oddDate["saleDate"] = "last Tuesday";
    Json otherPay = sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10);
    otherPay["payment_types"] = Json::array({{{"payment_type_id", strangerPay}, {"amount", 10}}});
    const std::vector<std::pair<Json, QString>> cases = {
        {sale(Json::array(), 10, 10), "Add at least one medicine to the sale."},
        {Json{{"products", "not a list"}, {"saleDate", "2026-03-10"}}, "Add at least one medicine to the sale."},
        {noDate, "The sale date is required."},
        {oddDate, "The sale date is not a valid date."},
        {sale(Json::array({line(amoxil, nullptr, -1)}), 10, 10), "A sale line can't have a negative quantity."},
        {sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10, strangerParty), "The customer of this sale was not found."},
        {sale(Json::array({line(strangerProduct, nullptr, 1)}), 10, 10), "A medicine of this sale was not found."},
        {otherPay, "A payment method of this document was not found."},
    };
    for (const auto& [body, message] : cases) expectRefused([&] { Api::post("sales", body); }, message);
    // Text where numbers belong reads as nothing, as the till's own numbers do.
    Json texty = sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10);
    texty["paidAmount"] = "ten";
    EXPECT_EQ(Api::post("sales", texty)["data"]["paidAmount"], 0.0);
    EXPECT_EQ(cashPosition(), 1000);
    // The one sale is the post with the unreadable paid amount, stored as 0 paid. None of the
    // refused bodies left a row behind.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sales"), 1);
}

TEST_F(SalesTest, sales_with_returns_or_payments_keep_their_history) {
    const int64_t id = asInt(Api::post("sales", sale(Json::array({line(amoxil, nullptr, 2)}), 20, 10, customer))["data"]["id"]);
    db->run("INSERT INTO due_collects (business_id, party_id, sale_id, payDueAmount) VALUES (1, ?, ?, 5)", {customer, id});
    expectRefused([&] { Api::del("sales/" + QString::number(id)); },
                  "This sale has debt payments on record and cannot be deleted.");
    // The debt payment has to go first, so that the refusal that follows can only come from the
    // return.
    db->run("DELETE FROM due_collects");
    db->run("INSERT INTO sale_returns (business_id, sale_id, invoice_no) VALUES (1, ?, 'SR-00001')", {id});
    expectRefused([&] { Api::put("sales/" + QString::number(id), sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10)); },
                  "This sale has returns and cannot be changed.");
}

// A sale on credit with a debt payment against it keeps that payment: the
// edit is refused the way the delete is, and nothing moves.
TEST_F(SalesTest, a_sale_with_a_debt_payment_cannot_be_changed) {
    const Json s = Api::post("sales", sale(Json::array({line(amoxil, nullptr, 2, 415.96)}), 831.92, 0, customer))["data"];
    Api::post("dues", Json{{"party_id", std::to_string(customer)}, {"payDueAmount", "400"},
                           {"invoiceNumber", s["invoiceNumber"]}, {"payment_type_id", cash}});
    // Taken after the debt payment, so the comparison covers the edit alone. The balance is 831.92
    // - 400 = 431.92, and it must stay the same on both the customer and the sale.
    const double cashBefore = cashPosition();
    expectRefused([&] { Api::put("sales/" + QString::number(asInt(s["id"])),
                                 sale(Json::array({line(amoxil, nullptr, 2, 415.96)}), 831.92, 0, customer)); },
                  "This sale has debt payments on record and cannot be changed.");
    EXPECT_EQ(dueOf(customer), 431.92);
    EXPECT_EQ(db->scalar("SELECT dueAmount FROM sales WHERE id=?", {s["id"]}), 431.92);
    EXPECT_EQ(cashPosition(), cashBefore);
    EXPECT_EQ(stockOf(amoxilBatch), 8);
}

TEST_F(SalesTest, lists_give_ten_newest_or_a_page) {
    for (int i = 0; i < 12; ++i) Api::post("sales", sale(Json::array({line(paracetamol, "B2", 1)}), 10, 10));
    const Json plain = Api::get("sales")["data"];
    ASSERT_TRUE(plain.is_array());
    EXPECT_EQ(plain.size(), 10u);
    EXPECT_EQ(plain[0]["invoiceNumber"], "S-00012");
    EXPECT_EQ(plain[0]["payment_type"]["name"], "Cash");
    // Asking for a page changes the shape of the answer: data becomes an object with a total and
    // its own list. Twelve sales at ten a page leave two on the second.
    const Json second = Api::get("sales?page=2")["data"];
    EXPECT_EQ(second["total"], 12);
    EXPECT_EQ(second["data"].size(), 2u);
    EXPECT_EQ(Api::get("sales?search=S-00003")["data"].size(), 1u);

    db->run("INSERT INTO sales (business_id, invoiceNumber) VALUES (2, 'S-00001')");
    expectRefused([&] { Api::get("sales/" + QString::number(db->lastInsertId())); }, "Record not found.");
    // Another pharmacy's sale, or one without a pharmacy, is in no list.
    for (const char* other : {"2", "NULL"}) {
        // The first twelve sales hold ids 1 to 12, so the id condition keeps this business's own
        // S-00001 out of the update and moves only the row added above.
        db->run(std::string("UPDATE sales SET business_id=") + other + " WHERE invoiceNumber='S-00001' AND id>12");
        const Json page = Api::get("sales?page=1")["data"];
        EXPECT_EQ(page["total"], 12) << other;
        EXPECT_EQ(page["data"][0]["invoiceNumber"], "S-00012") << other;
    }
    // An id that is not a number gets a different message from an id with no record behind it.
    expectRefused([&] { Api::get("sales/abc"); }, "Not found.");

    // Only the sale with something still due is listed for the customer. The other eleven were
    // paid in full.
    db->run("UPDATE sales SET dueAmount=5, party_id=? WHERE invoiceNumber='S-00002'", {customer});
    const Json unpaid = Api::get("invoices?party_id=" + QString::number(customer))["data"];
    EXPECT_EQ(unpaid["name"], "Wanjiru");
    ASSERT_EQ(unpaid["sales_dues"].size(), 1u);
    EXPECT_EQ(unpaid["sales_dues"][0]["invoiceNumber"], "S-00002");
}

} // namespace
} // namespace tillora
