/*
 * Draws two pages: how many days each medicine's stock lasts at its recent rate of sale, and which
 * batches sell at a thin margin, each with a workbook of its list. On both, load reads on a worker
 * into `loaded`, and render builds a new page from it and swaps that in. Another period needs
 * another read because the rows depend on it; another threshold only filters the batches already
 * held. `read` tells a page that has had no answer yet from one whose answer is empty.
 */
#include "pharmacy/runway_screens.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/card_list.h"
#include "desk/kit/chips.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "desk/kit/prompts.h"
#include "desk/kit/ui.h"
#include "pharmacy/smart_tools_screens.h"
#include "pharmacy/tool_page.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// A figure with no decimals when whole, else two.
QString figure(double v) {
    // The small tolerance lets a sum such as 11.9999999999 count as whole and print as "12", while
    // 2.5 prints as "2.50".
    return std::fabs(v - std::round(v)) < 1e-9 ? QString::number(std::llround(v)) : QString::number(v, 'f', 2);
}

// The page: the chips and notes at the top, then the painted list of cards,
// which scrolls on its own, filling the rest; the "more" line under it.
struct ListPage {
    DeskPage* page = nullptr;
    // Belongs to the body inside `page`, so what is added after the page was made still shows on
    // it.
    QVBoxLayout* column = nullptr;
};
ListPage listPage(const QString& title, const QList<QWidget*>& actions) {
    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ListPage out;
    out.column = new QVBoxLayout(body);
    out.column->setContentsMargins(16, 16, 16, 8);
    out.column->setSpacing(12);
    out.page = tlPage(title, body, actions);
    return out;
}

// The list of cards (the bold name, the grey line under it, the figure on
// the right in its colour), or a stretch when there are none.
void addCards(QVBoxLayout* column, const char* name, std::vector<DeskCardItem> cards) {
    if (cards.empty()) {
        // Takes up the height the list would have filled, so the chips and texts stay at the top.
        column->addStretch(1);
        return;
    }
    auto* list = new DeskCardList();
    list->setObjectName(QLatin1String(name));
    list->setCards(std::move(cards));
    column->addWidget(list, 1);
}

QToolButton* shareButton(const char* name, QWidget* owner, bool enabled) {
    QToolButton* b = toolIconButton(QLatin1String(name), tlCaption(owner, TLT("Share")), DeskIcon::spreadsheet,
                                    QColor(Qt::white));
    b->setEnabled(enabled);
    return b;
}

QWidget* moreLine(const char* name, size_t shown, size_t all) {
    QLabel* l = plainLabel(tlCaption(nullptr, TLT("First %1 of %2. The workbook holds them all.")).arg(shown).arg(all),
                           deskFont(12.5), deskColors().muted);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// ---- Stock Runway -----------------------------------------------------------

StockRunwayScreen::StockRunwayScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("runwayScreen"));
    holder = setContentColumn();
}

void StockRunwayScreen::setPeriod(int periodDays) {
    // The chips in render offer these same four periods, so the two lists must change together.
    // Another value, including the 0 that a label without a number turns into, changes nothing and
    // starts no read.
    if (periodDays != 14 && periodDays != 30 && periodDays != 60 && periodDays != 90) return;
    days = periodDays;
    reload();
}

void StockRunwayScreen::load() {
    const TlSession& s = signedIn();
    // The period's sales are read on a worker; only the newest read may
    // replace the list.
    const QString path = s.db->path();
    // Copied here so that the worker's lambda holds plain values and neither the session nor this
    // screen; it opens a reader of its own from the path.
    const int64_t business = s.businessId;
    const QDate today = Clock::now().date();
    const int period = days;
    readOnWorker<std::vector<RunwayRow>>(
        runs, readRunning, read,
        [path, business, today, period] {
            const auto db = deskReadOnly(path);
            return loadRunway(*db, business, today, period);
        },
        [this](std::vector<RunwayRow> rows) { loaded = std::move(rows); });
}

void StockRunwayScreen::share() {
    // While a read runs, `days` may already name the new period and `loaded` still hold the old
    // one's rows, so no workbook is made. Checked here as well as on the button, since share can
    // be called directly.
    if (loaded.empty() || readRunning) return;
    tlShareExcel(TLT("Stock Runway"), runwayHeader(), runwayExport(loaded));
}

void StockRunwayScreen::render() {
    // No workbook of the list shown while another period is read.
    QToolButton* shareIt = shareButton("runwayShare", this, !loaded.empty() && !readRunning);
    connect(shareIt, &QToolButton::clicked, this, guarded([this] { share(); }));
    ListPage next = listPage(TLT("Stock Runway"), {shareIt});
    const QString word = tlCaption(this, QStringLiteral("days"));
    QStringList labels;
    for (int d : {14, 30, 60, 90}) labels << QString::number(d) + QLatin1Char(' ') + word;
    // The second argument marks the chosen chip and must be spelt exactly like its label, so both
    // are put together from the number, a space and the translated word.
    auto* chips = new DeskChips(labels, QString::number(days) + QLatin1Char(' ') + word, [this](const QString& label) {
        // Takes what stands before the first space: "30 days" gives 30, in whatever language the
        // word is.
        guard([&] { setPeriod(label.section(QLatin1Char(' '), 0, 0).toInt()); });
    });
    chips->setObjectName(QStringLiteral("runwayPeriod"));
    next.column->addWidget(chips);
    next.column->addWidget(toolNote(TLT("Based on sales in the period chosen. Medicines with no sales in "
                                                   "that period are in Insights under dead stock.")));
    // Asked before `loaded` is, because `loaded` is empty until the first answer too and would
    // pass for a period with no sales.
    if (!read) {
        auto* waiting = new TlEmpty(DeskIcon::search, tlCaption(this, TLT("Loading\u2026")));
        waiting->setObjectName(QStringLiteral("runwayLoading"));
        next.column->addWidget(waiting);
    } else if (loaded.empty()) {
        auto* empty = new TlEmpty(DeskIcon::hourglass, TLT("No sales in this period"));
        empty->setObjectName(QStringLiteral("runwayEmpty"));
        next.column->addWidget(empty);
    }
    const QString inStock = tlCaption(this, TLT("in stock"));
    const QString perDay = tlCaption(this, TLT("sold per day"));
    // Only the cards are capped; share passes on the whole of `loaded`.
    const size_t shown = std::min<size_t>(loaded.size(), kShownCards);
    std::vector<DeskCardItem> cards(shown);
    for (size_t i = 0; i < shown; ++i) {
        const RunwayRow& r = loaded[i];
        const QString band = runwayBand(r.daysLeft);
        DeskCardItem& card = cards[i];
        card.title = r.name;
        card.note = figure(r.stock) + QLatin1Char(' ') + inStock + QStringLiteral("  |  ") +
                    QString::number(r.perDay, 'f', 1) + QLatin1Char(' ') + perDay;
        // Part days are dropped, so 7.9 days show as "7d". The band comes from the unrounded
        // figure, so two cards with the same number can differ in colour.
        card.figure = QString::number(static_cast<qint64>(std::floor(r.daysLeft))) + QLatin1Char('d');
        card.figureColour = band == QLatin1String("red") ? hue::red : band == QLatin1String("amber") ? hue::amber : hue::green;
    }
    addCards(next.column, "runwayList", std::move(cards));
    if (shown < loaded.size()) next.column->addWidget(moreLine("runwayMore", shown, loaded.size()));
    deskSwapPage(holder, page, next.page);
}

// ---- Margin Check -----------------------------------------------------------

MarginCheckScreen::MarginCheckScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("marginScreen"));
    holder = setContentColumn();
}

void MarginCheckScreen::setThreshold(double percent) {
    // These thresholds are repeated as chips in render. One above 35 would also need
    // kMarginReadBelow raised, since batches from there up are not among the candidates. Exact
    // comparison works here because doubles hold small whole numbers exactly.
    if (percent != 10 && percent != 15 && percent != 25 && percent != 35) return;
    limit = percent;
    render(); // what was read, filtered again
}

void MarginCheckScreen::load() {
    const TlSession& s = signedIn();
    // Only the newest read may replace the list.
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    // The threshold is not passed: the read brings the candidates for each choice and listed
    // filters them afterwards, so an answer fits whichever threshold is chosen by the time it
    // lands.
    readOnWorker<MarginData>(
        runs, readRunning, read,
        [path, business] {
            const auto db = deskReadOnly(path);
            return loadMargins(*db, business);
        },
        [this](MarginData data) { loaded = std::move(data); });
}

void MarginCheckScreen::share() {
    // Filtered afresh, so the workbook follows the threshold now chosen and also holds the rows
    // past the cards' cap.
    const auto rows = listed();
    if (rows.empty()) return;
    tlShareExcel(TLT("Margin Check"), marginHeader(), marginExport(rows));
}

void MarginCheckScreen::render() {
    const std::vector<MarginBatch> rows = listed();
    QToolButton* shareIt = shareButton("marginShare", this, !rows.empty());
    connect(shareIt, &QToolButton::clicked, this, guarded([this] { share(); }));
    ListPage next = listPage(TLT("Margin Check"), {shareIt});
    QStringList labels;
    for (int t : {10, 15, 25, 35}) labels << QStringLiteral("< %1%").arg(t);
    // A limit of 15.0 is printed by arg as "15", giving "< 15%", the same text as the chip's
    // label. The callback cuts the first two characters and the last one off again to get the
    // number back.
    auto* chips = new DeskChips(labels, QStringLiteral("< %1%").arg(limit), [this](const QString& label) {
        guard([&] { setThreshold(label.mid(2).chopped(1).toDouble()); });
    });
    chips->setObjectName(QStringLiteral("marginThreshold"));
    next.column->addWidget(chips);
    // This count does not depend on the threshold. It is 0 before the first answer, so the box
    // cannot show too early.
    if (loaded.withoutPrice > 0) {
        QLabel* missing = plainLabel(QString::number(loaded.withoutPrice) + QLatin1Char(' ') +
                                         tlCaption(this, TLT("batches in stock have no selling price yet.")),
                                     deskFont(13.5, 700), hue::red);
        missing->setWordWrap(true);
        auto* box = new TlCard(missing);
        box->setObjectName(QStringLiteral("marginNoPrice"));
        next.column->addWidget(box);
    }
    if (!read) {
        auto* waiting = new TlEmpty(DeskIcon::search, tlCaption(this, TLT("Loading\u2026")));
        waiting->setObjectName(QStringLiteral("marginLoading"));
        next.column->addWidget(waiting);
    } else if (rows.empty()) {
        auto* empty = new TlEmpty(DeskIcon::check, TLT("No batch below this margin"));
        empty->setObjectName(QStringLiteral("marginEmpty"));
        next.column->addWidget(empty);
    }
    const QString batchWord = tlCaption(this, QStringLiteral("Batch"));
    const size_t shown = std::min<size_t>(rows.size(), kShownCards);
    std::vector<DeskCardItem> cards(shown);
    for (size_t i = 0; i < shown; ++i) {
        const MarginBatch& b = rows[i];
        DeskCardItem& card = cards[i];
        card.title = b.name;
        card.note = batchWord + QLatin1Char(' ') + (b.batch.isEmpty() ? QStringLiteral("-") : b.batch) +
                    QStringLiteral("  |  ") + kes(asNum(b.cost)) + QStringLiteral(" > ") + kes(asNum(b.price));
        card.figure = QString::number(b.margin, 'f', 1) + QLatin1Char('%');
        // At a price of 100, a cost of 90 is a margin of 10.0% and amber; a cost of 100 or 110
        // gives 0.0% or -10.0% and red, as the sale earns nothing or loses.
        card.figureColour = b.margin > 0 ? hue::amber : hue::red;
    }
    addCards(next.column, "marginList", std::move(cards));
    if (shown < rows.size()) next.column->addWidget(moreLine("marginMore", shown, rows.size()));
    deskSwapPage(holder, page, next.page);
}

} // namespace tillora
