#pragma once

#include "desk/kit/desk_icons.h"
#include "office/dashboard_data.h"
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
