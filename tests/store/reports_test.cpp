/*
 * Writes sales, purchases, debt payments, incomes, expenses and returns straight into the
 * database, asks the report routes for them through Api, and checks the listed rows, the totals
 * and the key order of the answers. ReportTest holds the parties and the insert helpers, and
 * SalesReportTest adds a fixed set of sales on top. The filter tests insert their rows once and
 * then run a table of query strings over them. Business 2 gets rows close to those of business 1,
 * often with the same name, phone or note, so a report that forgets the business gives wrong lists
 * or totals. Expected totals are sums over the matching rows of every page, not just the page
 * shown.
 */
#include "store/sales_fixture.h"

namespace tillora {
namespace {

// The keys come in the order the object holds them, so a comparison also checks the order of the
// answer. The expected lists are not alphabetical, which needs a Json that keeps insertion order.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> out;
    for (const auto& [k, v] : object.items()) out.push_back(k);
    return out;
}

// The reports over a small pharmacy (business 1, from the shop fixture) and a
// neighbour (business 2) whose rows must never show. Rows go in by plain SQL.
class ReportTest : public test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // No id is given here, while later rows write business 2 by number, so this must become
        // the second business in the table.
        db->run("INSERT INTO businesses (companyName) VALUES ('Neighbour Chemist')");
        otieno = insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Otieno', '0722000111', 'Retailer')");
        supplier = insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Dawa Ltd', '0733444555', 'Supplier')");
        // Has the same name and phone as the fixture's customer, so a search by either would also
        // list business 2's rows if the report did not keep to its own business.
        neighbour = insert("INSERT INTO parties (business_id, name, phone, type) VALUES (2, 'Wanjiru', '0712345678', 'Retailer')");
    }
    // The due is stored as total - paid, so 200 with 150 paid leaves 50. Date and party are Json
    // so that nullptr can store NULL. The row names cash as its payment type even when the sale is
    // split or unpaid; the amounts per type come from pay(). createdAt matters where the sale date
    // is missing, as in the day summary.
    int64_t addSale(const std::string& invoice, const Json& date, double total, double paid, double lossProfit,
                    const Json& party, int business = 1, const std::string& meta = "{}",
                    const std::string& createdAt = "2026-01-01 00:00:00") {
        return insert("INSERT INTO sales (business_id, party_id, invoiceNumber, saleDate, totalAmount, paidAmount, "
                      "dueAmount, lossProfit, meta, paymentType, payment_type_id, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Cash', ?, ?)",
                      {business, party, invoice, date, total, paid, total - paid, lossProfit, meta, cash, createdAt});
    }
    // Adds one part of a payment and leaves the sale's paidAmount alone, so the caller has to keep
    // the two in step: 120 + 180 for a sale with 300 paid. total_paid follows paidAmount, while
    // payment_summaries follow these rows.
    void pay(int64_t sale, int64_t type, double amount) {
        db->run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)", {sale, type, amount});
    }
    // The default createdAt lies on a day the summary is not asked for, so a purchase without a
    // date counts there only when the test passes its entry time.
    int64_t addPurchase(const std::string& invoice, const Json& date, double total, double paid, const Json& party,
                        const std::string& note = "", int business = 1,
                        const std::string& createdAt = "2026-01-01 00:00:00") {
        return insert("INSERT INTO purchases (business_id, party_id, invoiceNumber, purchaseDate, totalAmount, "
                      "paidAmount, dueAmount, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {business, party, invoice, date, total, paid, total - paid, note, createdAt});
    }
    // The query goes into the route as it is, so callers write special characters percent-encoded
    // themselves.
    static Json report(const std::string& route, const std::string& query = "") {
        return Api::get(QString::fromStdString(route + (query.empty() ? "" : "?" + query)));
    }
    // The listed rows' values of one column, in page order.
    static std::vector<std::string> column(const Json& answer, const char* name) {
        std::vector<std::string> out;
        // Values become text, so one vector type can be compared for any column. The answer is
        // const and cannot gain a missing key, so name must be a key of each listed row.
        for (const Json& row : answer["data"]["data"]) out.push_back(row[name].is_null() ? "null" : asText(row[name]));
        return out;
    }

    int64_t otieno = 0, supplier = 0, neighbour = 0;
};

// Four sales of business 1 and one of business 2:
//   S-00001 2026-02-28 23:59:59  Wanjiru  100 paid 100          cash 100
//   S-00002 2026-03-01 08:00:00  walk-in  200 paid 150, due 50  cash 150
//   S-00003 2026-03-05 12:00:00  Otieno   300 paid 300          cash 120 + M-Pesa 180, meta mentions insulin
//   S-00004 2026-03-10 09:00:00  Wanjiru  400 paid 0, due 400   nothing paid
//   S-00003 of business 2, Wanjiru's namesake with the same phone, cash of business 1 named on it
class SalesReportTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        const int64_t s1 = addSale("S-00001", "2026-02-28 23:59:59", 100, 100, 40, customer);
        pay(s1, cash, 100);
        const int64_t s2 = addSale("S-00002", "2026-03-01 08:00:00", 200, 150, -10, nullptr);
        pay(s2, cash, 150);
        const int64_t s3 = addSale("S-00003", "2026-03-05 12:00:00", 300, 300, 90, otieno, 1, R"({"note":"insulin pens"})");
        pay(s3, cash, 120);
        pay(s3, mpesa, 180);
        addSale("S-00004", "2026-03-10 09:00:00", 400, 0, 0, customer);
        // Shares its invoice number and date with s3 and is paid to business 1's cash type. If
        // payments were added up by type without looking at the sale's business, 999 would land in
        // the cash total.
        const int64_t other = addSale("S-00003", "2026-03-05 12:00:00", 999, 999, 500, neighbour, 2);
        pay(other, cash, 999);
        // Neither of these two types may turn up in payment_summaries: Cheque has status 0, and
        // the second Cash belongs to business 2.
        insert("INSERT INTO payment_types (business_id, name, status) VALUES (1, 'Cheque', 0)");
        insert("INSERT INTO payment_types (business_id, name) VALUES (2, 'Cash')");
        insert("INSERT INTO sale_returns (business_id, sale_id, invoice_no) VALUES (1, ?, 'SR-00001')", {s3});
        insert("INSERT INTO sale_returns (business_id, sale_id, invoice_no) VALUES (1, ?, 'SR-00002')", {s3});
    }
};

TEST_F(SalesReportTest, filters_keep_the_right_sales_and_totals_cover_them_all) {
    struct Case {
        std::string query;
        std::vector<std::string> invoices;
        double paid, due, cashRaw, mpesaRaw;
    };
    const std::string w = std::to_string(customer);
    const std::string c = std::to_string(cash);
    const std::string m = std::to_string(mpesa);
    // With no filter, paid is 100 + 150 + 300 + 0 = 550 and cash 100 + 150 + 120 = 370. Dates
    // count by whole days: 2026-03-01T15:00:00 still keeps the sale of 08:00. The text null, an
    // empty value and the status partial filter nothing. A sale is unpaid while anything is due,
    // so S-00002 with 150 of 200 paid is among them. payment_type_id goes by the
    // sale_payment_types rows: S-00004 names cash but has no payment and drops out, while S-00003
    // is found under both types.
    const std::vector<Case> cases = {
        {"", {"S-00004", "S-00003", "S-00002", "S-00001"}, 550, 450, 370, 180},
        {"from_date=2026-03-01", {"S-00004", "S-00003", "S-00002"}, 450, 450, 270, 180},
        {"to_date=2026-02-28", {"S-00001"}, 100, 0, 100, 0},
        {"from_date=2026-03-01T15:00:00&to_date=2026-03-05", {"S-00003", "S-00002"}, 450, 50, 270, 180},
        {"from_date=null&to_date=", {"S-00004", "S-00003", "S-00002", "S-00001"}, 550, 450, 370, 180},
        {"search=0712345678", {"S-00004", "S-00001"}, 100, 400, 100, 0},
        {"search=2000111", {"S-00003"}, 300, 0, 120, 180},
        {"search=S-00003", {"S-00003"}, 300, 0, 120, 180},
        {"search=insulin", {"S-00003"}, 300, 0, 120, 180},
        {"search=nobody", {}, 0, 0, 0, 0},
        {"payment_status=paid", {"S-00003", "S-00001"}, 400, 0, 220, 180},
        {"payment_status=unpaid", {"S-00004", "S-00002"}, 150, 450, 150, 0},
        {"payment_status=partial", {"S-00004", "S-00003", "S-00002", "S-00001"}, 550, 450, 370, 180},
        {"party_id=" + w, {"S-00004", "S-00001"}, 100, 400, 100, 0},
        {"party_id=null", {"S-00004", "S-00003", "S-00002", "S-00001"}, 550, 450, 370, 180},
        {"payment_type_id=" + c, {"S-00003", "S-00002", "S-00001"}, 550, 50, 370, 180},
        {"payment_type_id=" + m, {"S-00003"}, 300, 0, 120, 180},
        {"from_date=2026-03-01&payment_status=paid&payment_type_id=" + c, {"S-00003"}, 300, 0, 120, 180},
        // A search together with the other filters keeps only what all of them keep.
        {"from_date=2026-01-01&to_date=2026-12-31&search=wanjiru", {"S-00004", "S-00001"}, 100, 400, 100, 0},
        {"from_date=2026-03-01&to_date=2026-03-31&search=0712345678", {"S-00004"}, 0, 400, 0, 0},
        {"from_date=2026-03-01&to_date=2026-03-31&search=S-0000&payment_status=unpaid", {"S-00004", "S-00002"}, 150,
         450, 150, 0},
        {"search=S-0000&payment_type_id=" + m + "&party_id=" + std::to_string(otieno), {"S-00003"}, 300, 0, 120, 180},
        {"from_date=2026-03-06&to_date=2026-03-31&search=insulin", {}, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.query);
        const Json r = report("sales-report", k.query);
        EXPECT_EQ(column(r, "invoiceNumber"), k.invoices);
        // total counts the matches of all pages. It equals the length of the list here because no
        // case fills more than one page.
        EXPECT_EQ(r["data"]["total"], k.invoices.size());
        EXPECT_EQ(r["total_paid"], k.paid);
        EXPECT_EQ(r["total_due"], k.due);
        // Active payment types of the business, in id order; a split sale
        // adds each part to its own type, whatever type the filter names.
        EXPECT_EQ(r["payment_summaries"], (Json::array({{{"id", cash}, {"name", "Cash"}, {"total_raw", k.cashRaw}},
                                                        {{"id", mpesa}, {"name", "M-Pesa"}, {"total_raw", k.mpesaRaw}}})));
    }
}

TEST_F(SalesReportTest, rows_carry_their_party_payment_type_and_returns) {
    const Json r = report("sales-report");
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"message", "total_paid", "total_due", "payment_summaries", "data"}));
    EXPECT_EQ(r["message"], "Data fetched successfully.");
    const Json& rows = r["data"]["data"];
    EXPECT_EQ(keysOf(rows[0]), (std::vector<std::string>{"id", "party_id", "invoiceNumber", "saleDate", "totalAmount",
                                                          "dueAmount", "paidAmount", "paymentType", "payment_type_id",
                                                          "party", "payment_type", "sale_returns_count"}));
    EXPECT_EQ(rows[0]["party"], (Json{{"id", customer}, {"name", "Wanjiru"}, {"phone", "0712345678"}}));
    EXPECT_EQ(rows[0]["payment_type"], (Json{{"id", cash}, {"name", "Cash"}}));
    EXPECT_EQ(rows[0]["sale_returns_count"], 0);
    // S-00003 has two returns and is still one row, so the returns are counted without multiplying
    // the sale.
    EXPECT_EQ(rows[1]["sale_returns_count"], 2);
    EXPECT_TRUE(rows[2]["party"].is_null()); // the walk-in sale is listed all the same
    EXPECT_EQ(rows[2]["invoiceNumber"], "S-00002");

    // A party or payment type that is gone reads as null.
    db->run("DELETE FROM parties WHERE id=?", {customer});
    // The newest sale, S-00004, has now lost both its party and its payment type, and all four
    // sales must still be listed.
    db->run("DELETE FROM payment_types WHERE id=?", {cash});
    const Json after = report("sales-report");
    EXPECT_EQ(column(after, "invoiceNumber").size(), 4u);
    EXPECT_TRUE(after["data"]["data"][0]["party"].is_null());
    EXPECT_TRUE(after["data"]["data"][0]["payment_type"].is_null());
}

TEST_F(ReportTest, totals_cover_every_page_and_pages_run_newest_first) {
    // The twelve sales share one sale date and one created_at, so the later insert has to come
    // first. Sale n has 10n - 1 paid, 1 due and a profit of n: paid is 10 * 78 - 12 = 768, due 12
    // and profit 78. A page holds ten rows, so page 2 shows the two oldest while the totals still
    // cover twelve.
    for (int n = 1; n <= 12; ++n)
        addSale("S-" + std::to_string(100 + n), "2026-03-01 10:00:00", 10 * n, 10 * n - 1, n, customer);
    const Json p2 = report("sales-report", "page=2");
    EXPECT_EQ(column(p2, "invoiceNumber"), (std::vector<std::string>{"S-102", "S-101"}));
    EXPECT_EQ(p2["data"]["total"], 12);
    EXPECT_EQ(p2["data"]["current_page"], 2);
    EXPECT_EQ(p2["total_paid"], 768.0);
    EXPECT_EQ(p2["total_due"], 12.0);
    EXPECT_EQ(report("loss-profit-report", "page=2")["total_profit"], 78.0);
    // A search pages and totals the same way over what it matches.
    const Json searched = report("sales-report", "from_date=2026-03-01&to_date=2026-03-01&search=S-1&page=2");
    EXPECT_EQ(column(searched, "invoiceNumber"), (std::vector<std::string>{"S-102", "S-101"}));
    EXPECT_EQ(searched["data"]["total"], 12);
    EXPECT_EQ(searched["data"]["last_page"], 2);
    EXPECT_EQ(searched["total_paid"], 768.0);
    EXPECT_EQ(searched["total_due"], 12.0);
    // S-11 matches S-110, S-111 and S-112, whose profits are 10 + 11 + 12 = 33.
    const Json lossPage = report("loss-profit-report", "search=S-11&page=1");
    EXPECT_EQ(column(lossPage, "invoiceNumber"), (std::vector<std::string>{"S-112", "S-111", "S-110"}));
    EXPECT_EQ(lossPage["total_profit"], 33.0);
    // A page that is no number is read as page 1, and a page past the end gives an empty list, not
    // an error.
    const Json bad = report("sales-report", "page=x");
    EXPECT_EQ(bad["data"]["current_page"], 1);
    EXPECT_EQ(column(bad, "invoiceNumber").front(), "S-112");
    EXPECT_TRUE(report("sales-report", "page=5")["data"]["data"].empty());
}

TEST_F(ReportTest, loss_profit_splits_profit_from_loss_and_nothing_made_counts_as_loss) {
    addSale("S-00001", "2026-03-01 10:00:00", 300, 300, -50, customer);
    addSale("S-00002", "2026-03-02 10:00:00", 500, 200, 80, nullptr);
    addSale("S-00003", "2026-03-03 10:00:00", 100, 100, 0, otieno);
    addSale("S-00004", "2026-03-03 10:00:00", 100, 100, 70, neighbour, 2);
    struct Case {
        std::string query;
        std::vector<std::string> invoices;
        double profit, loss;
    };
    // Profit and loss are summed apart and not netted: 80 and -50, not 30, and the loss keeps its
    // minus sign. S-00003 made 0 and changes neither figure, so on its own it gives 0 and 0.
    // Business 2 made 70 on that same day, which would show up in the profit if it leaked in.
    const std::vector<Case> cases = {
        {"", {"S-00003", "S-00002", "S-00001"}, 80, -50},
        {"payment_status=unpaid", {"S-00002"}, 80, 0},
        {"payment_status=paid", {"S-00003", "S-00001"}, 0, -50},
        {"search=0712345678", {"S-00001"}, 0, -50},
        {"from_date=2026-03-03", {"S-00003"}, 0, 0},
        {"to_date=2026-03-02&search=S-0000", {"S-00002", "S-00001"}, 80, -50},
        {"from_date=2026-03-02&to_date=2026-03-31&search=S-0000&payment_status=paid", {"S-00003"}, 0, 0},
        {"from_date=2026-01-01&to_date=2026-12-31&search=otieno", {"S-00003"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Json r = report("loss-profit-report", c.query);
        EXPECT_EQ(column(r, "invoiceNumber"), c.invoices);
        EXPECT_EQ(r["total_profit"], c.profit);
        EXPECT_EQ(r["total_loss"], c.loss);
    }
    const Json r = report("loss-profit-report");
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"message", "total_profit", "total_loss", "data"}));
    EXPECT_EQ(keysOf(r["data"]["data"][0]),
              (std::vector<std::string>{"id", "party_id", "invoiceNumber", "saleDate", "dueAmount", "lossProfit",
                                        "totalAmount", "party"}));
    EXPECT_EQ(r["data"]["data"][0]["party"]["name"], "Otieno");
    EXPECT_TRUE(r["data"]["data"][1]["party"].is_null());
}

TEST_F(ReportTest, purchase_report_filters_by_date_status_party_and_search) {
    const int64_t p1 = addPurchase("P-00001", "2026-02-20 10:00:00", 1000, 1000, supplier, "antibiotics");
    addPurchase("P-00002", "2026-03-02 10:00:00", 600, 100, supplier, "syrups");
    addPurchase("P-00003", "2026-03-04 10:00:00", 250, 0, nullptr);
    addPurchase("P-00004", "2026-03-04 10:00:00", 9000, 0, nullptr, "antibiotics", 2);
    insert("INSERT INTO purchase_returns (business_id, purchase_id, invoice_no) VALUES (1, ?, 'PR-00001')", {p1});
    struct Case {
        std::string query;
        std::vector<std::string> invoices;
        double paid, due;
    };
    // Paid is 1000 + 100 + 0 = 1100 and due is 0 + 500 + 250 = 750. P-00002 has 100 of 600 paid
    // and counts as unpaid. The search reads the note and the party's phone; P-00004 also has the
    // note antibiotics but belongs to business 2. P-00003 has no party, so the supplier filter
    // takes its 250 off the due and leaves 500.
    const std::vector<Case> cases = {
        {"", {"P-00003", "P-00002", "P-00001"}, 1100, 750},
        {"from_date=2026-03-01", {"P-00003", "P-00002"}, 100, 750},
        {"payment_status=paid", {"P-00001"}, 1000, 0},
        {"payment_status=unpaid", {"P-00003", "P-00002"}, 100, 750},
        {"party_id=" + std::to_string(supplier), {"P-00002", "P-00001"}, 1100, 500},
        {"search=antibiotics", {"P-00001"}, 1000, 0},
        {"search=0733444555", {"P-00002", "P-00001"}, 1100, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Json r = report("purchase-report", c.query);
        EXPECT_EQ(column(r, "invoiceNumber"), c.invoices);
        EXPECT_EQ(r["total_paid"], c.paid);
        EXPECT_EQ(r["total_due"], c.due);
    }
    const Json r = report("purchase-report");
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"message", "total_paid", "total_due", "data"}));
    const Json& rows = r["data"]["data"];
    // addPurchase stores no paymentType, yet the key must be in the row all the same.
    EXPECT_EQ(keysOf(rows[2]), (std::vector<std::string>{"id", "party_id", "invoiceNumber", "purchaseDate",
                                                          "totalAmount", "dueAmount", "paidAmount", "paymentType",
                                                          "note", "party", "purchase_returns_count"}));
    EXPECT_EQ(rows[2]["party"], (Json{{"id", supplier}, {"name", "Dawa Ltd"}, {"phone", "0733444555"}}));
    EXPECT_EQ(rows[2]["purchase_returns_count"], 1);
    EXPECT_TRUE(rows[0]["party"].is_null());
}

TEST_F(ReportTest, debt_payment_report_totals_what_was_paid_and_what_was_owed) {
    const std::string sql = "INSERT INTO due_collects (business_id, party_id, invoiceNumber, totalDue, dueAmountAfterPay, "
                            "payDueAmount, paymentType, paymentDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    // The first two rows are one debt paid in two steps: 500 - 200 leaves 300, and the second
    // payment starts from that 300 and clears it.
    db->run(sql, {1, customer, "D-00001", 500, 300, 200, "Cash", "2026-03-01 09:00:00"});
    db->run(sql, {1, customer, "D-00002", 300, 0, 300, "M-Pesa", "2026-03-08 09:00:00"});
    db->run(sql, {1, nullptr, "D-00003", 50, 40, 10, "Cash", "2026-03-09 09:00:00"});
    db->run(sql, {2, neighbour, "D-00004", 900, 0, 900, "Cash", "2026-03-08 09:00:00"});
    struct Case {
        std::string query;
        std::vector<std::string> invoices;
        double paid, due;
    };
    // total_due adds totalDue, the debt before each payment, and not what was left after it: 500 +
    // 300 + 50 = 850. The 300 left by D-00001 is therefore in the sum again through D-00002. The
    // search reads the payment type as well as the party's name.
    const std::vector<Case> cases = {
        {"", {"D-00003", "D-00002", "D-00001"}, 510, 850},
        {"search=M-Pesa", {"D-00002"}, 300, 300},
        {"search=Wanjiru", {"D-00002", "D-00001"}, 500, 800},
        {"from_date=2026-03-02&to_date=2026-03-08", {"D-00002"}, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Json r = report("due-collects-report", c.query);
        EXPECT_EQ(column(r, "invoiceNumber"), c.invoices);
        EXPECT_EQ(r["total_paid"], c.paid);
        EXPECT_EQ(r["total_due"], c.due);
    }
    const Json r = report("due-collects-report");
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"message", "total_paid", "total_due", "data"}));
    EXPECT_EQ(keysOf(r["data"]["data"][1]),
              (std::vector<std::string>{"id", "party_id", "invoiceNumber", "totalDue", "dueAmountAfterPay",
                                        "payDueAmount", "paymentType", "paymentDate", "party"}));
    EXPECT_EQ(r["data"]["data"][1]["party"]["phone"], "0712345678");
    EXPECT_TRUE(r["data"]["data"][0]["party"].is_null());
}

TEST_F(ReportTest, income_and_expense_reports_total_the_amounts_with_their_category) {
    // Both reports follow one pattern over different tables, so the test body is written once and
    // takes its names from here. The strings are joined into the SQL and also used as keys of the
    // answer, so they must match the schema letter for letter, expanseFor included.
    struct Route {
        const char* route;
        const char* table;
        const char* categories;
        const char* categoryColumn;
        const char* forColumn;
        const char* dateColumn;
        const char* totalKey;
    };
    const Route routes[] = {
        {"income-report", "incomes", "income_categories", "income_category_id", "incomeFor", "incomeDate", "total_income"},
        {"expense-report", "expenses", "expense_categories", "expense_category_id", "expanseFor", "expenseDate",
         "total_expense"},
    };
    for (const Route& t : routes) {
        SCOPED_TRACE(t.route);
        const std::string cats = t.categories;
        const int64_t main = insert("INSERT INTO " + cats + " (business_id, categoryName) VALUES (1, 'Consultation')");
        const int64_t gone = insert("INSERT INTO " + cats + " (business_id, categoryName) VALUES (1, 'Old')");
        const std::string sql = std::string("INSERT INTO ") + t.table + " (business_id, amount, " + t.categoryColumn +
                                ", " + t.forColumn + ", paymentType, referenceNo, note, " + t.dateColumn +
                                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        db->run(sql, {1, 150, main, "BP check", "Cash", "R-1", "", "2026-03-01 10:00:00"});
        db->run(sql, {1, 2500, gone, "Nebuliser", "M-Pesa", "QK12", "weekly", "2026-03-05 10:00:00"});
        db->run(sql, {1, 75, main, "Sugar test", "Cash", "", "late", "2026-03-09 10:00:00"});
        // This entry of business 2 points at a category of business 1, so a search for
        // Consultation must still keep to the business: 150 + 75 = 225, without the 9999.
        db->run(sql, {2, 9999, main, "BP check", "Cash", "", "", "2026-03-05 10:00:00"});
        db->run("DELETE FROM " + cats + " WHERE id=?", {gone});
        struct Case {
            std::string query;
            std::vector<std::string> fors;
            double total;
        };
        // The searches reach different columns: the category name, the amount as text (250 is
        // found in 2500), the reference, the note and forColumn. The entry whose category was
        // deleted still counts, so the full total is 150 + 2500 + 75 = 2725.
        const std::vector<Case> cases = {
            {"", {"Sugar test", "Nebuliser", "BP check"}, 2725},
            {"search=Consultation", {"Sugar test", "BP check"}, 225},
            {"search=250", {"Nebuliser"}, 2500},
            {"search=QK1", {"Nebuliser"}, 2500},
            {"search=late", {"Sugar test"}, 75},
            {"search=BP", {"BP check"}, 150},
            {"from_date=2026-03-02&to_date=2026-03-05", {"Nebuliser"}, 2500},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.query);
            const Json r = report(t.route, c.query);
            EXPECT_EQ(column(r, t.forColumn), c.fors);
            EXPECT_EQ(r[t.totalKey], c.total);
        }
        const Json r = report(t.route);
        EXPECT_EQ(keysOf(r), (std::vector<std::string>{"message", t.totalKey, "data"}));
        const Json& rows = r["data"]["data"];
        EXPECT_EQ(rows[0]["category"], (Json{{"id", main}, {"categoryName", "Consultation"}}));
        EXPECT_TRUE(rows[1]["category"].is_null()); // its category is gone; the entry still counts
        EXPECT_TRUE(rows[0].contains("created_at")); // every column of the entry
        EXPECT_TRUE(rows[0].contains(t.categoryColumn));
    }
}

TEST_F(ReportTest, return_reports_total_the_lines_and_show_the_document) {
    // The two reports differ in their tables and key names and in the kind of document, which the
    // sales flag picks. Their tables do not overlap, so rows left by the first round cannot
    // disturb the second.
    struct Route {
        const char* route;
        const char* returns;
        const char* details;
        const char* fk;
        const char* docColumn;
        const char* docKey;
        bool sales;
    };
    const Route routes[] = {
        {"sales-return-report", "sale_returns", "sale_return_details", "sale_return_id", "sale_id", "sale", true},
        {"purchase-return-report", "purchase_returns", "purchase_return_details", "purchase_return_id", "purchase_id",
         "purchase", false},
    };
    for (const Route& t : routes) {
        SCOPED_TRACE(t.route);
        const auto doc = [&](const std::string& invoice, const Json& party, int business = 1) {
            return t.sales ? addSale(invoice, "2026-03-01 10:00:00", 500, 500, 0, party, business)
                           : addPurchase(invoice, "2026-03-01 10:00:00", 500, 500, party, "", business);
        };
        const int64_t withParty = doc("D-1", t.sales ? customer : supplier);
        const int64_t walkIn = doc("D-2", nullptr);
        // In the sales round this document belongs to the customer whose phone is searched below.
        // Once it is deleted, the phone can no longer be reached from its return, so that search
        // finds R-00001 alone.
        const int64_t gone = doc("D-3", customer);
        const int64_t foreign = doc("D-4", neighbour, 2);
        const std::string ret = std::string("INSERT INTO ") + t.returns + " (business_id, " + t.docColumn +
                                ", invoice_no, return_date) VALUES (?, ?, ?, ?)";
        const std::string line = std::string("INSERT INTO ") + t.details + " (business_id, " + t.fk +
                                 ", return_qty, return_amount) VALUES (?, ?, ?, ?)";
        const int64_t r1 = insert(ret, {1, withParty, "R-00001", "2026-03-02 10:00:00"});
        insert(line, {1, r1, 2, 40});
        insert(line, {1, r1, 1.5, 15});
        const int64_t r2 = insert(ret, {1, walkIn, "R-00002", "2026-03-06 10:00:00"});
        insert(line, {1, r2, 3, 90});
        const int64_t r3 = insert(ret, {1, gone, "R-00003", "2026-03-09 10:00:00"});
        insert(line, {1, r3, 1, 100});
        const int64_t r4 = insert(ret, {2, foreign, "R-00004", "2026-03-06 10:00:00"});
        insert(line, {2, r4, 50, 5000});
        // Only the document goes, and only after its return was written. The return and its line
        // of 100 stay and still count in the totals.
        if (t.sales)
            db->run("DELETE FROM sales WHERE id=?", {gone});
        else
            db->run("DELETE FROM purchases WHERE id=?", {gone});

        struct Case {
            std::string query;
            std::vector<std::string> invoices;
            double amount, qty;
        };
        const std::string phone = t.sales ? "0712345678" : "0733444555";
        // The totals add up the lines of the returns: amounts 40 + 15 + 90 + 100 = 245 and
        // quantities 2 + 1.5 + 3 + 1 = 7.5. R-00001 alone has two lines, which give 55 and 3.5.
        // The dates filter on return_date: the documents are all dated 2026-03-01, yet
        // to_date=2026-03-01 finds nothing.
        const std::vector<Case> cases = {
            {"", {"R-00003", "R-00002", "R-00001"}, 245, 7.5},
            {"search=R-00002", {"R-00002"}, 90, 3},
            {"search=" + phone, {"R-00001"}, 55, 3.5},
            {"from_date=2026-03-03", {"R-00003", "R-00002"}, 190, 4},
            {"to_date=2026-03-01", {}, 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.query);
            const Json r = report(t.route, c.query);
            EXPECT_EQ(column(r, "invoice_no"), c.invoices);
            EXPECT_EQ(r["total_return"], c.amount);
            EXPECT_EQ(r["total_qty"], c.qty);
        }
        const Json r = report(t.route);
        EXPECT_EQ(keysOf(r), (std::vector<std::string>{"message", "total_return", "total_qty", "data"}));
        const Json& rows = r["data"]["data"];
        EXPECT_EQ(keysOf(rows[2]), (std::vector<std::string>{"id", t.docColumn, "return_date", "invoice_no", "details",
                                                              t.docKey}));
        const Json& first = rows[2];
        ASSERT_EQ(first["details"].size(), 2u);
        EXPECT_EQ(keysOf(first["details"][0]), (std::vector<std::string>{"id", t.fk, "return_qty", "return_amount"}));
        EXPECT_EQ(first["details"][0]["return_qty"], 2);
        // Json holds 2 and 2.0 to be equal, so the type needs a check of its own: a whole quantity
        // is sent as 2, a broken one as 1.5.
        EXPECT_TRUE(first["details"][0]["return_qty"].is_number_integer());
        EXPECT_EQ(first["details"][1]["return_qty"], 1.5);
        EXPECT_EQ(first[t.docKey],
                  (Json{{"id", withParty},
                        {"party_id", t.sales ? customer : supplier},
                        {"invoiceNumber", "D-1"},
                        {"totalAmount", 500.0},
                        {"party", {{"id", t.sales ? customer : supplier}, {"name", t.sales ? "Wanjiru" : "Dawa Ltd"}}}}));
        EXPECT_TRUE(rows[1][t.docKey]["party"].is_null()); // walk-in
        EXPECT_TRUE(rows[0][t.docKey].is_null());          // its document is gone
    }
}

TEST_F(ReportTest, the_day_summary_adds_other_income_to_sales_profit_and_ignores_expenses) {
    // The sales of 10 March add up to 3000 + 2000 + 400 + 10 + 20 = 5430. Their profit is 700 +
    // 300 + 50 + 1 + 2 = 1053, and the income of 200 makes it 1253; the expense of 5000 takes
    // nothing off. The 9th has sales of 100 + 999 = 1099 and a profit of 20 + 99 + 60 = 179.
    addSale("S-00001", "2026-03-10 08:00:00", 3000, 3000, 700, customer);
    addSale("S-00002", "2026-03-10 21:00:00", 2000, 2000, 300, nullptr);
    addSale("S-00003", "", 400, 400, 50, nullptr, 1, "{}", "2026-03-10 11:00:00");      // no sale date: its entry day
    addSale("S-00004", nullptr, 100, 100, 20, nullptr, 1, "{}", "2026-03-09 11:00:00"); // entered the day before
    addSale("S-00005", "2026-03-09 23:59:59", 999, 999, 99, customer);
    addSale("S-00006", "2026-03-10 09:00:00", 5000, 5000, 900, neighbour, 2);
    addSale("S-00007", "2026-03-10", 10, 10, 1, nullptr);           // dates written in other shapes
    addSale("S-00008", "2026-03-10T07:00:00", 20, 20, 2, nullptr);
    addPurchase("P-00001", "2026-03-10 10:00:00", 800, 800, supplier);
    // An empty purchase date falls back to the entry day, as it does for sales, so the day's
    // purchases are 800 + 200 = 1000.
    addPurchase("P-00002", "", 200, 200, supplier, "", 1, "2026-03-10 12:00:00");
    addPurchase("P-00003", "2026-03-10 10:00:00", 7000, 7000, nullptr, "", 2);
    db->run("INSERT INTO incomes (business_id, amount, incomeDate) VALUES (1, 200, '2026-03-10 15:00:00')");
    db->run("INSERT INTO incomes (business_id, amount, incomeDate) VALUES (1, 60, '2026-03-09 15:00:00')");
    db->run("INSERT INTO incomes (business_id, amount, incomeDate) VALUES (2, 600, '2026-03-10 15:00:00')");
    db->run("INSERT INTO expenses (business_id, amount, expenseDate) VALUES (1, 5000, '2026-03-10 15:00:00')");

    struct Case {
        const char* query;
        double sales, purchase, profit;
    };
    // The first two queries name no day and get today's figures, so they rely on today being 10
    // March in the test. A time after the date is ignored. A date that cannot be read gives zeros
    // and does not fall back to today.
    const Case cases[] = {
        {"summary", 5430, 1000, 1253},                 // today, 10 March
        {"summary?date=null", 5430, 1000, 1253},
        {"summary?date=2026-03-10", 5430, 1000, 1253},
        {"summary?date=2026-03-10T18:00:00", 5430, 1000, 1253},
        {"summary?date=2026-03-09", 1099, 0, 179},
        {"summary?date=2026-03-11", 0, 0, 0},
        {"summary?date=yesterday", 0, 0, 0},
        {"summary?date=%C3%A9t%C3%A9", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Json r = Api::get(QString::fromLatin1(c.query));
        EXPECT_EQ(r, (Json{{"message", "Data fetched successfully."},
                           {"data", {{"sales", c.sales}, {"purchase", c.purchase}, {"profit", c.profit}}}}));
    }
}

TEST_F(ReportTest, reports_answer_any_method_and_an_empty_business_gets_zeros) {
    for (const char* route : {"sales-report", "purchase-report", "due-collects-report", "loss-profit-report",
                              "income-report", "expense-report", "sales-return-report", "purchase-return-report"}) {
        SCOPED_TRACE(route);
        // A POST with an empty body has to bring the same kind of answer as the GET used by the
        // other tests.
        const Json r = Api::post(QString::fromLatin1(route), Json::object());
        EXPECT_EQ(r["message"], "Data fetched successfully.");
        EXPECT_EQ(r["data"]["total"], 0);
        EXPECT_TRUE(r["data"]["data"].empty());
        // The totals are named differently in each report, so every top-level key that starts with
        // total_ is checked. In SQL a SUM over no rows is NULL, and it must arrive here as 0.
        for (const auto& [k, v] : r.items()) {
            if (k.rfind("total_", 0) == 0) {
                EXPECT_EQ(v, 0.0) << k;
            }
        }
    }
    // Eight POST requests have gone through by now, and none of them may leave an audit entry,
    // since a report changes nothing.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(SalesReportTest, odd_query_values_are_read_leniently) {
    // Unreadable values never fail a report: a page below 1 is page 1, an
    // unreadable date is compared as typed, an id that is no number matches
    // nothing, a search is plain text.
    struct Case {
        std::string query;
        size_t rows;
    };
    // The letter x sorts after the digits, so as from_date it lies beyond every stored date.
    // 2026-02-30 is no real day, but as text it falls between 2026-02-28 and 2026-03-01, so only
    // S-00002 is left. The last id does not fit a 64-bit integer and must match nothing instead of
    // being cut down to some other id.
    const std::vector<Case> cases = {
        {"page=-7", 4},
        {"search=%27%22%25_", 0},
        {"from_date=x", 0},
        {"to_date=%C3%A9", 4}, // non-ASCII sorts after every stored date
        {"from_date=2026-02-30&to_date=2026-03-01", 1},
        {"party_id=zz&payment_type_id=zz", 0},
        {"payment_type_id=9999999999999999999999", 0},
    };
    for (const char* route : {"sales-report", "purchase-report", "due-collects-report", "loss-profit-report",
                              "income-report", "expense-report", "sales-return-report", "purchase-return-report",
                              "summary", "dashboard"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route) + "?" + c.query);
            // Declared out here because ASSERT_NO_THROW runs its statement in a block of its own,
            // and the checks below need the answer.
            Json r;
            const std::string query = c.query + (std::string(route) == "dashboard" ? "&duration=yearly" : "");
            ASSERT_NO_THROW(r = report(route, query));
            EXPECT_EQ(r["message"], "Data fetched successfully.");
            // The row counts of the cases hold for the sales of this fixture. The other routes
            // only have to answer without failing, and summary has no list to count.
            if (std::string(route) == "sales-report") {
                EXPECT_EQ(column(r, "invoiceNumber").size(), c.rows);
            }
        }
    }
}

} // namespace
} // namespace tillora
