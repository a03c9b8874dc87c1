#pragma once

#include "store/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class QObject;

namespace tillora {

// A permission action: its key and the words people see for it.
struct DeskAction {
    const char* key;
    const char* label;
};

// Every action a staff member can be given, in the order the staff screen lists them.
inline constexpr std::array<DeskAction, 17> kDeskActions{{
    {"discount", "Give discounts (up to their limit)"},
    {"price_change", "Change selling prices at the till or on batches"},
    {"price_level", "Switch the till to wholesale or dealer prices"},
    {"credit_sales", "Sell on credit (unpaid balance)"},
    {"returns", "Take customer returns and refunds"},
    {"delete_sale", "Delete or void a sale"},
    {"view_profit", "See cost prices, profit and margins"},
    {"receive_stock", "Receive stock and record purchases"},
    {"edit_medicines", "Add and edit medicines"},
    {"adjust_stock", "Stock take, write-offs and supplier returns"},
    {"delete_records", "Delete medicines, customers, purchases and expenses"},
    {"manage_customers", "Add and edit customers and credit limits"},
    {"export", "Export lists to Excel"},
    {"open_drawer", "Open the cash drawer without a sale"},
    {"day_end", "Run shift handover and day end"},
    {"send_sms", "Send SMS reminders"},
    {"approve", "Approve other staff with a manager PIN"},
}};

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

    bool can(const QString& action) const;
    // Whether the user may open a module of the given id and group.
    bool module(const QString& id, const QString& group, bool ownerOnly) const;

    // True when the user may, or a manager approves with a PIN; false when the
    // asking view is no longer shown. `detail` is added to the question;
    // `label` names what is asked for there (the right's name when empty).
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

} // namespace tillora
