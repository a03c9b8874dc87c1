// The module table's figures, look-ups by id, key labels, and the bridge that
// opens modules while no main window is shown.
#include "app/modules.h"
#include "desk/navigation/nav.h"
#include "desk/kit/kit_fixture.h"

#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace tillora {
namespace {

// Two lists are gathered from the table: the ids seen so far, which catches a repeat, and the
// groups in order of first appearance, which is then compared with the sidebar's eight names.
TEST(ModuleTable, every_row_builds_its_screen_under_its_own_id_in_the_eight_groups_in_order) {
    const auto& modules = deskModules();
    const std::vector<QString> problems = deskModuleTableProblems(modules);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().toStdString();
    QSet<QString> ids;
    QStringList groups;
    for (const DeskModule& m : modules) {
        EXPECT_FALSE(ids.contains(m.id)) << m.id.toStdString();
        ids.insert(m.id);
        EXPECT_NE(m.id, kDeskPageId);
        EXPECT_EQ(m.id, m.id.toLower());
        EXPECT_FALSE(m.title.isEmpty());
        EXPECT_EQ(m.words, m.words.toLower()) << m.id.toStdString();
        if (!groups.contains(m.group)) groups << m.group;
    }
    EXPECT_EQ(groups, (QStringList{"Overview", "Sell", "Stock", "People", "Pharmacy", "Money", "Reports", "Settings"}));
    // Each group's rows stand together, so the sidebar order is the table order.
    QStringList runs;
    // A group is added here whenever it differs from the row before. Rows grouped Sell, Stock,
    // Sell would give three runs but two groups, so the comparison below fails if a group is
    // split.
    for (const DeskModule& m : modules)
        if (runs.isEmpty() || runs.last() != m.group) runs << m.group;
    EXPECT_EQ(runs, groups);
    EXPECT_EQ(modules.front().id, "dashboard");
    EXPECT_EQ(modules.back().id, "about");
}

// Rows with a shortcut are collected by id and the whole map is compared, so an extra key, a
// missing key or a changed label each fail the test.
TEST(ModuleTable, seven_rows_have_bare_function_keys) {
    const std::map<QString, std::pair<int, QString>> expected = {
        {"manual", {Qt::Key_F1, "F1"}},    {"pos", {Qt::Key_F2, "F2"}},   {"medicines", {Qt::Key_F3, "F3"}},
        {"customers", {Qt::Key_F4, "F4"}}, {"purchase", {Qt::Key_F6, "F6"}}, {"sales", {Qt::Key_F7, "F7"}},
        {"reports", {Qt::Key_F9, "F9"}},
    };
    std::map<QString, std::pair<int, QString>> found;
    for (const DeskModule& m : deskModules()) {
        // A row without a shortcut must still answer with an empty label.
        if (!m.shortcut) {
            EXPECT_EQ(m.keyLabel(), "") << m.id.toStdString();
            continue;
        }
        EXPECT_FALSE(m.shortcut->control);
        EXPECT_FALSE(m.shortcut->shift);
        found[m.id] = {m.shortcut->key, m.keyLabel()};
    }
    EXPECT_EQ(found, expected);
}

// List equality includes order, so moving an owner-only row past another in the table fails this
// test even when the flags are unchanged.
TEST(ModuleTable, seven_rows_are_owner_only_and_only_purchase_opens_many_tabs) {
    QStringList ownerOnly;
    QStringList manyTabs;
    for (const DeskModule& m : deskModules()) {
        if (m.ownerOnly) ownerOnly << m.id;
        if (!m.single) manyTabs << m.id;
    }
    EXPECT_EQ(ownerOnly, (QStringList{"bulkprice", "margin", "insights", "audit", "settings", "staff", "online"}));
    EXPECT_EQ(manyTabs, QStringList{"purchase"});
}

TEST(ModuleTable, key_labels_name_control_and_shift_before_the_key) {
    DeskModule m;
    EXPECT_EQ(m.keyLabel(), "");
    // The two flags are control, then shift, as the F8 case below shows with false, true giving
    // Shift+F8.
    m.shortcut = DeskShortcut{Qt::Key_F5, true, true};
    EXPECT_EQ(m.keyLabel(), "Ctrl+Shift+F5");
    m.shortcut = DeskShortcut{Qt::Key_F8, false, true};
    EXPECT_EQ(m.keyLabel(), "Shift+F8");
    EXPECT_EQ(moduleById("dashboard")->keyLabel(), "");
    EXPECT_EQ(moduleById("pos")->keyLabel(), "F2");
}

TEST(ModuleTable, ids_are_looked_up_exactly) {
    for (const char* id : {"", "page", "POS", " pos", "pos ", "Dashboard", "purchase2"})
        EXPECT_EQ(moduleById(QString::fromUtf8(id)), nullptr) << id;
    // Addresses are compared, so the look-up must return the row inside the shared table and not a
    // copy. The loop variable has to stay a reference for the same reason.
    for (const DeskModule& m : deskModules()) EXPECT_EQ(moduleById(m.id), &m);
    EXPECT_EQ(moduleById("sales")->title, "Sales History");
}

// Each table in the list below carries a single slip, and the exact message is expected for it.
TEST(ModuleTable, a_slip_in_a_row_is_named) {
    const auto row = [](const char* id, const char* title, bool built, std::optional<DeskShortcut> key = {}) {
        DeskModule m;
        m.id = QString::fromUtf8(id);
        m.title = QString::fromUtf8(title);
        // Without this the builder stays unset, which is what the "builds no screen" case relies
        // on.
        if (built) m.builder = [] { return new QWidget(); };
        m.shortcut = key;
        return m;
    };
    const struct {
        std::vector<DeskModule> table;
        QString problem;
    } cases[] = {
        {{row("sales", "Sales", true), row("sales", "Sales again", true)}, "The id sales stands on two rows."},
        {{row("sales", "Sales", false)}, "The row sales builds no screen."},
        {{row("Sales", "Sales", true)}, "The id Sales is not one a row may take."},
        {{row("page", "Page", true)}, "The id page is not one a row may take."},
        {{row("", "Untitled", true)}, "The row \"Untitled\" has no id."},
        {{row("x", "", true)}, "The row x has no title."},
        {{row("a", "A", true, DeskShortcut{Qt::Key_F2}), row("b", "B", true, DeskShortcut{Qt::Key_F2})},
         "The rows a and b share the key F2."},
    };
    for (const auto& c : cases) {
        const std::vector<QString> problems = deskModuleTableProblems(c.table);
        // One slip must give one message: two rows called sales are reported once, not once per
        // row. The assertion also stops the test before front() could run on an empty list.
        ASSERT_EQ(problems.size(), 1u) << c.problem.toStdString();
        EXPECT_EQ(problems.front(), c.problem);
    }
    // Two rows that both lack a shortcut do not count as sharing a key.
    EXPECT_TRUE(deskModuleTableProblems({row("a", "A", true), row("b", "B", true)}).empty());
}

// Without a main window (splash, sign-in, set-up) requests are dropped.
class DeskNavWithoutShell : public test::KitTest {};

TEST_F(DeskNavWithoutShell, drops_requests_and_deletes_the_page) {
    // The bridge is shared by the whole process, so a target left attached by an earlier test
    // would receive these requests.
    ASSERT_EQ(DeskNav::instance().shell(), nullptr);
    signIn();
    DeskNav::instance().open("sales");
    DeskNav::instance().open("nothing");
    QPointer<QWidget> page = new QWidget();
    DeskNav::instance().openPage("Stock card", DeskIcon::ledger, page, "stockcard");
    // The pointer clears itself when the widget is destroyed. No events are processed in between,
    // so the page must be deleted within the call, not later.
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(DeskNavWithoutShell, an_older_shell_never_unregisters_a_newer_one) {
    struct Target : DeskNavTarget {
        QStringList opened;
        void openModule(const QString& id, const DeskNavArgs&) override { opened << id; }
        bool built(const QString&) const override { return true; }
        // The target takes ownership of the screen it is handed, so it deletes it.
        void openPage(const QString&, DeskIcon, QWidget* screen, const QString&) override { delete screen; }
    } older, newer;
    DeskNav::instance().attach(&older);
    DeskNav::instance().attach(&newer);
    // By now the newer target is registered, so detaching the older one must leave the
    // registration alone.
    DeskNav::instance().detach(&older);
    DeskNav::instance().open("sales");
    EXPECT_EQ(newer.opened, QStringList{"sales"});
    EXPECT_TRUE(older.opened.isEmpty());
    // Both targets are locals, so the bridge must let go of the newer one before the test returns,
    // or it would keep a dangling pointer.
    DeskNav::instance().detach(&newer);
    EXPECT_EQ(DeskNav::instance().shell(), nullptr);
}

} // namespace
} // namespace tillora
