/*
 * Table-driven checks of how the desk turns stored values into text for people, period names into
 * date ranges, and a phone number with a message into links. The tables hold inputs beside the
 * exact text wanted, and loops run them through the functions, printing the input when a check
 * fails. The locale test and the clock test change state shared by the whole process, so each puts
 * it back before it ends. The last test needs more than plain values: it runs on the DeskTest
 * fixture, with a database and a signed-in session.
 */
#include "desk/formats.h"
#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "fixture.h"
#include "store/clock.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(Formats, money_and_quantities) {
    struct Case {
        Json in;
        const char* money;
        const char* qty;
    };
    // Money keeps two decimals; a quantity rounds to two and drops trailing zeros. Rounding comes
    // before grouping and sign, so 999.999 carries to 1,000.00 and -0.001 becomes plain 0.00
    // without a minus. Text is trimmed and read as a number, but a grouping comma makes it
    // unreadable: "1,200" gives 0, as do null, true and "abc".
    const std::vector<Case> cases = {
        {1234.5, "1,234.50", "1,234.5"},
        {Json(), "0.00", "0"},
        {"12.5", "12.50", "12.5"},
        {"abc", "0.00", "0"},
        {-1234.5, "-1,234.50", "-1,234.5"},
        {3.0, "3.00", "3"},
        {"2.50", "2.50", "2.5"},
        {12, "12.00", "12"},
        {1234.567, "1,234.57", "1,234.57"},
        {1234567.891, "1,234,567.89", "1,234,567.89"},
        {999.999, "1,000.00", "1,000"},
        {-0.001, "0.00", "0"},
        {" 7 ", "7.00", "7"},
        {"1,200", "0.00", "0"},
        {true, "0.00", "0"},
        {100, "100.00", "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(money(c.in), c.money) << c.in.dump();
        EXPECT_EQ(qty(c.in), c.qty) << c.in.dump();
    }
    EXPECT_EQ(money("12.5"), "12.50");
    EXPECT_EQ(qty(QStringLiteral("2.50")), "2.5");
    EXPECT_EQ(dayOf("2026-03-05"), "05 Mar 2026");
    EXPECT_DOUBLE_EQ(asNum(" 4 "), 4);
}

TEST(Formats, kes_and_asnum) {
    struct KesCase {
        double in;
        const char* want;
    };
    // The minus sign goes after the currency, next to the digits: -1500 reads "KSh -1,500.00".
    for (const KesCase& c : std::vector<KesCase>{{0, "KSh 0.00"},
                                                 {1234.5, "KSh 1,234.50"},
                                                 {-1500, "KSh -1,500.00"},
                                                 {999.999, "KSh 1,000.00"},
                                                 {100, "KSh 100.00"},
                                                 {-0.5, "KSh -0.50"},
                                                 {1234567, "KSh 1,234,567.00"}})
        EXPECT_EQ(kes(c.in), c.want) << c.in;

    struct NumCase {
        Json in;
        double want;
    };
    // Exponents are read, so "1e3" is 1000, yet the words "inf" and "null" count as 0. No infinity
    // can therefore reach a total by way of such text.
    for (const NumCase& c : std::vector<NumCase>{{"12.5", 12.5},
                                                 {" 7 ", 7},
                                                 {"1,200", 0},
                                                 {Json(), 0},
                                                 {"abc", 0},
                                                 {3, 3.0},
                                                 {"1e3", 1000},
                                                 {"null", 0},
                                                 {"inf", 0}})
        EXPECT_DOUBLE_EQ(asNum(c.in), c.want) << c.in.dump();
}

TEST(Formats, days_and_times_in_english_whatever_the_language) {
    // Holds the default locale for the restore at the end. The EXPECT checks between carry on
    // after a failure, so the restore is reached; an ASSERT there would return early and leave
    // Swahili set for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Swahili, QLocale::Kenya));
    struct Case {
        Json in;
        const char* day;
        const char* dayTime;
    };
    // Text that is no real date, 30 February included, is shown rather than dropped. The day form
    // cuts it to ten characters, the length of an ISO date, so "not a date at all" becomes "not a
    // date"; the day and time form keeps it whole. A date without a time reads as midnight.
    const std::vector<Case> cases = {
        {"2026-03-05 14:30:00", "05 Mar 2026", "05 Mar 2026, 14:30"},
        {"2026-03-05", "05 Mar 2026", "05 Mar 2026, 00:00"},
        {"2026-12-31T23:59", "31 Dec 2026", "31 Dec 2026, 23:59"},
        {"next week", "next week", "next week"},
        {"not a date at all", "not a date", "not a date at all"},
        {"soon", "soon", "soon"},
        {"2026-02-30", "2026-02-30", "2026-02-30"},
        {Json(), "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayOf(c.in), c.day) << c.in.dump();
        EXPECT_EQ(dayTimeOf(c.in), c.dayTime) << c.in.dump();
    }
    EXPECT_EQ(sqlDay(QDate(2026, 3, 5)), "2026-03-05");
    // The time is dropped without rounding: 23:10 stays on the 9th.
    EXPECT_EQ(sqlDay(QDateTime(QDate(2026, 1, 9), QTime(23, 10))), "2026-01-09");
    EXPECT_EQ(DateRange::preset("This month", QDate(2026, 3, 13)).text(), "1 Mar \u2013 13 Mar 2026");
    QLocale::setDefault(before);
}

TEST(DateRanges, presets_from_a_given_day) {
    struct Case {
        const char* today;
        const char* name;
        const char* from;
        const char* to;
        const char* label;
    };
    // Spans include both ends, so the last 30 days to 10 March start 29 days back, on 9 February.
    // Last month is the whole calendar month before, even from 31 March, which has no matching day
    // in February. "Custom" is no preset and falls back to today, label included.
    const std::vector<Case> cases = {
        {"2026-03-10", "Today", "2026-03-10", "2026-03-10", "Today"},
        {"2026-03-10", "Yesterday", "2026-03-09", "2026-03-09", "Yesterday"},
        {"2026-03-01", "Yesterday", "2026-02-28", "2026-02-28", "Yesterday"},
        {"2026-03-10", "Last 7 days", "2026-03-04", "2026-03-10", "Last 7 days"},
        {"2026-03-10", "This month", "2026-03-01", "2026-03-10", "This month"},
        {"2026-01-15", "Last month", "2025-12-01", "2025-12-31", "Last month"},
        {"2024-03-01", "Last month", "2024-02-01", "2024-02-29", "Last month"},
        {"2026-03-01", "Last month", "2026-02-01", "2026-02-28", "Last month"},
        {"2026-03-31", "Last month", "2026-02-01", "2026-02-28", "Last month"},
        {"2026-03-10", "Last 30 days", "2026-02-09", "2026-03-10", "Last 30 days"},
        {"2026-03-10", "This year", "2026-01-01", "2026-03-10", "This year"},
        {"2026-03-10", "Custom", "2026-03-10", "2026-03-10", "Today"},
        {"2026-03-10", "today", "2026-03-10", "2026-03-10", "Today"},
    };
    for (const Case& c : cases) {
        const DateRange r = DateRange::preset(c.name, QDate::fromString(c.today, Qt::ISODate));
        EXPECT_EQ(r.fromSql(), c.from) << c.today << " " << c.name;
        EXPECT_EQ(r.toSql(), c.to) << c.today << " " << c.name;
        EXPECT_EQ(r.label, c.label) << c.today << " " << c.name;
    }
    // Seven days, today included, whatever the day.
    for (QDate d(2024, 2, 20); d < QDate(2024, 3, 10); d = d.addDays(1)) {
        const DateRange r = DateRange::preset("Last 7 days", d);
        // daysTo counts the steps between two dates, 6 from 4 to 10 March, so one is added to
        // count both ends.
        EXPECT_EQ(r.from.daysTo(r.to) + 1, 7);
        EXPECT_EQ(r.to, d);
    }
    EXPECT_EQ(DateRange::presetNames().size(), 7);
    // A listed name that preset did not know would come back labelled "Today", so comparing labels
    // catches a list and a lookup that have drifted apart.
    for (const QString& name : DateRange::presetNames())
        EXPECT_EQ(DateRange::preset(name, QDate(2026, 3, 10)).label, name);
}

TEST(DateRanges, today_comes_from_the_clock_and_the_text_shows_the_span) {
    // Without a day argument, preset takes today from this clock. January is chosen so that last
    // month must step back into the previous year.
    Clock::set(QDateTime(QDate(2026, 1, 15), QTime(8, 0)));
    EXPECT_EQ(DateRange::preset("Last month").fromSql(), "2025-12-01");
    Clock::reset();

    struct Case {
        QDate from;
        QDate to;
        const char* text;
    };
    // A single day is written once. A span carries only the year of its end, even when it starts
    // in the year before.
    for (const Case& c : std::vector<Case>{{QDate(2026, 3, 5), QDate(2026, 3, 5), "5 Mar 2026"},
                                           {QDate(2026, 3, 4), QDate(2026, 3, 9), "4 Mar \u2013 9 Mar 2026"},
                                           {QDate(2025, 12, 15), QDate(2026, 1, 5), "15 Dec \u2013 5 Jan 2026"}})
        EXPECT_EQ((DateRange{c.from, c.to, "Custom"}.text()), c.text);
}

TEST(TlLinks, whatsapp_and_sms_addresses) {
    struct Case {
        const char* phone;
        const char* message;
        const char* whatsapp;
        const char* sms;
    };
    // WhatsApp gets the number in international form: a leading 0 is replaced by 254, nine bare
    // digits gain it, and a plus is dropped, while "12345" passes unchanged. SMS keeps the number
    // as typed, with spaces escaped. In messages &, =, +, ? and # are escaped, since they would
    // otherwise be read as parts of the link.
    const std::vector<Case> cases = {
        {"0712 345 678", "Habari yako", "https://wa.me/254712345678?text=Habari%20yako",
         "sms:0712%20345%20678?body=Habari%20yako"},
        {"+254712345678", "Refill due: Metformin & Amlodipine (30 days)!",
         "https://wa.me/254712345678?text=Refill%20due%3A%20Metformin%20%26%20Amlodipine%20(30%20days)!",
         "sms:+254712345678?body=Refill%20due%3A%20Metformin%20%26%20Amlodipine%20(30%20days)!"},
        {"712345678", "Asante sana \u2013 karibu tena", "https://wa.me/254712345678?text=Asante%20sana%20%E2%80%93%20karibu%20tena",
         "sms:712345678?body=Asante%20sana%20%E2%80%93%20karibu%20tena"},
        {"12345", "a+b=c?#", "https://wa.me/12345?text=a%2Bb%3Dc%3F%23", "sms:12345?body=a%2Bb%3Dc%3F%23"},
        {"", "Hi", "https://wa.me/?text=Hi", "sms:?body=Hi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tlWhatsAppLink(c.phone, c.message), c.whatsapp) << c.phone;
        EXPECT_EQ(tlSmsLink(c.phone, c.message), c.sms) << c.phone;
    }
}

using test::DeskTest;

TEST_F(DeskTest, pharmacy_name_and_bare_audit_rows_for_a_session) {
    const int64_t b = business("Afya Chemist");
    signInAndStart(user(b, "Amina", "shop-owner"));
    TlSession s = TlSession::current();
    EXPECT_EQ(tlPharmacyName(s), "Afya Chemist");
    db().run("UPDATE businesses SET companyName = '' WHERE id = ?", {b});
    EXPECT_EQ(tlPharmacyName(s), "");
    db().run("UPDATE businesses SET companyName = NULL WHERE id = ?", {b});
    EXPECT_EQ(tlPharmacyName(s), "your pharmacy");
    // Changes only this local copy; the audit call below takes the current session afresh and
    // still records business b.
    s.businessId = 999;
    EXPECT_EQ(tlPharmacyName(s), "your pharmacy");

    tlAudit(TlSession::current(), "Printed label", "Amoxicillin 250mg");
    const auto row = db().queryOne("SELECT business_id, user_name, action, detail, at FROM audit_log");
    ASSERT_TRUE(row);
    // Comparing the dumped text checks names, values and JSON types together: a business_id stored
    // as text would show quotes and fail.
    EXPECT_EQ(row->dump(), Json({{"business_id", b},
                                 {"user_name", "Amina"},
                                 {"action", "Printed label"},
                                 {"detail", "Amoxicillin 250mg"},
                                 {"at", test::kTestNow}})
                               .dump());
}

} // namespace
} // namespace tillora
