#pragma once

#include "admin/staff_data.h"
#include "desk/screen.h"

class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskGrid;
class DeskPage;
struct DeskCol;

// Staff & Permissions: the owner's list of staff with their role, screens,
// actions, discount limit and manager PIN; the editor of each member's
// sign-in and rights, the manager PIN dialog and removing a member. Reads
// through the users route, writes through it and through ManagerPin.
//
// Parts by object name: "staffMyPin" and "staffNew" (title-row actions),
// "staffPinNotice" (shown while the signed-in user has no PIN), "staffGrid",
// and under it, for the selected row, "staffEdit", "staffSetPin" (only for a
// person who may approve) and "staffRemove".
class StaffScreen : public DeskScreen {
    Q_OBJECT
public:
    // `modules` is the program's module table; it outlives the screen.
    explicit StaffScreen(const std::vector<DeskModule>& modules, QWidget* parent = nullptr);

    const StaffList& data() const { return loaded; }
    DeskGrid* grid() const { return table; }

    // The actions as their buttons run them.
    void addMember();
    void edit(const Json& row);
    void setPin(const Json& row);
    void setMyPin();
    void remove(const Json& row);

protected:
    void load() override;
    void render() override;

private:
    std::vector<DeskCol> columns() const;
    QWidget* rowActions();
    void showSelected(const Json& row);

    const std::vector<DeskModule>& modules;
    StaffList loaded;
    int64_t me = 0;
    Json selectedRow;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    QWidget* actionsBar = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* pinButton = nullptr;
    QPushButton* removeButton = nullptr;
};

} // namespace tillora
