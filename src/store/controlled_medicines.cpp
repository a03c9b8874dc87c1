/*
 * Finds controlled substances by matching whole words of a medicine's names against a fixed list,
 * and uses that match once per database file to fill in missing schedules. The marking pass reads
 * the products that belong to a business, skips those whose meta it can't extend or whose schedule
 * is set, and writes the rest back one by one. It gathers the changed names per business on the
 * way, writes the activity rows from them, and sets the key last.
 */
#include "store/controlled_medicines.h"
#include "store/translatable.h"

#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/product_meta.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <map>

namespace tillora {

namespace {

// The controlled substances, case-folded, as pharmacies spell them.
const QSet<QString>& controlledSubstances() {
    static const QSet<QString> names = {
        // Opioids
        QStringLiteral("morphine"), QStringLiteral("hydromorphone"), QStringLiteral("codeine"),
        QStringLiteral("dihydrocodeine"), QStringLiteral("pholcodine"), QStringLiteral("pethidine"),
        QStringLiteral("fentanyl"), QStringLiteral("methadone"), QStringLiteral("oxycodone"),
        QStringLiteral("hydrocodone"), QStringLiteral("buprenorphine"), QStringLiteral("pentazocine"),
        QStringLiteral("tramadol"),
        // Anaesthetic
        QStringLiteral("ketamine"),
        // Stimulant
        QStringLiteral("methylphenidate"),
        // Barbiturate, in both spellings
        QStringLiteral("phenobarbital"), QStringLiteral("phenobarbitone"),
        // Benzodiazepines
        QStringLiteral("diazepam"), QStringLiteral("alprazolam"), QStringLiteral("lorazepam"),
        QStringLiteral("midazolam"), QStringLiteral("clonazepam"), QStringLiteral("bromazepam"),
        QStringLiteral("chlordiazepoxide"), QStringLiteral("nitrazepam"), QStringLiteral("clobazam"),
        // Hypnotic
        QStringLiteral("zolpidem"),
    };
    return names;
}

// Returns the first listed word in text order. Digits and punctuation split words as spaces do, so
// "Tramadol/Paracetamol 37.5mg" gives "tramadol", "paracetamol" and "mg", and the first matches.
// The list must stay case-folded, single words of letters only, or an entry can never match.
QString controlledWord(const QString& text) {
    static const QRegularExpression notLetters(QStringLiteral("[^\\p{L}]+"));
    for (const QString& word : text.toCaseFolded().split(notLetters, Qt::SkipEmptyParts))
        if (controlledSubstances().contains(word)) return word;
    return {};
}

// Whether a stored schedule leaves the choice open: none, null or empty text.
bool scheduleUnset(const Json& object) {
    const auto it = object.find("schedule");
    if (it == object.end() || it->is_null()) return true;
    // Blanks alone count as empty. A value of another type, such as a number, counts as set and is
    // kept.
    return it->is_string() && QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
}

} // namespace

QString controlledIngredient(const QString& productName, const QString& genericName) {
    // The generic name wins when both names hold a listed substance.
    const QString fromGeneric = controlledWord(genericName);
    return fromGeneric.isEmpty() ? controlledWord(productName) : fromGeneric;
}

void markControlledMedicinesOnce(Db& db) {
    // Only the key's presence counts, not its value.
    if (db.queryOne("SELECT 1 FROM app_kv WHERE k = ?", {kControlledMarksKey})) return;

    std::map<int64_t, QStringList> marked; // business -> names, in name order
    const auto products = db.query("SELECT id, business_id, productName, meta FROM products "
                                   "WHERE business_id IS NOT NULL ORDER BY productName COLLATE NOCASE, id");
    for (const Json& p : products) {
        const Json stored = p.value("meta", Json());
        // A null, absent or empty meta starts from this empty object, so such a product can still
        // be marked.
        Json object = Json::object();
        if (stored.is_string() && !stored.get_ref<const std::string&>().empty()) {
            // With exceptions off, malformed text gives a discarded value, which is no object,
            // instead of ending the whole pass.
            object = Json::parse(stored.get_ref<const std::string&>(), nullptr, false);
            // Text that is no object is someone's data: it stays as it is.
            if (!object.is_object()) continue;
        } else if (!stored.is_null() && !stored.is_string()) {
            continue;
        }
        if (!scheduleUnset(object)) continue;
        const Json name = p.value("productName", Json());
        const QString productName = name.is_string() ? qstr(name.get<std::string>()) : QString();
        if (controlledIngredient(productName, genericOf(object)).isEmpty()) continue;
        object["schedule"] = "DDA";
        // The whole object is written back, so the other keys of the meta survive.
        db.run("UPDATE products SET meta = ? WHERE id = ?",
               {object.dump(-1, ' ', false, Json::error_handler_t::replace), p.at("id")});
        marked[asInt(p["business_id"])] << productName;
    }

    for (const auto& [business, names] : marked) {
        const QString list = names.join(QStringLiteral(", "));
        // The two-argument arg fills both places in one pass, so a "%1" inside a medicine's name
        // stays as text.
        const QString detail = names.size() == 1 ? QStringLiteral("1 medicine: %1").arg(list)
                                                 : QStringLiteral("%1 medicines: %2").arg(QString::number(names.size()), list);
        auditRecord(db, TLT("Marked medicines as Controlled (DDA)"), business, detail, 0, QString());
    }
    // Set even when nothing matched, so products added later are not marked by this pass.
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {kControlledMarksKey, Json(stamp()).dump()});
}

} // namespace tillora
