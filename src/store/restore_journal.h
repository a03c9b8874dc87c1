#pragma once

// The journal of a restore's swap: one small file in the data folder naming
// the restore's folders and the last step begun. Each step is recorded, on
// the disk, before it takes effect; each new state is written whole to
// "<journal>.new", flushed and renamed over the journal, so the file on the
// disk is always one whole state. A restore recorded as done stays; any
// other is undone by settle, which checks on the disk which of the recorded
// steps did happen, so it can be cut off and run again without harm.

#include <QString>

#include <functional>
#include <optional>

namespace tillora {

struct RestoreJournal {
    // In the order they are taken. While "prepare" only new files beside the
    // live data are made (the safety copy, the staged files made ready);
    // then the live uploads folder goes into the safety copy, the staged
    // one takes its place, the staged database is renamed over the live one.
    enum class Step { prepare = 1, uploadsOut, uploadsIn, database, done, rolledBack };

    // Names a restore uses: its staging folder in the data folder, its safety
    // copy in the safety folder, the old database inside the safety copy, the
    // attached files' folder in each of them.
    static constexpr const char* kStagingPrefix = "restore-staging-";
    static constexpr const char* kSafetyPrefix = "before-restore-";
    static constexpr const char* kSafetyDatabase = "tillora_offline.db";
    static constexpr const char* kUploads = "uploads";

    QString staging;  // the staging folder's name in the data folder
    QString safety;   // the safety copy's name in the safety folder
    QString database; // the staged database's name in the staging folder
    bool hadDatabase = true;
    Step step = Step::prepare;

    static QString path(const QString& dataDir);
    // The journal of the folder; none when there is none. Throws UserError
    // when it cannot be read or names anything but plain entries of its folders.
    static std::optional<RestoreJournal> read(const QString& dataDir);
    // This state in place of the last, on the disk before it returns. Throws
    // UserError when it cannot be written (the last state stays then).
    void write(const QString& dataDir) const;
    // Brings the data folder where the journal leads: done keeps the new
    // database and files; any other step is undone, back to the old ones.
    // Then the leftovers go (the staging folder; after an undo the safety
    // copy of data that stayed in place) and the journal with them. Throws
    // UserError when a step cannot be undone; the journal stays for the next try.
    void settle(const QString& dataDir, const QString& databasePath) const;

    // Whether `name` is one plain entry of a folder beginning with `prefix`.
    static bool plainName(const QString& name, const QString& prefix);

    // Tests: a step about to change files, by name (RestoreJob::setProbeForTests).
    static void probe(const char* step);
    static void setProbe(std::function<void(const char*)> probe);
};

} // namespace tillora
