#include "desk/language/swahili.h"

#include <QLocale>
#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tillora {
namespace {

TEST(TlTr, the_table_has_282_distinct_keys_each_with_swahili) {
    const auto table = tlTrTable();
    ASSERT_EQ(table.size(), 282u);
    std::set<std::string> keys;
    for (const TlTrRow& row : table) {
        EXPECT_TRUE(keys.insert(row.english).second) << "twice: " << row.english;
        const QString sw = QString::fromUtf8(row.swahili);
        EXPECT_FALSE(sw.isEmpty()) << row.english;
        EXPECT_EQ(sw, sw.trimmed()) << row.english;
        EXPECT_EQ(tlTrFor("sw", QString::fromUtf8(row.english)), sw);
        EXPECT_EQ(tlTrFor("en", QString::fromUtf8(row.english)), QString::fromUtf8(row.english));
    }
    EXPECT_EQ(std::string(table.front().english), "Dispensing");
    EXPECT_EQ(std::string(table.back().english),
              "Log the vaccine and insulin fridge twice a day. The safe range is 2 to 8 degrees Celsius.");
}

TEST(TlTr, the_desk_rows_add_new_keys_each_with_swahili) {
    std::set<std::string> phoneKeys, keys;
    for (const TlTrRow& row : tlTrTable()) phoneKeys.insert(row.english);
    ASSERT_FALSE(tlTrDeskTable().empty());
    for (const TlTrRow& row : tlTrDeskTable()) {
        EXPECT_TRUE(keys.insert(row.english).second) << "twice: " << row.english;
        EXPECT_FALSE(phoneKeys.count(row.english)) << "already a row of the phone table: " << row.english;
        const QString sw = QString::fromUtf8(row.swahili);
        EXPECT_FALSE(sw.trimmed().isEmpty()) << row.english;
        EXPECT_NE(sw, QString::fromUtf8(row.english)) << "not translated: " << row.english;
        EXPECT_EQ(tlTrFor("sw", QString::fromUtf8(row.english)), sw);
        EXPECT_EQ(tlTrFor("en", QString::fromUtf8(row.english)), QString::fromUtf8(row.english));
        // A pattern keeps its placeholders.
        for (const char* mark : {"%1", "%2"})
            EXPECT_EQ(QString::fromUtf8(row.english).contains(mark), sw.contains(mark)) << row.english;
    }
}

TEST(TlTr, the_items_people_met_in_english_show_swahili) {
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
    };
    for (const Case& c : cases) EXPECT_EQ(tlTrFor("sw", QString::fromUtf8(c.english)), QString::fromUtf8(c.swahili));
}

TEST(TlTr, only_exact_keys_in_swahili_are_looked_up) {
    struct Case {
        const char* language;
        const char* text;
        const char* want;
    };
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
    swahili.setProperty("locale", QVariant::fromValue(QLocale(QLocale::Swahili, QLocale::Kenya)));
    QObject english;
    english.setProperty("locale", QVariant::fromValue(QLocale(QLocale::English, QLocale::Kenya)));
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

TEST(TlCount, english_and_swahili_counts_take_the_noun_form_of_one_or_more) {
    struct Case {
        const char* language;
        qint64 n;
        const char* one;
        const char* many;
        const char* want;
    };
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
    std::set<std::string> seen;
    for (const TlNounRow& noun : tlNounTable()) {
        EXPECT_TRUE(seen.insert(noun.many).second) << "twice: " << noun.many;
        for (const char* form : {noun.one, noun.many, noun.swahiliOne, noun.swahiliMany})
            EXPECT_FALSE(std::string(form).empty()) << noun.many;
        EXPECT_EQ(tlCountFor("sw", 1, noun.one, noun.many), QString::fromUtf8(noun.swahiliOne) + " 1");
        EXPECT_EQ(tlCountFor("sw", 3, noun.one, noun.many), QString::fromUtf8(noun.swahiliMany) + " 3");
    }
}

TEST(TlCount, a_view_gives_its_language_else_the_program_setting) {
    QObject swahili;
    swahili.setProperty("locale", QVariant::fromValue(QLocale(QLocale::Swahili, QLocale::Kenya)));
    EXPECT_EQ(tlCount(&swahili, 2, "customer", "customers"), "wateja 2");
    EXPECT_EQ(tlCount(nullptr, 2, "customer", "customers"), "2 customers");
}

} // namespace
} // namespace tillora
