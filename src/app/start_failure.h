#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tillora {

// Shown in place of the splash when the data cannot be opened: the reason,
// and the ways on from there: "Restore a daily copy" (one of the copies in
// "auto_backups", chosen in a list), "Restore a backup file" (a backup
// archive), each through the restore job as on the Restore page (checked,
// swapped in whole, the old file kept as a safety copy, then a restart on the
// sign-in screen, where the owner of the restored data signs in), and
// "Close Tillora". Tab moves between the buttons, Enter presses the one
// that has the keyboard; the first has it at the start. When the data folder
// or the database is out of this user's reach (not `restorable`), a restore
// would write into that same folder and cannot help: "Close Tillora" is the
// only button, and the hint says why.
//
// Parts by object name: "startFailureReason", "startFailureRestoreCopy",
// "startFailureRestoreFile", "startFailureClose", "startFailureStatus" (the
// restore's progress or why it failed).
class StartFailureView final : public QWidget {
    Q_OBJECT
public:
    StartFailureView(const QString& reason, bool restorable, QWidget* parent);

    // The buttons' work.
    void restoreCopy();
    void restoreFile();
    bool restoring() const { return busy; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setBusy(bool on);
    void finished(const QString& error);

    QString reasonText;
    bool restorable;
    QLabel* title;
    QLabel* reasonLabel;
    QLabel* hint;
    QLabel* status;
    QPushButton* copyButton;
    QPushButton* fileButton;
    QPushButton* closeButton;
    bool busy = false;
};

} // namespace tillora
