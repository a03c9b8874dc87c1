#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tillora {

class AuthFrame;
class DeskField;

// Sets up the pharmacy of a new account: its name, phone, location and the
// cash in the drawer. Creating it loads the medicine list into its stock.
class DeskSetup : public QWidget {
    Q_OBJECT
public:
    explicit DeskSetup(QWidget* parent = nullptr);

    // Creates the pharmacy; a refusal shows as the error text and nothing
    // leaves this call as an exception.
    void submit();
    bool busy() const { return working; }

    DeskField* nameField() const { return name; }
    DeskField* phoneField() const { return phone; }
    DeskField* locationField() const { return location; }
    DeskField* cashField() const { return cash; }
    QLabel* errorLabel() const { return error; }
    QPushButton* submitButton() const { return button; }
    QPushButton* otherAccountLink() const { return other; }
    AuthFrame* frame() const { return authFrame; }

private:
    void setBusy(bool on);

    bool working = false;
    AuthFrame* authFrame;
    DeskField* name;
    DeskField* phone;
    DeskField* location;
    DeskField* cash;
    QLabel* error;
    QPushButton* button;
    QPushButton* other;
};

} // namespace tillora
