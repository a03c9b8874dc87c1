/*
 * Turns what was typed or stored into the values that the interaction check and the dose
 * calculation take, and writes figures back as text. Unreadable input becomes an empty result or a
 * zero instead of an error, and calculateDose then refuses a zero weight, dose or number of doses.
 */
#include "pharmacy/smart_tools.h"

#include "desk/formats.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace tillora {

QString toolFigure(double value) {
    // Wholeness is tested before rounding, so 3 is written "3" but 2.999 is written "3.00".
    if (std::isfinite(value) && value == std::trunc(value)) return QString::number(value, 'f', 0);
    // Rounded half away from zero to two decimals.
    const double rounded = std::round(value * 100.0) / 100.0;
    return QString::number(rounded, 'f', 2);
}

bool addMedicineEntry(MedicineTexts& entries, const QString& name, const QString& generic) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return false;
    const QString text = n + QLatin1Char(' ') + generic;
    for (auto& e : entries)
        if (e.first == n) {
            // Replaced in place, so the entry keeps its position in the list.
            e.second = text;
            return true;
        }
    entries.emplace_back(n, text);
    return true;
}

// Compares with the stored name, which was trimmed when added; an unknown name changes nothing.
void removeMedicineEntry(MedicineTexts& entries, const QString& name) {
    std::erase_if(entries, [&](const auto& e) { return e.first == name; });
}

QString genericNameOf(const Json& meta) {
    Json object = meta;
    if (meta.is_string()) {
        // With exceptions switched off, broken JSON comes back as a discarded value, which the
        // next line tests.
        object = Json::parse(meta.get<std::string>(), nullptr, false);
        if (object.is_discarded()) return {};
    }
    if (!object.is_object()) return {};
    const Json g = object.value("generic_name", Json());
    return g.is_string() ? qstr(g.get<std::string>()) : QString();
}

QStringList currentMedicines(Db& db, int64_t businessId, int64_t partyId) {
    const Json text =
        db.scalar("SELECT current_meds FROM parties WHERE id = ? AND business_id = ?", {partyId, businessId});
    // Also covers a customer without saved medicines, where the value is not a string.
    if (!text.is_string()) return {};
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    QStringList out;
    for (const QString& piece : qstr(text.get<std::string>()).split(separators)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

namespace {

std::optional<double> readField(const QString& text) {
    const std::optional<double> v = readNumber(text.trimmed());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// A whole number cut towards zero; none when unreadable or out of range.
std::optional<int> wholeField(const QString& text) {
    const std::optional<double> v = readField(text);
    // Checked before the cast, because converting a double outside the range of int is undefined
    // behaviour.
    if (!v || std::fabs(*v) > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(std::trunc(*v));
}

} // namespace

// Maximum, strength and days stay optional, so leaving them blank only drops the cap or the
// amounts. Doses per day of "0.5" is cut to 0 and gives no result.
std::optional<DoseResult> doseOfForm(const DoseForm& f) {
    const double weight = readField(f.weight).value_or(0);
    const double mgPerKg = readField(f.mgPerKg).value_or(0);
    const int perDay = wholeField(f.dosesPerDay).value_or(0);
    const double ml = f.tablets ? 1.0 : readField(f.ml).value_or(0);
    return calculateDose(weight, mgPerKg, perDay, f.perDay, readField(f.maxDose), readField(f.strength), ml,
                         wholeField(f.days));
}

} // namespace tillora
