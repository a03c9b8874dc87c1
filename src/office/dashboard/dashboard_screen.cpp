#include "office/dashboard/dashboard_screen.h"
#include "desk/kit/ui.h"

#include "desk/navigation/nav.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// A line text of a short list: a column of the row as it is.
using RowText = std::function<QString(const Json&)>;
RowText column(const char* key) {
    return [key](const Json& r) { return dashboardText(r, key); };
}

// Lays the tiles out four to a row, each 3.3 times as wide as high (never
// below what a tile needs). The grid fixes its own height from its width, so
// the scrolling page around it makes room for every row.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(heightAt(1000));
    }
    void add(QWidget* tile) {
        tile->setParent(this);
        tiles.push_back(tile);
        setFixedHeight(heightAt(std::max(width(), 400)));
    }
    int heightAt(int width) const {
        const int rows = (static_cast<int>(tiles.size()) + kColumns - 1) / kColumns;
        return std::max(1, rows * tileHeight(width) + std::max(0, rows - 1) * kGap);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int w = width();
        const double cell = (w - (kColumns - 1) * kGap) / static_cast<double>(kColumns);
        const int h = tileHeight(w);
        for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
            const int col = i % kColumns;
            const int row = i / kColumns;
            const int x = static_cast<int>(std::lround(col * (cell + kGap)));
            const int right = static_cast<int>(std::lround(col * (cell + kGap) + cell));
            tiles[static_cast<size_t>(i)]->setGeometry(x, row * (h + kGap), right - x, h);
        }
        if (height() != heightAt(w)) setFixedHeight(heightAt(w)); // lays the page out again once
    }

private:
    static constexpr int kColumns = 4;
    static constexpr int kGap = 12;
    int tileHeight(int width) const {
        const double cell = (width - (kColumns - 1) * kGap) / static_cast<double>(kColumns);
        int least = 84;
        for (const QWidget* tile : tiles) {
            least = std::max({least, tile->minimumHeight(), tile->minimumSizeHint().height()});
        }
        return std::max(least, static_cast<int>(std::lround(cell / 3.3)));
    }
    std::vector<QWidget*> tiles;
};

// The greeting with the quick actions beside it; on a window too narrow for
// both on one line the actions go under the greeting, so the page never
// grows wider than the window.
class Banner : public QWidget {
public:
    Banner() {
        box = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        words = new QWidget(this);
        actions = new QWidget(this);
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        box->addWidget(words, 1);
        box->addWidget(actions, 0, Qt::AlignVCenter);
    }
    QWidget* wordsPart() const { return words; }
    QHBoxLayout* actionRow() const { return static_cast<QHBoxLayout*>(actions->layout()); }

    QSize minimumSizeHint() const override {
        return {std::max(words->minimumSizeHint().width(), actions->sizeHint().width()), QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const bool wide = width() >= words->sizeHint().width() + box->spacing() + actions->sizeHint().width();
        const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box->direction() == direction) return;
        box->setDirection(direction);
        box->setAlignment(actions, wide ? Qt::AlignVCenter : Qt::AlignLeft);
        box->setSpacing(wide ? 8 : 12);
    }

private:
    QBoxLayout* box;
    QWidget* words;
    QWidget* actions;
};

// A tile's label on up to two lines: a quarter of the page at 1180 leaves
// room for about twenty letters, too few for "Expired batches in stock" and
// most Swahili labels. Every tile keeps the room of both lines, the label
// resting on its figure, so the figures of a row stay level whichever
// labels wrap.
void twoLineLabel(Kpi* tile) {
    auto* one = tile->findChild<ElidedLabel*>(QStringLiteral("kpiLabel"));
    if (!one || !tile->layout()) return;
    auto* two = new ElidedLabel(one->text(), 2, tile);
    two->setObjectName(QStringLiteral("kpiLabel"));
    two->setWholeTextTip(true);
    deskMuted().applyTo(two);
    two->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    two->setFixedHeight(2 * QFontMetrics(two->font()).height());
    if (QLayoutItem* gone = tile->layout()->replaceWidget(one, two)) {
        delete gone;
        delete one;
    } else {
        delete two;
    }
}

QPushButton* button(const QString& label, DeskIcon icon, const QColor& iconColour, const char* kind = nullptr) {
    auto* b = new QPushButton(label);
    b->setIcon(deskIcon(icon, iconColour, 18));
    if (kind) b->setProperty("kind", kind);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace


// ---- the page ----

DashboardScreen::DashboardScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("dashboardScreen"));
    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(scroll);
}

bool DashboardScreen::owner() const { return deskMayViewProfit(); }

void DashboardScreen::load() {
    const TlSession* session = &signedIn();
    // Every committed write reloads the page, and its figures read a month
    // of sales and every batch: on a worker, with the values copied here.
    // Until the new figures land the page keeps showing the last ones.
    const int64_t business = session->businessId;
    const QDateTime now = Clock::now();
    loadOnWorker<DashboardData>([business, now](Db& db) { return readDashboard(db, business, now); },
                                [this](DashboardData read) {
                                    state = std::move(read);
                                    // The backup lines are this computer's settings, not the database's.
                                    readDashboardUpkeep(state);
                                });
}

void DashboardScreen::render() {
    const int at = scroll->verticalScrollBar()->value();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(16);
    column->addWidget(buildBanner());
    // A failed automatic backup shows even on a day that had a good one: the
    // next one (at close, say) will fail the same way until it is mended.
    const auto title = backupReminderTitle(state.lastBackup, Clock::now().date());
    const auto failure = backupFailureLine(state.backupError);
    if (title || failure) column->addWidget(buildBackupCard(title ? *title : tlCaption(this, TLT("Last backup: %1")).arg(*state.lastBackup)));
    column->addWidget(buildTiles());
    column->addWidget(buildChartRow());
    column->addWidget(buildLists());
    column->addStretch(1);
    delete scroll->takeWidget();
    scroll->setWidget(content);
    scroll->verticalScrollBar()->setValue(at);
}

QWidget* DashboardScreen::buildBanner() {
    const DeskColors& c = deskColors();
    auto* banner = new Banner();
    QHBoxLayout* row = banner->actionRow();

    const QDateTime now = Clock::now();
    const auto& session = DeskState::instance().session();
    auto* words = new QVBoxLayout(banner->wordsPart());
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(2);
    const DeskTextStyle big = deskTitle(24);
    QLabel* greeting = plainLabel(dashboardGreeting(now.time(), session ? session->userName : QString()), big.font,
                                  big.color, banner);
    greeting->setObjectName(QStringLiteral("dashboardGreeting"));
    words->addWidget(greeting);
    const DeskTextStyle muted = deskMuted();
    QLabel* dateLine = plainLabel(dashboardDateLine(now.date(), state), muted.font, muted.color, banner);
    dateLine->setObjectName(QStringLiteral("dashboardDateLine"));
    words->addWidget(dateLine);

    const struct {
        const char* label;
        DeskIcon icon;
        const char* module;
    } actions[] = {{QT_TRID_NOOP("New sale"), DeskIcon::till, "pos"},
                   {QT_TRID_NOOP("Receive stock"), DeskIcon::truck, "purchase"},
                   {QT_TRID_NOOP("Reorder"), DeskIcon::cart, "smartreorder"},
                   {QT_TRID_NOOP("Day end"), DeskIcon::clock, "dayend"}};
    // Only what the account may open: a button that answers with a refusal
    // is not offered.
    const DeskNav& nav = DeskNav::instance();
    for (const auto& a : actions) {
        if (!nav.mayOpen(QLatin1String(a.module))) continue;
        QPushButton* b = button(tlCaption(this, QLatin1String(a.label)), a.icon, c.accent);
        nav.wire(b, QLatin1String(a.module));
        row->addWidget(b);
    }
    if (nav.mayOpen(QStringLiteral("medicines"))) {
        QPushButton* add = button(tlCaption(this, TLT("New medicine")), DeskIcon::plus, Qt::white, "filled");
        add->setObjectName(QStringLiteral("dashboardNewMedicine"));
        nav.wire(add, QStringLiteral("medicines"), {{QStringLiteral("action"), QStringLiteral("new")}});
        row->addWidget(add);
    }
    return banner;
}

QWidget* DashboardScreen::buildBackupCard(const QString& title) {
    const DeskColors& c = deskColors();
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("dashboardBackupCard"));
    card->setStyleSheet(QStringLiteral("QFrame#dashboardBackupCard { background: %1; border: 1px solid %2; "
                                       "border-radius: 12px; }")
                            .arg(css(withAlpha(hue::amber, 0.10)), css(withAlpha(hue::amber, 0.45))));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setPixmap(deskIconPixmap(DeskIcon::backup, hue::amber, 26));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout();
    words->setSpacing(2);
    const DeskTextStyle t = deskTitle(14.5);
    QLabel* head = plainLabel(tlCaption(this, title), t.font, t.color, card);
    head->setObjectName(QStringLiteral("dashboardBackupTitle"));
    words->addWidget(head);
    QLabel* body = plainLabel(tlCaption(this, TLT("Tillora backs up automatically every day and when you close it. "
                                                             "Choose a USB drive or a OneDrive or Google Drive folder in Backup.")),
                              deskFont(12.5), c.muted, card);
    body->setWordWrap(true);
    words->addWidget(body);
    if (const auto failure = backupFailureLine(state.backupError)) {
        QLabel* why = plainLabel(*failure, deskFont(12.5, 600), hue::red, card);
        why->setObjectName(QStringLiteral("dashboardBackupError"));
        why->setWordWrap(true);
        words->addWidget(why);
    }
    row->addLayout(words, 1);
    auto* setUp = new QPushButton(tlCaption(this, TLT("Set up backup")), card);
    setUp->setProperty("kind", "text");
    setUp->setCursor(Qt::PointingHandCursor);
    DeskNav::instance().wire(setUp, QStringLiteral("backup"));
    row->addWidget(setUp, 0, Qt::AlignVCenter);
    return card;
}

QWidget* DashboardScreen::buildTiles() {
    auto* grid = new TileGrid(nullptr);
    grid->setObjectName(QStringLiteral("dashboardTiles"));
    for (const DashboardTile& t : dashboardTiles(state, owner())) {
        std::function<void()> tap;
        if (!t.opens.isEmpty()) tap = DeskNav::instance().opener(t.opens);
        auto* tile = new Kpi(t.label, t.value, deskIcon(t.icon, t.color, 22), t.color, t.sub, std::move(tap));
        twoLineLabel(tile);
        // A tile of a module not in this build is a plain figure that says so.
        if (!t.opens.isEmpty() && !tile->tappable()) tile->setToolTip(tlCaption(tile, kNotInThisVersion));
        grid->add(tile);
    }
    return grid;
}

QWidget* DashboardScreen::legend(const QColor& color, const QString& label) {
    auto* item = new QWidget();
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* square = new QFrame(item);
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px; border: none;").arg(css(color)));
    row->addWidget(square, 0, Qt::AlignVCenter);
    row->addWidget(plainLabel(tlCaption(item, label), deskFont(11.5), deskColors().muted, item), 0, Qt::AlignVCenter);
    return item;
}

QWidget* DashboardScreen::buildChartRow() {
    auto* rowWidget = new QWidget();
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    const bool seeProfit = owner();
    auto* chart = new DashboardChart();
    chart->setSeries(state.series, seeProfit);
    QWidget* key = nullptr;
    if (seeProfit) {
        key = new QWidget();
        key->setObjectName(QStringLiteral("dashboardLegend"));
        auto* keys = new QHBoxLayout(key);
        keys->setContentsMargins(0, 0, 0, 0);
        keys->setSpacing(14);
        keys->addWidget(legend(hue::brandBlue, TLT("Sales")));
        keys->addWidget(legend(hue::green, TLT("Profit")));
    }
    row->addWidget(new DeskPanel(chart, TLT("Sales, last 30 days"), key), 3, Qt::AlignTop);
    const RowText amount = [](const Json& r) { return kes(asNum(r.value("amount", Json()))); };
    const RowText sold = [this](const Json& r) { return tlCaption(this, QStringLiteral("%1 sold")).arg(qty(r.value("q", Json()))); };
    row->addWidget(list(TLT("Best sellers this month"), DeskIcon::star, state.bestSellers,
                        column("productName"), amount, sold, {}, false, 250),
                   2, Qt::AlignTop);
    return rowWidget;
}

QWidget* DashboardScreen::buildLists() {
    auto* rowWidget = new QWidget();
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    const RowText stock = [](const Json& r) { return qty(r.value("stock", Json())); };
    const RowText level = [this](const Json& r) {
        return tlCaption(this, QStringLiteral("Reorder at %1")).arg(qty(r.value("alert_qty", Json())));
    };
    row->addWidget(list(TLT("Low stock"), DeskIcon::warning, state.lowStock, column("productName"), stock,
                        level, QStringLiteral("reorder"), true),
                   1, Qt::AlignTop);

    const RowText expires = [](const Json& r) { return dayOf(r.value("expire_date", Json())); };
    const RowText batch = [this](const Json& r) {
        const QString no = dashboardText(r, "batch_no");
        return tlCaption(this, TLT("Batch %1 \u00B7 %2 left"))
            .arg(no.isEmpty() ? QStringLiteral("\u2014") : no, qty(r.value("productStock", Json())));
    };
    row->addWidget(list(TLT("Expiring in 90 days"), DeskIcon::hourglass, state.expiring,
                        column("productName"), expires, batch, QStringLiteral("expiry"), true),
                   1, Qt::AlignTop);

    // Without a phone the line shows the medicine alone, with no dangling separator.
    const RowText due = [](const Json& r) { return dayOf(r.value("next_due", Json())); };
    const RowText medicine = [](const Json& r) {
        const QString phone = dashboardText(r, "phone");
        return dashboardText(r, "medicine") + (phone.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + phone);
    };
    row->addWidget(list(TLT("Refills due"), DeskIcon::repeat, state.refills, column("patient_name"), due,
                        medicine, QStringLiteral("refills")),
                   1, Qt::AlignTop);

    const RowText invoice = [this](const Json& r) {
        const QString customer = dashboardText(r, "customer");
        return dashboardText(r, "invoiceNumber") + QStringLiteral(" \u00B7 ") +
               (customer.isEmpty() ? tlCaption(this, TLT("Walk-in")) : customer);
    };
    const RowText total = [](const Json& r) { return money(r.value("totalAmount", Json())); };
    const RowText when = [](const Json& r) { return dayTimeOf(r.value("saleDate", Json())); };
    row->addWidget(list(TLT("Recent sales"), DeskIcon::receipt, state.recent, invoice, total, when,
                        QStringLiteral("sales")),
                   1, Qt::AlignTop);
    return rowWidget;
}

QWidget* DashboardScreen::list(const QString& title, DeskIcon icon, const std::vector<Json>& rows,
                               const std::function<QString(const Json&)>& titleOf,
                               const std::function<QString(const Json&)>& trailingOf,
                               const std::function<QString(const Json&)>& subtitleOf, const QString& opens,
                               bool danger, int height) {
    const DeskColors& c = deskColors();
    QWidget* headEnd = nullptr;
    if (!opens.isEmpty()) {
        auto* open = new QPushButton(tlCaption(this, TLT("Open")));
        open->setObjectName(QStringLiteral("dashboardListOpen"));
        open->setProperty("kind", "text");
        open->setCursor(Qt::PointingHandCursor);
        DeskNav::instance().wire(open, opens);
        headEnd = open;
    } else {
        auto* mark = new QLabel();
        mark->setPixmap(deskIconPixmap(icon, c.muted, 18));
        headEnd = mark;
    }

    auto* body = new QWidget();
    body->setFixedHeight(height);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    if (rows.empty()) {
        QLabel* none = plainLabel(tlCaption(this, TLT("Nothing here. Good!")), deskFont(13, 500), hue::green, body);
        none->setObjectName(QStringLiteral("dashboardListEmpty"));
        none->setAlignment(Qt::AlignCenter);
        lines->addWidget(none, 1);
    } else {
        for (const Json& r : rows) {
            auto* line = new QHBoxLayout();
            line->setSpacing(10);
            auto* words = new QVBoxLayout();
            words->setSpacing(0);
            auto* head = new ElidedLabel(titleOf(r), 1, body);
            head->setObjectName(QStringLiteral("dashboardRowTitle"));
            head->setFont(poppins(600, 13));
            setTextColor(head, c.ink);
            words->addWidget(head);
            auto* sub = new ElidedLabel(subtitleOf(r), 1, body);
            sub->setObjectName(QStringLiteral("dashboardRowSubtitle"));
            sub->setFont(deskFont(11.5));
            setTextColor(sub, c.muted);
            words->addWidget(sub);
            line->addLayout(words, 1);
            QLabel* trailing = plainLabel(trailingOf(r), poppins(700, 13), danger ? hue::red : c.ink, body);
            trailing->setObjectName(QStringLiteral("dashboardRowTrailing"));
            line->addWidget(trailing, 0, Qt::AlignVCenter);
            lines->addLayout(line);
        }
        lines->addStretch(1);
    }
    auto* panel = new DeskPanel(body, title, headEnd);
    panel->setObjectName(QStringLiteral("dashboardList"));
    return panel;
}

} // namespace tillora
