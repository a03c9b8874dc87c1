#pragma once

#include "desk/kit/icons.h"
#include "store/json.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

// One day of the dashboard's 30-day series: the day "yyyy-MM-dd" and the sums
// of its sales' totals and profits.
struct DashboardDay {
    QString d;
    double total = 0;
    double profit = 0;
};

struct TlSession;

// Everything one load of the dashboard reads, replaced as a whole.
struct DashboardData {
    // "sales", "count", "profit", "cash", "mpesa", "month", "monthProfit",
    // "expenses", "owed", "owe", "stockValue", "expired", and "lowStock" (every
    // product at or below its reorder level, not only the 8 listed).
    QMap<QString, double> figures;
    // 30 days, oldest first, ending today.
    std::vector<DashboardDay> series;
    std::vector<Json> lowStock;    // id, productName, alert_qty, stock (at most 8)
    std::vector<Json> expiring;    // productName, batch_no, expire_date, productStock (at most 8)
    std::vector<Json> refills;     // patient_name, phone, medicine, next_due (at most 6)
    std::vector<Json> recent;      // id, invoiceNumber, saleDate, totalAmount, dueAmount, customer (at most 8)
    std::vector<Json> bestSellers; // product_id, productName, q, amount (at most 8)
    // "yyyy-MM-dd HH:mm" of the last automatic backup, none when there was none.
    std::optional<QString> lastBackup;
    // Why the last automatic backup failed; none once one succeeded.
    std::optional<QString> backupError;

    double figure(const QString& key) const { return figures.value(key, 0); }
};

class Db;

// Reads the dashboard of the session's business at Clock::now(): its
// figures (readDashboard) and the backup lines (readDashboardUpkeep).
// Database failures are raised as they come.
DashboardData loadDashboard(const TlSession& session);
// The figures and lists of the business at `now`, read on `db` alone (no
// backup lines): it touches nothing else, so it may run on a worker with a
// connection of its own. Database failures are raised as they come.
DashboardData readDashboard(Db& db, int64_t businessId, const QDateTime& now);
// Sets the backup lines of `data` from this computer's upkeep (its settings,
// not the database): on the UI thread.
void readDashboardUpkeep(DashboardData& data);

// "Good morning" before 12:00, "Good afternoon" until 16:59, "Good evening"
// from 17:00; then ", " and the first word of the name (nothing without one).
QString dashboardGreeting(const QTime& time, const QString& userName);
// "Tuesday, 10 March 2026  ·  4 sales today, KSh 1,200.00".
QString dashboardDateLine(const QDate& today, const DashboardData& data);
// The title of the backup reminder, or none when the last backup was today.
std::optional<QString> backupReminderTitle(const std::optional<QString>& lastBackup, const QDate& today);
// The reminder's line on a failed automatic backup: "The last automatic
// backup failed: " and the reason; none without a failure.
std::optional<QString> backupFailureLine(const std::optional<QString>& error);

// One figure tile as the page shows it.
struct DashboardTile {
    QString label;
    QString value;
    QString sub;
    QColor color;
    DeskIcon icon = DeskIcon::chart;
    QString opens; // module id; "" for none
};
// The ten tiles in order; profit and stock value only for users who may see profit.
std::vector<DashboardTile> dashboardTiles(const DashboardData& data, bool seeProfit);

// The purple of the stock-value tile (the other colours are the kit's hues).
inline const QColor kDashboardPurple(0x9C, 0x27, 0xB0);

// A column of a row from SQL as text ("" when the row has no such column).
QString dashboardText(const Json& row, const char* key);

} // namespace tillora
