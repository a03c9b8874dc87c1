/*
 * Checks the desk program's Swahili texts from two sides: the lookups built into the program and
 * the translation file that translationFile() reads from disk. The first test compares the two
 * message by message, which lets the later ones probe the lookups with a few fixed rows. The
 * language comes either as a code (tlTrFor, tlCountFor) or from the "locale" property of a QObject
 * (tlTr, tlStatus, tlCount). A message with figures must pass through tlFill before its filled
 * text can be looked up.
 */
#include "desk/kit/swahili.h"
#include "desk/translation_file.h"

#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tillora {
namespace {

using test::TranslationMessage;
using test::translationFile;

TEST(TlTr, the_translation_file_is_finished_and_the_program_carries_it) {
    const auto& messages = translationFile();
    // An unreadable or malformed file gives an empty list, and the loop below would then pass
    // without checking anything.
    ASSERT_FALSE(messages.empty()) << "cannot read " << TILLORA_TRANSLATION_FILE;
    ASSERT_TRUE(tlSwahiliLoaded());
    std::set<QString> ids;
    // Matches a percent sign and one digit, so a plain "80%" in a text is not taken for a
    // placeholder.
    static const QRegularExpression mark(QStringLiteral("%\\d"));
    for (const TranslationMessage& m : messages) {
        const std::string id = m.id.toStdString();
        EXPECT_TRUE(ids.insert(m.id).second) << "twice: " << id;
        EXPECT_TRUE(m.finished) << "unfinished: " << id;
        EXPECT_FALSE(m.swahili.trimmed().isEmpty()) << "no Swahili: " << id;
        // Blanks at either end are the English text's own (a part put after another).
        auto blanks = [](const QString& t) {
            // Gives two flags, a blank in front and a blank behind: " kg" gives {true, false}. The
            // size test comes first so that front() is not called on an empty text, where 0 - 0 >
            // 0 is already false.
            return std::pair{t.size() - t.trimmed().size() > 0 && t.front().isSpace(), !t.isEmpty() && t.back().isSpace()};
        };
        EXPECT_EQ(blanks(m.swahili), blanks(m.id)) << id;
        // A template keeps its placeholders, so its figures and names land.
        std::set<QString> wanted, given;
        // Sets are compared, so Swahili may reorder or repeat placeholders: "%2 ... %1" matches
        // "%1 ... %2". Dropping one, or adding one the English lacks, fails.
        for (auto it = mark.globalMatch(m.id); it.hasNext();) wanted.insert(it.next().captured(0));
        for (auto it = mark.globalMatch(m.swahili); it.hasNext();) given.insert(it.next().captured(0));
        EXPECT_EQ(wanted, given) << id;
        // What the program compiled in is what the file says.
        EXPECT_EQ(tlTrFor("sw", m.id), m.swahili) << id;
        EXPECT_EQ(tlTrFor("en", m.id), m.id) << id;
    }
}

TEST(TlTr, the_items_people_met_in_english_show_swahili) {
    // These need only differ from their English, so a translator can reword them without touching
    // this test. A text that is not found comes back unchanged and fails here.
    for (const char* text : {"Expenses paid in cash", "Major", "Dose (mg/kg)", "Days of treatment",
                             "No interaction found on this short list. That does not mean the combination is safe.",
                             "Sell the medicine using the Insurance payment type, then log the claim here.",
                             "Enter how many days between refills, 1 or more."})
        EXPECT_NE(tlTrFor("sw", QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}

TEST(TlTr, known_rows_give_their_swahili) {
    struct Case {
        const char* english;
        const char* swahili;
    };
    // Exact wording, so a changed translation of one of these rows must be changed here too.
    // Different English keys may share one Swahili text, as "Hold a batch" and "Hold batch" do.
    const std::vector<Case> cases = {
        {"Dispensing", "Utoaji wa Dawa"},
        {"User Manual", "Mwongozo"},
        {"Save", "Hifadhi"},
        {"Cancel", "Ghairi"},
        {"Stock", "Bidhaa"},
        {"items", "bidhaa"},
        {"Loyalty", "Pointi"},
        {"Quotations", "Nukuu za Bei"},
        {"Price quotes", "Nukuu za bei"},
        {"Refills", "Kujaza Dawa"},
        {"Refill Reminders", "Vikumbusho vya Dawa"},
        {"Fridge Log", "Joto la Friji"},
        {"Fridge Temperature", "Joto la Friji"},
        {"Nothing recorded yet", "Hakuna kilichorekodiwa bado"},
        {"Search customer by name or phone", "Tafuta mteja kwa jina au simu"},
        {"No matching customer", "Hakuna mteja anayelingana"},
        {"Search medicine, code or batch", "Tafuta dawa, msimbo au batch"},
        {"Paid now (the rest goes on credit)", "Imelipwa sasa (iliyobaki ni deni)"},
        {"A items bring the first 80% of sales. Never run out of them.", "Bidhaa za A huleta asilimia 80 ya mauzo. Zisikwishe kamwe."},
        {"Hold a batch", "Zuia batch"},
        {"Hold batch", "Zuia batch"},
        // The allergy hints ask for a Swahili word, which the program reads as "none" too.
        {"Allergies (type \"None\" if none)", "Mzio (andika \"Hakuna\" kama hana)"},
        {"Allergies (or \"None\")", "Mzio (au \"Hakuna\")"},
    };
    for (const Case& c : cases) EXPECT_EQ(tlTrFor("sw", QString::fromUtf8(c.english)), QString::fromUtf8(c.swahili));
}

TEST(TlTr, only_exact_keys_in_swahili_are_looked_up) {
    struct Case {
        const char* language;
        const char* text;
        const char* want;
    };
    // Both "sw" and "sw_KE" translate while "swa" does not, so testing only whether the code
    // begins with "sw" would fail. In the text, letter case, outer blanks and a final full stop
    // all count, and a miss returns the text as given.
    const std::vector<Case> cases = {
        {"en", "Save", "Save"},
        {"sw", "Save", "Hifadhi"},
        {"sw_KE", "Save", "Hifadhi"},
        {"sw", "save", "save"},
        {"sw", "Save ", "Save "},
        {"sw", " Save", " Save"},
        {"sw", "Save.", "Save."},
        {"sw", "Reset Password", "Reset Password"},
        {"sw", "", ""},
        {"", "Save", "Save"},
        {"swa", "Save", "Save"},
        {"fr", "Cancel", "Cancel"},
    };
    for (const Case& c : cases) EXPECT_EQ(tlTrFor(c.language, c.text), c.want) << c.language << " " << c.text;
}

TEST(TlTr, a_view_gives_its_own_language) {
    QObject swahili;
    // A plain QObject has no "locale" property of its own; setProperty adds a dynamic one, which
    // is enough to stand for a view without building a widget.
    swahili.setProperty("locale", QVariant::fromValue(QLocale(QLocale::Swahili, QLocale::Kenya)));
    QObject english;
    english.setProperty("locale", QVariant::fromValue(QLocale(QLocale::English, QLocale::Kenya)));
    // An object without the property and a null view are both expected to give English; nothing in
    // this test sets another language for them.
    QObject bare;
    EXPECT_EQ(tlTr(&swahili, "Cancel"), "Ghairi");
    EXPECT_EQ(tlTr(&swahili, "Stock"), "Bidhaa");
    EXPECT_EQ(tlTr(&english, "Cancel"), "Cancel");
    EXPECT_EQ(tlTr(&bare, "Cancel"), "Cancel");
    EXPECT_EQ(tlTr(nullptr, "Cancel"), "Cancel");
    // Switching the view's language shows at the next read.
    english.setProperty("locale", QVariant::fromValue(QLocale(QLocale::Swahili)));
    EXPECT_EQ(tlTr(&english, "Money"), "Pesa");
}

TEST(TlTr, a_message_with_figures_reads_whole_in_either_language) {
    // The filled text is itself the key for the lookup below: tlTrFor gets only "Sale S-00002
    // saved", yet must answer with the Swahili template carrying the same number.
    const QString english = tlFill(TLT("Sale %1 saved"), {QStringLiteral("S-00002")});
    EXPECT_EQ(english, "Sale S-00002 saved");
    EXPECT_EQ(tlTrFor("sw", english), "Mauzo S-00002 yamehifadhiwa");
    EXPECT_EQ(tlTrFor("en", english), english);
    // Several arguments, in their places, each put in once: one that holds a
    // placeholder itself is not filled again.
    const QString two = tlFill(TLT("%1 added to %2's account"), {QStringLiteral("KSh 50.00"), QStringLiteral("%1 Ltd")});
    // A second pass over the result would wrongly turn "%1 Ltd" into "KSh 50.00 Ltd".
    EXPECT_EQ(two, "KSh 50.00 added to %1 Ltd's account");
    EXPECT_EQ(tlTrFor("sw", two), "KSh 50.00 imeongezwa kwenye akaunti ya %1 Ltd");
    // A placeholder with no argument stays; a text not made by tlFill is not found.
    EXPECT_EQ(tlFill(QStringLiteral("%1 of %2"), {QStringLiteral("3")}), "3 of %2");
    // The number must be one that no tlFill call in this program run has produced, or the lookup
    // could find it.
    EXPECT_EQ(tlTrFor("sw", QStringLiteral("Sale S-99999 saved")), "Sale S-99999 saved");
}

TEST(TlStatus, a_status_reads_as_a_state_and_its_command_as_a_command) {
    QObject swahili;
    swahili.setProperty("locale", QVariant::fromValue(QLocale(QLocale::Swahili, QLocale::Kenya)));
    QObject english;
    english.setProperty("locale", QVariant::fromValue(QLocale(QLocale::English, QLocale::Kenya)));
    // The same English word needs two Swahili texts, "Wazi" for the state and "Fungua" for the
    // command, so a status shown through tlTr would read as an order.
    EXPECT_EQ(tlStatus(&swahili, "Open"), "Wazi");
    EXPECT_EQ(tlTr(&swahili, "Open"), "Fungua");
    EXPECT_EQ(tlStatus(&english, "Open"), "Open");
    EXPECT_EQ(tlStatus(&swahili, "Received"), "Imepokelewa");
    EXPECT_EQ(tlStatus(&english, "Received"), "Received");
}

TEST(TlCount, english_and_swahili_counts_take_the_noun_form_of_one_or_more) {
    struct Case {
        const char* language;
        qint64 n;
        const char* one;
        const char* many;
        const char* want;
    };
    // Only 1 takes the singular; 0 takes the plural. Swahili puts the figure after the noun,
    // English before it, and both group thousands with commas: 1000 rows in "sw" picks the plural
    // "safu" and gives "safu 1,000".
    const std::vector<Case> cases = {
        {"en", 1, "customer", "customers", "1 customer"},
        {"en", 0, "customer", "customers", "0 customers"},
        {"en", 2, "customer", "customers", "2 customers"},
        {"en", 1234, "row", "rows", "1,234 rows"},
        {"en", 1, "row", "rows", "1 row"},
        {"en", 1, "account", "accounts", "1 account"},
        {"en", 1, "entry", "entries", "1 entry"},
        {"en", 1234567, "sale", "sales", "1,234,567 sales"},
        {"sw", 1, "customer", "customers", "mteja 1"},
        {"sw", 2, "customer", "customers", "wateja 2"},
        {"sw_KE", 1, "supplier", "suppliers", "msambazaji 1"},
        {"sw", 5, "unit", "units", "vipande 5"},
        {"sw", 1, "unit", "units", "kipande 1"},
        {"sw", 1000, "row", "rows", "safu 1,000"},
        // A noun the table lacks stays English rather than half translated.
        {"sw", 2, "widget", "widgets", "2 widgets"},
        {"sw", 1, "widget", "widgets", "1 widget"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tlCountFor(c.language, c.n, c.one, c.many), QString::fromUtf8(c.want)) << c.language << " " << c.n;
}

TEST(TlCount, every_noun_has_both_forms_in_both_languages) {
    std::map<QString, QString> swahili;
    // The expected forms come from the file, not from tlTrFor, so the noun table is held against
    // what the translator wrote.
    for (const TranslationMessage& m : translationFile()) swahili[m.id] = m.swahili;
    std::set<std::string> seen;
    for (const TlNounRow& noun : tlNounTable()) {
        EXPECT_TRUE(seen.insert(noun.many).second) << "twice: " << noun.many;
        // Must come before the lines below, because operator[] on the map inserts an empty text
        // for a missing form, and count() would then find it.
        for (const char* form : {noun.one, noun.many}) EXPECT_TRUE(swahili.count(form)) << "no Swahili: " << form;
        // The counts 1 and 3 pick the singular and the plural; both stay below a thousand, so no
        // comma enters the expected text.
        EXPECT_EQ(tlCountFor("sw", 1, noun.one, noun.many), swahili[noun.one] + " 1");
        EXPECT_EQ(tlCountFor("sw", 3, noun.one, noun.many), swahili[noun.many] + " 3");
    }
}

TEST(TlCount, a_view_gives_its_language_else_the_program_setting) {
    QObject swahili;
    swahili.setProperty("locale", QVariant::fromValue(QLocale(QLocale::Swahili, QLocale::Kenya)));
    EXPECT_EQ(tlCount(&swahili, 2, "customer", "customers"), "wateja 2");
    // With no view to ask, the program's own language decides, and the expected text relies on
    // that being English when this runs.
    EXPECT_EQ(tlCount(nullptr, 2, "customer", "customers"), "2 customers");
}

} // namespace
} // namespace tillora
