// Dashboard figures: the business's headline numbers for this week, month or
// year, with one chart value per day (week, month) or per month (year).
#include "store/clock.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/offline_api.h"

#include <QDate>

#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace tillora {

namespace {

enum class Period { Week, Month, Year };

// Labels are English whatever the computer's language: the figures are an
// API answer, read by clients that expect these names.
constexpr std::array<const char*, 7> kDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string isoDay(const QDate& d) { return sstr(storedDay(d)); }

// One chart value per day text ("yyyy-MM-dd"), in date order.
using DaySeries = std::map<std::string, double>;

// Sums per day of a date column within the period, one series per amount
// (an SQL expression; a day whose sum is null, because no row of the day
// counted, is left out). The table and expressions are our own names; the
// values are bound. All of a table's series come from one pass over the
// period's rows.
std::vector<DaySeries> daySeries(OfflineApi& api, const std::string& table, const std::string& date,
                                 const std::vector<std::string>& amounts, const std::string& businessTerm,
                                 int64_t businessId, const std::string& from, const std::string& to) {
    std::string select = "SELECT substr(" + date + ",1,10) d";
    for (size_t i = 0; i < amounts.size(); ++i) select += ", SUM(" + amounts[i] + ") a" + std::to_string(i);
    std::vector<DaySeries> out(amounts.size());
    for (const Json& r : api.x().query(select + " FROM " + table + " WHERE " + businessTerm + "=? AND " + date +
                                           " BETWEEN ? AND ? GROUP BY d",
                                       {businessId, from, to})) {
        const std::string day = asText(r["d"]);
        size_t i = 0;
        for (const auto& [key, value] : r.items()) {
            if (key == "d") continue;
            if (!value.is_null()) out[i][day] += num(value);
            ++i;
        }
    }
    return out;
}

double total(const DaySeries& s) {
    double t = 0;
    for (const auto& [day, amount] : s) t += amount;
    return t;
}

// The chart list: one entry per bucket. A day bucket takes its day's value; a
// month bucket adds up every day of its month.
Json chart(const DaySeries& s, const std::vector<QDate>& buckets, Period period) {
    Json list = Json::array();
    for (const QDate& b : buckets) {
        std::string label;
        double amount = 0;
        if (period == Period::Year) {
            label = kMonthNames[static_cast<size_t>(b.month() - 1)];
            const std::string month = isoDay(b).substr(0, 7);
            for (auto it = s.lower_bound(month); it != s.end() && it->first.compare(0, month.size(), month) == 0; ++it)
                amount += it->second;
        } else {
            label = period == Period::Week ? std::string(kDayNames[static_cast<size_t>(b.dayOfWeek() - 1)])
                                           : sstr(QStringLiteral("%1").arg(b.day(), 2, 10, QLatin1Char('0')));
            if (auto it = s.find(isoDay(b)); it != s.end()) amount = it->second;
        }
        list.push_back(Json{{"date", label}, {"amount", amount}});
    }
    return list;
}

// A stock sum cut toward zero to a whole number; a sum past what one can hold
// (a quantity typed as 1e300) stays at the largest.
int64_t wholeStock(double value) {
    if (!(std::fabs(value) < 9.2e18)) return value < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::trunc(value));
}

} // namespace

Json OfflineApi::dashboard(Req& req) {
    const auto asked = req.query.find("duration");
    const std::string duration = asked == req.query.end() ? std::string() : asked->second;
    Period period;
    if (duration == "weekly")
        period = Period::Week;
    else if (duration == "monthly")
        period = Period::Month;
    else if (duration == "yearly")
        period = Period::Year;
    else
        throw ApiError(400, QStringLiteral("Invalid duration"), "error");

    // The period and its buckets. A week runs Saturday to Friday: Saturday
    // (weekday 6) is 0 days in, Friday (5) six days in.
    const QDate day = Clock::now().date();
    QDate start, end;
    std::vector<QDate> buckets;
    switch (period) {
    case Period::Week:
        start = day.addDays(-(((day.dayOfWeek() - 6) % 7 + 7) % 7));
        end = start.addDays(6);
        for (int i = 0; i < 7; ++i) buckets.push_back(start.addDays(i));
        break;
    case Period::Month:
        start = QDate(day.year(), day.month(), 1);
        end = start.addMonths(1).addDays(-1);
        for (int d = 1; d <= end.day(); ++d) buckets.push_back(QDate(day.year(), day.month(), d));
        break;
    case Period::Year:
        start = QDate(day.year(), 1, 1);
        end = QDate(day.year(), 12, 31);
        for (int m = 1; m <= 12; ++m) buckets.push_back(QDate(day.year(), m, 1));
        break;
    }
    const std::string from = isoDay(start) + " 00:00:00";
    const std::string to = isoDay(end) + " 23:59:59";
    const int64_t b = req.businessId;

    // Sales: their totals, and their profit split into sales that made a loss
    // or nothing and sales that made a profit. The business term is kept off
    // the business index ("+") so SQLite reads the period through the date
    // index instead of every sale the business ever made.
    const auto saleSeries = daySeries(*this, "sales", "saleDate",
                                      {"totalAmount", "CASE WHEN lossProfit<=0 THEN lossProfit END",
                                       "CASE WHEN lossProfit>0 THEN lossProfit END"},
                                      "+business_id", b, from, to);
    const DaySeries& sales = saleSeries[0];
    const DaySeries& loss = saleSeries[1];
    const DaySeries& profit = saleSeries[2];
    const DaySeries purchases =
        daySeries(*this, "purchases", "purchaseDate", {"totalAmount"}, "business_id", b, from, to)[0];

    const int64_t customers = count("SELECT COUNT(*) FROM parties WHERE business_id=? AND type IN "
                                    "('Retailer','Wholesaler','Dealer') AND created_at BETWEEN ? AND ?",
                                    {b, from, to});
    const int64_t suppliers = count(
        "SELECT COUNT(*) FROM parties WHERE business_id=? AND type='Supplier' AND created_at BETWEEN ? AND ?",
        {b, from, to});
    const double stock = sum("SELECT COALESCE(SUM(productStock),0) FROM stocks WHERE business_id=?", {b});
    // A batch with an empty expiry text has no expiry date: it is not expired.
    const double expired = sum("SELECT COALESCE(SUM(productStock),0) FROM stocks WHERE business_id=? AND "
                               "expire_date<? AND expire_date<>''",
                               {b, today()});

    Json data = Json::object();
    data["total_customers"] = customers;
    data["total_suppliers"] = suppliers;
    data["total_medicine"] = wholeStock(stock);
    data["expired_medicine"] = wholeStock(expired);
    data["total_loss"] = total(loss);
    data["total_profit"] = total(profit);
    data["total_sales"] = total(sales);
    data["total_purchase"] = total(purchases);
    data["sales"] = chart(sales, buckets, period);
    data["purchases"] = chart(purchases, buckets, period);
    data["loss"] = chart(loss, buckets, period);
    data["profit"] = chart(profit, buckets, period);
    return Json{{"message", "Data fetched successfully."}, {"data", data}};
}

} // namespace tillora
