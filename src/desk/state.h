#pragma once

#include "desk/session/session.h"
#include "store/api.h"
#include "store/json.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tillora {

// Which part of the program the window shows.
enum class DeskStage { loading, signedOut, needsSetup, ready };

// The program-wide state: stage, session, the business row, the Device ID,
// the lock, the data and theme ticks and the language. Screens listen to
// changed(); the ticks have listeners of their own (dataTickChanged,
// themeTickChanged), so a write reloads lists without rebuilding every screen.
class DeskState : public QObject {
    Q_OBJECT
public:
    static DeskState& instance();
    // Tests: a fresh state (stage loading, no session, tick 0).
    static void reset();

    DeskStage stage() const { return stageValue; }
    const std::optional<TlSession>& session() const { return sessionValue; }
    const Json& business() const { return businessRow; }
    const QString& deviceId() const { return device; }
    bool locked() const { return lockedValue; }
    int dataTick() const { return dataTickValue; }
    int themeTick() const { return themeTickValue; }
    // The language on show: the signed-in person's own choice, else the
    // choice made on the sign-in screen while signed out, else the computer's.
    const QString& locale() const { return language; }
    // The computer's language: the default for the sign-in and for people who
    // never chose one.
    const QString& computerLocale() const { return computerLanguage; }

    // Opens the database with the desktop tables, takes the Device ID and the
    // language, and resolves the session from the stored token. A database
    // that cannot be opened raises its UserError and the stage stays loading.
    // The same as openData() followed by startOpened().
    void start();
    // The part of start() that reads and writes the disk: the database opened
    // (its check, migrations and statistics) with the desktop tables made.
    // Touches no widget and no preference, so the start-up runs it on a
    // thread of its own while the splash keeps drawing; raises as start().
    static void openData();
    // The rest of start(), on the UI thread once openData() has run.
    void startOpened();
    // Takes the language from this computer's preferences (startOpened does
    // too): before the database opens, so the splash names its steps in it.
    void readLanguage();
    // ApiException with the route's words when refused; nothing changes then.
    void signIn(const QString& email, const QString& password);
    void signUp(const QString& name, const QString& email, const QString& password);
    void setupPharmacy(const FormFields& fields);
    // Always ends signed out, whatever the route answers.
    void signOut();
    // Removes the stored sign-in token from this computer (a sign-out, a
    // lock, a restore's hand-over): written and synced to the disk on the
    // database writer's thread while the window stays live; gone from the
    // disk once this returns.
    static void dropToken();
    // Re-reads the business row; nothing without a session.
    void reloadBusiness();
    // Whether this computer holds any account; true while no database is
    // open, so the sign-in form then opens as usual.
    bool anyAccount() const;
    // The business's "companyName", or "Your pharmacy" when it has none.
    QString pharmacyName() const;
    // After every committed write: raises the data tick only.
    void touch();
    // The computer's language (the pharmacy settings' choice).
    void setLocale(const QString& language);
    // The signed-in person's own language, kept with their account; raises
    // the route's refusal, and nothing changes then.
    void setOwnLocale(const QString& language);
    // The language chosen on the sign-in screen: shown at once, and kept with
    // the account of whoever signs in next.
    void chooseSignInLocale(const QString& language);
    void setDark(bool dark);

    // Covers the window. The token in use ends here, so closing and reopening
    // the program cannot get past the lock; unlock signs in again.
    void lock();
    // Signs the locked user in again with their password; raises the route's
    // refusal (or UserError) and stays locked when it fails.
    void unlock(const QString& password);

signals:
    void changed();
    void dataTickChanged(int tick);
    void themeTickChanged(int tick);

private:
    DeskState() = default;
    void resume();
    void loadBusiness();
    void keepToken(const QString& token);
    void notify() { emit changed(); }
    // Keeps the sign-in screen's language choice with the account just signed in to.
    void keepSignInLanguage();
    // Works out the language on show from the three choices and shows it.
    void settleLanguage();

    DeskStage stageValue = DeskStage::loading;
    std::optional<TlSession> sessionValue;
    Json businessRow = Json::object();
    QString device;
    bool lockedValue = false;
    int dataTickValue = 0;
    int themeTickValue = 0;
    QString language = QStringLiteral("en");
    QString computerLanguage = QStringLiteral("en");
    QString signInLanguage;
};

// The signed-in session with its database: the one way every screen and
// helper reaches it. signedIn() raises UserError "Not signed in" when there is
// none; signedInOrNone() answers nullptr instead, for work that quietly skips.
const TlSession& signedIn();
const TlSession* signedInOrNone();

// The program-wide dark-palette flag that the theme and every view reading
// colours directly use. readDeskDark() takes it from the preference
// "desk_dark" (on when missing) before the first screen is built;
// DeskState::setDark changes it.
bool deskDark();
void readDeskDark();

} // namespace tillora
