// The bodies of the Online Services page's five panels.
#include "admin/etims_config.h"
#include "admin/backup/online_backup.h"
#include "admin/online_services_screen.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/db.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A panel body's lines: no margin, 10 apart.
QVBoxLayout* bodyLines(QWidget* body) {
    // Giving the layout its widget installs it there, so the rows added later become children of
    // the body and go when it goes.
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    return lines;
}

// Reads the settings that have no text field: "cmcKey", "type" and "env". Missing and null both
// read as empty, which the callers treat as not set.
QString text(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? QString() : textOf(*it);
}

} // namespace

// The body is made without a parent. panel() either takes it into its card or deletes it when the
// section is switched off, so the caller must hand it over and keep no pointer to its widgets.
QWidget* OnlineServicesScreen::etimsBody() {
    const QString name = QStringLiteral("etims");
    auto* body = new QWidget();
    QVBoxLayout* lines = bodyLines(body);
    // field() also records the starting text in `typed`, so building a row is what makes its
    // fields known to the screen's later reads.
    lines->addWidget(fieldRow({field(name, QStringLiteral("e_tin"), body), field(name, QStringLiteral("e_bhf"), body),
                               field(name, QStringLiteral("e_serial"), body)},
                              body));
    lines->addWidget(fieldRow({field(name, QStringLiteral("e_url"), body), field(name, QStringLiteral("e_cls"), body)}, body));
    // The stored "cmcKey" alone decides the state shown. The line therefore turns green only after
    // the section has been read again, which the reload at the end of initialiseDevice() brings
    // about.
    const bool initialised = !text(section(name), "cmcKey").isEmpty();
    const QString state = initialised ? TLT("Device initialised. CMC key saved.")
                                      : TLT("Not initialised yet. Save, then press Initialise device.");
    QLabel* status = plainLabel(tlCaption(this, state),
                                deskFont(13, 600), initialised ? hue::green : hue::amber, body);
    status->setObjectName(QStringLiteral("onlineEtimsStatus"));
    status->setWordWrap(true);
    lines->addWidget(status);
    // Made without a parent because saveRow() moves it into its own line, beside the Save button.
    auto* initialise = new QPushButton(tlCaption(this, TLT("Initialise device")));
    initialise->setObjectName(QStringLiteral("onlineInitialise"));
    initialise->setCursor(Qt::PointingHandCursor);
    // initialiseDevice() saves the section first, so the user need not press Save before this
    // button for the typed values to count.
    connect(initialise, &QPushButton::clicked, this, guarded([this] { initialiseDevice(); }));
    lines->addWidget(saveRow(name, body, initialise));
    lines->addWidget(tlHint(TLT("You need KRA eTIMS registration as a VAT-registered business (or a "
                                           "KRA-approved integrator account). Test in the sandbox before switching to "
                                           "production."),
                            body));
    return body;
}

QWidget* OnlineServicesScreen::mpesaBody() {
    const QString name = QStringLiteral("mpesa");
    // A copy, used only to draw the two choices. A click changes the screen's `sections` through
    // setChoice(), not this map.
    const Json map = section(name);
    auto* body = new QWidget();
    QVBoxLayout* lines = bodyLines(body);
    auto* choices = new QHBoxLayout();
    choices->setSpacing(12);
    choices->addWidget(
        plainLabel(tlCaption(this, TLT("Account: ")), deskFont(13.5, 600), deskColors().ink, body));
    // Any value other than "till" selects index 0, so a section with no "type" yet shows Paybill.
    const bool till = text(map, "type") == QLatin1String("till");
    // The index and the stored word are paired by hand: 0 is "paybill", 1 is "till". The order of
    // the captions, the starting index and the callback must change together. The choice is only
    // held in memory until Save is pressed.
    auto* type = new DeskSegmented({QStringLiteral("Paybill"), QStringLiteral("Till (Buy Goods)")}, till ? 1 : 0,
                                   [this](int i) { setChoice(QStringLiteral("type"), i == 1 ? "till" : "paybill"); }, body);
    type->setObjectName(QStringLiteral("onlineMpesaType"));
    choices->addWidget(type);
    // Only the exact word "production" shows Live. A missing or unknown "env" falls to Sandbox, so
    // the live service is never shown as chosen by default.
    const bool live = text(map, "env") == QLatin1String("production");
    auto* env = new DeskSegmented({TLT("Sandbox"), TLT("Live")}, live ? 1 : 0,
                                  [this](int i) { setChoice(QStringLiteral("env"), i == 1 ? "production" : "sandbox"); },
                                  body);
    env->setObjectName(QStringLiteral("onlineMpesaEnv"));
    choices->addWidget(env);
    choices->addStretch(1);
    lines->addLayout(choices);
    lines->addSpacing(4);
    lines->addWidget(fieldRow({field(name, QStringLiteral("m_key"), body), field(name, QStringLiteral("m_secret"), body)}, body));
    lines->addWidget(fieldRow({field(name, QStringLiteral("m_short"), body), field(name, QStringLiteral("m_till"), body),
                               field(name, QStringLiteral("m_pass"), body)},
                              body));
    lines->addWidget(field(name, QStringLiteral("m_cb"), body));
    // No second button here, hence the null. The last text replaces the plain "Saved." toast,
    // since this save asks the user to do something more.
    lines->addWidget(saveRow(name, body, nullptr, TLT("Saved. Reopen the till tab to show the prompt button.")));
    lines->addWidget(tlHint(TLT("Get the consumer key, secret and passkey from Safaricom's developer portal "
                                           "(developer.safaricom.co.ke) after going live with your Paybill or Till."),
                            body));
    return body;
}

// The sender field may stay blank. The row below pairs Save with the test button, and both store
// the three fields through the same save().
QWidget* OnlineServicesScreen::smsBody() {
    const QString name = QStringLiteral("sms");
    auto* body = new QWidget();
    QVBoxLayout* lines = bodyLines(body);
    lines->addWidget(fieldRow({field(name, QStringLiteral("s_user"), body), field(name, QStringLiteral("s_key"), body),
                               field(name, QStringLiteral("s_from"), body)},
                              body));
    auto* test = new QPushButton(tlCaption(this, TLT("Send test SMS to the pharmacy phone")));
    test->setObjectName(QStringLiteral("onlineSmsTest"));
    test->setCursor(Qt::PointingHandCursor);
    // The click goes through sendTestSms(), which stores the typed fields before sending, so the
    // test uses what is on the page rather than an earlier save.
    connect(test, &QPushButton::clicked, this, guarded([this] { sendTestSms(); }));
    lines->addWidget(saveRow(name, body, test));
    return body;
}

QWidget* OnlineServicesScreen::backupBody() {
    const QString name = QLatin1String(OnlineBackupConfig::kSection);
    // Reads the upload results out of the same section as the fields. They are shown as they stood
    // when the section was last read or stored; nothing here updates them while an upload runs.
    const OnlineBackupConfig config(section(name));
    auto* body = new QWidget();
    QVBoxLayout* lines = bodyLines(body);
    lines->addWidget(fieldRow({field(name, QStringLiteral("b_url"), body), field(name, QStringLiteral("b_tok"), body)}, body));
    // Before any upload is recorded both lines are left out. They are tested separately, so a
    // success and a later failure can show together.
    if (!config.last().isEmpty()) {
        // The caption is looked up with its %1 still in place and filled afterwards; filled first,
        // the text would no longer match its translation.
        QLabel* last = tlHint(tlCaption(this, TLT("Last: %1")).arg(config.last()), body);
        last->setObjectName(QStringLiteral("onlineBackupLast"));
        lines->addWidget(last);
    }
    if (!config.lastFailure().isEmpty()) {
        // Failures since the last upload the server took: an old "Uploaded"
        // above must not read as all being well.
        QLabel* failed = plainLabel(tlCaption(this, TLT("Last failure: %1")).arg(config.lastFailure()),
                                    deskFont(12.5, 600), hue::red, body);
        failed->setObjectName(QStringLiteral("onlineBackupFailure"));
        failed->setWordWrap(true);
        lines->addWidget(failed);
    }
    lines->addWidget(saveRow(name, body));
    lines->addWidget(tlHint(TLT("Your server must accept a multipart upload named \"backup\" with a Bearer "
                                           "token. The local backup always happens first."),
                            body));
    return body;
}

QWidget* OnlineServicesScreen::updatesBody() {
    // Must be the same name as the one render() passes to panel() for this body, or the switch and
    // the address field would belong to different sections.
    const QString name = QStringLiteral("updates");
    auto* body = new QWidget();
    QVBoxLayout* lines = bodyLines(body);
    // A single field needs no fieldRow() and goes straight into the column, taking its whole
    // width.
    lines->addWidget(field(name, QStringLiteral("u_url"), body));
    lines->addWidget(saveRow(name, body));
    lines->addWidget(tlHint(TLT("Publish a file like {\"version\": \"1.1.0\", \"url\": \"https://…/setup.exe\", "
                                           "\"notes\": \"What is new\"}."),
                            body));
    return body;
}

} // namespace tillora
