/*
 * Keeps desktop settings as JSON text in app_kv and prepares the tables that only the desktop
 * uses. Reads go straight to the session's database, while set() hands its write to the database
 * writer and shares setOn() with jobs already running there. ensureDeskSchema() can be run again
 * on a database it has already prepared, because each step depends on what is missing.
 */
#include "desk/settings.h"

#include "desk/state.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tillora {

std::string DeskSettings::key(const QString& section) {
    // The business id keeps businesses in one database apart: section "printer" for business 12
    // gives "desk_printer_12".
    return "desk_" + section.toStdString() + "_" + std::to_string(signedIn().businessId);
}

Json DeskSettings::get(const QString& section, const Json& fallback) {
    const TlSession& s = signedIn();
    const auto row = s.db->queryOne("SELECT v FROM app_kv WHERE k = ?", {key(section)});
    if (!row) return fallback;
    const Json& v = (*row)["v"];
    if (!v.is_string()) return fallback;
    // With exceptions off, bad text yields a discarded value instead of a throw. A stored "null"
    // is valid JSON, so it comes back as null and not as the fallback.
    Json value = Json::parse(v.get<std::string>(), nullptr, false);
    return value.is_discarded() ? fallback : value;
}

Json DeskSettings::map(const QString& section) {
    Json value = get(section);
    return value.is_object() ? value : Json::object();
}

void DeskSettings::set(const QString& section, const Json& value) {
    const TlSession& s = signedIn();
    // Taken before the job starts, since key() reads the signed-in session and the job should
    // touch only its own db.
    const std::string k = key(section);
    DbWriter::write(s.db->path(), [&](Db& db) { setOn(db, k, value); });
}

void DeskSettings::setOn(Db& db, const std::string& key, const Json& value) {
    // Replacing relies on k being unique in app_kv. The replace handler turns invalid UTF-8 into
    // U+FFFD, where dump() would otherwise throw and lose the write.
    db.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
           {key, value.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

void ensureDeskSchema(Db& db) {
    static const char* const tables[] = {
        "CREATE TABLE IF NOT EXISTS rx_scans (id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, "
        "rx_id INTEGER, party_id INTEGER, patient TEXT, note TEXT, path TEXT, created_by TEXT, created_at TEXT)",
        "CREATE TABLE IF NOT EXISTS etims_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, "
        "sale_id INTEGER UNIQUE, invoice TEXT, status TEXT DEFAULT 'Pending', attempts INTEGER DEFAULT 0, "
        "last_error TEXT, receipt_no TEXT, signature TEXT, internal_data TEXT, sdc_id TEXT, sdc_time TEXT, "
        "created_at TEXT, sent_at TEXT)",
        "CREATE TABLE IF NOT EXISTS sms_log (id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, phone TEXT, "
        "name TEXT, message TEXT, status TEXT, response TEXT, sent_by TEXT, created_at TEXT)",
        "CREATE TABLE IF NOT EXISTS mpesa_stk (id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, "
        "checkout_id TEXT, phone TEXT, amount REAL, status TEXT, result TEXT, created_at TEXT)",
    };
    for (const char* sql : tables) db.exec(sql);

    // The eTIMS queue keeps the request of each sale once built, so every
    // retry sends the same invoice; and two indexes: the rows still to send
    // (the alert's count, the sender's pick) and a business's rows by id
    // (the queue page).
    std::vector<std::string> queueColumns;
    // CREATE TABLE IF NOT EXISTS leaves an existing table's columns alone, so the real ones are
    // read here, after the tables are made.
    for (const Json& c : db.query("PRAGMA table_info(etims_queue)")) queueColumns.push_back(asText(c["name"]));
    const auto has = [&queueColumns](const char* name) {
        return std::find(queueColumns.begin(), queueColumns.end(), name) != queueColumns.end();
    };
    // SQLite refuses to add a column that is already there, hence the test.
    if (!has("request")) db.exec("ALTER TABLE etims_queue ADD COLUMN request TEXT");
    // An index on a missing column would fail and stop the start. IS NOT also keeps rows whose
    // status is null, which a plain <> would leave out.
    if (has("business_id") && has("status") && has("attempts"))
        db.exec("CREATE INDEX IF NOT EXISTS etims_queue_waiting ON etims_queue (business_id, attempts, id) "
                "WHERE status IS NOT 'Sent'");
    if (has("business_id"))
        db.exec("CREATE INDEX IF NOT EXISTS etims_queue_business ON etims_queue (business_id, id)");
}

} // namespace tillora
