#pragma once

#include "store/json.h"

#include <QString>

namespace tillora {

class Db;

// Each business's desktop settings: one JSON value a section in app_kv under
// "desk_" + section + "_" + business id. Every operation needs a signed-in
// session (UserError "Not signed in" otherwise) and acts for its business.
class DeskSettings {
public:
    // The section's value, or the fallback when it is missing or not JSON.
    static Json get(const QString& section, const Json& fallback = Json());
    // The section as an object: empty when missing, unreadable or not an object.
    static Json map(const QString& section);
    // Writes the section (insert or replace) on the database writer; inside a
    // job already on the writer, in its transaction. No audit row, no data tick.
    static void set(const QString& section, const Json& value);
    // Writes a section's row by its key on `db`: for a job already on the
    // database writer, with the key taken before it (key()).
    static void setOn(Db& db, const std::string& key, const Json& value);
    // The row key of the section for the session's business.
    static std::string key(const QString& section);
};

// Creates the tables only the desktop uses (prescription scans, the eTIMS
// queue, the SMS log, M-Pesa prompts) when they are missing; existing tables
// are left as they are.
void ensureDeskSchema(Db& db);

} // namespace tillora
