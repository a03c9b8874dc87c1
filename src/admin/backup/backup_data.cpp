/*
 * Collects what the backup pages show, words it, decides whether a step that needs approval may go
 * on, and asks the system's file questions. State is read afresh at each call from DeskAutoBackup,
 * DeskState and Prefs; what stays here between calls is the picker that set() installed. While one
 * is installed, instance() prefers it to the built-in dialogs.
 */
#include "admin/backup/backup_data.h"
#include "desk/kit/swahili.h"

#include "admin/backup/auto_backup.h"
#include "desk/state.h"
#include "desk/session/manager_pin.h"
#include "platform/prefs.h"
#include "store/translatable.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace tillora {

DeskBackupState loadDeskBackup() {
    DeskAutoBackup& backup = DeskAutoBackup::instance();
    DeskBackupState s;
    s.folder = backup.folder();
    s.enabled = backup.enabled();
    s.lastRun = DeskAutoBackup::lastRun();
    s.leftOut = DeskAutoBackup::lastLeftOut();
    s.archives = backup.list();
    return s;
}

namespace {

QString attachedFiles(int n) {
    // The L in %L1 groups digits by the default locale: 1200 reads "1,200" in an English one.
    return n == 1 ? QStringLiteral("1 attached file") : QStringLiteral("%L1 attached files").arg(n);
}

} // namespace

QString leftOutLine(const BackupLeftOut& leftOut, int shown) {
    return QStringLiteral("The last backup left out %1: %2. Rename or move them, then back up again.")
        .arg(attachedFiles(leftOut.total), leftOutSummary(leftOut, shown));
}

QString backupSavedText(const QString& archive, const QStringList& leftOut) {
    const QString name = QFileInfo(archive).fileName();
    if (leftOut.isEmpty()) return QStringLiteral("Backup saved: ") + name;
    // The count comes from the list itself, so with 5 files left out the text says "5 attached
    // files" although the summary is asked for 3.
    const BackupLeftOut left{static_cast<int>(leftOut.size()), leftOut};
    return QStringLiteral("Backup saved without %1: %2. Not in it: %3.")
        .arg(attachedFiles(left.total), name, leftOutSummary(left, 3));
}

QString lastRunLine(const std::optional<QString>& lastRun) {
    const QString& language = DeskState::instance().locale();
    return lastRun ? tlTrFor(language, TLT("Last backup: %1")).arg(*lastRun)
                   : tlTrFor(language, TLT("No backup yet."));
}

QString archiveSizeText(int64_t bytes) {
    // An archive below about 52 KB rounds down to "0.0 MB".
    return QString::number(static_cast<double>(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

std::optional<QString> shownLastBackup() {
    try {
        const QString text = Prefs::instance().getString(QStringLiteral("tl_last_backup")).trimmed();
        // A failed read of the preference counts as no value, so the caller gets none instead of
        // an exception.
        if (!text.isEmpty()) return text;
    } catch (...) {
    }
    return std::nullopt;
}

QString copyDate(const QString& path) {
    QString name = QFileInfo(path).completeBaseName();
    const int at = name.indexOf(QLatin1String("tillora-"));
    // 8 is the length of "tillora-". Text before it stays: "old-tillora-2026-12-14.db" gives
    // "old-2026-12-14".
    if (at >= 0) name.remove(at, 8);
    return name;
}

bool mayChangeBackups(const QObject* context, const QString& label) {
    const auto& session = DeskState::instance().session();
    // Tested first, so nobody is asked for a PIN without a session.
    if (!session) return false;
    if (session->isOwner()) return true;
    return ManagerPin::approve(context, label);
}

namespace {

bool dialogsAvailable() {
    // QFileDialog is a widget and needs a QApplication. On the offscreen and minimal platforms
    // nobody could see or answer it, and the modal call would not return.
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal");
}

class SystemPickers final : public BackupFilePickers {
public:
    std::optional<QString> openArchive(QWidget* parent) override {
        if (!dialogsAvailable()) return std::nullopt;
        // It opens where the backups are kept, where the program itself put them.
        const QString folder = DeskAutoBackup::chosenFolder();
        const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a backup"),
                                                          QFileInfo(folder).isDir() ? folder : QString(),
                                                          QStringLiteral("Backup (*.zip)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    std::optional<QString> chooseFolder(QWidget* parent) override {
        if (!dialogsAvailable()) return std::nullopt;
        const QString path = QFileDialog::getExistingDirectory(parent, tlTr(parent, TLT("Choose where to keep backups")));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

// Null until set() is called, and null again after set({}); both mean the built-in pickers.
std::unique_ptr<BackupFilePickers>& installed() {
    static std::unique_ptr<BackupFilePickers> pickers;
    return pickers;
}

} // namespace

// Use the reference at once: set() destroys the pickers installed before, and a reference kept to
// them would dangle.
BackupFilePickers& BackupFilePickers::instance() {
    static SystemPickers system;
    return installed() ? *installed() : static_cast<BackupFilePickers&>(system);
}

void BackupFilePickers::set(std::unique_ptr<BackupFilePickers> pickers) { installed() = std::move(pickers); }

bool BackupFilePickers::production() { return !installed(); }

} // namespace tillora
