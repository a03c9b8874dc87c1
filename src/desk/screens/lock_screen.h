#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tillora {

class ElidedLabel;

class DeskField;

// Covers the whole window while it is locked, until the signed-in user types
// their password again or chooses "Switch user". While it is shown it keeps
// the keyboard: key presses meant for the window underneath go to its
// password field instead.
class DeskLockScreen : public QWidget {
    Q_OBJECT
public:
    explicit DeskLockScreen(QWidget* parent = nullptr);
    ~DeskLockScreen() override;

    QLineEdit* passwordField() const;
    QPushButton* unlockButton() const { return unlockBtn; }
    QPushButton* switchUserButton() const { return switchBtn; }
    // The text under the field; empty when there is none.
    QString errorText() const;
    QString nameLine() const;
    bool busy() const { return working; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One unlock attempt with the password as typed.
    void unlock();
    void switchUser();
    void setError(const QString& text);
    void refreshNames();
    bool holds(const QObject* object) const;

    DeskField* password;
    ElidedLabel* names;
    QLabel* error;
    QPushButton* unlockBtn;
    QPushButton* switchBtn;
    bool working = false;
    bool guarding = false;   // the application-wide key filter is installed
    bool forwarding = false; // a key is being handed to the password field
};

} // namespace tillora
