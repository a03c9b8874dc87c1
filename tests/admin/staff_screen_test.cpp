// Staff & Permissions as the owner uses it: the editor's rights taking effect
// when the person signs in, the list, the limit above the slider's end, All
// and None, passwords when editing, the manager PINs and removing staff.
#include "admin/staff_dialogs.h"
#include "admin/staff_screen.h"
#include "app/modules.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "support/tab_order.h"
#include "desk/session/manager_pin.h"
#include "store/api.h"
#include "store/passwords.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Runs the screen and its dialogs against a test store with the owner signed in, then checks both
// what is shown and what the database holds. Tests mostly add people through the users route, call
// shown() to build a screen over them, and hand answerNext() a driver before the call that opens a
// dialog. The driver finds the parts by object name, fills them in and presses a button while the
// dialog is up, and the checks on stored rows follow once that call has returned. The screen
// pointer is shared through the fixture, so the helpers that read the grid need shown() first.
StaffEditorView& editorOf(QDialog& dialog) {
    auto* view = dialog.findChild<StaffEditorView*>();
    if (!view) throw std::runtime_error("no staff editor in the dialog");
    return *view;
}

// Finds a part at any depth by its type and object name. A name that matches nothing is reported
// with the name itself, which points at a renamed part.
template <typename W>
W* part(QWidget& in, const QString& name) {
    W* w = in.findChild<W*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

class StaffScreenTest : public KitTest {
protected:
    // The base sets up first and the sign-in comes second, because the owner's id is read from the
    // session the sign-in opens.
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        owner = state().session()->userId;
    }
    void TearDown() override {
        // The screen is a child of the window, so it goes while the window still stands. A window
        // destroyed first would already have deleted it, and this would free it a second time.
        // Deleting null does nothing, so a test that never calls shown() is fine.
        delete screen;
        KitTest::TearDown();
    }
    // A staff account made through the route; its id.
    static int64_t addStaff(const std::string& name, const Json& visibility = Json(),
                            const std::string& password = "secret1") {
        Json body = {{"name", name}, {"email", name + "@staff.ke"}, {"password", password}};
        // With no visibility given the key is left out of the request, so the row holds whatever
        // the route stores for a person without rights of their own.
        if (!visibility.is_null()) body["visibility"] = visibility;
        return asInt(Api::post("users", body)["data"]["id"]);
    }
    // Builds a new screen each time, so it may be called again after the theme or language
    // changes. People added before the call are in the list; the events are processed and the
    // screen settled before it returns, so callers can read rows at once.
    StaffScreen* shown() {
        delete screen;
        screen = new StaffScreen(deskModules(), window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Searches by id rather than assuming a position, as the list puts the newest account first.
    // Gives -1 when the person is not listed, so cell() and editRow() are for people known to be
    // in the list.
    int rowOf(int64_t id) const {
        for (int i = 0; i < screen->grid()->rowCount(); ++i)
            if (asInt(screen->grid()->shownRow(i).value("id", Json())) == id) return i;
        return -1;
    }
    // Columns count from 0 in the order of the headers: name, role, screens, actions, largest
    // discount, PIN.
    QString cell(int64_t id, int column) const { return screen->grid()->cellAt(rowOf(id), column).text; }
    // The stored desk rights of a user.
    static Json deskOf(int64_t id) {
        // Reads the database and not the screen, so it shows what a save really wrote.
        return Json::parse(db().text("SELECT visibility FROM users WHERE id = ?", {id}))["desk"];
    }
    // Opens the editor of a listed person with `driver`.
    void editRow(int64_t id, std::function<void(QDialog&)> driver) {
        // The driver has to be in place before edit() is called, since that call is what opens the
        // dialog.
        answerNext(std::move(driver));
        screen->edit(screen->grid()->shownRow(rowOf(id)));
    }
    // Gives the text of the dialog's toast only when it is an error, and an empty string
    // otherwise. The checks for an accepted dialog print it, so a failure there says why the save
    // was refused.
    static QString errorIn(QDialog& dialog) {
        DeskToast* t = DeskToast::current(&dialog);
        return t && t->isError() ? t->message() : QString();
    }

    // Stays 0 until SetUp() has signed the owner in.
    int64_t owner = 0;
    StaffScreen* screen = nullptr;
};

TEST_F(StaffScreenTest, rights_saved_in_the_editor_are_what_the_person_gets_at_sign_in) {
    shown();
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "New staff member");
        StaffEditorView& view = editorOf(d);
        EXPECT_EQ(view.passwordField()->label(), "Password (6+ characters)");
        view.nameField()->setText("Amina Hassan");
        view.emailField()->setText("amina@afya.ke");
        view.passwordField()->setText("dawa2026");
        // The preset gives all of Stock, the actions "receive_stock", "adjust_stock",
        // "edit_medicines" and "export", and a limit of 0. The clicks after it change one thing
        // each, so the sign-in below has to carry both the preset and the changes. The object name
        // holds the preset's English name, space included.
        part<QPushButton>(view, "staffRole_Store keeper")->click();
        part<QPushButton>(view, "staffScreen_pos")->click();      // one screen of Sell
        part<QPushButton>(view, "staffScreen_expiry")->click();   // untick one of Stock
        part<QCheckBox>(view, "staffAction_export")->click();     // untick
        part<QCheckBox>(view, "staffAction_discount")->click();   // tick
        // Store keeper does not include discounts, so the slider is looked at only after that box
        // has been ticked.
        auto* slider = part<QSlider>(view, "staffLimit");
        EXPECT_TRUE(slider->isEnabled()) << "enabled once discounts are given";
        slider->setValue(7);
        EXPECT_EQ(view.editor().role(), "Custom");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << errorIn(d).toStdString();
    });
    screen->addMember();
    settleScreen(screen);
    // One row means the new person is listed and the owner is not.
    ASSERT_EQ(screen->grid()->rowCount(), 1) << "the page reloaded";

    // The person signs in on this computer.
    state().signOut();
    // The rights are held in one shared instance. Clearing it between the two sign-ins keeps the
    // owner's rights from answering for the new person.
    DeskPerms::reset();
    state().signIn("amina@afya.ke", "dawa2026");
    ASSERT_EQ(state().stage(), DeskStage::ready);
    DeskPerms& perms = DeskPerms::instance();
    perms.load();
    EXPECT_FALSE(perms.owner());
    EXPECT_EQ(perms.role(), "Custom");
    // Goes through the whole module table, so a screen opened by mistake fails just as one wrongly
    // closed does. Screens of Overview and Settings that are not for the owner alone are open to
    // everyone; beyond those, this person has Stock without "expiry", and "pos".
    for (const DeskModule& m : deskModules()) {
        SCOPED_TRACE(m.id.toStdString());
        const bool everyone = !m.ownerOnly && (m.group == "Overview" || m.group == "Settings");
        const bool stock = !m.ownerOnly && m.group == "Stock" && m.id != "expiry";
        EXPECT_EQ(perms.module(m.id, m.group, m.ownerOnly), everyone || stock || m.id == "pos");
    }
    // One action of each kind: ticked by hand, kept from the preset, unticked by hand, and never
    // given.
    EXPECT_TRUE(perms.can("discount"));
    EXPECT_TRUE(perms.can("receive_stock"));
    EXPECT_FALSE(perms.can("export"));
    EXPECT_FALSE(perms.can("approve"));
    EXPECT_EQ(perms.maxDiscount(), 7);
    // A discount equal to the limit passes without a question. One percent more opens the question
    // for a manager, and as nobody approves it here the check fails.
    EXPECT_TRUE(DeskPerms::checkDiscount(&view, 7));
    EXPECT_TRUE(dialogs->asked.empty());
    EXPECT_FALSE(DeskPerms::checkDiscount(&view, 8)) << "above the limit needs a manager";
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_NE(dialogs->asked[0].text.indexOf("Your limit is 7%."), -1);
}

TEST_F(StaffScreenTest, the_list_reads_each_person_as_the_rights_reader_does) {
    // One person in the older stored form and one in the newer, so both readings appear in the
    // same list. The older one is added first and therefore stands second.
    const int64_t older = addStaff("Kiprop", Json{{"desk_groups", {"Money"}}});
    const int64_t manager = addStaff("Achieng", Json{{"desk", {{"role", "Manager"}, {"groups", {"Sell"}},
                                                               {"actions", {"discount", "approve"}},
                                                               {"max_discount", 12.5}}}});
    shown();
    DeskGrid* grid = screen->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(asInt(grid->shownRow(0).value("id", Json())), manager) << "newest account first";
    QStringList headers;
    for (int i = 0; i < grid->visibleCount(); ++i) headers << grid->visibleColumn(i).label;
    EXPECT_EQ(headers, (QStringList{"Name", "Role", "Screens", "Actions", "Max discount", "PIN"}));

    // The older form: the groups as stored, the default actions and limit.
    EXPECT_EQ(cell(older, 1), "Staff");
    EXPECT_TRUE(grid->cellAt(rowOf(older), 1).pill);
    EXPECT_EQ(cell(older, 2), "5") << "the five staff screens of Money";
    EXPECT_EQ(cell(older, 3), "Give discounts, Edit customers, Take returns, Receive stock, Edit medicines, Sell on credit");
    EXPECT_EQ(cell(older, 4), "10%");
    // The dash is what the column shows for a person without a PIN; once one is saved the cell
    // holds a tick.
    EXPECT_EQ(cell(older, 5), QString::fromUtf8("\u2014"));
    EXPECT_EQ(grid->cellAt(rowOf(manager), 0).sub, "Achieng@staff.ke");
    // The stored 12.5 is rounded for display only.
    EXPECT_EQ(cell(manager, 4), "13%");

    // The editor opens on the same reading.
    editRow(older, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Edit Kiprop");
        const StaffEditor& e = editorOf(d).editor();
        EXPECT_EQ(e.role(), "Staff");
        // The same six default actions the list has just spelled out, and the five screens match
        // its count.
        EXPECT_EQ(e.actions().size(), 6);
        EXPECT_EQ(e.limit(), 10);
        EXPECT_EQ(e.screens().size(), 5);
        EXPECT_EQ(editorOf(d).passwordField()->label(), "New password (optional)");
        // The role stays "Staff" in the editor although the Custom button is the one lit: the
        // button only says that no preset has that name.
        EXPECT_TRUE(part<QPushButton>(editorOf(d), "staffRole_Custom")->isChecked()) << "no preset is called Staff";
    });
}

// The editor's title names the person in the desk's language.
TEST_F(StaffScreenTest, the_editor_title_reads_in_swahili) {
    const int64_t id = addStaff("Kiprop", Json{{"desk_groups", {"Money"}}});
    DeskState::instance().setLocale("sw");
    // Set before shown() builds the screen. Qt widgets take their locale from their parent, so the
    // screen made inside this window gets the Swahili one.
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    shown();
    editRow(id, [&](QDialog& d) {
        // Only the wording around the name is translated; the name itself stays as stored.
        EXPECT_EQ(d.windowTitle(), "Hariri Kiprop");
        d.reject();
    });
}

// The slider ends at 50 while the row holds 80. The driver saves without moving the slider, so the
// save must send the stored limit and not the slider's position; otherwise opening and saving a
// person would quietly cut their limit to 50.
TEST_F(StaffScreenTest, a_stored_limit_above_fifty_shows_fifty_and_is_kept_on_save) {
    const int64_t id = addStaff("Otieno", Json{{"desk", {{"role", "Manager"}, {"groups", {"Sell"}},
                                                         {"actions", {"discount"}}, {"max_discount", 80}}}});
    shown();
    editRow(id, [&](QDialog& d) {
        StaffEditorView& view = editorOf(d);
        EXPECT_EQ(part<QSlider>(view, "staffLimit")->value(), 50);
        EXPECT_EQ(part<QLabel>(view, "staffLimitValue")->text(), "50%");
        // The heading gives the real limit, 80%, next to a slider and a value label that stop at
        // 50, so the owner can still see what is stored.
        EXPECT_EQ(part<QLabel>(view, "staffLimitHeading")->text(), "Largest discount without a manager: 80%");
        formOf(d).saveButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted) << errorIn(d).toStdString();
    });
    EXPECT_EQ(deskOf(id)["max_discount"], 80);
    EXPECT_EQ(deskOf(id)["role"], "Manager");
}

// In Swahili the list names each role in Swahili; the role stored, read back
// and saved again keeps its English name.
TEST_F(StaffScreenTest, roles_read_in_swahili_while_the_stored_role_keeps_its_name) {
    // Three roles to translate: one that comes from the defaults because nothing is stored, and
    // two that are stored under preset names.
    const int64_t older = addStaff("Kiprop", Json{{"desk_groups", {"Money"}}});
    const int64_t manager = addStaff("Achieng", Json{{"desk", {{"role", "Manager"}, {"groups", {"Sell"}},
                                                               {"actions", {"discount"}}}}});
    const int64_t cashier = addStaff("Wafula", Json{{"desk", {{"role", "Cashier"}, {"groups", {"Sell"}}}}});
    state().setLocale(QStringLiteral("sw"));
    shown();
    EXPECT_EQ(cell(manager, 1), "Meneja");
    EXPECT_EQ(cell(cashier, 1), "Keshia");
    EXPECT_EQ(cell(older, 1), "Mfanyakazi");
    // The row behind the translated cell still has the English name. Translation belongs to the
    // display, since presets are found by their English names.
    EXPECT_EQ(staffRights(screen->grid()->shownRow(rowOf(manager))).role, "Manager");
    editRow(manager, [&](QDialog& d) {
        EXPECT_EQ(editorOf(d).editor().role(), "Manager");
        // Saves without a change while the desk is in Swahili. If the shown word were written
        // back, the row would hold "Meneja", which matches no preset.
        formOf(d).saveButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted) << errorIn(d).toStdString();
    });
    EXPECT_EQ(deskOf(manager)["role"], "Manager");
    state().setLocale(QStringLiteral("en"));
}

TEST_F(StaffScreenTest, manager_gives_everything_and_none_then_save_is_refused) {
    const int64_t id = addStaff("Njeri");
    // Kept as raw text, so the comparison at the end notices any rewrite of the column, even one
    // that means the same.
    const std::string before = db().text("SELECT visibility FROM users WHERE id = ?", {id});
    shown();
    editRow(id, [&](QDialog& d) {
        StaffEditorView& view = editorOf(d);
        part<QPushButton>(view, "staffRole_Manager")->click();
        for (const DeskAction& a : kDeskActions)
            EXPECT_TRUE(part<QCheckBox>(view, QStringLiteral("staffAction_") + a.key)->isChecked()) << a.key;
        EXPECT_EQ(part<QLabel>(view, "staffLimitHeading")->text(), "Largest discount without a manager: 30%");
        // The button names what its next click does: "None" while all screens are ticked, "All"
        // once they have been cleared.
        auto* allNone = part<QPushButton>(view, "staffAllNone");
        EXPECT_EQ(allNone->text(), "None");
        EXPECT_EQ(part<QCheckBox>(view, "staffGroup_Reports")->checkState(), Qt::Checked);
        allNone->click();
        EXPECT_EQ(allNone->text(), "All");
        EXPECT_EQ(part<QCheckBox>(view, "staffGroup_Sell")->checkState(), Qt::Unchecked);
        EXPECT_EQ(view.findChild<QLabel*>("panelTitle")->text(), "Screens they can open (0)");
        EXPECT_TRUE(part<QPushButton>(view, "staffRole_Manager")->isChecked()) << "the label stays";
        formOf(d).saveButton()->click();
        // A refused save leaves the dialog open with its state, which is why the driver can go on
        // ticking in the same dialog.
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(errorIn(d), "Tick at least one screen they can open.");
        // One chip back: the group box turns mixed and the role custom.
        part<QPushButton>(view, "staffScreen_pos")->click();
        // Sell has more screens than this one, so a single chip leaves its box between ticked and
        // unticked.
        EXPECT_EQ(part<QCheckBox>(view, "staffGroup_Sell")->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(part<QPushButton>(view, "staffRole_Custom")->isChecked());
        formOf(d).cancelButton()->click();
    });
    EXPECT_EQ(db().text("SELECT visibility FROM users WHERE id = ?", {id}), before);
}

TEST_F(StaffScreenTest, an_empty_password_keeps_the_old_one_and_a_short_one_is_refused_when_editing) {
    // The row carries an unrelated setting and the older groups beside the desk rights, so the
    // save can be checked for what it keeps and what it drops.
    const int64_t id = addStaff("Wafula", Json{{"desk", {{"role", "Cashier"}, {"groups", {"Sell"}}}},
                                               {"printer", "front"}, {"desk_groups", {"Money"}}});
    const std::string oldHash = db().text("SELECT password FROM users WHERE id = ?", {id});
    shown();
    editRow(id, [&](QDialog& d) {
        StaffEditorView& view = editorOf(d);
        // Three characters are refused even though editing needs no password: the minimum applies
        // as soon as something is typed. Emptying the field again makes the save pass and means
        // the old password stays.
        view.passwordField()->setText("abc");
        formOf(d).saveButton()->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(errorIn(d), "The password needs at least 6 characters.");
        view.passwordField()->setText("");
        view.nameField()->setText("Wafula Simiyu");
        formOf(d).saveButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted) << errorIn(d).toStdString();
    });
    // Comparing the stored hashes shows that the password column was left alone, while the changed
    // name proves that the save did reach the row.
    EXPECT_EQ(db().text("SELECT password FROM users WHERE id = ?", {id}), oldHash);
    EXPECT_EQ(db().text("SELECT name FROM users WHERE id = ?", {id}), "Wafula Simiyu");
    const Json stored = Json::parse(db().text("SELECT visibility FROM users WHERE id = ?", {id}));
    EXPECT_EQ(stored["printer"], "front") << "other settings of the row survive";
    // The rights now live under "desk". The older key goes, so the row is left with one
    // description of the person's rights.
    EXPECT_FALSE(stored.contains("desk_groups"));
    EXPECT_EQ(stored["desk"]["role"], "Cashier");
}

TEST_F(StaffScreenTest, the_owners_own_pin_notice_goes_once_a_pin_is_saved) {
    shown();
    // Nobody has set a PIN in this store yet, so the notice is there and the button offers to set
    // one.
    EXPECT_TRUE(screen->findChild<QWidget*>("staffPinNotice"));
    EXPECT_EQ(part<QPushButton>(*screen, "staffMyPin")->text(), "Set my manager PIN");

    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), "Manager PIN for yourself");
        auto* pin = part<DeskField>(dialog, "pinNew");
        auto* again = part<DeskField>(dialog, "pinAgain");
        // Each pair goes with the message at the same index: "12" is too short, while "4321" and
        // "4312" are both well formed but differ. The dialog stays open after each refusal, so one
        // driver can try them in turn.
        const std::vector<std::pair<QString, QString>> refused = {
            {"12", "12"}, {"4321", "4312"}};
        const QStringList messages = {"Use 4 to 6 digits.", "The two PINs are different."};
        for (size_t i = 0; i < refused.size(); ++i) {
            pin->setText(refused[i].first);
            again->setText(refused[i].second);
            dialog.saveButton()->click();
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(errorIn(d), messages[static_cast<qsizetype>(i)]);
        }
        // The field still holds "4321" from the last refused try and the typing goes on at its
        // end. The digits 1 and 2 are added, "x" is ignored, and the rest is dropped once there
        // are six, which gives "432112".
        KitTest::type(pin->lineEdit(), "12x345678");
        EXPECT_EQ(pin->text(), "432112") << "digits only, at most six";
        pin->setText("4321");
        again->setText("4321");
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << errorIn(d).toStdString();
    });
    screen->setMyPin();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "PIN saved.");
    EXPECT_TRUE(ManagerPin::hasPin(db(), owner));
    // The notice and the button text change when the screen reads its data again, so events are
    // processed and the screen settled before looking.
    QApplication::processEvents();
    settleScreen(screen);
    EXPECT_FALSE(screen->findChild<QWidget*>("staffPinNotice"));
    EXPECT_EQ(part<QPushButton>(*screen, "staffMyPin")->text(), "Change my manager PIN");
    // Finds the PIN by the business and the digits, the way a manager's approval looks it up,
    // which goes further than knowing that some PIN was saved.
    EXPECT_TRUE(ManagerPin::match(db(), state().session()->businessId, "4321"));
}

TEST_F(StaffScreenTest, only_a_person_who_may_approve_gets_a_pin_button) {
    // Both have a stored action list, and "approve" is in the second one only. The role names do
    // not decide: it is the action that brings the button.
    const int64_t cashier = addStaff("Mutua", Json{{"desk", {{"role", "Cashier"}, {"actions", {"discount"}}}}});
    const int64_t manager = addStaff("Chebet", Json{{"desk", {{"role", "Manager"}, {"actions", {"approve"}}}}});
    shown();
    auto* pinButton = part<QPushButton>(*screen, "staffSetPin");
    // Asks whether the button would show inside the screen, so the answer does not depend on
    // whether the test window itself is visible.
    EXPECT_FALSE(pinButton->isVisibleTo(screen)) << "nobody selected";
    // Newest first: the manager, then the cashier.
    for (const auto& [id, expected] : std::vector<std::pair<int64_t, bool>>{{manager, true}, {cashier, false}}) {
        // With nothing selected the first press selects row 0 and the next one row 1. The check on
        // the id makes sure the button is judged for the right person.
        QTest::keyClick(screen->grid()->view(), Qt::Key_Down);
        ASSERT_EQ(asInt(screen->grid()->shownRow(screen->grid()->selectedIndex()).value("id", Json())), id);
        EXPECT_EQ(pinButton->isVisibleTo(screen), expected) << id;
    }
    // Goes back from the cashier to the manager, because the button acts on the selected row.
    QTest::keyClick(screen->grid()->view(), Qt::Key_Up);
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Manager PIN for Chebet");
        part<DeskField>(d, "pinNew")->setText("908070");
        part<DeskField>(d, "pinAgain")->setText("908070");
        formOf(d).saveButton()->click();
    });
    pinButton->click();
    settleScreen(screen);
    EXPECT_TRUE(ManagerPin::hasPin(db(), manager));
    // The tick replaces the dash, so the list was read again after the PIN was saved.
    EXPECT_EQ(cell(manager, 5), QString::fromUtf8("\u2713"));
}

TEST_F(StaffScreenTest, removing_asks_first_and_ends_the_persons_sign_ins) {
    const int64_t id = addStaff("Barasa");
    // Stands for a sign-in the person already has, written straight to the table so that no second
    // desk has to be signed in.
    db().run("INSERT INTO api_tokens (token, user_id, created_at) VALUES ('t', ?, '2026-03-10 09:00:00')", {id});
    shown();
    // Refuses first and confirms second, on the same person: after "cancel" the row must still be
    // there, which also leaves it in the list for the second round.
    for (const bool confirm : {false, true}) {
        answerNext([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Remove Barasa?");
            part<QPushButton>(d, confirm ? "confirm" : "cancel")->click();
        });
        screen->remove(screen->grid()->shownRow(rowOf(id)));
        settleScreen(screen);
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM users WHERE id = ?", {id}), confirm ? 0 : 1);
    }
    // Counts by user id, so a token left behind after its user is gone would be found.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM api_tokens WHERE user_id = ?", {id}), 0);
    // The owner is not listed, so removing the one staff member leaves the list empty and its
    // empty text showing.
    EXPECT_EQ(screen->grid()->rowCount(), 0);
    EXPECT_TRUE(screen->grid()->showsEmptyText());
}

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names, left in the build folder (screenshots/).
TEST_F(StaffScreenTest, screenshots_in_both_palettes_with_long_names) {
    addStaff("Wanjiru Kamau-Odhiambo wa Nyeri Pharmaceutical Services",
             Json{{"desk", {{"role", "Pharmacist"}, {"groups", {"Sell", "People", "Pharmacy", "Stock"}},
                            {"actions", {"discount", "returns", "credit_sales", "price_level", "manage_customers",
                                         "edit_medicines", "day_end", "send_sms", "approve"}},
                            {"max_discount", 10}}}});
    addStaff("Otieno", Json{{"desk_groups", {"Sell"}}});
    // Worked out from the program's own folder and not the current one, so the pictures land in
    // the same place wherever the tests are started from.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        state().setDark(dark);
        // The theme is applied to the whole application, and the screen is built after it, so each
        // picture is made wholly in one palette.
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            shown();
            // Replaces the size shown() gave the screen with the part of the window left for it:
            // 924x598 for a window of 1180x720, and 1184x778 for 1440x900.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            // Selects the first row, so the pictures include the look of a selected person.
            QTest::keyClick(screen->grid()->view(), Qt::Key_Down);
            QApplication::processEvents();
            const QString name =
                QStringLiteral("staff-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            // The dialogs are pictured once per palette, at the size of their own hint, under
            // names such as staff-dark-1180x720-editor.png.
            if (size.width() == 1180) {
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    d.resize(d.sizeHint());
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-editor.png")));
                });
                // Row 0 is the account added last, so the editor opens on Otieno and his older
                // form of rights.
                screen->edit(screen->grid()->shownRow(0));
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    d.resize(d.sizeHint());
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-pin.png")));
                });
                screen->setMyPin();
            }
        }
    }
    // The palette and theme belong to the application and outlive this test, so the light ones are
    // put back.
    state().setDark(false);
    applyDeskTheme(*qApp);
}

// The staff editor reads from the keyboard as it reads on screen: the
// sign-in fields and the roles row by row, then the two panels standing side
// by side one after the other (each top to bottom, never its scrolling
// frame), then the buttons.
TEST_F(StaffScreenTest, the_editor_tab_order_follows_the_eye) {
    shown();
    answerNext([](QDialog& d) {
        // The order is judged by where the parts stand, so the dialog has to be laid out before
        // the walk starts.
        d.show();
        QApplication::processEvents();
        QWidget* screens = d.findChild<QWidget*>("staffScreensPanel");
        QWidget* actions = d.findChild<QWidget*>("staffActions");
        ASSERT_TRUE(screens && actions);
        const std::vector<TabStop> stops = walkTabChain(&d, d.findChild<DeskField*>("staffName")->lineEdit(), 400);
        // Keeps the checks below from passing on a walk that hardly went anywhere.
        ASSERT_GE(stops.size(), 10u);
        // 0: above the panels, 1: the screens, 2: the actions, 3: the buttons.
        int part = 0;
        for (size_t i = 0; i < stops.size(); ++i) {
            QWidget* w = stops[i].widget;
            SCOPED_TRACE(describeStop(stops[i]).toStdString());
            EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(w)) << "a scrolling frame is no stop";
            // A stop outside both panels counts as 0 before the panels are reached and as 3
            // afterwards. Name, a screen chip, an action and Save give 0, 1, 2, 3. If a button
            // came between the panels it would count as 3, and the first action after it, being 2,
            // would fail the next check.
            const int here = screens->isAncestorOf(w) ? 1 : actions->isAncestorOf(w) ? 2 : part >= 1 ? 3 : 0;
            EXPECT_GE(here, part) << "stop " << i + 1 << " goes back to an earlier part";
            // Places are compared only between neighbours in the same part. The first action
            // stands beside the screens and may be higher than the last chip, so a step from one
            // panel to the other would wrongly look like going back up.
            if (i > 0 && here == part && here != 3) {
                EXPECT_TRUE(readsAfter(stops[i - 1].place, stops[i].place, 6)) << "stop " << i + 1;
            }
            part = here;
        }
        // A walk caught inside a panel would pass each check above and end with 1 or 2, so the
        // last part is checked as well.
        EXPECT_EQ(part, 3) << "the walk ends on the buttons";
        d.reject();
    });
    screen->addMember();
}

} // namespace
} // namespace tillora::test
