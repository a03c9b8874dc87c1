#pragma once

#include "office/dashboard/dashboard_data.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

namespace tillora {

// A number in short form for axis labels: up to three significant digits and
// a suffix K, M or B (950, 1.2K, 12.5K, 3M). Negative numbers keep their minus.
QString compactNumber(double value);

// The bar chart of the last 30 days: one group per day, oldest at the left;
// a blue sales bar and, for users who may see profit, a green profit bar
// beside it. Horizontal grid lines only, compact figures on the left, the day
// under every fifth group, and a tooltip with the day and the value on each bar.
class DashboardChart : public QWidget {
    Q_OBJECT
public:
    explicit DashboardChart(QWidget* parent = nullptr);

    void setSeries(std::vector<DashboardDay> series, bool showProfit);
    const std::vector<DashboardDay>& series() const { return days; }
    bool showsProfit() const { return profit; }

    // The top of the vertical scale: 1.15 times the largest daily total, or
    // 100 when no day sold anything (profit is not considered).
    double scaleTop() const;

    // A bar as drawn at the current size.
    struct Bar {
        QRectF rect;
        int day = 0; // index into the series
        bool profit = false;
        double value = 0; // what the bar stands for (a loss shows as 0)
    };
    std::vector<Bar> bars() const;
    // The label under the group of the day at `index` (0 = oldest): "d MMM"
    // at positions 5, 10, ..., 30 counted from 1, else "".
    QString dayLabel(int index) const;
    // The tooltip for a point of the widget: "d MMM", a line break, "Sales "
    // or "Profit " and the value as #,##0.00; "" away from every bar.
    QString tipAt(const QPoint& point) const;

    QSize sizeHint() const override { return {560, 250}; }
    QSize minimumSizeHint() const override { return {240, 250}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF plotArea() const;
    std::vector<double> gridValues() const;

    std::vector<DashboardDay> days;
    bool profit = true;
};

} // namespace tillora
