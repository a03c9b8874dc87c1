#pragma once

#include "desk/screen.h"
#include "desk/kit/icons.h"
#include "office/dashboard/dashboard_data.h"
#include "office/dashboard/dashboard_chart.h"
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
// that need attention. It reads only; its tiles, buttons and links open
// modules by id ("New medicine" opens the medicines screen with its new-record
// form), disabled where that module is not part of this build. On the screen
// base: read when shown, again on a write while shown, each time on a worker
// with a connection of its own (the page keeps the last figures until the
// new ones land).
class DashboardScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget* parent = nullptr);

    bool loaded() const { return status() == Status::shown; }
    const DashboardData& data() const { return state; }

protected:
    void load() override;
    void render() override;

private:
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

    QScrollArea* scroll = nullptr;
    DashboardData state;
};

} // namespace tillora
