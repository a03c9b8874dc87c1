/*
 * Drives the desk's shared state through start, sign-up, set-up, sign-in, lock and sign-out, and
 * checks that the stage, the session, the stored token and the api_tokens rows agree. A restart is
 * imitated by DeskState::reset() followed by start(), with Prefs::reset() added where the
 * preferences must be read from the disk again. The test's own connection edits rows behind the
 * state's back, which is how deleted tokens, null names and renamed companies are arranged. Other
 * tests cover what hangs on that state: change signals, language and theme, the device id, the
 * first daily copy and the words on a receipt.
 */
#include "desk/printing/sale_receipt.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/session/session.h"
#include "fixture.h"
#include "store/assets.h"
#include "store/errors.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace tillora {
namespace {

using test::DeskTest;

// Three groups of four upper-case hex digits, anchored at both ends so that nothing may stand
// around them.
const QRegularExpression kDeviceIdForm(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}$"));

// The preference exactly as stored, in its protected form; SignInToken::load() is what gives the
// usable token. Empty when nothing is stored.
QString rawToken() { return Prefs::instance().getString(QString::fromLatin1(SignInToken::kKey)); }

// Turns a refused call into its message so that it can be compared in one line. Only UserError is
// caught, so another exception still fails the test, and a call that goes through gives a marker
// that no expected message matches.
template <typename F>
QString refusal(F&& call) {
    try {
        call();
    } catch (const UserError& e) {
        return e.message();
    }
    return QStringLiteral("(not refused)");
}

// Each case prepares rows and a token, drops the state and starts again, so the result can come
// only from what was stored.
TEST_F(DeskTest, start_resolves_the_stage_from_the_stored_token) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        DeskStage stage;
        // 0 means no business, and -1 means one must be there whatever its id, since the id is
        // known only once the row is made.
        int64_t businessId;
        QString userName;
        QString role;
        bool owner;
    };
    const std::vector<Case> cases = {
        {"empty preferences", [] {}, DeskStage::signedOut, 0, {}, {}, false},
        {"token whose row was deleted",
         [this] {
             const int64_t id = user(business(), "Amina", "shop-owner");
             signInAndStart(id);
             // Leaves the token in the preferences with no row to match it, which must read as
             // signed out and not as an error.
             db().run("DELETE FROM api_tokens");
         },
         DeskStage::signedOut, 0, {}, {}, false},
        {"user without a business",
         [this] { signInAndStart(user(0, "Amina", "shop-owner")); }, DeskStage::needsSetup, 0, "Amina",
         "shop-owner", true},
        {"owner with a business",
         [this] { signInAndStart(user(business("Afya Chemist"), "Amina", "shop-owner")); },
         DeskStage::ready, -1, "Amina", "shop-owner", true},
        {"null role and null name",
         [this] {
             const int64_t id = user(business(), "x", Json());
             // The user is made with a name, which is then cleared in the row. Both nulls must
             // come out as plain values: an empty name and the role "staff". The blank role in the
             // next case ends as "staff" too, so a missing role does not make an owner.
             db().run("UPDATE users SET name = NULL WHERE id = ?", {id});
             signInAndStart(id);
         },
         DeskStage::ready, -1, "", "staff", false},
        {"blank role", [this] { signInAndStart(user(business(), "Baraka", "  ")); }, DeskStage::ready, -1,
         "Baraka", "staff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one preferences file, so the token and the state left
        // by the case before are cleared first.
        SignInToken::clear();
        DeskState::reset();
        c.arrange();
        // arrange() may already have started the state. This second reset makes the start below a
        // fresh one.
        DeskState::reset();
        state().start();
        EXPECT_EQ(state().stage(), c.stage);
        EXPECT_FALSE(state().locked());
        EXPECT_EQ(state().locale(), "en");
        // Signed out, the business is an empty object and not null, so a caller can look up a key
        // without checking first, while asking for the session is refused.
        if (c.stage == DeskStage::signedOut) {
            EXPECT_FALSE(state().session());
            EXPECT_EQ(state().business(), Json::object());
            EXPECT_EQ(refusal([] { TlSession::current(); }), "Not signed in");
            continue;
        }
        ASSERT_TRUE(state().session());
        const TlSession& s = *state().session();
        EXPECT_EQ(s.db, &OfflineDb::open()); // the program's connection, not the test's
        EXPECT_EQ(s.userName, c.userName);
        EXPECT_EQ(s.role, c.role);
        EXPECT_EQ(s.isOwner(), c.owner);
        if (c.businessId == 0) {
            EXPECT_EQ(s.businessId, 0);
            EXPECT_EQ(state().business(), Json::object());
        } else {
            // Any id but 0 will do, as long as the loaded business row is the one the session
            // points at.
            EXPECT_NE(s.businessId, 0);
            EXPECT_EQ(asInt(state().business()["id"]), s.businessId);
        }
        const TlSession again = TlSession::current();
        EXPECT_EQ(again.userId, s.userId);
        EXPECT_EQ(again.role, s.role);
    }
}

// start() only reads the token. With its row gone the stage is signedOut, yet load() still returns
// the old value.
TEST_F(DeskTest, a_deleted_token_stays_stored_until_sign_in_or_sign_out) {
    signInAndStart(user(business(), "Amina", "shop-owner"));
    db().run("DELETE FROM api_tokens");
    DeskState::reset();
    state().start();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_FALSE(SignInToken::load().isEmpty());
}

TEST_F(DeskTest, first_start_is_dark_english_and_creates_the_desk_tables) {
    // The theme is read by a call of its own and not by start(), so it can be checked before the
    // state has started.
    readDeskDark();
    EXPECT_TRUE(deskDark());
    state().start();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_EQ(state().locale(), "en");
    // These tables must be there after a start at which nobody signed in.
    for (const char* table : {"rx_scans", "etims_queue", "sms_log", "mpesa_stk"})
        EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?", {table})), 1)
            << table;
}

TEST_F(DeskTest, the_device_id_has_its_form_and_stays_the_same) {
    state().start();
    const QString id = state().deviceId();
    EXPECT_TRUE(kDeviceIdForm.match(id).hasMatch()) << id.toStdString();
    // SHA-256 of the fixed prefix and the source, its first twelve digits upper-cased.
    const QString hex = QString::fromLatin1(
        QCryptographicHash::hash("tillora-device:1win-TEST-DEVICE", QCryptographicHash::Sha256).toHex().toUpper());
    // The digest has 64 hex digits. Digits 0 to 3, 4 to 7 and 8 to 11 make the three groups, and
    // the other 52 are not used.
    EXPECT_EQ(id, hex.mid(0, 4) + "-" + hex.mid(4, 4) + "-" + hex.mid(8, 4));

    DeskState::reset();
    state().start();
    EXPECT_EQ(state().deviceId(), id); // every start

    DeviceId::setSourceForTests(QStringLiteral("win-OTHER-DEVICE"));
    DeskState::reset();
    state().start();
    // The id depends on the source alone here, so another source must give another id even though
    // the preferences are the same.
    EXPECT_NE(state().deviceId(), id);

    // This machine's own source gives the same form, and the same value twice.
    DeviceId::setSourceForTests({});
    // The value differs from one computer to the next, so only its form and its sameness can be
    // checked.
    const QString own = deviceId();
    EXPECT_TRUE(kDeviceIdForm.match(own).hasMatch()) << own.toStdString();
    DeviceId::setSourceForTests({});
    EXPECT_EQ(deviceId(), own);
}

// Follows one pharmacy from its first account to a later sign-in. Every step needs the one before
// it: set-up needs the signed-up user, and the last sign-in needs the account and the business.
TEST_F(DeskTest, sign_up_setup_and_sign_in_walk_the_stages) {
    // A small catalogue keeps the seed of the new business quick.
    const test::SmallCatalogue assets(R"([["Paracetamol 500mg Tablets", "Paracetamol", "500mg", "Tablet", 100, 0]])");

    state().start();
    int changed = 0;
    QObject::connect(&state(), &DeskState::changed, [&changed]() { ++changed; });

    // The blanks around the name and the email are deliberate: the name is kept without them, and
    // the sign-in further down finds the account by the bare address.
    state().signUp("  Amina Otieno ", " amina@afya.ke ", "secret1");
    EXPECT_EQ(state().stage(), DeskStage::needsSetup);
    EXPECT_EQ(state().session()->userName, "Amina Otieno");
    const QString token = SignInToken::load();
    EXPECT_FALSE(token.isEmpty());
    // What is stored must be marked as protected and must not hold the readable token anywhere
    // inside it.
    EXPECT_TRUE(Secrets::isProtected(rawToken()));
    EXPECT_FALSE(rawToken().contains(token));

    state().setupPharmacy({{"companyName", "Afya Chemist"}, {"phoneNumber", "0712345678"}});
    EXPECT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(state().pharmacyName(), "Afya Chemist");
    // One signal for the sign-up and one for the set-up. A higher count would mean that listeners
    // redraw more than once for a step.
    EXPECT_EQ(changed, 2);

    state().signOut();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    // Signing out ends the token on both sides: the preference is emptied and the row is deleted.
    EXPECT_EQ(rawToken(), "");
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM api_tokens")), 0);

    // A refused sign-in must leave no trace, so the stage and the stored token are both checked
    // after it.
    EXPECT_EQ(refusal([&] { state().signIn("amina@afya.ke", "wrong-1"); }), "Invalid email or password!");
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_EQ(rawToken(), "");

    state().signIn("  amina@afya.ke ", "secret1");
    EXPECT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(state().business()["companyName"], "Afya Chemist");
    EXPECT_EQ(test::DataFolderTest::integrity(db()), "ok");
}

// Day one: the program starts before there is any pharmacy. A copy of that
// empty database would take the day's name and "Restore a daily copy" would
// bring back nothing; the day's copy is made once the set-up has written the
// pharmacy.
TEST_F(DeskTest, the_first_days_copy_is_made_after_the_set_up_and_holds_the_pharmacy) {
    const test::SmallCatalogue assets(R"([["Paracetamol 500mg Tablets", "Paracetamol", "500mg", "Tablet", 100, 0]])");
    // The copy is named after the day, so the clock is fixed to make the expected name
    // tillora-2026-03-10.db.
    setNow("2026-03-10 08:00:00");
    state().start();
    OfflineDb::startDailySnapshot(); // as the program does once its window is up
    // The copy is made in the background. Without the wait, an empty list could just mean that it
    // was not finished yet.
    OfflineDb::waitForDailySnapshot();
    EXPECT_TRUE(OfflineDb::snapshots().isEmpty()) << "a copy of a database with no pharmacy";

    state().signUp("Amina Otieno", "amina@afya.ke", "secret1");
    // The test does not ask for a copy again: the one it finds next has to be started by the
    // set-up itself.
    state().setupPharmacy({{"companyName", "Afya Chemist"}, {"phoneNumber", "0712345678"}});
    OfflineDb::waitForDailySnapshot();
    const QStringList copies = OfflineDb::snapshots();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().endsWith("tillora-2026-03-10.db")) << copies.first().toStdString();
    // With create off, a missing file cannot be replaced by a new empty database, and opening
    // read-only leaves the copy as it was made.
    auto copy = Db::open(copies.first(), Db::Options{.create = false, .readOnly = true});
    EXPECT_EQ(copy->scalar("SELECT companyName FROM businesses"), "Afya Chemist");
}

// A client whose every request fails, as a broken store would.
class FailingClient final : public HttpClient {
public:
    HttpResponse send(const HttpRequest&) override { return HttpResponse{500, {}, "{\"message\":\"down\"}"}; }
};

TEST_F(DeskTest, sign_out_ends_signed_out_whatever_the_store_answers) {
    signInAndStart(user(business(), "Amina", "shop-owner"));
    DeskPerms::instance().load();
    // Proves that there are owner rights to lose; otherwise the two checks after the sign-out
    // would pass without showing anything.
    ASSERT_TRUE(DeskPerms::instance().owner());
    // Put in place only once the sign-in and the permissions are done, so that the sign-out is the
    // step that meets the failures.
    Api::setClient(std::make_unique<FailingClient>());
    int changed = 0;
    QObject::connect(&state(), &DeskState::changed, [&changed]() { ++changed; });

    state().signOut();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_FALSE(state().session());
    EXPECT_EQ(state().business(), Json::object());
    EXPECT_EQ(rawToken(), "");
    EXPECT_FALSE(DeskPerms::instance().owner());
    EXPECT_FALSE(DeskPerms::instance().can("export"));
    // Listeners hear of the sign-out once, even though the store's answer was an error.
    EXPECT_EQ(changed, 1);
}

// The one way screens reach the session: the state's own, still there under
// the lock, and refused ("Not signed in") before sign-in and after sign-out.
TEST_F(DeskTest, signed_in_is_the_state_session_until_sign_out) {
    state().start();
    // The two calls answer a missing session differently: signedInOrNone() gives null, for code
    // that can do without one, and signedIn() throws a UserError.
    EXPECT_EQ(signedInOrNone(), nullptr);
    EXPECT_EQ(refusal([] { signedIn(); }), "Not signed in");

    const int64_t b = business();
    const int64_t id = user(b, "Amina", "shop-owner");
    signInAndStart(id);
    ASSERT_TRUE(state().session());
    // Addresses are compared, not contents: both calls must lead to the session the state owns and
    // not to a copy that could go stale.
    EXPECT_EQ(&signedIn(), &*state().session());
    EXPECT_EQ(signedInOrNone(), &*state().session());
    EXPECT_EQ(signedIn().userId, id);
    EXPECT_EQ(signedIn().businessId, b);
    EXPECT_NE(signedIn().db, nullptr);

    state().lock();
    EXPECT_EQ(signedIn().userId, id) << "the screens under the lock keep their session";

    state().signOut();
    EXPECT_EQ(signedInOrNone(), nullptr);
    EXPECT_EQ(refusal([] { signedIn(); }), "Not signed in");
}

TEST_F(DeskTest, pharmacy_name_falls_back_only_for_a_missing_name) {
    struct Case {
        Json company;
        QString want;
    };
    // Only null counts as missing. An empty name was set by someone and is shown as it is, so ""
    // stays "" and does not become "Your pharmacy".
    for (const Case& c : std::vector<Case>{{"Afya Chemist", "Afya Chemist"}, {Json(), "Your pharmacy"}, {"", ""}}) {
        const int64_t b = business();
        db().run("UPDATE businesses SET companyName = ? WHERE id = ?", {c.company, b});
        // The three users go into one database, and the business id in the name keeps them apart.
        signInAndStart(user(b, "Owner" + std::to_string(b), "shop-owner"));
        EXPECT_EQ(state().pharmacyName(), c.want) << c.company.dump();
    }
    DeskState::reset();
    EXPECT_EQ(state().pharmacyName(), "Your pharmacy"); // no business row at all
}

TEST_F(DeskTest, reload_business_rereads_the_row_and_does_nothing_signed_out) {
    int changed = 0;
    QObject::connect(&state(), &DeskState::changed, [&changed]() { ++changed; });
    // Nobody is signed in, so there is no row to read again and the listeners must not be called.
    state().reloadBusiness();
    EXPECT_EQ(changed, 0);

    const int64_t b = business("Afya");
    signInAndStart(user(b, "Amina", "shop-owner"));
    // This counter is connected after the sign-in, so it counts the reload alone.
    int again = 0;
    QObject::connect(&state(), &DeskState::changed, [&again]() { ++again; });
    // Written past the state, which still holds "Afya" until it is told to read the row again.
    db().run("UPDATE businesses SET companyName = 'Afya Pharmacy' WHERE id = ?", {b});
    state().reloadBusiness();
    EXPECT_EQ(state().pharmacyName(), "Afya Pharmacy");
    EXPECT_EQ(again, 1);
}

// Three counters on three signals show which change reaches whom. The general one stays at 0
// through two touches, goes to 1 with the theme and to 2 with the language.
TEST_F(DeskTest, ticks_language_and_theme_notify_their_own_listeners) {
    state().start();
    int changed = 0;
    QObject::connect(&state(), &DeskState::changed, [&changed]() { ++changed; });
    int data = 0;
    QObject::connect(&state(), &DeskState::dataTickChanged, [&data](int) { ++data; });
    int theme = 0;
    QObject::connect(&state(), &DeskState::themeTickChanged, [&theme](int) { ++theme; });

    state().touch();
    state().touch();
    EXPECT_EQ(state().dataTick(), 2);
    EXPECT_EQ(data, 2);
    EXPECT_EQ(changed, 0); // a write reloads lists, not every screen

    // A theme change raises its own tick and the general signal too, since every view has to be
    // drawn again.
    state().setDark(false);
    EXPECT_FALSE(deskDark());
    EXPECT_EQ(state().themeTick(), 1);
    EXPECT_EQ(theme, 1);
    EXPECT_EQ(changed, 1);

    state().setLocale("sw");
    EXPECT_EQ(state().locale(), "sw");
    EXPECT_EQ(changed, 2);
    // Views built from now on (dialogs too, which do not inherit the locale of
    // the window they open over) take the language.
    EXPECT_EQ(QLocale().language(), QLocale::Swahili);

    // A later start finds both choices again.
    Prefs::reset();
    DeskState::reset();
    // The reset puts the default locale back to English, so the Swahili found after the start
    // below must have been set by that start.
    EXPECT_EQ(QLocale().language(), QLocale::English);
    readDeskDark();
    EXPECT_FALSE(deskDark());
    state().start();
    EXPECT_EQ(state().locale(), "sw");
    EXPECT_EQ(QLocale().language(), QLocale::Swahili);
    // The default locale and the theme belong to the whole process, so both go back to their first
    // values for whatever runs next.
    state().setLocale("en");
    EXPECT_EQ(QLocale().language(), QLocale::English);
    state().setDark(true);
    EXPECT_TRUE(deskDark());
}

// What the preferences file on the disk holds under a key, read through a copy
// of the file (settings on the file itself share the program's memory).
QString tokenOnDisk() {
    // A folder of its own for the copy, deleted with this object on return; the value has been
    // read out by then.
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("copy.ini"));
    QFile::copy(Prefs::instance().filePath(), copy);
    // A key that is not in the file reads as an empty string, which is what the test below expects
    // after a sign-out.
    return QSettings(copy, QSettings::IniFormat).value(QString::fromLatin1(SignInToken::kKey)).toString();
}

TEST_F(DeskTest, the_sign_in_token_is_on_the_disk_when_the_sign_in_returns_and_survives_a_restart) {
    const int64_t id = user(business(), "amina", "shop-owner");
    state().start();
    state().signIn("amina@afya.ke", "secret1");
    ASSERT_EQ(state().stage(), DeskStage::ready);
    // Written and synced by the database writer before the sign-in returned.
    ASSERT_FALSE(rawToken().isEmpty());
    // Two empty strings would be equal too, which is why the token is first checked to be there.
    EXPECT_EQ(tokenOnDisk(), rawToken());

    // A restart reads the file and resumes the session.
    DeskState::reset();
    Prefs::reset();
    // The state, the preferences and the key held in memory are all dropped, so the session can
    // come back only from what is stored.
    Secrets::forgetKey();
    state().start();
    EXPECT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(TlSession::current().userId, id);

    // Signing out takes it off the disk as well.
    state().signOut();
    EXPECT_EQ(tokenOnDisk(), QString());
}

// Each person sees their own language from the moment they sign in; who
// never chose sees the computer's, and so does the sign-in between them.
TEST_F(DeskTest, each_person_signs_in_to_their_own_language) {
    const int64_t shop = business();
    const int64_t amina = user(shop, "Amina", "shop-owner");
    const int64_t wanjiru = user(shop, "Wanjiru", "staff");
    // Otieno's language is left unset, which makes him the one who follows the computer.
    user(shop, "Otieno", "staff");
    db().run("UPDATE users SET lang = 'en' WHERE id = ?", {amina});
    db().run("UPDATE users SET lang = 'sw' WHERE id = ?", {wanjiru});
    state().start();
    // Set while nobody is signed in, so it is the computer's language that changes. Swahili is
    // chosen because it differs from the default and from Amina's own choice.
    state().setLocale("sw");

    // Amina comes twice, the second time after two Swahili sessions, to show that no language
    // carries over from the person before.
    struct Case {
        const char* email;
        const char* language;
    } cases[] = {{"Amina@afya.ke", "en"}, {"Wanjiru@afya.ke", "sw"}, {"Otieno@afya.ke", "sw"},
                 {"Amina@afya.ke", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        state().signIn(QString::fromLatin1(c.email), "secret1");
        ASSERT_EQ(state().stage(), DeskStage::ready);
        EXPECT_EQ(state().locale(), QLatin1String(c.language));
        EXPECT_EQ(QLocale().language(),
                  QLatin1String(c.language) == QLatin1String("sw") ? QLocale::Swahili : QLocale::English);
        state().signOut();
        // Between two people the sign-in falls back to the computer's language, also after Amina's
        // English session.
        EXPECT_EQ(state().locale(), "sw");
    }
    // The computer's setting stays the pharmacy's, whoever signed in.
    EXPECT_EQ(state().computerLocale(), "sw");
    EXPECT_EQ(Prefs::instance().getString("desk_lang"), "sw");
}

TEST_F(DeskTest, a_person_changes_their_own_language_and_no_one_elses) {
    const int64_t shop = business();
    const int64_t amina = user(shop, "Amina", "shop-owner");
    const int64_t wanjiru = user(shop, "Wanjiru", "staff");
    signInAndStart(wanjiru);
    int changed = 0;
    QObject::connect(&state(), &DeskState::changed, [&changed]() { ++changed; });

    // Writes the language to the signed-in user's row only. Amina's stays null and the computer's
    // stays "en", as the checks below show.
    state().setOwnLocale("sw");
    EXPECT_EQ(state().locale(), "sw");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(asText(db().scalar("SELECT lang FROM users WHERE id = ?", {wanjiru})), "sw");
    EXPECT_TRUE(db().scalar("SELECT lang FROM users WHERE id = ?", {amina}).is_null());
    EXPECT_EQ(state().computerLocale(), "en");

    // The computer's setting changes the default, not a person's own choice.
    state().setLocale("en");
    // A person's own choice comes before the computer's, so the call above changes nothing that
    // Wanjiru sees.
    EXPECT_EQ(state().locale(), "sw");

    // A restart of the program keeps it.
    signInAndStart(wanjiru);
    EXPECT_EQ(state().locale(), "sw");
    // Amina's row still holds no language, so she gets the computer's "en" although Wanjiru was
    // signed in just before.
    signInAndStart(amina);
    EXPECT_EQ(state().locale(), "en");
    EXPECT_EQ(test::DataFolderTest::integrity(db()), "ok");
}

// The receipt speaks for the shop: a Swahili cashier at the till does not
// change its words.
TEST_F(DeskTest, a_receipt_printed_while_a_swahili_cashier_is_signed_in_follows_the_shop) {
    // The smallest sale with every part filled in: one item at 100, paid with 100 in cash, so
    // there is no discount, tax, change or debt.
    SaleReceiptSource source;
    source.sale = Json{{"invoiceNumber", "S-00042"},
                       {"saleDate", "2026-03-10 09:30:00"},
                       {"totalAmount", 100},
                       {"discountAmount", 0},
                       {"tax_amount", 0},
                       {"change_amount", 0},
                       {"dueAmount", 0},
                       {"meta", Json::object()},
                       {"party", nullptr},
                       {"user", Json{{"name", "Wanjiru"}}},
                       {"details", Json::array({Json{{"product", Json{{"productName", "Panadol 500mg"}}},
                                                     {"batch_no", "B1"},
                                                     {"expire_date", "2027-01-31"},
                                                     {"quantities", 1},
                                                     {"price", 100},
                                                     {"discount", 0}}})},
                       {"payment_types", Json::array({Json{{"name", "Cash"}, {"pivot", Json{{"amount", 100}}}}})}};
    source.business = Json{{"companyName", "Afya Chemist"}};
    state().start();
    // Laid out before anyone signs in, so these lines carry the shop's language and serve as the
    // pattern for the second layout.
    const QStringList shops = layoutSaleReceipt(source, std::nullopt).lines();

    const int64_t wanjiru = user(business(), "Wanjiru", "staff");
    db().run("UPDATE users SET lang = 'sw' WHERE id = ?", {wanjiru});
    state().signIn("Wanjiru@afya.ke", "secret1");
    // Without this the comparison would prove nothing, since both layouts could have been made in
    // English.
    ASSERT_EQ(state().locale(), "sw");
    const QStringList printed = layoutSaleReceipt(source, std::nullopt).lines();
    EXPECT_EQ(printed, shops);
    // Equal lines alone could also be equal in the wrong language, so one English heading is
    // looked for as well.
    EXPECT_TRUE(printed.contains(QStringLiteral("SALES RECEIPT"))) << printed.join('\n').toStdString();
}

TEST_F(DeskTest, locking_ends_the_token_so_a_restart_meets_the_sign_in) {
    const int64_t b = business();
    const int64_t id = user(b, "amina", "shop-owner");
    state().start();
    state().signIn("amina@afya.ke", "secret1");
    ASSERT_EQ(state().stage(), DeskStage::ready);
    const int64_t tokensBefore = asInt(db().scalar("SELECT COUNT(*) FROM api_tokens WHERE user_id = ?", {id}));
    // Exactly one row before the lock, so that the 0 after it can be put down to the lock.
    ASSERT_EQ(tokensBefore, 1);

    int changed = 0;
    QObject::connect(&state(), &DeskState::changed, [&changed]() { ++changed; });
    state().lock();
    EXPECT_TRUE(state().locked());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(rawToken(), "");
    EXPECT_EQ(asInt(db().scalar("SELECT COUNT(*) FROM api_tokens WHERE user_id = ?", {id})), 0);
    // The screens under the lock still have their session.
    EXPECT_EQ(TlSession::current().userId, id);
    EXPECT_EQ(DeskSettings::map("etims"), Json::object());

    // A wrong password keeps the window locked and stores nothing.
    EXPECT_EQ(refusal([&] { state().unlock("secret1 "); }), "Invalid email or password!");
    // The blank at the end of the password above is what makes it wrong: passwords are taken as
    // typed, while the sign-in trims the email.
    EXPECT_TRUE(state().locked());
    EXPECT_EQ(rawToken(), "");

    // Closing and opening the program while locked shows the sign-in.
    DeskState::reset();
    state().start();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    EXPECT_EQ(refusal([] { TlSession::current(); }), "Not signed in");

    // The restart has dropped the locked session, so a new sign-in is needed before the lock and
    // the right password can be tried together.
    state().signIn("amina@afya.ke", "secret1");
    state().lock();
    state().unlock("secret1");
    EXPECT_FALSE(state().locked());
    EXPECT_EQ(state().stage(), DeskStage::ready);
    // Since the lock ended the old token, unlocking has to store a new one, protected like the
    // first.
    EXPECT_TRUE(Secrets::isProtected(rawToken()));
    EXPECT_EQ(TlSession::current().userId, id);
}

TEST_F(DeskTest, lock_needs_a_session_and_unlock_a_user_with_an_email) {
    state().start();
    // With no session there is nobody who could unlock the window, so the call does nothing.
    state().lock();
    EXPECT_FALSE(state().locked());

    const int64_t id = user(business(), "Amina", "shop-owner");
    signInAndStart(id);
    state().lock();
    // The email is removed while the window is locked, so unlock() has to go by the row as it
    // stands now. The refusal has its own text, because the person typed only a password and no
    // email.
    db().run("UPDATE users SET email = NULL WHERE id = ?", {id});
    EXPECT_EQ(refusal([&] { state().unlock("secret1"); }), "That password is not right.");
    EXPECT_TRUE(state().locked());

    // "Switch user" from the lock signs out and clears the lock.
    state().signOut();
    // The lock must go with the session, or the next person would meet a locked window with no
    // user behind it.
    EXPECT_FALSE(state().locked());
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
}

// Goes from one business to none and on to another in the same database, so a name kept from the
// first sign-in would show up in the last check.
TEST_F(DeskTest, the_business_info_follows_the_signed_in_user) {
    signInAndStart(user(business("Afya Chemist"), "Amina", "shop-owner"));
    ASSERT_TRUE(BusinessInfoProvider::instance().value());
    EXPECT_EQ(BusinessInfoProvider::instance().value()->name, "Afya Chemist");
    state().signOut();
    EXPECT_FALSE(BusinessInfoProvider::instance().value());
    signInAndStart(user(business("Baraka Pharmacy"), "Baraka", "shop-owner"));
    EXPECT_EQ(BusinessInfoProvider::instance().value()->name, "Baraka Pharmacy");
}

} // namespace
} // namespace tillora
