/*
 * Shows a business's sales, stock and debt figures over a chosen number of days, with a row of
 * period chips on top and a button that copies a text summary. Choosing a chip stores the period
 * and starts a read on a worker, which opens its own database connection. The answer lands in
 * shownData, and the page is drawn from that. render() empties one column and fills it again,
 * keeping the chips while what they depend on is unchanged. Once the page is drawn, a later data
 * tick leaves it alone.
 */
#include "office/insights_screen.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/chips.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/page.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

// The day counts offered, in the order of the chips. A chip is matched back to its count by its
// label, so no two may give the same text.
constexpr int kPeriods[] = {7, 30, 90, 365};

// The busiest-hours strip: 17 bars side by side, bottom-aligned, with the
// hour under every third one.
class HoursStrip : public QWidget {
public:
    // The parameter hides the field of the same name and is empty once moved from, so the body has
    // to read this->heights.
    HoursStrip(std::vector<double> heights, QWidget* parent) : QWidget(parent), heights(std::move(heights)) {
        setObjectName(QStringLiteral("insightsHours"));
        // 90 for the bars and 18 under them for the hours: the text starts 2 below the base and is
        // 16 tall.
        setFixedHeight(90 + 18);
        QVariantList list;
        for (double h : this->heights) list << h;
        setProperty("heights", list);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DeskColors& c = deskColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = static_cast<int>(heights.size());
        // At least one slot, so an empty list does not divide by zero. With 17 bars in 340 pixels
        // a slot is 20 wide; the bar takes the middle 12 of it, leaving 4 on either side.
        const double slot = width() / static_cast<double>(std::max(1, n));
        const double base = 90;
        p.setFont(deskFont(10.5));
        for (int i = 0; i < n; ++i) {
            const double x = i * slot + slot * 0.2;
            const double w = slot * 0.6;
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(QRectF(x, base - heights[i], w, heights[i]), 2, 2);
            // Bar 0 is six o'clock, the hour insightsBarHeights starts from; the two must change
            // together or the hours shift under the bars. Those labelled are 6, 9, 12, 15, 18 and
            // 21.
            const int hour = 6 + i;
            if (hour % 3 == 0) {
                p.setPen(c.muted);
                p.drawText(QRectF(i * slot, base + 2, slot, 16), Qt::AlignCenter, QString::number(hour));
            }
        }
    }

private:
    std::vector<double> heights;
};

// Both the text of a chip and the key it is found by, so the chips and the comparison in their
// handler must use the same language.
QString daysLabel(int days, bool swahili) {
    return QStringLiteral("%1 %2").arg(days).arg(swahili ? QStringLiteral("siku") : QStringLiteral("days"));
}

} // namespace

// Scales the hours 6 to 22 to bar heights, the largest hour being 63 and an hour without sales 1,
// so its bar still shows. With a top of 200, an hour of 50 gives 50 * 62 / 200 + 1 = 16.5. The top
// is taken over all 24 hours, so a peak at night lowers the bars shown without having one itself.
std::vector<double> insightsBarHeights(const std::array<double, 24>& hours) {
    const double top = *std::max_element(hours.begin(), hours.end());
    std::vector<double> out;
    for (int h = 6; h <= 22; ++h) out.push_back(top > 0 ? hours[static_cast<size_t>(h)] * 62 / top + 1 : 1);
    return out;
}

// Builds only the frame: an empty column in a scroll area and the share button. render() fills the
// column.
InsightsScreen::InsightsScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("insightsScreen"));
    auto* holder = setContentColumn();

    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    inner = new QWidget();
    inner->setAutoFillBackground(false);
    column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(inner);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    shareButton = new QToolButton();
    shareButton->setObjectName(QStringLiteral("insightsShare"));
    shareButton->setIcon(deskIcon(DeskIcon::forward, Qt::white, 22));
    shareButton->setToolTip(tlCaption(this, TLT("Share")));
    shareButton->setAutoRaise(true);
    // Off until there are figures to copy; render() turns it on once shownData is set.
    shareButton->setEnabled(false);
    connect(shareButton, &QToolButton::clicked, this, guarded([this] { share(); }));
    holder->addWidget(tlPage(TLT("Business Insights"), scroll, {shareButton}));
}

void InsightsScreen::load() {
    // The first show reads; later data ticks leave the figures until a
    // period is chosen.
    if (started) {
        readsNoData();
        // Tells the next render() to leave the page standing. Without chips nothing has been drawn
        // yet, so that render must go through.
        keepPage = chips != nullptr;
        return;
    }
    // Set before the read starts, so a second load() while it runs does not start another.
    started = true;
    start();
}

void InsightsScreen::choose(int days) {
    period = days;
    start();
}

void InsightsScreen::start() {
    // The path, the business, the period and the time are copied here, so the worker uses neither
    // the session nor this screen's fields, which may change while it reads.
    const TlSession* session = &signedIn();
    const QString path = session->db->path();
    const int64_t business = session->businessId;
    const int days = period;
    const QDateTime now = Clock::now();
    // A failed read answers why instead of raising: the figures shown stay
    // and a toast says so.
    readOnWorker<Answer>(
        runs, running, landed,
        [path, business, days, now] {
            Answer answer;
            try {
                const auto db = deskReadOnly(path);
                answer.data = loadInsights(*db, business, days, now);
            } catch (const std::exception& e) {
                answer.failure = deskFailureText(e);
            } catch (...) {
                answer.failure = QStringLiteral("Unknown error");
            }
            return answer;
        },
        [this](Answer answer) {
            if (!answer.data) {
                deskToast(tlTr(this, TLT("The insights could not be read: %1")).arg(answer.failure), true);
                return;
            }
            shownData = std::move(answer.data);
        });
}

// Copies the figures on display, which are still the earlier period's while a newly chosen one is
// being read.
void InsightsScreen::share() {
    if (shownData) deskCopyText(insightsSummary(*shownData));
}

// The page is built from the outside in: each part goes into the column
// (already on screen) before what it holds is made inside it, so nothing is
// styled twice by moving into a new parent.
void InsightsScreen::section(const QString& title, const std::vector<Json>& rows,
                             const std::function<QString(const Json&)>& value, const QColor& colour,
                             const char* nameKey) {
    const DeskColors& c = deskColors();
    auto* box = new QWidget(inner);
    box->setObjectName(QStringLiteral("insightsSection"));
    box->setProperty("title", title);
    column->addWidget(box);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 4, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(plainLabel(tlCaption(this, title), deskFont(15, 700), c.ink, box));
    auto* inside = new QWidget();
    lines->addWidget(new TlCard(inside, {}, QMargins(14, 14, 14, 14), QMargins(0, 0, 0, 10), box));
    auto* list = new QVBoxLayout(inside);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(6);
    if (rows.empty()) {
        QLabel* none = plainLabel(tlCaption(this, TLT("Nothing recorded yet")), deskFont(13), c.muted, inside);
        none->setObjectName(QStringLiteral("insightsNothing"));
        list->addWidget(none);
    }
    for (const Json& r : rows) {
        auto* row = new QWidget(inside);
        row->setObjectName(QStringLiteral("insightsRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // A missing or null name gives an empty label; the row stays, with its value.
        const Json n = r.value(nameKey, Json());
        auto* name = new ElidedLabel(n.is_null() ? QString() : textOf(n), 1, row);
        name->setFont(deskFont(13));
        name->setWholeTextTip(true);
        setTextColor(name, c.ink);
        // The name takes the width left over and is cut short when too long, so the value keeps
        // its full width.
        line->addWidget(name, 1);
        line->addWidget(plainLabel(value(r), deskFont(13, 600), colour, row), 0);
        list->addWidget(row);
    }
}

void InsightsScreen::render() {
    // A data tick read nothing: the figures shown stay.
    if (std::exchange(keepPage, false) && chips) return;
    const DeskColors& c = deskColors();
    const bool sw = DeskState::instance().locale() == QLatin1String("sw");
    // The chips stay while the theme, the language and the period do (a
    // period's figures landing keeps them); the figures are made anew.
    const QString chipsFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') +
                             locale().name() + QLatin1Char('/') + daysLabel(period, sw);
    const bool keepChips = chips && chipsFor == chipsMadeFor;
    // Runs from the end because takeAt moves the later items down by one, which would make a
    // forward loop skip some.
    for (int i = column->count() - 1; i >= 0; --i) {
        QLayoutItem* item = column->itemAt(i);
        if (keepChips && item->widget() == chips) continue;
        column->takeAt(i);
        if (QWidget* w = item->widget()) {
            // deleteLater waits for the event loop, so the old widget is hidden now or it would
            // show among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it does not delete its
        // widget. A stretch has no widget, only the item.
        delete item;
    }
    shareButton->setEnabled(shownData.has_value());
    if (!keepChips) {
        QStringList labels;
        for (int d : kPeriods) labels << daysLabel(d, sw);
        // Keeps the language the labels were made in, so the comparison holds for as long as these
        // chips live; a change of language makes new ones.
        chips = new DeskChips(labels, daysLabel(period, sw), [this, sw](const QString& label) {
            guard([&] {
                for (int d : kPeriods)
                    if (daysLabel(d, sw) == label) choose(d);
            });
        }, inner);
        chips->setObjectName(QStringLiteral("insightsChips"));
        column->insertWidget(0, chips);
        // The period is part of this key, so choosing another one remakes the chips with the new
        // one selected.
        chipsMadeFor = chipsFor;
    }
    // Before the first answer the page is the chips alone.
    if (!shownData) {
        column->addStretch(1);
        return;
    }
    const InsightsData& d = *shownData;
    auto* tileBox = new QWidget(inner);
    column->addWidget(tileBox);
    auto* grid = new QGridLayout(tileBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const std::pair<QString, QString> tiles[] = {
        {TLT("Sales"), kes(d.sales)},
        {TLT("Profit"), kes(d.profit)},
        {TLT("Margin"), insightsMargin(d)},
        {TLT("Average sale"), insightsAverage(d)},
        {TLT("Stock at cost"), kes(d.stockCost)},
        {TLT("Stock at selling price"), kes(d.stockRetail)},
        {TLT("Expiring within 90 days"), kes(d.expiring)},
        {TLT("Customers owe you"), kes(d.owed)},
    };
    // Matched to the tiles by position, so a tile added or moved needs its colour in the same
    // place, and the loop's 8 must follow.
    const QColor colours[] = {hue::brandBlue, hue::green, hue::green, hue::brandBlue,
                              hue::teal,      hue::teal,  hue::red,   hue::amber};
    for (int i = 0; i < 8; ++i) {
        auto* tile = new TlStat(tiles[i].first, tiles[i].second, colours[i], std::nullopt, tileBox);
        tile->setObjectName(QStringLiteral("insightsTile"));
        tile->setProperty("label", tiles[i].first);
        // Two to a row, filled across: tile 5 lands in row 2, column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }

    column->addWidget(plainLabel(tlCaption(this, TLT("ABC analysis")), deskFont(15, 700), c.ink, inner));
    auto* abc = new QWidget();
    column->addWidget(new TlCard(abc, {}, QMargins(14, 14, 14, 14), QMargins(0, 0, 0, 10), inner));
    auto* abcLines = new QVBoxLayout(abc);
    abcLines->setContentsMargins(0, 0, 0, 0);
    QLabel* counts = plainLabel(QStringLiteral("A: %1  |  B: %2  |  C: %3").arg(d.a).arg(d.b).arg(d.c),
                                deskFont(14, 600), c.ink, abc);
    counts->setObjectName(QStringLiteral("insightsAbc"));
    abcLines->addWidget(counts);
    QLabel* explain =
        plainLabel(tlCaption(this, TLT("A items bring the first 80% of sales. Never run out of them.")),
                   deskFont(12.5), c.muted, abc);
    explain->setWordWrap(true);
    abcLines->addWidget(explain);

    section(QStringLiteral("Best sellers"), d.bestSellers, [](const Json& r) { return kes(asNum(r.value("v", Json()))); },
            c.ink);
    section(TLT("Most profitable"), d.mostProfitable,
            [](const Json& r) { return kes(asNum(r.value("m", Json()))); }, hue::green);
    // These rows keep the medicine's name under "name", hence the key passed last.
    section(TLT("Dead stock (no sales in this period)"), d.deadStock,
            [](const Json& r) {
                // The money tied up, or the units in stock when no cost is known or it comes to 0:
                // a cost of 1250 shows as money, a null cost with 12 units as "12".
                const double v = asNum(r.value("cost", Json()));
                return v > 0 ? kes(v) : QString::number(asNum(r.value("q", Json())), 'f', 0);
            },
            hue::red, "name");
    section(TLT("Sales by staff"), d.staff,
            [](const Json& r) { return qty(r.value("c", Json())) + QStringLiteral("  |  ") + kes(asNum(r.value("v", Json()))); },
            c.ink);
    section(QStringLiteral("Payment mix"), d.payments, [](const Json& r) { return kes(asNum(r.value("v", Json()))); },
            c.ink);
    column->addWidget(plainLabel(tlCaption(this, TLT("Busiest hours")), deskFont(15, 700), c.ink, inner));
    column->addWidget(new TlCard(new HoursStrip(insightsBarHeights(d.hours), nullptr), {}, QMargins(14, 14, 14, 14),
                                 QMargins(0, 0, 0, 10), inner));
    // Takes the spare height, so a short page stays at the top instead of spreading out.
    column->addStretch(1);
}

} // namespace tillora
