#pragma once

#include "desk/navigation/nav.h"
#include "desk/session/perms.h"
#include "store/http.h"
#include "store/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// A starting point for a staff member's rights: the screens of its groups,
// exactly its actions and its discount limit.
struct DeskRole {
    QString name;
    QString description;
    QStringList groups;
    QStringList actions;
    double maxDiscount = 0;
};

// Cashier, Pharmacist, Store keeper, Accountant and Manager, in that order.
const std::vector<DeskRole>& deskRoles();

// The screens a staff member can be given: the modules that are not the
// owner's alone and whose group is neither Overview nor Settings (those two
// every signed-in person sees), in the module table's order.
std::vector<const DeskModule*> staffScreens(const std::vector<DeskModule>& modules);

// How many screens the rights open: the listed modules that are staff
// screens, or, with no module list, every staff screen of the granted groups.
int staffScreenCount(const DeskRights& rights, const std::vector<DeskModule>& modules);
// The first two words of each granted action's label (the key when it has
// none), joined by ", ". With `language` Swahili the labels are its own.
QString staffActionsSummary(const QStringList& actions, const QString& language = QString());
// "15%": the limit rounded to a whole number.
QString staffLimitText(double limit);

// The editor of one staff member's rights and sign-in, as plain state: every
// change the dialog offers, and what its save sends.
class StaffEditor {
public:
    enum class GroupState { none, some, all };

    // `row` is the staff row as the users route lists it; null for a new
    // member, who starts as a Cashier. A row is read as the rights reader
    // reads it, with the same defaults, so the owner edits what the person
    // really gets.
    StaffEditor(const std::vector<DeskModule>& modules, const Json& row = Json());

    bool isNew() const { return row.is_null(); }
    const Json& staffRow() const { return row; }
    const QString& role() const { return roleLabel; }
    // The ticked screens and the granted actions, in the order they were ticked.
    const QStringList& screens() const { return ticked; }
    const QStringList& actions() const { return granted; }
    double limit() const { return discountLimit; }
    // What the slider shows: the limit as a whole number within 0 to 50.
    int sliderValue() const;
    bool mayDiscount() const { return granted.contains(deskRightKey(DeskRight::discount)); }

    // The staff screens and their groups, in table order.
    const std::vector<const DeskModule*>& offered() const { return eligible; }
    QStringList groups() const;
    std::vector<const DeskModule*> screensOf(const QString& group) const;
    GroupState groupState(const QString& group) const;
    bool allTicked() const;

    // A preset: its name, every staff screen of its groups, exactly its
    // actions and its limit.
    void choose(const DeskRole& preset);
    // "Custom": only the label changes.
    void chooseCustom();
    // One screen chip, one group box or one action box: the label becomes
    // "Custom". A group box unticks the group when all of it is ticked and
    // otherwise ticks all of it.
    void toggleScreen(const QString& id);
    void toggleGroup(const QString& group);
    void toggleAction(const QString& key);
    // "All" ticks every staff screen, "None" (when all are ticked) unticks
    // them; the label stays.
    void allOrNone();
    // The slider moved; the label stays.
    void setLimit(int percent);

    // Why the save cannot go ahead ("" when it can), in the order the form
    // checks: name and email, the password (6 or more characters whenever
    // one is typed, for a new member always), at least one screen.
    QString refusal(const QString& name, const QString& email, const QString& password) const;
    // The body the users route gets: name and email trimmed, the password only
    // when typed, and the row's visibility with "desk" set to these rights and
    // the older "desk_groups" gone (other members kept).
    Json body(const QString& name, const QString& email, const QString& password) const;

private:
    void setTicked(const QStringList& ids);

    Json row;
    std::vector<const DeskModule*> eligible;
    QString roleLabel;
    QStringList ticked;
    QStringList granted;
    double discountLimit = 0;
};

// Why a PIN and its repeat cannot be saved ("" when they can): 4 to 6
// digits, and both the same.
QString managerPinRefusal(const QString& pin, const QString& again);

// What the staff page shows: the staff rows as the users route gives them
// (newest account first) and who among them and the signed-in user has a
// manager PIN.
struct StaffList {
    std::vector<Json> rows;
    QSet<int64_t> pins;
};
// The rows, read on `db` (a worker's own connection) through the users route
// with the signed-in `headers`.
std::vector<Json> loadStaffRows(Db& db, const Headers& headers);
// Who among `rows` and the signed-in user has a manager PIN: a setting by
// key each, on the program's connection.
QSet<int64_t> staffWithPins(Db& db, const std::vector<Json>& rows, int64_t signedInUserId);

// The rights a listed row grants (its visibility read with the defaults).
DeskRights staffRights(const Json& row);

// Writes through the users route: a new member (POST) or a change (PUT);
// ApiException with the route's words when refused.
void saveStaff(const StaffEditor& editor, const QString& name, const QString& email, const QString& password);
void removeStaff(int64_t id);

} // namespace tillora
