#pragma once

#include "store/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>

class QObject;

namespace tillora {

// The rights a staff member can be given. Code names a right by this enum,
// so a mistyped right does not compile; the key is what the staff records
// store ("view_profit").
enum class DeskRight {
    discount,
    priceChange,
    priceLevel,
    creditSales,
    returns,
    deleteSale,
    viewProfit,
    receiveStock,
    editMedicines,
    adjustStock,
    deleteRecords,
    manageCustomers,
    exportLists,
    openDrawer,
    dayEnd,
    sendSms,
    approve,
};

// A permission action: its right, its stored key and the words people see for it.
struct DeskAction {
    DeskRight right;
    const char* key;
    const char* label;
};

// Every action a staff member can be given, in the order the staff screen lists them.
inline constexpr std::array<DeskAction, 17> kDeskActions{{
    {DeskRight::discount, "discount", QT_TRID_NOOP("Give discounts (up to their limit)")},
    {DeskRight::priceChange, "price_change", QT_TRID_NOOP("Change selling prices at the till or on batches")},
    {DeskRight::priceLevel, "price_level", QT_TRID_NOOP("Switch the till to wholesale or dealer prices")},
    {DeskRight::creditSales, "credit_sales", QT_TRID_NOOP("Sell on credit (unpaid balance)")},
    {DeskRight::returns, "returns", QT_TRID_NOOP("Take customer returns and refunds")},
    {DeskRight::deleteSale, "delete_sale", QT_TRID_NOOP("Delete or void a sale")},
    {DeskRight::viewProfit, "view_profit", QT_TRID_NOOP("See cost prices, profit and margins")},
    {DeskRight::receiveStock, "receive_stock", QT_TRID_NOOP("Receive stock and record purchases")},
    {DeskRight::editMedicines, "edit_medicines", QT_TRID_NOOP("Add and edit medicines")},
    {DeskRight::adjustStock, "adjust_stock", QT_TRID_NOOP("Stock take, write-offs and supplier returns")},
    {DeskRight::deleteRecords, "delete_records", QT_TRID_NOOP("Delete medicines, customers, purchases and expenses")},
    {DeskRight::manageCustomers, "manage_customers", QT_TRID_NOOP("Add and edit customers and credit limits")},
    {DeskRight::exportLists, "export", QT_TRID_NOOP("Export lists to Excel")},
    {DeskRight::openDrawer, "open_drawer", QT_TRID_NOOP("Open the cash drawer without a sale")},
    {DeskRight::dayEnd, "day_end", QT_TRID_NOOP("Run shift handover and day end")},
    {DeskRight::sendSms, "send_sms", QT_TRID_NOOP("Send SMS reminders")},
    {DeskRight::approve, "approve", QT_TRID_NOOP("Approve other staff with a manager PIN")},
}};

// Each right stands at its own place in kDeskActions.
constexpr bool deskActionsInOrder() {
    for (size_t i = 0; i < kDeskActions.size(); ++i)
        if (static_cast<size_t>(kDeskActions[i].right) != i) return false;
    return true;
}
static_assert(deskActionsInOrder(), "kDeskActions lists the rights in DeskRight's order");

// The stored key of a right ("view_profit").
inline QString deskRightKey(DeskRight right) {
    return QString::fromLatin1(kDeskActions[static_cast<size_t>(right)].key);
}

// The stored keys of rights, in the order given.
inline QStringList deskRightKeys(std::initializer_list<DeskRight> rights) {
    QStringList keys;
    for (const DeskRight right : rights) keys << deskRightKey(right);
    return keys;
}

// The desk rights a staff member's users.visibility grants, each missing
// member read with the staff defaults (role "Staff", the groups Sell, Stock,
// People and Pharmacy, no module list, the six everyday actions, 10 %). Lists
// keep their stored order, each text once.
struct DeskRights {
    QString role;
    QStringList groups;
    QStringList modules;
    QStringList actions;
    double maxDiscount = 0;
};

// What the signed-in user may do. It holds no rights until load() has run for
// a session, and sign-out empties it again; screens ask it before every
// protected step. Modules are asked about by id, group and owner-only flag, so
// this needs nothing of the module table itself.
class DeskPerms {
public:
    static DeskPerms& instance();
    // Back to no rights (sign-out, another user, tests).
    static void reset();

    // Fills the rights of the signed-in user (UserError "Not signed in" without one).
    void load();

    // The desk rights inside a users.visibility value (text or object): the
    // "desk" object, else the older "desk_groups" list as {"groups": [...]},
    // else an empty object.
    static Json parse(const Json& visibility);
    // The rights a staff member with this visibility gets: parse() read with
    // the defaults. The staff screen shows and edits exactly these.
    static DeskRights rightsOf(const Json& visibility);

    bool loaded() const { return isLoaded; }
    bool owner() const { return isOwner; }
    const QString& role() const { return roleLabel; }
    const QSet<QString>& modules() const { return moduleIds; }
    const QSet<QString>& groups() const { return groupNames; }
    const QSet<QString>& actions() const { return actionKeys; }
    double maxDiscount() const { return discountLimit; }

    bool can(DeskRight right) const { return can(deskRightKey(right)); }
    // By stored key (a staff record's list, the rights of a saved profile).
    bool can(const QString& action) const;
    // Whether the user may open a module of the given id and group.
    bool module(const QString& id, const QString& group, bool ownerOnly) const;

    // True when the user may, or a manager approves with a PIN; false when the
    // asking view is no longer shown. `detail` is added to the question;
    // `label` names what is asked for there (the right's name when empty).
    static bool check(const QObject* context, DeskRight right, const QString& detail = {}, const QString& label = {}) {
        return check(context, deskRightKey(right), detail, label);
    }
    static bool check(const QObject* context, const QString& action, const QString& detail = {},
                      const QString& label = {});
    // True for a discount within the user's limit, or approved by a manager.
    static bool checkDiscount(const QObject* context, double percent);
    // For a step no action key covers and that is the owner's to take: true
    // for an owner, else only when a manager approves with a PIN (the
    // question reads "<label> is not allowed for your account."); false when
    // the asking view is no longer shown.
    static bool checkOwner(const QObject* context, const QString& label, const QString& detail = {});

    // The label of an action key; the key itself for an unknown one.
    static QString actionLabel(const QString& key);

private:
    DeskPerms() = default;

    bool isLoaded = false;
    bool isOwner = false;
    QString roleLabel;
    QSet<QString> moduleIds;
    QSet<QString> groupNames;
    QSet<QString> actionKeys;
    double discountLimit = 0;
};

// Whether cost prices, profit and margins may be shown: the one rule of every
// screen, report and export that shows a cost figure (the right "See cost
// prices, profit and margins").
inline bool deskMayViewProfit() { return DeskPerms::instance().can(DeskRight::viewProfit); }

} // namespace tillora
