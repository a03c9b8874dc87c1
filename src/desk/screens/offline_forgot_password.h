#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tillora {

class DeskField;
class DeskPage;

// The password reset that works without a network: Quorvel's support gives a
// reset code for this computer's Device ID, and the store checks it and sets
// the new password.
class OfflineForgotPassword : public QWidget {
    Q_OBJECT
public:
    // `onClose` takes the page away (the back arrow, or a reset that worked).
    explicit OfflineForgotPassword(std::function<void()> onClose, QWidget* parent = nullptr);

    // Sends the reset; the store's answer shows as a toast (red when refused)
    // and a reset that worked closes the page.
    void submit();

    bool busy() const { return working; }
    DeskPage* page() const { return frame; }
    QLabel* deviceLabel() const { return device; }
    DeskField* emailField() const { return email; }
    DeskField* codeField() const { return code; }
    DeskField* passwordField() const { return password; }
    QPushButton* submitButton() const { return button; }

private:
    void setBusy(bool on);

    std::function<void()> close;
    bool working = false;
    DeskPage* frame;
    QLabel* device;
    DeskField* email;
    DeskField* code;
    DeskField* password;
    QPushButton* button;
};

} // namespace tillora
