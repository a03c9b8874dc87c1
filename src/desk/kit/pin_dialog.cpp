#include "desk/kit/pin_dialog.h"
#include "desk/kit/ui.h"

#include "desk/kit/dialog.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/swahili.h"
#include "store/translatable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace tillora {

namespace {

constexpr int kWidth = 380;
constexpr int kPinLength = 6;

} // namespace

QString DeskPinDialogs::waitText(int seconds, const QObject* context) {
    return tlTr(context, TLT("Too many wrong PINs. Try again in %1 seconds.")).arg(seconds);
}

bool DeskPinDialogs::shown(const QObject* context) const {
    if (!context) return false;
    if (const auto* widget = qobject_cast<const QWidget*>(context)) return widget->isVisible();
    return true;
}

namespace {

// The parts of the manager PIN dialog's body that the question works with.
struct PinDialogParts {
    QWidget* body = nullptr;
    QLineEdit* pin = nullptr;
    QLabel* error = nullptr;
};

// The hidden PIN field: digits only, at most six.
QLineEdit* pinEntryField(QWidget* body, const QString& fieldLabel) {
    auto* pin = new QLineEdit(body);
    pin->setObjectName(QLatin1String(DeskPinDialogs::kPinField));
    pin->setEchoMode(QLineEdit::Password);
    pin->setMaxLength(kPinLength);
    pin->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), pin));
    deskSetAccessibleName(pin, fieldLabel);
    return pin;
}

// The body: the shield, what is asked and who asks, the PIN field and the red
// line that tells how a try went.
PinDialogParts pinDialogBody(QWidget* parent, const ManagerPinQuestion& question) {
    // The texts read in the language of the window the dialog opens over.
    const auto inLanguage = [parent](const QString& text) { return tlTr(parent, text); };

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* shield = new QLabel(body);
    shield->setObjectName(QStringLiteral("managerPinShield"));
    shield->setPixmap(deskIconPixmap(DeskIcon::shield, hue::amber, 40));
    shield->setFixedSize(40, 40);
    column->addWidget(shield);

    QLabel* text = plainLabel(inLanguage(question.text), body);
    text->setObjectName(QLatin1String(DeskPinDialogs::kText));
    text->setWordWrap(true);
    column->addWidget(text);

    if (!question.askedBy.isEmpty()) {
        const DeskTextStyle muted = deskMuted();
        QLabel* who = plainLabel(inLanguage(TLT("Asked by %1")).arg(question.askedBy), muted.font, muted.color, body);
        who->setObjectName(QLatin1String(DeskPinDialogs::kAskedBy));
        who->setWordWrap(true);
        column->addWidget(who);
    }

    column->addSpacing(4);
    const QString fieldLabel = inLanguage(question.fieldLabel);
    column->addWidget(plainLabel(fieldLabel, deskFont(12.5, 600), deskColors().ink, body));
    QLineEdit* pin = pinEntryField(body, fieldLabel);
    column->addWidget(pin);

    QLabel* error = plainLabel(QString(), deskFont(12.5), hue::red, body);
    error->setObjectName(QLatin1String(DeskPinDialogs::kErrorLine));
    error->setWordWrap(true);
    // Two lines kept for the answer to a try, so the dialog does not grow
    // (or scroll) when a wrong PIN is told.
    error->setMinimumHeight(error->fontMetrics().lineSpacing() * 2);
    error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(error);
    return {body, pin, error};
}

} // namespace

bool DeskPinDialogs::managerPin(const QObject* context, const ManagerPinQuestion& question, const PinAttempt& attempt) {
    QWidget* parent = nullptr;
    if (const auto* widget = qobject_cast<const QWidget*>(context)) parent = const_cast<QWidget*>(widget)->window();
    const PinDialogParts parts = pinDialogBody(parent, question);
    QWidget* body = parts.body;
    QLineEdit* pin = parts.pin;
    QLabel* error = parts.error;

    const auto showError = [error](const QString& message) { error->setText(message); };

    bool approved = false;
    DeskDialogOptions options;
    options.title = question.title;
    options.width = kWidth;
    options.saveLabel = TLT("Approve");
    options.showError = showError;
    const auto save = [&] {
        const QString refusal = attempt(pin->text());
        if (!refusal.isEmpty()) {
            pin->selectAll();
            throw FormatError(refusal);
        }
        approved = true;
    };

    DeskFormDialog dialog(parent, body, save, options);
    dialog.setObjectName(QStringLiteral("managerPinDialog"));

    // The throttle: while a try must wait, Approve is off and the line counts
    // the seconds down; then the last failure shows again.
    QPushButton* approve = dialog.saveButton();
    QString lastError;
    bool waiting = false; // the line shows the wait, not the last failure
    QTimer tick;
    tick.setInterval(1000);
    const auto refresh = [&] {
        if (dialog.saving()) return;
        const int wait = question.secondsToWait ? question.secondsToWait() : 0;
        if (wait > 0) {
            // A refusal that told the wait itself is no failure to show again.
            if (!waiting && !error->text().startsWith(QStringLiteral("Too many"))) lastError = error->text();
            waiting = true;
            showError(waitText(wait, parent));
            approve->setEnabled(false);
            if (!tick.isActive()) tick.start();
            return;
        }
        tick.stop();
        waiting = false;
        if (!approve->isEnabled()) {
            approve->setEnabled(true);
            showError(lastError);
        }
    };
    QObject::connect(&tick, &QTimer::timeout, &dialog, refresh);
    // After the save step has run (connected after the dialog's own handler).
    QObject::connect(approve, &QPushButton::clicked, &dialog, refresh);
    // Enter presses Approve (the dialog's default action), so a try is made
    // once, and not while Approve waits.
    refresh();
    pin->setFocus();
    QTimer::singleShot(0, pin, [p = QPointer<QLineEdit>(pin)] {
        if (p) p->setFocus();
    });

    const int result = DeskModal::exec(dialog);
    return result == QDialog::Accepted && approved;
}

} // namespace tillora
