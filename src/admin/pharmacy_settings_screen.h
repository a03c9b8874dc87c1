#pragma once

#include "desk/screen.h"
#include "desk/kit/print.h"
#include "desk/printing/print_settings.h"
#include "store/json.h"

#include <functional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;

namespace tillora {

class DeskField;
class DeskPage;
class DeskSegmented;
class ToggleSwitch;

// A VAT rate as typed in the add dialog: a number from 0 to 100 ("16",
// "7.5", blanks around ignored); FormatError otherwise. A rate of letters
// must never be stored as 0: medicines would then go to KRA as taxed at 0.
double vatRateOf(const QString& typed);

// Pharmacy Settings (owners): the details printed on receipts, the receipt
// paper, printer and texts with a test print, the till's payment methods and
// the VAT rates medicines can carry, and the language of the pharmacy tools.
//
// The details and printing controls live as long as the page. A reread (the
// data tick of a write anywhere) leaves them alone, so what is typed, the
// keyboard focus and a selection survive it; the two lists are read again on
// each one and built again only when the store's answer changed.
//
// Parts by object name: "settingsName", "settingsPhone", "settingsLocation",
// "settingsSaveDetails", "settingsProfile", "settingsLanguage",
// "settingsPaper", "settingsPrinter", "settingsAutoPrint", "settingsLogoText",
// "settingsThanks", "settingsSavePrint", "settingsTestPrint",
// "settingsAddMethod", "settingsMethod" (one switch per method),
// "settingsAddRate", "settingsRate" (one row per rate).
class PharmacySettingsScreen : public DeskScreen {
    Q_OBJECT
public:
    // `profilePage` builds the regulatory details page ("KRA PIN, PPB
    // licence, pharmacist"); without it that button is shown disabled.
    explicit PharmacySettingsScreen(std::function<QWidget*()> profilePage = {}, QWidget* parent = nullptr);

    const PrintSettings& editedPrint() const { return edited; }
    // The system's printers as listed on a worker; empty until the list has
    // landed (listingPrinters() false).
    const std::vector<DeskPrinter>& printers() const { return printerList; }
    bool listingPrinters() const { return listing; }
    const std::vector<Json>& paymentMethods() const { return methods; }
    const std::vector<Json>& vatRates() const { return rates; }

    void saveDetails();
    void savePrint();
    void testPrint();
    // The add dialog of payment methods ("VAT rates": `rate` true).
    void addNamed(bool rate);
    // Switches a payment method on or off; whether the store took it.
    bool switchMethod(const Json& method, bool on);

protected:
    void load() override;
    void render() override;

private:
    void buildForms();
    // The details form: name, phone and location with their buttons, then
    // the desk's choices (the tools' language, what follows a Z report).
    void buildDetailsForm();
    void addDeskChoices(QVBoxLayout* details);
    // The printing form: paper, printer, switches and the thank-you text,
    // then its buttons and the driver hint.
    void buildPrintForm();
    void addPrintButtons(QVBoxLayout* print);
    void fillPrinters();
    // The printer list's texts in the desk's language.
    void showPrinters();
    QWidget* methodsPanel();
    QWidget* ratesPanel();
    void replaceLists();
    static void retire(QWidget* old);

    std::function<QWidget*()> profile;
    bool first = true;
    PrintSettings edited;
    std::vector<DeskPrinter> printerList;
    bool listing = false;
    bool printersLanded = false;
    std::vector<Json> methods;
    std::vector<Json> rates;

    // Set by a reread's answer for the render that follows it.
    bool listsOnly = false;
    bool listsChanged = false;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QHBoxLayout* listsRow = nullptr;
    QWidget* methodsBox = nullptr;
    QWidget* ratesBox = nullptr;
    // Kept across rebuilds.
    QWidget* detailsForm = nullptr;
    QWidget* printForm = nullptr;
    DeskField* nameField = nullptr;
    DeskField* phoneField = nullptr;
    DeskField* locationField = nullptr;
    DeskField* thanksField = nullptr;
    DeskSegmented* language = nullptr;
    // What a sale after the day's Z report does.
    DeskSegmented* afterZ = nullptr;
    DeskSegmented* paper = nullptr;
    QComboBox* printer = nullptr;
    ToggleSwitch* autoPrint = nullptr;
    ToggleSwitch* logoText = nullptr;
    QList<QWidget*> hints;
};

} // namespace tillora
