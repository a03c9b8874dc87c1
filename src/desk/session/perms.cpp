/*
 * Works out what the signed-in user may do and answers the screens' questions about it. load()
 * reads the session, takes everything for an owner and otherwise turns the stored visibility into
 * rights through parse() and rightsOf(). The result sits in one shared object that refuses
 * everything until load() has run and again after reset(). The check functions ask that object
 * first and turn to ManagerPin::approve only when the right is missing and the asking view is
 * still shown.
 */
#include "desk/session/perms.h"

#include "desk/dialogs.h"
#include "desk/state.h"
#include "desk/session/manager_pin.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <cmath>
#include <memory>

namespace tillora {

namespace {

std::unique_ptr<DeskPerms>& permsSlot() {
    static std::unique_ptr<DeskPerms> perms;
    return perms;
}

// Compared as exact text with the group passed to module(), so both spellings must stay the same.
const QStringList kStaffGroups = {TLT("Sell"), TLT("Stock"), TLT("People"),
                                  TLT("Pharmacy")};
const QStringList kStaffActions = deskRightKeys({DeskRight::discount, DeskRight::manageCustomers, DeskRight::returns,
                                                  DeskRight::receiveStock, DeskRight::editMedicines, DeskRight::creditSales});
constexpr double kStaffDiscount = 10;

// The texts of a list member in their order, each once, or the defaults when
// the member is missing. A member that is present but not a list grants nothing.
QStringList textsOf(const Json& map, const char* key, const QStringList& defaults) {
    // A missing "groups" gives the four staff groups, while a stored empty list gives none.
    auto it = map.find(key);
    if (it == map.end()) return defaults;
    QStringList out;
    if (!it->is_array()) return out;
    for (const Json& item : *it) {
        const QString text = textOf(item);
        if (!text.isEmpty() && !out.contains(text)) out << text;
    }
    return out;
}

QSet<QString> setOf(const QStringList& texts) { return QSet<QString>(texts.begin(), texts.end()); }

// "max_discount": a number, or a number written as text; anything else gives 0.
double limitOf(const Json& map) {
    auto it = map.find("max_discount");
    if (it == map.end()) return kStaffDiscount;
    double value = 0;
    if (it->is_number())
        value = it->get<double>();
    else if (it->is_string()) {
        bool ok = false;
        value = qstr(it->get<std::string>()).trimmed().toDouble(&ok);
        if (!ok) value = 0;
    }
    return std::isfinite(value) ? value : 0;
}

} // namespace

DeskPerms& DeskPerms::instance() {
    auto& p = permsSlot();
    if (!p) p.reset(new DeskPerms());
    return *p;
}

// Destroys the object, so a reference taken from instance() must not be kept across this call.
void DeskPerms::reset() { permsSlot().reset(); }

Json DeskPerms::parse(const Json& visibility) {
    Json value = visibility;
    if (value.is_string()) {
        // The last argument turns exceptions off: broken text comes back as a discarded value and
        // ends as an empty object.
        value = Json::parse(value.get<std::string>(), nullptr, false);
        if (value.is_discarded()) return Json::object();
    }
    if (!value.is_object()) return Json::object();
    auto desk = value.find("desk");
    if (desk != value.end() && desk->is_object()) return *desk;
    auto groups = value.find("desk_groups");
    // Only the groups are carried over, so role, actions and discount limit then come from the
    // staff defaults.
    if (groups != value.end() && groups->is_array()) return Json{{"groups", *groups}};
    return Json::object();
}

DeskRights DeskPerms::rightsOf(const Json& visibility) {
    const Json desk = parse(visibility);
    DeskRights rights;
    auto role = desk.find("role");
    rights.role = role == desk.end() || role->is_null() ? QStringLiteral("Staff") : textOf(*role);
    rights.groups = textsOf(desk, "groups", kStaffGroups);
    rights.modules = textsOf(desk, "modules", {});
    rights.actions = textsOf(desk, "actions", kStaffActions);
    rights.maxDiscount = limitOf(desk);
    return rights;
}

void DeskPerms::load() {
    const TlSession* session = &signedIn();
    // Filled aside and assigned at the end, so a query that throws leaves the previous rights
    // whole.
    DeskPerms fresh;
    fresh.isLoaded = true;
    fresh.isOwner = session->isOwner();
    if (fresh.isOwner) {
        fresh.roleLabel = TLT("Owner");
        for (const DeskAction& a : kDeskActions) fresh.actionKeys.insert(QString::fromLatin1(a.key));
        fresh.discountLimit = 100;
    } else {
        const auto row = session->db->queryOne("SELECT visibility FROM users WHERE id = ?", {session->userId});
        const DeskRights rights = rightsOf(row ? (*row)["visibility"] : Json());
        fresh.roleLabel = rights.role;
        fresh.groupNames = setOf(rights.groups);
        fresh.moduleIds = setOf(rights.modules);
        fresh.actionKeys = setOf(rights.actions);
        fresh.discountLimit = rights.maxDiscount;
    }
    *this = fresh;
}

bool DeskPerms::can(const QString& action) const { return isLoaded && (isOwner || actionKeys.contains(action)); }

// The order matters: the owner-only test comes before the open groups, so an owner-only module
// under "Settings" stays closed to staff. A module list, once it has an entry, replaces the
// groups: with only "a" listed, module "b" is refused even if its group is granted.
bool DeskPerms::module(const QString& id, const QString& group, bool ownerOnly) const {
    if (!isLoaded) return false;
    if (isOwner) return true;
    if (ownerOnly) return false;
    if (group == QLatin1String("Overview") || group == QLatin1String("Settings")) return true;
    if (moduleIds.isEmpty()) return groupNames.contains(group);
    return moduleIds.contains(id);
}

QString DeskPerms::actionLabel(const QString& key) {
    for (const DeskAction& a : kDeskActions)
        if (key == QLatin1String(a.key)) return QString::fromUtf8(a.label);
    return key;
}

bool DeskPerms::check(const QObject* context, const QString& action, const QString& detail, const QString& label) {
    if (instance().can(action)) return true;
    if (!DeskDialogs::instance().shown(context)) return false;
    return ManagerPin::approve(context, label.isEmpty() ? actionLabel(action) : label, detail);
}

bool DeskPerms::checkOwner(const QObject* context, const QString& label, const QString& detail) {
    const DeskPerms& p = instance();
    if (p.isLoaded && p.isOwner) return true;
    if (!DeskDialogs::instance().shown(context)) return false;
    return ManagerPin::approve(context, label, detail);
}

bool DeskPerms::checkDiscount(const QObject* context, double percent) {
    const DeskPerms& p = instance();
    if (p.isLoaded && p.isOwner) return true;
    const bool mayDiscount = p.can(DeskRight::discount);
    // The small margin absorbs floating-point rounding: with a limit of 10, 10.0005 passes and
    // 10.01 needs a manager. Without the discount right even 0 percent goes to the manager.
    if (mayDiscount && percent <= p.discountLimit + 0.001) return true;
    if (!DeskDialogs::instance().shown(context)) return false;
    // Filled templates, so the question finds each in the window's language.
    const QString label = tlFill(TLT("A discount of %1%"), {QString::number(percent, 'f', 1)});
    const QString detail =
        mayDiscount ? tlFill(TLT("Your limit is %1%."), {QString::number(p.discountLimit, 'f', 0)}) : QString();
    return ManagerPin::approve(context, label, detail);
}

} // namespace tillora
