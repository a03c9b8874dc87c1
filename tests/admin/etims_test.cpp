// The eTIMS link against a fake KRA on 127.0.0.1: queueing, send runs and
// what they keep of KRA's answers, the faults a run must survive, the
// settings' safety (https, the sealed key) and device initialisation.
#include "admin/etims.h"
#include "desk/selling/invoices.h"
#include "desk/settings.h"
#include "desk/kit/kit_fixture.h"
#include "platform/prefs.h"
#include "store/helpers.h"
#include "support/fake_https_server.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {
namespace {

// Runs the real link, its queue table and its HTTPS client against a local server that plays KRA.
// A sale reaches the queue through `queueSale`, through `sweep` or by a direct insert; a run then
// sends the waiting rows and writes each outcome back, which the cases read with `row`. The server
// answers from `script` first and with a fresh receipt once that is empty, so a case scripts only
// the answers that matter to it. Queueing a sale also starts a run on the next turn of the event
// loop, so cases that need to control the run insert the row themselves or reset the link first.
class EtimsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The client has to trust the fake server's own authority before the first https request,
        // or the connection would be refused.
        NetClientForTests::trust(FakeHttpsServer::authority());
        Etims::resetForTests();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        medicine = addProduct("Panadol 500mg", {{"B1", 1000, "2030-01-01", 5, 116}});
        kra = std::make_unique<FakeHttpsServer>();
        kra->route("/etims-api/saveTrnsSalesOsdc", [this](const FakeRequest& r) { return answer(r); });
    }
    void TearDown() override {
        // The link is dropped before the server, and the server before the fixture, because the
        // server's handler calls back into this object.
        Etims::resetForTests();
        kra.reset();
        NetClientForTests::reset();
        KitTest::TearDown();
    }

    // KRA's answer to a sale: the next scripted one, or a receipt.
    FakeAnswer answer(const FakeRequest&) {
        // Scripted answers are used up in order, one per request, so the first one meets the first
        // row that is sent.
        if (!script.empty()) {
            FakeAnswer a = script.front();
            script.pop_front();
            return a;
        }
        // Only unscripted answers are counted: after a scripted refusal, the next sale still gets
        // receipt number 1.
        ++receipts;
        return FakeAnswer::json(QByteArray(R"({"resultCd":"000","resultMsg":"It is succeeded","data":{"rcptNo":)") +
                                QByteArray::number(receipts) +
                                R"(,"rcptSign":"SIGN","intrlData":"INTR","sdcId":"KRACU01","vsdcRcptPbctDate":"20260310093500"}})");
    }

    Json settings(const QString& key = QStringLiteral("CMC-KEY-1")) const {
        // The address ends in a slash here, while the requests must arrive at
        // /etims-api/saveTrnsSalesOsdc with a single one. The PIN is in lower case and must be
        // sent in capitals.
        return Json{{"enabled", true}, {"tin", "p051234567x"}, {"serial", "SN-1"},
                    {"url", sstr(kra->base()) + "/etims-api/"}, {"cmcKey", sstr(key)}};
    }
    void linkOn(const QString& key = QStringLiteral("CMC-KEY-1")) { EtimsConfig::save(settings(key)); }

    // The amount passed with the payment follows the quantity: 2 gives 232.
    int64_t sale(double qty = 1) { return addSale({{medicine, "B1", qty, 116}}, cash, qty * 116); }

    // One run to its end: its count, or -2 when the run failed.
    int sendNow() {
        // -1 means the run has not ended, which is why a failed run is told apart with -2.
        int got = -1;
        Etims::instance().sendPending([&](int n) { got = n; },
                                      [&](const QString& why) {
                                          ADD_FAILURE() << "run failed: " << why.toStdString();
                                          got = -2;
                                      });
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns an
        // int. If the run hangs, -1 goes back and the caller's comparison fails as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return got != -1; }, kHungMs));
        return got;
    }
    static std::vector<Json> queue() { return db().query("SELECT * FROM etims_queue ORDER BY id"); }
    static Json row(int64_t saleId) {
        // A sale that is not queued gives a null Json, which cases test with is_null.
        return db().queryOne("SELECT * FROM etims_queue WHERE sale_id = ?", {saleId}).value_or(Json());
    }

    int64_t biz = 0;
    int64_t cash = 0;
    int64_t medicine = 0;
    int receipts = 0;
    std::deque<FakeAnswer> script;
    std::unique_ptr<FakeHttpsServer> kra;
};

TEST_F(EtimsTest, a_sale_is_queued_once_sent_and_its_receipt_kept) {
    linkOn();
    const int64_t first = sale();
    EXPECT_TRUE(Etims::instance().queueSale(first));
    // One sale has at most one row: the second call reports false and adds nothing.
    EXPECT_FALSE(Etims::instance().queueSale(first));
    EXPECT_EQ(queue().size(), 1u);
    // Still Pending for certain, as the event loop has not turned since the sale was queued.
    EXPECT_EQ(row(first)["status"], "Pending");
    EXPECT_FALSE(Etims::receiptInfo(first)) << "not sent yet";

    // The run that queueing started, on the next turn of the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asText(row(first)["status"]) == "Sent"; }, kHungMs));
    const Json sent = row(first);
    EXPECT_EQ(sent["receipt_no"], "1"); // a number in the answer, kept as text
    EXPECT_EQ(sent["signature"], "SIGN");
    EXPECT_EQ(sent["internal_data"], "INTR");
    EXPECT_EQ(sent["sdc_id"], "KRACU01");
    EXPECT_EQ(sent["sdc_time"], "20260310093500");
    // The test clock's time, not the later time KRA puts in its answer.
    EXPECT_EQ(sent["sent_at"], "2026-03-10 09:30:00");
    EXPECT_TRUE(sent["last_error"].is_null());
    const auto info = Etims::receiptInfo(first);
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["receipt_no"], "1");
    // The stored request stays in the queue table; the till gets only the receipt's fields.
    EXPECT_FALSE(info->contains("request"));

    const auto requests = kra->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/etims-api/saveTrnsSalesOsdc");
    EXPECT_EQ(requests[0].headers.value("tin"), "P051234567X");
    EXPECT_EQ(requests[0].headers.value("bhfid"), "00");
    EXPECT_EQ(requests[0].headers.value("cmckey"), "CMC-KEY-1");
    const Json body = Json::parse(requests[0].body.toStdString());
    EXPECT_EQ(body["trdInvcNo"], asText(db().scalar("SELECT invoiceNumber FROM sales WHERE id = ?", {first})));
    EXPECT_EQ(body["itemList"][0]["itemNm"], "Panadol 500mg");
}

TEST_F(EtimsTest, the_till_reaches_the_link_through_the_desk) {
    linkOn();
    const int64_t s = sale();
    // The link is on at this point, so the false comes from the desk's default, which queues
    // nothing until a link is installed.
    EXPECT_FALSE(DeskInvoices::current().queueSale(s)) << "nothing installed: nothing queued";
    DeskInvoices::install(&EtimsInvoices::instance());
    EXPECT_TRUE(DeskInvoices::current().queueSale(s));
    EXPECT_FALSE(DeskInvoices::current().receiptInfo(s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asText(row(s)["status"]) == "Sent"; }, kHungMs));
    EXPECT_EQ((*DeskInvoices::current().receiptInfo(s))["signature"], "SIGN");
    // The installed link is shared by the whole program, so it is taken out again before the next
    // test.
    DeskInvoices::install(nullptr);
}

TEST_F(EtimsTest, nothing_is_queued_with_the_link_off_or_for_another_pharmacys_sale) {
    const int64_t s = sale();
    EXPECT_FALSE(Etims::instance().queueSale(s));
    linkOn();
    // No sale has this id; it is turned down at once and leaves no row.
    EXPECT_FALSE(Etims::instance().queueSale(s + 1000));
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(sendNow(), 0);
}

TEST_F(EtimsTest, a_run_asked_for_during_another_sends_nothing) {
    linkOn();
    const int64_t s = sale();
    // Status and tries are left to the table's defaults, Pending and 0.
    db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, s});
    FakeAnswer slow = FakeAnswer::json(R"({"resultCd":"000"})");
    // Keeps the first run waiting on KRA while the second is asked for.
    slow.delayMs = 400;
    script.push_back(slow);
    int first = -1;
    Etims::instance().sendPending([&](int n) { first = n; });
    EXPECT_TRUE(Etims::instance().busy());
    int second = -1;
    Etims::instance().sendPending([&](int n) { second = n; });
    // Checked without turning the event loop: a call during a run must answer 0 before it returns,
    // not wait for the first run.
    EXPECT_EQ(second, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first != -1; }, kHungMs));
    EXPECT_EQ(first, 1);
    // One request for two calls: the row went out once, not once per call.
    EXPECT_EQ(kra->requestCount(), 1);
    // Sent with an answer without data: empty answer fields.
    EXPECT_EQ(row(s)["receipt_no"], "");
    EXPECT_EQ(row(s)["status"], "Sent");
}

TEST_F(EtimsTest, a_bad_answer_fails_its_row_and_the_run_goes_on) {
    FakeAnswer silent;
    silent.silent = true;
    // Only the text "000" means success, so a resultCd of the number 0 is a refusal, and its null
    // message leaves the space at the end of "KRA: 0 ". An answer that is JSON but not an object
    // is quoted in the error. The 10 MB case is 10 << 20 = 10,485,760 bytes.
    const struct {
        const char* name;
        FakeAnswer first;
        QString error;
    } cases[] = {
        {"refusal", FakeAnswer::json(R"({"resultCd":"910","resultMsg":"Invalid PIN"})"), "KRA: 910 Invalid PIN"},
        {"code as number", FakeAnswer::json(R"({"resultCd":0,"resultMsg":null})"), "KRA: 0 "},
        {"not an object", FakeAnswer::json(R"([1,2])"), "KRA: [1,2]"},
        {"not JSON", FakeAnswer::json("<html>Bad gateway</html>", 502), "KRA's answer could not be read (HTTP 502)."},
        {"10 MB", FakeAnswer::json(QByteArray(10 << 20, '{')), "KRA's answer was too large to read."},
        {"no answer", silent, "KRA did not answer in time."},
    };
    linkOn();
    for (const auto& c : cases) {
        // Without this, the row that failed in the case before would be tried again, and the count
        // would be 2 and not 1.
        db().exec("DELETE FROM etims_queue");
        const int64_t bad = sale();
        const int64_t good = sale();
        Etims::instance().queueSale(bad);
        Etims::instance().queueSale(good);
        // A run still under way would make `sendNow` return 0 straight away.
        Etims::resetForTests(); // the runs those started are dropped
        script.push_back(c.first);
        // Time limits shortened for the case that waits for them.
        NetClientForTests::setTimeScale(c.first.silent ? 0.1 : 1.0);
        // The count is of sales sent, so the failed row is left out. It was queued first and took
        // the scripted answer; the one after it still got its receipt.
        EXPECT_EQ(sendNow(), 1) << c.name;
        EXPECT_EQ(row(bad)["status"], "Failed") << c.name;
        EXPECT_EQ(row(bad)["attempts"], 1) << c.name;
        EXPECT_EQ(textOf(row(bad)["last_error"]), c.error) << c.name;
        EXPECT_EQ(row(good)["status"], "Sent") << c.name;
    }
}

TEST_F(EtimsTest, no_connection_fails_one_row_and_ends_the_run) {
    linkOn();
    const int64_t a = sale();
    const int64_t b = sale();
    // Inserted directly so that no run starts before the server is gone.
    for (const int64_t s : {a, b})
        db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, s});
    kra.reset(); // nobody listens on that port any more
    EXPECT_EQ(sendNow(), 0);
    EXPECT_EQ(row(a)["status"], "Failed");
    EXPECT_EQ(row(a)["last_error"], "No internet connection.");
    // Unlike a bad answer, a lost connection stops the run: the second row keeps its status and
    // has no try counted against it, as it would only have failed the same way.
    EXPECT_EQ(row(b)["status"], "Pending");
    EXPECT_EQ(row(b)["attempts"], 0);
}

TEST_F(EtimsTest, refused_rows_sink_below_new_sales_and_a_deleted_sale_does_not_stop_the_run) {
    linkOn();
    // Thirty old rows that fail for good: their sales are gone.
    for (int i = 0; i < 30; ++i)
        db().run("INSERT INTO etims_queue (business_id, sale_id, invoice, status, attempts) "
                 "VALUES (?, ?, 'S-GONE', 'Failed', 5)",
                 {biz, 90000 + i});
    const int64_t fresh = sale();
    db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, fresh});
    // The new row was added last, yet it has to be in the batch: rows with fewer tries go ahead of
    // those that have already failed.
    EXPECT_EQ(sendNow(), 1);
    EXPECT_EQ(row(fresh)["status"], "Sent");
    EXPECT_EQ(row(90000)["attempts"], 6);
    EXPECT_EQ(row(90000)["last_error"], "The sale could not be read: Record not found.");
    // The batch of 30 held the new sale and 29 of the old ones.
    EXPECT_EQ(row(90029)["attempts"], 5);
}

TEST_F(EtimsTest, every_retry_sends_the_same_request) {
    linkOn();
    const int64_t s = sale();
    // A sale from before its moment was kept, with a date that cannot be read.
    db().run("UPDATE sales SET saleDate = 'not a date', sold_at = NULL, created_at = '2026-03-09 18:45:00' WHERE id = ?",
             {s});
    db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, s});
    script.push_back(FakeAnswer::json(R"({"resultCd":"999","resultMsg":"busy"})"));
    // A refusal counts as nothing sent, but the request built for this try is kept in the row.
    EXPECT_EQ(sendNow(), 0);
    // Things change before the retry: the time, the user, the product's VAT.
    setNow("2026-03-11 10:00:00");
    db().run("UPDATE users SET name = 'Someone Else'");
    db().run("INSERT INTO taxes (name, rate, status) VALUES ('VAT', 16, 1)");
    // The id is that of the tax just inserted, so nothing else may be inserted between the two
    // statements. A request built anew would now tax this product at 16 %.
    db().run("UPDATE products SET tax_id = ?", {db().lastInsertId()});
    EXPECT_EQ(sendNow(), 1);
    const auto requests = kra->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Compared byte for byte: the retry sends the stored request and does not build a new one from
    // the changed data.
    EXPECT_EQ(requests[0].body, requests[1].body);
    // The creation time stands in for the unreadable date, and the clock moved to the 11th leaves
    // no trace.
    EXPECT_EQ(Json::parse(requests[0].body.toStdString())["cfmDt"], "20260309184500");
}

TEST_F(EtimsTest, a_run_ends_when_another_user_signs_in) {
    linkOn();
    const int64_t a = sale();
    const int64_t b = sale();
    for (const int64_t s : {a, b})
        db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, s});
    FakeAnswer slow = FakeAnswer::json(R"({"resultCd":"000"})");
    // Leaves time to sign in another user while the first sale is still waiting for its answer.
    slow.delayMs = 300;
    script.push_back(slow);
    int count = -1;
    Etims::instance().sendPending([&](int n) { count = n; });
    // The batch is read on a worker; the first request is on its way once KRA has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kra->requestCount() == 1; }, kHungMs));
    const int64_t other = business("Other Chemist");
    signInAndStart(user(other, "Kamau", "shop-owner"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count != -1; }, kHungMs));
    EXPECT_EQ(count, 1); // the answer on its way is kept
    EXPECT_EQ(row(a)["status"], "Sent");
    // The run must not go on to the next sale in the other pharmacy's session, so this one waits
    // for its own.
    EXPECT_EQ(row(b)["status"], "Pending");
    EXPECT_EQ(kra->requestCount(), 1);
}

// A run holds the UI thread for none of its database work: while it sends
// three sales (one of them gone), the program's own connection runs no
// statement on the queue, the sales or the business, and the run says its
// reads ran on a worker; what it keeps is the same as ever.
TEST_F(EtimsTest, a_run_reads_and_writes_the_queue_on_a_worker) {
    linkOn();
    const int64_t a = sale();
    const int64_t b = sale();
    // The braces give the third id the same type as the others; a list of mixed integer types
    // would not compile in this loop. No sale has that id.
    for (const int64_t s : {a, b, int64_t{777777}})
        db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, s});
    script.push_back(FakeAnswer::json(R"({"resultCd":"910","resultMsg":"Invalid PIN"})"));
    QStringList onUi;
    // A lambda without captures converts to the plain function pointer SQLite wants, so the list
    // comes in through the context argument. For SQLITE_TRACE_STMT the last argument is the text
    // of the statement.
    const auto trace = [](unsigned, void* seen, void*, void* sql) -> int {
        const QString text = QString::fromUtf8(static_cast<const char*>(sql));
        if (text.contains(QLatin1String("etims_queue")) || text.contains(QLatin1String("sales")) ||
            text.contains(QLatin1String("businesses")))
            static_cast<QStringList*>(seen)->append(text);
        return 0;
    };
    // The trace belongs to this one connection. The worker's statements run on another and do not
    // show up here, so whatever is collected ran on the program's own.
    sqlite3_trace_v2(OfflineDb::open().raw(), SQLITE_TRACE_STMT, trace, &onUi);
    const int sent = sendNow();
    // Off again before `row` reads the queue over this same connection, which would otherwise be
    // recorded as the run's doing, and before onUi goes out of scope.
    sqlite3_trace_v2(OfflineDb::open().raw(), 0, nullptr, nullptr);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(onUi.isEmpty()) << "on the UI thread's connection: " << onUi.join(" | ").toStdString();
    EXPECT_TRUE(Etims::instance().lastRunOffUiThread());
    EXPECT_EQ(row(a)["status"], "Failed");
    EXPECT_EQ(row(a)["last_error"], "KRA: 910 Invalid PIN");
    EXPECT_EQ(row(a)["attempts"], 1);
    EXPECT_EQ(row(b)["status"], "Sent");
    // Number 1 although it was the second sale sent: the scripted refusal used up no receipt
    // number.
    EXPECT_EQ(row(b)["receipt_no"], "1");
    EXPECT_EQ(row(777777)["status"], "Failed");
    EXPECT_EQ(row(777777)["last_error"], "The sale could not be read: Record not found.");
    for (const int64_t s : {a, b}) EXPECT_TRUE(row(s)["request"].is_string()) << "kept for the retry";
    // Two connections wrote to the same file, so the database is checked as a whole at the end.
    EXPECT_EQ(db().scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(EtimsTest, the_address_must_be_https_at_save_and_at_send) {
    Json plain = settings();
    plain["url"] = "http://127.0.0.1:" + std::to_string(kra->port()) + "/etims-api";
    EXPECT_THROW(EtimsConfig::save(plain), UserError);
    // A refused save stores nothing at all, not even the valid fields.
    EXPECT_EQ(DeskSettings::map("etims"), Json::object());
    // Written past the save (an older version, a restored backup): not ready.
    DeskSettings::set("etims", plain);
    const EtimsConfig config = EtimsConfig::load();
    EXPECT_FALSE(config.ready());
    EXPECT_TRUE(config.notReadyReason().contains("https://"));
    const int64_t s = sale();
    db().run("INSERT INTO etims_queue (business_id, sale_id, invoice) VALUES (?, ?, 'S')", {biz, s});
    // A link that is not ready ends the run with 0 before it touches the queue, so the row stays
    // Pending and does not become Failed.
    EXPECT_EQ(sendNow(), 0);
    EXPECT_EQ(kra->requestCount(), 0);
    EXPECT_EQ(row(s)["status"], "Pending");
}

TEST_F(EtimsTest, a_key_that_cannot_be_opened_leaves_the_link_not_ready_and_says_so) {
    Json broken = settings();
    broken["cmcKey"] = "s1:AAAAnot-a-sealed-value";
    DeskSettings::set("etims", broken);
    const EtimsConfig config = EtimsConfig::load();
    // A key that cannot be opened reads as empty and sets a flag, which keeps it apart from a key
    // that was never set and lets the reason say so.
    EXPECT_TRUE(config.keyUnreadable());
    EXPECT_EQ(config.cmcKey(), "");
    EXPECT_FALSE(config.ready());
    EXPECT_TRUE(config.notReadyReason().contains("cannot be read")) << config.notReadyReason().toStdString();
    // A key stored in clear is read as it is and sealed at the next save.
    DeskSettings::set("etims", settings("PLAIN-KEY"));
    EXPECT_EQ(EtimsConfig::load().cmcKey(), "PLAIN-KEY");
    // Load and save in a row is the whole upgrade: the clear key comes out of the first and goes
    // back in sealed by the second.
    EtimsConfig::save(EtimsConfig::load().map());
    // Looks at the stored setting itself, since `EtimsConfig::load` opens the key and would hide
    // whether it was sealed.
    EXPECT_EQ(DeskSettings::map("etims")["cmcKey"].get<std::string>().find("PLAIN-KEY"), std::string::npos);
    EXPECT_EQ(EtimsConfig::load().cmcKey(), "PLAIN-KEY");
}

TEST_F(EtimsTest, the_cmc_key_is_in_no_database_preference_or_log) {
    const QString canary = QStringLiteral("CANARY-5f1e9c2b");
    logLines().clear();
    // From here on each log line is kept; the earlier handler is held so that it can be put back.
    const QtMessageHandler before = qInstallMessageHandler(keepLog);
    kra->route("/etims-api/selectInitOsdcInfo", [&](const FakeRequest&) {
        return FakeAnswer::json(R"({"resultCd":"000","data":{"info":{"cmcKey":")" + canary.toUtf8() + R"("}}})");
    });
    Json start = settings();
    // The saved settings hold no key, so the only way the canary can get in is through the
    // server's answer.
    start.erase("cmcKey");
    EtimsConfig::save(start);
    QString key;
    Etims::instance().initialise([&](const QString& k) { key = k; },
                                 [&](const UserError& e) { ADD_FAILURE() << e.message().toStdString(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !key.isEmpty(); }, kHungMs));
    EXPECT_EQ(key, canary);
    EXPECT_EQ(EtimsConfig::load().cmcKey(), canary);
    EXPECT_EQ(DeskSettings::map("etims")["initialised_at"], "2026-03-10T09:30:00");
    EXPECT_EQ(kra->requests().back().headers.value("cmckey"), "") << "initialisation goes without a key";
    // Sends with it, and fails a sale with it: still nowhere at rest.
    const int64_t s = sale();
    Etims::instance().queueSale(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asText(row(s)["status"]) == "Sent"; }, kHungMs));
    EXPECT_EQ(kra->requests().back().headers.value("cmckey"), canary.toUtf8());
    qInstallMessageHandler(before);
    // Preferences and the database's write-ahead log are brought to disk first, so that the search
    // below sees everything written so far.
    Prefs::instance().sync();
    db().exec("PRAGMA wal_checkpoint(FULL)");

    // Hidden files and subfolders are included, so the files SQLite keeps beside the database are
    // searched too.
    QDirIterator files(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_FALSE(f.readAll().contains(canary.toUtf8())) << f.fileName().toStdString();
        ++read;
    }
    // Guards against passing for the wrong reason: an empty or wrong folder would contain no key
    // either.
    EXPECT_GT(read, 1);
    for (const QString& line : logLines()) EXPECT_FALSE(line.contains(canary)) << line.toStdString();
}

TEST_F(EtimsTest, initialisation_refusals_leave_the_settings_as_they_were) {
    const struct {
        const char* name;
        Json section;
        QByteArray answer;
        QString error;
    } cases[] = {
        {"no PIN", Json{{"enabled", true}, {"serial", "SN"}}, "", "Enter the KRA PIN and the device serial number first."},
        {"no key", Json{{"tin", "P1"}, {"serial", "SN"}}, R"({"resultCd":"000","data":{"info":{}}})",
         "KRA did not return a CMC key."},
        {"empty key", Json{{"tin", "P1"}, {"serial", "SN"}}, R"({"resultCd":"000","data":{"info":{"cmcKey":""}}})",
         "KRA did not return a CMC key."},
        {"refused", Json{{"tin", "P1"}, {"serial", "SN"}}, R"({"resultCd":"901","resultMsg":"Unknown device"})",
         "KRA: 901 Unknown device"},
    };
    for (const auto& c : cases) {
        Json section = c.section;
        section["url"] = sstr(kra->base()) + "/etims-api";
        // Written past `EtimsConfig::save`, so the stored section is exactly the case's own and
        // can be compared whole afterwards.
        DeskSettings::set("etims", section);
        // Copied into the handler by value, because the server keeps the handler after this turn
        // of the loop.
        const QByteArray body = c.answer;
        kra->route("/etims-api/selectInitOsdcInfo", [body](const FakeRequest&) { return FakeAnswer::json(body); });
        QString error;
        Etims::instance().initialise([&](const QString&) { ADD_FAILURE() << c.name; },
                                     [&](const UserError& e) { error = e.message(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !error.isEmpty(); }, kHungMs)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // The whole section is compared, so an added key or an initialised_at would show up as
        // well as a changed field.
        EXPECT_EQ(DeskSettings::map("etims"), section) << c.name;
    }
}

TEST_F(EtimsTest, the_sweep_queues_each_sale_since_the_link_was_switched_on_once) {
    const int64_t before = sale();
    linkOn();
    const int64_t a = sale();
    const int64_t b = sale();
    Etims::instance().queueSale(b); // the till queued this one; the other was lost
    // Drops the run that queueing started; the sweep is looked at alone, without any sending.
    Etims::resetForTests();
    // Of three sales only one is new to the queue: the first was made before the link was on, and
    // the last already has its row.
    EXPECT_EQ(Etims::instance().sweep(), 1);
    // A second sweep finds nothing, which makes it harmless to sweep at each start.
    EXPECT_EQ(Etims::instance().sweep(), 0);
    EXPECT_TRUE(row(before).is_null());
    EXPECT_FALSE(row(a).is_null());
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM etims_queue WHERE sale_id = ?", {b})), 1);

    // Switched off and on again: the sales made meanwhile are not the link's.
    Json off = settings();
    off["enabled"] = false;
    EtimsConfig::save(off);
    const int64_t whileOff = sale();
    EXPECT_EQ(Etims::instance().sweep(), 0);
    // Switching on again moves the starting point: sales count from the latest switch-on, not the
    // first, so the one made meanwhile stays out.
    linkOn();
    const int64_t after = sale();
    EXPECT_EQ(Etims::instance().sweep(), 1);
    EXPECT_TRUE(row(whileOff).is_null());
    EXPECT_FALSE(row(after).is_null());
}

TEST_F(EtimsTest, start_sweeps_and_sets_the_timer_but_sends_nothing_yet) {
    linkOn();
    const int64_t s = sale();
    Etims::instance().start();
    ASSERT_TRUE(Etims::instance().timer());
    // 120,000 ms is the 2 minutes the page's subtitle promises.
    EXPECT_EQ(Etims::instance().timer()->interval(), 120000);
    EXPECT_TRUE(Etims::instance().timer()->isActive());
    EXPECT_FALSE(row(s).is_null());
    // Turns the event loop for a moment, so a run started right away would have had time to reach
    // the server.
    QTest::qWait(100);
    EXPECT_EQ(kra->requestCount(), 0);
    Etims::instance().start();
    // The timers are the link's children, so one left over from the first start would be found
    // here and would send twice as often.
    EXPECT_EQ(Etims::instance().findChildren<QTimer*>().size(), 1u) << "start replaces the timer";
}

} // namespace
} // namespace tillora::test
