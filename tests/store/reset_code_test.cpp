/*
 * Exercises password resets done without a server, where support signs a short text and the till
 * checks it against a public key. The fixture makes a key pair, hands the public half to
 * ResetCodes and fixes the device source, so a helper can play support and sign codes with the
 * private half. Another helper posts a code to the offline-reset route and returns the refusal
 * text or "(accepted)", which the tests compare. Key and device source are process-wide settings,
 * set before the account is used and put back after each test.
 */
#include <gtest/gtest.h>

#include "platform/device_id.h"
#include "platform/prefs.h"
#include "store/api.h"
#include "store/assets.h"
#include "store/clock.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"
#include "store/reset_codes.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sodium.h>

#include <functional>

#include "accounts_fixture.h"

namespace tillora {
namespace {

using test::AccountsTest;
using test::DataFolderTest;
using test::kTestNow;
using test::refusal;

// --- offline password reset ---

class ResetCodeTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        // sodium_init returns 1 when the library is already initialised, as it is from the second
        // test on, so only a negative result is a failure.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
        ResetCodes::setPublicKeyForTests(QByteArray(reinterpret_cast<char*>(pk), sizeof pk));
        DeviceId::setSourceForTests(QStringLiteral("win-TILL-01"));
        signUp("amina@afya.ke", "secret1");
    }
    // Empty values bring back the built-in key and the real platform source; without this the
    // overrides would reach tests that run later in the same process.
    void TearDown() override {
        ResetCodes::setPublicKeyForTests({});
        DeviceId::setSourceForTests({});
        AccountsTest::TearDown();
    }
    static int64_t now() { return Clock::now().toSecsSinceEpoch(); }

    // A code as support issues it: version 1, the issue time in four bytes
    // (most significant first) and the signature, in unpadded URL-safe Base64.
    std::string code(int64_t issuedAt, const QString& device, const std::string& email,
                     const unsigned char* signer = nullptr) const {
        // Must match ResetCodes::signedText byte for byte. The e-mail goes in as given, so callers
        // pass it already trimmed and in lower case, or the signature will not verify.
        const QByteArray message =
            QStringLiteral("tillora-reset:1\n%1\n%2\n%3").arg(device, qstr(email)).arg(issuedAt).toUtf8();
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()), signer ? signer : sk);
        // The raw code is 1 + 4 + 64 = 69 bytes, which makes 92 Base64 characters.
        QByteArray raw(1, '\x01');
        // Shifts of 24, 16, 8 and 0 put the highest byte first: 1773135000 is 0x69AFE498 and is
        // stored as 69 AF E4 98. Only the low 32 bits are carried.
        for (int shift = 24; shift >= 0; shift -= 8) raw.append(static_cast<char>((issuedAt >> shift) & 0xff));
        raw.append(reinterpret_cast<const char*>(sig), sizeof sig);
        return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    }
    // A negative time stands for one hour ago, which is neither expired nor ahead of the clock.
    std::string code(int64_t issuedAt = -1) const {
        return code(issuedAt < 0 ? now() - 3600 : issuedAt, deviceId(), "amina@afya.ke");
    }
    // A refusal leaves the lambda before the inner check, so that check runs just for accepted
    // codes and also pins the whole reply, not merely the lack of an error.
    static std::string reset(const std::string& code, const std::string& email = "amina@afya.ke",
                             const std::string& password = "newpass") {
        return refusal([&] {
            const Json a = Api::publicPost(QStringLiteral("offline-reset"),
                                           {{"email", email}, {"code", code}, {"password", password}});
            EXPECT_EQ(a, (Json{{"message", "Your password has been changed!"}}));
        });
    }

    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};

TEST(DeviceIdTest, is_twelve_hex_digits_fixed_for_its_source) {
    const QRegularExpression shape(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}$"));
    // Pinned: every Device ID support has been given depends on the prefix.
    EXPECT_EQ(DeviceId::fromSource(QStringLiteral("win-3F2504E0-4F89-11D3-9A0C-0305E82C3301")),
              QStringLiteral("B72F-E819-21D4"));
    EXPECT_EQ(DeviceId::fromSource(QStringLiteral("unknown")), QStringLiteral("D213-3983-0780"));
    EXPECT_NE(DeviceId::fromSource(QStringLiteral("win-PC-1")), DeviceId::fromSource(QStringLiteral("win-PC-2")));

    DeviceId::setSourceForTests(QStringLiteral("unknown"));
    EXPECT_EQ(deviceId(), QStringLiteral("D213-3983-0780"));
    // With the override cleared the ID depends on the machine, so its shape and its agreement with
    // platformSource are checked instead of a fixed value.
    DeviceId::setSourceForTests({});
    const QString real = deviceId();
    EXPECT_TRUE(shape.match(real).hasMatch()) << sstr(real);
    EXPECT_EQ(real, DeviceId::fromSource(DeviceId::platformSource()));
    EXPECT_EQ(deviceId(), real);
    EXPECT_FALSE(DeviceId::platformSource().isEmpty());
}

TEST_F(ResetCodeTest, signed_text_binds_device_trimmed_email_and_time) {
    // The e-mail is trimmed and lower-cased before signing, so the way a user types it cannot
    // break a good code.
    EXPECT_EQ(ResetCodes::signedText(QStringLiteral("AAAA-BBBB-CCCC"), QStringLiteral(" Amina@AFYA.ke "), 1773135000),
              QByteArray("tillora-reset:1\nAAAA-BBBB-CCCC\namina@afya.ke\n1773135000"));
}

TEST_F(ResetCodeTest, an_accepted_code_sets_the_new_password_and_ends_every_session) {
    // Signing in first gives the reset a session to end; the profile request further down shows
    // that it is gone.
    use(signIn("amina@afya.ke", "secret1"));
    // Typed in another letter case, pasted with line breaks.
    std::string pasted = code();
    // Position 40 lies inside the 92 characters, so whitespace has to be dropped from the middle
    // of a code too, not just from its ends.
    pasted.insert(40, "\n  ");
    EXPECT_EQ(reset(pasted, " AMINA@afya.ke", "123456"), "(accepted)");
    EXPECT_EQ(refusal([] { signIn("amina@afya.ke", "secret1"); }), "Invalid email or password!");
    EXPECT_EQ(refusal([] { Api::get(QStringLiteral("profile")); }), "Unauthenticated.");
    EXPECT_EQ(refusal([] { signIn("amina@afya.ke", "123456"); }), "(accepted)");
}

TEST_F(ResetCodeTest, codes_are_refused_outside_their_device_account_and_time) {
    const int64_t t = now();
    std::string tampered = code();
    // Character 20 falls in byte 15, past the five header bytes and so within the signature.
    // Swapping A and B keeps the Base64 valid, leaving the signature check to refuse it.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    // The signature of one issue time carried under another.
    QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(code(t - 7200)), QByteArray::Base64UrlEncoding);
    // Byte 4 is the lowest byte of the issue time. The time moves by one second, or back by 255 if
    // the byte wraps, and stays about two hours old, so the refusal cannot come from expiry.
    raw[4] = static_cast<char>(raw[4] + 1);
    const std::string otherTime =
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    const std::string invalid = "This reset code is not valid for this email on this computer.";
    const std::string mistyped = "This reset code is incomplete or mistyped. Please paste the whole code.";
    struct Case {
        const char* name;
        std::string code;
        std::string message;
    };
    // The age limit is inclusive: exactly kValidSeconds old passes and one second more is expired.
    // A clock difference of 240 seconds ahead is tolerated, 3600 is not. The code cut to 60
    // characters decodes to 45 of the 69 bytes.
    const std::vector<Case> cases = {
        {"issued two days ago to the second", code(t - ResetCodes::kValidSeconds), "(accepted)"},
        {"a few minutes ahead of this clock", code(t + 240), "(accepted)"},
        {"expired", code(t - ResetCodes::kValidSeconds - 1),
         "This reset code has expired. Please ask support for a new one."},
        {"from the future", code(t + 3600),
         "This reset code is not valid yet. Please check this computer's date and time."},
        {"another computer", code(t, QStringLiteral("AAAA-BBBB-CCCC"), "amina@afya.ke"), invalid},
        {"another e-mail", code(t, deviceId(), "baraka@afya.ke"), invalid},
        {"tampered", tampered, invalid},
        {"time changed", otherTime, invalid},
        {"cut short", code().substr(0, 60), mistyped},
        {"not base64", "not a code at all!", mistyped},
        {"unicode", "ĉĉĉĉ", mistyped},
        {"empty", "", "Please enter the reset code."},
    };
    for (const Case& c : cases) {
        // Each case on its own e-mail count, so the limit does not mix in.
        Prefs::instance().remove(QStringLiteral("reset_failures"));
        EXPECT_EQ(reset(c.code), c.message) << c.name;
    }
}

TEST_F(ResetCodeTest, the_route_checks_account_and_length_first_and_a_refusal_changes_nothing) {
    const std::string stored = asText(userRow(1)["password"]);
    // The code is good for another account, yet the answer is about the missing account, so that
    // check comes before the code is looked at.
    EXPECT_EQ(reset(code(), "nobody@afya.ke"), "No account with that email on this device.");
    EXPECT_EQ(reset(code(), "amina@afya.ke", "12345"), "Password must be at least 6 characters.");
    EXPECT_EQ(reset("bogus"), "This reset code is incomplete or mistyped. Please paste the whole code.");
    EXPECT_EQ(asText(userRow(1)["password"]), stored);
    // The refusals above neither used up the code nor reached the failure limit.
    EXPECT_EQ(reset(code(), "amina@afya.ke", "123456"), "(accepted)");
}

TEST_F(ResetCodeTest, only_the_built_in_key_checks_codes_whatever_the_preferences_hold) {
    // Someone who can edit the preferences plants a key of their own there and
    // signs a code with its private half.
    unsigned char plantedPk[crypto_sign_PUBLICKEYBYTES];
    unsigned char plantedSk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(plantedPk, plantedSk);
    const QString planted = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(plantedPk), sizeof plantedPk).toBase64());
    Prefs::instance().setString(QStringLiteral("reset_public_key"), planted);
    Prefs::instance().sync();
    // Device, e-mail and time are all right here; the signing key alone is wrong.
    const std::string forged = code(now() - 60, deviceId(), "amina@afya.ke", plantedSk);
    const std::string invalid = "This reset code is not valid for this email on this computer.";
    EXPECT_EQ(reset(forged), invalid);
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), userRow(1)["password"]));

    // Without the test key the program checks with the built-in key, which
    // signed neither code; nothing says a key is missing.
    ResetCodes::setPublicKeyForTests({});
    EXPECT_EQ(ResetCodes::publicKey().size(), static_cast<qsizetype>(crypto_sign_PUBLICKEYBYTES));
    EXPECT_NE(ResetCodes::publicKey(), QByteArray(reinterpret_cast<char*>(plantedPk), sizeof plantedPk));
    EXPECT_EQ(reset(forged), invalid);
    // This code passes under the test key, so its refusal shows that the key really was switched.
    EXPECT_EQ(reset(code()), invalid);
    EXPECT_TRUE(checkPassword(QStringLiteral("secret1"), userRow(1)["password"]));

    // The key the test puts in place checks its own codes.
    ResetCodes::setPublicKeyForTests(QByteArray(reinterpret_cast<char*>(pk), sizeof pk));
    // Three codes have been refused so far, fewer than the five that lock the e-mail, so this
    // attempt is still judged on its signature.
    EXPECT_EQ(reset(code()), "(accepted)");
}

TEST_F(ResetCodeTest, five_wrong_codes_lock_the_email_for_fifteen_minutes) {
    signUp("baraka@afya.ke", "secret1");
    const std::string limited = "Too many wrong reset codes. Please wait 15 minutes and try again.";
    // Each of the first kMaxFailures wrong codes still gets its ordinary message; the lock shows
    // from the next attempt on.
    for (int i = 0; i < ResetCodes::kMaxFailures; ++i) EXPECT_NE(reset("wrong" + std::to_string(i)), limited);
    EXPECT_EQ(reset(code()), limited); // even a good code waits
    // Another account is not held back.
    EXPECT_EQ(reset(code(now() - 60, deviceId(), "baraka@afya.ke"), "baraka@afya.ke"), "(accepted)");

    // Fifteen minutes after the refusals they no longer count; an accepted
    // code clears the count, so four more refusals still leave room.
    setNow(QStringLiteral("2026-03-10 09:45:01"));
    // Two rounds of four refusals make eight, more than the limit, so the second round passes only
    // if the accepted code between them cleared the count.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < ResetCodes::kMaxFailures - 1; ++i) EXPECT_NE(reset("wrong"), limited);
        EXPECT_EQ(reset(code()), "(accepted)") << round;
    }
}

} // namespace
} // namespace tillora
