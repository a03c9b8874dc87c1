/*
 * Collects the new pharmacy's name, phone, location and opening cash and hands them to DeskState
 * as named form fields. submit() checks the name and parses the cash first, so a refusal there
 * leaves the form editable without ever going busy. Only then does it lock the button, run the
 * setup and show a failure in the error label. The class opens no other screen itself; if it still
 * exists after the call, it simply becomes usable again.
 */
#include "desk/screens/setup.h"

#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/ui.h"
#include "desk/screens/auth_frame.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

DeskSetup::DeskSetup(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setup"));
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(tlKept(auth::headingLabel(QString(), form), TLT("Set up your pharmacy")));
    column->addSpacing(6);
    column->addWidget(tlKept(auth::subtitleLabel(QString(), form),
                             TLT("We load the full Kenyan medicine list into your stock. Add prices and quantities "
                                 "as you buy.")));
    column->addSpacing(28);

    name = field(TLT("Pharmacy name"), {.autofocus = true}, form);
    auth::leadingIcon(name->lineEdit(), DeskIcon::shop);
    column->addWidget(name);
    phone = field(TLT("Phone number"), {}, form);
    column->addWidget(phone);
    location = field(TLT("Location, e.g. Moi Avenue, Nairobi"), {}, form);
    column->addWidget(location);
    cash = field(TLT("Cash in the drawer today (KSh)"), {}, form);
    // Prefilled so that a pharmacy starting with an empty drawer can finish without touching this
    // field.
    cash->setText(QStringLiteral("0"));
    // Enter in the last field finishes, as the button does.
    connect(cash->lineEdit(), &QLineEdit::returnPressed, this, &DeskSetup::submit);
    column->addWidget(cash);

    error = auth::errorLabel(form);
    column->addWidget(error);
    column->addSpacing(14);

    button = auth::mainButton(tlCaption(this, TLT("Finish setup")), form);
    connect(button, &QPushButton::clicked, this, &DeskSetup::submit);
    column->addWidget(button);
    column->addSpacing(10);

    other = tlKept(auth::link(QString(), form), TLT("Use a different account"));
    // Exceptions are caught here because they must not pass through Qt's event loop. The lambda
    // captures nothing, so it touches no member even if signing out removes this screen.
    connect(other, &QPushButton::clicked, this, [] {
        try {
            DeskState::instance().signOut();
        } catch (const std::exception& e) {
            // Signing out is local and does not fail; should it ever, the screen stays.
            qWarning("Signing out failed: %s", e.what());
        }
    });
    column->addWidget(other, 0, Qt::AlignHCenter);

    authFrame = new AuthFrame(form, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(authFrame);
}

// The idle caption repeats the one given in the constructor; change both together.
void DeskSetup::setBusy(bool on) {
    working = on;
    button->setText(tlCaption(this, on ? TLT("Loading 3,500+ medicines…") : TLT("Finish setup")));
    button->setEnabled(!on);
    // Creating the pharmacy loads the medicine list and takes seconds: the
    // label must show before the call starts.
    auth::paintNow(button);
}

void DeskSetup::submit() {
    // Enter in the cash field also lands here, and a disabled button does not stop that, so the
    // flag has to.
    if (working) return;
    // Trimmed before the test, so a name of blanks alone counts as empty.
    const QString company = name->text().trimmed();
    if (company.isEmpty()) {
        auth::setError(error, TLT("Please type the pharmacy name."));
        return;
    }
    // The cash as a number ("10,000" is ten thousand); other text is refused
    // here, since the store would read it as 0 without a word.
    QString opening = QStringLiteral("0");
    // No amount leaves the "0" above in place. Format 'f' avoids exponents and separators:
    // "10,000" is sent as "10000", never "1e+04", and 12.5 as "12.5". Text that is no number
    // throws, and the message is shown before anything is sent.
    try {
        if (const auto amount = cash->optionalNumber())
            opening = QString::number(*amount, 'f', QLocale::FloatingPointShortest);
    } catch (const UserError& e) {
        auth::setError(error, e.message());
        return;
    }
    // Setup may end with this screen destroyed; the pointer is then null and the lines after the
    // call are skipped.
    QPointer<DeskSetup> self(this);
    auth::setError(error, QString());
    setBusy(true);
    // Values are copied out of the widgets before the call, so the setup works on plain strings
    // and not on live fields. The category is a constant with no field in the form.
    const FormFields fields = {
        {"companyName", company.toStdString()},
        {"phoneNumber", phone->text().trimmed().toStdString()},
        {"address", location->text().trimmed().toStdString()},
        {"business_category_id", "1"},
        {"shopOpeningBalance", opening.toStdString()},
    };
    // The lambda borrows `fields` by reference, which holds because it runs within this statement.
    // Its failure comes back as text for the error label instead of as an exception.
    const QString failure = auth::failureOf([&] { DeskState::instance().setupPharmacy(fields); });
    if (!self) return;
    auth::setError(error, failure);
    setBusy(false);
}

} // namespace tillora
