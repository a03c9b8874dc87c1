/*
 * Keeps the rules for staff rights: the preset roles, which screens may be given, and the editor
 * state that becomes JSON on a staff row. StaffEditor reads a row's rights when built, its choices
 * and toggles change the role label, ticked screens, granted actions and discount limit, and
 * body() writes these under "desk" in the row's visibility. refusal() is a separate check that the
 * caller runs before saving. Screens are held as pointers into the caller's module vector, so that
 * vector must outlive the editor and keep its elements in place.
 */
#include "admin/staff_data.h"

#include "admin/store_reads.h"
#include "desk/kit/swahili.h"
#include "desk/state.h"
#include "desk/session/manager_pin.h"
#include "store/api.h"
#include "store/db.h"
#include "store/translatable.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace tillora {

namespace {

// Stored by body() as the role, so this is saved data as well as a caption.
const QString kCustom = TLT("Custom");

// Built from the action table, so an action added to kDeskActions reaches the Manager preset
// without an edit here.
QStringList allActionKeys() {
    QStringList keys;
    for (const DeskAction& a : kDeskActions) keys << QString::fromLatin1(a.key);
    return keys;
}

// Groups are compared by their exact English names, so renaming either one in the module table
// would make its screens tickable for staff.
bool isStaffScreen(const DeskModule& m) {
    return !m.ownerOnly && m.group != QLatin1String("Overview") && m.group != QLatin1String("Settings");
}

// A limit as JSON: a whole number stays an integer.
Json limitJson(double limit) {
    // The finite test and the 1e15 bound keep the cast within the integer's range. 15.0 is written
    // as 15, while 12.5 stays a fraction.
    if (std::isfinite(limit) && limit == std::floor(limit) && std::fabs(limit) < 1e15)
        return Json(static_cast<int64_t>(limit));
    return Json(limit);
}

} // namespace

// The order matters: a new member gets the first entry, and the dialog lays out its chips in this
// order. Group names must equal the module table's, because choose() matches them as text, and the
// role name is what gets stored.
const std::vector<DeskRole>& deskRoles() {
    static const std::vector<DeskRole> roles = {
        {TLT("Cashier"), TLT("Sells, takes payments, looks up medicines"),
         {TLT("Sell"), TLT("People")},
         deskRightKeys({DeskRight::discount, DeskRight::manageCustomers}),
         5},
        {TLT("Pharmacist"), TLT("Dispenses, keeps registers, handles returns"),
         {TLT("Sell"), TLT("People"), TLT("Pharmacy"), TLT("Stock")},
         deskRightKeys({DeskRight::discount, DeskRight::returns, DeskRight::creditSales, DeskRight::priceLevel,
                        DeskRight::manageCustomers, DeskRight::editMedicines, DeskRight::dayEnd, DeskRight::sendSms}),
         10},
        {TLT("Store keeper"), TLT("Receives stock, counts and manages expiry"),
         {TLT("Stock")},
         deskRightKeys({DeskRight::receiveStock, DeskRight::adjustStock, DeskRight::editMedicines, DeskRight::exportLists}),
         0},
        {TLT("Accountant"), TLT("Money, debts and reports"),
         {TLT("Money"), TLT("Reports"), TLT("People")},
         deskRightKeys({DeskRight::viewProfit, DeskRight::exportLists, DeskRight::manageCustomers}),
         0},
        {TLT("Manager"), TLT("Everything except owner settings; approves staff"),
         {TLT("Sell"), TLT("Stock"), TLT("People"), TLT("Pharmacy"),
          TLT("Money"), TLT("Reports")},
         allActionKeys(),
         30},
    };
    return roles;
}

// Returns pointers to the elements of `modules`, not copies.
std::vector<const DeskModule*> staffScreens(const std::vector<DeskModule>& modules) {
    std::vector<const DeskModule*> out;
    for (const DeskModule& m : modules)
        if (isStaffScreen(m)) out.push_back(&m);
    return out;
}

int staffScreenCount(const DeskRights& rights, const std::vector<DeskModule>& modules) {
    int count = 0;
    for (const DeskModule* m : staffScreens(modules)) {
        // An empty module list is read as "decided by groups". With modules {one staff screen} and
        // groups {"Sell"} the count is 1; with no modules it is every staff screen in Sell.
        const bool open = rights.modules.isEmpty() ? rights.groups.contains(m->group) : rights.modules.contains(m->id);
        if (open) ++count;
    }
    return count;
}

namespace {

// Each action's short name for the staff list: a whole phrase of its own, so
// the summary never stops mid-phrase as the first words of a label would
// ("Add and", "Switch the").
const std::map<QString, const char*>& shortActionNames() {
    // QT_TRID_NOOP only marks the text. Translation happens at lookup, so this one map serves
    // whichever language is asked for.
    static const std::map<QString, const char*> names = {
        {deskRightKey(DeskRight::discount), QT_TRID_NOOP("Give discounts")},       {deskRightKey(DeskRight::priceChange), QT_TRID_NOOP("Change prices")},
        {deskRightKey(DeskRight::priceLevel), QT_TRID_NOOP("Switch price level")}, {deskRightKey(DeskRight::creditSales), QT_TRID_NOOP("Sell on credit")},
        {deskRightKey(DeskRight::returns), QT_TRID_NOOP("Take returns")},           {deskRightKey(DeskRight::deleteSale), QT_TRID_NOOP("Void sales")},
        {deskRightKey(DeskRight::viewProfit), QT_TRID_NOOP("See profit")},         {deskRightKey(DeskRight::receiveStock), QT_TRID_NOOP("Receive stock")},
        {deskRightKey(DeskRight::editMedicines), QT_TRID_NOOP("Edit medicines")},  {deskRightKey(DeskRight::adjustStock), QT_TRID_NOOP("Stock take")},
        {deskRightKey(DeskRight::deleteRecords), QT_TRID_NOOP("Delete records")},  {deskRightKey(DeskRight::manageCustomers), QT_TRID_NOOP("Edit customers")},
        {deskRightKey(DeskRight::exportLists), QT_TRID_NOOP("Export to Excel")},         {deskRightKey(DeskRight::openDrawer), QT_TRID_NOOP("Open the drawer")},
        {deskRightKey(DeskRight::dayEnd), QT_TRID_NOOP("Day end")},                {deskRightKey(DeskRight::sendSms), QT_TRID_NOOP("Send SMS")},
        {deskRightKey(DeskRight::approve), QT_TRID_NOOP("Approve staff")}};
    return names;
}

} // namespace

QString staffActionsSummary(const QStringList& actions, const QString& language) {
    QStringList parts;
    for (const QString& key : actions) {
        const auto it = shortActionNames().find(key);
        parts << (it == shortActionNames().end() ? key : tlTrFor(language, QLatin1String(it->second)));
    }
    return parts.join(QStringLiteral(", "));
}

QString staffLimitText(double limit) {
    // Halves round away from zero, so 12.5 reads "13%", and a limit that is not finite reads "0%".
    // Only the text is rounded.
    const double shown = std::isfinite(limit) ? std::round(limit) : 0;
    return QString::number(static_cast<long long>(shown)) + QLatin1Char('%');
}

DeskRights staffRights(const Json& row) {
    return DeskPerms::rightsOf(row.is_object() ? row.value("visibility", Json()) : Json());
}

// A row that is not an object becomes null, which isNew() takes for a new member. The eligible
// screens are filled before the body runs because choose() and setTicked() both read them.
StaffEditor::StaffEditor(const std::vector<DeskModule>& modules, const Json& staffRow)
    : row(staffRow.is_object() ? staffRow : Json()), eligible(staffScreens(modules)) {
    if (isNew()) {
        choose(deskRoles().front());
        return;
    }
    const DeskRights rights = staffRights(row);
    roleLabel = rights.role;
    // A stored module list wins over the groups, and setTicked() drops its repeated or unknown
    // ids. Without one, each granted group is expanded to all its staff screens.
    if (!rights.modules.isEmpty()) {
        setTicked(rights.modules);
    } else {
        QStringList ids;
        for (const DeskModule* m : eligible)
            if (rights.groups.contains(m->group)) ids << m->id;
        ticked = ids;
    }
    // Taken as stored, without clamping: a limit of 80 or 12.5 is saved back unchanged unless a
    // preset or the slider replaces it.
    granted = rights.actions;
    discountLimit = rights.maxDiscount;
}

// Only staff screens can be ticked: an id the table does not offer (a
// removed module, an owner's screen) is not kept.
void StaffEditor::setTicked(const QStringList& ids) {
    // The list is emptied before `ids` is read, so `ids` must not refer to `ticked` itself;
    // toggleScreen() passes a fresh list.
    ticked.clear();
    for (const QString& id : ids) {
        const bool offeredId =
            std::any_of(eligible.begin(), eligible.end(), [&](const DeskModule* m) { return m->id == id; });
        if (offeredId && !ticked.contains(id)) ticked << id;
    }
}

int StaffEditor::sliderValue() const {
    if (!std::isfinite(discountLimit)) return 0;
    // For display only: 80 gives 50 and 12.5 gives 13, while the stored limit stays as it was.
    return static_cast<int>(std::clamp(std::round(discountLimit), 0.0, 50.0));
}

QStringList StaffEditor::groups() const {
    QStringList out;
    for (const DeskModule* m : eligible)
        if (!out.contains(m->group)) out << m->group;
    return out;
}

std::vector<const DeskModule*> StaffEditor::screensOf(const QString& group) const {
    std::vector<const DeskModule*> out;
    for (const DeskModule* m : eligible)
        if (m->group == group) out.push_back(m);
    return out;
}

StaffEditor::GroupState StaffEditor::groupState(const QString& group) const {
    int on = 0, all = 0;
    for (const DeskModule* m : screensOf(group)) {
        ++all;
        if (ticked.contains(m->id)) ++on;
    }
    // Tested before the comparison with `all`, so a group without screens (0 of 0) counts as none.
    // With 2 of 3 ticked the result is some.
    if (on == 0) return GroupState::none;
    return on == all ? GroupState::all : GroupState::some;
}

bool StaffEditor::allTicked() const {
    return std::all_of(eligible.begin(), eligible.end(), [&](const DeskModule* m) { return ticked.contains(m->id); });
}

// Replaces all four parts of the state, so ticks and actions made by hand are lost. Screens follow
// the module table's order.
void StaffEditor::choose(const DeskRole& preset) {
    roleLabel = preset.name;
    ticked.clear();
    for (const DeskModule* m : eligible)
        if (preset.groups.contains(m->group)) ticked << m->id;
    granted = preset.actions;
    discountLimit = preset.maxDiscount;
}

void StaffEditor::chooseCustom() { roleLabel = kCustom; }

void StaffEditor::toggleScreen(const QString& id) {
    roleLabel = kCustom;
    if (ticked.contains(id)) {
        ticked.removeAll(id);
        return;
    }
    // Adding goes through setTicked(), so an id that is not offered is ignored, although the label
    // has already become "Custom".
    setTicked(ticked + QStringList{id});
}

void StaffEditor::toggleGroup(const QString& group) {
    roleLabel = kCustom;
    const auto screens = screensOf(group);
    // The state is read before any tick changes. A partly ticked group, say 2 of 3, gets its
    // missing screen added at the end of the list.
    if (groupState(group) == GroupState::all) {
        for (const DeskModule* m : screens) ticked.removeAll(m->id);
        return;
    }
    for (const DeskModule* m : screens)
        if (!ticked.contains(m->id)) ticked << m->id;
}

// Taking away the discount action leaves the limit alone, so granting it again brings the same
// limit back.
void StaffEditor::toggleAction(const QString& key) {
    roleLabel = kCustom;
    if (granted.contains(key))
        granted.removeAll(key);
    else
        granted << key;
}

void StaffEditor::allOrNone() {
    if (allTicked()) {
        ticked.clear();
        return;
    }
    for (const DeskModule* m : eligible)
        if (!ticked.contains(m->id)) ticked << m->id;
}

// Uses the same 0 to 50 range as the slider and sliderValue(); change them together.
void StaffEditor::setLimit(int percent) { discountLimit = std::clamp(percent, 0, 50); }

// Returns the first failure only. An empty password passes when editing, and body() then leaves it
// out.
QString StaffEditor::refusal(const QString& name, const QString& email, const QString& password) const {
    if (name.trimmed().isEmpty() || !email.contains(QLatin1Char('@')))
        return TLT("Type a name and a valid email.");
    // The same rule for a new password whether the member is new or not: a
    // short one typed when editing would otherwise be stored as it is.
    if ((isNew() || !password.isEmpty()) && password.size() < 6)
        return TLT("The password needs at least 6 characters.");
    if (ticked.isEmpty()) return TLT("Tick at least one screen they can open.");
    return {};
}

// Does no checking of its own. A group is named as soon as one of its screens is ticked, so
// "groups" alone does not show which screens were given; "modules" does, and the constructor reads
// that first.
Json StaffEditor::body(const QString& name, const QString& email, const QString& password) const {
    QStringList groupNames;
    for (const DeskModule* m : eligible)
        if (ticked.contains(m->id) && !groupNames.contains(m->group)) groupNames << m->group;
    const auto list = [](const QStringList& texts) {
        Json out = Json::array();
        for (const QString& t : texts) out.push_back(sstr(t));
        return out;
    };
    Json visibility = Json::object();
    if (!isNew()) {
        Json stored = row.value("visibility", Json());
        // The route decodes valid JSON; a text that still arrives is kept
        // when it holds an object.
        if (stored.is_string()) stored = Json::parse(stored.get<std::string>(), nullptr, false);
        // Text that does not parse gives a discarded value instead of throwing. That is no object,
        // so visibility starts empty, as for a new member.
        if (stored.is_object()) visibility = stored;
    }
    visibility["desk"] = Json{{"role", sstr(roleLabel)},
                              {"groups", list(groupNames)},
                              {"modules", list(ticked)},
                              {"actions", list(granted)},
                              {"max_discount", limitJson(discountLimit)}};
    visibility.erase("desk_groups");
    Json out = {{"name", sstr(name.trimmed())}, {"email", sstr(email.trimmed())}};
    if (!password.isEmpty()) out["password"] = sstr(password);
    out["visibility"] = std::move(visibility);
    return out;
}

QString managerPinRefusal(const QString& pin, const QString& again) {
    // The \A and \z anchors cover the whole text, so even a trailing newline is refused. "1234"
    // passes and "123" does not.
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{4,6}\\z"));
    if (!digits.match(pin).hasMatch()) return QStringLiteral("Use 4 to 6 digits.");
    if (pin != again) return TLT("The two PINs are different.");
    return {};
}

std::vector<Json> loadStaffRows(Db& db, const Headers& headers) {
    std::vector<Json> rows;
    const Json answer = storeGetOn(db, QStringLiteral("users"), headers);
    const Json data = answer.value("data", Json::array());
    // An answer whose "data" is not an array gives an empty list, and entries that are not objects
    // are skipped.
    if (data.is_array())
        for (const Json& r : data)
            if (r.is_object()) rows.push_back(r);
    return rows;
}

QSet<int64_t> staffWithPins(Db& db, const std::vector<Json>& rows, int64_t signedInUserId) {
    QSet<int64_t> pins;
    // The signed-in user may also be among the rows; the set keeps one entry. Ids of zero or below
    // are not looked up.
    std::vector<int64_t> ids{signedInUserId};
    for (const Json& r : rows) ids.push_back(asInt(r.value("id", Json())));
    for (int64_t id : ids)
        if (id > 0 && ManagerPin::hasPin(db, id)) pins.insert(id);
    return pins;
}

void saveStaff(const StaffEditor& editor, const QString& name, const QString& email, const QString& password) {
    const Json body = editor.body(name, email, password);
    if (editor.isNew())
        Api::post(QStringLiteral("users"), body);
    else
        Api::put(QStringLiteral("users/%1").arg(asInt(editor.staffRow().value("id", Json()))), body);
    // Reached only when the request did not throw, so a refused save leaves the desk state
    // untouched.
    DeskState::instance().touch();
}

void removeStaff(int64_t id) {
    Api::del(QStringLiteral("users/%1").arg(id));
    DeskState::instance().touch();
}

} // namespace tillora
