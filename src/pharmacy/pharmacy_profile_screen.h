#pragma once

#include "desk/screen.h"
#include "pharmacy/vat_data.h"

class QVBoxLayout;

namespace tillora {

class DeskField;
class DeskPage;

// "Pharmacy Info": the KRA PIN, the PPB premises licence, the pharmacist in
// charge and their registration number. Saving sends the PIN and the
// regulatory note to the business row (so the receipts print them) and keeps
// the regulator details in the key-value table. The fields take what is
// stored when the page first reads; after that they belong to the user.
//
// Parts by object name: "profileKraPin", "profileLicence",
// "profileSuperintendent", "profileRegistration", "profileSave".
class PharmacyProfileScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PharmacyProfileScreen(QWidget* parent = nullptr);

    PharmacyProfile typed() const;
    // The "Save" button: asks before saving a KRA PIN of the wrong shape;
    // whether it saved.
    bool save();

protected:
    void load() override;
    void render() override;

private:
    int64_t businessId = 0;
    bool filled = false;
    PharmacyProfile stored;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QWidget* form = nullptr;
    DeskField* pin = nullptr;
    DeskField* licence = nullptr;
    DeskField* superintendent = nullptr;
    DeskField* registration = nullptr;
};

} // namespace tillora
