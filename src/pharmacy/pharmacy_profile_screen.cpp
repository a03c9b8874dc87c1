/*
 * Shows one form of four text fields and writes it back on request. The constructor builds the
 * form once; load() reads the stored profile on a worker, and render() copies it into the fields
 * the first time, then seats the same form in a newly built page. save() takes its values from the
 * fields through typed(), not from the loaded copy, and asks the desk to reload the business once
 * the write has succeeded.
 */
#include "pharmacy/pharmacy_profile_screen.h"

#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "pharmacy/tool_page.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace tillora {

PharmacyProfileScreen::PharmacyProfileScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("pharmacyProfileScreen"));
    holder = setContentColumn();

    // The form lives as long as the screen, so what is typed survives a
    // theme change or a reload.
    form = new QWidget(content());
    auto* lines = new QVBoxLayout(form);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    // The field pointer is taken by reference, so each call below fills the member that typed()
    // and render() use later.
    auto add = [&](DeskField*& f, const char* label, const char* name) {
        f = new DeskField(tlCaption(form, QString::fromUtf8(label)), {}, form);
        f->setObjectName(QString::fromUtf8(name));
        lines->addWidget(f);
    };
    add(pin, "KRA PIN", "profileKraPin");
    add(licence, QT_TRID_NOOP("PPB premises licence number"), "profileLicence");
    add(superintendent, QT_TRID_NOOP("Superintendent / pharmacist in charge"), "profileSuperintendent");
    add(registration, QT_TRID_NOOP("Registration number"), "profileRegistration");
    // The PIN is written in capitals as it is typed.
    QLineEdit* pinLine = pin->lineEdit();
    // textEdited fires for the user's typing but not for setText(), so the correction below does
    // not call this handler again.
    connect(pinLine, &QLineEdit::textEdited, pinLine, [pinLine](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText() moves the cursor to the end. Without putting it back, a letter typed in the
        // middle of the PIN would throw the user to its end.
        const int at = pinLine->cursorPosition();
        pinLine->setText(upper);
        pinLine->setCursorPosition(at);
    });
    auto* saveButton = new TlButton(TLT("Save"), guarded([this] { save(); }), DeskIcon::check, std::nullopt, form);
    saveButton->setObjectName(QStringLiteral("profileSave"));
    lines->addWidget(saveButton);
    form->hide();
}

// The values are matched by position, so their order has to follow the members of PharmacyProfile.
PharmacyProfile PharmacyProfileScreen::typed() const {
    return {pin->text(), licence->text(), superintendent->text(), registration->text()};
}

void PharmacyProfileScreen::load() {
    const TlSession session = signedIn();
    // The worker's function captures a copy of the id and no pointer to the screen, so it reads no
    // member from the other thread.
    businessId = session.businessId;
    // The KRA PIN and the PPB record: read on a worker.
    const int64_t business = businessId;
    loadOnWorker<PharmacyProfile>([business](Db& db) { return loadPharmacyProfile(db, business); },
                                  [this](PharmacyProfile read) { stored = std::move(read); });
}

void PharmacyProfileScreen::render() {
    if (!filled) {
        filled = true;
        pin->setText(stored.kraPin);
        licence->setText(stored.licence);
        superintendent->setText(stored.superintendent);
        registration->setText(stored.registration);
    }
    // The form is moved out of the old page's card before that page is swapped, so it does not
    // depend on the old page any longer.
    form->hide();
    form->setParent(content());
    TlColumnPage next = tlColumnPage(TLT("Pharmacy Info"));
    next.column->addWidget(new TlCard(form));
    next.column->addStretch(1);
    form->show();
    deskSwapPage(holder, page, next.page);
}

bool PharmacyProfileScreen::save() {
    const TlSession session = signedIn();
    const PharmacyProfile p = typed();
    // The question comes up only for a PIN of an unexpected shape; declining it returns before
    // anything is written.
    if (!kraPinLooksRight(p.kraPin) &&
        !deskConfirm(this, TLT("Check the KRA PIN"),
                     tlCaption(this, TLT("%1 does not look like a KRA PIN: a letter, nine digits and a letter, "
                                    "such as P051234567X. Receipts will print it as typed."))
                         .arg(kraPinOf(p.kraPin)),
                     TLT("Save anyway")))
        return false;
    try {
        savePharmacyProfile(*session.db, session.businessId, p);
    } catch (const std::exception&) {
        tlToast(this, TLT("Could not save."), true);
        return false;
    }
    // The receipts and the dispensing label read the business afresh.
    DeskState::instance().reloadBusiness();
    tlToast(this, TLT("Saved. These details now appear on your receipts."));
    return true;
}

} // namespace tillora
