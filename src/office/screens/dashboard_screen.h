#pragma once

#include "desk/kit/desk_icons.h"
#include "office/screens/dashboard_chart.h"
#include "store/json.h"

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tillora {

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

    double figure(const QString& key) const { return figures.value(key, 0); }
};

// Reads the dashboard of the session's business at Clock::now(). Database
// failures are raised as they come.
DashboardData loadDashboard(const TlSession& session);

// "Good morning" before 12:00, "Good afternoon" until 16:59, "Good evening"
// from 17:00; then ", " and the first word of the name (nothing without one).
QString dashboardGreeting(const QTime& time, const QString& userName);
// "Tuesday, 10 March 2026  ·  4 sales today, KSh 1,200.00".
QString dashboardDateLine(const QDate& today, const DashboardData& data);
// The title of the backup reminder, or none when the last backup was today.
std::optional<QString> backupReminderTitle(const std::optional<QString>& lastBackup, const QDate& today);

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

// The home page: greeting, quick actions, the backup reminder, today's and
// this month's figures, the 30-day chart, best sellers and the short lists
// that need attention. It reads only; its tiles and buttons open modules.
// It reloads after every committed write (DeskState's data tick).
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget* parent = nullptr);

    // What "New medicine" does (the add-medicine dialog, given the page as its
    // parent). While none is set the button is not shown.
    static void setNewMedicineAction(std::function<void(QWidget*)> action);

    // Reads everything again and redraws. A load that fails keeps the figures
    // on screen; before the first load it leaves a short note instead.
    void reload();
    bool loaded() const { return isLoaded; }
    const DashboardData& data() const { return state; }

private:
    void render();
    void showOnly(QWidget* widget);
    QWidget* buildBanner();
    QWidget* buildBackupCard(const QString& title);
    QWidget* buildTiles();
    QWidget* buildChartRow();
    QWidget* buildLists();
    QWidget* list(const QString& title, DeskIcon icon, const std::vector<Json>& rows,
                  const std::function<QString(const Json&)>& titleOf,
                  const std::function<QString(const Json&)>& trailingOf,
                  const std::function<QString(const Json&)>& subtitleOf, const QString& opens = {},
                  bool danger = false, int height = 300);
    QWidget* legend(const QColor& color, const QString& label);
    bool owner() const;

    QVBoxLayout* outer = nullptr;
    QWidget* waiting = nullptr;
    QWidget* failed = nullptr;
    QScrollArea* scroll = nullptr;
    DashboardData state;
    bool isLoaded = false;
};

} // namespace tillora
