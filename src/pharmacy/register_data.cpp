/*
 * Reads, checks and writes the entries of any register from its RegisterSpec, which supplies the
 * table, columns and hooks. loadRegister and registerSheet share one filter, so the list and the
 * export match the same entries. For the form, startingValues turns an entry into texts,
 * applyCustomer lays a customer's details over them, and saveRegisterEntry turns the texts back
 * into a row through checkValues and registerRow before it opens the transaction. Table, column
 * and order texts go straight into the SQL and must come from the fixed description, while entered
 * values are bound as parameters.
 */
#include "pharmacy/register_data.h"

#include "desk/formats.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

bool readsAsDate(const QString& text) { return storedDayOf(text).isValid(); }

// args must arrive holding the business id, as the first ? is bound to it; each search column then
// adds one pattern. With columns a and b and the search "amox" the text ends in AND (a LIKE ? ...
// OR b LIKE ? ...) and args holds the id and %amox% twice. The brackets matter: AND binds tighter
// than OR, so without them a match in b would bring in other businesses' entries.
std::string searchWhere(const RegisterSpec& spec, const QString& search, Args& args) {
    std::string where = " WHERE business_id = ?";
    const QString text = search.trimmed();
    if (text.isEmpty() || spec.searchColumns.empty()) return where;
    std::string any;
    const std::string pattern = containsPattern(text);
    for (const std::string& column : spec.searchColumns) {
        any += (any.empty() ? "" : " OR ") + column + " LIKE ? ESCAPE '\\'";
        args.push_back(pattern);
    }
    return where + " AND (" + any + ")";
}

} // namespace

const RegisterField* RegisterSpec::field(const QString& key) const {
    for (const RegisterField& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

QString entryText(const Json& entry, const QString& key) {
    if (!entry.is_object()) return {};
    const auto it = entry.find(sstr(key));
    if (it == entry.end() || it->is_null()) return {};
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // A whole number is printed without decimals: 12.0 gives "12", while 12.5 falls through
        // and gives "12.5". The 1e15 bound keeps the cast within long long, and 15 significant
        // digits hide binary noise, so 0.1 + 0.2 reads "0.3".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', 15);
    }
    return textOf(*it);
}

std::string containsPattern(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        // A search for 50% becomes %50\%%, which finds the percent sign itself instead of any text
        // after 50.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return sstr(QLatin1Char('%') + escaped + QLatin1Char('%'));
}

RegisterPage loadRegister(Db& db, int64_t businessId, const RegisterSpec& spec, const QString& search,
                          int64_t limit) {
    Args args = {businessId};
    const std::string where = searchWhere(spec, search, args);
    RegisterPage page;
    std::string sql = "SELECT * FROM " + spec.table + where + " ORDER BY " + spec.orderBy;
    if (limit > 0) {
        // The count below reuses args for a statement without LIMIT, so the limit goes into a
        // copy.
        Args limited = args;
        limited.push_back(limit);
        page.rows = db.query(sql + " LIMIT ?", limited);
        // A page that is not full already holds every match, so the second query is saved: with a
        // limit of 300, 120 rows mean a total of 120, and only 300 rows call for the COUNT.
        page.total = static_cast<int64_t>(page.rows.size()) < limit
                         ? static_cast<int64_t>(page.rows.size())
                         : db.count("SELECT COUNT(*) FROM " + spec.table + where, args);
    } else {
        page.rows = db.query(sql, args);
        page.total = static_cast<int64_t>(page.rows.size());
    }
    return page;
}

RegisterValues startingValues(const RegisterSpec& spec, const Json& entry, const QDate& today) {
    RegisterValues v;
    const bool stored = entry.is_object();
    for (const RegisterField& f : spec.fields) {
        QString text = entryText(entry, f.key);
        // Missing means no entry, no such column or a null. A stored empty text is not missing, so
        // a required date saved blank stays blank instead of turning into today.
        const bool missing = !stored || !entry.contains(sstr(f.key)) || entry.at(sstr(f.key)).is_null();
        if (f.kind == FieldKind::choice) {
            // A new entry offers the first option; a stored entry keeps what
            // it holds, nothing when nobody filled it (the till records no sex).
            if (!stored && !f.options.isEmpty()) text = f.options.front();
        } else if (f.kind == FieldKind::date && f.required && missing) {
            text = storedDay(today);
        }
        v.text.insert(f.key, text);
    }
    if (stored) {
        const Json party = entry.value("party_id", Json());
        if (!party.is_null()) v.partyId = asInt(party);
    }
    return v;
}

void putValue(const RegisterSpec& spec, RegisterValues& values, const QString& column, const QString& value) {
    if (column.isEmpty()) return;
    const RegisterField* f = spec.field(column);
    if (!f) return;
    const QString text = value.trimmed();
    if (f->kind != FieldKind::choice) {
        values.text[column] = text;
        return;
    }
    // Every option contains the empty text, so a blank detail would pick the first option in the
    // containment loop below.
    if (text.isEmpty()) return;
    // Equality is tried over all options before containment. With the options Female and Male,
    // "male" is also inside "female", so a single loop testing both would choose Female.
    const QString lower = text.toLower();
    for (const QString& o : f->options)
        if (o.toLower() == lower) {
            values.text[column] = o;
            return;
        }
    for (const QString& o : f->options) {
        const QString ol = o.toLower();
        if (ol.contains(lower) || lower.contains(ol)) {
            values.text[column] = o;
            return;
        }
    }
}

void applyCustomer(const RegisterSpec& spec, RegisterValues& values, const Json& customer) {
    const auto at = [&](const char* key) { return entryText(customer, QString::fromLatin1(key)); };
    const Json id = customer.value("id", Json());
    if (!id.is_null()) values.partyId = asInt(id);
    putValue(spec, values, QStringLiteral("patient_name"), at("name"));
    if (!spec.patientLink) return;
    const PatientLink& l = *spec.patientLink;
    putValue(spec, values, l.phoneColumn, at("phone"));
    putValue(spec, values, l.ageColumn, ageFromBirthDate(at("dob")));
    putValue(spec, values, l.sexColumn, at("sex"));
    putValue(spec, values, l.idNoColumn, at("id_no"));
    putValue(spec, values, l.addressColumn, at("address"));
    putValue(spec, values, l.memberNoColumn, at("member_no"));
    putValue(spec, values, l.insurerColumn, at("insurer"));
}

QString allergyLine(const QString& allergies) {
    const QString t = allergies.trimmed();
    // Only the whole text counts as no allergies, in any case, and hakuna counts too; "None known"
    // is still shown.
    const QString lower = t.toLower();
    if (t.isEmpty() || lower == QLatin1String("none") || lower == QLatin1String("nil") || lower == QLatin1String("hakuna"))
        return {};
    return QStringLiteral("Allergies: ") + t;
}

QMap<QString, QString> checkValues(const RegisterSpec& spec, const RegisterValues& values) {
    QMap<QString, QString> failed;
    for (const RegisterField& f : spec.fields) {
        const QString text = values.text.value(f.key).trimmed();
        if (f.kind == FieldKind::choice) continue;
        if (text.isEmpty()) {
            if (f.required) failed.insert(f.key, TLT("Required"));
            continue;
        }
        const std::optional<double> number = f.kind == FieldKind::number ? readNumber(text) : std::nullopt;
        if (f.kind == FieldKind::number && !number)
            failed.insert(f.key, tlFill(TLT("\"%1\" is not a number. Use figures, such as 12.5."), {text}));
        else if (const auto why = number && f.limit ? outsideLimits(*f.limit, *number) : std::nullopt)
            failed.insert(f.key, why->left(1).toUpper() + why->mid(1) + QLatin1Char('.')); // "Cannot be below 0."
        else if (f.kind == FieldKind::date && !readsAsDate(text))
            failed.insert(f.key, tlFill(TLT("\"%1\" is not a date. Pick the date."), {text}));
    }
    return failed;
}

Json registerRow(const RegisterSpec& spec, const RegisterValues& values, int64_t businessId) {
    const QMap<QString, QString> failed = checkValues(spec, values);
    // The search follows the fields, not the map, because a QMap is ordered by key; this way the
    // message names the first failing field of the form.
    for (const RegisterField& f : spec.fields)
        if (failed.contains(f.key)) throw UserError(f.label + QStringLiteral(": ") + failed.value(f.key));
    Json row = Json::object();
    row["business_id"] = businessId;
    for (const RegisterField& f : spec.fields) {
        const QString text = values.text.value(f.key).trimmed();
        const std::string key = sstr(f.key);
        switch (f.kind) {
        case FieldKind::choice:
            row[key] = text.isEmpty() ? Json() : Json(sstr(text));
            break;
        case FieldKind::number:
            // readNumber can be dereferenced here because checkValues has already refused any
            // filled text that does not read as a number.
            row[key] = text.isEmpty() ? 0.0 : *readNumber(text);
            break;
        default:
            row[key] = sstr(text);
        }
    }
    return row;
}

RegisterSaved saveRegisterEntry(Db& db, int64_t businessId, int64_t userId, const QString& userName,
                                const RegisterSpec& spec, const Json& entry, const RegisterValues& values) {
    const bool existing = entry.is_object();
    if (existing && !spec.editable) throw UserError(TLT("Entries of this register cannot be changed."));
    RegisterSaved saved;
    // The row is built before the transaction opens, so a field that fails its check stops the
    // save without touching the database.
    Json row = registerRow(spec, values, businessId);
    const QString now = tlNow();

    DbWriter::write(db.path(), [&](Db& w) {
        // The hook runs first because it may add or change columns, and the customer link, the SQL
        // and the title below all read the row after it.
        if (spec.beforeSave) spec.beforeSave(w, businessId, row);
        if (spec.patientLink) {
            const PatientLink& l = *spec.patientLink;
            QMap<QString, QString> fill;
            const auto give = [&](const char* partyColumn, const QString& column) {
                if (!column.isEmpty()) fill.insert(QString::fromLatin1(partyColumn), entryText(row, column));
            };
            give("id_no", l.idNoColumn);
            give("address", l.addressColumn);
            give("member_no", l.memberNoColumn);
            const QString name = entryText(row, QStringLiteral("patient_name"));
            const auto [party, created] =
                linkPatientToCustomer(w, businessId, fill, name, values.partyId, entryText(row, l.phoneColumn));
            row["party_id"] = party ? Json(*party) : Json();
            saved.customerCreated = created;
            if (created) auditRecord(w, TLT("Added customer or supplier"), businessId, name, userId, userName);
        }
        if (existing) {
            std::string sets;
            Args args;
            for (auto it = row.begin(); it != row.end(); ++it) {
                // The business is part of the WHERE and never of the SET, so an update cannot move
                // an entry to another business. The arguments follow the statement: the set values
                // in the row's order, then the id, then the business.
                if (it.key() == "business_id") continue;
                sets += (sets.empty() ? "" : ", ") + it.key() + " = ?";
                args.push_back(it.value());
            }
            args.push_back(asInt(entry.value("id", Json())));
            args.push_back(businessId);
            // Anything but one changed row means the entry is gone or belongs to another business;
            // throwing inside the transaction also undoes a customer just added above.
            if (w.run("UPDATE " + spec.table + " SET " + sets + " WHERE id = ? AND business_id = ?", args) != 1)
                throw UserError(TLT("This entry is no longer on the register."));
        } else {
            // Only a new entry gets a time here, so a change keeps the one it was recorded with.
            row["created_at"] = sstr(now);
            if (spec.insert) {
                spec.insert(w, businessId, row);
            } else {
                std::string columns, marks;
                Args args;
                for (auto it = row.begin(); it != row.end(); ++it) {
                    columns += (columns.empty() ? "" : ", ") + it.key();
                    marks += marks.empty() ? "?" : ", ?";
                    args.push_back(it.value());
                }
                w.run("INSERT INTO " + spec.table + " (" + columns + ") VALUES (" + marks + ")", args);
            }
        }
        const QString detail = spec.titleOf ? spec.titleOf(row) : QString();
        auditRecord(w, tlFillOnly(existing ? TLT("Changed in %1") : TLT("Added to %1"), {spec.title}), businessId,
                    detail, userId, userName);
    });
    saved.row = row;
    return saved;
}

RegisterSheet registerSheet(Db& db, int64_t businessId, const RegisterSpec& spec, const QString& search) {
    RegisterSheet sheet;
    for (const RegisterField& f : spec.fields) sheet.header << f.label;
    const RegisterPage all = loadRegister(db, businessId, spec, search, 0);
    sheet.rows.reserve(all.rows.size());
    for (const Json& r : all.rows) {
        std::vector<QString> cells;
        cells.reserve(spec.fields.size());
        for (const RegisterField& f : spec.fields) cells.push_back(entryText(r, f.key));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

QString registerFileName(const RegisterSpec& spec) {
    QString name = spec.title;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral(".xlsx");
}

} // namespace tillora
