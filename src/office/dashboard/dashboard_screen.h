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

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class ElidedLabel;
class Kpi;

// The home page: greeting, quick actions, the backup reminder, today's and
// this month's figures, the 30-day chart, best sellers and the short lists
// that need attention. It reads only; its tiles, buttons and links open
// modules by id ("New medicine" opens the medicines screen with its new-record
// form), disabled where that module is not part of this build. On the screen
// base: read when shown, again on a write while shown, each time on a worker
// with a connection of its own (the page keeps the last figures until the
// new ones land). The page is built once; a reload sets the texts, figures
// and lines of the widgets it has (every committed write reloads it, and a
// rebuilt page holds the window for tens of milliseconds). A theme or
// language change, another user or other rights build it anew.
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
    // A short list of the page: its panel body and the lines it shows now.
    using RowText = std::function<QString(const Json&)>;
    struct ShortList {
        QWidget* body = nullptr;
        QVBoxLayout* lines = nullptr;
        struct Line {
            QWidget* row;
            ElidedLabel* title;
            ElidedLabel* subtitle;
            QLabel* trailing;
        };
        std::vector<Line> rows;
        QLabel* none = nullptr;     // "Nothing here. Good!" while the list is empty
        RowText titleOf, trailingOf, subtitleOf;
        bool danger = false;
    };

    // What decides the page's frame (not its figures): when it changes, the
    // page is built anew.
    QString frameKey() const;
    void buildPage();
    void fillPage();
    QWidget* buildBanner();
    QWidget* buildBackupCard(const QString& title);
    void fillBackupCard();
    QWidget* buildTiles();
    void fillTiles();
    QWidget* buildChartRow();
    QWidget* buildLists();
    QWidget* list(ShortList& into, const QString& title, DeskIcon icon, RowText titleOf, RowText trailingOf,
                  RowText subtitleOf, const QString& opens = {}, bool danger = false, int height = 300);
    void fillList(ShortList& list, const std::vector<Json>& rows);
    QWidget* legend(const QColor& color, const QString& label);
    bool owner() const;

    QScrollArea* scroll = nullptr;
    DashboardData state;

    // The page as built, and the widgets a reload fills.
    QString builtFor;
    QWidget* page = nullptr;
    QVBoxLayout* pageColumn = nullptr;
    QLabel* greeting = nullptr;
    QLabel* dateLine = nullptr;
    QWidget* backupCard = nullptr;
    QString backupShown; // the reminder's texts the card shows
    QWidget* tileGrid = nullptr;
    std::vector<Kpi*> tiles;
    QStringList tileFrame; // each tile's label, colour and module
    DashboardChart* chart = nullptr;
    ShortList bestSellers, lowStock, expiring, refills, recent;
};

} // namespace tillora
