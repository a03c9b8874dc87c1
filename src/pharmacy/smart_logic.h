#pragma once

// The clinical rules: the drug-interaction check over a list of medicines and
// the weight-based dose arithmetic. Pure logic, no database and no screen.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tillora {

// One built-in interaction between two groups of medicines, known by lower-case
// fragments of their names.
struct DrugRule {
    QStringList groupA;
    QStringList groupB;
    QString severity; // "Contraindicated", "Major" or "Moderate"
    QString effect;   // what can happen
    QString advice;   // what to do
};

// An interaction found: the entered names that matched each group, and the rule.
struct DrugAlert {
    QString nameA;
    QString nameB;
    const DrugRule* rule = nullptr; // one of drugRules(), never copied
};

// The 28 built-in rules, in table order (which orders alerts of equal severity).
const std::vector<DrugRule>& drugRules();

// 0 for "Contraindicated", 1 "Major", 2 "Moderate", 3 anything else.
int severityRank(const QString& severity);

// Entered medicine name -> the text searched for it (name, a space and the
// generic name), in the order entered. A name given twice counts once, with its
// last text, at its first place.
using MedicineTexts = std::vector<std::pair<QString, QString>>;

// Every rule met by two different entries (one alert per rule and pair of
// names, whichever the order), most severe first, table order among equals.
std::vector<DrugAlert> checkInteractions(const MedicineTexts& medicines);

// Whether the fragment occurs in the text at its start or right after a
// character that is not a lower-case letter a-z (so "iron" is in "iron tabs"
// and "ironorm", not in "fibiron"). Only the start is tied to a word boundary.
bool mentions(const QString& text, const QString& fragment);

// One weight-based dose.
struct DoseResult {
    double mgPerDose = 0;                // after any cap
    double mgPerDay = 0;                 // mgPerDose x doses per day
    bool capped = false;                 // the maximum single dose lowered it
    std::optional<double> amountPerDose; // millilitres (liquid) or tablets
    std::optional<double> courseAmount;  // for the whole course
};

// Dose for a body weight at mg per kg, per dose (or per day when `perDay`), capped
// at a maximum single dose when one above zero is given. The amount needs a
// strength above zero in `ml` millilitres above zero (1 for tablets); the course
// needs the amount and at least one day. None when the weight, the mg per kg or
// the doses per day are not above zero. Nothing is rounded here.
std::optional<DoseResult> calculateDose(double weightKg, double mgPerKg, int dosesPerDay, bool perDay,
                                        std::optional<double> maxSingleMg, std::optional<double> strengthMg,
                                        double ml, std::optional<int> days);

} // namespace tillora
