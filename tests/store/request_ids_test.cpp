/*
 * Checks that a write repeated under one request id is stored once, and that sales and activity
 * rows carry the right till. Each test posts sales through Api and then counts rows and stock in
 * the shop's database, so the answer and the stored state are compared together. The answers
 * remembered for ids live in request_answers, which is written in the same transaction as the
 * sale. That table is what the retry, rollback and expiry tests look at.
 */
#include "store/sales_fixture.h"
#include "store/clock.h"
#include "store/request_answers.h"
#include "store/till_identity.h"

#include <QUuid>

namespace tillora {
namespace {

using test::expectRefused;

// A write sent again with its request id (its answer lost on the way) is
// answered as the first time and stored once.
class RequestIdTest : public test::ShopTest {
protected:
    // A null id, as in the "no id" case, sends the write without retry protection.
    Json postWith(const QString& id, const Json& body) { return Api::postOnWriter(QStringLiteral("sales"), body, {}, id); }
    // Builds an equal body on each call, so two posts differ only in their id. One unit is sold,
    // and the tests see it leave amoxilBatch.
    Json cashSale() { return sale(Json::array({line(amoxil, nullptr, 1)}), 10, 10); }
    // A table name cannot be bound as a parameter, so it is joined into the SQL; pass literals
    // only.
    int64_t count(const char* table) { return db->count(std::string("SELECT COUNT(*) FROM ") + table); }
};

TEST_F(RequestIdTest, a_repeated_id_gets_the_first_answer_and_stores_one_sale) {
    struct Case {
        const char* name;
        QString first, second;
        int64_t salesStored;
        bool sameAnswer;
    };
    // Ids are trimmed before they are compared, so " attempt-2 " repeats "attempt-2". Without an
    // id, equal bodies count as two separate sales.
    const std::vector<Case> cases = {
        {"same id", QStringLiteral("attempt-1"), QStringLiteral("attempt-1"), 1, true},
        {"same id, spaces around", QStringLiteral("attempt-2"), QStringLiteral(" attempt-2 "), 1, true},
        {"different ids", QStringLiteral("attempt-3"), QStringLiteral("attempt-4"), 2, false},
        {"no id", QString(), QString(), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Payments and details go before the sales they belong to. The remembered answers are left
        // in place, so each case needs ids of its own, or it would be given the answer of an
        // earlier case.
        db->run("DELETE FROM sale_payment_types");
        db->run("DELETE FROM sale_details");
        db->run("DELETE FROM sales");
        // Deleting sales does not put stock back, so each case measures from its own start.
        // Together the four cases use 6 of the 10 units.
        const double stockBefore = stockOf(amoxilBatch);
        const Json first = postWith(c.first, cashSale());
        const Json second = postWith(c.second, cashSale());
        EXPECT_EQ(count("sales"), c.salesStored);
        EXPECT_EQ(stockOf(amoxilBatch), stockBefore - static_cast<double>(c.salesStored));
        EXPECT_EQ(first == second, c.sameAnswer);
        if (c.sameAnswer) EXPECT_EQ(second["data"]["invoiceNumber"], first["data"]["invoiceNumber"]);
        else EXPECT_NE(second["data"]["invoiceNumber"], first["data"]["invoiceNumber"]);
    }
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(RequestIdTest, a_refused_write_is_refused_again_on_retry_and_stores_nothing) {
    const Json tooMany = sale(Json::array({line(paracetamol, "A1", 50)}), 500, 500);
    // The second round shows that the refusal comes from checking the stock again, not from a
    // stored answer: request_answers stays empty, which also leaves the id free for a corrected
    // cart.
    for (int attempt = 0; attempt < 2; ++attempt)
        expectRefused([&] { postWith(QStringLiteral("short-1"), tooMany); },
                      "Paracetamol 500mg: only 5 left in stock for batch A1.");
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("request_answers"), 0);
    EXPECT_EQ(stockOf(batchA), 5);
    // Once the cart is one the store takes, the same attempt is stored.
    EXPECT_EQ(postWith(QStringLiteral("short-1"), sale(Json::array({line(paracetamol, "A1", 5)}), 50, 50))["data"]
                  ["invoiceNumber"],
              "S-00001");
}

TEST_F(RequestIdTest, a_read_ignores_the_id) {
    // Built by hand to put a request id on a GET. Were the first, empty answer replayed, the
    // second call would miss the sale posted in between.
    auto list = [] {
        HttpRequest r;
        r.method = "GET";
        r.url = Api::u(QStringLiteral("sales"));
        r.headers = Api::headers();
        r.headers.emplace_back(kRequestIdHeader, "read-1");
        return Api::decode(Api::client().send(r));
    };
    EXPECT_TRUE(list()["data"].empty());
    Api::post("sales", cashSale());
    EXPECT_EQ(list()["data"].size(), 1u);
    EXPECT_EQ(count("request_answers"), 0);
}

// A stop between the write and its answer: the write's transaction is
// undone, so neither the sale nor an answer is kept, and the retry stores
// the sale once.
TEST_F(RequestIdTest, a_write_undone_before_its_answer_keeps_neither) {
    // The trigger fires when the answer is saved, after the sale's own rows. In SQLite, ABORT
    // undoes only the failing statement, so the sale disappears only if the whole transaction is
    // rolled back.
    db->exec("CREATE TRIGGER stop_before_answer BEFORE INSERT ON request_answers "
             "BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    EXPECT_THROW(postWith(QStringLiteral("lost-1"), cashSale()), ApiException);
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("request_answers"), 0);
    EXPECT_EQ(stockOf(amoxilBatch), 10);

    // The trigger has to go before the retry, which would otherwise fail the same way. The first
    // post then takes stock from 10 to 9, and the next one just returns the kept answer.
    db->exec("DROP TRIGGER stop_before_answer");
    const Json first = postWith(QStringLiteral("lost-1"), cashSale());
    EXPECT_EQ(postWith(QStringLiteral("lost-1"), cashSale()), first);
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(stockOf(amoxilBatch), 9);
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(RequestIdTest, answers_are_forgotten_after_a_week) {
    Clock::set(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    postWith(QStringLiteral("old-1"), cashSale());
    // Seven days and one hour after the first write, so just past the limit. The second write is
    // the only request in between, and by its end the old answer is gone.
    Clock::set(QDateTime(QDate(2026, 3, 8), QTime(10, 0)));
    postWith(QStringLiteral("new-1"), cashSale());
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM request_answers WHERE request_id = ?", {"old-1"}), 0);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM request_answers WHERE request_id = ?", {"new-1"}), 1);
    // The clock is shared, so a fixed time left set would carry over into other tests.
    Clock::reset();
}

// Each sale and activity row names the till its request came from; a body
// cannot name another, and a request naming none leaves it to the main till.
TEST_F(RequestIdTest, a_sale_and_its_activity_row_name_the_requests_till) {
    auto postFrom = [](const std::optional<std::string>& till, Json body) {
        HttpRequest r;
        r.method = "POST";
        r.url = Api::u(QStringLiteral("sales"));
        r.headers = Api::headers(true);
        // Api::headers already names a till, so that entry is dropped first; otherwise the case
        // without a header would still send one.
        std::erase_if(r.headers, [](const auto& h) { return h.first == kTillHeader; });
        if (till) r.headers.emplace_back(kTillHeader, *till);
        body["till"] = "Forged till";
        r.body = QByteArray::fromStdString(body.dump());
        return Api::decode(Api::client().send(r));
    };
    struct Case {
        std::optional<std::string> header;
        Json stored;
        QString reads;
    };
    // A blank name counts as none: it is stored as null and only becomes "Main till" when the row
    // is read.
    const std::vector<Case> cases = {
        {std::string("Counter 2"), "Counter 2", QStringLiteral("Counter 2")},
        {std::string("  Counter 2 "), "Counter 2", QStringLiteral("Counter 2")},
        {std::nullopt, nullptr, QStringLiteral("Main till")},
        {std::string("   "), nullptr, QStringLiteral("Main till")},
    };
    for (const Case& c : cases) {
        const int64_t id = asInt(postFrom(c.header, cashSale())["data"]["id"]);
        EXPECT_EQ(db->scalar("SELECT till FROM sales WHERE id = ?", {id}), c.stored);
        // Rows pile up over the cases, so the newest one belongs to the sale just posted.
        const Json logged = db->scalar("SELECT till FROM audit_log WHERE action = 'Added sale' ORDER BY id DESC LIMIT 1");
        EXPECT_EQ(logged, c.stored);
        EXPECT_EQ(TillIdentity::ofRow(textOf(logged)), c.reads);
    }
    // The program names this computer's till on every request.
    const Json own = Api::post("sales", cashSale());
    // Here the name is stored as text, where a request without the header leaves null; both read
    // as the main till.
    EXPECT_EQ(db->scalar("SELECT till FROM sales WHERE id = ?", {own["data"]["id"]}), "Main till");
}

} // namespace
} // namespace tillora
