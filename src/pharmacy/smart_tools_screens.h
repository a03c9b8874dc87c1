#pragma once

#include "desk/screen.h"
#include "pharmacy/smart_tools.h"

class QLineEdit;
class QVBoxLayout;

namespace tillora {

class DeskChips;
class DeskField;
class DeskPage;

// A small grey note line of the tools (translated).
QWidget* toolNote(const QString& text, QWidget* parent = nullptr);

// "Interaction Check": medicines typed, taken from stock or from a
// customer's current medicines, one chip each, and the interactions found
// among them, most severe first. Writes nothing; entries live with the screen.
//
// Parts by object name: "interName", "interAdd", "interFromStock",
// "interFromCustomer", "interChip" (its delete button "interChipRemove"),
// "interEmpty", "interNone", "interAlert".
class InteractionCheckScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit InteractionCheckScreen(QWidget* parent = nullptr);
    // The entries live with the screen: a committed write changes nothing in them.
    bool followsData() const override { return false; }

    const MedicineTexts& entries() const { return list; }
    void add(const QString& name, const QString& generic = {});
    void remove(const QString& name);
    // The two pickers, as their buttons run them.
    void fromStock();
    void fromCustomer();
    // A customer's medicines, as the customer picker gives them.
    void addCustomer(int64_t partyId);

protected:
    void load() override;
    void render() override;

private:
    void addTyped();
    // What the page's colours and captions were made for.
    static QString pageKey();
    // The page around the entries: the name field, the two buttons, the
    // place of the chips and findings, the note.
    void buildPage();

    MedicineTexts list;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QLineEdit* name = nullptr;
    QWidget* entry = nullptr;
    QWidget* results = nullptr;
    QVBoxLayout* resultLines = nullptr;
    QString builtFor;
};

// "Dose Calculator": the weight-based dose arithmetic as the user types.
//
// Parts by object name: "doseWeight", "doseMgPerKg", "dosePerDay",
// "doseMax", "doseStrength", "doseMl", "doseDays", "doseBasis" and
// "doseForm" (chips), "doseResult" (the card), "doseMgLine", "doseCapped",
// "doseDayLine", "doseAmountLine", "doseCourseLine".
class DoseCalculatorScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DoseCalculatorScreen(QWidget* parent = nullptr);
    // Arithmetic on what is typed: a committed write changes nothing in it.
    bool followsData() const override { return false; }

    DoseForm form() const;
    std::optional<DoseResult> result() const { return doseOfForm(form()); }

protected:
    // Arithmetic on what is typed: nothing is read.
    void load() override { readsNoData(); }
    void render() override;

private:
    void refresh();

    bool perDay = false;
    bool tablets = false;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QWidget* inputs = nullptr;
    DeskField* weight = nullptr;
    DeskField* mgPerKg = nullptr;
    DeskField* dosesPerDay = nullptr;
    DeskField* maxDose = nullptr;
    DeskField* strength = nullptr;
    DeskField* ml = nullptr;
    DeskField* days = nullptr;
    DeskChips* basis = nullptr;
    DeskChips* kind = nullptr;
    QVBoxLayout* resultHolder = nullptr;
};

} // namespace tillora
