#include "pharmacy/runway_screens.h"

#include "desk/desk_state.h"
#include "desk/formats.h"
#include "desk/kit/desk_chips.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/tl_column_page.h"
#include "desk/kit/tl_prompts.h"
#include "desk/kit/tl_ui.h"
#include "pharmacy/smart_tools_screens.h"
#include "pharmacy/tool_page.h"
#include "store/clock.h"
#include "store/errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

const TlSession& signedIn() {
    const auto& session = DeskState::instance().session();
    if (!session || !session->db) throw UserError(QStringLiteral("Not signed in"));
    return *session;
}

// A figure with no decimals when whole, else two.
QString figure(double v) {
    return std::fabs(v - std::round(v)) < 1e-9 ? QString::number(std::llround(v)) : QString::number(v, 'f', 2);
}

// A card: the bold name, the grey line under it, the figure on the right.
QWidget* card(const char* name, const QString& title, const QString& sub, const QString& right, const QColor& tone,
              const char* figureName) {
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    auto* head = new ElidedLabel(title, 1, inside);
    head->setFont(deskFont(14, 600));
    setTextColor(head, c.ink);
    texts->addWidget(head);
    auto* line = new ElidedLabel(sub, 1, inside);
    line->setFont(deskFont(12.5));
    setTextColor(line, c.muted);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    QLabel* fig = plainLabel(right, deskFont(16, 700), tone, inside);
    fig->setObjectName(QLatin1String(figureName));
    row->addWidget(fig, 0, Qt::AlignVCenter);
    auto* out = new TlCard(inside, {}, QMargins(14, 10, 14, 10), QMargins(0, 0, 0, 8));
    out->setObjectName(QLatin1String(name));
    return out;
}

QToolButton* shareButton(const char* name, QWidget* owner, bool enabled) {
    QToolButton* b = toolIconButton(QLatin1String(name), tlCaption(owner, QStringLiteral("Share")), DeskIcon::spreadsheet,
                                    QColor(Qt::white));
    b->setEnabled(enabled);
    return b;
}

QWidget* moreLine(const char* name, size_t shown, size_t all) {
    QLabel* l = plainLabel(QStringLiteral("First %1 of %2. The workbook holds them all.").arg(shown).arg(all),
                           deskFont(12.5), deskColors().muted);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// ---- Stock Runway -----------------------------------------------------------

StockRunwayScreen::StockRunwayScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("runwayScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);
}

void StockRunwayScreen::setPeriod(int periodDays) {
    if (periodDays != 14 && periodDays != 30 && periodDays != 60 && periodDays != 90) return;
    days = periodDays;
    reload();
}

void StockRunwayScreen::load() {
    const TlSession& s = signedIn();
    loaded = loadRunway(*s.db, s.businessId, Clock::now().date(), days);
}

void StockRunwayScreen::share() {
    if (loaded.empty()) return;
    tlShareExcel(QStringLiteral("Stock Runway"), runwayHeader(), runwayExport(loaded));
}

void StockRunwayScreen::render() {
    QToolButton* shareIt = shareButton("runwayShare", this, !loaded.empty());
    connect(shareIt, &QToolButton::clicked, this, guarded([this] { share(); }));
    TlColumnPage next = tlColumnPage(QStringLiteral("Stock Runway"), {shareIt});
    const QString word = tlCaption(this, QStringLiteral("days"));
    QStringList labels;
    for (int d : {14, 30, 60, 90}) labels << QString::number(d) + QLatin1Char(' ') + word;
    auto* chips = new DeskChips(labels, QString::number(days) + QLatin1Char(' ') + word, [this](const QString& label) {
        guard([&] { setPeriod(label.section(QLatin1Char(' '), 0, 0).toInt()); });
    });
    chips->setObjectName(QStringLiteral("runwayPeriod"));
    next.column->addWidget(chips);
    next.column->addWidget(toolNote(QStringLiteral("Based on sales in the period chosen. Medicines with no sales in "
                                                   "that period are in Insights under dead stock.")));
    if (loaded.empty()) {
        auto* empty = new TlEmpty(DeskIcon::hourglass, QStringLiteral("No sales in this period"));
        empty->setObjectName(QStringLiteral("runwayEmpty"));
        next.column->addWidget(empty);
    }
    const QString inStock = tlCaption(this, QStringLiteral("in stock"));
    const QString perDay = tlCaption(this, QStringLiteral("sold per day"));
    const size_t shown = std::min<size_t>(loaded.size(), kShownCards);
    for (size_t i = 0; i < shown; ++i) {
        const RunwayRow& r = loaded[i];
        const QString band = runwayBand(r.daysLeft);
        const QColor tone = band == QLatin1String("red") ? hue::red : band == QLatin1String("amber") ? hue::amber : hue::green;
        next.column->addWidget(card("runwayCard", r.name,
                                    figure(r.stock) + QLatin1Char(' ') + inStock + QStringLiteral("  |  ") +
                                        QString::number(r.perDay, 'f', 1) + QLatin1Char(' ') + perDay,
                                    QString::number(static_cast<qint64>(std::floor(r.daysLeft))) + QLatin1Char('d'), tone,
                                    "runwayDays"));
    }
    if (shown < loaded.size()) next.column->addWidget(moreLine("runwayMore", shown, loaded.size()));
    next.column->addStretch(1);
    swapTlPage(holder, page, next.page);
}

// ---- Margin Check -----------------------------------------------------------

MarginCheckScreen::MarginCheckScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("marginScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);
}

void MarginCheckScreen::setThreshold(double percent) {
    if (percent != 10 && percent != 15 && percent != 25 && percent != 35) return;
    limit = percent;
    render(); // what was read, filtered again
}

void MarginCheckScreen::load() {
    const TlSession& s = signedIn();
    // Only the newest read may replace the list.
    const int run = runs.start();
    readRunning = true;
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    deskOnWorker<MarginData>(
        this,
        [path, business] {
            const auto db = deskReadOnly(path);
            return loadMargins(*db, business);
        },
        [this, run](MarginData data) {
            if (!runs.current(run)) return;
            readRunning = false;
            loaded = std::move(data);
            read = true;
            if (status() == Status::shown) guard([this] { render(); });
        },
        [this, run](const QString& reason) {
            if (!runs.current(run)) return;
            readRunning = false;
            if (!read) showFailure(reason);
            else tlToast(this, reason, true);
        });
}

void MarginCheckScreen::share() {
    const auto rows = listed();
    if (rows.empty()) return;
    tlShareExcel(QStringLiteral("Margin Check"), marginHeader(), marginExport(rows));
}

void MarginCheckScreen::render() {
    const std::vector<MarginBatch> rows = listed();
    QToolButton* shareIt = shareButton("marginShare", this, !rows.empty());
    connect(shareIt, &QToolButton::clicked, this, guarded([this] { share(); }));
    TlColumnPage next = tlColumnPage(QStringLiteral("Margin Check"), {shareIt});
    QStringList labels;
    for (int t : {10, 15, 25, 35}) labels << QStringLiteral("< %1%").arg(t);
    auto* chips = new DeskChips(labels, QStringLiteral("< %1%").arg(limit), [this](const QString& label) {
        guard([&] { setThreshold(label.mid(2).chopped(1).toDouble()); });
    });
    chips->setObjectName(QStringLiteral("marginThreshold"));
    next.column->addWidget(chips);
    if (loaded.withoutPrice > 0) {
        QLabel* missing = plainLabel(QString::number(loaded.withoutPrice) + QLatin1Char(' ') +
                                         tlCaption(this, QStringLiteral("batches in stock have no selling price yet.")),
                                     deskFont(13.5, 700), hue::red);
        missing->setWordWrap(true);
        auto* box = new TlCard(missing);
        box->setObjectName(QStringLiteral("marginNoPrice"));
        next.column->addWidget(box);
    }
    if (!read) {
        auto* waiting = new TlEmpty(DeskIcon::search, tlCaption(this, QStringLiteral("Loading\u2026")));
        waiting->setObjectName(QStringLiteral("marginLoading"));
        next.column->addWidget(waiting);
    } else if (rows.empty()) {
        auto* empty = new TlEmpty(DeskIcon::check, QStringLiteral("No batch below this margin"));
        empty->setObjectName(QStringLiteral("marginEmpty"));
        next.column->addWidget(empty);
    }
    const QString batchWord = tlCaption(this, QStringLiteral("Batch"));
    const size_t shown = std::min<size_t>(rows.size(), kShownCards);
    for (size_t i = 0; i < shown; ++i) {
        const MarginBatch& b = rows[i];
        next.column->addWidget(card("marginCard", b.name,
                                    batchWord + QLatin1Char(' ') + (b.batch.isEmpty() ? QStringLiteral("-") : b.batch) +
                                        QStringLiteral("  |  ") + kes(asNum(b.cost)) + QStringLiteral(" > ") +
                                        kes(asNum(b.price)),
                                    QString::number(b.margin, 'f', 1) + QLatin1Char('%'),
                                    b.margin > 0 ? hue::amber : hue::red, "marginFigure"));
    }
    if (shown < rows.size()) next.column->addWidget(moreLine("marginMore", shown, rows.size()));
    next.column->addStretch(1);
    swapTlPage(holder, page, next.page);
}

} // namespace tillora
