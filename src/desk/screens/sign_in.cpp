#include "desk/screens/sign_in.h"

#include "desk/session/keys_ahead.h"
#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/screens/auth_frame.h"
#include "desk/screens/offline_forgot_password.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tillora {

DeskSignIn::DeskSignIn(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("signin"));
    // A computer without any account opens on creating one.
    creating = !DeskState::instance().anyAccount();
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    heading = auth::headingLabel(QString(), form);
    column->addWidget(heading);
    column->addSpacing(6);
    subtitle = auth::subtitleLabel(QString(), form);
    column->addWidget(subtitle);
    column->addSpacing(28);

    // The first field of the form takes the focus: the name when creating.
    name = field(TLT("Your name"), {.autofocus = creating}, form);
    auth::leadingIcon(name->lineEdit(), DeskIcon::person);
    name->hide();
    column->addWidget(name);

    email = field(TLT("Email"), {.autofocus = !creating}, form);
    auth::leadingIcon(email->lineEdit(), DeskIcon::mail);
    email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(email);

    password = field(TLT("Password"), {.obscure = true}, form);
    QLineEdit* secret = password->lineEdit();
    auth::leadingIcon(secret, DeskIcon::lock);
    secret->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    eye = secret->addAction(deskIcon(DeskIcon::eye, deskColors().muted, 18), QLineEdit::TrailingPosition);
    eye->setToolTip(tlCaption(this, TLT("Show password")));
    connect(eye, &QAction::triggered, this, [this] { setPasswordShown(!passwordShown); });
    connect(secret, &QLineEdit::returnPressed, this, &DeskSignIn::submit);
    column->addWidget(password);

    error = auth::errorLabel(form);
    column->addWidget(error);
    column->addSpacing(14);

    button = auth::mainButton(QString(), form);
    connect(button, &QPushButton::clicked, this, &DeskSignIn::submit);
    column->addWidget(button);
    column->addSpacing(10);

    auto* links = new QHBoxLayout();
    links->setContentsMargins(0, 0, 0, 0);
    switcher = auth::link(QString(), form);
    connect(switcher, &QPushButton::clicked, this, [this] { setCreateMode(!creating); });
    links->addWidget(switcher);
    links->addStretch(1);
    forgot = auth::link(QString(), form);
    connect(forgot, &QPushButton::clicked, this, &DeskSignIn::openReset);
    links->addWidget(forgot);
    column->addLayout(links);

    column->addSpacing(18);
    auto* divider = new QFrame(form);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(deskColors().border)));
    column->addWidget(divider);
    column->addSpacing(14);
    device = plainLabel(QString(), deskMuted().font, deskMuted().color, form);
    device->setAlignment(Qt::AlignCenter);
    device->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(device);
    column->addSpacing(10);
    // Each name in its own language, so a person finds theirs whatever is on show.
    languages = new DeskSegmented(
        {TLT("English"), QStringLiteral("Kiswahili")}, isSwahiliCode(DeskState::instance().locale()) ? 1 : 0,
        [this](int i) {
            DeskState::instance().chooseSignInLocale(i == 1 ? QStringLiteral("sw") : QStringLiteral("en"));
            refresh();
        },
        form);
    languages->setObjectName(QStringLiteral("signInLanguage"));
    column->addWidget(languages, 0, Qt::AlignHCenter);

    authFrame = new AuthFrame(form, this);
    pages = new QStackedLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(authFrame);

    // The tab order follows the form, the name first when it is shown.
    setTabOrder(name->lineEdit(), email->lineEdit());
    setTabOrder(email->lineEdit(), secret);
    setTabOrder(secret, button);
    refresh();
}

void DeskSignIn::refresh() {
    const auto shown = [this](const QString& text) { return tlCaption(this, text); };
    heading->setText(shown(creating ? TLT("Create your account") : TLT("Welcome back")));
    subtitle->setText(shown(creating ? TLT("Then set up your pharmacy.") : TLT("Sign in to your pharmacy")));
    name->setVisible(creating);
    password->setLabel(creating ? TLT("Password (at least 6 characters)") : TLT("Password"));
    forgot->setText(shown(TLT("Forgot password?")));
    device->setText(shown(TLT("Device ID: %1")).arg(DeskState::instance().deviceId()));
    eye->setToolTip(shown(passwordShown ? TLT("Hide password") : TLT("Show password")));
    switcher->setText(shown(creating ? TLT("I already have an account") : TLT("Create a new account")));
    forgot->setVisible(!creating);
    if (working)
        button->setText(shown(TLT("Please wait…")));
    else
        button->setText(shown(creating ? TLT("Create account") : TLT("Sign in")));
    button->setEnabled(!working);
}

QString DeskSignIn::passwordCaption() const {
    const auto* label = password->findChild<QLabel*>(QStringLiteral("fieldLabel"));
    return label ? label->text() : QString();
}

void DeskSignIn::setCreateMode(bool create) {
    if (creating == create) return;
    creating = create;
    // A refusal belongs to the mode it was given in.
    auth::setError(error, QString());
    refresh();
    // The name takes the focus when it appears; the e-mail when it goes.
    (creating ? name->lineEdit() : email->lineEdit())->setFocus(Qt::OtherFocusReason);
}

void DeskSignIn::setPasswordShown(bool shown) {
    passwordShown = shown;
    password->lineEdit()->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    eye->setIcon(deskIcon(shown ? DeskIcon::eyeOff : DeskIcon::eye, deskColors().muted, 18));
    eye->setToolTip(tlCaption(this, shown ? TLT("Hide password") : TLT("Show password")));
}

void DeskSignIn::setBusy(bool on) {
    working = on;
    refresh();
    auth::paintNow(button);
}

void DeskSignIn::submit() {
    // Once signed in (or the account made) this screen is on its way out: the
    // root view puts the next one in its place on the next turn of the event
    // loop, and an Enter typed meanwhile signs in no second time.
    if (working || DeskState::instance().stage() != DeskStage::signedOut) return;
    // A successful call changes the stage, and the root view takes this
    // screen away (later, not during this call); the pointer tells whether
    // it is still here at the end.
    QPointer<DeskSignIn> self(this);
    auth::setError(error, QString());
    setBusy(true);
    // The password's key is derived on a worker while the form waits; the
    // sign-in or sign-up itself then takes an instant.
    if (!creating || !name->text().trimmed().isEmpty())
        deskDerivePasswordAhead(creating ? DeskPasswordAhead::hashOf(password->text())
                                         : DeskPasswordAhead::checkByEmail(password->text(), email->text()));
    if (!self) return;
    const QString failure = auth::failureOf([&] {
        if (creating) {
            if (name->text().trimmed().isEmpty()) throw UserError(TLT("Please type your name."));
            DeskState::instance().signUp(name->text(), email->text(), password->text());
        } else {
            DeskState::instance().signIn(email->text(), password->text());
        }
    });
    if (!self) return;
    auth::setError(error, failure);
    // Until it goes, the screen keeps reading "Please wait…" (the picture the
    // cross-fade takes of it too).
    if (failure.isEmpty() && DeskState::instance().stage() != DeskStage::signedOut) {
        working = false;
        return;
    }
    setBusy(false);
}

void DeskSignIn::openReset() {
    if (reset) return;
    reset = new OfflineForgotPassword([this] { closeReset(); }, this);
    pages->addWidget(reset);
    pages->setCurrentWidget(reset);
}

void DeskSignIn::closeReset() {
    if (!reset) return;
    pages->setCurrentWidget(authFrame);
    pages->removeWidget(reset);
    reset->hide();
    // The page may be closing from inside its own button's handler.
    reset->deleteLater();
    reset = nullptr;
}

} // namespace tillora
