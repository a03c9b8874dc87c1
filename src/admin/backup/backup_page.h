#pragma once

#include "admin/backup/backup_data.h"
#include "desk/screen.h"
#include "desk/kit/focus.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskPage;

// Backup & Restore: the automatic backup's switch and folder, the newest
// archives in that folder, "Back up now", and the way to the Restore page.
// Switching the backup off needs an owner's confirmation or, for staff, a
// manager's PIN; changing the folder passes the export gate (the right
// "export" or a manager's PIN), since every backup then goes there.
//
// Parts by object name: "backupNow", "backupSwitch", "backupLastRun",
// "backupFolder", "backupChangeFolder", "backupOpenFolder", "backupNone",
// "backupArchiveRow" (each, its "backupShow"), "backupOpenRestore".
class BackupPage : public DeskScreen {
    Q_OBJECT
public:
    explicit BackupPage(QWidget* parent = nullptr);
    // This computer's backup preferences and folder: a committed write
    // changes nothing of them; a finished backup does (see the constructor).
    bool followsData() const override { return false; }

    const DeskBackupState& data() const { return loaded; }
    bool busy() const { return working; }

    // The buttons' work.
    void backUpNow();
    // Answers whether the switch may move to `on` (stored when so).
    bool setSwitch(bool on);
    void changeFolder();
    void openFolder();
    void openRestore();

protected:
    void load() override;
    void render() override;

private:
    // The page's panels: the automatic backup (its switch row, its folder
    // row), the archives in the folder, the way to the Restore page.
    void addAutomaticPanel(QWidget* body, QVBoxLayout* column);
    QHBoxLayout* backupSwitchRow(QWidget* body);
    QHBoxLayout* backupFolderRow(QWidget* body);
    void addArchivesPanel(QWidget* body, QVBoxLayout* column);
    void addRestorePanel(QWidget* body, QVBoxLayout* column);

    DeskBackupState loaded;
    bool working = false;
    double share = 0;
    // The button that had the keyboard while it was disabled by a rebuild.
    DeskFocusMark keyboard;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QPushButton* nowButton = nullptr;
};

} // namespace tillora
