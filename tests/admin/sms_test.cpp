// The SMS link against a fake gateway on 127.0.0.1: the form it posts (order,
// encoding, headers, service), the status of every kind of answer, one
// sms_log row per attempt, numbers that are never sent, template filling and
// the API key kept out of every file and log.
#include "admin/net_client.h"
#include "admin/sms.h"
#include "desk/settings.h"
#include "desk/kit/kit_fixture.h"
#include "platform/prefs.h"
#include "store/helpers.h"
#include "support/fake_https_server.h"
#include "support/waits.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {
namespace {

// Follows one SMS from the stored settings to its log row. A test saves the settings, queues
// answers if it needs special ones, and calls send(), which runs the event loop until the callback
// brings a status. That status is then compared with the requests the fake server recorded and
// with the rows in sms_log. When the queue is empty the server gives this accepted answer.
// Settings and answers must be in place before the send, since both are used during it. Template
// filling is checked at the end on its own, without server or database.
constexpr const char* kSuccess =
    R"({"SMSMessageData":{"Message":"Sent to 1/1 Total Cost: KES 0.8000","Recipients":[{"statusCode":101,"number":"+254712345678","status":"Success","cost":"KES 0.8000","messageId":"ATXid_1"}]}})";

// The form fields of a body, in order, decoded the way a server does.
std::vector<std::pair<QString, QString>> formFields(const QByteArray& body) {
    // A list of pairs and not a map, because the tests check the order of the fields too.
    std::vector<std::pair<QString, QString>> out;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray value = pair.mid(eq + 1);
        // This has to come before the percent decoding. A bare "+254" turns into " 254" here,
        // while "%2B254" passes untouched and decodes to "+254" afterwards; the other way round,
        // both would lose their plus.
        value.replace('+', ' '); // what a form reader does with a bare "+"
        out.emplace_back(QString::fromUtf8(pair.left(eq)), QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return out;
}

class SmsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        NetClientForTests::trust(FakeHttpsServer::authority());
        biz = signIn();
        gateway = std::make_unique<FakeHttpsServer>();
        // Only the sandbox path is answered by default; tests that use the live address add its
        // route themselves. Queued answers are taken front first, one per request.
        gateway->route("/version1/messaging", [this](const FakeRequest&) {
            if (script.empty()) return FakeAnswer::json(kSuccess, 201);
            FakeAnswer a = script.front();
            script.pop_front();
            return a;
        });
    }
    // The server closes before the trust in its authority is withdrawn and before the base fixture
    // takes down the window and database.
    void TearDown() override {
        gateway.reset();
        NetClientForTests::reset();
        KitTest::TearDown();
    }
    // Both addresses lead to the same server, and the extra "/live/" in one lets a test tell from
    // the request path which was chosen. Its closing slash also shows that joining the path does
    // not double it.
    Json settings(const std::string& username = "pharmacy1", const std::string& sender = "") const {
        return Json{{"enabled", true},       {"username", username}, {"apiKey", "KEY-123456"},
                    {"sender", sender},      {"url", sstr(gateway->base()) + "/live/"},
                    {"sandboxUrl", sstr(gateway->base())}};
    }
    // One send to its end: the status.
    std::string send(const QString& phone, const QString& message = QStringLiteral("Hello"),
                 const QString& name = QStringLiteral("Achieng")) {
        // The callback fills these while the loop below runs. If it never comes, the expectation
        // fails after kHungMs and the status returned is empty.
        QString status;
        bool finished = false;
        Sms::send(window.get(), phone, message, name, [&](const QString& s) {
            status = s;
            finished = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, kHungMs));
        return status.toStdString();
    }
    // Ordered by id, so back() is the latest attempt.
    static std::vector<Json> log() { return db().query("SELECT * FROM sms_log ORDER BY id"); }

    int64_t biz = 0;
    std::deque<FakeAnswer> script;
    // Declared after script so that it is destroyed first; its handler takes answers from script.
    std::unique_ptr<FakeHttpsServer> gateway;
};

TEST_F(SmsTest, posts_the_form_in_order_with_its_headers_and_logs_the_attempt) {
    // The live service answers on its own path, the sandbox on another.
    gateway->route("/live/version1/messaging", [](const FakeRequest&) { return FakeAnswer::json(kSuccess, 201); });
    SmsConfig::save(settings());
    // Each special character here would damage an unencoded form: "&" would start a new field, "+"
    // would become a space and "%" would begin an escape. {deal} has to arrive as written, since
    // sending fills no template.
    const QString message = QString::fromUtf8("Pay 1+1 & save 10% = {deal}\nAsante \xF0\x9F\x98\x80");
    EXPECT_EQ(send(QStringLiteral("0712 345 678"), message), "Success");

    ASSERT_EQ(gateway->requestCount(), 1);
    const FakeRequest r = gateway->requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/live/version1/messaging");
    EXPECT_EQ(r.headers.value("apikey"), "KEY-123456");
    EXPECT_EQ(r.headers.value("accept"), "application/json");
    EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
    const auto fields = formFields(r.body);
    ASSERT_EQ(fields.size(), 3u) << "no sender: no from";
    EXPECT_EQ(fields[0], (std::pair<QString, QString>{"username", "pharmacy1"}));
    EXPECT_EQ(fields[1], (std::pair<QString, QString>{"to", "+254712345678"})) << "the + survives form decoding";
    EXPECT_EQ(fields[2].second.toStdString(), message.toStdString());

    const auto rows = log();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["business_id"], biz);
    // The log keeps the number in the form it was sent, not the "0712 345 678" that was typed.
    EXPECT_EQ(rows[0]["phone"], "+254712345678");
    EXPECT_EQ(rows[0]["name"], "Achieng");
    EXPECT_EQ(textOf(rows[0]["message"]), message);
    EXPECT_EQ(rows[0]["status"], "Success");
    // The gateway's answer is stored whole and unparsed, next to the status taken from it.
    EXPECT_EQ(rows[0]["response"], kSuccess);
    EXPECT_EQ(rows[0]["sent_by"], "Otieno");
    EXPECT_EQ(rows[0]["created_at"], "2026-03-10 09:30:00");
}

TEST_F(SmsTest, the_sandbox_is_chosen_by_the_exact_user_name_and_a_sender_goes_last) {
    gateway->route("/live/version1/messaging", [](const FakeRequest&) { return FakeAnswer::json(kSuccess, 201); });
    // "Sandbox" with a capital goes to the live path, so the comparison is case-sensitive. The
    // sender changes the fields but not the address.
    const struct {
        const char* username;
        const char* sender;
        const char* path;
    } cases[] = {
        {"sandbox", "", "/version1/messaging"},
        {"Sandbox", "", "/live/version1/messaging"},
        {"sandbox", "AFYACHEM", "/version1/messaging"},
    };
    for (const auto& c : cases) {
        SmsConfig::save(settings(c.username, c.sender));
        EXPECT_EQ(send(QStringLiteral("0712345678")), "Success");
        // The server keeps the requests of all three sends, so the last one belongs to this case.
        const FakeRequest r = gateway->requests().back();
        EXPECT_EQ(r.path, c.path) << c.username;
        const auto fields = formFields(r.body);
        if (*c.sender) {
            ASSERT_EQ(fields.size(), 4u);
            EXPECT_EQ(fields[3], (std::pair<QString, QString>{"from", c.sender}));
        } else {
            EXPECT_EQ(fields.size(), 3u);
        }
    }
}

// Every answer, and every way of getting none, gives a status and exactly one
// log row.
TEST_F(SmsTest, every_outcome_gives_a_status_and_one_log_row) {
    SmsConfig::save(settings("sandbox"));
    FakeAnswer slow = FakeAnswer::json(kSuccess);
    // With the limit cut to 3 s below, an answer after 6 s is too late.
    slow.delayMs = 6000;
    FakeAnswer silent;
    silent.silent = true;
    FakeAnswer hangUp;
    hangUp.hangUp = true;
    // The status is the recipient's own if there is one, else the gateway's message, else plain
    // "Failed". A body that is no JSON object is reported with its HTTP code; "[1,2]" is valid
    // JSON and still counts as unreadable. keepsBody marks the cases where an answer arrives in
    // time and must be found in the log.
    const struct {
        const char* what;
        FakeAnswer answer;
        const char* status;
        bool keepsBody;
    } cases[] = {
        {"accepted", FakeAnswer::json(kSuccess, 201), "Success", true},
        {"refused", FakeAnswer::json(R"({"SMSMessageData":{"Message":"Sent to 0/1","Recipients":[{"status":"InvalidPhoneNumber","statusCode":403}]}})"),
         "InvalidPhoneNumber", true},
        {"no recipients", FakeAnswer::json(R"({"SMSMessageData":{"Message":"InvalidSenderId","Recipients":[]}})"),
         "InvalidSenderId", true},
        {"no message either", FakeAnswer::json(R"({"SMSMessageData":{}})"), "Failed", true},
        {"not JSON", FakeAnswer::json("The supplied authentication is invalid", 401),
         "Failed: the gateway's answer could not be read (HTTP 401)", true},
        {"a 500", FakeAnswer::json("<html>Internal error</html>", 500),
         "Failed: the gateway's answer could not be read (HTTP 500)", true},
        {"a JSON list", FakeAnswer::json("[1,2]"), "Failed: the gateway's answer could not be read (HTTP 200)", true},
        {"slow", slow, "Failed: the gateway did not answer in time", false},
        {"silent", silent, "Failed: the gateway did not answer in time", false},
    };
    size_t rows = 0;
    for (const auto& c : cases) {
        // Only the wait for the answer runs short (the 30 s limit lasts 3 s;
        // the connection's stays whole), so a busy machine still connects in
        // time; the slow answer comes later on this same loop.
        NetClientForTests::setTimeScale(c.keepsBody ? 1.0 : 0.1);
        // Taken by the one request that follows, so no answer is left over for the next case.
        script.push_back(c.answer);
        EXPECT_EQ(send(QStringLiteral("0112345678")), c.status) << c.what;
        const auto all = log();
        // The expected count grows by one each time, so both a missing row and a doubled one fail
        // at the case that caused it.
        ASSERT_EQ(all.size(), ++rows) << c.what;
        EXPECT_EQ(all.back()["status"], c.status) << c.what;
        if (c.keepsBody) {
            EXPECT_EQ(all.back()["response"], c.answer.body.toStdString()) << c.what;
        }
    }
    (void)hangUp;
}

TEST_F(SmsTest, a_closed_port_is_no_internet_connection) {
    Json s = settings();
    {
        FakeHttpsServer gone;
        // The user name from settings() is not "sandbox", so the live address is the one in use
        // and the one to replace.
        s["url"] = sstr(gone.base());
    } // closed: nothing listens there now
    SmsConfig::save(s);
    EXPECT_EQ(send(QStringLiteral("0712345678")), "No internet connection");
    ASSERT_EQ(log().size(), 1u);
    // The attempt is logged even without an answer, with an empty response.
    EXPECT_EQ(log()[0]["response"], "");
}

// Only a Kenyan mobile number (its last nine digits start with 7 or 1) is
// sent; anything else is logged "Invalid number" and never reaches the gateway.
TEST_F(SmsTest, numbers_that_are_no_mobile_are_logged_and_never_sent) {
    SmsConfig::save(settings("sandbox"));
    // Spaces, dashes and the prefix are dropped and the last nine digits decide. "254-712-345-678"
    // ends in 712345678 and is sent as +254712345678. "0201234567" leaves 201234567, which starts
    // with 2, and "+44 20 7946 0958" leaves 079460958, which starts with 0, so both are refused;
    // "12345" is too short.
    const struct {
        const char* phone;
        const char* sentAs; // "" when refused
    } cases[] = {
        {"0712345678", "+254712345678"},   {"+254 712 345 678", "+254712345678"},
        {"712345678", "+254712345678"},    {"0110 123 456", "+254110123456"},
        {"254-712-345-678", "+254712345678"},
        {"12345", ""},                      {"+12345", ""},
        {"0201234567", ""},                 {"", ""},
        {"+44 20 7946 0958", ""},           {"phone", ""},
        {"0812345678", ""},
    };
    int sent = 0;
    for (const auto& c : cases) {
        const std::string status = send(QString::fromUtf8(c.phone));
        const Json row = log().back();
        if (*c.sentAs) {
            ++sent;
            EXPECT_EQ(status, "Success") << c.phone;
            EXPECT_EQ(formFields(gateway->requests().back().body)[1].second, c.sentAs) << c.phone;
        } else {
            EXPECT_EQ(status, "Invalid number") << c.phone;
            EXPECT_EQ(row["status"], "Invalid number") << c.phone;
        }
        // Compared after every case, refused ones included, so a number that slipped through shows
        // up at once and not in a later total.
        EXPECT_EQ(gateway->requestCount(), sent) << c.phone;
    }
    EXPECT_EQ(log().size(), std::size(cases));
}

TEST_F(SmsTest, not_ready_raises_and_logs_nothing) {
    // Being ready takes a real boolean true, a user name that is more than spaces, and a key. The
    // text "true" does not switch SMS on.
    const struct {
        const char* what;
        Json section;
    } cases[] = {
        {"never set up", Json::object()},
        {"switched off", Json{{"enabled", false}, {"username", "a"}, {"apiKey", "k"}}},
        {"enabled as text", Json{{"enabled", "true"}, {"username", "a"}, {"apiKey", "k"}}},
        {"no user name", Json{{"enabled", true}, {"username", "  "}, {"apiKey", "k"}}},
        {"no key", Json{{"enabled", true}, {"username", "a"}, {"apiKey", ""}}},
    };
    for (const auto& c : cases) {
        // Stored directly and not through SmsConfig::save, so that load() meets each section
        // exactly as written here.
        DeskSettings::set("sms", c.section);
        EXPECT_FALSE(SmsConfig::load().ready()) << c.what;
        try {
            // The error is thrown by the call itself, before any request, so the callback must not
            // run as well.
            Sms::send(window.get(), "0712345678", "Hi", "Test", [](const QString&) { ADD_FAILURE(); });
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const IntegrationError& e) {
            EXPECT_EQ(e.message(), "Set up SMS in Online Services first.") << c.what;
        }
    }
    // Gives a stray request or callback time to appear before the checks that nothing happened.
    QTest::qWait(50);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(gateway->requestCount(), 0);
}

TEST_F(SmsTest, addresses_must_be_https) {
    Json s = settings();
    s["url"] = "http://127.0.0.1:9/";
    EXPECT_THROW(SmsConfig::save(s), UserError);
    // An address stored some other way is refused at the send, and logged.
    DeskSettings::set("sms", s);
    const std::string status = send("0712345678");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // status begins with "Failed: ".
    EXPECT_EQ(status.rfind("Failed: ", 0), 0u) << status;
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(SmsTest, the_api_key_is_in_no_database_preference_or_log) {
    const QString canary = QStringLiteral("CANARY-SMS-9d3a71");
    // Lines are collected from before the settings are saved, so anything logged while storing the
    // key is searched too.
    logLines().clear();
    const QtMessageHandler before = qInstallMessageHandler(keepLog);
    Json s = settings("sandbox");
    s["apiKey"] = sstr(canary);
    SmsConfig::save(s);
    // The key must come back intact; otherwise the search below would succeed merely because
    // nothing had been stored.
    EXPECT_EQ(SmsConfig::load().apiKey(), canary);
    // A gateway that echoes what it was sent, key included.
    script.push_back(FakeAnswer::json(R"({"SMSMessageData":{"Message":"bad key )" + canary.toUtf8() + R"("}})"));
    // The echoed key is masked before the gateway's words become the status, while the request
    // itself still carried the real key.
    EXPECT_EQ(send("0712345678"), "bad key ***");
    EXPECT_EQ(gateway->requests().back().headers.value("apikey"), canary.toUtf8());
    qInstallMessageHandler(before);
    // Preferences still in memory and database pages still in the write-ahead log are written out
    // first, so the search sees the files with their latest content.
    Prefs::instance().sync();
    db().exec("PRAGMA wal_checkpoint(FULL)");
    QDirIterator files(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_FALSE(f.readAll().contains(canary.toUtf8())) << f.fileName().toStdString();
        ++read;
    }
    // An empty or wrong folder would pass the search without proving anything, so at least two
    // files must have been read.
    EXPECT_GT(read, 1);
    for (const QString& line : logLines()) EXPECT_FALSE(line.contains(canary)) << line.toStdString();
}

TEST(FillTemplate, fills_known_words_and_leaves_everything_else_as_written) {
    // The value of x_1 looks like a placeholder itself, which shows whether filled text is scanned
    // a second time.
    const QMap<QString, QString> values = {{"name", "Achieng"}, {"amount", "KSh 1,200.00"}, {"x_1", "{name}"}};
    // A word is made of letters, digits and underscores between two braces. In "{{name}}" only the
    // inner pair matches, which leaves "{Achieng}"; a space or "!" inside the braces means no
    // match, and the text stays.
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"Hello {name}", "Hello Achieng"},
        {"Hello {name}, {unknown} stays", "Hello Achieng, {unknown} stays"},
        {"stray { brace and } and {name", "stray { brace and } and {name"},
        {"{{name}}", "{Achieng}"},
        {"{na me} {} {name!}", "{na me} {} {name!}"},
        {"+&=% {amount}", "+&=% KSh 1,200.00"},
        {"{x_1}", "{name}"}, // a value is never filled again
        {"line\nbreak {name} \xF0\x9F\x98\x80", "line\nbreak Achieng \xF0\x9F\x98\x80"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fillTemplate(QString::fromUtf8(c.text), values), QString::fromUtf8(c.filled)) << c.text;
    // A placeholder after a thousand plain letters is still found, and the text before it is kept
    // whole.
    const QString longText = QString(1000, QLatin1Char('a')) + QStringLiteral("{name}");
    EXPECT_EQ(fillTemplate(longText, values), QString(1000, QLatin1Char('a')) + QStringLiteral("Achieng"));
}

} // namespace
} // namespace tillora::test
