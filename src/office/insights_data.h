#pragma once

#include "store/json.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// The owner's one-page reading of the business over the last 7, 30, 90 or
// 365 days: figures, ABC classes, best sellers, most profitable, dead stock,
// staff, payment mix and busiest hours. The period starts at the beginning of
// the day `days` days before now and runs to now (sales by saleDate; the
// busiest hours by the hour each sale was rung up, its sold_at). The sales'
// figures are read from their day sums (store/day_sums.h).
struct InsightsData {
    int days = 30;
    double sales = 0;
    double profit = 0;
    double count = 0;
    double stockCost = 0;
    double stockRetail = 0;
    double expiring = 0; // at cost, within 90 days, expired stock included
    double owed = 0;     // what customers owe
    double owe = 0;      // what the business owes suppliers
    int a = 0, b = 0, c = 0;
    // n, q, v, m
    std::vector<Json> bestSellers;  // at most 10
    std::vector<Json> mostProfitable; // at most 10
    // n, q, v
    std::vector<Json> deadStock; // at most 15
    // n, c, v
    std::vector<Json> staff;
    // n, v
    std::vector<Json> payments;
    std::array<double, 24> hours{};
};

// The counts of A, B and C products from their values, largest first: a
// product is A while the running share of the total up to and including it
// is at most 0.8, B while at most 0.95, else C; all are C when the total is
// not above 0.
struct AbcCounts {
    int a = 0, b = 0, c = 0;
};
AbcCounts abcCounts(const std::vector<double>& valuesLargestFirst);

// Reads every figure at `now`. Raises what the database raises.
InsightsData loadInsights(Db& db, int64_t businessId, int days, const QDateTime& now);

// "23.4%" (one decimal), "0%" without sales.
QString insightsMargin(const InsightsData& d);
// The average sale in kes form, KSh 0.00 without sales.
QString insightsAverage(const InsightsData& d);
// The seven lines the Share action copies.
QString insightsSummary(const InsightsData& d);

} // namespace tillora
