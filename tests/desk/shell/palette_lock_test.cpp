// The command palette (screens and medicines found from the keyboard) and the
// lock screen over the main window.
#include "app/modules.h"
#include "desk/kit/labels.h"
#include "desk/kit/kit_fixture.h"
#include "desk/screens/command_palette.h"
#include "desk/screens/lock_screen.h"

#include "store/passwords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tillora {
namespace {

// Serves as the builder of a row that counts as built. A row with no builder is shown greyed and
// cannot be chosen, so the tests need some builder even where they open no screen.
QWidget* builtScreen() { return new QWidget(); }

// A small module table: the "ibu" words match three rows, one of them not in
// this build.
std::vector<DeskModule> testModules() {
    // With built false the builder stays empty; that alone makes the row one that is not in this
    // build.
    auto row = [](const char* id, const char* title, const char* group, const char* words, bool built = true) {
        DeskModule m;
        m.id = QString::fromLatin1(id);
        m.title = QString::fromLatin1(title);
        m.group = QString::fromLatin1(group);
        m.words = QString::fromLatin1(words);
        if (built) m.builder = builtScreen;
        return m;
    };
    // The order matters: on an empty query the palette lists these five rows as they stand here,
    // and tests address them by index, for example row(1) for Point of Sale and row(3) for Stock
    // Take.
    std::vector<DeskModule> rows = {
        row("dashboard", "Dashboard", "Overview", "home"),
        row("pos", "Point of Sale", "Sell", "till ibu"),
        row("expiry", "Expiry Tracker", "Stock", "fefo expired"),
        row("stocktake", "Stock Take", "Stock", "count ibu", false),
        row("reports", "Reports Centre", "Reports", "figures ibu"),
    };
    // Set by index, so it must stay in step with the place of the "pos" row above; the F2 shown at
    // the right of that row comes from here.
    rows[1].shortcut = DeskShortcut{Qt::Key_F2};
    return rows;
}

// The result points into `rows` and owns nothing. The table must outlive the palette and any
// choice taken from it, and must not grow meanwhile, as a reallocation would leave the pointers
// dangling.
std::vector<const DeskModule*> pointers(const std::vector<DeskModule>& rows) {
    std::vector<const DeskModule*> out;
    for (const DeskModule& m : rows) out.push_back(&m);
    return out;
}

// The ids, space-separated.
QString idsOf(const std::vector<const DeskModule*>& modules) {
    // The order is kept, so comparing this text checks the ranking as well as which screens were
    // found. No modules give an empty text.
    QStringList ids;
    for (const DeskModule* m : modules) ids << m->id;
    return ids.join(QLatin1Char(' '));
}

// The texts of a palette row: title, line under it and the text at the right.
struct RowText {
    QString title;
    QString detail;
    QString right;
};
RowText textOf(QWidget* row) {
    // A text may sit in either kind of label, so both are looked up by object name. A label that
    // is not there reads "(missing)", which fails the comparison with a readable message instead
    // of crashing on a null pointer.
    auto label = [row](const char* name) {
        if (auto* l = row->findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
        if (auto* l = row->findChild<ElidedLabel*>(QString::fromLatin1(name))) return l->text();
        return QStringLiteral("(missing)");
    };
    return {label("rowTitle"), label("rowDetail"), label("rowRight")};
}

// The names, "|"-separated.
QString medicineNames(const CommandPalette& palette) {
    // Joined in the palette's own order, so the comparisons check the sorting too; an empty text
    // means that no medicine was found.
    QStringList names;
    for (const Json& m : palette.medicines()) names << QString::fromStdString(asText(m["productName"]));
    return names.join(QLatin1Char('|'));
}

// Signed in, with the small module table and helpers that write medicines and their batches under
// the signed-in business. The table is a member so that the pointers handed to a palette stay
// valid for the whole test.
class PaletteTest : public test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        modules = testModules();
    }

    // Code and meta are stored as null unless given. The returned id is what batch() needs, and it
    // is read straight after the insert because a later insert would replace it.
    int64_t product(const std::string& name, const Json& code = Json(), const Json& meta = Json()) {
        db().run("INSERT INTO products (productName, business_id, productCode, meta) VALUES (?, ?, ?, ?)",
                 {name, biz, code, meta});
        return db().lastInsertId();
    }
    // Units and price are Json rather than numbers so that a test can also store a text where a
    // price belongs. One product may get several batches.
    void batch(int64_t productId, const Json& units, const Json& price) {
        db().run("INSERT INTO stocks (business_id, product_id, productStock, sales_price) VALUES (?, ?, ?, ?)",
                 {biz, productId, units, price});
    }
    // Types into the palette's field as a person would.
    static void typeInto(CommandPalette& palette, const QString& text) {
        // Typing adds to what the field holds, so it is emptied first. A test that wants to extend
        // the last query calls type() directly.
        palette.searchField()->clear();
        type(palette.searchField(), text);
    }

    int64_t biz = 0;
    std::vector<DeskModule> modules;
};

TEST_F(PaletteTest, empty_query_lists_the_first_nine_allowed_modules_in_table_order) {
    std::vector<const DeskModule*> all;
    for (const DeskModule& m : deskModules()) all.push_back(&m);
    // Guards the begin() + 9 below, which would run past the end of a shorter table.
    ASSERT_GT(all.size(), 9u);
    CommandPalette palette(all, window.get());
    EXPECT_EQ(palette.searchField()->placeholderText(), "Type a screen (e.g. \"expiry\") or a medicine name");
    EXPECT_EQ(palette.width(), 620);
    // The inner braces build a vector from the iterator range, the first nine modules.
    EXPECT_EQ(idsOf(palette.hits()), idsOf({all.begin(), all.begin() + 9}));
    EXPECT_EQ(palette.rowCount(), 9);
    EXPECT_EQ(palette.selected(), 0);
    EXPECT_TRUE(palette.medicines().empty());
}

TEST_F(PaletteTest, screens_match_title_group_and_words_and_medicines_start_at_two_characters) {
    product("Ibuprofen 200mg");
    product("Ibuprofen 400mg");
    product("Paracetamol 500mg");
    CommandPalette palette(pointers(modules), window.get());

    typeInto(palette, "i");
    // No title here has a word starting with "i", so none ranks above another and the five rows
    // keep the order of the table.
    EXPECT_EQ(idsOf(palette.hits()), "dashboard pos expiry stocktake reports"); // "i" of Overview too
    EXPECT_TRUE(palette.medicines().empty()) << "one character searches no medicines";

    typeInto(palette, "ib");
    EXPECT_EQ(idsOf(palette.hits()), "pos stocktake reports");
    EXPECT_EQ(medicineNames(palette), "Ibuprofen 200mg|Ibuprofen 400mg");
    // Three screens found by the search word "ibu" and two medicines; Paracetamol does not hold
    // "ib".
    EXPECT_EQ(palette.rowCount(), 5);

    typeInto(palette, "  STOCK ");
    // Expiry Tracker stands before Stock Take in the table but matches only through its group, so
    // the title match overtakes it.
    EXPECT_EQ(idsOf(palette.hits()), "stocktake expiry") << "trimmed, any case, group too; the title first";

    // At most 8 screens and 6 medicines.
    std::vector<DeskModule> many;
    for (int i = 0; i < 12; ++i) {
        DeskModule m;
        m.id = QStringLiteral("m%1").arg(i);
        m.title = QStringLiteral("Screen %1").arg(i);
        m.builder = builtScreen;
        many.push_back(m);
    }
    // Nine medicines share a word with the twelve screens, so a single query runs into both limits
    // at once.
    for (int i = 0; i < 9; ++i) product("Screen wash " + std::to_string(i));
    CommandPalette full(pointers(many), window.get());
    typeInto(full, "screen");
    EXPECT_EQ(full.hits().size(), 8u);
    EXPECT_EQ(full.medicines().size(), 6u);
}

// A screen whose title starts with the typed word comes before one whose
// title has a word starting with it, and both before one that only holds it
// inside a word, in its group or in its search words; table order within each.
TEST_F(PaletteTest, titles_that_start_with_the_query_rank_first) {
    std::vector<const DeskModule*> all;
    for (const DeskModule& m : deskModules()) all.push_back(&m);
    CommandPalette palette(all, window.get());
    typeInto(palette, "Backup");
    ASSERT_GE(palette.hits().size(), 2u);
    EXPECT_EQ(palette.hits()[0]->id, "backup");
    EXPECT_TRUE(idsOf(palette.hits()).contains("online")) << "still found by its words";

    auto row = [](const char* id, const char* title, const char* group, const char* words) {
        DeskModule m;
        m.id = QString::fromLatin1(id);
        m.title = QString::fromLatin1(title);
        m.group = QString::fromLatin1(group);
        m.words = QString::fromLatin1(words);
        m.builder = builtScreen;
        return m;
    };
    std::vector<DeskModule> rows = {
        row("words", "Shift Handover", "Money", "count cash"),
        row("inside", "Discounts", "Money", ""),
        row("word", "Petty Cash Count", "Money", ""),
        row("title", "Counter Sales", "Sell", ""),
    };
    CommandPalette ranked(pointers(rows), window.get());
    typeInto(ranked, "count");
    // "Counter Sales" starts with the query and "Petty Cash Count" has a word starting with it.
    // "Shift Handover" matches by its search words and "Discounts" inside a word; these two share
    // the last rank, so the table order puts "words" before "inside".
    EXPECT_EQ(idsOf(ranked.hits()), "title word words inside");
}

TEST_F(PaletteTest, screens_are_found_by_english_and_swahili_names_in_either_language) {
    std::vector<const DeskModule*> all;
    for (const DeskModule& m : deskModules()) all.push_back(&m);
    struct Case {
        const char* language;
        const char* typed;
    };
    const std::vector<Case> cases = {
        {"en", "Makabidhiano"}, {"sw", "Makabidhiano"}, {"sw", "makabidhiano ya zamu"},
        {"en", "Shift Handover"}, {"sw", "shift handover"}, {"sw", "drawer float"},
    };
    for (const Case& c : cases) {
        // Set before the palette is built: each case covers a palette opened in that language, not
        // one already open when the language changes.
        DeskState::instance().setLocale(QString::fromLatin1(c.language));
        CommandPalette palette(all, window.get());
        typeInto(palette, QString::fromLatin1(c.typed));
        // The whole list is compared, so each phrase must lead to this screen alone. Giving
        // another module the same words in its name or search words would fail here.
        EXPECT_EQ(idsOf(palette.hits()), "shift") << c.language << " " << c.typed;
        ASSERT_GE(palette.rowCount(), 1) << c.typed;
        // The row shows the name in the language the desk shows.
        EXPECT_EQ(textOf(palette.row(0)).title,
                  QString::fromLatin1(c.language) == "sw" ? "Makabidhiano ya Zamu" : "Shift Handover");
    }
    // The desk state is one shared instance, so the Swahili of the last case would otherwise stay
    // set after the loop.
    DeskState::instance().setLocale(QStringLiteral("en"));
}

TEST_F(PaletteTest, medicines_are_found_by_name_description_or_exact_code) {
    // The codes are chosen so that the names do not hold them: "AMX" is not in "Amoxil", nor "CRT"
    // in "Coartem". A medicine found by its code can therefore not have been found by its name.
    product("Amoxil 250mg", "AMX250");
    product("Coartem", "CRT-80", R"({"generic":"artemether lumefantrine"})");
    CommandPalette palette(pointers(modules), window.get());
    struct Case {
        const char* typed;
        QString found;
    };
    const std::vector<Case> cases = {
        {"amx250", ""},             // a code must match exactly, in its own case
        {"AMX250", "Amoxil 250mg"}, // the exact code
        {"AMX2", ""},               // part of a code does not find it
        {"AMOX", "Amoxil 250mg"},   // any case of the name
        {"lumef", "Coartem"},       // the description
        {"CRT-80", "Coartem"},
    };
    for (const Case& c : cases) {
        typeInto(palette, QString::fromLatin1(c.typed));
        EXPECT_EQ(medicineNames(palette), c.found) << c.typed;
    }
}

TEST_F(PaletteTest, wildcards_typed_match_only_themselves) {
    // In an SQL LIKE pattern % stands for any run of characters and _ for any single one. Passed
    // on unescaped, "10%" would also find the 100mg tablets and "t_b" would also find "VitaB".
    product("Zinc 10% cream");
    product("Zinc 100mg tablets");
    product("Vit_B complex");
    product("VitaB syrup");
    CommandPalette palette(pointers(modules), window.get());
    typeInto(palette, "10%");
    EXPECT_EQ(medicineNames(palette), "Zinc 10% cream");
    typeInto(palette, "t_b");
    EXPECT_EQ(medicineNames(palette), "Vit_B complex");
    // Two characters, so the medicines are searched; as wildcards they would match every name, but
    // no name holds two percent signs.
    typeInto(palette, "%%");
    EXPECT_TRUE(palette.medicines().empty());
}

TEST_F(PaletteTest, medicine_rows_show_positive_stock_and_the_highest_price) {
    const int64_t stocked = product("Cetirizine 10mg");
    batch(stocked, 10, 45);
    // The negative batch is left out of the stock, 10 + 5 = 15 and not 13, yet its price still
    // counts: 60.5 is the highest of 45, 60.5 and 12.
    batch(stocked, -2, 60.5);
    batch(stocked, 5, 12);
    product("Cetirizine syrup"); // no batches
    const int64_t odd = product("Cetirizine drops");
    batch(odd, 3, "ask the pharmacist");

    CommandPalette palette(pointers(modules), window.get());
    typeInto(palette, "cetiri");
    // No screen of the small table holds "cetiri", so rows 0 to 2 are the medicines.
    ASSERT_EQ(palette.rowCount(), 3);
    struct Expected {
        QString title;
        QString detail;
        QString right;
    };
    // Sorted by name, not by entry: the drops were added after the syrup but come before it.
    const std::vector<Expected> expected = {
        {"Cetirizine 10mg", "In stock: 15", "KSh 60.50"},
        {"Cetirizine drops", "In stock: 3", "No price"}, // unreadable price text reads as 0
        {"Cetirizine syrup", "In stock: 0", "No price"},
    };
    for (int i = 0; i < 3; ++i) {
        const RowText row = textOf(palette.row(i));
        EXPECT_EQ(row.title, expected[i].title);
        EXPECT_EQ(row.detail, expected[i].detail);
        EXPECT_EQ(row.right, expected[i].right);
    }
}

TEST_F(PaletteTest, screen_rows_show_group_and_key_and_greys_what_is_not_built) {
    // Nothing is typed, so the row numbers below are places in testModules().
    CommandPalette palette(pointers(modules), window.get());
    const RowText pos = textOf(palette.row(1));
    EXPECT_EQ(pos.title, "Point of Sale");
    EXPECT_EQ(pos.detail, "Sell");
    EXPECT_EQ(pos.right, "F2");
    EXPECT_TRUE(palette.row(1)->isEnabled());
    EXPECT_FALSE(palette.row(3)->isEnabled()) << "Stock Take is not in this build";
}

TEST_F(PaletteTest, down_and_up_wrap_over_screens_then_medicines) {
    product("Ibuprofen 200mg");
    product("Ibuprofen 400mg");
    CommandPalette palette(pointers(modules), window.get());
    typeInto(palette, "ibu");
    ASSERT_EQ(palette.hits().size(), 3u);
    ASSERT_EQ(palette.medicines().size(), 2u);
    QLineEdit* f = palette.searchField();
    // Rows 0 to 2 are the screens and 3 to 4 the medicines. Four presses from row 0 reach the last
    // one, passing over the greyed Stock Take at row 1 without skipping it.
    for (int i = 0; i < 4; ++i) press(f, Qt::Key_Down);
    EXPECT_EQ(palette.selected(), 4);
    // The highlight is a property on the row widget, so the old row must lose it when the new one
    // gets it.
    EXPECT_TRUE(palette.row(4)->property("selected").toBool());
    EXPECT_FALSE(palette.row(0)->property("selected").toBool());
    press(f, Qt::Key_Down);
    EXPECT_EQ(palette.selected(), 0) << "Down from the last medicine highlights the first screen";
    press(f, Qt::Key_Up);
    EXPECT_EQ(palette.selected(), 4) << "Up from the first screen highlights the last medicine";

    // A new text starts from the first row again.
    typeInto(palette, "ibup");
    // Only the two medicines match now, so the earlier selection of 4 would point past the last
    // row.
    EXPECT_EQ(palette.selected(), 0);

    // Nothing found: the keys keep the selection at 0 and Enter does nothing.
    typeInto(palette, "qqqq");
    EXPECT_EQ(palette.rowCount(), 0);
    press(f, Qt::Key_Down);
    press(f, Qt::Key_Up);
    EXPECT_EQ(palette.selected(), 0);
    press(f, Qt::Key_Return);
    // A QDialog's result is Rejected from the start, so this shows that Enter accepted nothing,
    // not that the palette closed.
    EXPECT_EQ(palette.result(), QDialog::Rejected);
    EXPECT_EQ(palette.choice().module, nullptr);
    EXPECT_TRUE(palette.choice().medicine.isEmpty());
}

TEST_F(PaletteTest, an_open_palette_shows_the_rows_of_each_new_text) {
    product("Ibuprofen 200mg");
    CommandPalette palette(pointers(modules), window.get());
    // A child added to a widget that is already visible stays hidden until it is shown, and
    // isVisible() is true only under a shown window. The palette must therefore be open before the
    // texts change.
    palette.show();
    // Screens with a medicine, then a medicine alone, then a screen alone.
    for (const char* text : {"ibu", "ibup", "exp"}) {
        typeInto(palette, QString::fromLatin1(text));
        ASSERT_GT(palette.rowCount(), 0) << text;
        for (int i = 0; i < palette.rowCount(); ++i) EXPECT_TRUE(palette.row(i)->isVisible()) << text;
        EXPECT_GT(palette.height(), 100) << text;
    }
    palette.hide();
}

TEST_F(PaletteTest, enter_opens_the_selected_screen_or_medicine_but_never_an_unbuilt_screen) {
    product("Ibuprofen 200mg");
    {
        CommandPalette palette(pointers(modules), window.get());
        typeInto(palette, "ibu");
        press(palette.searchField(), Qt::Key_Down); // Stock Take, not in this build
        ASSERT_EQ(palette.hits()[1]->id, "stocktake");
        press(palette.searchField(), Qt::Key_Return);
        EXPECT_EQ(palette.result(), QDialog::Rejected);
        EXPECT_EQ(palette.choice().module, nullptr);
        click(palette.row(1), QPoint(10, 10));
        EXPECT_EQ(palette.choice().module, nullptr) << "a greyed row takes no click";

        // One press from Stock Take reaches Reports Centre only if the refused Enter and click
        // left the palette's selection at row 1.
        press(palette.searchField(), Qt::Key_Down);
        press(palette.searchField(), Qt::Key_Return);
        EXPECT_EQ(palette.result(), QDialog::Accepted);
        ASSERT_NE(palette.choice().module, nullptr);
        EXPECT_EQ(palette.choice().module->id, "reports");
    }
    {
        CommandPalette palette(pointers(modules), window.get());
        typeInto(palette, "ibu");
        for (int i = 0; i < 3; ++i) press(palette.searchField(), Qt::Key_Down);
        // The keypad's Enter, a different key code from the Return used above; row 3 is the
        // medicine after the three screens.
        press(palette.searchField(), Qt::Key_Enter);
        EXPECT_EQ(palette.result(), QDialog::Accepted);
        EXPECT_EQ(palette.choice().module, nullptr);
        EXPECT_EQ(palette.choice().medicine, "Ibuprofen 200mg");
    }
}

TEST_F(PaletteTest, ask_gives_what_was_clicked_or_nothing_after_escape) {
    product("Ibuprofen 200mg");
    // Queued before ask(), which returns only once its dialog is finished.
    answerNext([](QDialog& dialog) {
        // A cast to a reference throws when some other dialog opened, so the test fails instead of
        // going on with a null pointer.
        auto& palette = dynamic_cast<CommandPalette&>(dialog);
        type(palette.searchField(), "ibu");
        click(palette.row(3), QPoint(12, 12));
    });
    CommandPalette::Choice choice = CommandPalette::ask(window.get(), pointers(modules));
    EXPECT_EQ(choice.module, nullptr);
    EXPECT_EQ(choice.medicine, "Ibuprofen 200mg");

    answerNext([](QDialog& dialog) {
        auto& palette = dynamic_cast<CommandPalette&>(dialog);
        click(palette.row(2), QPoint(12, 12));
    });
    choice = CommandPalette::ask(window.get(), pointers(modules));
    ASSERT_NE(choice.module, nullptr);
    EXPECT_EQ(choice.module->id, "expiry");

    answerNext([](QDialog& dialog) {
        auto& palette = dynamic_cast<CommandPalette&>(dialog);
        // The query has a match under the highlight, so this shows that Escape does not return the
        // selected row.
        type(palette.searchField(), "exp");
        press(palette.searchField(), Qt::Key_Escape);
    });
    choice = CommandPalette::ask(window.get(), pointers(modules));
    EXPECT_EQ(choice.module, nullptr);
    EXPECT_TRUE(choice.medicine.isEmpty());
}

TEST_F(PaletteTest, a_failing_search_keeps_the_rows_of_the_last_one) {
    product("Ibuprofen 200mg");
    CommandPalette palette(pointers(modules), window.get());
    typeInto(palette, "ibu");
    ASSERT_EQ(medicineNames(palette), "Ibuprofen 200mg");
    SignInToken::clear(); // the next search fails: no session
    // type() and not typeInto(): emptying the field first would pass through the empty query and
    // could replace the very rows this test expects to be kept.
    type(palette.searchField(), "p");
    // The query follows the field although the search failed, and the screens are matched anew;
    // only the medicines are those of "ibu".
    EXPECT_EQ(palette.query(), "ibup");
    EXPECT_EQ(medicineNames(palette), "Ibuprofen 200mg");
    EXPECT_EQ(palette.rowCount(), 1); // no screen has "ibup"; the kept medicine row
}

// ---- the lock screen ----

class LockTest : public test::KitTest {
protected:
    // Signed in first and then locked, so every test builds its cover over a session that is
    // already locked.
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        state().lock();
        ASSERT_TRUE(state().locked());
    }
};

TEST_F(LockTest, shows_the_pharmacy_and_the_user_and_holds_the_focus) {
    DeskLockScreen lock(window.get());
    EXPECT_EQ(lock.nameLine(), "Afya Chemist · Otieno");
    EXPECT_EQ(lock.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lock.unlockButton()->text(), "Unlock");
    EXPECT_EQ(lock.switchUserButton()->text(), "Switch user");
    // The cover is a child of the window, so its geometry is in the window's coordinates and must
    // equal the window's own rectangle to leave no edge uncovered.
    EXPECT_EQ(lock.geometry(), window->rect());
}

TEST_F(LockTest, a_wrong_password_keeps_the_window_locked_and_the_right_one_unlocks) {
    DeskLockScreen lock(window.get());
    type(lock.passwordField(), "secret2");
    press(lock.passwordField(), Qt::Key_Return);
    EXPECT_EQ(lock.errorText(), "That password is not right.");
    // After a refusal the text stays for correcting and the button works again, so another try
    // needs no reset.
    EXPECT_EQ(lock.passwordField()->text(), "secret2");
    EXPECT_TRUE(lock.unlockButton()->isEnabled());
    EXPECT_FALSE(lock.busy());
    EXPECT_TRUE(state().locked());

    // Taken as typed: a blank after the password makes it another password.
    lock.passwordField()->setText(QStringLiteral("secret1 "));
    lock.unlockButton()->click();
    EXPECT_TRUE(state().locked());

    lock.passwordField()->setText(QStringLiteral("secret1"));
    // Earlier work may already have counted derivations on this thread, so the number is taken
    // just before the click and compared with the one after it.
    const int onUi = passwordDerivations().onUiThread;
    lock.unlockButton()->click();
    EXPECT_EQ(passwordDerivations().onUiThread, onUi) << "the check ran on a worker";
    // Nothing is waited for here: the test counts on the worker's answer having been handled by
    // the time click() returns.
    EXPECT_FALSE(state().locked());
    EXPECT_EQ(state().stage(), DeskStage::ready);
    EXPECT_EQ(lock.errorText(), "");
    // Unlike after a wrong password, success empties the field, so the password does not stay in
    // the hidden cover.
    EXPECT_TRUE(lock.passwordField()->text().isEmpty());
}

TEST_F(LockTest, switch_user_signs_out_at_once) {
    DeskLockScreen lock(window.get());
    lock.switchUserButton()->click();
    EXPECT_EQ(state().stage(), DeskStage::signedOut);
    // The lock and the stage are checked apart: signing out must lift the lock as well.
    EXPECT_FALSE(state().locked());
}

TEST_F(LockTest, keys_meant_for_the_window_underneath_reach_the_password_field) {
    // Made before the cover, so it lies beneath it in the stacking order; the window owns it and
    // deletes it.
    auto* shellField = new QLineEdit(window.get());
    window->show();
    DeskLockScreen lock(window.get());
    lock.show();
    EXPECT_EQ(window->focusWidget(), lock.passwordField());

    // Something underneath takes the focus while the window is locked.
    shellField->setFocus();
    type(shellField, "s");
    // The key was sent to the field underneath while that field had the focus; the cover passes it
    // on to the password field and takes the focus back, so the first letter typed is not lost.
    EXPECT_EQ(lock.passwordField()->text(), "s");
    EXPECT_EQ(window->focusWidget(), lock.passwordField());
    // The focus is back on the cover: nothing more reaches the field underneath.
    type(shellField, "e");
    EXPECT_TRUE(shellField->text().isEmpty());
    EXPECT_EQ(lock.passwordField()->text(), "s");

    // A key the password field leaves unused stops at the cover.
    EXPECT_TRUE(press(lock.passwordField(), Qt::Key_F9));
    // Shortcuts of the window underneath are overridden while it is locked.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
    // A key event is created accepted, so it is set to ignored first; otherwise the check below
    // would pass even if the cover did nothing. An accepted override makes Qt deliver the key as
    // plain input instead of triggering the shortcut.
    override.ignore();
    QApplication::sendEvent(shellField, &override);
    EXPECT_TRUE(override.isAccepted());

    // Once hidden, the cover must let go of the keys: the same field now keeps its focus and
    // receives what is typed.
    lock.hide();
    shellField->setFocus();
    type(shellField, "x");
    EXPECT_EQ(shellField->text(), "x");
    window->hide();
}

} // namespace
} // namespace tillora
