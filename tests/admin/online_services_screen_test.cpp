// The Online Services page offscreen: switches stored at once, fields stored
// per section through each link's own save, eTIMS keys dropped when what
// they were issued for changes, addresses refused, secrets shown only in
// clear in masked fields and never sealed twice, the SMS test without a
// phone, Initialise device against a fake KRA, and pictures in both palettes.
#include "admin/etims.h"
#include "admin/etims_config.h"
#include "admin/mpesa_daraja.h"
#include "admin/net_client.h"
#include "admin/backup/online_backup.h"
#include "admin/online_services_screen.h"
#include "admin/sms.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/toggle_switch.h"
#include "platform/secrets.h"
#include "store/db.h"
#include "support/fake_https_server.h"
#include "support/waits.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Works the Online Services page the way a user would and checks what ends up in the settings,
// which hold one map for each section. `shown` builds the page inside the fixture's window; tests
// then find fields and switches by object name, type into them, save or switch, and read
// DeskSettings back. A page fills its fields from what is stored when it loads, so a test stores
// its settings before `shown`, or calls `reload` afterwards. Each test deletes its page itself,
// ahead of the window that is its parent.
class OnlineServicesScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        NetClientForTests::trust(FakeHttpsServer::authority());
        biz = signIn();
    }
    void TearDown() override {
        NetClientForTests::reset();
        KitTest::TearDown();
    }
    OnlineServicesScreen* shown() {
        auto* screen = new OnlineServicesScreen(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        // Tests look up children as soon as this returns, so the page has to be shown and settled
        // first.
        settleScreen(screen);
        return screen;
    }
    static DeskField* fieldOf(QWidget* screen, const QString& key) {
        // Gives null for an unknown key and also while the section is switched off, since its
        // fields do not exist then.
        return screen->findChild<DeskField*>(QStringLiteral("online_") + key);
    }
    static void typeInto(QWidget* screen, const QString& key, const QString& text) {
        DeskField* f = fieldOf(screen, key);
        // Leaves only this helper when the field is missing; the test goes on with nothing typed.
        ASSERT_TRUE(f) << key.toStdString();
        // `setText` raises textChanged but not textEdited, so a field listening only for the
        // latter would not notice.
        f->lineEdit()->setText(text);
    }
    // There may be no toast yet, which reads as an empty text.
    QString toastText() const { return toast() ? toast()->message() : QString(); }
    // The signed-in business, whose row the SMS test fills with a name and a phone number.
    int64_t biz = 0;
};

TEST_F(OnlineServicesScreenTest, a_switch_is_stored_at_once_both_ways) {
    OnlineServicesScreen* screen = shown();
    EXPECT_TRUE(screen->findChild<ToggleSwitch*>("onlineSwitch_updates")->isChecked()) << "on when never stored";
    EXPECT_FALSE(screen->findChild<QPushButton*>("onlineSave_sms")) << "an off panel shows its header only";
    for (const QString name : {"etims", "mpesa", "sms", "online_backup", "updates"}) {
        // The update alerts start on; the others off.
        const std::vector<bool> turns = name == "updates" ? std::vector<bool>{false, true} : std::vector<bool>{true, false};
        for (const bool on : turns) {
            // The switch is looked up anew at each turn and no pointer is kept, as the page may
            // rebuild its panels after a click.
            screen->findChild<ToggleSwitch*>(QStringLiteral("onlineSwitch_") + name)->click();
            QApplication::processEvents();
            // A second round, so that work queued during the first is done too before the checks.
            QApplication::processEvents();
            EXPECT_EQ(DeskSettings::map(name)["enabled"], on) << name.toStdString();
            EXPECT_TRUE(toastText().contains(on ? "switched on" : "switched off")) << toastText().toStdString();
            // The save button exists exactly while the section is on.
            EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("onlineSave_") + name) != nullptr, on);
        }
    }
    // Switching back on stores true rather than removing the key, although a missing key would
    // also count as on.
    EXPECT_EQ(DeskSettings::map("updates")["enabled"], true);
    // Typed but unsaved fields are not stored with a switch.
    screen->setSwitch("sms", true);
    typeInto(screen, "s_user", "typed-not-saved");
    screen->setSwitch("sms", false);
    EXPECT_FALSE(DeskSettings::map("sms").contains("username"));
    screen->setSwitch("sms", true);
    EXPECT_EQ(fieldOf(screen, "s_user")->text(), "typed-not-saved") << "kept on the page";
    delete screen;
}

TEST_F(OnlineServicesScreenTest, saving_trims_checks_addresses_and_leaves_choices_alone) {
    // Stored before the page is built, so both panels are open and their fields can be found.
    DeskSettings::set("mpesa", Json{{"enabled", true}});
    DeskSettings::set("online_backup", Json{{"enabled", true}});
    OnlineServicesScreen* screen = shown();
    typeInto(screen, "m_key", "   ");
    typeInto(screen, "m_short", " 174379 ");
    screen->save("mpesa", "Saved. Reopen the till tab to show the prompt button.");
    Json m = DeskSettings::map("mpesa");
    // Only spaces are stored as an empty text and the key stays in the map; " 174379 " loses its
    // outer spaces in the same way.
    EXPECT_EQ(m["key"], "");
    EXPECT_EQ(m["shortcode"], "174379");
    // Choices nobody made are not written, so the settings still show them as unset.
    EXPECT_FALSE(m.contains("type"));
    EXPECT_FALSE(m.contains("env"));
    // The callback field was never touched, yet the save writes the default address out.
    EXPECT_EQ(m["callback"], MpesaConfig::kDefaultCallback);
    EXPECT_EQ(toastText(), "Saved. Reopen the till tab to show the prompt button.");
    // Every address is checked at save: nothing of the section is stored.
    for (const QString bad : {"http://quorvel.co.ke/api/backups", "ftp://quorvel.co.ke/x", "quorvel.co.ke/api",
                              "https://user:pw@quorvel.co.ke/api"}) {
        // Each address fails for a reason of its own: plain http, another scheme, no scheme at
        // all, and a name and password in front of the host.
        typeInto(screen, "b_url", bad);
        typeInto(screen, "b_tok", "T");
        // The save throws on a bad address; `guard` catches that and returns false.
        EXPECT_FALSE(screen->guard([&] { screen->save("online_backup"); })) << bad.toStdString();
        EXPECT_FALSE(DeskSettings::map("online_backup").contains("url")) << bad.toStdString();
    }
    screen->setSwitch("updates", true);
    typeInto(screen, "u_url", "http://quorvel.co.ke/desktop/version.json");
    EXPECT_FALSE(screen->guard([&] { screen->save("updates"); }));
    typeInto(screen, "m_cb", "http://relay.example/cb");
    EXPECT_FALSE(screen->guard([&] { screen->save("mpesa"); }));
    // The default stored by the first save is still there, so the refused address did not replace
    // it.
    EXPECT_EQ(DeskSettings::map("mpesa")["callback"], MpesaConfig::kDefaultCallback);
    delete screen;
}

TEST_F(OnlineServicesScreenTest, secrets_show_in_clear_only_masked_and_are_never_sealed_twice) {
    DeskSettings::set("sms", Json{{"enabled", true}});
    DeskSettings::set("mpesa", Json{{"enabled", true}});
    DeskSettings::set("online_backup", Json{{"enabled", true}});
    OnlineServicesScreen* screen = shown();
    // From the field's key to its section, the name it is stored under, and the plain text typed
    // in.
    const std::map<QString, std::pair<QString, std::pair<QString, QString>>> secrets{
        {"s_key", {"sms", {"apiKey", "CANARY-SMS-77aa"}}},
        {"m_secret", {"mpesa", {"secret", "CANARY-MSECRET-12"}}},
        {"m_pass", {"mpesa", {"passkey", "CANARY-MPASS-34"}}},
        {"b_tok", {"online_backup", {"token", "CANARY-TOKEN-56"}}}};
    for (const auto& [key, where] : secrets) typeInto(screen, key, where.second.second);
    // The second round saves without any typing in between. A page that put the sealed text into
    // its field after the first save would seal it again here.
    for (int round = 0; round < 2; ++round) {
        for (const QString name : {"sms", "mpesa", "online_backup"}) screen->save(name);
        for (const auto& [key, where] : secrets) {
            const QString stored = qstr(DeskSettings::map(where.first)[sstr(where.second.first)].get<std::string>());
            EXPECT_TRUE(Secrets::isProtected(stored)) << key.toStdString();
            const auto open = Secrets::unprotect(stored);
            ASSERT_TRUE(open) << key.toStdString();
            // Opened once, the value must already be the plain text; one sealed twice would give
            // another sealed text instead.
            EXPECT_EQ(QString::fromUtf8(*open), where.second.second) << key.toStdString() << " sealed once";
        }
    }
    delete screen;
    screen = shown(); // a fresh page: the fields start from what is stored
    for (const auto& [key, where] : secrets) {
        DeskField* f = fieldOf(screen, key);
        EXPECT_EQ(f->text(), where.second.second) << key.toStdString();
        // The field does hold the plain text, as the line above shows; only the echo mode hides it
        // on screen.
        EXPECT_EQ(f->lineEdit()->echoMode(), QLineEdit::Password) << key.toStdString();
    }
    // A sealed value that does not open here starts empty, never in its sealed form.
    const QString prefix = Secrets::protect("x")->section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
    const QString unopenable = prefix + QStringLiteral("bm90LWEtcmVhbC1ib3gtYXQtYWxsLW5vdC1ldmVu");
    // Makes sure the made-up value counts as sealed. Otherwise it would be taken for plain text
    // and the failed opening would go untested.
    ASSERT_TRUE(Secrets::isProtected(unopenable));
    DeskSettings::set("sms", Json{{"enabled", true}, {"apiKey", sstr(unopenable)}});
    delete screen;
    screen = shown();
    EXPECT_EQ(fieldOf(screen, "s_key")->text(), "");
    delete screen;
}

TEST_F(OnlineServicesScreenTest, a_changed_pin_serial_or_address_drops_the_cmc_key) {
    FakeHttpsServer kra;
    kra.route("/etims-api/selectInitOsdcInfo",
              [](const FakeRequest&) { return FakeAnswer::json(R"({"resultCd":"000","data":{"info":{"cmcKey":"KEY-1"}}})"); });
    DeskSettings::set("etims", Json{{"enabled", true}});
    OnlineServicesScreen* screen = shown();
    QLabel* status = screen->findChild<QLabel*>("onlineEtimsStatus");
    EXPECT_TRUE(status->text().startsWith("Not initialised yet"));
    typeInto(screen, "e_tin", "P051234567X");
    typeInto(screen, "e_serial", "SN-1");
    typeInto(screen, "e_url", kra.base() + "/etims-api");
    // Nothing was saved before this call, so the device is initialised with what has just been
    // typed.
    screen->initialiseDevice();
    // Waits for two things: the key in the settings, and a second load of the page, the first
    // being the one when it was shown. Only after that does the status line reflect the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return EtimsConfig::load().cmcKey() == "KEY-1" && screen->loadCount() >= 2; }, kHungMs));
    QApplication::processEvents();
    settleScreen(screen);
    // Looked up again because the reload may have replaced the label found earlier.
    status = screen->findChild<QLabel*>("onlineEtimsStatus");
    EXPECT_EQ(status->text(), "Device initialised. CMC key saved.");
    screen->save("etims");
    EXPECT_EQ(EtimsConfig::load().cmcKey(), "KEY-1") << "saved unchanged: the key stays";
    for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{
             {"e_tin", "P000000000Z"}, {"e_serial", "SN-2"}, {"e_url", "https://etims-api.kra.go.ke/etims-api"},
             {"e_bhf", "01"}}) {
        // Each pass starts from the full set with its key, so exactly one value differs at the
        // save. The branch counts too: `bhfId` going from 00 to 01 drops the key like the others.
        DeskSettings::set("etims", Json{{"enabled", true}, {"tin", "P051234567X"}, {"bhfId", "00"}, {"serial", "SN-1"},
                                        {"url", sstr(kra.base()) + "/etims-api"}, {"cmcKey", "KEY-1"}});
        // Brings the restored values into the fields; without it the page would still hold what
        // the pass before had typed.
        screen->reload();
        settleScreen(screen);
        typeInto(screen, key, value);
        screen->save("etims");
        // The key is removed from the map, not left there empty.
        EXPECT_FALSE(DeskSettings::map("etims").contains("cmcKey")) << key.toStdString();
        EXPECT_TRUE(screen->findChild<QLabel*>("onlineEtimsStatus")->text().startsWith("Not initialised yet"));
    }
    delete screen;
}

TEST_F(OnlineServicesScreenTest, the_sms_test_needs_the_pharmacy_phone) {
    FakeHttpsServer gateway;
    gateway.route("/version1/messaging", [](const FakeRequest&) {
        return FakeAnswer::json(R"({"SMSMessageData":{"Message":"Sent","Recipients":[{"status":"Success"}]}})", 201);
    });
    // Sends the sandbox traffic to the fake gateway; the user name "sandbox" typed below goes with
    // it.
    DeskSettings::set("sms", Json{{"enabled", true}, {"sandboxUrl", sstr(gateway.base())}});
    OnlineServicesScreen* screen = shown();
    typeInto(screen, "s_user", "sandbox");
    typeInto(screen, "s_key", "KEY-9");
    // The typed fields are stored first and the phone number is looked for afterwards, which is
    // why the user name is kept although no message goes out.
    screen->sendTestSms();
    EXPECT_TRUE(toastText().contains("no phone number")) << toastText().toStdString();
    EXPECT_EQ(DeskSettings::map("sms")["username"], "sandbox") << "stored even so";
    EXPECT_EQ(gateway.requestCount(), 0);
    db().run("UPDATE businesses SET companyName = 'Afya Chemist', phoneNumber = '0712 345 678' WHERE id = ?", {biz});
    // The row was changed directly in the database, and DeskState goes on using the business it
    // loaded earlier until told to reload.
    DeskState::instance().reloadBusiness();
    screen->sendTestSms();
    // The gateway answers later, and until then an older toast may still show, so the wait looks
    // for the start of the new text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText().startsWith("Test SMS to"); }, kHungMs));
    EXPECT_EQ(toastText(), "Test SMS to 0712 345 678: Success");
    // The body is form-encoded, so each space appears as %20; the name comes from the row updated
    // above.
    EXPECT_TRUE(gateway.requests().back().body.contains("Tillora%20test%20message%20from%20Afya%20Chemist."));
    delete screen;
}

TEST_F(OnlineServicesScreenTest, the_backup_panel_shows_the_last_failure_beside_the_last_upload) {
    // Two separate keys: the failure of the 9th is newer, yet the upload of the 1st still shows.
    DeskSettings::set("online_backup", Json{{"enabled", true}, {"last", "2026-03-01 09:00: Uploaded a.zip"},
                                            {"lastFailure", "2026-03-09 09:00: Server refused the backup (401)"}});
    OnlineServicesScreen* screen = shown();
    EXPECT_EQ(screen->findChild<QLabel*>("onlineBackupLast")->text(), "Last: 2026-03-01 09:00: Uploaded a.zip");
    EXPECT_EQ(screen->findChild<QLabel*>("onlineBackupFailure")->text(),
              "Last failure: 2026-03-09 09:00: Server refused the backup (401)");
    delete screen;
}

// Pictures at the body sizes of a window of 1180x720 and 1440x900, every
// panel on, long values, in both palettes; left in screenshots/.
TEST_F(OnlineServicesScreenTest, screenshots_in_both_palettes_with_long_names) {
    const std::string longUrl = "https://etims-api-sbx.kra.go.ke/etims-api/with/a/very/long/path/for/the/branch";
    // `updates` is not stored in this test and is on by default, so with the four sections set
    // here every panel is open.
    DeskSettings::set("etims", Json{{"enabled", true}, {"tin", "P051234567X"}, {"serial", "KRACU0300001234567890"},
                                    {"url", longUrl}});
    DeskSettings::set("mpesa", Json{{"enabled", true}, {"type", "till"}});
    DeskSettings::set("sms", Json{{"enabled", true}, {"username", "afya-chemist-and-wellness-centre-kitengela"}});
    DeskSettings::set("online_backup", Json{{"enabled", true},
                                            {"last", "2026-03-09 21:00: Uploaded tillora-backup-2026-03-09-210000.zip"},
                                            {"lastFailure", "2026-03-10 00:00: No internet connection; will try with "
                                                            "the next backup."}});
    // Relative to the test program, not to the working directory, so the pictures land in the same
    // place wherever it is started from.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        // The palette is applied before the page is built, so its widgets start out in the right
        // colours.
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            OnlineServicesScreen* screen = shown();
            // Takes off what the window has around the page: 1180x720 leaves 924x598, and 1440x900
            // leaves 1184x778. The file names carry the size of the window, not of the page.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            // Lets the layout follow the new size before the picture is taken.
            QApplication::processEvents();
            const QString name = QStringLiteral("online-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            // The whole list, unscrolled.
            QWidget* list = screen->findChild<QScrollArea*>()->widget();
            // The scroll area's inner widget has the full height of the list, so this picture also
            // shows what lies below the visible part.
            EXPECT_TRUE(list->grab().save(QDir(dir).filePath(name + "-all.png")));
            delete screen;
        }
    }
    // The palette belongs to the whole program, so it goes back to light for the tests that
    // follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
