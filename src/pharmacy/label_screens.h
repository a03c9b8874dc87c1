#pragma once

#include "desk/screen.h"
#include "pharmacy/pharmacy_labels.h"
#include "store/json.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class DeskField;
class ToggleSwitch;
class DeskPage;

// "Dosage Labels": a dose instruction composed from pick lists, previewed
// and printed in English, Kiswahili or both, as a 76 x 50 mm sticker or in
// large print on an A6 page. Stores nothing; starts afresh each time.
//
// Parts by object name: "doseLabelMedicine", "doseLabelPatient",
// "doseLabelQuantity", "doseLabelDose", "doseLabelUnit", "doseLabelTimes",
// "doseLabelFood", "doseLabelDays", "doseLabelLanguage", "doseLabelWarning"
// (checkable chips, property "key"), "doseLabelLarge", "doseLabelPrint",
// "doseLabelPreview" (its lines "previewLine").
class DosageLabelScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DosageLabelScreen(QWidget* parent = nullptr);
    // A form on what is typed: a committed write changes nothing on it.
    bool followsData() const override { return false; }

    // The label as it would print now.
    DosageLabelInput input() const;
    void choose(const Json& product);
    void setWarning(const QString& key, bool on);
    bool print();

protected:
    // A form on what is typed and picked: nothing is read to show it.
    void load() override { readsNoData(); }
    void render() override;

private:
    // What the page's colours and captions were made for.
    static QString pageKey();
    // The page around the form (panels, preview, print button), in the
    // theme's colours; the form moves into it.
    void buildPage();
    // The form's parts, made in `form` as the constructor lays it out: the
    // medicine, patient and dose fields with the pick lists, the warning
    // chips, the large-print switch.
    void addDoseFields(QVBoxLayout* lines);
    void addWarningChips(QVBoxLayout* lines);
    void addLargePrintRow(QVBoxLayout* lines);
    void refresh();

    std::optional<Json> medicine;
    QStringList warnings{QStringLiteral("children")};
    QVBoxLayout* holder = nullptr;
    QWidget* page = nullptr;
    QWidget* form = nullptr;
    QScrollArea* formScroll = nullptr;
    QPushButton* printButton = nullptr;
    DeskField* patient = nullptr;
    DeskField* quantity = nullptr;
    DeskField* dose = nullptr;
    DeskField* days = nullptr;
    QComboBox* unit = nullptr;
    QComboBox* times = nullptr;
    QComboBox* food = nullptr;
    QComboBox* language = nullptr;
    ToggleSwitch* large = nullptr;
    QVBoxLayout* preview = nullptr;
    QString builtFor;
    bool ready = false;
};

// "Dispensing Label": the 80 x 50 mm sticker for a dispensed pack.
//
// Parts by object name: "labelMedicine", "labelQuantity", "labelPatient",
// "labelChooseCustomer", "labelDose", "labelFrequency", "labelAdvice",
// "labelExtra", "labelPrint".
class DispensingLabelScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DispensingLabelScreen(QWidget* parent = nullptr);
    // A form on what is typed: a committed write changes nothing on it.
    bool followsData() const override { return false; }

    DispensingLabelInput input() const;
    bool print();
    void chooseCustomer();

protected:
    // A form on what is typed and picked: nothing is read to show it.
    void load() override { readsNoData(); }
    void render() override;

private:
    // What the page's colours and captions were made for.
    static QString pageKey();
    // The page around the form, in the theme's colours; the form moves into it.
    void buildPage();

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QWidget* form = nullptr;
    QString builtFor;
    DeskField* medicine = nullptr;
    DeskField* quantity = nullptr;
    DeskField* patient = nullptr;
    DeskField* extra = nullptr;
    QComboBox* dose = nullptr;
    QComboBox* frequency = nullptr;
    QComboBox* advice = nullptr;
};

} // namespace tillora
