// A pharmacy's records must survive the power going off in the middle of a
// sale. The driver posts documents without end; this test kills it with
// SIGKILL at random moments, opens what is left and checks that every
// document is whole and every balance still adds up.
#include "platform/app_folders.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "stock/stock_card_data.h"

#include "crash/driver_process.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace tillora {
namespace {

using test::crashSeed;
using test::DriverProcess;

constexpr double kTolerance = 1e-6;

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        OfflineDb::close();
        OfflineApi::reset();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        OfflineDb::close();
        OfflineApi::reset();
        AppFolders::setRoot({});
    }
    // The set-up: the pharmacy made, the driver ended by itself.
    void setUpPharmacy() {
        DriverProcess d(QStringLiteral(CRASH_DRIVER), {dir.path(), QStringLiteral("setup")});
        ASSERT_TRUE(d.started() && d.finishedWell()) << "the set-up: " << d.failure;
    }

    // One round: the driver writes `writes` whole steps, then runs on for a
    // random part of a step's length and is killed there. Counting steps,
    // not time, makes every round do the same work however busy the
    // machine; the part of a step is measured on this run's own steps.
    void killAfter(unsigned seed, int writes, std::mt19937& rng) {
        DriverProcess d(QStringLiteral(CRASH_DRIVER), {dir.path(), QStringLiteral("run"), QString::number(seed)});
        ASSERT_TRUE(d.started()) << d.failure;
        ASSERT_TRUE(d.waitFor("writing", "it was ready to write")) << d.failure;
        QElapsedTimer steps;
        steps.start();
        for (int i = 1; i <= writes; ++i)
            ASSERT_TRUE(d.waitFor("wrote", "it finished step " + std::to_string(i))) << d.failure;
        const auto stepMs = static_cast<unsigned>(std::max<qint64>(1, steps.elapsed() / writes));
        ASSERT_TRUE(d.runsOnFor(static_cast<int>(rng() % (2 * stepMs + 1)))) << d.failure;
        d.kill();
    }

    // Opens the killed pharmacy as the program would and checks it whole.
    void checkWhole(int round) {
        SCOPED_TRACE("after kill " + std::to_string(round));
        AppFolders::setRoot(dir.path());
        Db& db = OfflineDb::open();
        ASSERT_EQ(asText(db.scalar("PRAGMA integrity_check")), "ok");
        const int64_t b = asInt(db.scalar("SELECT business_id FROM users WHERE email='owner@crash.ke'"));

        // Every unit: opening stock, plus what purchases brought in, less what
        // sales took (both net of their returns), plus what counts corrected.
        const Json opening = Json::parse(asText(db.scalar("SELECT v FROM app_kv WHERE k='crash_opening'")));
        for (const Json& s : db.query(
                 "SELECT s.id, s.productStock, "
                 "(SELECT TOTAL(quantities) FROM purchase_details WHERE stock_id=s.id) bought, "
                 "(SELECT TOTAL(quantities) FROM sale_details WHERE stock_id=s.id) sold, "
                 "(SELECT TOTAL(difference) FROM stock_adjustments WHERE stock_id=s.id) counted "
                 "FROM stocks s WHERE business_id=?",
                 {b})) {
            const double start = opening.contains(asText(s["id"])) ? asDouble(opening[asText(s["id"])]) : 0.0;
            EXPECT_NEAR(asDouble(s["productStock"]), start + asDouble(s["bought"]) - asDouble(s["sold"]) + asDouble(s["counted"]),
                        kTolerance)
                << "batch " << asText(s["id"]);
        }

        // Every count whole: its correction and its activity row. And each
        // medicine's stock card opens with the stock it started with: every
        // movement since is on the card.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_adjustments WHERE business_id=? AND reason='Count correction'", {b}),
                  db.scalar("SELECT COUNT(*) FROM audit_log WHERE business_id=? AND action='Stock adjusted'", {b}));
        // Every return against a credit note and every write-off whole: the
        // note with one line and one adjustment per batch, of the same
        // quantity, and its activity row, which counts the batches.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_adjustments WHERE business_id=? AND reason LIKE 'Returned to "
                            "supplier (CN-%'",
                            {b}),
                  db.scalar("SELECT TOTAL(CAST(detail AS INTEGER)) FROM audit_log WHERE business_id=? AND "
                            "action='Returned expired stock to supplier'",
                            {b}));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM documents WHERE business_id=? AND doc_type='CN'", {b}),
                  db.scalar("SELECT COUNT(*) FROM audit_log WHERE business_id=? AND action='Returned expired stock to "
                            "supplier'",
                            {b}));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM documents d WHERE d.business_id=? AND d.doc_type='CN' AND "
                            "(json_array_length(d.lines) <> (SELECT COUNT(*) FROM stock_adjustments a WHERE "
                            "a.reason='Returned to supplier (' || d.doc_no || ')') OR "
                            "(SELECT TOTAL(json_extract(l.value, '$.qty')) FROM json_each(d.lines) l) <> "
                            "-(SELECT TOTAL(difference) FROM stock_adjustments a WHERE "
                            "a.reason='Returned to supplier (' || d.doc_no || ')'))",
                            {b}),
                  0);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_adjustments WHERE business_id=? AND reason LIKE "
                            "'Destroyed under pharmacist supervision%'",
                            {b}),
                  db.scalar("SELECT TOTAL(CAST(detail AS INTEGER)) FROM audit_log WHERE business_id=? AND "
                            "action='Wrote off stock'",
                            {b}));
        returns = asInt(db.scalar("SELECT COUNT(*) FROM documents WHERE business_id=? AND doc_type='CN'", {b}));
        for (const Json& p : db.query("SELECT id FROM products WHERE business_id=?", {b})) {
            double start = 0;
            for (const Json& s : db.query("SELECT id FROM stocks WHERE product_id=?", {p["id"]}))
                if (opening.contains(asText(s["id"]))) start += asDouble(opening[asText(s["id"])]);
            const auto card = stockMovements(db, b, asInt(p["id"]));
            const double first = card.front()["type"] == "Opening stock" ? asDouble(card.front()["balance"]) : 0.0;
            EXPECT_NEAR(first, start, kTolerance) << "product " << asText(p["id"]);
        }

        // Every balance: what is left of the opening balance plus the unpaid
        // part of the party's open documents, less a supplier's credit notes.
        for (const Json& p : db.query(
                 "SELECT p.id, p.due, p.opening_balance, CASE WHEN p.type='Supplier' THEN "
                 "(SELECT TOTAL(dueAmount) FROM purchases WHERE party_id=p.id) - "
                 "(SELECT TOTAL(total) FROM documents WHERE doc_type='CN' AND party_id=p.id) ELSE "
                 "(SELECT TOTAL(dueAmount) FROM sales WHERE party_id=p.id) END owed FROM parties p WHERE business_id=?",
                 {b}))
            EXPECT_NEAR(asDouble(p["due"]), asDouble(p["opening_balance"]) + asDouble(p["owed"]), kTolerance)
                << "party " << asText(p["id"]);

        // The drawer: the opening balance and every movement since.
        const Json cash = *db.queryOne(
            "SELECT b.remainingShopBalance have, b.shopOpeningBalance "
            "+ (SELECT TOTAL(paidAmount) FROM sales WHERE business_id=b.id) "
            "- (SELECT TOTAL(paidAmount) FROM purchases WHERE business_id=b.id) "
            "+ (SELECT TOTAL(amount) FROM incomes WHERE business_id=b.id) "
            "- (SELECT TOTAL(amount) FROM expenses WHERE business_id=b.id) "
            "+ (SELECT TOTAL(CASE WHEN p.type='Supplier' THEN -d.payDueAmount ELSE d.payDueAmount END) "
            "   FROM due_collects d LEFT JOIN parties p ON p.id=d.party_id WHERE d.business_id=b.id) want "
            "FROM businesses b WHERE b.id=?",
            {b});
        EXPECT_NEAR(asDouble(cash["have"]), asDouble(cash["want"]), kTolerance);

        // Every sale whole: its lines, its payment rows and its audit row.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sales s WHERE business_id=? AND "
                            "(NOT EXISTS (SELECT 1 FROM sale_details WHERE sale_id=s.id) OR "
                            "NOT EXISTS (SELECT 1 FROM sale_payment_types WHERE sale_id=s.id))",
                            {b}),
                  0);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sales WHERE business_id=?", {b}),
                  db.scalar("SELECT COUNT(*) FROM audit_log WHERE business_id=? AND action='Added sale'", {b}));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sale_returns WHERE business_id=?", {b}),
                  db.scalar("SELECT COUNT(*) FROM audit_log WHERE business_id=? AND action='Added sale return'", {b}));
        // Points earned on a sale: one row exactly when its customer paid enough
        // (sales without returns still carry the amount they were made with).
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sales s WHERE business_id=? AND NOT EXISTS (SELECT 1 FROM sale_returns r "
                            "WHERE r.sale_id=s.id) AND (party_id IS NOT NULL AND paidAmount>=50) <> "
                            "((SELECT COUNT(*) FROM loyalty_ledger l WHERE l.sale_id=s.id AND kind='earn')=1)",
                            {b}),
                  0);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM loyalty_ledger l WHERE NOT EXISTS (SELECT 1 FROM sales s WHERE s.id=l.sale_id)"),
                  0);
        // What follows a prescription sale is all there or none of it: the
        // prescription, its activity row, the controlled-drug row of each
        // controlled line and the points spent by a customer.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM prescriptions WHERE business_id=?", {b}),
                  db.scalar("SELECT COUNT(*) FROM audit_log WHERE business_id=? AND action='Recorded prescription'", {b}));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM prescriptions WHERE business_id=? AND ('\n' || items) LIKE "
                            "'%' || char(10) || 'Pethidine 50mg x %'",
                            {b}),
                  db.scalar("SELECT COUNT(DISTINCT notes) FROM controlled_register WHERE business_id=? AND direction='Dispensed'",
                            {b}));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sales s JOIN prescriptions p ON p.notes='Sale ' || s.invoiceNumber "
                            "WHERE s.business_id=? AND s.party_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                            "loyalty_ledger l WHERE l.sale_id=s.id AND l.kind='redeem')",
                            {b}),
                  0);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM loyalty_ledger l JOIN sales s ON s.id=l.sale_id WHERE l.kind='redeem' "
                            "AND NOT EXISTS (SELECT 1 FROM prescriptions p WHERE p.notes='Sale ' || s.invoiceNumber)"),
                  0);
        EXPECT_NEAR(asDouble(db.scalar("SELECT balance FROM controlled_register WHERE business_id=? ORDER BY id DESC LIMIT 1",
                                       {b})),
                    // Every receipt (the opening one and those bought in) less every dispensing.
                    asDouble(db.scalar("SELECT TOTAL(CASE WHEN direction='Received' THEN quantity ELSE 0 END) - "
                                       "TOTAL(CASE WHEN direction='Dispensed' THEN quantity ELSE 0 END) "
                                       "FROM controlled_register WHERE business_id=?",
                                       {b})),
                    kTolerance);
        // A purchase order is received once, with its purchase, or not at all.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM documents d WHERE d.business_id=? AND d.doc_type='PO' AND "
                            "(SELECT COUNT(*) FROM purchases p WHERE p.business_id=d.business_id AND "
                            "p.note='From ' || d.doc_no) <> (CASE WHEN d.status='Received' THEN 1 ELSE 0 END)",
                            {b}),
                  0);
        orders += asInt(db.scalar("SELECT COUNT(*) FROM documents WHERE business_id=? AND status='Received'", {b}));
        prescriptions = asInt(db.scalar("SELECT COUNT(*) FROM prescriptions WHERE business_id=?", {b}));
        sales = asInt(db.scalar("SELECT COUNT(*) FROM sales WHERE business_id=?", {b}));
        OfflineDb::close();
        OfflineApi::reset();
    }

    QTemporaryDir dir;
    int64_t sales = 0;
    int64_t prescriptions = 0;
    int64_t orders = 0;
    int64_t returns = 0;
};

TEST_F(CrashTest, records_survive_being_killed_mid_write) {
    setUpPharmacy();
    if (HasFatalFailure()) return;
    const int rounds = qEnvironmentVariableIntValue("TILLORA_CRASH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TILLORA_CRASH_ROUNDS")
                           : 20;
    const unsigned seed = crashSeed();
    std::printf("crash test: seed %u (TILLORA_CRASH_SEED=%u replays it)\n", seed, seed);
    std::fflush(stdout);
    std::mt19937 rng(seed);
    for (int round = 1; round <= rounds; ++round) {
        const unsigned driverSeed = rng();
        const int writes = 20 + static_cast<int>(rng() % 81);
        SCOPED_TRACE("TILLORA_CRASH_SEED=" + std::to_string(seed) + ", round " + std::to_string(round) + ", driver seed " +
                     std::to_string(driverSeed) + ", killed after " + std::to_string(writes) + " writes");
        killAfter(driverSeed, writes, rng);
        if (HasFatalFailure()) return;
        checkWhole(round);
        if (HasFatalFailure()) return;
    }
    std::printf("crash test: %d kills survived, %lld sales, %lld prescriptions and %lld credit notes on file\n", rounds,
                static_cast<long long>(sales), static_cast<long long>(prescriptions), static_cast<long long>(returns));
    EXPECT_GT(sales, 0);
    EXPECT_GT(prescriptions, 0);
    EXPECT_GT(orders, 0);
    EXPECT_GT(returns, 0);
}

} // namespace
} // namespace tillora
