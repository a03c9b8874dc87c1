#pragma once

// The pharmacy's record books as data: one description per register (its
// table, its fields, how an entry reads) and the reading, checking and
// writing that every register shares. Nothing here shows anything.

#include "store/db.h"
#include "store/json.h"
#include "store/number_limits.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tillora {

enum class FieldKind { text, number, date, choice, multiline };

// One column of a register: its key (the column name), its label (on the
// form and as the export header), whether it must be filled, the choices of
// a choice field, and how it is entered.
struct RegisterField {
    QString key;
    QString label;
    bool required = false;
    QStringList options = {};
    FieldKind kind = FieldKind::text;
    // A number field that is a quantity or an amount: held to the shared
    // limits of that kind (a temperature or a count of days is not).
    std::optional<NumberKind> limit = {};
};

// Which columns of a register take a chosen customer's details; the name
// always goes into "patient_name". An empty text: the register has no such
// column.
struct PatientLink {
    QString phoneColumn;
    QString ageColumn = {};
    QString sexColumn = {};
    QString idNoColumn = {};
    QString addressColumn = {};
    QString memberNoColumn = {};
    QString insurerColumn = {};
};

// What the entry's own write needs: the database (the transaction open), the
// business and the row about to be written. It may add columns to the row or
// refuse with UserError, whose message the form shows.
using RegisterBeforeSave = std::function<void(Db& db, int64_t businessId, Json& row)>;
// Writes the row itself in place of the plain insert (new entries only);
// used where the write must read and insert as one step.
using RegisterInsert = std::function<void(Db& db, int64_t businessId, const Json& row)>;

// The fixed description of one register.
struct RegisterSpec {
    QString title;
    std::string table;
    std::vector<RegisterField> fields;
    std::function<QString(const Json&)> titleOf;
    std::function<QString(const Json&)> subtitleOf;
    std::vector<std::string> searchColumns;
    QString emptyHint;
    bool editable = true;
    std::string orderBy = "id DESC";
    std::optional<PatientLink> patientLink = {};
    RegisterBeforeSave beforeSave = {};
    RegisterInsert insert = {};

    const RegisterField* field(const QString& key) const;
};

// A value of an entry as text: "" when absent or null; numbers as written
// without a trailing ".0".
QString entryText(const Json& entry, const QString& key);

// The LIKE pattern that finds `text` anywhere: "%", the text with "%", "_"
// and "\" escaped by "\", "%" (use with ESCAPE '\').
std::string containsPattern(const QString& text);

// One page of a register's list and how many entries match in all.
struct RegisterPage {
    std::vector<Json> rows;
    int64_t total = 0;
};
// The business's entries whose search columns hold the search text (trimmed;
// empty: all), in the register's order, at most `limit` (0: all of them).
RegisterPage loadRegister(Db& db, int64_t businessId, const RegisterSpec& spec, const QString& search,
                          int64_t limit = 300);

// What the form holds: the text of each field by key (choice fields: the
// chosen option, "" for none), and the linked customer.
struct RegisterValues {
    QMap<QString, QString> text;
    std::optional<int64_t> partyId;
};

// The starting values: the entry's (an object) or those of a new entry
// (null). A choice field of a new entry starts on its first option; of a
// stored entry on its stored value, empty when nobody filled it. A required
// date field that is missing starts on `today`.
RegisterValues startingValues(const RegisterSpec& spec, const Json& entry, const QDate& today);

// Puts a customer's detail into a column of the form: nothing when the
// register has no such field; a text field takes the text (an empty one
// too); a choice field takes the option equal to it (any case), else the
// first option that holds it or that it holds, else stays.
void putValue(const RegisterSpec& spec, RegisterValues& values, const QString& column, const QString& value);

// Fills the form from a chosen customer (a parties row): name, phone, age
// from the birth date, sex, ID number, address, member number, insurer.
void applyCustomer(const RegisterSpec& spec, RegisterValues& values, const Json& customer);

// The allergies line shown under the customer: "" when the text is empty,
// "none" or "nil".
QString allergyLine(const QString& allergies);

// The fields that fail their check, by key, with the message: "Required"
// for a blank required field, a sentence for a number or date that does not
// read.
QMap<QString, QString> checkValues(const RegisterSpec& spec, const RegisterValues& values);

// The row the form writes: business_id and one column per field (numbers
// read, blanks of an optional number 0, texts trimmed, an unchosen choice
// null). UserError naming the first field that fails its check.
Json registerRow(const RegisterSpec& spec, const RegisterValues& values, int64_t businessId);

// What a save did.
struct RegisterSaved {
    Json row;
    bool customerCreated = false;
};

// Saves a new entry (entry null) or changes the stored one, all in one
// transaction with its activity rows: the before-save hook, the customer
// link (and "Added customer or supplier" when one was made), the insert or
// the update (only of an entry of this business), then "Added to <title>" or
// "Changed in <title>". A refusal anywhere leaves nothing written.
RegisterSaved saveRegisterEntry(Db& db, int64_t businessId, int64_t userId, const QString& userName,
                                const RegisterSpec& spec, const Json& entry, const RegisterValues& values);

// The export of a register: the header (the fields' labels) and one row of
// texts per entry, every matching entry in the list's order.
struct RegisterSheet {
    QStringList header;
    std::vector<std::vector<QString>> rows;
};
RegisterSheet registerSheet(Db& db, int64_t businessId, const RegisterSpec& spec, const QString& search);

// The file name of a register's export: the title with spaces made "_".
QString registerFileName(const RegisterSpec& spec);

} // namespace tillora
