#include "store/offline_db.h"

#include "store/stock_queries.h"

#include "platform/app_folders.h"
#include "store/assets.h"
#include "store/controlled_medicines.h"
#include "store/day_sums.h"
#include "store/db_check.h"
#include "store/db_writer.h"
#include "store/disk_errors.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/restore_job.h"
#include "store/return_figures.h"
#include "store/schema.h"
#include "store/start_steps.h"
#include "store/translatable.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <optional>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace tillora {

namespace {

struct State {
    std::unique_ptr<Db> handle;
    QString dataDir;
    QString databasePath;
    int busyTimeoutMs = 5000;
    QString maintenance;
    bool readOnly = false;
};

State& state() {
    static State s;
    return s;
}

const QString kDbName = QStringLiteral("tillora_offline.db");
const QString kReferenceAsset = QStringLiteral("seed/reference.json");

// A database failure in words for people, naming the file.
UserError openError(const QString& path, const DbError& e) {
    const int primary = e.code() & 0xff;
    const QString why = QString::fromStdString(e.what());
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return UserError(tlFill(TLT("The database file \"%1\" is in use by another program. "
                                        "Close it and start Tillora again."), {path}));
    if (primary == SQLITE_NOTADB)
        return UserError(tlFill(TLT("The file \"%1\" is not a Tillora database (%2)."), {path, why}));
    if (primary == SQLITE_CORRUPT)
        return UserError(tlFill(TLT("The database file \"%1\" is damaged (%2). "
                                        "Restore a backup or a daily copy."), {path, why}));
    return UserError(tlFill(TLT("The database file \"%1\" could not be opened: %2"), {path, why}));
}

// A read-only disk (one that found errors remounts itself so, a locked SD
// card) is named as such: no right given to the user would mend it.
std::optional<DataOutOfReach> diskReadOnly(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(probe) && QFileInfo(probe).absolutePath() != probe) probe = QFileInfo(probe).absolutePath();
    const QStorageInfo disk(probe);
    if (!disk.isValid() || !disk.isReadOnly()) return std::nullopt;
    return DataOutOfReach(tlFill(TLT("The disk that holds Tillora's data (\"%1\") is read-only, so Tillora cannot write "
                                    "to it. A disk that finds errors makes itself read-only: check the disk, then start "
                                    "the computer and Tillora again."), {QDir::toNativeSeparators(path)}));
}

DataOutOfReach fileNotWritable(const QString& path) {
    if (auto readOnly = diskReadOnly(path)) return *readOnly;
    return DataOutOfReach(tlFill(TLT("Tillora cannot write to the database file \"%1\". Give this user of the computer "
                                    "the right to change it and the files beside it, then start Tillora again."), {QDir::toNativeSeparators(path)}));
}

DataOutOfReach folderNotWritable(const QString& folder) {
    if (auto readOnly = diskReadOnly(folder)) return *readOnly;
    return DataOutOfReach(tlFill(TLT("Tillora cannot write to its data folder \"%1\". Give this user of the computer "
                                    "the right to change it, then start Tillora again."), {QDir::toNativeSeparators(folder)}));
}

// Whether the system refused a step to this user (its modes or access lists).
bool refusedToUser(int systemErrno) { return systemErrno == EACCES || systemErrno == EPERM; }

// A database file this user may not even read: SQLite says only "unable to
// open database file".
DataOutOfReach fileClosed(const QString& path, const QString& folder, int systemErrno) {
    return DataOutOfReach(tlFill(TLT("This user of the computer may not read the database file \"%1\" (%2). Give this "
                                     "user the right to read and change the data folder \"%3\" and the files in it, "
                                     "then start Tillora again."),
                                 {QDir::toNativeSeparators(path), qt_error_string(systemErrno),
                                  QDir::toNativeSeparators(folder)}));
}

// The data folder's "uploads" folder could not be made: the folder this
// user may not open or write, or what else stands in the way, with the
// system's own reason.
DataOutOfReach uploadsNotMade(const QString& support, const QString& uploads) {
    if (auto readOnly = diskReadOnly(support)) return *readOnly;
    const QString folder = QDir::toNativeSeparators(support);
    if (QFileInfo(support).isDir()) {
        // Tried once more, for the system's own reason.
        errno = 0;
        if (!QDir(support).mkdir(QFileInfo(uploads).fileName())) {
            const SystemError error = SystemError::now();
            // A folder that can be opened at all lists "." and "..".
            const bool opens = !QDir(support).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty();
            if (refusedToUser(error.code) && !opens)
                return DataOutOfReach(tlFill(TLT("This user of the computer may not open Tillora's data folder \"%1\" "
                                                 "(%2). Give this user the right to read and change the folder and the "
                                                 "files in it, then start Tillora again."),
                                             {folder, error.text}));
            if (refusedToUser(error.code)) return folderNotWritable(support);
        }
    }
    return DataOutOfReach(tlFill(TLT("The data folder \"%1\" could not be created: %2."),
                                 {QDir::toNativeSeparators(uploads), DiskErrors::folderNotMade(uploads)}));
}

UserError emptyFile(const QString& path, const QString& copies) {
    return UserError(tlFill(TLT("The database file \"%1\" is empty (0 bytes): its data is missing. Put a backup "
                                    "or a daily copy from \"%2\" in its place, then start Tillora again."), {QDir::toNativeSeparators(path), QDir::toNativeSeparators(copies)}));
}

// Whether a file can be made in the folder: the honest test, whatever decides
// it (modes, access lists, a read-only disk).
bool folderWritable(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    return probe.open();
}

// A new database is built under a passing name and given its own name only
// once whole, so a file of that name is never an empty start left by a
// program stopped half-way.
void createFile(const QString& path) {
    const QString building = path + QStringLiteral(".new");
    for (const char* end : {"", "-journal", "-wal", "-shm"}) QFile::remove(building + QLatin1String(end));
    {
        auto db = Db::open(building, Db::Options{.create = true, .readOnly = false, .busyTimeoutMs = state().busyTimeoutMs});
        Db::Transaction tx(*db);
        OfflineDb::createAll(*db);
        db->setUserVersion(1);
        tx.commit();
    }
    AppFolders::keepPrivate(building);
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw UserError(tlFill(TLT("The database file \"%1\" could not be created."), {QDir::toNativeSeparators(path)}));
    }
}

std::set<std::string> columnNames(Db& db, const std::string& table) {
    std::set<std::string> names;
    for (const Json& row : db.query("PRAGMA table_info(\"" + table + "\")")) names.insert(asText(row["name"]));
    return names;
}


// A column of a row read by SELECT *, null when the row lacks it.
Json field(const Json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? Json() : *it;
}

} // namespace

Db* OfflineDb::handle() { return state().handle.get(); }
QString OfflineDb::dataDir() { return state().dataDir; }
QString OfflineDb::databasePath() { return state().databasePath; }
void OfflineDb::setMaintenance(const QString& reason) { state().maintenance = reason; }
bool OfflineDb::inMaintenance() { return !state().maintenance.isEmpty(); }
void OfflineDb::setBusyTimeout(int ms) { state().busyTimeoutMs = ms; }
int OfflineDb::busyTimeout() { return state().busyTimeoutMs; }

void OfflineDb::setReadOnly(bool on) {
    State& s = state();
    s.readOnly = on;
    if (s.handle) s.handle->exec(on ? "PRAGMA query_only=ON" : "PRAGMA query_only=OFF");
}

bool OfflineDb::readOnly() { return state().readOnly; }

Db& OfflineDb::open() {
    State& s = state();
    if (s.handle) return *s.handle;
    if (!s.maintenance.isEmpty()) throw UserError(s.maintenance);
    // The splash names the long steps below while they run; none is left
    // named once the open has ended, however it ended.
    struct StepsEnd {
        ~StepsEnd() { StartSteps::clear(); }
    } stepsEnd;

    const QString support = AppFolders::appSupport();
    if (support.isEmpty()) throw UserError(QStringLiteral("This computer gives no folder for the program's data."));
    s.dataDir = support;
    // A restore cut off by a kill or a power cut is finished or undone
    // before anything reads the database or the attached files.
    RestoreJob::recover(support, QDir(support).filePath(kDbName));
    const QString uploads = QDir(support).filePath(QStringLiteral("uploads"));
    if (!QDir().mkpath(uploads)) throw uploadsNotMade(support, uploads);
    AppFolders::keepPrivate(support);
    // SQLite puts its -wal and -shm files beside the database: without a
    // folder it may write in, every save fails later.
    if (!folderWritable(support)) throw folderNotWritable(support);
    s.databasePath = QDir(support).filePath(kDbName);
    const QString path = s.databasePath;

    std::unique_ptr<Db> db;
    try {
        const QFileInfo file(path);
        if (!file.exists()) {
            createFile(path);
        } else if (file.isFile() && file.size() == 0) {
            // Never made by this program (a new file is whole before it has
            // its name): the data was lost, and opening it would quietly
            // begin an empty database in its place.
            throw emptyFile(path, snapshotDir(support));
        } else if (file.isFile()) {
            // Before anything opens it to write (SQLite replays a WAL as
            // it opens, the migration writes): a WAL that is not the
            // database's own, or a damaged file, stops here, kept aside.
            DbCheck::check(support, path);
        }
        AppFolders::keepPrivate(path);
        DbCheck::markOpen(path);
        db = Db::open(path, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = s.busyTimeoutMs});
        // SQLite opens a file it may not write read-only, without a word.
        if (sqlite3_db_readonly(db->raw(), "main") == 1) throw fileNotWritable(path);
        // Reading the schema first finds a file that is not a database, or is
        // damaged, before anything is written to it.
        db->scalar("SELECT COUNT(*) FROM sqlite_master");
        const int version = db->userVersion();
        db->exec("PRAGMA journal_mode=WAL");
        db->exec("PRAGMA synchronous=FULL");
        // The write lock is taken and given back, writing nothing: a -wal or
        // -shm file this user may not write shows here, not at the first sale.
        db->exec("BEGIN IMMEDIATE; COMMIT");
        for (const char* end : {"-wal", "-shm"}) AppFolders::keepPrivate(path + QLatin1String(end));
        if (version == 0) {
            Db::Transaction tx(*db);
            createAll(*db);
            db->setUserVersion(1);
            tx.commit();
        }
    } catch (const DbError& e) {
        if ((e.code() & 0xff) == SQLITE_READONLY) throw fileNotWritable(path);
        if ((e.code() & 0xff) == SQLITE_CANTOPEN && refusedToUser(DiskErrors::lastDatabaseErrno()))
            throw fileClosed(path, support, DiskErrors::lastDatabaseErrno());
        throw openError(path, e);
    }

    s.handle = std::move(db);
    // A failed migration or seed must not leave a half-opened handle that later
    // opens would hand out without trying again.
    try {
        migrate(*s.handle);
        seedReference(*s.handle);
    } catch (const DbError& e) {
        close();
        throw openError(path, e);
    } catch (...) {
        close();
        throw;
    }
    // Statistics make the planner's choices; without them it guesses, and a
    // join may walk every batch for each medicine. Also how a restored file
    // or one from an older program gets them. A file whose statistics cannot
    // be written (a full disk) still opens: the hot queries are written to
    // choose well without them.
    try {
        s.handle->keepStatistics();
    } catch (const DbError& e) {
        qWarning().noquote() << "The database's statistics could not be gathered:" << QString::fromUtf8(e.what());
    }
    // From here on the window's connection only reads.
    if (s.readOnly) s.handle->exec("PRAGMA query_only=ON");
    return *s.handle;
}

void OfflineDb::close() {
    State& s = state();
    stopDailySnapshot();
    // The writer's connection first: the last one to close takes the WAL away.
    DbWriter::close();
    const bool wasOpen = s.handle != nullptr;
    s.handle.reset();
    if (wasOpen) DbCheck::markClosed(s.databasePath);
    // A file put in its place may have other columns.
    OfflineApi::instance().forgetDatabase();
}

void OfflineDb::createAll(Db& db) {
    for (const auto& t : baseTables()) db.exec(t.sql);
    migrate(db);
}

namespace {

void moveImportsOutOfCorrections(Db& db) {
    // Older programs booked the quantities a price-list import set as stock
    // corrections (reason "Price-list import"), so the stock losses counted
    // them: they move, whole, to the import's own movements.
    db.run("INSERT INTO stock_imports (business_id, stock_id, product_id, product_name, batch_no, before_qty, "
           "after_qty, difference, unit_cost, imported_by, import_date, created_at) "
           "SELECT business_id, stock_id, product_id, product_name, batch_no, system_qty, counted_qty, difference, "
           "unit_cost, adjusted_by, adjust_date, created_at FROM stock_adjustments WHERE reason = 'Price-list import' "
           "ORDER BY id");
    db.run("DELETE FROM stock_adjustments WHERE reason = 'Price-list import'");
}

// Older programs left a returned line its whole discount while its quantity
// fell, so the line (and every sum made of the lines) was worth less than
// the return had left it, and a line returned whole minus its discount. Each
// such line keeps, once, the discount of what it still holds: the net its
// returns left it (they took their part of it counted from the first unit).
// The sums move with the lines, by their triggers.
void keepLineDiscountsWithTheirUnits(Db& db) {
    static const std::string kDone = "sale_line_discounts_follow_returns";
    if (db.queryOne("SELECT 1 FROM app_kv WHERE k = ?", {kDone})) return;
    const auto lines = db.query(
        "SELECT d.id, d.price, d.quantities, d.discount, r.q AS back FROM sale_details d JOIN (SELECT sale_detail_id, "
        "TOTAL(return_qty) AS q FROM sale_return_details GROUP BY sale_detail_id) r ON r.sale_detail_id = d.id "
        "WHERE r.q > 0 AND d.discount <> 0 ORDER BY d.id");
    for (const Json& line : lines) {
        const double price = num(line["price"]), left = num(line["quantities"]);
        docs::LineWorth w;
        w.returnedQty = num(line["back"]);
        w.sold = left + w.returnedQty;
        w.net = docs::cents(price * w.sold - num(line["discount"]));
        const int64_t keptNet = w.net - docs::netUpTo(w, w.returnedQty);
        db.run("UPDATE sale_details SET discount = ? WHERE id = ?",
               {docs::keptLineDiscount(price, left, keptNet), line["id"]});
    }
    db.run("INSERT INTO app_kv (k, v) VALUES (?, 'true')", {kDone});
}

} // namespace

void OfflineDb::migrate(Db& db) {
    for (const auto& st : migrationStatements()) db.exec(st.sql);

    // Columns of parties, read once before any is added.
    const auto partyCols = columnNames(db, "parties");
    for (const auto& col : partyAddedColumns())
        if (!partyCols.count(col.name)) db.exec("ALTER TABLE parties ADD COLUMN " + col.name + " " + col.decl);

    // What a customer return handed back from the drawer, for the day end's
    // expected cash; returns recorded before it was kept count 0.
    if (!columnNames(db, "sale_returns").count("refund"))
        db.exec("ALTER TABLE sale_returns ADD COLUMN refund REAL DEFAULT 0");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sale_returns_day ON sale_returns(business_id, return_date, refund)");

    // The M-Pesa code a customer's payment came with, in its own field of
    // the sale's payment. Sales from before keep theirs in the notes, which
    // stay as they were and are still searched.
    if (!columnNames(db, "sale_payment_types").count("mpesa_code"))
        db.exec("ALTER TABLE sale_payment_types ADD COLUMN mpesa_code TEXT");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sale_payments_mpesa ON sale_payment_types(mpesa_code) "
            "WHERE mpesa_code IS NOT NULL");

    // The moment a sale was made, beside its business date: a sale after the
    // day's Z report counts on the next day (its saleDate is that day's
    // start) yet keeps the time it was rung up. Sales stored before it read
    // their saleDate instead.
    if (!columnNames(db, "sales").count("sold_at")) db.exec("ALTER TABLE sales ADD COLUMN sold_at TEXT");

    // The till a sale, a shift and an activity row came from. Rows from
    // before tills were named keep it empty: they are the main till's.
    for (const char* table : {"sales", "shifts", "audit_log"})
        if (!columnNames(db, table).count("till")) db.exec(std::string("ALTER TABLE ") + table + " ADD COLUMN till TEXT");

    for (const auto& table : registerTables()) {
        const auto cols = columnNames(db, table);
        if (!cols.count("party_id")) db.exec("ALTER TABLE " + table + " ADD COLUMN party_id INTEGER");
        if (!cols.count("patient_phone") && (table == "controlled_register" || table == "insurance_claims"))
            db.exec("ALTER TABLE " + table + " ADD COLUMN patient_phone TEXT");
    }
    const auto controlledCols = columnNames(db, "controlled_register");
    if (controlledCols.count("business_id") && controlledCols.count("drug_name") &&
        columnNames(db, "prescriptions").count("business_id"))
        for (const auto& st : registerStatements()) db.exec(st.sql);

    // The sales' day sums the yearly reports read; a file from before them
    // (an older program's, or a restored backup) gets them built here.
    ensureDaySums(db);

    Db::Transaction tx(db);
    mergePatientsIntoCustomers(db);
    moveImportsOutOfCorrections(db);
    // Pharmacies set up when the starting catalogue carried no schedules
    // sold controlled medicines over the counter.
    markControlledMedicinesOnce(db);
    keepLineDiscountsWithTheirUnits(db);
    tx.commit();

    ensureSearchIndex(db);
}

QString OfflineDb::mergeList(const QString& a, const QString& b) {
    const QString joined = a + QLatin1Char(',') + b;
    QStringList kept;
    QSet<QString> seen;
    static const QRegularExpression separators(QStringLiteral("[,;\n]"));
    for (const QString& raw : joined.split(separators)) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty()) continue;
        const QString key = piece.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept << piece;
    }
    return kept.join(QStringLiteral(", "));
}

void OfflineDb::mergePatientsIntoCustomers(Db& db) {
    const auto patients = db.query("SELECT * FROM patients ORDER BY id");
    for (const Json& p : patients) {
        const QString key = phoneKey(textOf(p, "phone"));
        std::optional<Json> match;
        if (!key.isEmpty()) {
            const auto candidates = db.query(
                "SELECT * FROM parties WHERE business_id IS ? AND IFNULL(type, '') <> 'Supplier' ORDER BY id",
                {field(p, "business_id")});
            for (const Json& c : candidates)
                if (phoneKey(textOf(c, "phone")) == key) {
                    match = c;
                    break;
                }
        }
        if (match) {
            const Json& c = *match;
            auto keepOrPatient = [&](const char* col) -> Json {
                return textOf(c, col).trimmed().isEmpty() ? field(p, col) : field(c, col);
            };
            QStringList notes;
            if (!textOf(c, "medical_notes").isEmpty()) notes << textOf(c, "medical_notes");
            if (!textOf(p, "notes").isEmpty()) notes << textOf(p, "notes");
            const QString patientName = textOf(p, "patient_name");
            if (!patientName.isEmpty() && patientName.toLower() != textOf(c, "name").toLower())
                notes << QStringLiteral("Also recorded as ") + patientName;
            db.run("UPDATE parties SET dob=?, sex=?, id_no=?, insurer=?, member_no=?, allergies=?, conditions=?, "
                   "current_meds=?, medical_notes=? WHERE id=?",
                   {keepOrPatient("dob"), keepOrPatient("sex"), keepOrPatient("id_no"), keepOrPatient("insurer"),
                    keepOrPatient("member_no"),
                    sstr(mergeList(textOf(c, "allergies"), textOf(p, "allergies"))),
                    sstr(mergeList(textOf(c, "conditions"), textOf(p, "conditions"))),
                    sstr(mergeList(textOf(c, "current_meds"), textOf(p, "current_meds"))),
                    sstr(notes.join(QStringLiteral(". "))), field(c, "id")});
        } else {
            db.run("INSERT INTO parties (business_id, name, phone, type, status, dob, sex, id_no, allergies, "
                   "conditions, current_meds, insurer, member_no, medical_notes, created_at, updated_at) "
                   "VALUES (?, ?, ?, 'Retailer', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {field(p, "business_id"), sstr(textOf(p, "patient_name")), field(p, "phone"), field(p, "dob"), field(p, "sex"), field(p, "id_no"),
                    field(p, "allergies"), field(p, "conditions"), field(p, "current_meds"), field(p, "insurer"), field(p, "member_no"),
                    sstr(textOf(p, "notes")), field(p, "created_at"), field(p, "created_at")});
        }
        db.run("DELETE FROM patients WHERE id=?", {field(p, "id")});
    }
}

void OfflineDb::seedReference(Db& db) {
    if (asInt(db.scalar("SELECT COUNT(*) c FROM currencies")) >= 1) return;

    const QString assetPath = Assets::path(kReferenceAsset);
    QFile file(assetPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(tlFill(TLT("The reference list \"%1\" could not be read."), {assetPath}));
    const Json asset = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (asset.is_discarded() || !asset.is_object())
        throw UserError(tlFill(TLT("The reference list \"%1\" is not a JSON object."), {assetPath}));

    auto itemsOf = [&](const char* key) -> Json {
        auto it = asset.find(key);
        if (it == asset.end()) return Json::array();
        if (!it->is_array())
            throw UserError(tlFill(TLT("The reference list \"%1\": \"%2\" is not a list."), {assetPath, QString::fromLatin1(key)}));
        return *it;
    };

    // Each item's keys name the columns of its row; a key that is no column
    // fails the open rather than being joined into SQL.
    auto insert = [&](const std::string& table, const Json& item) {
        if (!item.is_object())
            throw UserError(tlFill(TLT("The reference list \"%1\": an item of \"%2\" is not an object."), {assetPath, qstr(table)}));
        const auto cols = columnNames(db, table);
        std::string names, marks;
        Args args;
        for (const auto& [k, v] : item.items()) {
            if (!cols.count(k))
                throw UserError(tlFill(TLT("The reference list \"%1\" has an unknown column \"%2\" in \"%3\"."), {assetPath, qstr(k), qstr(table)}));
            names += (names.empty() ? "\"" : ", \"") + k + "\"";
            marks += marks.empty() ? "?" : ", ?";
            args.push_back(v);
        }
        db.run("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", args);
    };

    Db::Transaction tx(db);
    for (Json item : itemsOf("currencies")) {
        if (!item.is_object()) insert("currencies", item); // refused with its message, before any change to it
        const bool kes = item.value("code", Json()).is_string() && item["code"].get<std::string>() == "KES";
        item["is_default"] = kes ? 1 : 0;
        item["status"] = 1;
        if (kes) item["symbol"] = "KSh";
        insert("currencies", item);
    }
    for (const Json& item : itemsOf("business_categories")) insert("business_categories", item);
    tx.commit();
}

} // namespace tillora
