/*
 * Stores the state of a restore's swap as a small JSON file and undoes or finishes the swap from
 * it. read turns the file back into a RestoreJournal and refuses what it cannot follow; write
 * replaces the file by a rename; settle works from the loaded state. For an unfinished swap,
 * settle goes backwards through the steps (database, new uploads, old uploads), records
 * rolledBack, and only then deletes folders and finally the journal. Errors leave settle as
 * exceptions before the journal is removed, so a later run starts from the same record.
 */
#include "store/restore_journal.h"

#include "platform/file_sync.h"
#include "store/errors.h"
#include "store/json.h"
#include "store/restore_job.h"
#include "store/translatable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace tillora {

namespace {

const QLatin1String kJournalName("restore-journal.json");

using Step = RestoreJournal::Step;

// Used in both directions: write looks up the text by Step, read the Step by text. Each Step needs
// a row, because write uses the row it finds without a test. The texts are the format on the disk,
// so a renamed one makes a journal already written unreadable.
constexpr std::pair<Step, const char*> kStepNames[] = {
    {Step::prepare, "prepare"},   {Step::uploadsOut, "uploads-out"}, {Step::uploadsIn, "uploads-in"},
    {Step::database, "database"}, {Step::done, "done"},              {Step::rolledBack, "rolled-back"},
};

// A function-local static is built on first use, so the hook does not depend on the order in which
// globals are initialised.
std::function<void(const char*)>& probeHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

void probe(const char* step) { RestoreJournal::probe(step); }

// The journal unreadable: the one safe way out named, the newest safety copy
// (the database and attached files as they were before the restore), which
// no clean-up removes while a journal stands.
UserError unreadableJournal(const QString& path) {
    // The journal lies directly in the data folder, so its own path is enough to find the safety
    // copies.
    const QString dataDir = QFileInfo(path).absolutePath();
    const QDir safety(RestoreJob::safetyDir(dataDir));
    QStringList copies = safety.entryList({QString::fromLatin1(RestoreJournal::kSafetyPrefix) + QLatin1Char('*')},
                                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // A name ending in ".part" is not offered, since the message tells people to put the named
    // copy in place of their data. The list stays sorted by name, so last() is the highest name
    // left.
    copies.erase(std::remove_if(copies.begin(), copies.end(),
                                [](const QString& name) { return name.endsWith(QLatin1String(".part")); }),
                 copies.end());
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
    if (copies.isEmpty())
        return UserError(tlFill(TLT("A restore was cut off and its record %1 cannot be read, so Tillora cannot tell "
                                        "whether it finished. No copy of the data from before the restore was kept "
                                        "(%2 holds none), so the data folder is left as it is: delete %1 and start "
                                        "Tillora again, then check the latest sales."), {native(path), native(safety.path())}));
    const QString newest = safety.filePath(copies.last());
    // No database path reaches this function, so the live database is named as kSafetyDatabase
    // inside the data folder.
    return UserError(tlFill(TLT("A restore was cut off and its record %1 cannot be read, so Tillora cannot tell "
                                    "whether it finished. The data as it was before the restore is kept in %2: its "
                                    "database %3 and its attached files (the folder \"%4\"). To go back to it, close "
                                    "Tillora, put that database in place of %5 and that folder in place of %6, delete "
                                    "%1, then start Tillora again."), {native(path), native(newest), QString::fromLatin1(RestoreJournal::kSafetyDatabase), QString::fromLatin1(RestoreJournal::kUploads), native(QDir(dataDir).filePath(QString::fromLatin1(RestoreJournal::kSafetyDatabase))), native(QDir(dataDir).filePath(QString::fromLatin1(RestoreJournal::kUploads)))}));
}

void removeJournal(const QString& dataDir) {
    probe("journal removed");
    QFile::remove(RestoreJournal::path(dataDir));
    FileSync::folder(dataDir);
}

// `what` is a complete sentence set into the message. settle throws this before it records
// rolledBack or deletes a folder, so the safety copy is still there for the next try.
UserError cannotUndo(const QString& what) {
    return UserError(tlFill(TLT("A restore was cut off and could not be undone: %1 Close Tillora and start it "
                                    "again; it tries again before it opens anything."), {what}));
}

// The safety copy's database copied to `to` (a new name) and flushed; false,
// `to` removed, on any failure.
bool copyWhole(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    // NewOnly makes the open fail when `to` already exists, so the caller removes an old one
    // first.
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    // read answers 0 at the end and -1 on an error; -1 still enters the body, where n > 0 turns ok
    // false. A file of 2.5 MiB takes three rounds (1, 1 and 0.5 MiB) and a fourth read that
    // answers 0.
    for (qint64 n = 0; ok && (n = in.read(buf.data(), buf.size())) != 0;) ok = n > 0 && out.write(buf.constData(), n) == n;
    ok = ok && out.flush();
    out.close();
    // flush only hands Qt's buffer to the system. The bytes are forced to the disk here, before
    // the caller renames the copy over the live database.
    ok = ok && FileSync::file(to);
    if (!ok) QFile::remove(to);
    return ok;
}

bool emptyFolder(const QString& path) {
    // Hidden and system entries count as content, and a link to a folder is never taken for an
    // empty folder.
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() &&
           QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

QString RestoreJournal::path(const QString& dataDir) { return QDir(dataDir).filePath(kJournalName); }

void RestoreJournal::probe(const char* step) {
    if (const auto& hook = probeHook()) hook(step);
}

void RestoreJournal::setProbe(std::function<void(const char*)> hook) { probeHook() = std::move(hook); }

// settle joins these names to folders and deletes some of them recursively, so a separator or ".."
// could lead it elsewhere: "restore-staging-a/../x" is refused for its slash. The prefix alone is
// refused too, and with an empty prefix so is an empty name.
bool RestoreJournal::plainName(const QString& name, const QString& prefix) {
    return name.startsWith(prefix) && name.size() > prefix.size() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String("..");
}

std::optional<RestoreJournal> RestoreJournal::read(const QString& dataDir) {
    const QString path = RestoreJournal::path(dataDir);
    QFile f(path);
    // Only a missing file means that no restore is pending. One that exists but cannot be opened
    // throws, because going on as if there were none could open a half-swapped folder.
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) throw unreadableJournal(path);
    // With exceptions off, bad JSON gives a value that is not an object and fails the first test
    // below. A missing key or a wrong type throws Json::exception instead, and both end in the
    // same message.
    const Json j = Json::parse(f.read(64 * 1024).toStdString(), nullptr, false);
    RestoreJournal out;
    try {
        if (!j.is_object()) throw unreadableJournal(path);
        out.staging = qstr(j.at("staging").get<std::string>());
        out.safety = qstr(j.at("safety").get<std::string>());
        out.database = qstr(j.at("database").get<std::string>());
        out.hadDatabase = j.at("hadDatabase").get<bool>();
        const std::string step = j.at("step").get<std::string>();
        const auto found = std::find_if(std::begin(kStepNames), std::end(kStepNames),
                                        [&](const auto& n) { return step == n.second; });
        if (found == std::end(kStepNames)) throw unreadableJournal(path);
        out.step = found->first;
    } catch (const Json::exception&) {
        throw unreadableJournal(path);
    }
    if (!plainName(out.staging, QLatin1String(kStagingPrefix)) || !plainName(out.safety, QLatin1String(kSafetyPrefix)) ||
        !plainName(out.database, QString()))
        throw unreadableJournal(path);
    return out;
}

void RestoreJournal::write(const QString& dataDir) const {
    const RestoreJournal& j = *this;
    const QString path = RestoreJournal::path(dataDir);
    const QString next = path + QStringLiteral(".new");
    const auto name = std::find_if(std::begin(kStepNames), std::end(kStepNames),
                                   [&](const auto& n) { return n.first == j.step; });
    const Json body = {{"staging", sstr(j.staging)},         {"safety", sstr(j.safety)},
                       {"database", sstr(j.database)},       {"hadDatabase", j.hadDatabase},
                       {"step", std::string(name->second)}};
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    // A ".new" left by a write that was cut off would make the NewOnly open below fail.
    QFile::remove(next);
    QFile f(next);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && f.write(bytes) == bytes.size() && f.flush();
    f.close();
    probe("journal written");
    // The order matters: the content reaches the disk before the rename, so a power cut cannot
    // leave the journal's name on a half-written file. The && stops at the first failure, so an
    // incomplete file is never renamed over the last state.
    if (!written || !FileSync::file(next) || !FileSync::replace(next, path) || !FileSync::folder(dataDir)) {
        QFile::remove(next);
        throw UserError(QStringLiteral("The record of the restore could not be written to the disk (is it full?)."));
    }
    probe("journal in place");
}

void RestoreJournal::settle(const QString& dataDir, const QString& databasePath) const {
    RestoreJournal j = *this;
    const QDir data(dataDir);
    const QString staging = data.filePath(j.staging);
    const QString safety = QDir(RestoreJob::safetyDir(dataDir)).filePath(j.safety);
    const QString uploads = data.filePath(QLatin1String(kUploads));
    const QString stagedUploads = QDir(staging).filePath(QLatin1String(kUploads));
    const QString safetyUploads = QDir(safety).filePath(QLatin1String(kUploads));

    // The >= tests below rely on the order of Step. A journal at uploadsIn skips the database
    // block and can undo both uploads moves; one at prepare undoes nothing but still becomes
    // rolledBack, so its safety copy goes.
    if (j.step != Step::done && j.step != Step::rolledBack) {
        // The old database back, when the new one took its place: from the
        // safety copy, through a file beside it renamed over it in one step.
        if (j.step >= Step::database && !QFileInfo::exists(QDir(staging).filePath(j.database))) {
            // These belong to the restored database. Left beside the old one, SQLite could take
            // them for its own and replay them into it.
            for (const char* end : {"-wal", "-shm", "-journal"}) QFile::remove(databasePath + QLatin1String(end));
            if (j.hadDatabase) {
                const QString back = databasePath + QStringLiteral(".rollback");
                // A copy left by an undo that was cut off would make copyWhole fail.
                QFile::remove(back);
                probe("undo: database copied");
                if (!copyWhole(QDir(safety).filePath(QLatin1String(kSafetyDatabase)), back))
                    throw cannotUndo(QStringLiteral("the old database could not be copied back from %1.")
                                         .arg(QDir::toNativeSeparators(safety)));
                probe("undo: database");
                if (!FileSync::replace(back, databasePath))
                    throw cannotUndo(QStringLiteral("the old database could not be put back."));
            } else {
                probe("undo: database");
                // There was no old database, so undoing means having none again; one already gone
                // counts as done.
                if (QFileInfo::exists(databasePath) && !QFile::remove(databasePath))
                    throw cannotUndo(QStringLiteral("the restored database could not be taken away."));
            }
            FileSync::folder(dataDir);
        }
        // The new attached files back into the staging folder.
        if (j.step >= Step::uploadsIn && !QFileInfo::exists(stagedUploads) && QFileInfo::exists(uploads)) {
            probe("undo: uploads out");
            if (!FileSync::moveFolder(uploads, stagedUploads))
                throw cannotUndo(QStringLiteral("the restored attached files could not be moved aside."));
            FileSync::folder(dataDir);
            FileSync::folder(staging);
        }
        // The old attached files back in their place.
        if (j.step >= Step::uploadsOut && QFileInfo::exists(safetyUploads)) {
            // An empty folder made meanwhile (by an open that did not wait) is no data.
            if (emptyFolder(uploads)) QDir(dataDir).rmdir(QLatin1String(kUploads));
            probe("undo: uploads in");
            if (!FileSync::moveFolder(safetyUploads, uploads))
                throw cannotUndo(QStringLiteral("the old attached files could not be moved back from %1.")
                                     .arg(QDir::toNativeSeparators(safetyUploads)));
            FileSync::folder(dataDir);
            FileSync::folder(safety);
        }
        // Must be on the disk before the staging folder goes. With the step still at uploadsIn and
        // that folder deleted, the next run would take the old uploads for the restored ones and
        // move them out.
        j.step = Step::rolledBack;
        j.write(dataDir);
    }
    // Only leftovers now: the staging folder, and after an undo the safety
    // copy of data that stayed in place.
    probe("clean up");
    QDir(staging).removeRecursively();
    // After done the safety copy stays, as it holds the replaced data.
    if (j.step == Step::rolledBack) {
        QDir(safety + QStringLiteral(".part")).removeRecursively();
        QDir(safety).removeRecursively();
    }
    FileSync::folder(RestoreJob::safetyDir(dataDir));
    // Last, so that a clean-up cut off earlier is run again from the journal.
    removeJournal(dataDir);
}

} // namespace tillora
