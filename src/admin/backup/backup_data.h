#pragma once

// What the Backup & Restore page and the Restore page show and ask, without
// widgets: their state, the texts made of it, who may replace all data or
// switch the automatic backup off, and the two file questions behind a seam.

#include "desk/product/upkeep.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace tillora {

// The desktop page's state, read in one step: folder, switch, last run,
// what the last backup left out, archives.
struct DeskBackupState {
    QString folder;
    bool enabled = true;
    std::optional<QString> lastRun;
    std::optional<BackupLeftOut> leftOut;
    QStringList archives; // newest first, every archive in the folder
};
DeskBackupState loadDeskBackup();

// What a backup left out, for people: "The last backup left out 2 attached
// files: uploads/aux.jpg: why; ... Rename or move them, then back up again."
QString leftOutLine(const BackupLeftOut& leftOut, int shown);
// The message of a finished backup: "Backup saved: <name>", or, with files
// left out, "Backup saved without 2 attached files: <name>. Not in it: ...".
QString backupSavedText(const QString& archive, const QStringList& leftOut);

// The desktop page lists this many archives.
inline constexpr int kArchivesListed = 12;
// ... and names this many of the files the last backup left out.
inline constexpr int kLeftOutListed = 10;

// "Last backup: <text>", or "No backup yet." without one.
QString lastRunLine(const std::optional<QString>& lastRun);
// Bytes as MB with one decimal: 13002342 gives "12.4 MB".
QString archiveSizeText(int64_t bytes);

// The Restore page: "tl_last_backup", none when absent or empty.
std::optional<QString> shownLastBackup();
// A daily copy's date: its file name without extension, the first
// "tillora-" removed ("tillora-2026-12-14.db" gives "2026-12-14").
QString copyDate(const QString& path);

// Whether the signed-in user may go on with a step that replaces all data or
// switches the backup off: owners answer the confirmation already asked;
// staff need a manager's PIN (asked here, labelled `label`). False without a
// session.
bool mayChangeBackups(const QObject* context, const QString& label);

// The system's file questions of the two pages, behind one seam so that
// tests answer them. The program's own use QFileDialog; where no window can
// be shown they answer none.
class BackupFilePickers {
public:
    virtual ~BackupFilePickers() = default;
    // One .zip file to restore, or none when cancelled.
    virtual std::optional<QString> openArchive(QWidget* parent) = 0;
    // "Choose where to keep backups", no initial folder; none when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;

    static BackupFilePickers& instance();
    // Installs the pickers (none: back to the program's own).
    static void set(std::unique_ptr<BackupFilePickers> pickers);
    // Whether the program's own is in place (no test's stand-in).
    static bool production();
};

} // namespace tillora
