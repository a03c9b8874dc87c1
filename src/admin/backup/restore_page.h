#pragma once

#include "desk/screen.h"
#include "desk/kit/focus.h"

#include <QStringList>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace tillora {

// The Restore page: the last backup, a backup on demand offered for saving
// (once the export gate lets it go: it holds all data), a restore from a backup archive (one made here or by the phone app) and a
// restore of one of the daily copies. A restore replaces all data: it is
// confirmed, staff need a manager's PIN, and it runs through DeskRestore
// (checked beside the live data, swapped in whole, then a restart).
//
// Parts by object name: "restoreStatusTitle", "restoreStatusText",
// "restoreBackUp", "restoreFromFile", "restoreProgress", "restoreCopies"
// (the section, "restoreCopiesToggle" opens it), "restoreCopyRow" (each, its
// "restoreCopy").
class RestorePage : public DeskScreen {
    Q_OBJECT
public:
    explicit RestorePage(QWidget* parent = nullptr);

    bool busy() const { return working; }
    const QStringList& copies() const { return snapshots; }

    // The buttons' work.
    void backUpNow();
    void restoreFromFile();
    void restoreCopy(const QString& copy);

protected:
    void load() override;
    void render() override;

private:
    void setBusy(bool on);
    void showProgress(double share);
    void restoreDone(const QString& error);
    // The page's parts: the card of the last backup, "Back up now" and
    // "Restore from a backup" (with the progress while busy), and the card
    // of the daily copies.
    QWidget* lastBackupCard();
    void addBackupButtons(QWidget* body, QVBoxLayout* column);
    QWidget* dailyCopiesCard();

    std::optional<QString> lastBackup;
    QStringList snapshots;
    bool working = false;
    bool copiesOpen = false;
    double share = -1;
    // The button that had the keyboard while it was disabled by a rebuild.
    DeskFocusMark keyboard;
    QVBoxLayout* holder = nullptr;
    QWidget* page = nullptr;
};

} // namespace tillora
