#pragma once

#include "store/schema.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tillora {

class Db;

// The sales' day sums: what the yearly reports add up, kept per day so a
// report of a year reads a few thousand rows instead of every sale line.
//
//   sale_day_sums        business, day, hour ("" for a sale without one),
//                        cashier (0 for none): sales, total, profit, credit,
//                        refunds (the cash its returns handed back)
//   sale_day_payments    business, day, payment method: sales, amount paid
//                        at the till; later_sales, later_amount paid as debt
//                        payments (a sale paid this way at the till too is
//                        not counted again)
//   sale_day_taxes       business, day: sales, total, vat (what each sale
//                        keeps of its tax_amount after its returns)
//   sale_day_hours       business, day, hour the sale was rung up (its
//                        sold_at, else its saleDate; "" without one): sales,
//                        total
//   sale_day_medicines   business, day, medicine: lines, q, sales, cost,
//                        profit; gross (the lines as priced, before any
//                        discount) and line_profit (their own profit)
//   sale_month_medicines the same per month, for the whole months of a period
//
// A sale's day is the first ten characters of its saleDate; sales without a
// business or a date are in no report and in no sum. A line's sales and
// profit are the report's: its value spread over the sale's total, its
// profit less its share of the bill discount (see the sales by medicine).
//
// SQLite triggers on sales, sale_details, sale_payment_types, due_collects,
// sale_returns and sale_return_details keep them:
// every write of those tables, whichever code path or older program makes
// it, moves the sums in its own statement, so lines and sums never disagree.
// A change to a sale or one of its lines takes the sale's whole share out
// before it and puts it back after it (a line's share depends on every line
// of its sale).

// Writes a sale's lines (`write`, in the caller's transaction) with their
// sums moved once for the whole sale instead of once per line: each line's
// share depends on every line of its sale, so line by line the cost grows
// with the square of the lines.
void withSaleLinesWritten(Db& db, int64_t saleId, const std::function<void()>& write);

// The tables and the triggers, each "IF NOT EXISTS".
const std::vector<SchemaStatement>& daySumsStatements();

// Makes the tables and their triggers on a file without them and fills them
// from the lines already there, in one transaction; a table kept in an
// earlier shape (without a figure added since) is made again and filled the
// same way; nothing on a file that has them as they are now.
void ensureDaySums(Db& db);

// The names of the sums tables.
const std::vector<std::string>& daySumsTables();

// Drops the triggers that keep the sums, inside the caller's transaction:
// for deleting a whole business, whose sums then go whole with it instead of
// one line at a time. ensureDaySums puts them back in the same transaction.
void dropDaySumsTriggers(Db& db);

// The rows of a sums table as the lines give them now, in the table's
// columns (the key first): the migration's fill, and the tests' check.
std::string daySumsFromLines(const std::string& table);

// How a period [from, end) of days is read from the medicine sums: its whole
// months (each month m holds the days from "m-01" to before "m-32") from the
// monthly table, the days around and between them from the daily one. Both
// ends as the reports compare them ("yyyy-MM-dd", `end` past the last day).
struct SumSpans {
    std::vector<std::string> months;                        // "yyyy-MM"
    std::vector<std::pair<std::string, std::string>> days; // [from, end) of days
};
SumSpans sumSpans(const std::string& from, const std::string& end);

} // namespace tillora
