#include "desk/swahili.h"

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

} // namespace
} // namespace tillora
