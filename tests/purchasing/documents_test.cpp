// Purchase orders and quotations against the real store: numbering shared by
// every type, the line JSON, the shared text compared exactly, "Add low
// stock", saving, and receiving an order through the in-process client.
#include "desk/kit/kit_fixture.h"
#include "desk/session/session.h"
#include "purchasing/documents_data.h"
#include "purchasing/receive_order_data.h"
#include "store/api.h"
#include "store/documents.h"
#include "support/shop_builders.h"

#include <gtest/gtest.h>

#include <functional>

namespace tillora::test {
namespace {

// A screen's own check that must refuse, with the words shown.
template <typename F>
void expectUserError(F&& call, const QString& message) {
    // Three outcomes: the call returns and the failure is recorded, a UserError is caught and its
    // words compared, or another exception passes through and GoogleTest reports it. A refusal of
    // the wrong kind is therefore not mistaken for the right one.
    try {
        call();
        ADD_FAILURE() << "not refused; expected: " << message.toStdString();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), message);
    }
}

// A signed-in shop with a supplier and two stocked medicines, against which the data functions are
// called directly with no screen between. Drafts are made by poDraft and saved through
// saveDocument, while rawDocument writes rows that saveDocument would refuse or number
// differently.
class DocumentsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        // Taken after signing in, since before that there is no signed-in session to copy.
        session = TlSession::current();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        supplier = addParty("Dawa Distributors Ltd", "Supplier");
        // Neither medicine is given a low-stock level, so the low-stock test finds just the three
        // it adds itself.
        amoxil = addProduct("Amoxil 500mg", {{"A1", 10, "2028-01-31", 40, 100}});
        panadol = addProduct("Panadol", {{"P1", 5, "2028-01-31", 2, 4}});
    }
    // A stored document row written as an older program or another writer would.
    int64_t rawDocument(const std::string& type, const std::string& no, const std::string& lines,
                        const std::string& status = "Draft", int64_t id = 0) {
        // Goes past saveDocument and its checks, so the number, the lines and the status can be
        // anything. Without an id a null is bound and the database assigns the next one.
        db().run("INSERT INTO documents (id, business_id, doc_type, doc_no, party_id, party_name, doc_date, status, "
                 "lines, notes, total, created_by, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {id > 0 ? Json(id) : Json(), biz, type, no, supplier, "Dawa Distributors Ltd", "2026-03-01", status,
                  lines, "", 0, "Otieno", "2026-03-01 10:00:00"});
        return db().lastInsertId();
    }
    Json row(int64_t id) { return *db().queryOne("SELECT * FROM documents WHERE id=?", {id}); }
    // A complete order that saves as it stands; tests change the one field they are about.
    DocDraft poDraft(std::vector<DocLine> lines) {
        DocDraft d;
        d.docType = QStringLiteral("PO");
        d.partyId = supplier;
        d.partyName = QStringLiteral("Dawa Distributors Ltd");
        d.lines = std::move(lines);
        return d;
    }
    int64_t biz = 0, cash = 0, supplier = 0, amoxil = 0, panadol = 0;
    TlSession session;
};

TEST_F(DocumentsTest, numbers_follow_the_highest_number_present_across_every_type) {
    // Asking for the next number does not use it up: the save that follows gets the same PO-00001.
    EXPECT_EQ(nextDocNo(db(), "PO"), "PO-00001");
    EXPECT_EQ(saveDocument(db(), session, poDraft({{amoxil, "Amoxil 500mg", 2, 40}})).docNo, "PO-00001");
    rawDocument("QT", "QT-00007", "[]", "Draft", 7);
    // The prefix follows the type but the count is shared, so QT-00007 makes the next order
    // PO-00008.
    EXPECT_EQ(nextDocNo(db(), "PO"), "PO-00008");
    // A number written ahead of its row id is never given again.
    rawDocument("CN", "CN-00042", "[]");
    EXPECT_EQ(nextDocNo(db(), "QT"), "QT-00043");
    // Numbers are compared by value and the five digits are a minimum width: as text, "123456"
    // would sort below "99999".
    rawDocument("PO", "PO-123456", "[]");
    EXPECT_EQ(nextDocNo(db(), "PO"), "PO-123457");
}

TEST_F(DocumentsTest, line_json_keeps_its_key_order_and_reads_back_what_it_wrote) {
    // Chosen to be awkward: a name with quotes to escape, a fraction, and a quantity of 1e12 that
    // must be written out in digits and not with an exponent.
    const std::vector<DocLine> lines = {{amoxil, "Amoxil \"500\" mg", 2.5, 40}, {panadol, "Panadol", 1e12, 0.35}};
    const std::string text = docLinesJson(lines);
    // Compared as text because the order of the keys counts; comparing parsed objects would not
    // notice a change in it.
    EXPECT_EQ(text, R"([{"product_id":)" + std::to_string(amoxil) +
                        R"(,"name":"Amoxil \"500\" mg","qty":2.5,"price":40},{"product_id":)" +
                        std::to_string(panadol) + R"(,"name":"Panadol","qty":1000000000000,"price":0.35}])");
    EXPECT_EQ(docLinesOf(Json(text)), lines);
    struct Case {
        const char* text;
        // Empty text means a document without lines and is readable. An entry needs a whole-number
        // product_id, so a missing one, "3" in quotes or 1.5 makes the whole list unreadable,
        // while a quantity held as text is accepted.
        bool readable;
    } cases[] = {{"", true},          {"[]", true},          {"not json", false}, {"{}", false},
                 {"[1]", false},      {R"([{"name":"x"}])", false},             {R"([{"product_id":"3"}])", false},
                 {R"([{"product_id":1.5}])", false},       {R"([{"product_id":3,"qty":"2"}])", true}};
    // The optional keeps "no lines" apart from "cannot be read", and the second is what protects
    // stored text from being overwritten.
    for (const auto& c : cases) EXPECT_EQ(docLinesOf(Json(c.text)).has_value(), c.readable) << c.text;
}

TEST_F(DocumentsTest, shared_text_is_exact_with_quantities_as_they_are) {
    // Line amounts are 3 x 150 = 450 and 2.5 x 4 = 10, which add up to the 460 given as the total.
    // Empty notes leave no gap in the text.
    Json quote = {{"doc_type", "QT"},  {"doc_no", "QT-00003"}, {"doc_date", "2026-03-04"}, {"party_name", "AAR Insurance"},
                  {"lines", docLinesJson({{amoxil, "Amoxil 500mg", 3, 150}, {panadol, "Panadol", 2.5, 4}})},
                  {"total", 460}, {"notes", ""}};
    EXPECT_EQ(shareText(quote, "Afya Chemist"),
              "Afya Chemist\nQUOTATION QT-00003\nDate: 2026-03-04\nTo: AAR Insurance\n\n"
              "Amoxil 500mg  x 3  @ KSh 150.00  = KSh 450.00\nPanadol  x 2.5  @ KSh 4.00  = KSh 10.00\n\n"
              "Total: KSh 460.00\nPrices may change. Valid for 14 days.\n");
    // A null name leaves "To: " with nothing after it. Notes are printed on an order, while price
    // and total are left out.
    Json order = {{"doc_type", "PO"}, {"doc_no", "PO-00004"}, {"doc_date", "2026-03-04"}, {"party_name", Json()},
                  {"lines", docLinesJson({{panadol, "Panadol", 2.5, 4}})}, {"total", 10}, {"notes", "Deliver Monday"}};
    EXPECT_EQ(shareText(order, "Afya Chemist"),
              "Afya Chemist\nPURCHASE ORDER PO-00004\nDate: 2026-03-04\nTo: \n\nPanadol  x 2.5\n\nDeliver Monday\n");
}

TEST_F(DocumentsTest, add_low_stock_tops_up_to_twice_the_level_once) {
    // Twice the level less the stock: 2 x 10 - 4 = 16.
    const int64_t low = addProduct("Cetrizine", {{"C1", 4, "2028-01-31", 3, 5}}, 10);
    // 2 x 0.3 - 0.2 comes to 0.4, which is raised to 1, so a low medicine is not ordered in a
    // fraction below one.
    const int64_t tiny = addProduct("Insulin", {{"I1", 0.2, "2028-01-31", 900, 1200}}, 0.3);
    // With no stock at all the sum is 2 x 60000 = 120000, and the quantity is held at 99999.
    const int64_t empty = addProduct("Zinc", {}, 60000);
    std::vector<DocLine> lines = lowStockLines(db(), biz, {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (DocLine{low, "Cetrizine", 16, 3}));
    EXPECT_EQ(lines[1], (DocLine{tiny, "Insulin", 1, 900}));
    EXPECT_EQ(lines[2].productId, empty);
    EXPECT_EQ(lines[2].qty, 99999);
    // The third argument is what the document already lists; those medicines are skipped, which
    // makes pressing the button twice harmless.
    EXPECT_TRUE(lowStockLines(db(), biz, lines).empty()) << "a second press adds nothing";
}

TEST_F(DocumentsTest, saving_refuses_what_would_lose_or_corrupt_a_document) {
    DocDraft noSupplier = poDraft({{amoxil, "Amoxil 500mg", 2, 40}});
    // The line is valid, so the missing supplier alone has to cause the refusal.
    noSupplier.partyId = 0;
    expectUserError([&] { saveDocument(db(), session, noSupplier); }, "Choose a supplier and add at least one medicine.");
    DocDraft quote;
    quote.docType = "QT";
    // Spaces alone count as no name. A quotation goes by the name, so this draft carries no party
    // id.
    quote.partyName = "   ";
    quote.lines = {{amoxil, "Amoxil 500mg", 1, 100}};
    expectUserError([&] { saveDocument(db(), session, quote); }, "Enter who it is for and add at least one medicine.");
    // Zero, a negative and a far too large quantity. The line JSON can hold 1e12, so the limit
    // belongs to saving and not to the format.
    for (const double bad : {0.0, -1.0, 1e12}) {
        DocDraft d = poDraft({{amoxil, "Amoxil 500mg", bad, 40}});
        EXPECT_THROW(saveDocument(db(), session, d), UserError) << bad;
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM documents"), 0);

    // Unreadable lines: the stored text stays as it was.
    const int64_t broken = rawDocument("PO", "PO-00001", "[{\"product_id\":\"x\"");
    DocDraft over = poDraft({{amoxil, "Amoxil 500mg", 1, 40}});
    // An id turns the save into an edit of that row. The draft itself is valid, so the stored
    // lines are what causes the refusal.
    over.id = broken;
    EXPECT_THROW(saveDocument(db(), session, over), UserError);
    EXPECT_EQ(asText(row(broken)["lines"]), "[{\"product_id\":\"x\"");
    // A closed document is not changed from an editor left open elsewhere.
    const int64_t received = rawDocument("PO", "PO-00002", "[]", "Received");
    // The same draft pointed at a received order, whose lines are readable, so this time it is the
    // status that refuses.
    over.id = received;
    EXPECT_THROW(saveDocument(db(), session, over), UserError);
    EXPECT_EQ(asText(row(received)["lines"]), "[]");
}

TEST_F(DocumentsTest, saving_numbers_a_new_document_once_and_keeps_it_on_edits) {
    std::vector<DocLine> many;
    // 500 x 1.5 x 0.333 = 249.75. Rounding each line first would turn 0.4995 into 0.50 and give
    // 250.00, so this shows that the sum is rounded and not its parts.
    for (int i = 0; i < 500; ++i) many.push_back({amoxil, "Amoxil 500mg", 1.5, 0.333});
    const InsertedDocument made = saveDocument(db(), session, poDraft(many));
    Json stored = row(made.id);
    EXPECT_EQ(stored["status"], "Draft");
    EXPECT_DOUBLE_EQ(asDouble(stored["total"]), 249.75) << "money to the cent";
    EXPECT_EQ(docLinesOf(stored["lines"])->size(), 500u);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action='Added purchase order' AND detail=?",
                         {sstr(made.docNo)}),
              1);
    // The draft carries no number, date or author, so the checks below show that an edit leaves
    // those as they were stored.
    DocDraft edit = poDraft({{panadol, "Panadol", 2, 4}});
    edit.id = made.id;
    edit.status = "Sent";
    // Set far back because a save within the same second could otherwise write an equal time, and
    // the change would not show.
    db().run("UPDATE documents SET updated_at='2000-01-01 00:00:00' WHERE id=?", {made.id});
    EXPECT_EQ(saveDocument(db(), session, edit).docNo, made.docNo);
    const Json after = row(made.id);
    EXPECT_EQ(after["doc_no"], stored["doc_no"]);
    EXPECT_EQ(after["doc_date"], stored["doc_date"]);
    EXPECT_EQ(after["created_by"], "Otieno");
    EXPECT_EQ(after["status"], "Sent");
    EXPECT_NE(after["updated_at"], "2000-01-01 00:00:00");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action='Added purchase order'"), 1);
}

// Saving a document runs on the database writer: with the window's own
// connection refusing writes, each save commits whole with its activity row,
// and a refusal made inside the write reaches the caller as itself.
TEST_F(DocumentsTest, saving_commits_on_the_database_writer_not_the_window_connection) {
    DocDraft quote;
    quote.docType = QStringLiteral("QT");
    quote.partyName = QStringLiteral("Mama Njeri");
    quote.lines = {{panadol, "Panadol", 3, 4}};
    InsertedDocument order;
    // The cases depend on their order: the first fills in order, which the edit later reads
    // through its reference capture.
    struct Case {
        const char* what;
        std::function<void()> save;
        const char* activity; // nullptr: an edit keeps no activity row
        const char* rows;     // a count the save makes 1
    };
    const Case cases[] = {
        {"new order", [&] { order = saveDocument(db(), session, poDraft({{amoxil, "Amoxil 500mg", 2, 40}})); },
         "Added purchase order", "SELECT COUNT(*) FROM documents WHERE doc_type = 'PO' AND total = 80"},
        {"new quotation", [&] { saveDocument(db(), session, quote); }, "Added quotation",
         "SELECT COUNT(*) FROM documents WHERE doc_type = 'QT' AND party_name = 'Mama Njeri'"},
        {"edit",
         [&] {
             // 5 x 40 = 200 against the 2 x 40 = 80 of the first case, so the count by total tells
             // the edited row from the one first saved.
             DocDraft sent = poDraft({{amoxil, "Amoxil 500mg", 5, 40}});
             sent.id = order.id;
             sent.status = QStringLiteral("Sent");
             EXPECT_EQ(saveDocument(db(), session, sent).docNo, order.docNo);
         },
         nullptr, "SELECT COUNT(*) FROM documents WHERE status = 'Sent' AND total = 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted beforehand so the check below can ask for exactly one activity row more; the
        // edit has no activity name and skips both counts.
        const int64_t before =
            c.activity ? db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {c.activity}) : 0;
        {
            WritesRefused refused(db());
            // Shows that the block is in force. If this delete went through, the saves below would
            // succeed without proving which connection they wrote on.
            EXPECT_THROW(db().run("DELETE FROM audit_log"), DbError);
            try {
                c.save();
            } catch (const std::exception& e) {
                // Caught here so that a failing save is reported under its case name and the
                // remaining cases still run.
                ADD_FAILURE() << e.what();
            }
        }
        EXPECT_EQ(db().count(c.rows), 1);
        if (c.activity) EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {c.activity}), before + 1);
    }
    // Inserted before the block starts, because rawDocument writes through the window's own
    // connection.
    const int64_t received = rawDocument("PO", "PO-00090", "[]", "Received");
    {
        // Refused inside the write: the refusal itself, and nothing written.
        WritesRefused refused(db());
        DocDraft late = poDraft({{amoxil, "Amoxil 500mg", 1, 40}});
        late.id = received;
        expectUserError([&] { saveDocument(db(), session, late); },
                        "This document is closed and can no longer be changed.");
    }
    EXPECT_EQ(row(received)["lines"], "[]");
    EXPECT_EQ(integrity(db()), "ok");
}

// Receiving an order ---------------------------------------------------------

class ReceiveTest : public DocumentsTest {
protected:
    // The order lists Amoxil twice, 10 and 4, so the tests can see that lines are handled one by
    // one and not merged by medicine. Its total is 400 + 7.8 + 160 = 567.8.
    void SetUp() override {
        DocumentsTest::SetUp();
        orderId = saveDocument(db(), session,
                               poDraft({{amoxil, "Amoxil 500mg", 10, 40}, {panadol, "Panadol", 2.6, 3},
                                        {amoxil, "Amoxil 500mg", 4, 40}}))
                      .id;
        lines = recvLinesOf(*docLinesOf(row(orderId)["lines"]));
        // Every line is made ready to receive, so a test can spoil or change one box and know the
        // rest pass the checks.
        for (RecvLine& l : lines) {
            l.sell = "133";
            l.batch = "B7";
            l.expiry = "2028-06-30";
        }
    }
    // The order row is read again on each call, so a second call sends the status as it then
    // stands. Without rest no follow-on order is asked for.
    Json receive(const QString& paid = "0", const std::optional<std::vector<DocLine>>& rest = std::nullopt) {
        return Api::post("purchase", receiveRequest(row(orderId), lines, paid, cash,
                                                    QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)), rest));
    }
    int64_t orderId = 0;
    std::vector<RecvLine> lines;
};

TEST_F(ReceiveTest, boxes_are_prefilled_with_quantities_as_they_are) {
    EXPECT_EQ(lines[1].qty, "2.6");
    EXPECT_EQ(lines[0].cost, "40");
    // A price of 0 gives an empty cost box instead of "0", which leaves the cost to be filled in.
    EXPECT_EQ(recvLinesOf({{panadol, "Panadol", 1, 0}})[0].cost, "");
}

TEST_F(ReceiveTest, checks_name_the_line_and_refuse_an_empty_delivery) {
    // A batch of spaces counts as empty, and the message names the medicine so the right line can
    // be found.
    lines[1].batch = " ";
    EXPECT_EQ(checkReceive(lines), "Panadol: enter batch, expiry, cost and selling price.");
    // The second batch is still blank here, yet the complaint is about an empty delivery: lines
    // with 0 are not checked for their boxes.
    for (RecvLine& l : lines) l.qty = "0";
    EXPECT_EQ(checkReceive(lines), "Enter what was delivered.");
    lines[0].qty = "1000000000000";
    EXPECT_EQ(checkReceive(lines), "Amoxil 500mg: a delivery of more than 10,000,000 is not taken.");
}

TEST_F(ReceiveTest, the_body_rounds_money_and_keeps_quantities) {
    lines[1].qty = "2.5";
    lines[1].cost = "3";
    lines[1].sell = "4";
    lines[2].qty = "0";
    const Json body = receiveRequest(row(orderId), lines, "-5", cash, QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)));
    EXPECT_EQ(body["purchaseDate"], "2026-03-10 09:05:07");
    EXPECT_EQ(body["products"].size(), 2u) << "a line received with 0 is not posted";
    EXPECT_EQ(body["products"][1]["quantities"], 2.5);
    // Markup on cost, to three decimals: (4 - 3) / 3 is 33.333 percent. For Amoxil (133 - 40) / 40
    // gives 232.5.
    EXPECT_EQ(body["products"][1]["profit_percent"], 33.333);
    EXPECT_EQ(body["products"][0]["profit_percent"], 232.5);
    // 10 x 40 + 2.5 x 3 = 407.5; the third line was set to 0 and adds nothing.
    EXPECT_DOUBLE_EQ(asDouble(body["totalAmount"]), 407.5);
    // A payment of -5 is taken as 0, so the whole amount stays due. The 9999 further down is cut
    // to the total in the same way, so the due amount cannot go below zero.
    EXPECT_EQ(body["paidAmount"], 0);
    EXPECT_DOUBLE_EQ(asDouble(body["dueAmount"]), 407.5);
    EXPECT_EQ(body["note"], "From PO-00001");
    EXPECT_DOUBLE_EQ(asDouble(receiveRequest(row(orderId), lines, "9999", std::nullopt, QDateTime::currentDateTime())
                                  ["paidAmount"]),
                     407.5);
    // With no payment type chosen the key is left out altogether, not sent as null.
    EXPECT_FALSE(receiveRequest(row(orderId), lines, "0", std::nullopt, QDateTime::currentDateTime())
                     .contains("payment_types"));
    // Half a cent goes up: 0.105 becomes 0.11.
    EXPECT_EQ(receivePaid("0.105", 10), 0.11);
}

TEST_F(ReceiveTest, an_order_is_received_once_with_its_purchase) {
    const double before = db().number("SELECT TOTAL(productStock) FROM stocks WHERE product_id=?", {amoxil});
    const Json answer = receive("100");
    EXPECT_EQ(row(orderId)["status"], "Received");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases WHERE note='From PO-00001'"), 1);
    // Both Amoxil lines reach the stock: 10 + 4 = 14.
    EXPECT_DOUBLE_EQ(db().number("SELECT TOTAL(productStock) FROM stocks WHERE product_id=?", {amoxil}), before + 14);
    // The order comes to 567.8, and 100 of it is paid.
    EXPECT_EQ(answer["data"]["dueAmount"], 467.8);

    // The same order from a second tab: refused, nothing booked twice.
    expectRefused([&] { receive(); }, "This order has already been received.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 1);
    // The stock is compared with the same figure as after the first receipt, which would show
    // goods booked twice even if the count of purchases were right.
    EXPECT_DOUBLE_EQ(db().number("SELECT TOTAL(productStock) FROM stocks WHERE product_id=?", {amoxil}), before + 14);
}

TEST_F(ReceiveTest, a_refused_purchase_leaves_the_order_open) {
    // The supplier is taken off in the table itself, since saveDocument would refuse an order
    // without one.
    db().run("UPDATE documents SET party_id=NULL, party_name='Choose supplier' WHERE id=?", {orderId});
    expectRefused([&] { receive(); }, "Select a supplier for this purchase.");
    // The purchase and the change of status stand or fall together: a refused purchase must leave
    // the order as it was, ready to be received later.
    EXPECT_EQ(row(orderId)["status"], "Draft");
    // The supplier is put back at the same time, so the cancelled status is the one reason left to
    // refuse.
    db().run("UPDATE documents SET status='Cancelled', party_id=? WHERE id=?", {supplier, orderId});
    expectRefused([&] { receive(); }, "This order is cancelled.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM purchases"), 0);
}

TEST_F(ReceiveTest, what_came_short_goes_on_a_new_open_order) {
    // 6 of 10 arrive on the first line and none of the 4 on the last, while the Panadol line
    // arrives in full and so is not carried over.
    lines[0].qty = "6";
    lines[2].qty = "0";
    const std::vector<DocLine> rest = outstandingLines(lines);
    ASSERT_EQ(rest.size(), 2u);
    // Both entries read 4 for different reasons: 10 - 6 here and 4 - 0 on the next. Two lines of
    // the same medicine stay two lines.
    EXPECT_EQ(rest[0], (DocLine{amoxil, "Amoxil 500mg", 4, 40}));
    EXPECT_EQ(rest[1], (DocLine{amoxil, "Amoxil 500mg", 4, 40}));
    const Json answer = receive("0", rest);
    const QString restNo = textOf(answer["data"]["order_rest_no"]);
    EXPECT_EQ(restNo, "PO-00002");
    const Json restRow = *db().queryOne("SELECT * FROM documents WHERE doc_no=?", {sstr(restNo)});
    // The follow-on order starts as Open, unlike one saved from a plain draft, which starts as
    // Draft.
    EXPECT_EQ(restRow["status"], "Open");
    EXPECT_EQ(restRow["party_id"], supplier);
    EXPECT_EQ(restRow["notes"], "Outstanding from PO-00001");
    EXPECT_EQ(docLinesOf(restRow["lines"]), rest);
    // Two lines of 4 x 40 = 160 each.
    EXPECT_DOUBLE_EQ(asDouble(restRow["total"]), 320);
}

} // namespace
} // namespace tillora::test
