#pragma once

// The M-Pesa link: an STK push that asks the customer's phone for the PIN,
// and the query whether it was paid, on Safaricom's Daraja service through
// the shared network client. Every accepted push is kept in mpesa_stk.

#include "admin/net_client.h"
#include "desk/selling/mpesa.h"
#include "store/json.h"

#include <QString>

#include <optional>

namespace tillora {

// The M-Pesa settings of the signed-in business (the settings section
// "mpesa"), read fresh for every operation. The consumer secret and the
// passkey are kept sealed by the secret layer and opened only to build a
// request.
class MpesaConfig {
public:
    static constexpr const char* kSandboxBase = "https://sandbox.safaricom.co.ke";
    static constexpr const char* kLiveBase = "https://api.safaricom.co.ke";
    static constexpr const char* kDefaultCallback = "https://quorvel.co.ke/api/mpesa/callback";

    explicit MpesaConfig(Json section = Json::object());
    static MpesaConfig load();
    // Stores the section for the signed-in business; a secret or passkey
    // typed in clear is sealed first (refused when it cannot be, so neither
    // is ever stored in clear).
    static void save(Json section);

    bool enabled() const;
    bool isTill() const;
    bool live() const;
    QString key() const;
    QString secret() const { return secretValue; }
    QString shortcode() const;
    QString till() const;
    QString passkey() const { return passkeyValue; }
    QString callback() const;
    QString base() const;
    bool ready() const;

private:
    QString text(const char* name) const;
    QString opened(const char* name);

    Json section;
    QString secretValue;
    QString passkeyValue;
};

// The link itself, installed for the till by the program's start-up.
class Mpesa final : public DeskMpesa {
public:
    // What tests change: the service address instead of the two fixed ones,
    // and the time limits (the real ones by default).
    struct Options {
        std::optional<QString> base;
        int connectMs = 15000;
        int tokenMs = 20000;
        int pushMs = 30000;
        int queryMs = 20000;
    };

    static Mpesa& instance();
    static void setOptionsForTests(std::optional<Options> options);
    // Whether the real options (addresses and time limits) are used.
    static bool production();

    bool ready() const override;
    void push(const QString& phone, const QString& reference, double amount, QObject* context, Accepted accepted,
              Refused refused) const override;
    void query(const QString& checkout, QObject* context, Answered answered) const override;

    // The whole shillings a push asks for: the amount rounded up.
    static double asked(double amount);
    // A Kenyan mobile number in one of its usual forms (07.., 01.., 254..,
    // +254.., with blanks or dashes): its "254" form; none otherwise.
    static std::optional<QString> mobile(const QString& phone);
    // The current local time as "yyyyMMddHHmmss".
    static QString now14();

private:
    static Options options();
};

} // namespace tillora
