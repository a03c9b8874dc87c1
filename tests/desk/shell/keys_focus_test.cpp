// Where the keyboard goes in the main window: a page opened by any road takes
// the focus in its first field (never the menu's filter), a dialog that ends
// gives the focus back where it was and leaves the window's keys working,
// also where no window manager hands the window back.
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/screens/command_palette.h"
#include "shell_fixture.h"
#include "support/tab_order.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora::test {
namespace {

// A screen whose first focusable widget is a button, then two fields.
class FieldScreen : public DeskScreen {
public:
    explicit FieldScreen(const QString& module) {
        setObjectName(module);
        auto* content = new QWidget(this);
        auto* column = new QVBoxLayout(content);
        add = new QPushButton(QStringLiteral("Add"), content);
        column->addWidget(add);
        search = new QLineEdit(content);
        search->setObjectName(module + QStringLiteral("Search"));
        column->addWidget(search);
        note = new QLineEdit(content);
        column->addWidget(note);
        column->addStretch(1);
        setContent(content);
    }
    QPushButton* add;
    QLineEdit* search;
    QLineEdit* note;

protected:
    void load() override {}
    void render() override {}
};

class KeysFocusTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        openShellAs();
        for (const QString id : {"sales", "customers", "medicines", "reports"}) {
            setDeskModuleBuilderForTests(id, [this, id]() -> QWidget* {
                auto* screen = new FieldScreen(id);
                screens[id] = screen;
                return screen;
            });
        }
    }

    // A dialog shown as a window of its own that takes the keyboard, then
    // closes; with `bareServer` nothing makes the main window active again,
    // as under an X server with no window manager.
    static void showThen(QDialog& dialog, bool bareServer, const std::function<void()>& close) {
        dialog.show();
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        settle();
        close();
        dialog.hide();
        if (bareServer) QApplication::setActiveWindow(nullptr);
        settle();
    }

    static QString titleOf(const QString& id) { return findModule(deskModules(), id)->title; }
    QLineEdit* filter() const { return part<QLineEdit>(QStringLiteral("deskSidebarFilter")); }

    QMap<QString, QPointer<FieldScreen>> screens;
};

// Every road to a page: the palette (Ctrl+K), a sidebar row after typing in
// the menu's filter, a function key, and a link from another page. The page
// takes the focus in its first field, not its button and never the filter.
TEST_F(KeysFocusTest, a_page_opened_takes_the_focus_in_its_first_field) {
    struct Case {
        const char* road;
        QString module;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"the palette", "sales",
         [this] {
             answerNext([](QDialog& d) {
                 auto& palette = dynamic_cast<CommandPalette&>(d);
                 showThen(d, true, [&palette] {
                     palette.search(QStringLiteral("sales history"));
                     palette.go();
                 });
             });
             key(Qt::Key_K, Qt::ControlModifier);
         }},
        {"a sidebar row after the filter", "customers",
         [this] {
             filter()->setFocus(Qt::MouseFocusReason);
             type(filter(), QStringLiteral("cust"));
             part<QAbstractButton>(QStringLiteral("deskNav_customers"))->click();
         }},
        {"a function key", "medicines", [] { key(Qt::Key_F3); }},
        {"a link from another page", "reports",
         [this] {
             screens["sales"]->note->setFocus();
             DeskNav::instance().open(QStringLiteral("reports"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        c.open();
        settle();
        ASSERT_EQ(activeTitle(), titleOf(c.module));
        ASSERT_TRUE(screens[c.module]);
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_EQ(QApplication::focusWidget(), screens[c.module]->search);
        EXPECT_NE(QApplication::focusWidget(), filter());
    }
    // Typing goes into the page: the filter stays as it was left.
    filter()->clear();
    type(QApplication::focusWidget(), QStringLiteral("amox"));
    EXPECT_EQ(screens["reports"]->search->text(), "amox");
    EXPECT_TRUE(filter()->text().isEmpty());

    // Back on a tab, the keyboard is where it was left on it.
    screens["reports"]->note->setFocus();
    key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeTitle(), titleOf("medicines"));
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), screens["reports"]->note);

    // The menu's filter is reached by a click only, never by Tab.
    EXPECT_EQ(filter()->focusPolicy(), Qt::ClickFocus);
}

// A kit dialog that ends, whatever its end: the focus is back in the field
// that had it (or, when that field has gone, in the page's first field), the
// window is active, and Ctrl+K and the function keys work at once.
TEST_F(KeysFocusTest, after_a_dialog_closes_the_focus_is_back_and_the_keys_work) {
    struct Case {
        const char* what;
        bool bareServer;
        bool fieldGoes;
        bool saved;
    };
    const Case cases[] = {
        {"cancelled, with a window manager", false, false, false},
        {"cancelled, under a bare X server", true, false, false},
        {"saved, under a bare X server", true, false, true},
        {"the field went while it was open", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell->openModule(QStringLiteral("sales"));
        settle();
        FieldScreen* screen = screens["sales"];
        ASSERT_TRUE(screen);
        QPointer<QLineEdit> had = screen->note;
        had->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), had.data());

        answerNext([&](QDialog& d) {
            auto& form = dynamic_cast<DeskFormDialog&>(d);
            showThen(d, c.bareServer, [&] {
                auto* amount = d.findChild<DeskField*>(QStringLiteral("amount"));
                ASSERT_TRUE(amount);
                EXPECT_TRUE(d.isAncestorOf(QApplication::focusWidget())) << "the dialog had the keyboard";
                if (c.fieldGoes) delete had.data();
                if (c.saved)
                    form.startSave();
                else
                    form.cancelButton()->click();
            });
        });
        auto* body = new QWidget();
        auto* column = new QVBoxLayout(body);
        DeskField* amount = field(QStringLiteral("Amount"), {.autofocus = true}, body);
        amount->setObjectName(QStringLiteral("amount"));
        column->addWidget(amount);
        EXPECT_EQ(deskDialog(screen, body, [] {}), c.saved);
        settle();

        EXPECT_EQ(QApplication::activeWindow(), window.get());
        QWidget* expected = c.fieldGoes ? static_cast<QWidget*>(screen->search) : had.data();
        EXPECT_EQ(QApplication::focusWidget(), expected);

        bool paletteShown = false;
        answerNext([&paletteShown](QDialog& d) {
            paletteShown = dynamic_cast<CommandPalette*>(&d) != nullptr;
            d.reject();
        });
        key(Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(paletteShown) << "Ctrl+K opened the palette";
        EXPECT_EQ(QApplication::focusWidget(), expected) << "and the focus came back after it";
        if (!paletteShown) drivers.clear();

        key(Qt::Key_F4);
        EXPECT_EQ(activeTitle(), titleOf("customers")) << "a function key works";
        shell->closeTab(shell->activeTab());
        settle();
    }
}

// The account menu's password dialog reads top to bottom from the keyboard.
TEST_F(KeysFocusTest, the_password_dialog_tab_order_follows_the_eye) {
    answerNext([](QDialog& d) {
        d.show();
        settle();
        EXPECT_TRUE(tabOrderFollowsTheEye(&d, nullptr, 5));
        d.reject();
    });
    shell->changePassword();
}

} // namespace
} // namespace tillora::test
