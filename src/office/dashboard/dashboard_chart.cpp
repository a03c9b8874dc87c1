/*
 * Draws the dashboard's daily bar chart with QPainter and answers its tooltips. The series handed
 * to setSeries() is the only data kept; the scale, plot rectangle, grid and bars are worked out
 * from it and the widget size on each call, so a resize leaves nothing stale. Painting and
 * tooltips both take their rectangles from bars(), which keeps a tip matched to the bar on screen.
 * scaleTop() is shared by the grid and the bars, so a bar's height can be read against the lines.
 */
#include "office/dashboard/dashboard_chart.h"

#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/theme.h"
#include "store/formats.h"

#include <QDate>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace tillora {

namespace {

// Pixels kept free around the plot: the left margin holds the axis figures, the bottom one the day
// labels.
constexpr double kAxisWidth = 48;
constexpr double kTopGap = 8;
constexpr double kRightGap = 4;
constexpr double kBottomAxis = 22;

// Rounds to three significant digits for a value below 1000.
double threeDigits(double x) {
    const int decimals = x >= 100 ? 0 : x >= 10 ? 1 : 2;
    const double f = std::pow(10.0, decimals);
    return std::round(x * f) / f;
}

// A step of 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
double niceStep(double rough) {
    // Also keeps log10 away from zero and negative input.
    if (rough <= 0) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // For 287.5 the power is 100; 250 is too small, so the step is 500.
        if (m * power >= rough) return m * power;
    }
    return 10 * power;
}

} // namespace

QString compactNumber(double value) {
    if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
    static constexpr std::array<const char*, 5> suffix = {"", "K", "M", "B", "T"};
    double a = std::fabs(value);
    size_t i = 0;
    // The largest suffix stops the division, so bigger values keep more digits before the T.
    while (a >= 1000 && i + 1 < suffix.size()) {
        a /= 1000;
        ++i;
    }
    a = threeDigits(a);
    if (a >= 1000 && i + 1 < suffix.size()) { // 999,999 rounds up to 1M, not 1000K
        a = threeDigits(a / 1000);
        ++i;
    }
    // Decimals are chosen again from the rounded value: 9.996 has become 10, giving "10.0" and
    // then "10".
    QString text = QString::number(a, 'f', a >= 100 ? 0 : a >= 10 ? 1 : 2);
    // Only a text with a decimal point loses zeros; otherwise 100 would become 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return (value < 0 ? QStringLiteral("-") : QString()) + text + QLatin1String(suffix[i]);
}

DashboardChart::DashboardChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardChart"));
    setFixedHeight(250);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardChart::setSeries(std::vector<DashboardDay> series, bool showProfit) {
    days = std::move(series);
    profit = showProfit;
    update();
}

double DashboardChart::scaleTop() const {
    double largest = 0;
    for (const DashboardDay& day : days) largest = std::max(largest, day.total);
    // The result is above zero even for an empty series, which the divisions by it rely on.
    return largest > 0 ? largest * 1.15 : 100;
}

QRectF DashboardChart::plotArea() const {
    // At least one pixel each way, so a tiny widget never yields an empty or negative plot.
    return QRectF(kAxisWidth, kTopGap, std::max(1.0, width() - kAxisWidth - kRightGap),
                  std::max(1.0, height() - kTopGap - kBottomAxis));
}

std::vector<double> DashboardChart::gridValues() const {
    const double top = scaleTop();
    const double step = niceStep(top / 4);
    std::vector<double> values;
    // The small tolerance keeps the top line when repeated addition lands just above it: a top of
    // 100 gives 0, 25, 50, 75 and 100.
    for (double v = 0; v <= top + step * 1e-9; v += step) values.push_back(v);
    return values;
}

std::vector<DashboardChart::Bar> DashboardChart::bars() const {
    std::vector<Bar> out;
    if (days.empty()) return out;
    const QRectF plot = plotArea();
    const double top = scaleTop();
    const double slot = plot.width() / static_cast<double>(days.size());
    // Clamped because profit plays no part in the scale and could exceed it.
    const auto heightOf = [&](double v) { return std::clamp(v / top, 0.0, 1.0) * plot.height(); };
    for (size_t i = 0; i < days.size(); ++i) {
        const double centre = plot.left() + slot * (static_cast<double>(i) + 0.5);
        const double sales = std::max(0.0, days[i].total);
        if (profit) {
            const double gain = std::max(0.0, days[i].profit); // a loss shows as an empty bar
            const double hs = heightOf(sales);
            const double hp = heightOf(gain);
            // A negative day total gets no height but keeps its figure for the tooltip, while a
            // loss is carried as 0.
            out.push_back({QRectF(centre - 7, plot.bottom() - hs, 6, hs), static_cast<int>(i), false, days[i].total});
            out.push_back({QRectF(centre + 1, plot.bottom() - hp, 6, hp), static_cast<int>(i), true, gain});
        } else {
            const double hs = heightOf(sales);
            out.push_back({QRectF(centre - 5, plot.bottom() - hs, 10, hs), static_cast<int>(i), false, days[i].total});
        }
    }
    return out;
}

QString DashboardChart::dayLabel(int index) const {
    // The range check comes before the lookup below; indexes 4, 9 and so on pass.
    if (index < 0 || index >= static_cast<int>(days.size()) || (index + 1) % 5 != 0) return {};
    const QDate day = storedDayOf(days[static_cast<size_t>(index)].d);
    return day.isValid() ? shownDate(day, ShownDate::dayMonth) : QString();
}

QString DashboardChart::tipAt(const QPoint& point) const {
    const QRectF plot = plotArea();
    if (point.y() < plot.top() || point.y() > plot.bottom()) return {};
    for (const Bar& bar : bars()) {
        // The whole column of a bar answers, so a day without sales still shows its 0.
        if (point.x() < bar.rect.left() - 1 || point.x() > bar.rect.right() + 1) continue;
        const QDate day = storedDayOf(days[static_cast<size_t>(bar.day)].d);
        return shownDate(day, ShownDate::dayMonth) + QLatin1Char('\n') +
               (bar.profit ? QStringLiteral("Profit ") : QStringLiteral("Sales ")) + money(Json(bar.value));
    }
    return {};
}

bool DashboardChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An ignored help event can go on to the parent widget.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void DashboardChart::paintEvent(QPaintEvent*) {
    const DeskColors& c = deskColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();
    const double top = scaleTop();
    const QFont small = deskFont(11);
    p.setFont(small);

    // Horizontal grid lines with their values; no frame, no vertical lines.
    for (const double v : gridValues()) {
        // Widget y grows downwards, so values are measured up from the bottom edge.
        const double y = plot.bottom() - v / top * plot.height();
        p.setPen(QPen(withAlpha(c.border, 0.9), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(c.muted);
        p.drawText(QRectF(0, y - 9, kAxisWidth - 6, 18), Qt::AlignRight | Qt::AlignVCenter, compactNumber(v));
    }

    for (const Bar& bar : bars()) {
        // Empty bars stay in the list for tipAt() and are skipped only here.
        if (bar.rect.height() <= 0) continue;
        QPainterPath shape;
        // A bar 3 pixels high gets a radius of 1.5, so the corners never exceed its height.
        const double radius = std::min(2.0, bar.rect.height() / 2);
        shape.addRoundedRect(bar.rect, radius, radius);
        p.fillPath(shape, bar.profit ? hue::green : hue::brandBlue);
    }

    p.setPen(c.muted);
    // Must match the slot in bars(), or the labels drift from their groups.
    const double slot = days.empty() ? 0 : plot.width() / static_cast<double>(days.size());
    for (int i = 0; i < static_cast<int>(days.size()); ++i) {
        const QString label = dayLabel(i);
        if (label.isEmpty()) continue;
        // Centred under its group, moved in where it would run past the right edge.
        const double centre = plot.left() + slot * (i + 0.5);
        // At width 560 with 30 days the last centre is about 547.5, so its box starts at 500
        // instead of 517.5 and the text aligns right.
        const double left = std::min(centre - 30, width() - 60.0);
        p.drawText(QRectF(left, plot.bottom() + 4, 60, kBottomAxis - 4),
                   (left < centre - 30 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop, label);
    }
}

} // namespace tillora
