/*
 * Builds the password reset form and posts its email, code and new password to the store, showing
 * the reply as a toast. The constructor stacks a support card and the fields inside a page frame
 * whose back arrow runs the owner's callback. The button leads to submit(), which marks the form
 * busy, prepares the password's key, sends the request and frees the form again. The HTTP status
 * alone decides the outcome: 200 runs the callback, while another status or a thrown exception
 * leaves the page open with the fields as typed.
 */
#include "desk/screens/offline_forgot_password.h"

#include "desk/product/maker_contact.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/session/keys_ahead.h"
#include "platform/device_id.h"
#include "store/api.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// Hands the ID label back through `deviceLabel`, because the page keeps it as a member. The labels
// are children of `inside` and live as long as it does.
QWidget* supportCard(QLabel*& deviceLabel, QWidget* parent) {
    auto* inside = new QWidget();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const DeskColors& c = deskColors();
    QLabel* lead = plainLabel(tlCaption(parent, TLT("Your data stays on this computer, so reset codes come from Quorvel.")),
                              deskFont(15, 700), c.ink, inside);
    lead->setWordWrap(true);
    column->addWidget(lead);
    QLabel* call = plainLabel(tlCaption(parent, TLT("Call or WhatsApp %1 and quote this Device ID:"))
                                  .arg(QString::fromUtf8(kMakerSupportNumber)),
                              deskFont(13.5), c.muted, inside);
    call->setWordWrap(true);
    column->addWidget(call);
    // Asked once, when the page opens.
    deviceLabel = plainLabel(deviceId(), deskFont(24, 700), c.accent, inside);
    deviceLabel->setObjectName(QStringLiteral("resetDeviceId"));
    // Selectable by mouse and keyboard, so the ID can be copied instead of read out.
    deviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    deviceLabel->setCursor(Qt::IBeamCursor);
    column->addWidget(deviceLabel);
    return new TlCard(inside, {}, QMargins(16, 16, 16, 16), QMargins(0, 0, 0, 16), parent);
}

} // namespace

// The member `close` hides QWidget::close() in this class, so `close()` here runs the owner's
// callback and not Qt's slot. It may be empty, hence the test before each call.
OfflineForgotPassword::OfflineForgotPassword(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), close(std::move(onClose)) {
    setObjectName(QStringLiteral("offlineReset"));
    // The page lays its body out at the top at the body's own height; the
    // form is short enough for the smallest window, so it needs no scrolling.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(supportCard(device, body));

    email = field(TLT("Account email"), {.autofocus = true}, body);
    // Hints steer on-screen keyboards and check nothing; submit() sends whatever text stands here,
    // trimmed.
    email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(email);
    // A long pasted code stays visible on up to three lines.
    code = field(TLT("Reset code from Quorvel"), {.lines = 3}, body);
    column->addWidget(code);
    password = field(TLT("New password (at least 6 characters)"), {.obscure = true}, body);
    // This call replaces the whole set of hints, so every one the password needs is named here.
    password->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    column->addWidget(password);
    column->addSpacing(6);
    // setBusy(false) puts this same caption back, so the two texts must change together.
    button = new TlButton(QStringLiteral("Reset Password"), [this] { submit(); }, std::nullopt, std::nullopt, body);
    column->addWidget(button);

    frame = tlPage(QStringLiteral("Reset Password"), body, {}, nullptr, nullptr, this);
    frame->setOnBack([this] {
        if (close) close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setAutoFillBackground(true);
}

// Goes in pairs around the work in submit(). The repaint is immediate because an ordinary update
// waits for the event loop, and submit() does not return there until the reply is in.
void OfflineForgotPassword::setBusy(bool on) {
    working = on;
    button->setText(tlCaption(this, on ? TLT("Please wait") : QStringLiteral("Reset Password")));
    button->setEnabled(!on);
    if (button->isVisible()) button->repaint();
}

void OfflineForgotPassword::submit() {
    if (working) return;
    // Becomes null if the page is destroyed while the request runs; the test after the request
    // then keeps setBusy(), the toast and the callback off a dead object.
    QPointer<OfflineForgotPassword> self(this);
    setBusy(true);
    deskDerivePasswordAhead(DeskPasswordAhead::hashOf(password->text()));
    // A form to the store's open route, without the bearer header: the
    // person resetting is not signed in.
    HttpRequest request;
    request.method = "POST";
    request.url = Api::u(QStringLiteral("offline-reset"));
    request.headers = {{"Accept", "application/json"}};
    request.multipart = true;
    // Blanks around a pasted email or code are dropped, but the password goes as typed: " abc123"
    // keeps its leading blank, matching the text given to the key derivation above.
    request.fields = {{"email", email->text().trimmed().toStdString()},
                      {"code", code->text().trimmed().toStdString()},
                      {"password", password->text().toStdString()}};
    // Stays 0 when send() throws, which counts as a refusal below: red toast, page still open.
    int status = 0;
    QString message;
    try {
        const HttpResponse answer = Api::client().send(request);
        status = answer.status;
        // With exceptions switched off, a body that is not JSON gives a discarded value, which is
        // no object, so `message` stays empty and the status still decides.
        const Json body = Json::parse(answer.body.toStdString(), nullptr, false);
        if (body.is_object()) {
            auto it = body.find("message");
            if (it != body.end() && !it->is_null()) message = QString::fromStdString(asText(*it));
        }
    } catch (const UserError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    if (!self) return;
    setBusy(false);
    tlToast(this, message, status != 200);
    // Kept last, as the owner may destroy the page inside the callback and no member is used
    // afterwards.
    if (status == 200 && close) close();
}

} // namespace tillora
