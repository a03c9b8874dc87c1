/*
 * Fills one scrolling page from one set of figures. Data goes one way: load() has a worker read
 * the figures into `state`, and render() puts that state on the page. render() compares frameKey()
 * with the key the page was built for: an unchanged key means fillPage() sets new texts on the
 * widgets already there, a changed one means buildPage() makes a new page that is filled before it
 * replaces the old. The build methods therefore store the pointers that the fill methods use, and
 * must have run first. The tiles and the backup card have a check of their own and can be replaced
 * while the rest of the page stays.
 */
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
// Keeps the pointer, not a copy of the key, so the key must live as long as the list that uses it.
// String literals, as passed below, do.
RowText column(const char* key) {
    return [key](const Json& r) { return dashboardText(r, key); };
}

// Lays the tiles out four to a row, each 3.3 times as wide as high (never
// below what a tile needs). The grid fixes its own height from its width, so
// the scrolling page around it makes room for every row.
class TileGrid : public QWidget {
public:
    // With no tiles yet heightAt() gives 1 whatever the width, so the 1000 here decides nothing;
    // add() sets a real height with the first tile.
    explicit TileGrid(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(heightAt(1000));
    }
    // The grid becomes the tile's parent and so its owner; the vector only keeps the order, which
    // decides the place. Until the page is laid out the width is not the final one, so the height
    // set here is an estimate for at least 400 pixels, and resizeEvent() corrects it.
    void add(QWidget* tile) {
        tile->setParent(this);
        tiles.push_back(tile);
        setFixedHeight(heightAt(std::max(width(), 400)));
    }
    // Sized again for texts that changed in place (a second line that now
    // wraps).
    void refit() {
        // New texts may leave the grid's size as it was, and then Qt sends no resize event. The
        // event is therefore made by hand, with the same old and new size, so that the tiles are
        // placed again in any case.
        setFixedHeight(heightAt(std::max(width(), 400)));
        QResizeEvent again(size(), size());
        resizeEvent(&again);
    }
    // Rounds the number of rows up and counts a gap only between rows. With 8 tiles and a width of
    // 1180 there are (8 + 3) / 4 = 2 rows; a tile height of 87 gives 2 * 87 + 12 = 186. The lower
    // limit of 1 keeps an empty grid from a height of 0.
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
            // Both edges are rounded from the exact position, not the width once for all, so
            // rounding errors do not add up and the last column ends exactly at the grid's edge.
            // At a width of 1001 a cell is 241.25: the first tile runs from 0 to 241, the second
            // from 253 to 495, the fourth from 760 to 1001.
            const int x = static_cast<int>(std::lround(col * (cell + kGap)));
            const int right = static_cast<int>(std::lround(col * (cell + kGap) + cell));
            tiles[static_cast<size_t>(i)]->setGeometry(x, row * (h + kGap), right - x, h);
        }
        if (height() != heightAt(w)) setFixedHeight(heightAt(w)); // lays the page out again once
    }

private:
    static constexpr int kColumns = 4;
    static constexpr int kGap = 12;
    // One height for all tiles, so that the rows stay even: the tallest need of any tile, at least
    // 84, or the cell's width divided by 3.3 if that is more. At a width of 1180 a cell is (1180 -
    // 36) / 4 = 286 wide and asks for 87; at 1000 it is 241 wide and asks for 73, so the 84 holds.
    // The cell is cut to whole pixels when a tile's wrapped height is asked, which is the
    // narrowest that resizeEvent() makes a tile, so the text is not measured too wide.
    int tileHeight(int width) const {
        const double cell = (width - (kColumns - 1) * kGap) / static_cast<double>(kColumns);
        int least = 84;
        for (const QWidget* tile : tiles) {
            least = std::max({least, tile->minimumHeight(), tile->minimumSizeHint().height()});
            // A second line wrapped at the tile's width ("We owe suppliers"
            // above its sum) makes the row of tiles taller.
            if (tile->hasHeightForWidth()) least = std::max(least, tile->heightForWidth(static_cast<int>(cell)));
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
    // The words take all spare width through their stretch of 1, while the actions keep the width
    // they ask for. Both parts start without content: buildBanner() puts a layout into the words
    // part and buttons into the action row.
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

    // Reports the width of the wider part, not of both side by side. Otherwise the row layout
    // would ask for the sum as its minimum, and the banner could not become narrow enough for
    // resizeEvent() to stack the parts.
    QSize minimumSizeHint() const override {
        return {std::max(words->minimumSizeHint().width(), actions->sizeHint().width()), QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The spacing in use counts here, and it is 8 in a row but 12 when stacked. With words of
        // 300 and actions of 500, the row holds down to 808 pixels and comes back only at 812, so
        // a window dragged around the limit does not flip at each pixel.
        const bool wide = width() >= words->sizeHint().width() + box->spacing() + actions->sizeHint().width();
        const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Leaves the layout alone unless the direction really changes, as changing it asks for
        // another layout pass on each resize.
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
    // Looks the label up by its object name, and the new label takes the same name, so later
    // lookups still find one. A tile without such a label or without a layout stays as it is.
    auto* one = tile->findChild<ElidedLabel*>(QStringLiteral("kpiLabel"));
    if (!one || !tile->layout()) return;
    auto* two = new ElidedLabel(one->text(), 2, tile);
    two->setObjectName(QStringLiteral("kpiLabel"));
    two->setWholeTextTip(true);
    deskMuted().applyTo(two);
    two->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Must come after the style is applied, since the height is measured with the label's font at
    // that moment.
    two->setFixedHeight(2 * QFontMetrics(two->font()).height());
    // replaceWidget() hands back the old layout item, which is then the caller's to delete, and
    // does not delete the old label. When it finds no such label in the layout it returns null;
    // the new label is dropped then and the tile keeps the one it had.
    if (QLayoutItem* gone = tile->layout()->replaceWidget(one, two)) {
        delete gone;
        delete one;
    } else {
        delete two;
    }
}

// The button has no parent yet: adding it to a layout that sits on a widget gives it one. Without
// a `kind` the property stays unset.
QPushButton* button(const QString& label, DeskIcon icon, const QColor& iconColour, const char* kind = nullptr) {
    auto* b = new QPushButton(label);
    b->setIcon(deskIcon(icon, iconColour, 18));
    if (kind) b->setProperty("kind", kind);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// What a tile is built with beyond its figures: its label, colour, module
// and whether it has a second line.
QString tileFrameOf(const DashboardTile& t) {
    return QStringList{t.label, t.color.name(), t.opens, t.sub.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")}
        .join(QLatin1Char('|'));
}

} // namespace


// ---- the page ----

DashboardScreen::DashboardScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("dashboardScreen"));
    scroll = new QScrollArea(this);
    // The page takes the width of the window and scrolls only up and down. The tile grid relies on
    // this, as it works out its height from the width it is given.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(scroll);
}

// Despite the name this asks for the right to see profit, not for a role. The tiles, the chart and
// its legend all go by this one answer, which is also part of frameKey().
bool DashboardScreen::owner() const { return deskMayViewProfit(); }

void DashboardScreen::load() {
    const TlSession* session = &signedIn();
    // Every committed write reloads the page, and its figures read a month
    // of sales and every batch: on a worker, with the values copied here.
    // Until the new figures land the page keeps showing the last ones.
    const int64_t business = session->businessId;
    // Taken once, so that the whole read works with a single moment even if midnight passes
    // meanwhile.
    const QDateTime now = Clock::now();
    loadOnWorker<DashboardData>([business, now](Db& db) { return readDashboard(db, business, now); },
                                [this](DashboardData read) {
                                    // The move replaces the whole state, so the backup lines have
                                    // to be read after it; read before, they would be overwritten.
                                    state = std::move(read);
                                    // The backup lines are this computer's settings, not the database's.
                                    readDashboardUpkeep(state);
                                });
}

QString DashboardScreen::frameKey() const {
    // The quick actions follow the account's rights, the tiles and the chart
    // its right to see profit, every text the theme and language.
    const auto& session = DeskState::instance().session();
    // For example, theme tick 3 and user 7 with the role "Staff", no right to profit and access to
    // pos and dayend only, give "3|7|Staff|0|10010". Without a session the user is 0 and the role
    // empty, so signing in or out changes the key too.
    QString key = QStringLiteral("%1|%2|%3|%4|").arg(DeskState::instance().themeTick())
                      .arg(session ? session->userId : 0)
                      .arg(session ? session->role : QString())
                      .arg(owner() ? 1 : 0);
    const DeskNav& nav = DeskNav::instance();
    // These are the modules buildBanner() asks about. A button for another module needs its id
    // here as well, or a change of that right would leave the button as it was until something
    // else rebuilds the page.
    for (const char* module : {"pos", "purchase", "smartreorder", "dayend", "medicines"}) {
        key += nav.mayOpen(QLatin1String(module)) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return key;
}

void DashboardScreen::render() {
    const QString key = frameKey();
    if (page && key == builtFor) {
        fillPage();
        return;
    }
    // Read before the page is exchanged, because taking the widget out loses the scroll position.
    const int at = scroll->verticalScrollBar()->value();
    builtFor = key;
    buildPage();
    fillPage();
    // The new page is complete before the old one goes, and by now the member pointers refer to
    // the new widgets. takeWidget() gives the old page to the caller, so it is deleted here with
    // everything on it; on the first build it returns null, which delete accepts.
    delete scroll->takeWidget();
    scroll->setWidget(page);
    scroll->verticalScrollBar()->setValue(at);
}

void DashboardScreen::buildPage() {
    page = new QWidget();
    page->setObjectName(QStringLiteral("dashboardContent"));
    pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(22, 18, 22, 22);
    pageColumn->setSpacing(16);
    pageColumn->addWidget(buildBanner());
    // The old card belongs to the old page and goes with it, so the pointer is only forgotten.
    // Clearing the shown text as well makes fillBackupCard() build the card again for the new
    // page; with the old text kept it would find nothing changed and leave the card out.
    backupCard = nullptr;
    backupShown.clear();
    tileGrid = buildTiles();
    pageColumn->addWidget(tileGrid);
    pageColumn->addWidget(buildChartRow());
    pageColumn->addWidget(buildLists());
    pageColumn->addStretch(1);
}

void DashboardScreen::fillPage() {
    const QDateTime now = Clock::now();
    const auto& session = DeskState::instance().session();
    // Set on each reload, so the greeting follows the hour and the date line the day while the
    // page stays open.
    greeting->setText(dashboardGreeting(now.time(), session ? session->userName : QString()));
    dateLine->setText(dashboardDateLine(now.date(), state));
    fillBackupCard();
    fillTiles();
    chart->setSeries(state.series, owner());
    fillList(bestSellers, state.bestSellers);
    fillList(lowStock, state.lowStock);
    fillList(expiring, state.expiring);
    fillList(refills, state.refills);
    fillList(recent, state.recent);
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
    greeting = plainLabel(dashboardGreeting(now.time(), session ? session->userName : QString()), big.font, big.color,
                          banner);
    greeting->setObjectName(QStringLiteral("dashboardGreeting"));
    words->addWidget(greeting);
    const DeskTextStyle muted = deskMuted();
    dateLine = plainLabel(dashboardDateLine(now.date(), state), muted.font, muted.color, banner);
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
        // The test is made only while building. The same answers are in frameKey(), so a change of
        // rights leads to a new banner.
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
    // The rule names the card by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would draw the border and background around each label on the card as well.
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
    // The error line is there only when the last automatic backup left an error. It stands below
    // the general advice, so a card can show both.
    if (const auto failure = backupFailureLine(state.backupError)) {
        QLabel* why = plainLabel(tlCaption(this, *failure), deskFont(12.5, 600), hue::red, card);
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

void DashboardScreen::fillBackupCard() {
    // A failed automatic backup shows even on a day that had a good one: the
    // next one (at close, say) will fail the same way until it is mended.
    const auto title = backupReminderTitle(state.lastBackup, Clock::now().date());
    const auto failure = backupFailureLine(state.backupError);
    // Three cases: a reminder is due and gives the title; today's backup is there but an error is
    // too, and the title tells the last backup; neither, and `shown` is empty. Title and error are
    // joined so that a change in either one is noticed.
    const QString titleText = title ? *title : tlCaption(this, TLT("Last backup: %1")).arg(state.lastBackup.value_or(QString()));
    const QString shown = title || failure ? QStringList{titleText, tlCaption(this, failure.value_or(QString()))}.join(QLatin1Char('\n'))
                                           : QString();
    // After a new page `backupShown` is empty, which equals an empty `shown`, so nothing is built
    // when there is nothing to say.
    if (shown == backupShown) return;
    // The reminder changes with this computer's backups, seldom: built anew.
    delete backupCard;
    backupCard = nullptr;
    backupShown = shown;
    if (shown.isEmpty()) return;
    backupCard = buildBackupCard(titleText);
    // Position 1 is right under the banner, which is at 0, and above the tiles. Deleting the old
    // card has already taken it out of the column, so the positions hold.
    pageColumn->insertWidget(1, backupCard);
}

QWidget* DashboardScreen::buildTiles() {
    auto* grid = new TileGrid(nullptr);
    grid->setObjectName(QStringLiteral("dashboardTiles"));
    // Both lists describe the grid being built and start empty. The old grid's tiles are still
    // alive at this moment; whoever replaces the grid deletes them with it.
    tiles.clear();
    tileFrame.clear();
    for (const DashboardTile& t : dashboardTiles(state, owner())) {
        tileFrame << tileFrameOf(t);
        std::function<void()> tap;
        // A tile that names no module gets no tap action. For an account without the right to
        // profit these are "This month" and "Low stock".
        if (!t.opens.isEmpty()) tap = DeskNav::instance().opener(t.opens);
        auto* tile = new Kpi(t.label, t.value, deskIcon(t.icon, t.color, 22), t.color, t.sub, std::move(tap));
        twoLineLabel(tile);
        // A tile of a module not in this build is a plain figure that says so.
        if (!t.opens.isEmpty() && !tile->tappable()) tile->setToolTip(tlCaption(tile, kNotInThisVersion));
        grid->add(tile);
        tiles.push_back(tile);
    }
    return grid;
}

void DashboardScreen::fillTiles() {
    const std::vector<DashboardTile> now = dashboardTiles(state, owner());
    QStringList frame;
    for (const DashboardTile& t : now) frame << tileFrameOf(t);
    if (frame != tileFrame) {
        // A tile changed its colour (expired batches came or went): the grid
        // is built anew, the rest of the page stays.
        QWidget* grid = buildTiles();
        // Two things have to go: the layout item that replaceWidget() returns and the old grid
        // itself, which takes its tiles along. The new tiles already carry the current figures, so
        // there is nothing left to fill.
        delete pageColumn->replaceWidget(tileGrid, grid);
        delete tileGrid;
        tileGrid = grid;
        return;
    }
    // Equal frames mean the same number of tiles in the same order, so one index fits both lists.
    // A tile without a second line has no label to find and is passed over.
    for (size_t i = 0; i < now.size(); ++i) {
        tiles[i]->setValue(now[i].value);
        if (auto* sub = tiles[i]->findChild<ElidedLabel*>(QStringLiteral("kpiSub"))) sub->setText(tlCaption(tiles[i], now[i].sub));
    }
    // The cast holds because buildTiles() is the only source of `tileGrid`. A longer second line
    // may wrap now, so the grid is measured again after all texts are set.
    static_cast<TileGrid*>(tileGrid)->refit();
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
    chart = new DashboardChart();
    chart->setSeries(state.series, seeProfit);
    QWidget* key = nullptr;
    // Without the right to profit the panel gets no legend, as there is only one series to tell
    // apart.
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
    // Names no module, so the panel's head shows the star in place of an "Open" button. The
    // stretches of 3 and 2 give the chart about three fifths of the width.
    row->addWidget(list(bestSellers, TLT("Best sellers this month"), DeskIcon::star,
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
    // The `true` marks the list as a warning: its right-hand figures are drawn in red. Of the four
    // lists here, this one and the expiring batches have it. All four share the width equally.
    row->addWidget(list(lowStock, TLT("Low stock"), DeskIcon::warning, column("productName"), stock,
                        level, QStringLiteral("reorder"), true),
                   1, Qt::AlignTop);

    const RowText expires = [](const Json& r) { return dayOf(r.value("expire_date", Json())); };
    const RowText batch = [this](const Json& r) {
        const QString no = dashboardText(r, "batch_no");
        return tlCaption(this, TLT("Batch %1 \u00B7 %2 left"))
            .arg(no.isEmpty() ? QStringLiteral("\u2014") : no, qty(r.value("productStock", Json())));
    };
    row->addWidget(list(expiring, TLT("Expiring in 90 days"), DeskIcon::hourglass,
                        column("productName"), expires, batch, QStringLiteral("expiry"), true),
                   1, Qt::AlignTop);

    // Without a phone the line shows the medicine alone, with no dangling separator.
    const RowText due = [](const Json& r) { return dayOf(r.value("next_due", Json())); };
    const RowText medicine = [](const Json& r) {
        const QString phone = dashboardText(r, "phone");
        return dashboardText(r, "medicine") + (phone.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + phone);
    };
    row->addWidget(list(refills, TLT("Refills due"), DeskIcon::repeat, column("patient_name"), due,
                        medicine, QStringLiteral("refills")),
                   1, Qt::AlignTop);

    const RowText invoice = [this](const Json& r) {
        const QString customer = dashboardText(r, "customer");
        return dashboardText(r, "invoiceNumber") + QStringLiteral(" \u00B7 ") +
               (customer.isEmpty() ? tlCaption(this, TLT("Walk-in")) : customer);
    };
    const RowText total = [](const Json& r) { return money(r.value("totalAmount", Json())); };
    const RowText when = [](const Json& r) { return dayTimeOf(r.value("saleDate", Json())); };
    row->addWidget(list(recent, TLT("Recent sales"), DeskIcon::receipt, invoice, total, when,
                        QStringLiteral("sales")),
                   1, Qt::AlignTop);
    return rowWidget;
}

QWidget* DashboardScreen::list(ShortList& into, const QString& title, DeskIcon icon, RowText titleOf,
                               RowText trailingOf, RowText subtitleOf, const QString& opens, bool danger, int height) {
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

    // Forgets the widgets of an earlier page without deleting them, since they belong to that
    // page. Without this, fillList() would go on writing to lines that are gone.
    into = ShortList();
    into.body = new QWidget();
    // The fixed height keeps the panels of a row equally high, whatever number of lines they hold.
    into.body->setFixedHeight(height);
    into.lines = new QVBoxLayout(into.body);
    into.lines->setContentsMargins(0, 0, 0, 0);
    into.lines->setSpacing(6);
    // This stretch stays the last item for good: fillList() puts lines in front of it and sets its
    // weight by that position.
    into.lines->addStretch(1);
    into.titleOf = std::move(titleOf);
    into.trailingOf = std::move(trailingOf);
    into.subtitleOf = std::move(subtitleOf);
    into.danger = danger;
    auto* panel = new DeskPanel(into.body, title, headEnd);
    panel->setObjectName(QStringLiteral("dashboardList"));
    return panel;
}

void DashboardScreen::fillList(ShortList& list, const std::vector<Json>& rows) {
    // The lines the list has are kept and their texts set; only a change in
    // their number adds or removes lines.
    while (list.rows.size() > rows.size()) {
        // Deleting the line's widget also deletes its three labels and takes it out of the layout,
        // so the entry with their pointers must go at once. From 5 lines to 3, the last two go and
        // the first three get new texts.
        delete list.rows.back().row;
        list.rows.pop_back();
    }
    const DeskColors& c = deskColors();
    while (list.rows.size() < rows.size()) {
        auto* row = new QWidget(list.body);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto* words = new QVBoxLayout();
        words->setSpacing(0);
        auto* head = new ElidedLabel(QString(), 1, row);
        head->setObjectName(QStringLiteral("dashboardRowTitle"));
        head->setFont(poppins(600, 13));
        setTextColor(head, c.ink);
        words->addWidget(head);
        auto* sub = new ElidedLabel(QString(), 1, row);
        sub->setObjectName(QStringLiteral("dashboardRowSubtitle"));
        sub->setFont(deskFont(11.5));
        setTextColor(sub, c.muted);
        words->addWidget(sub);
        line->addLayout(words, 1);
        QLabel* trailing = plainLabel(QString(), poppins(700, 13), list.danger ? hue::red : c.ink, row);
        trailing->setObjectName(QStringLiteral("dashboardRowTrailing"));
        line->addWidget(trailing, 0, Qt::AlignVCenter);
        // The number of lines so far is the position after the last one. That is ahead of the
        // stretch, and also ahead of the "Nothing here" label if it is still there from an empty
        // list.
        list.lines->insertWidget(static_cast<int>(list.rows.size()), row);
        list.rows.push_back({row, head, sub, trailing});
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& line = list.rows[i];
        line.title->setText(list.titleOf(rows[i]));
        line.subtitle->setText(list.subtitleOf(rows[i]));
        line.trailing->setText(list.trailingOf(rows[i]));
    }
    // An empty list says so across its whole height; the stretch under the
    // lines keeps them at the top otherwise.
    if (rows.empty() && !list.none) {
        list.none = plainLabel(tlCaption(this, TLT("Nothing here. Good!")), deskFont(13, 500), hue::green, list.body);
        list.none->setObjectName(QStringLiteral("dashboardListEmpty"));
        list.none->setAlignment(Qt::AlignCenter);
        list.lines->insertWidget(0, list.none, 1);
    } else if (!rows.empty() && list.none) {
        delete list.none;
        list.none = nullptr;
    }
    // The stretch is the last item. It gives up its weight while the empty label is shown, so that
    // the label has the full height to centre in, and takes it back once there are lines.
    list.lines->setStretch(list.lines->count() - 1, list.none ? 0 : 1);
}

} // namespace tillora
