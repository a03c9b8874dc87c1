#pragma once

#include "admin/staff_data.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace tillora {

class DeskField;

// The body of the staff editor: the sign-in fields, the role chips and the
// two panels of screens and actions, all kept in step with a StaffEditor.
//
// Parts by object name: "staffName", "staffEmail", "staffPassword" (fields),
// "staffRole_<name>" and "staffRole_Custom" (role chips), "staffScreensPanel"
// with "staffAllNone", "staffGroup_<group>" (three-state boxes) and
// "staffScreen_<id>" (screen chips), "staffAction_<key>" (action boxes),
// "staffLimitHeading", "staffLimit" (slider), "staffLimitValue", "staffNote".
class StaffEditorView : public QWidget {
    Q_OBJECT
public:
    explicit StaffEditorView(StaffEditor editor, QWidget* parent = nullptr);

    const StaffEditor& editor() const { return state; }
    DeskField* nameField() const { return name; }
    DeskField* emailField() const { return email; }
    DeskField* passwordField() const { return password; }

    // The save step: refuses with FormatError, writes through the users route.
    void save();

private:
    // Runs one change of the state, then shows the state again.
    void change(const std::function<void()>& step);
    void refresh();
    // The parts of the body, top to bottom: the sign-in fields, the role
    // chips, then the panels of screens and of actions side by side.
    void addSignInFields(QVBoxLayout* column);
    void addRoleChips(QVBoxLayout* column);
    QWidget* buildScreensPanel();
    QWidget* buildActionsPanel();

    StaffEditor state;
    DeskField* name;
    DeskField* email;
    DeskField* password;
    QWidget* screensPanel = nullptr;
    QPushButton* allNone = nullptr;
    QSlider* slider = nullptr;
    QLabel* heading = nullptr;
    QLabel* sliderValue = nullptr;
};

// The editor of a new member (null row) or a listed one; true when saved.
bool editStaffMember(QWidget* context, const std::vector<DeskModule>& modules, const Json& row);

// The manager PIN dialog for a user ("yourself" for the signed-in one);
// true when a PIN was saved.
bool editManagerPin(QWidget* context, int64_t userId, const QString& name);

} // namespace tillora
