/*
 * Pins down the text forms of money and dates, in tables that pair one input with the exact text
 * expected. Money goes through four writers that must agree on rounding and differ in grouping,
 * currency sign and decimals. Stored dates are written and read back through the same form, while
 * shown dates are checked against a changed default locale. That default is shared by the whole
 * process, so the test that changes it must put it back.
 */
#include "store/formats.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tillora {
namespace {

TEST(MoneyFormat, every_form_rounds_half_away_from_zero_to_the_cent) {
    // One input with its text in each form, so that a change of rounding in one writer but not the
    // others shows up at once.
    struct Case {
        double in;
        const char* grouped;  // money / receiptMoney
        const char* currency; // kes
        const char* plain;    // moneyText
        // Drops the decimals of a whole amount but otherwise keeps two: 1500 gives "1500", 1234.5
        // gives "1234.50".
        const char* field;    // moneyField
    };
    // The double nearest 1.005 lies slightly below it, as does the one for 2.675, so rounding the
    // binary value as it stands would give 1.00 and 2.67. 0.125 is an exact tie that rounding half
    // to even would turn into 0.12. -0.004 must lose its sign, 999.995 must carry into a new
    // group, and NaN and infinity are shown as zero.
    const std::vector<Case> cases = {
        {0, "0.00", "KSh 0.00", "0.00", "0"},
        {-0.0, "0.00", "KSh 0.00", "0.00", "0"},
        {-0.004, "0.00", "KSh 0.00", "0.00", "0"},
        {0.005, "0.01", "KSh 0.01", "0.01", "0.01"},
        {-0.005, "-0.01", "KSh -0.01", "-0.01", "-0.01"},
        {0.125, "0.13", "KSh 0.13", "0.13", "0.13"},
        {1.005, "1.01", "KSh 1.01", "1.01", "1.01"},
        {2.675, "2.68", "KSh 2.68", "2.68", "2.68"},
        {-2.675, "-2.68", "KSh -2.68", "-2.68", "-2.68"},
        {999.995, "1,000.00", "KSh 1,000.00", "1000.00", "1000"},
        {1234.5, "1,234.50", "KSh 1,234.50", "1234.50", "1234.50"},
        {-1500, "-1,500.00", "KSh -1,500.00", "-1500.00", "-1500"},
        {100, "100.00", "KSh 100.00", "100.00", "100"},
        {1234567.891, "1,234,567.89", "KSh 1,234,567.89", "1234567.89", "1234567.89"},
        {-1234567890.125, "-1,234,567,890.13", "KSh -1,234,567,890.13", "-1234567890.13", "-1234567890.13"},
        {1e12, "1,000,000,000,000.00", "KSh 1,000,000,000,000.00", "1000000000000.00", "1000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00", "KSh 0.00", "0.00", "0"},
        {std::numeric_limits<double>::infinity(), "0.00", "KSh 0.00", "0.00", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(money(Json(c.in)), c.grouped) << c.in;
        EXPECT_EQ(receiptMoney(c.in), c.grouped) << c.in;
        EXPECT_EQ(kes(c.in), c.currency) << c.in;
        EXPECT_EQ(moneyText(c.in), c.plain) << c.in;
        EXPECT_EQ(moneyField(c.in), c.field) << c.in;
    }
    // Text and none read as numbers are.
    EXPECT_EQ(money(" 2.675 "), "2.68");
    EXPECT_EQ(money(Json()), "0.00");
    // A grouping comma is not read as part of a number, so the text counts as unreadable and gives
    // zero, not 1200 or 1.
    EXPECT_EQ(money("1,200"), "0.00");
}

TEST(StoredDates, written_and_read_back_in_every_stored_form) {
    // Single-digit month, day, hour, minute and second show missing zero padding, and 21
    // milliseconds must come out as .021.
    const QDateTime at(QDate(2026, 3, 5), QTime(7, 4, 9, 21));
    struct Case {
        StoredTime form;
        const char* text;
        // Differs from the moment written wherever the form is coarser: minutes drops the 9
        // seconds, and iso alone keeps the milliseconds.
        QDateTime back; // what reading the text gives
    };
    const std::vector<Case> cases = {
        {StoredTime::seconds, "2026-03-05 07:04:09", QDateTime(QDate(2026, 3, 5), QTime(7, 4, 9))},
        {StoredTime::minutes, "2026-03-05 07:04", QDateTime(QDate(2026, 3, 5), QTime(7, 4))},
        {StoredTime::iso, "2026-03-05T07:04:09.021", at},
        {StoredTime::isoSeconds, "2026-03-05T07:04:09", QDateTime(QDate(2026, 3, 5), QTime(7, 4, 9))},
        {StoredTime::fileName, "2026-03-05-0704", QDateTime(QDate(2026, 3, 5), QTime(7, 4))},
        {StoredTime::fileNameSeconds, "2026-03-05-070409", QDateTime(QDate(2026, 3, 5), QTime(7, 4, 9))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedTime(at, c.form), c.text) << c.text;
        EXPECT_EQ(storedTimeOf(QString::fromLatin1(c.text), c.form), c.back) << c.text;
    }
    EXPECT_EQ(storedDay(QDate(2026, 1, 9)), "2026-01-09");
    EXPECT_EQ(storedDayOf("2026-01-09"), QDate(2026, 1, 9));
    // A text of another form is no stored day or time.
    for (const char* text : {"09/01/2026", "2026-02-30", "2026-1-9", "", "2026-01-09 07:04"})
        EXPECT_FALSE(storedDayOf(QString::fromLatin1(text)).isValid()) << text;
    // Without a form given, the text with a space is expected, so the T of the iso forms makes it
    // invalid.
    EXPECT_FALSE(storedTimeOf("2026-03-05T07:04:09").isValid());
    // An invalid date becomes empty text, the counterpart of empty text reading back as an invalid
    // date above.
    EXPECT_EQ(storedDay(QDate()), "");
    // Every day of a leap year survives the trip.
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) ASSERT_EQ(storedDayOf(storedDay(d)), d);
}

TEST(ShownDates, english_month_names_whatever_the_language_and_read_back_from_stored) {
    // A default-constructed QLocale holds the default in force now, so it has to be taken before
    // the next line replaces it.
    const QLocale before;
    // With Swahili as default, a form that took its names from the default locale would fail the
    // English texts below.
    QLocale::setDefault(QLocale(QLocale::Swahili, QLocale::Kenya));
    const QDateTime at = storedTimeOf("2026-03-05 14:30:00");
    struct Case {
        ShownDate form;
        const char* text;
    };
    // The 5th shows which forms pad the day. The texts are read as UTF-8 because the clock form
    // contains a middle dot.
    for (const Case& c : std::vector<Case>{{ShownDate::day, "05 Mar 2026"},
                                           {ShownDate::dayTime, "05 Mar 2026, 14:30"},
                                           {ShownDate::shortDay, "5 Mar 2026"},
                                           {ShownDate::shortDayTime, "5 Mar 2026, 14:30"},
                                           {ShownDate::dayMonth, "5 Mar"},
                                           {ShownDate::receiptTime, "05/03/2026 14:30"},
                                           {ShownDate::weekday, "Thursday, 5 Mar 2026"},
                                           {ShownDate::weekdayLong, "Thursday, 5 March 2026"},
                                           {ShownDate::month, "March 2026"},
                                           {ShownDate::clock, "Thu 5 Mar 2026 \u00b7 14:30"}})
        EXPECT_EQ(shownDate(at, c.form), QString::fromUtf8(c.text)) << c.text;
    // A plain date without a form gets the day form; a moment without one also gets its time, as
    // the last check relies on.
    EXPECT_EQ(shownDate(storedDayOf("2026-12-31")), "31 Dec 2026");
    // A heading takes the names of the language it is given.
    EXPECT_EQ(shownDate(at.date(), ShownDate::month, QLocale(QLocale::Swahili, QLocale::Kenya)),
              QLocale(QLocale::Swahili, QLocale::Kenya).toString(at.date(), QStringLiteral("MMMM yyyy")));
    // Shown and stored forms of one moment name the same day and time.
    EXPECT_EQ(QLocale::c().toDateTime(shownDate(at), QStringLiteral("dd MMM yyyy, HH:mm")), at);
    // The checks above don't end the test when they fail, so this line is still reached and later
    // tests keep their locale.
    QLocale::setDefault(before);
}

} // namespace
} // namespace tillora
