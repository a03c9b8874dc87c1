/*
 * Checks the in-app manual both as data and as a screen. The data tests compare the English and
 * Swahili chapter lists, and the search over them, with fixed tables and need no window. The
 * screen tests share a fixture that builds one shown screen per test, types into its search field
 * and turns the resulting widgets into plain records. Widgets are found by object name, so those
 * names are part of what the screen must keep. Cards are created over more than one turn of the
 * event loop, so the card readers let pending events run before they look.
 */
#include "app/modules.h"
#include "desk/navigation/nav.h"
#include "desk/state.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/screens/user_manual_screen.h"
#include "desk/manual/user_manual.h"
#include "desk/kit/kit_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tillora {
namespace {

// Keeps the order of the list, so a failing count can print the titles as they were listed.
QStringList titlesOf(const std::vector<ManualChapter>& chapters) {
    QStringList titles;
    for (const ManualChapter& chapter : chapters) titles << chapter.title;
    return titles;
}

// Both lists are held to one table, position by position. Adding, removing or moving a chapter
// means the same change in the English list, the Swahili list and this table, and a paragraph
// added in one language only fails the count.
TEST(UserManual, both_languages_hold_the_36_chapters_with_their_titles_and_paragraph_counts) {
    struct Row {
        const char* english;
        const char* swahili;
        int paragraphs;
    };
    // The table's length of 36 is repeated as a plain number in the search cases and the screen
    // tests below, so those change along with it.
    const std::vector<Row> rows = {
        {"Getting started", "Kuanza", 4},
        {"Pricing the medicine list", "Kuweka bei kwenye orodha ya dawa", 4},
        {"Making a sale", "Kufanya mauzo", 7},
        {"Credit sales and collecting debts", "Mauzo ya mkopo na kukusanya madeni", 4},
        {"Returns", "Marejesho", 2},
        {"Receiving stock (purchases)", "Kupokea bidhaa (ununuzi)", 5},
        {"Adding medicines", "Kuongeza dawa", 5},
        {"Prescription register", "Daftari la maagizo ya daktari", 3},
        {"Controlled drugs register", "Daftari la dawa zinazodhibitiwa", 4},
        {"Insurance claims", "Madai ya bima", 3},
        {"Day end (Z report)", "Mwisho wa siku (ripoti ya Z)", 4},
        {"Stock take and write-offs", "Kuhesabu bidhaa na kufuta", 4},
        {"Reports and KRA", "Ripoti na KRA", 4},
        {"Expenses and other income", "Matumizi na mapato mengine", 2},
        {"Staff and permissions", "Wafanyakazi na ruhusa", 3},
        {"Printing", "Kuchapisha", 3},
        {"Backup and restore", "Kuhifadhi na kurejesha", 4},
        {"Forgot password", "Umesahau nenosiri", 3},
        {"Selling boxes, strips and tablets", "Kuuza boksi, vipande na vidonge", 5},
        {"Patients and allergy warnings", "Wagonjwa na onyo la mzio", 6},
        {"Refill reminders", "Vikumbusho vya kujaza dawa", 4},
        {"Clinic services, reactions and fridge log", "Huduma za kliniki, madhara na joto la friji", 3},
        {"Finding alternatives", "Kutafuta mbadala", 2},
        {"Shift handover", "Makabidhiano ya zamu", 3},
        {"Credit limits and debt reminders", "Vikomo vya mkopo na vikumbusho vya madeni", 3},
        {"Loyalty points", "Pointi za uaminifu", 4},
        {"Purchase orders and quotations", "Oda za ununuzi na nukuu za bei", 4},
        {"Batch recall and near-expiry stock", "Kuzuia batch na bidhaa zinazokaribia kuisha", 3},
        {"Bulk pricing", "Bei kwa jumla", 3},
        {"M-Pesa matching", "Kulinganisha M-Pesa", 4},
        {"Statements", "Taarifa za akaunti", 2},
        {"Business insights", "Uchambuzi wa biashara", 3},
        {"Activity log", "Kumbukumbu za shughuli", 2},
        {"Interactions, doses and stock checks", "Mwingiliano, dozi na ukaguzi wa bidhaa", 4},
        {"Language and currency", "Lugha na sarafu", 2},
        {"Help and support", "Msaada", 4},
    };
    const auto& english = englishManual();
    const auto& swahili = swahiliManual();
    // These two stop the test at once, because the loop indexes both lists by the table's rows and
    // would read past the end of a shorter one.
    ASSERT_EQ(english.size(), rows.size());
    ASSERT_EQ(swahili.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].english);
        EXPECT_EQ(english[i].title, QString::fromUtf8(rows[i].english));
        EXPECT_EQ(swahili[i].title, QString::fromUtf8(rows[i].swahili));
        EXPECT_EQ(english[i].paragraphs.size(), rows[i].paragraphs);
        EXPECT_EQ(swahili[i].paragraphs.size(), rows[i].paragraphs);
        // Joining the two lists makes a temporary that lives until the loop ends. Trimming first
        // makes a paragraph of nothing but blanks count as empty.
        for (const QString& paragraph : english[i].paragraphs + swahili[i].paragraphs)
            EXPECT_FALSE(paragraph.trimmed().isEmpty());
    }
}

// The titles in mustList are a minimum, and their order is not checked. Only exactly, when it is
// zero or more, rules out extra chapters.
struct SearchCase {
    const char* name;
    const char* language;
    const char* query;
    std::vector<const char*> mustList; // titles that must be listed
    int exactly;                       // the number listed, or -1 when not fixed
};

// Test listings name a case, not its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class UserManualSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(UserManualSearch, lists_the_chapters_holding_the_text) {
    const SearchCase& c = GetParam();
    // The table holds UTF-8 bytes, so both arguments are decoded before the search sees them.
    const QStringList titles = titlesOf(manualChapters(QString::fromUtf8(c.language), QString::fromUtf8(c.query)));
    for (const char* title : c.mustList) EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    // Zero is a real expectation: "zzqx" must list nothing. That is why a count that is not fixed
    // is written as -1.
    if (c.exactly >= 0) {
        EXPECT_EQ(titles.size(), c.exactly) << titles.join(" | ").toStdString();
    }
}

// The pairs show the search's rules. "KMPDC" and "  kmpdc \t" both find the same single chapter,
// so case and outer blanks do not matter; "sw_KE" picks the Swahili list just as "sw" does; and
// "Returns" finds nothing under "sw", so only the chosen language is searched. The names become
// test names, so each must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserManualSearch,
    ::testing::Values(
        SearchCase{"empty_lists_all", "en", "", {"Getting started", "Help and support"}, 36},
        SearchCase{"blank_lists_all", "en", "   ", {}, 36},
        SearchCase{"mpesa_lower_case", "en", "m-pesa", {"Making a sale", "Day end (Z report)", "M-Pesa matching"}, -1},
        SearchCase{"word_only_in_a_paragraph", "en", "KMPDC", {"Prescription register"}, 1},
        SearchCase{"blanks_around_are_ignored", "en", "  kmpdc \t", {"Prescription register"}, 1},
        SearchCase{"nothing_holds_it", "en", "zzqx", {}, 0},
        SearchCase{"swahili_empty_lists_all", "sw", "", {"Kuanza", "Msaada"}, 36},
        SearchCase{"swahili_title", "sw", "Marejesho", {"Marejesho"}, -1},
        SearchCase{"swahili_region_code", "sw_KE", "marejesho", {"Marejesho"}, -1},
        SearchCase{"swahili_paragraph", "sw", "kmpdc", {"Daftari la maagizo ya daktari"}, 1},
        SearchCase{"english_word_in_swahili", "sw", "Returns", {}, 0}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Icons are compared across the languages, while titles and paragraphs are compared with the
// Swahili list itself. A chapter moved in one list only would pair an icon with the wrong text.
TEST(UserManual, swahili_chapters_carry_the_english_icons_in_manual_order) {
    const auto english = manualChapters("en", "");
    const auto swahili = manualChapters("sw", "");
    ASSERT_EQ(english.size(), swahili.size());
    for (size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(swahili[i].icon, english[i].icon);
        EXPECT_EQ(swahili[i].title, swahiliManual()[i].title);
        EXPECT_EQ(swahili[i].paragraphs, swahiliManual()[i].paragraphs);
    }
}

// The screen, built offscreen and driven through its search field.
class UserManualScreenTest : public test::KitTest {
protected:
    // Holds values and no widget pointers, so a snapshot stays usable after a later search has
    // replaced the cards.
    struct Card {
        QString title;
        bool expanded;
        int paragraphs;
    };

    // The cards once listed whole: those past the first page come a turn later.
    std::vector<Card> cards() const {
        // Without this turn of the event loop, a call right after the screen opens would find only
        // the first 14 cards.
        QApplication::processEvents();
        std::vector<Card> found;
        for (QWidget* tile : screen->findChildren<QWidget*>(QStringLiteral("manualChapter"))) {
            const auto* title = tile->findChild<QLabel*>(QStringLiteral("manualTitle"));
            int shown = 0;
            // isVisibleTo() asks whether the label would show if the screen did, so paragraphs
            // hidden in a closed card are left out whatever the state of the window itself.
            for (QLabel* p : tile->findChildren<QLabel*>(QStringLiteral("manualParagraph")))
                if (p->isVisibleTo(screen.get())) ++shown;
            // A card without a title label gives an empty title, and one without the property
            // reads as closed, so either shows up as a failed comparison.
            found.push_back({title ? title->text() : QString(), tile->property("expanded").toBool(), shown});
        }
        return found;
    }
    // Gives an empty string when there is no such label, which the tests read as "no notice is
    // up".
    QString emptyTitle() const {
        const auto* label = screen->findChild<QLabel*>(QStringLiteral("tlEmptyTitle"));
        return label ? label->text() : QString();
    }
    QString pageTitle() const { return screen->findChild<QLabel*>(QStringLiteral("tlTitle"))->text(); }
    // Typed text joins what the field already holds, so the old text is selected and deleted
    // first. search("") therefore comes down to clearing the field.
    void search(const QString& text) {
        QLineEdit* field = screen->searchField();
        field->selectAll();
        press(field, Qt::Key_Delete);
        type(field, text);
    }

    // The base fixture is ready before the screen is built, and TearDown undoes the two in the
    // opposite order.
    void SetUp() override {
        test::KitTest::SetUp();
        screen = std::make_unique<UserManualScreen>();
        screen->resize(900, 700);
        screen->show();
    }
    void TearDown() override {
        // Left to the fixture's destructor, the screen would be destroyed only after the base had
        // been torn down.
        screen.reset();
        test::KitTest::TearDown();
    }

    std::unique_ptr<UserManualScreen> screen;
};

// One screen goes through a whole search: all cards closed, matches opened, one closed by hand, no
// match, then all again. Each step starts from the state the one before it left.
TEST_F(UserManualScreenTest, typing_filters_the_cards_and_opens_them) {
    EXPECT_EQ(pageTitle(), "Pharmacy Tools Guide");
    EXPECT_EQ(screen->searchField()->placeholderText(), "Search, e.g. M-Pesa");
    // The first page of cards in the turn that showed the screen, the rest
    // on the next, in the manual's order.
    EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("manualChapter")).size(), 14);
    // cards() runs the event loop, so the count of 14 has to be taken before this call.
    std::vector<Card> all = cards();
    ASSERT_EQ(all.size(), 36u);
    const auto chapters = manualChapters("en", "");
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].title, chapters[i].title) << i;
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Card& c) { return c.expanded || c.paragraphs; }));

    search("m-pesa");
    std::vector<Card> found = cards();
    ASSERT_FALSE(found.empty());
    // The number of matches is not fixed here; fewer than 36 is enough to show that the text
    // narrowed the list.
    EXPECT_LT(found.size(), 36u);
    for (const Card& c : found) {
        EXPECT_TRUE(c.expanded) << c.title.toStdString();
        EXPECT_GT(c.paragraphs, 0) << c.title.toStdString();
    }
    const auto listed = [&found](const char* title) {
        return std::any_of(found.begin(), found.end(), [title](const Card& c) { return c.title == title; });
    };
    EXPECT_TRUE(listed("Making a sale"));
    EXPECT_TRUE(listed("M-Pesa matching"));

    // A click on a card's head closes it; a trailing blank does not start the
    // cards afresh, a different text does.
    auto* head = screen->findChildren<QWidget*>(QStringLiteral("manualHead")).front();
    // The first head belongs to the first card, which is why cards().front() is the one read
    // afterwards.
    click(head, head->rect().center());
    EXPECT_FALSE(cards().front().expanded);
    // The field now holds "m-pesa " and the card closed by hand must stay closed. Had the cards
    // been made again, it would be open, as every match was above.
    type(screen->searchField(), " ");
    EXPECT_FALSE(cards().front().expanded);

    search("no such topic here");
    EXPECT_TRUE(cards().empty());
    EXPECT_EQ(emptyTitle(), "No matching topic");

    search("");
    EXPECT_EQ(cards().size(), 36u);
    EXPECT_TRUE(emptyTitle().isEmpty());
}

// "kmpdc" stands in exactly one chapter of each language, and it is the same chapter. The switch
// therefore shows as a new title while the count stays at 1.
TEST_F(UserManualScreenTest, a_language_change_shows_the_other_list_with_the_same_search) {
    search("kmpdc");
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(cards().front().title, "Prescription register");

    // The change goes to the shared state and not to the screen, which has to notice it and run
    // the text in its field against the other list.
    DeskState::instance().setLocale("sw");
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(cards().front().title, "Daftari la maagizo ya daktari");
    EXPECT_TRUE(cards().front().expanded);
    EXPECT_EQ(pageTitle(), "Mwongozo");
    EXPECT_EQ(screen->searchField()->text(), "kmpdc");

    search("Marejesho");
    bool returns = false;
    for (const Card& c : cards()) returns = returns || c.title == "Marejesho";
    EXPECT_TRUE(returns);

    DeskState::instance().setLocale("en");
    search("");
    EXPECT_EQ(cards().front().title, "Getting started");
}

// The screens a chapter names are modules of the program's table.
TEST(UserManual, the_screens_of_every_chapter_are_modules) {
    for (const ManualChapter& chapter : manualChapters("en", "")) {
        // An id the table lacks comes back as null, so removing or renaming a module without its
        // chapter fails here, with both named in the message.
        for (const QString& id : chapter.screens)
            EXPECT_NE(findModule(deskModules(), id), nullptr) << chapter.title.toStdString() << ": " << id.toStdString();
    }
}

// With no screen of this build open to them, chapters that send the reader to
// a screen say it is not part of this version; the sign-in chapter does not.
TEST_F(UserManualScreenTest, a_chapter_about_a_screen_not_built_says_so) {
    // The three answers are kept apart so that a mistyped title gives "(no chapter)" and cannot
    // pass for a chapter without a note. Events run first because "Forgot password" is the 18th
    // chapter, past the first page of 14.
    auto noteOf = [this](const QString& title) -> QString {
        QApplication::processEvents();
        for (QWidget* tile : screen->findChildren<QWidget*>(QStringLiteral("manualChapter"))) {
            if (tile->findChild<QLabel*>(QStringLiteral("manualTitle"))->text() != title) continue;
            const auto* note = tile->findChild<QLabel*>(QStringLiteral("manualNotBuilt"));
            return note ? note->text() : QStringLiteral("(none)");
        }
        return QStringLiteral("(no chapter)");
    };
    EXPECT_EQ(noteOf("Getting started"), kNotInThisVersion);
    EXPECT_EQ(noteOf("Forgot password"), "(none)");
}

// "No matching topic" and the cards take the new palette's colours.
TEST_F(UserManualScreenTest, a_theme_change_draws_the_list_in_the_new_colours) {
    search("no such topic here");
    // The label is looked up on each call, since a redraw of the list may put a new one in its
    // place.
    const auto colour = [this] {
        return screen->findChild<QLabel*>(QStringLiteral("tlEmptyTitle"))->palette().color(QPalette::WindowText);
    };
    // Starts from whichever theme is on and flips it, so the test does not depend on the default,
    // and the last step puts the theme back.
    const bool dark = deskDark();
    const QColor before = colour();
    DeskState::instance().setDark(!dark);
    EXPECT_NE(colour(), before);
    DeskState::instance().setDark(dark);
    EXPECT_EQ(colour(), before);
}

} // namespace
} // namespace tillora
