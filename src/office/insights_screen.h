#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "office/insights_data.h"

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskChips;

// Business Insights: the period chips (7, 30, 90, 365 days), eight figure
// tiles, the ABC counts, best sellers, most profitable, dead stock, sales by
// staff, payment mix and the busiest hours; "Share" copies the summary. Each
// load runs on a worker with a read-only connection; only the newest load's
// figures are shown, and until it ends the previous period's stay.
//
// Parts by object name: "insightsChips", "insightsShare", "insightsTile"
// (property "label"), "insightsAbc", "insightsSection" (property "title"),
// "insightsRow", "insightsNothing", "insightsHours" (property "heights").
class InsightsScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit InsightsScreen(QWidget* parent = nullptr);

    int days() const { return period; }
    const std::optional<InsightsData>& data() const { return shownData; }
    bool loading() const { return running; }
    void choose(int days);
    void share();

protected:
    void load() override;
    void render() override;

private:
    void start();
    // What a read answered: the figures, or why it failed.
    struct Answer {
        std::optional<InsightsData> data;
        QString failure;
    };
    // A titled card of named figures, one line each, built into the page.
    // A titled card of rows: each row's name (under `nameKey`) and its value.
    void section(const QString& title, const std::vector<Json>& rows,
                 const std::function<QString(const Json&)>& value, const QColor& colour, const char* nameKey = "n");

    int period = 30;
    std::optional<InsightsData> shownData;
    DeskRuns runs;
    bool running = false;
    bool landed = false;
    bool started = false;
    // A data tick's load read nothing: the page shown stays as it is.
    bool keepPage = false;
    // What the chips were made for (the theme, the language, the period).
    QString chipsMadeFor;
    QWidget* inner = nullptr; // the scrolled page, holding the column
    QVBoxLayout* column = nullptr;
    QToolButton* shareButton = nullptr;
    DeskChips* chips = nullptr;
};

// The 17 bar heights (hours 6 to 22) of the busiest-hours strip: an hour's
// total × 62 ÷ the largest of the 24, plus 1; every bar 1 when all are 0.
std::vector<double> insightsBarHeights(const std::array<double, 24>& hours);

} // namespace tillora
