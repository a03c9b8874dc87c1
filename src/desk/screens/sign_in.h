#pragma once

#include "desk/screens/offline_forgot_password.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace tillora {

class AuthFrame;
class DeskField;
class DeskSegmented;

// The sign-in screen, which also creates a new account; "Forgot password?"
// opens the offline password reset over it.
class DeskSignIn : public QWidget {
    Q_OBJECT
public:
    explicit DeskSignIn(QWidget* parent = nullptr);

    bool createMode() const { return creating; }
    bool busy() const { return working; }
    void setCreateMode(bool create);
    // Signs in, or creates the account in create mode. Refusals show as the
    // error text; nothing leaves this call as an exception.
    void submit();
    // Opens the password reset over this screen; it closes itself when done.
    void openReset();

    DeskField* nameField() const { return name; }
    DeskField* emailField() const { return email; }
    DeskField* passwordField() const { return password; }
    // The caption above the password field.
    QString passwordCaption() const;
    QLabel* headingLabel() const { return heading; }
    QLabel* subtitleLabel() const { return subtitle; }
    QLabel* errorLabel() const { return error; }
    QLabel* deviceLabel() const { return device; }
    QPushButton* submitButton() const { return button; }
    QPushButton* switchLink() const { return switcher; }
    QPushButton* forgotLink() const { return forgot; }
    // The eye at the end of the password field, which shows or hides it.
    QAction* eyeAction() const { return eye; }
    bool passwordVisible() const { return passwordShown; }
    AuthFrame* frame() const { return authFrame; }
    // English or Kiswahili for whoever signs in next: the screen turns to it
    // at once, and the account keeps it.
    DeskSegmented* languageChoice() const { return languages; }
    // The reset page while it is open.
    OfflineForgotPassword* resetPage() const { return reset; }

private:
    void refresh();
    void setBusy(bool on);
    void setPasswordShown(bool shown);
    void closeReset();

    bool creating = false;
    bool working = false;
    bool passwordShown = false;
    QStackedLayout* pages;
    AuthFrame* authFrame;
    DeskField* name;
    DeskField* email;
    DeskField* password;
    QLabel* heading;
    QLabel* subtitle;
    QLabel* error;
    QLabel* device;
    QPushButton* button;
    QPushButton* switcher;
    QPushButton* forgot;
    DeskSegmented* languages = nullptr;
    QAction* eye;
    QPointer<OfflineForgotPassword> reset;
};

} // namespace tillora
