/*
 * Checks what a signed-in user may do at the desk and how a manager's PIN lets others past a
 * limit. DeskPerms is one shared object: load() fills it from the signed-in user's role and
 * visibility, and signing out empties it. A check that fails there goes on to a question for a
 * manager, which the fixture's dialogs record and answer from a queue. ManagerPin compares the PIN
 * with records in app_kv, using a pepper sealed in the preferences, and writes approvals and wrong
 * tries to audit_log. Sign-in and load() therefore come before the checks in these tests.
 */
#include "desk/session/perms.h"
#include "desk/session/manager_pin.h"
#include "fixture.h"
#include "store/errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <set>

namespace tillora {
namespace {

using test::DeskTest;

QSet<QString> setOf(std::initializer_list<const char*> items) {
    QSet<QString> out;
    for (const char* i : items) out.insert(QString::fromLatin1(i));
    return out;
}

// What a staff member gets when the visibility names no groups. Money is not among them, which is
// why the reports module is refused further down.
const QSet<QString> kDefaultGroups = setOf({"Sell", "Stock", "People", "Pharmacy"});
const QSet<QString> kDefaultActions =
    setOf({"discount", "manage_customers", "returns", "receive_stock", "edit_medicines", "credit_sales"});

TEST(DeskActions, seventeen_keys_in_order_with_their_labels) {
    // Keys go into a vector because their order is checked; labels go into a set so that two equal
    // ones would bring the count below 17.
    std::vector<std::string> keys;
    std::set<std::string> labels;
    for (const DeskAction& a : kDeskActions) {
        keys.push_back(a.key);
        labels.insert(a.label);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"discount", "price_change", "price_level", "credit_sales", "returns",
                                              "delete_sale", "view_profit", "receive_stock", "edit_medicines",
                                              "adjust_stock", "delete_records", "manage_customers", "export",
                                              "open_drawer", "day_end", "send_sms", "approve"}));
    EXPECT_EQ(labels.size(), 17u);
    EXPECT_EQ(DeskPerms::actionLabel("delete_sale"), "Delete or void a sale");
    EXPECT_EQ(DeskPerms::actionLabel("approve"), "Approve other staff with a manager PIN");
    // An unknown key is its own label, so a question about it still has something to name.
    EXPECT_EQ(DeskPerms::actionLabel("fly"), "fly");
}

TEST(DeskPermsParse, reads_the_desk_object_or_the_older_groups) {
    struct Case {
        Json in;
        Json want;
    };
    // The input may be JSON text or a JSON value. Text that is broken or holds no object gives an
    // empty object instead of an error; a desk object wins over desk_groups, and desk_groups is
    // used only when it is a list and desk is no object.
    const std::vector<Case> cases = {
        {Json(), Json::object()},
        {"", Json::object()},
        {"{broken", Json::object()},
        {"[1,2]", Json::object()},
        {R"({"sales":true})", Json::object()},
        {R"({"desk":{"role":"Cashier","actions":["export"]}})", {{"role", "Cashier"}, {"actions", {"export"}}}},
        {Json{{"desk", {{"max_discount", 5}}}}, {{"max_discount", 5}}},
        {R"({"desk_groups":["Sell"]})", {{"groups", {"Sell"}}}},
        {R"({"desk":{"groups":["Money"]},"desk_groups":["Sell"]})", {{"groups", {"Money"}}}},
        {R"({"desk":"not an object","desk_groups":["Sell"]})", {{"groups", {"Sell"}}}},
        {R"({"desk_groups":"Sell"})", Json::object()},
    };
    for (const Case& c : cases) EXPECT_EQ(DeskPerms::parse(c.in), c.want) << c.in.dump();
}

class DeskPermsTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        // The business comes first, since the owner's row needs its id.
        businessId = business();
        ownerId = user(businessId, "Owner", "shop-owner");
    }
    // Signs in as a new staff member with this visibility and loads the rights.
    DeskPerms& staff(const Json& visibility, const Json& role = "staff") {
        // The counter gives every new member a name of their own: Staff1, Staff2 and so on. The
        // reference returned below is the shared object, so a later call to staff() also changes
        // what an earlier reference reads.
        signInAndStart(user(businessId, "Staff" + std::to_string(++staffCount), role, visibility));
        DeskPerms::instance().load();
        return DeskPerms::instance();
    }
    // Oldest first, so rows[0] is the first event a test caused.
    static std::vector<Json> audits(const std::string& action) {
        return db().query("SELECT user_id, user_name, detail FROM audit_log WHERE action = ? ORDER BY id", {action});
    }
    int64_t businessId = 0;
    int64_t ownerId = 0;
    int staffCount = 0;
};

TEST_F(DeskPermsTest, rights_start_empty_and_end_with_sign_out) {
    // A reference to the shared object, not a copy: it is read here before anyone has signed in.
    const DeskPerms& fresh = DeskPerms::instance();
    EXPECT_FALSE(fresh.loaded());
    EXPECT_FALSE(fresh.owner());
    EXPECT_FALSE(fresh.can("discount"));
    // Even a module that is not for owners only is refused while no rights are loaded.
    EXPECT_FALSE(fresh.module("dashboard", "Overview", false));
    EXPECT_EQ(fresh.maxDiscount(), 0);
    EXPECT_THROW(DeskPerms::instance().load(), UserError); // nobody signed in

    signInAndStart(ownerId);
    DeskPerms::instance().load();
    EXPECT_TRUE(DeskPerms::instance().owner());
    EXPECT_EQ(DeskPerms::instance().role(), "Owner");
    EXPECT_EQ(DeskPerms::instance().actions().size(), 17);
    EXPECT_EQ(DeskPerms::instance().maxDiscount(), 100);
    EXPECT_TRUE(DeskPerms::instance().module("settings", "Owner", true));

    state().signOut();
    // Signing out alone clears the rights. Without that, the next person at the desk would keep
    // the last user's rights until load() ran again.
    EXPECT_FALSE(DeskPerms::instance().loaded());
    EXPECT_FALSE(DeskPerms::instance().can("export"));
    EXPECT_FALSE(DeskPerms::instance().module("pos", "Sell", false));
}

TEST_F(DeskPermsTest, staff_rights_come_from_visibility_with_defaults) {
    struct Case {
        const char* name;
        Json visibility;
        QString role;
        QSet<QString> groups;
        QSet<QString> modules;
        QSet<QString> actions;
        double limit;
    };
    // A missing entry and a bad one are treated differently. Without max_discount the limit is 10,
    // but "lots" gives 0; without actions or groups the defaults apply, but a value that is no
    // list grants nothing. So a damaged setting narrows the rights instead of widening them.
    const std::vector<Case> cases = {
        {"empty", Json(), "Staff", kDefaultGroups, {}, kDefaultActions, 10},
        {"not json", "{oops", "Staff", kDefaultGroups, {}, kDefaultActions, 10},
        {"older groups only", R"({"desk_groups":["Sell","Money"]})", "Staff", setOf({"Sell", "Money"}), {},
         kDefaultActions, 10},
        {"desk wins over older groups",
         Json{{"desk",
               {{"role", "Cashier"},
                {"groups", {"Sell"}},
                {"modules", {"pos", "sales"}},
                {"actions", {"export", "returns"}},
                {"max_discount", 12.5}}},
              {"desk_groups", {"Money"}}},
         "Cashier", setOf({"Sell"}), setOf({"pos", "sales"}), setOf({"export", "returns"}), 12.5},
        {"limit as text", Json{{"desk", {{"max_discount", " 15 "}}}}, "Staff", kDefaultGroups, {}, kDefaultActions, 15},
        {"limit unreadable", Json{{"desk", {{"max_discount", "lots"}}}}, "Staff", kDefaultGroups, {}, kDefaultActions,
         0},
        {"lists that are no lists grant nothing", Json{{"desk", {{"actions", "export"}, {"groups", 3}}}}, "Staff", {},
         {}, {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in somebody new on each turn, so the loaded rights must be replaced as a whole; a
        // leftover from the case before would show up in one of the sets.
        const DeskPerms& p = staff(c.visibility);
        EXPECT_TRUE(p.loaded());
        EXPECT_FALSE(p.owner());
        EXPECT_EQ(p.role(), c.role);
        EXPECT_EQ(p.groups(), c.groups);
        EXPECT_EQ(p.modules(), c.modules);
        EXPECT_EQ(p.actions(), c.actions);
        EXPECT_DOUBLE_EQ(p.maxDiscount(), c.limit);
    }
    // A user without a role is staff: the defaults, not an owner's rights.
    const DeskPerms& noRole = staff(Json(), Json());
    EXPECT_FALSE(noRole.owner());
    // An owner could do this and the staff defaults do not include it, so it tells the two apart.
    EXPECT_FALSE(noRole.can("delete_sale"));
}

TEST_F(DeskPermsTest, module_rules_follow_owner_group_and_module_list) {
    struct Case {
        const char* id;
        const char* group;
        bool ownerOnly;
        bool byGroups;   // staff with the default groups and no module list
        bool byModules;  // staff with the module list pos and stock_take
    };
    // With a module list, the list decides and the group does not: sales is refused although Sell
    // is granted, and stock_take is allowed although Stock is not. dashboard and manual pass for
    // both kinds of staff, though neither has their groups. settings shares its group with manual
    // but is for owners only.
    const std::vector<Case> cases = {
        {"pos", "Sell", false, true, true},
        {"sales", "Sell", false, true, false},
        {"stock_take", "Stock", false, true, true},
        {"dashboard", "Overview", false, true, true},
        {"manual", "Settings", false, true, true},
        {"reports", "Money", false, false, false},
        {"staff", "Owner", true, false, false},
        {"settings", "Settings", true, false, false},
    };
    // Must be used up before the next staff() call: byGroups and byModules refer to the same
    // object, which by then holds the second member's rights.
    const DeskPerms& byGroups = staff(Json());
    for (const Case& c : cases) EXPECT_EQ(byGroups.module(c.id, c.group, c.ownerOnly), c.byGroups) << c.id;
    const DeskPerms& byModules = staff(Json{{"desk", {{"modules", {"pos", "stock_take"}}, {"groups", {"Sell"}}}}});
    for (const Case& c : cases) EXPECT_EQ(byModules.module(c.id, c.group, c.ownerOnly), c.byModules) << c.id;
    signInAndStart(ownerId);
    DeskPerms::instance().load();
    // The owner passes every case, those marked for owners only included.
    for (const Case& c : cases) EXPECT_TRUE(DeskPerms::instance().module(c.id, c.group, c.ownerOnly)) << c.id;
}

TEST_F(DeskPermsTest, discounts_pass_within_the_limit_and_ask_beyond_it) {
    staff(Json());
    struct Case {
        double percent;
        bool asks;
    };
    // The limit is 10 with a little slack for rounding in the percentage: 10.0005 passes without a
    // question, 10.01 does not.
    for (const Case& c : std::vector<Case>{{0, false}, {10, false}, {10.0005, false}, {10.01, true}, {55, true}}) {
        dialogs->asked.clear();
        // No answer is queued, so a question that does get asked ends as a cancel and the check
        // returns false.
        EXPECT_EQ(DeskPerms::checkDiscount(&view, c.percent), !c.asks) << c.percent;
        EXPECT_EQ(dialogs->asked.size(), c.asks ? 1u : 0u) << c.percent;
    }
    dialogs->asked.clear();
    DeskPerms::checkDiscount(&view, 10.01);
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].title, "Manager approval needed");
    EXPECT_EQ(dialogs->asked[0].fieldLabel, "Manager PIN");
    // The discount is shown with one decimal and the limit without, so 10.01 reads as 10.0% beside
    // a limit of 10%.
    EXPECT_EQ(dialogs->asked[0].text, "A discount of 10.0% is not allowed for your account. Your limit is 10%.");

    // Without the discount right every discount asks, with no limit to name.
    staff(Json{{"desk", {{"actions", {"returns"}}}}});
    dialogs->asked.clear();
    // 2 is below the default limit of 10, but the limit only counts for someone who holds the
    // discount right.
    EXPECT_FALSE(DeskPerms::checkDiscount(&view, 2));
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text, "A discount of 2.0% is not allowed for your account.");

    // A closed view is told no, without a question.
    dialogs->asked.clear();
    dialogs->closed.insert(&view);
    EXPECT_FALSE(DeskPerms::checkDiscount(&view, 20));
    EXPECT_TRUE(dialogs->asked.empty());

    signInAndStart(ownerId);
    DeskPerms::instance().load();
    EXPECT_TRUE(DeskPerms::checkDiscount(&view, 100));
}

// The manager's question about a discount reads in Swahili on a Swahili
// view, the percentages kept.
TEST_F(DeskPermsTest, the_discount_question_reads_in_swahili) {
    staff(Json());
    // The language is taken from the view that asks; the test leaves the locale in state() alone.
    view.setProperty("locale", QLocale(QLocale::Swahili, QLocale::Kenya));
    DeskPerms::checkDiscount(&view, 30.3);
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0].text, "Hili haliruhusiwi kwa akaunti yako: Punguzo la 30.3%. Kikomo chako ni 10%.");
}

TEST_F(DeskPermsTest, a_missing_right_asks_a_manager_with_the_action_label) {
    staff(Json());
    // returns is one of the default actions, so the check passes without a question.
    EXPECT_TRUE(DeskPerms::check(&view, "returns"));
    EXPECT_TRUE(dialogs->asked.empty());

    // The reference is added to the end of the question, so the manager sees which sale it is
    // about.
    EXPECT_FALSE(DeskPerms::check(&view, "delete_sale", "S-00012"));
    // reprint is not one of the seventeen keys. It counts as a right nobody on the staff has, and
    // the question names it by the key itself.
    EXPECT_FALSE(DeskPerms::check(&view, "reprint"));
    ASSERT_EQ(dialogs->asked.size(), 2u);
    EXPECT_EQ(dialogs->asked[0].text, "Delete or void a sale is not allowed for your account. S-00012");
    EXPECT_EQ(dialogs->asked[1].text, "reprint is not allowed for your account.");

    dialogs->closed.insert(&view);
    EXPECT_FALSE(DeskPerms::check(&view, "delete_sale"));
    EXPECT_EQ(dialogs->asked.size(), 2u);
}

// --- manager PIN ---

class ManagerPinTest : public DeskPermsTest {
protected:
    void SetUp() override {
        DeskPermsTest::SetUp();
        // PINs can only be set by an owner, so the tests start with one signed in and switch to
        // staff where they need to.
        signInAndStart(ownerId);
    }
    // The stored text itself, read past ManagerPin, to see its form and whether a call has
    // rewritten it.
    static QString record(int64_t userId) {
        return textOf(db().scalar("SELECT v FROM app_kv WHERE k = ?", {"desk_pin_" + std::to_string(userId)}));
    }
    // A record in the older form: salt, "$", SHA-256 hex of pepper + salt + "|" + PIN.
    static void legacyRecord(int64_t userId, const QString& pin, const QString& pepper = "kaviro~staff#") {
        const QString salt = QStringLiteral("AbCdEfGhIjKlMnOp");
        // The pepper's default is the one settingPepper returns when the database has no setting,
        // so a record written this way matches without further setup.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash((pepper + salt + "|" + pin).toUtf8(), QCryptographicHash::Sha256).toHex());
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
                 {"desk_pin_" + std::to_string(userId), (salt + "$" + hash).toStdString()});
    }
    // A record of the form between those two: PBKDF2 over the database's pepper setting.
    static void settingRecord(int64_t userId, const QString& pin, const QString& pepper = "kaviro~staff#") {
        const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA");
        // The salt goes in as the bytes of its text, not decoded, and the 32 bytes of key become
        // 64 hex digits. The rounds stand in the record as well, and the two numbers must agree or
        // the PIN would not match.
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                  (pepper + "|" + pin).toUtf8(), salt.toUtf8(), 20000, 32);
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
                 {"desk_pin_" + std::to_string(userId), ("pbkdf2:20000:" + salt + "$" + key.toHex()).toStdString()});
    }
    // The installation pepper as this computer keeps it, opened.
    static QByteArray installationPepper() {
        // Empty when the sealed text cannot be opened, so the size checks in the tests also tell
        // whether it was.
        const auto plain = Secrets::unprotect(Prefs::instance().getString(ManagerPin::kPepperPref));
        return plain ? *plain : QByteArray();
    }
    // Another installation's pepper, sealed here as that installation would hold its own.
    static void otherInstallationsPepper() {
        QByteArray bytes(ManagerPin::kPepperBytes, '\0');
        // The generator fills whole 32-bit words, hence the division by 4. A length that is not a
        // multiple of 4 would leave zero bytes at the end.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        Prefs::instance().setString(ManagerPin::kPepperPref, *Secrets::protect(bytes));
    }
    // The id of the person whose PIN this is, if they may approve for this business. match can
    // rewrite an older record on success, so calling this is not always a plain read.
    static std::optional<int64_t> approver(const QString& pin, int64_t business) {
        const auto row = ManagerPin::match(db(), business, pin);
        return row ? std::optional<int64_t>(asInt((*row)["id"])) : std::nullopt;
    }
};

TEST_F(ManagerPinTest, records_are_salted_pbkdf2_and_a_change_leaves_an_audit_row) {
    EXPECT_FALSE(ManagerPin::hasPin(db(), ownerId));
    ManagerPin::setPin(db(), ownerId, "4321");
    const QString first = record(ownerId);
    // The salt's 22 characters are 16 bytes in unpadded URL-safe base64, and the 64 hex digits are
    // a 32-byte key. The prefix pbkdf2s, with its s, sets these records apart from the older
    // pbkdf2 ones.
    const QRegularExpression form(QStringLiteral("^pbkdf2s:20000:[0-9a-f]{12}:[A-Za-z0-9_-]{22}\\$[0-9a-f]{64}$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_FALSE(first.contains("4321"));
    EXPECT_TRUE(ManagerPin::hasPin(db(), ownerId));

    // The same PIN again, so that a changed record can only come from the salt. It counts as a
    // change and gives the second audit row.
    ManagerPin::setPin(db(), ownerId, "4321");
    EXPECT_NE(record(ownerId), first); // a new salt every time
    EXPECT_EQ(approver("4321", businessId), ownerId);

    const auto rows = audits("Changed manager PIN");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["user_id"], ownerId);
    EXPECT_EQ(rows[0]["detail"], "for Owner");

    // Only 4 to 6 digits, and only for people of this pharmacy.
    const int64_t stranger = user(business("Other Chemist"), "Stranger", "shop-owner");
    struct Case {
        int64_t user;
        QString pin;
        QString message;
    };
    // The stranger's PIN has a valid form, so that case can only be refused because the person
    // belongs to another pharmacy.
    for (const Case& c : std::vector<Case>{{ownerId, "123", "Use 4 to 6 digits."},
                                           {ownerId, "1234567", "Use 4 to 6 digits."},
                                           {ownerId, "12a4", "Use 4 to 6 digits."},
                                           {ownerId, "", "Use 4 to 6 digits."},
                                           {stranger, "1234", "No matching record found."}}) {
        try {
            ManagerPin::setPin(db(), c.user, c.pin);
            // Reached only if setPin accepted the PIN; without it a missing error would go
            // unnoticed.
            ADD_FAILURE() << c.pin.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_FALSE(ManagerPin::hasPin(db(), stranger));

    // Staff set no PINs, not even with the right to approve.
    const int64_t senior = user(businessId, "Senior", "staff", Json{{"desk", {{"actions", {"approve"}}}}});
    signInAndStart(senior);
    EXPECT_THROW(ManagerPin::setPin(db(), senior, "9999"), UserError);
    EXPECT_FALSE(ManagerPin::hasPin(db(), senior));
    // Still the two rows from the start: none of the refused calls left a trace as a change.
    EXPECT_EQ(audits("Changed manager PIN").size(), 2u);
}

// Approval takes three things: the right to approve, a PIN of one's own, and being at the pharmacy
// that asks. Each person here but the owner and Senior lacks one of them.
TEST_F(ManagerPinTest, who_may_approve) {
    const int64_t cashier = user(businessId, "Cashier", "staff");
    const int64_t approverStaff = user(businessId, "Senior", "staff", Json{{"desk", {{"actions", {"approve"}}}}});
    const int64_t noRole = user(businessId, "NoRole", Json());
    // Older visibility with groups only gets the default actions, and approve is not one of them.
    const int64_t oldForm = user(businessId, "OldForm", "staff", Json{{"desk_groups", {"Sell"}}});
    const int64_t pinless = user(businessId, "Pinless", "staff", Json{{"desk", {{"actions", {"approve"}}}}});
    const int64_t outsider = user(business("Other Chemist"), "Outsider", "shop-owner");
    struct Case {
        int64_t user;
        const char* pin;
        bool approves;
    };
    const std::vector<Case> cases = {
        {ownerId, "1111", true}, {cashier, "2222", false}, {approverStaff, "3333", true},
        {noRole, "4444", false}, {oldForm, "5555", false}, {outsider, "6666", false},
    };
    // setPin takes a PIN for staff without the right to approve; it is the match that turns them
    // down. The outsider is left out because setPin refuses people of another pharmacy.
    for (const Case& c : cases)
        if (c.user != outsider) ManagerPin::setPin(db(), c.user, c.pin);
    // The outsider's record, as their own pharmacy would have stored it.
    db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)",
             {"desk_pin_" + std::to_string(outsider), ManagerPin::record(installationPepper(), "6666").toStdString()});
    for (const Case& c : cases)
        EXPECT_EQ(approver(c.pin, businessId), c.approves ? std::optional<int64_t>(c.user) : std::nullopt) << c.pin;
    // The same PIN works at the outsider's own pharmacy, so the refusal above comes from the
    // business and not from a bad record.
    EXPECT_EQ(approver("6666", asInt(db().scalar("SELECT business_id FROM users WHERE id = ?", {outsider}))), outsider);
    EXPECT_FALSE(ManagerPin::hasPin(db(), pinless));
    EXPECT_EQ(approver("0000", businessId), std::nullopt);
    EXPECT_EQ(approver("", businessId), std::nullopt);

    // Two people with one PIN: the first in row order approves.
    ManagerPin::setPin(db(), approverStaff, "1111");
    EXPECT_EQ(approver("1111", businessId), ownerId);
}

TEST_F(ManagerPinTest, an_approval_names_both_people_in_its_audit_row) {
    ManagerPin::setPin(db(), ownerId, "2580");
    const int64_t cashier = user(businessId, "Cashier", "staff");
    signInAndStart(cashier);
    DeskPerms::instance().load();

    // One question with two tries: the first is wrong and shows an error, the second is right once
    // the spaces around it are dropped.
    dialogs->answers.push_back({"1111", " 2580 "});
    EXPECT_TRUE(DeskPerms::check(&view, "delete_sale", "S-00012"));
    EXPECT_EQ(dialogs->errors, (std::vector<QString>{"That PIN is not right, or no manager PIN is set."}));
    const auto rows = audits("Manager approved");
    ASSERT_EQ(rows.size(), 1u);
    // The row belongs to the cashier who asked; the approving owner appears only in the detail.
    EXPECT_EQ(rows[0]["user_id"], cashier);
    EXPECT_EQ(rows[0]["user_name"], "Cashier");
    EXPECT_EQ(rows[0]["detail"], "Delete or void a sale (S-00012) for Cashier, approved by Owner");
    // Writing to the activity log does not count as a change of data, so pages watching the tick
    // need not reload.
    EXPECT_EQ(state().dataTick(), 0);

    // Cancelling after wrong PINs approves nothing and writes nothing.
    dialogs->answers.push_back({"9999"});
    // After the one wrong answer the queue is empty, which acts as a cancel.
    EXPECT_FALSE(DeskPerms::checkDiscount(&view, 30));
    EXPECT_EQ(audits("Manager approved").size(), 1u);

    // Without a session no question is asked.
    state().signOut();
    // An approval is logged under the person signed in, so without one it stops with an error
    // before any dialog.
    EXPECT_THROW(ManagerPin::approve(&view, "Delete or void a sale"), UserError);
}

TEST_F(ManagerPinTest, every_wrong_pin_is_in_the_activity_log_without_its_digits) {
    ManagerPin::setPin(db(), ownerId, "2580");
    const int64_t cashier = user(businessId, "Cashier", "staff");
    signInAndStart(cashier);
    DeskPerms::instance().load();

    dialogs->answers.push_back({"1111", "9999"}); // two wrong, then cancelled
    EXPECT_FALSE(DeskPerms::check(&view, "delete_sale", "S-00012"));
    // The rows name the action, the reference and the person, just as an approval does, but leave
    // out who approved.
    const auto wrong = audits("Wrong manager PIN");
    ASSERT_EQ(wrong.size(), 2u);
    for (const Json& row : wrong) {
        EXPECT_EQ(row["user_id"], cashier);
        EXPECT_EQ(row["user_name"], "Cashier");
        EXPECT_EQ(row["detail"], "Delete or void a sale (S-00012) for Cashier");
    }
    // Looks through the details of the whole log, so a PIN written under some other action would
    // be found as well.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE detail LIKE '%1111%' OR detail LIKE '%9999%'"), 0);
    EXPECT_TRUE(audits("Manager approved").empty());

    // A blank try is no try, and the right PIN logs its approval alone.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "  "), "That PIN is not right, or no manager PIN is set.");
    // attempt returns an empty text for success and otherwise the message to show. This also
    // proves the blank try was not counted: after two wrong PINs a third would start a wait of 5
    // seconds, and the right PIN would be refused.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "");
    EXPECT_EQ(audits("Wrong manager PIN").size(), 2u);
}

TEST_F(ManagerPinTest, older_records_match_once_and_are_rewritten_with_the_installation_pepper) {
    struct Case {
        const char* name;
        // Writes a record in one of the older forms for the given PIN, straight into the table.
        std::function<void(const QString& pin)> write;
    };
    const std::vector<Case> cases = {
        {"salted SHA-256", [&](const QString& pin) { legacyRecord(ownerId, pin); }},
        {"PBKDF2 over the database's pepper", [&](const QString& pin) { settingRecord(ownerId, pin); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::instance().remove(ManagerPin::kPepperPref); // first need of a pepper comes with the upgrade
        c.write("1357");
        // Kept to compare with after the wrong try, which must leave the record as it was.
        const QString older = record(ownerId);
        EXPECT_TRUE(ManagerPin::hasPin(db(), ownerId));
        EXPECT_EQ(approver("2468", businessId), std::nullopt);
        EXPECT_EQ(record(ownerId), older); // a wrong PIN rewrites nothing
        // The right PIN is the one moment the program has the digits in hand, so this is when the
        // record can be rewritten in the new form.
        EXPECT_EQ(approver("1357", businessId), ownerId);
        // The preference was removed above, so a pepper found here was made during the match.
        ASSERT_EQ(installationPepper().size(), ManagerPin::kPepperBytes);
        EXPECT_TRUE(record(ownerId).startsWith("pbkdf2s:20000:"));
        // The second match runs against the rewritten record, which shows that the new form was
        // written for the same PIN.
        EXPECT_EQ(approver("1357", businessId), ownerId);
        EXPECT_EQ(approver("2468", businessId), std::nullopt);
        // The rewritten record no longer depends on the database's pepper.
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES ('desk_pin_pepper', ?)", {Json("changed").dump()});
        EXPECT_EQ(approver("1357", businessId), ownerId);
        // The next case writes its record with the default pepper, so the changed setting must be
        // gone by then.
        db().run("DELETE FROM app_kv WHERE k = 'desk_pin_pepper'");
    }

    // Records of the wrong form never match.
    for (const char* bad : {"no-dollar", "a$b$c", "pbkdf2:abc:salt$00", "pbkdf2:99999999:salt$00", "$",
                            "pbkdf2s:20000:salt$00", "pbkdf2s:20:abc:salt$00"}) {
        // Takes the place of the owner's record, so the bad text is all there is to compare the
        // PIN with.
        db().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {"desk_pin_" + std::to_string(ownerId), bad});
        EXPECT_EQ(approver("1357", businessId), std::nullopt) << bad;
    }
}

TEST_F(ManagerPinTest, the_database_pepper_setting_serves_only_older_records) {
    // The value used when the table has no such row.
    EXPECT_EQ(ManagerPin::settingPepper(db()), "kaviro~staff#");
    // The setting is stored as JSON, so the text goes in with its quotes.
    db().run("INSERT INTO app_kv (k, v) VALUES ('desk_pin_pepper', ?)", {Json("clinic-pepper").dump()});
    EXPECT_EQ(ManagerPin::settingPepper(db()), "clinic-pepper");
    legacyRecord(ownerId, "8642");
    // This record was hashed with the default pepper while the database now names another, so even
    // the right PIN fails.
    EXPECT_EQ(approver("8642", businessId), std::nullopt);
    legacyRecord(ownerId, "8642", "clinic-pepper");
    EXPECT_EQ(approver("8642", businessId), ownerId);
}

TEST_F(ManagerPinTest, a_copied_database_gives_no_pin_away_without_this_installations_pepper) {
    const int64_t senior = user(businessId, "Senior", "staff", Json{{"desk", {{"actions", {"approve"}}}}});
    ManagerPin::setPin(db(), ownerId, "2580");
    ManagerPin::setPin(db(), senior, "1470");
    EXPECT_EQ(approver("2580", businessId), ownerId);
    EXPECT_EQ(approver("1470", businessId), senior);
    EXPECT_EQ(approver("0000", businessId), std::nullopt);

    // The pepper is sealed in the preferences, and nothing of it is in the database.
    const QByteArray pepper = installationPepper();
    // An empty pepper would be contained in any text, so the search below needs a real one to mean
    // anything.
    ASSERT_EQ(pepper.size(), ManagerPin::kPepperBytes);
    EXPECT_TRUE(Secrets::isProtected(Prefs::instance().getString(ManagerPin::kPepperPref)));
    for (const Json& row : db().query("SELECT k, v FROM app_kv")) {
        const QByteArray v = QByteArray::fromStdString(asText(row["v"]));
        // The raw bytes and the usual ways to write bytes as text: hex and both kinds of base64.
        for (const QByteArray& form : {pepper, pepper.toHex(), pepper.toBase64(),
                                       pepper.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)})
            EXPECT_FALSE(v.contains(form)) << asText(row["k"]);
    }

    // The same database at another installation: its own pepper checks no PIN
    // of this one, and the staff are told to have the PINs set again.
    otherInstallationsPepper();
    EXPECT_EQ(approver("2580", businessId), std::nullopt);
    EXPECT_EQ(approver("1470", businessId), std::nullopt);
    // The row is still in the table, but a record made with another pepper does not count as a PIN
    // here.
    EXPECT_FALSE(ManagerPin::hasPin(db(), ownerId));
    const QString setAgain = "The manager PINs were set on another computer or before a restore and cannot be checked "
                             "here. Ask the owner to set them again.";
    // A different message from the one for a wrong PIN: the digits are right, and trying again
    // would not help.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), setAgain);

    // There the owner sets the PINs again, with that installation's pepper.
    ManagerPin::setPin(db(), ownerId, "2580");
    EXPECT_TRUE(ManagerPin::hasPin(db(), ownerId));
    // Setting one PIN renews that person's record only, so the senior has to wait for a new one.
    EXPECT_FALSE(ManagerPin::hasPin(db(), senior));
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "");
    EXPECT_EQ(approver("1470", businessId), std::nullopt);
    // Only the attempt after the PIN was set again was approved.
    EXPECT_EQ(audits("Manager approved").size(), 1u);
}

TEST_F(ManagerPinTest, a_lost_pepper_accepts_no_pin_until_the_owner_sets_them_again) {
    const int64_t senior = user(businessId, "Senior", "staff", Json{{"desk", {{"actions", {"approve"}}}}});
    ManagerPin::setPin(db(), ownerId, "2580");
    settingRecord(senior, "1470"); // set before the pepper moved out of the database

    // The secret layer's key is gone (a restore onto a new computer): the
    // sealed pepper is still in the preferences but no longer opens.
    const QString sealed = Prefs::instance().getString(ManagerPin::kPepperPref);
    // Both steps are needed: the file goes so that the key cannot be read again, and forgetKey
    // drops one already in use.
    ASSERT_TRUE(QFile::remove(Secrets::keyFilePath()));
    Secrets::forgetKey();
    for (const char* pin : {"2580", "0000", "", "1234"}) EXPECT_EQ(approver(pin, businessId), std::nullopt) << pin;
    EXPECT_FALSE(ManagerPin::hasPin(db(), ownerId));
    // An older record still checks, and stays as it is: a PIN try never
    // replaces the pepper.
    const QString older = record(senior);
    // Matches because this form needs only the pepper in the database, which is not lost.
    EXPECT_EQ(approver("1470", businessId), senior);
    // Without a pepper that opens there is nothing to rewrite the record with, so the upgrade
    // waits although the PIN was right.
    EXPECT_EQ(record(senior), older);
    // The sealed text is kept because it would open again if the key file came back; a new pepper
    // made by a mere try would end that chance.
    EXPECT_EQ(Prefs::instance().getString(ManagerPin::kPepperPref), sealed);

    // The owner sets the PIN again: a new pepper, and the PIN works.
    ManagerPin::setPin(db(), ownerId, "2580");
    // Only setPin, the owner's own step, may put a new pepper in place of one that no longer
    // opens.
    EXPECT_NE(Prefs::instance().getString(ManagerPin::kPepperPref), sealed);
    EXPECT_EQ(installationPepper().size(), ManagerPin::kPepperBytes);
    EXPECT_EQ(approver("2580", businessId), ownerId);
    EXPECT_TRUE(ManagerPin::hasPin(db(), ownerId));
    EXPECT_EQ(approver("1470", businessId), senior);
    // Now that a working pepper exists, the match just above has also rewritten the senior's older
    // record.
    EXPECT_TRUE(record(senior).startsWith("pbkdf2s:"));
}

// The wait starts at the third wrong PIN with 5 seconds and doubles with each further one: the
// eighth gives 5 x 32 = 160, and the ninth would give 320 but is held at 300. A count of 500
// checks that the doubling does not overflow.
TEST_F(ManagerPinTest, wrong_pins_are_counted_and_slowed) {
    EXPECT_EQ(ManagerPin::waitAfter(0), 0);
    EXPECT_EQ(ManagerPin::waitAfter(2), 0);
    EXPECT_EQ(ManagerPin::waitAfter(3), 5);
    EXPECT_EQ(ManagerPin::waitAfter(4), 10);
    EXPECT_EQ(ManagerPin::waitAfter(8), 160);
    EXPECT_EQ(ManagerPin::waitAfter(9), 300);
    EXPECT_EQ(ManagerPin::waitAfter(500), 300);

    ManagerPin::setPin(db(), ownerId, "2580");
    const QString notRight = "That PIN is not right, or no manager PIN is set.";
    // The first two cost nothing and the third starts the wait of 5 seconds, but all three get the
    // same answer.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "0000"), notRight);
    // Now even the right PIN waits.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "Too many wrong PINs. Try again in 5 seconds.");
    setNow("2026-03-10 09:30:03");
    // Three of the five seconds have passed. The refused right PIN just before did not start the
    // wait afresh.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "Too many wrong PINs. Try again in 2 seconds.");
    setNow("2026-03-10 09:30:05");
    // The wait is over at exactly 5 seconds, so this try is checked. It is the fourth wrong one
    // and starts a wait of 10 seconds.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "1111"), notRight);
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "Too many wrong PINs. Try again in 10 seconds.");
    // The count outlives a restart of the program.
    DeskState::reset();
    state().start();
    setNow("2026-03-10 09:30:15");
    // Ten seconds after the wrong try at 09:30:05 the wait has run out and the right PIN is
    // checked again.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "");
    // An approval starts the count again.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "0000"), notRight);
    // One wrong PIN after an approval brings no wait. Counted on from four it would have been the
    // fifth, with a wait of 20 seconds.
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "");
    // A clock put back never stretches a wait beyond its length.
    for (int i = 0; i < 3; ++i) ManagerPin::attempt("Open the drawer", "", "0000");
    // The clock now stands a day before the last wrong try. Taken from the times alone the wait
    // would last more than a day, so it is held to its own 5 seconds.
    setNow("2026-03-09 09:30:15");
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "Too many wrong PINs. Try again in 5 seconds.");
    // Blank input is no try.
    setNow("2026-03-10 09:31:00");
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "   "), notRight);
    EXPECT_EQ(ManagerPin::attempt("Open the drawer", "", "2580"), "");
    // One row for each of the three approvals in this test; right PINs refused during a wait leave
    // none.
    EXPECT_EQ(audits("Manager approved").size(), 3u);
}

} // namespace
} // namespace tillora
