/*
 * Checks the small readers and converters for values that arrive as loose text or JSON: dates,
 * numbers, phone numbers, plus the clock behind today and stamp. Input that can't be read gives a
 * defined result, such as the trimmed text, no value or zero, and not an exception. The clock test
 * replaces a shared clock and must reset it.
 */
#include "store/clock.h"
#include "store/helpers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(NormDate, reads_iso_dates_and_keeps_other_text) {
    struct Case {
        Json in;
        // No value means there was nothing to keep, which differs from text that is kept because
        // it is no date.
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"2026-03-10", "2026-03-10 00:00:00"},
        {"2026-03-10T14:05", "2026-03-10 14:05:00"},
        {"2026-03-10T14:05:09.123456", "2026-03-10 14:05:09"},
        {"  2026-03-10 14:05:09  ", "2026-03-10 14:05:09"},
        {"20260310", "2026-03-10 00:00:00"},
        {"03/2027", "03/2027"},              // no ISO date: trimmed text as it came
        {"2026-02-30", "2026-02-30"},        // not a real day: kept as text, not moved to March
        {"", std::nullopt},
        {"null", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normDate(c.in), c.want) << c.in.dump();
}

TEST(NormDate, a_time_with_a_zone_becomes_local_time) {
    // The expected text is worked out in the machine's own zone, so the test holds wherever it
    // runs. Both inputs are one instant: 15:00 at +03:00 is 12:00 UTC.
    const auto local = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()).toLocalTime();
    EXPECT_EQ(normDate("2026-03-10T12:00:00Z"), local.toString("yyyy-MM-dd HH:mm:ss").toStdString());
    EXPECT_EQ(normDate("2026-03-10T15:00:00+03:00"), local.toString("yyyy-MM-dd HH:mm:ss").toStdString());
}

TEST(DayOnly, cuts_to_the_day_or_keeps_short_text) {
    EXPECT_EQ(dayOnly("2026-03-10T14:05:09"), "2026-03-10");
    EXPECT_EQ(dayOnly("03/2027"), "03/2027");
    // The cut is by length, not by meaning: the first ten characters stay, including the trailing
    // space.
    EXPECT_EQ(dayOnly("March the tenth"), "March the ");
    EXPECT_EQ(dayOnly(nullptr), std::nullopt);
}

TEST(Num, reads_numbers_from_any_value) {
    EXPECT_DOUBLE_EQ(num(nullptr), 0);
    EXPECT_DOUBLE_EQ(num(3), 3);
    EXPECT_DOUBLE_EQ(num(2.5), 2.5);
    EXPECT_DOUBLE_EQ(num(" 12.5 "), 12.5);
    // The whole text must be a number; the leading 12 is not taken.
    EXPECT_DOUBLE_EQ(num("12a"), 0);
    EXPECT_DOUBLE_EQ(num("nan"), 0);
    // A boolean is not counted as 1.
    EXPECT_DOUBLE_EQ(num(true), 0);
}

TEST(RoundTo, rounds_half_away_from_zero_to_the_cent) {
    EXPECT_DOUBLE_EQ(roundTo(1.005), 1.01);
    EXPECT_DOUBLE_EQ(roundTo(2.675), 2.68);
    EXPECT_DOUBLE_EQ(roundTo(-1.005), -1.01);
    EXPECT_DOUBLE_EQ(roundTo(0.125, 2), 0.13);
    // The second argument is the number of decimals, and leaving it out gives two.
    EXPECT_DOUBLE_EQ(roundTo(1234.5, 0), 1235);
    EXPECT_DOUBLE_EQ(roundTo(-0.001), 0.0);
    // The comparison above treats -0.0 and 0.0 as equal, so the sign needs its own check;
    // otherwise an amount could be written as "-0.00".
    EXPECT_FALSE(std::signbit(roundTo(-0.001)));
    EXPECT_DOUBLE_EQ(roundTo(0.1 + 0.2), 0.3);
    // Large amounts keep every shilling: 10^12 tendered stays 10^12.
    EXPECT_EQ(roundTo(1e12), 1e12);
    EXPECT_EQ(roundTo(999999999999.99), 999999999999.99);
    EXPECT_EQ(roundTo(-1e12), -1e12);
}

TEST(PhoneKey, one_key_for_every_way_of_writing_a_number) {
    struct Case {
        QString in, key, international;
    };
    // Separators, the leading 0 and the 254 prefix are dropped for the key, and the international
    // form puts 254 back. A short number such as 12345 is left alone in both, with no prefix
    // added.
    const std::vector<Case> cases = {
        {"0712 345 678", "712345678", "254712345678"},
        {"+254 712-345-678", "712345678", "254712345678"},
        {"712345678", "712345678", "254712345678"},
        {"254712345678", "712345678", "254712345678"},
        {"12345", "12345", "12345"},
        {"", "", ""},
        {"no digits", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(phoneKey(c.in), c.key) << c.in.toStdString();
        EXPECT_EQ(phoneInternational(c.in), c.international) << c.in.toStdString();
    }
}

TEST(Clock, today_and_stamp_follow_the_fixed_clock) {
    Clock::set(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(today(), "2026-01-02");
    EXPECT_EQ(stamp(), "2026-01-02 03:04:05");
    // The clock is shared, so a fixed time left in place would reach the tests that run
    // afterwards.
    Clock::reset();
    EXPECT_EQ(today(), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
}

} // namespace
} // namespace tillora
