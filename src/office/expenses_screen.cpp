/*
 * Shows the entries of a period in a grid beside their totals by category, and starts recording,
 * editing, exporting and deleting them. load() fetches a MoneyPeriod on a worker into `loaded`,
 * and render() puts that into the page, building the frame or refilling the panel when what they
 * were made for has changed. The grid and the period button are made once and moved from frame to
 * frame, while the panel belongs to the current frame. makePage() clears `categoriesMadeFor`, so
 * the render() that calls it also fills the new, empty panel.
 */
#include "office/expenses_screen.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/date_range_button.h"
#include "desk/kit/dialog.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "office/expenses_dialogs.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The thin bar under a category total: the share filled in the mode's colour.
class ShareBar : public QWidget {
public:
    // The radius of 3 used in painting is half the fixed height of 6, which makes the ends fully
    // round. The share is also set as a property, so it can be read from the widget without
    // knowing this class.
    ShareBar(double share, QColor colour, QWidget* parent) : QWidget(parent), share(share), colour(colour) {
        setObjectName(QStringLiteral("moneyCategoryBar"));
        setFixedHeight(6);
        setProperty("share", share);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(deskColors().border, 0.8));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // At a share of 0 or less just the track is drawn. Otherwise the fill takes its part of
        // the width: a share of 0.25 in a bar 200 pixels wide fills 50.
        if (share <= 0) return;
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(0, 0, width() * share, height()), 3, 3);
    }

private:
    double share;
    QColor colour;
};

} // namespace

MoneyScreen::MoneyScreen(bool income, QWidget* parent)
    : DeskScreen(parent), range(DateRange::preset(TLT("This month"))) {
    // The mode comes first, since route(), columns() and the titles below all depend on it.
    moneyMode.income = income;
    setObjectName(income ? QStringLiteral("incomeScreen") : QStringLiteral("expensesScreen"));
    holder = setContentColumn();

    // The grid and the period button live as long as the screen, so the
    // sort, the selection and the scroll survive every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("moneyGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("Nothing recorded in this period."));
    // The route differs between the modes, so the expenses grid and the income grid have different
    // keys.
    table->setKey(moneyMode.route());
    table->setColumns(columns());
    table->setOnOpen([this](const Json& row) { guard([&] { open(row); }); });
    rangeButton = keepAcrossPages(new DateRangeButton(range, [this](const DateRange& picked) { guard([&] { setPeriod(picked); }); }));
    rangeButton->setObjectName(QStringLiteral("moneyRange"));
}

// Builds the columns from the mode and `compact`, with headings in the language of the moment. It
// has to be called again, and the result given to the grid, whenever one of these changes.
std::vector<DeskCol> MoneyScreen::columns() const {
    const std::string date = moneyMode.dateColumn();
    // The day and the amount always show whole; the texts share the rest.
    DeskCol day = DeskCol::date(TLT("Date"), date);
    day.width = 122;
    DeskCol amount = DeskCol::num(TLT("Amount"), "amount", std::nullopt, 2);
    amount.width = 124;
    DeskCol reference = DeskCol::text(TLT("Reference"), "referenceNo", 2);
    DeskCol by = DeskCol::text(TLT("By"), "user", 2);
    // The two columns are hidden rather than left out, so the number and order of columns stay the
    // same at any width.
    reference.visible = by.visible = !compact;
    return {day,
            DeskCol::text(TLT("Category"), "category", 2),
            DeskCol::text(moneyMode.forHeader(), moneyMode.forColumn(), 4),
            DeskCol::text(TLT("Paid by"), "paidBy", 2),
            reference,
            by,
            amount};
}

void MoneyScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    const bool narrow = width() < kCompactWidth;
    // The columns are set again just when the width crosses the limit, not at each step of a drag:
    // 1000 is still wide, 999 is compact.
    if (narrow == compact) return;
    compact = narrow;
    table->setColumns(columns());
}

void MoneyScreen::exportList() {
    // Every column, whatever the width shows.
    const bool shown = compact;
    // columns() reads this flag, so it is switched for the one call and put back. The grid is not
    // given the result and keeps the columns it shows.
    compact = false;
    const std::vector<DeskCol> all = columns();
    compact = shown;
    // The rows go out as loaded, latest date first, and not in the order the user may have sorted
    // the grid.
    exportGrid(moneyMode.exportTitle() + QLatin1Char(' ') + range.text(), all, loaded.entries);
}

// `range` must be set before reload(), because load() takes its copy of the period from there.
void MoneyScreen::setPeriod(const DateRange& period) {
    range = period;
    rangeButton->setRange(period);
    reload();
}

void MoneyScreen::load() {
    const TlSession* session = &signedIn();
    // The period's entries and totals: read on a worker.
    const int64_t business = session->businessId;
    // The worker gets copies and no `this`: the user may pick another period while the read is
    // running, and the members must not be read from two threads. The result reaches the screen
    // through the second function.
    const MoneyMode mode = moneyMode;
    const DateRange period = range;
    loadOnWorker<MoneyPeriod>([business, mode, period](Db& db) { return loadMoneyPeriod(db, business, mode, period); },
                              [this](MoneyPeriod read) { loaded = std::move(read); });
}

void MoneyScreen::render() {
    // The key joins the theme's counter and the locale, for example "3/en_US". A change in either
    // gives another text and so a new frame; an ordinary reload keeps the old one.
    const QString madeFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name();
    if (!page || madeFor != pageMadeFor) {
        makePage();
        pageMadeFor = madeFor;
    }
    table->setRows(loaded.entries);
    if (auto* sub = page->findChild<QLabel*>(QStringLiteral("pageSubtitle")))
        sub->setText(tlCaption(page, moneySubtitle(loaded, range)));
    // The panel is filled again only when what it shows changed.
    const Json shown{{"totals", loaded.totals}, {"sum", loaded.sum}, {"entries", !loaded.entries.empty()}};
    if (shown != categoriesMadeFor) {
        fillCategories();
        categoriesMadeFor = shown;
    }
}

void MoneyScreen::makePage() {
    // The grid outlives the frame, so its headings must be set again here to follow a new
    // language.
    table->setColumns(columns());
    // The frame and the panel are made anew (their colours follow the
    // theme); the grid and the period button move into the new frame.
    if (page) {
        // Both are taken out of the old page before it is dropped; as its children they would be
        // destroyed with it, and the members would point to deleted widgets.
        table->setParent(nullptr);
        rangeButton->setParent(nullptr);
        // Later: this may run inside a click on one of the old page's buttons.
        deskDropPage(holder, page);
    }
    QPushButton* excel = deskTitleButton(tlCaption(nullptr, QStringLiteral("Excel")), DeskIcon::spreadsheet, "moneyExport", false);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    QPushButton* add = deskTitleButton(tlCaption(nullptr, moneyMode.recordLabel()), DeskIcon::plus, "moneyRecord", true);
    connect(add, &QPushButton::clicked, this, guarded([this] { record(); }));
    // The frame goes into its place with an empty body, which is filled
    // after: a part put into a page already in its place is styled once,
    // one moved into a new parent again with all it holds.
    auto* body = new QWidget();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    page = new DeskPage(moneyMode.title(), body, moneySubtitle(loaded, range), {rangeButton, excel, add});
    holder->addWidget(page);
    row->addWidget(table, 1);
    categories = new QWidget();
    auto* lines = new QVBoxLayout(categories);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    auto* panel = new DeskPanel(categories, TLT("By category"), nullptr, QMargins(14, 14, 14, 14), false,
                                body);
    panel->setObjectName(QStringLiteral("moneyByCategory"));
    panel->setFixedWidth(300);
    // The grid takes the spare width by its stretch of 1, while the panel keeps its 300 pixels
    // and, aligned to the top, is no taller than it needs to be.
    row->addWidget(panel, 0, Qt::AlignTop);
    // Null never equals the object render() compares it with, so the new panel is sure to be
    // filled.
    categoriesMadeFor = Json();
}

void MoneyScreen::fillCategories() {
    const DeskColors& c = deskColors();
    QWidget* inside = categories;
    // The cast relies on makePage(), which gives `categories` a QVBoxLayout. What an earlier fill
    // left is cleared first, so rows do not pile up.
    auto* lines = static_cast<QVBoxLayout*>(inside->layout());
    deskClearLayout(lines);
    const QColor barColour = moneyMode.income ? hue::green : hue::amber;
    if (loaded.totals.empty()) {
        QLabel* none = plainLabel(tlCaption(this, TLT("Nothing yet.")), deskFont(13), c.muted, inside);
        none->setObjectName(QStringLiteral("moneyNothingYet"));
        lines->addWidget(none);
    }
    for (const Json& t : loaded.totals) {
        auto* entry = new QWidget(inside);
        entry->setObjectName(QStringLiteral("moneyCategoryRow"));
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        auto* head = new QHBoxLayout();
        head->setSpacing(8);
        const Json name = t.value("category", Json());
        auto* label = new ElidedLabel(name.is_null() ? QString() : textOf(name), 1, entry);
        label->setFont(deskFont(13));
        setTextColor(label, c.ink);
        head->addWidget(label, 1);
        const double total = num(t.value("total", Json()));
        QLabel* figure = plainLabel(money(Json(total)), deskFont(13, 600), c.ink, entry);
        head->addWidget(figure, 0);
        column->addLayout(head);
        // With a total of 13,000 in a period of 52,000 the share is 0.25, a quarter of the bar.
        column->addWidget(new ShareBar(categoryShare(total, loaded.sum), barColour, entry));
        lines->addWidget(entry);
    }
    if (!loaded.entries.empty()) {
        auto* rule = new QFrame(inside);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(c.border)));
        lines->addWidget(rule);
        auto* remove = new QPushButton(tlCaption(this, TLT("Delete latest")), inside);
        remove->setObjectName(QStringLiteral("moneyDeleteLatest"));
        remove->setProperty("kind", "text");
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(css(hue::red)));
        // deleteLatest() looks up the entry when clicked, so the button stays right even when a
        // reload changed the rows but left this panel in place.
        connect(remove, &QPushButton::clicked, this, guarded([this] { deleteLatest(); }));
        lines->addWidget(remove, 0, Qt::AlignLeft);
        QLabel* hint = plainLabel(tlCaption(this, TLT("Double-click a row to edit it.")), deskFont(12), c.muted, inside);
        hint->setWordWrap(true);
        lines->addWidget(hint);
    }
    lines->addStretch(1);
}

// A null entry makes the dialog start a new record. The result is not needed here, as a successful
// save raises the data tick itself.
void MoneyScreen::record() { editMoneyEntry(this, moneyMode, Json()); }

void MoneyScreen::open(const Json& entry) { editMoneyEntry(this, moneyMode, entry); }

void MoneyScreen::deleteLatest() {
    // front() on an empty vector is undefined, so this test must come before it.
    if (loaded.entries.empty()) return;
    // The first row of the list: the latest date of the shown period, the
    // higher id on the same date and time.
    const Json latest = loaded.entries.front();
    // The right is checked before the question, so a user without it is not asked to confirm
    // something that cannot follow.
    if (!DeskPerms::check(this, DeskRight::deleteRecords, TLT("expense or income"))) return;
    if (!deskConfirm(this, TLT("Delete the latest entry?"), deleteLatestText(latest, moneyMode),
                     TLT("Delete"), true))
        return;
    deleteMoneyEntry(moneyMode, latest);
}

} // namespace tillora
