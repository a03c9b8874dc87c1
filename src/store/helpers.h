#pragma once

#include "store/json.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tillora {

// The values of one statement's two parts, in order: `a`'s, then `b`'s.
inline std::vector<Json> joinedArgs(std::vector<Json> a, const std::vector<Json>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A real number from any value: a number is itself, a numeric text (blanks
// around it allowed) is read, anything else is 0.
double num(const Json& value);

// A whole number (an id, a count) from any value as num reads it, cut toward
// zero; 0 when it is no number or too large for one.
int64_t wholeNumberOf(const Json& value);

// Rounds half away from zero to the given decimals; money and quantities use
// this one helper everywhere, so every screen and the store agree to the cent.
double roundTo(double value, int decimals = 2);

// A date or date and time in "yyyy-MM-dd HH:mm:ss" form when the value reads as
// an ISO 8601 date (a date alone is midnight), else the value's trimmed text;
// none for none, an empty text or "null".
std::optional<std::string> normDate(const Json& value);
// The day part of normDate: its first 10 characters, or the text unchanged when
// shorter.
std::optional<std::string> dayOnly(const Json& value);

// The moment a sale (a `sales` row or its record) was made: its sold_at, else
// its saleDate for sales stored before the moment was kept. The saleDate is
// the business date the day's figures count it on, which after the day's Z
// report is the next day's start.
Json saleMoment(const Json& sale);

// Local date now, "yyyy-MM-dd", and local date and time now, "yyyy-MM-dd HH:mm:ss".
std::string today();
std::string stamp();

// Text without the blanks at either end (Unicode blanks too).
std::string trimmed(const std::string& text);
// A path as messages name it: in double quotes, with the system's separators.
QString quotedPath(const QString& path);

// Match key of a phone number: its digits; the last 9 of them when there are 10
// or more. A number with a leading 0, with +254 in front or as 9 digits alone
// gives one key.
QString phoneKey(const QString& phone);
// "254" and the key when the key has exactly 9 digits; else the key unchanged.
QString phoneInternational(const QString& phone);

} // namespace tillora
