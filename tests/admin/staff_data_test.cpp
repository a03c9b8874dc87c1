// The staff editor as plain state against the program's module table: the
// role presets, reading stored rights as the rights reader does, every change
// the editor offers, the save's refusals and body, and the PIN rule.
#include "admin/staff_data.h"
#include "app/modules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tillora::test {
namespace {

// Checks the editor and the list helpers without a window or a database, by building rows as JSON
// and comparing what comes back. An editor starts either from the table alone, as a new member, or
// from a stored row; presets, ticks and the slider then change its role, screens, actions and
// limit, and refusal() and body() turn that state into a message or a request. Expected screens
// are worked out from the same module table the editor is given, while expected actions and limits
// are mostly written out, so a changed preset or default has to be changed here as well.
const std::vector<DeskModule>& table() { return deskModules(); }

// Gives the ids in the table's order, whatever order the groups are named in: {"Sell", "People",
// "Pharmacy", "Stock"} and {"Stock", "Sell", "People", "Pharmacy"} give the same list. That
// matters because lists are compared element by element.
QStringList idsOfGroups(const QStringList& groups) {
    QStringList ids;
    for (const DeskModule* m : staffScreens(table()))
        if (groups.contains(m->group)) ids << m->id;
    return ids;
}

// Keeps the order of kDeskActions, since the Manager preset is compared with this list in order
// and not as a set.
QStringList allActions() {
    QStringList keys;
    for (const DeskAction& a : kDeskActions) keys << QString::fromLatin1(a.key);
    return keys;
}

// Builds a user row around one visibility value, which may be an object, a plain string or null
// (Json()). When the visibility names a desk role, that is the role the editor reads, not the
// row's own "staff".
Json staffRow(const Json& visibility) {
    return Json{{"id", 7}, {"name", "Wanjiru"}, {"email", "wanjiru@afya.ke"}, {"role", "staff"},
                {"visibility", visibility}};
}

// Looks a preset up by its exact English name, so tests that need one do not depend on its place
// in deskRoles().
const DeskRole& preset(const QString& name) {
    const auto& roles = deskRoles();
    auto it = std::find_if(roles.begin(), roles.end(), [&](const DeskRole& r) { return r.name == name; });
    EXPECT_NE(it, roles.end()) << name.toStdString();
    return *it;
}

TEST(StaffEditor, offers_only_the_screens_a_staff_member_can_be_given) {
    QStringList offered;
    for (const DeskModule* m : staffScreens(table())) offered << m->id;
    for (const char* never : {"dashboard", "bulkprice", "margin", "insights", "audit", "staff", "about", "manual"})
        EXPECT_FALSE(offered.contains(QLatin1String(never))) << never;
    for (const char* given : {"pos", "medicines", "customers", "controlled", "expenses", "reports"})
        EXPECT_TRUE(offered.contains(QLatin1String(given))) << given;
    // With no stored row the groups come from the table alone, and they are the ones holding at
    // least one screen from the offered list.
    StaffEditor editor(table());
    EXPECT_EQ(editor.groups(),
              (QStringList{"Sell", "Stock", "People", "Pharmacy", "Money", "Reports"}));
}

TEST(StaffEditor, each_preset_ticks_the_screens_of_its_groups_and_exactly_its_actions_and_limit) {
    // One expected preset. The screens are given as groups and expanded through the table, so a
    // module added to a group needs no change here; the actions are spelled out in order.
    struct Case {
        const char* name;
        QStringList groups;
        QStringList actions;
        double limit;
    };
    const std::vector<Case> cases = {
        {"Cashier", {"Sell", "People"}, {"discount", "manage_customers"}, 5},
        {"Pharmacist",
         {"Sell", "People", "Pharmacy", "Stock"},
         {"discount", "returns", "credit_sales", "price_level", "manage_customers", "edit_medicines", "day_end",
          "send_sms"},
         10},
        {"Store keeper", {"Stock"}, {"receive_stock", "adjust_stock", "edit_medicines", "export"}, 0},
        {"Accountant", {"Money", "Reports", "People"}, {"view_profit", "export", "manage_customers"}, 0},
        {"Manager", {"Sell", "Stock", "People", "Pharmacy", "Money", "Reports"}, allActions(), 30},
    };
    // Stops the test on a mismatch, because the loop below reads deskRoles() by the index of the
    // expected cases.
    ASSERT_EQ(deskRoles().size(), cases.size());
    // Start from a person who has everything else, so nothing is left over.
    StaffEditor editor(table(), staffRow(Json{{"desk", {{"role", "Custom"}, {"modules", {"insurance", "vat"}},
                                                        {"actions", {"approve", "open_drawer"}},
                                                        {"max_discount", 44}}}}));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(deskRoles()[i].name, QString::fromUtf8(cases[i].name)) << "in the presets' order";
        // The same editor takes the presets one after another, so each must replace what the one
        // before it set. Store keeper follows Pharmacist, for example, and has to bring the limit
        // from 10 down to 0 and drop actions such as "discount".
        editor.choose(deskRoles()[i]);
        EXPECT_EQ(editor.role(), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(editor.screens(), idsOfGroups(cases[i].groups));
        EXPECT_EQ(editor.actions(), cases[i].actions);
        EXPECT_EQ(editor.limit(), cases[i].limit);
    }
    // Manager is the last case, so the editor still holds that preset after the loop.
    EXPECT_EQ(editor.actions().size(), 17) << "Manager: all 17, in the table's order";
    EXPECT_TRUE(editor.allTicked());
}

TEST(StaffEditor, a_new_member_starts_as_a_cashier) {
    StaffEditor editor(table());
    // An editor made without a row is a new member; refusal() relies on this difference when it
    // decides whether a password is required.
    EXPECT_TRUE(editor.isNew());
    EXPECT_EQ(editor.role(), "Cashier");
    EXPECT_EQ(editor.screens(), idsOfGroups({"Sell", "People"}));
    EXPECT_EQ(editor.actions(), (QStringList{"discount", "manage_customers"}));
    EXPECT_EQ(editor.limit(), 5);
}

// What the owner sees must be what the person gets when they sign in.
TEST(StaffEditor, reads_a_stored_row_with_the_same_defaults_as_the_rights_reader) {
    // The order counts, as the lists are compared in order. It is the order of the default rights
    // and differs from the one the presets use, where "returns" comes before "manage_customers".
    const QStringList defaults = {"discount", "manage_customers", "returns", "receive_stock", "edit_medicines",
                                  "credit_sales"};
    struct Case {
        const char* what;
        Json visibility;
        QString role;
        QStringList screens;
        QStringList actions;
        double limit;
    };
    // A missing part falls back to its default by itself: {"groups": ["Stock"]} still gets the
    // default actions and a limit of 10. A part that is present is taken as stored, so an empty
    // action list means no actions. Of the listed modules "sales", "pos", "nosuch" and "audit",
    // only the first two are staff screens and stay. The text "12.5" reads as 12.5, while "lots"
    // reads as 0 and not as the default 10.
    const std::vector<Case> cases = {
        {"none", Json(), "Staff", idsOfGroups({"Sell", "Stock", "People", "Pharmacy"}), defaults, 10},
        {"not JSON", "{desk", "Staff", idsOfGroups({"Sell", "Stock", "People", "Pharmacy"}), defaults, 10},
        {"only the older groups", Json{{"desk_groups", {"Money"}}}, "Staff", idsOfGroups({"Money"}), defaults, 10},
        {"both forms: desk wins", Json{{"desk", {{"groups", {"Stock"}}}}, {"desk_groups", {"Money"}}}, "Staff",
         idsOfGroups({"Stock"}), defaults, 10},
        {"a module list", Json{{"desk", {{"role", "Till"}, {"modules", {"sales", "pos", "nosuch", "audit"}},
                                         {"actions", Json::array()}, {"max_discount", "12.5"}}}},
         "Till", {"sales", "pos"}, {}, 12.5},
        {"a limit that is no number", Json{{"desk", {{"role", "X"}, {"max_discount", "lots"}}}}, "X",
         idsOfGroups({"Sell", "Stock", "People", "Pharmacy"}), defaults, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StaffEditor editor(table(), staffRow(c.visibility));
        EXPECT_EQ(editor.role(), c.role);
        EXPECT_EQ(editor.screens(), c.screens);
        EXPECT_EQ(editor.actions(), c.actions);
        EXPECT_EQ(editor.limit(), c.limit);
        // The same row goes through the rights reader directly, so a default for the role or the
        // actions that changes on one side only fails here.
        const DeskRights rights = staffRights(staffRow(c.visibility));
        EXPECT_EQ(rights.role, c.role);
        EXPECT_EQ(rights.actions, c.actions);
    }
}

TEST(StaffEditor, ticking_by_hand_makes_the_role_custom_and_all_or_none_keeps_it) {
    StaffEditor editor(table());
    editor.choose(preset("Pharmacist"));
    // Pharmacist has no screen of Money, so this one tick leaves the group partly ticked and moves
    // the role away from the preset.
    editor.toggleScreen("expenses");
    EXPECT_EQ(editor.role(), "Custom");
    EXPECT_TRUE(editor.screens().contains("expenses"));
    EXPECT_EQ(editor.groupState("Money"), StaffEditor::GroupState::some);

    editor.choose(preset("Pharmacist"));
    editor.toggleAction("export");
    EXPECT_EQ(editor.role(), "Custom");
    EXPECT_EQ(editor.actions().last(), "export");

    // A group box: all of it when some or none is ticked, none of it when all is.
    editor.choose(preset("Pharmacist"));
    // Starts from none, because Pharmacist does not include Money: the first toggle ticks the
    // whole group and the second clears it.
    editor.toggleGroup("Money");
    EXPECT_EQ(editor.role(), "Custom");
    EXPECT_EQ(editor.groupState("Money"), StaffEditor::GroupState::all);
    editor.toggleGroup("Money");
    EXPECT_EQ(editor.groupState("Money"), StaffEditor::GroupState::none);

    editor.choose(preset("Manager"));
    ASSERT_TRUE(editor.allTicked());
    // Manager has all screens ticked, so the first call clears them and the second ticks them
    // again. Unlike a tick by hand, neither call touches the role.
    editor.allOrNone();
    EXPECT_TRUE(editor.screens().isEmpty());
    EXPECT_EQ(editor.role(), "Manager");
    editor.allOrNone();
    EXPECT_TRUE(editor.allTicked());

    editor.chooseCustom();
    EXPECT_EQ(editor.role(), "Custom");
    EXPECT_TRUE(editor.allTicked()) << "choosing Custom changes nothing else";
}

TEST(StaffEditor, save_refusals_come_in_the_form_order) {
    // Three starting points: a new member, who needs a password; a stored person, who may leave it
    // blank; and a stored person with no screens.
    const StaffEditor fresh(table());
    const StaffEditor existing(table(), staffRow(Json()));
    StaffEditor empty(table(), staffRow(Json()));
    // A row with null visibility opens with the default groups, so the screens have to be cleared.
    // Choosing Manager first ticks everything, which makes a single allOrNone() clear rather than
    // tick.
    empty.choose(preset("Manager"));
    empty.allOrNone();
    struct Case {
        const char* what;
        const StaffEditor* editor;
        QString name, email, password;
        QString refusal;
    };
    const QString badName = "Type a name and a valid email.";
    const QString shortPassword = "The password needs at least 6 characters.";
    // The second case breaks two rules at once: the email has no at sign and the password "x" is
    // too short. Expecting the name and email message proves that this check runs first. Five
    // characters are refused and six accepted, and a name of spaces counts as blank.
    const std::vector<Case> cases = {
        {"blank name", &fresh, "   ", "a@b.ke", "secret1", badName},
        {"email without at sign", &fresh, "Amina", "amina.afya.ke", "x", badName},
        {"new member, short password", &fresh, "Amina", "amina@afya.ke", "12345", shortPassword},
        {"new member, no password", &fresh, "Amina", "amina@afya.ke", "", shortPassword},
        {"new member, 6 characters", &fresh, "Amina", "amina@afya.ke", "123456", ""},
        {"editing, no password", &existing, "Amina", "amina@afya.ke", "", ""},
        {"editing, a short password is refused too", &existing, "Amina", "amina@afya.ke", "abc", shortPassword},
        {"no screen ticked", &empty, "Amina", "amina@afya.ke", "", "Tick at least one screen they can open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty string means there is no refusal and the save may go on.
        EXPECT_EQ(c.editor->refusal(c.name, c.email, c.password), c.refusal);
    }
}

TEST(StaffEditor, the_body_keeps_other_settings_drops_the_older_groups_and_sends_a_password_only_when_typed) {
    const Json stored = {{"theme", "dark"},
                         {"desk_groups", {"Money"}},
                         {"desk", {{"role", "Senior"}, {"modules", {"pos"}}, {"max_discount", 80}}}};
    StaffEditor editor(table(), staffRow(stored));
    // The limit and the slider are separate readings of one stored value: 80 stays 80 as the
    // limit, while the slider can only show its end, 50.
    EXPECT_EQ(editor.limit(), 80);
    EXPECT_EQ(editor.sliderValue(), 50);
    // Ticking by hand turns the stored role "Senior" into "Custom" and adds to the stored "pos",
    // which stays first in the list.
    editor.toggleScreen("medicines");
    editor.toggleScreen("customers");

    const Json body = editor.body("  Wanjiru K ", " wanjiru@afya.ke ", "");
    EXPECT_EQ(body["name"], "Wanjiru K");
    EXPECT_EQ(body["email"], "wanjiru@afya.ke");
    // The key is left out altogether rather than sent empty, so a blank field does not ask for a
    // new password.
    EXPECT_FALSE(body.contains("password"));
    const Json& vis = body["visibility"];
    EXPECT_EQ(vis["theme"], "dark");
    EXPECT_FALSE(vis.contains("desk_groups"));
    EXPECT_EQ(vis["desk"]["role"], "Custom");
    EXPECT_EQ(vis["desk"]["modules"], Json({"pos", "medicines", "customers"})) << "in the order ticked";
    EXPECT_EQ(vis["desk"]["groups"], Json({"Sell", "Stock", "People"})) << "in the table's order";
    EXPECT_EQ(vis["desk"]["max_discount"], 80) << "a stored limit above the slider's end is kept";

    // The name and email are trimmed but the password is not: a leading space is part of what was
    // typed, and trimming it would store a password the person did not choose.
    EXPECT_EQ(editor.body("W", "w@a.ke", " secret 1")["password"], " secret 1") << "sent as typed";
}

TEST(StaffEditor, the_slider_sets_whole_percents_within_its_range) {
    StaffEditor editor(table());
    editor.setLimit(17);
    EXPECT_EQ(editor.limit(), 17);
    EXPECT_EQ(editor.body("A", "a@b.ke", "secret1")["visibility"]["desk"]["max_discount"], 17);
    // Setting a limit is held to the range, so 90 becomes 50. This differs from a stored 80, which
    // is kept as long as the limit is not set again.
    editor.setLimit(90);
    EXPECT_EQ(editor.limit(), 50);
    // The lower end works the same way for display: a stored -4 puts the slider at 0.
    const StaffEditor negative(table(), staffRow(Json{{"desk", {{"max_discount", -4}}}}));
    EXPECT_EQ(negative.sliderValue(), 0);
}

TEST(StaffList, rows_read_as_the_list_shows_them) {
    // Mixes a known and an unknown action with a fractional limit, to show how the list words each
    // of them.
    const Json manager = staffRow(Json{{"desk", {{"role", "Manager"}, {"groups", {"Sell"}},
                                                 {"actions", {"discount", "price_level", "nosuch"}},
                                                 {"max_discount", 12.5}}}});
    const DeskRights rights = staffRights(manager);
    EXPECT_EQ(staffScreenCount(rights, table()), idsOfGroups({"Sell"}).size());
    // An action key without a name is shown as it stands instead of being dropped, so "nosuch"
    // stays visible in either language.
    EXPECT_EQ(staffActionsSummary(rights.actions), "Give discounts, Switch price level, nosuch");
    EXPECT_EQ(staffActionsSummary(rights.actions, "sw_KE"), "Kutoa punguzo, Kubadilisha kiwango cha bei, nosuch")
        << "a Swahili window reads the rights in Swahili";
    // Every action reads as a whole phrase, never its first words cut
    // mid-phrase ("Add and", "Switch the"), and in Swahili too.
    for (const DeskAction& a : kDeskActions) {
        SCOPED_TRACE(a.key);
        const QString shown = staffActionsSummary({QLatin1String(a.key)});
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_NE(shown, QLatin1String(a.key)) << "a name of its own";
        // The leading space makes these match whole words only: a phrase ending in "commission"
        // ends with "on" but not with " on".
        for (const char* dangling : {" and", " the", " or", " with", " a", " on", " to"})
            EXPECT_FALSE(shown.endsWith(QLatin1String(dangling))) << shown.toStdString();
        EXPECT_NE(staffActionsSummary({QLatin1String(a.key)}, "sw_KE"), shown) << "its Swahili";
    }
    // The list shows whole percents, with the half rounded up: 12.5 reads "13%". The value in the
    // rights stays 12.5.
    EXPECT_EQ(staffLimitText(rights.maxDiscount), "13%");
    const DeskRights listed = staffRights(staffRow(Json{{"desk", {{"modules", {"pos", "audit", "x"}}}}}));
    EXPECT_EQ(staffScreenCount(listed, table()), 1) << "only listed ids that are staff screens count";
}

TEST(ManagerPinRule, four_to_six_digits_typed_twice_alike) {
    struct Case {
        const char* pin;
        const char* again;
        const char* refusal;
    };
    // Four and six digits are the ends that pass, three and seven the nearest that fail. The line
    // break and leading space cases have four digits each, so they fail only if the whole text is
    // checked; some patterns let an end anchor match before a final line break. In the last case
    // both PINs are well formed, which leaves the difference as the one reason to refuse.
    const std::vector<Case> cases = {
        {"1234", "1234", ""},
        {"123456", "123456", ""},
        {"123", "123", "Use 4 to 6 digits."},
        {"1234567", "1234567", "Use 4 to 6 digits."},
        {"12a4", "12a4", "Use 4 to 6 digits."},
        {"1234\n", "1234\n", "Use 4 to 6 digits."},
        {" 1234", " 1234", "Use 4 to 6 digits."},
        {"", "", "Use 4 to 6 digits."},
        {"1234", "1243", "The two PINs are different."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(managerPinRefusal(QString::fromUtf8(c.pin), QString::fromUtf8(c.again)),
                  QString::fromUtf8(c.refusal));
    }
}

} // namespace
} // namespace tillora::test
