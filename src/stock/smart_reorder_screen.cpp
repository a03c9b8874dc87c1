/*
 * Shows reorder suggestions in a grid while keeping the ticks and edited quantities here, keyed by
 * row id, apart from the rows. load() has the rows read on a worker, and take() puts them in the
 * grid and either begins the ticks again or trims them to what is still listed. Later changes go
 * through render(), which renews the columns and the frame only when their keys differ, then lets
 * fillPage() write the count and the value. An id missing from the edits means the row's own need;
 * cells, export, total and order creation follow that same state.
 */
#include "stock/smart_reorder_screen.h"
#include "desk/kit/swahili.h"

#include "desk/session/perms.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/session/session.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

SmartReorderScreen::SmartReorderScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("smartReorderScreen"));
    holder = setContentColumn();
    // The grid outlives each page frame: makePage() takes it out of the old frame and puts it into
    // the new one.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("reorderGrid"));
    table->setRowHeight(44);
    table->setKey(QStringLiteral("smartreorder"));
    table->setEmptyText(TLT("Nothing needs ordering. Set reorder levels on medicines, or sell for a few days first."));
}

// The flag is raised before the reload so that take() sees the coming rows as a new list and ticks
// them all. Without it, medicines that the new days bring in would arrive unticked, and old edits
// would stay.
void SmartReorderScreen::setSettings(const ReorderSettings& settings) {
    days = settings;
    retick = true;
    reload();
}

void SmartReorderScreen::load() {
    const TlSession session = signedIn();
    // Read on the first load only. A later load must keep what setSettings() put in the days,
    // since that choice is not stored until the step below.
    if (!settingsRead) {
        days = ReorderSettings::from(DeskSettings::map(QStringLiteral("reorder")));
        settingsRead = true;
    }
    // Stored when first read and when changed, not at every reread.
    if (days.toJson() != daysStored) {
        DeskSettings::set(QStringLiteral("reorder"), days.toJson());
        daysStored = days.toJson();
    }
    // The sales of up to 90 days of every medicine: read on a worker.
    const int64_t business = session.businessId;
    // The worker gets its own copies of the choices and of today's date, so a choice changed
    // during the read does not alter it halfway.
    const ReorderSettings asked = days;
    const QDate today = Clock::now().date();
    loadOnWorker<std::vector<Json>>(
        [business, asked, today](Db& db) { return reorderSuggestions(db, business, asked, today); },
        [this](std::vector<Json> rows) { take(std::move(rows)); });
}

const std::vector<Json>& SmartReorderScreen::rows() const { return table->rows(); }

void SmartReorderScreen::take(std::vector<Json> rows) {
    std::set<int64_t> ids;
    // The ids are gathered before the rows are moved into the grid, because the vector can't be
    // relied on afterwards.
    for (const Json& r : rows) ids.insert(asInt(r["id"]));
    // The columns first, so the figures are measured once; the rows moved,
    // not copied: the list of a large pharmacy runs to thousands.
    fitColumns(false);
    table->setRows(std::move(rows));
    // With ticks on 3, 5 and 8 and a reread that gives 3, 8 and 9, the second branch leaves 3 and
    // 8 ticked. Row 9 arrives unticked, because that branch only removes.
    if (retick) {
        // A new list: every row ticked, no edited quantity.
        tickedIds = ids;
        edited.clear();
        retick = false;
    } else {
        // The same list read again after a change elsewhere: the ticks and
        // edits of rows still listed stay.
        std::erase_if(tickedIds, [&](int64_t id) { return !ids.count(id); });
        std::erase_if(edited, [&](const auto& e) { return !ids.count(e.first); });
    }
}

// Makes the columns for both the grid and the workbook. The tick and order callbacks look up the
// current state whenever they are called, so a tick or an edit needs no new callbacks. The period
// and the lead time are fixed when the columns are made, which is why the key in fitColumns()
// holds both.
std::vector<DeskCol> SmartReorderScreen::columns(bool forExport) {
    const bool profit = deskMayViewProfit();
    const int lead = days.lead;
    std::vector<DeskCol> cols;
    if (!forExport) {
        cols.push_back(DeskCol::tick([this](int64_t id) { return tickedIds.count(id) > 0; },
                                     [this](int64_t id, bool on) { guard([&] { setTicked(id, on); }); }));
    }
    cols.push_back(DeskCol::text(TLT("Medicine"), "productName", 5));
    DeskCol stock = DeskCol::num(TLT("In stock"), "stock", std::nullopt, 1, false);
    stock.width = 80;
    cols.push_back(stock);
    // The screen shows its texts in the program's language; the workbook keeps English.
    const auto shown = [this, forExport](const QString& text) { return forExport ? text : tlCaption(this, text); };
    DeskCol sold = DeskCol::num(shown(TLT("Sold (%1 d)")).arg(days.period), "sold", std::nullopt, 1, false);
    sold.width = 92;
    cols.push_back(sold);
    DeskCol lasts;
    lasts.width = 84;
    lasts.label = TLT("Lasts");
    lasts.flex = 2;
    lasts.numeric = true;
    lasts.cell = [this, lead, noSales = shown(TLT("No sales"))](const Json& row) {
        // Null days mean there were no sales to reckon from, which must not read as a stock of 0
        // days.
        if (row["days"].is_null()) return DeskCell(noSales);
        const double d = num(row["days"]);
        // The colour goes by the exact figure and the text by the rounded one: with a lead time of
        // 7, a stock of 6.6 days reads as 7 days and is still red.
        return DeskCell(tlCount(this, std::llround(d), QStringLiteral("day"), QStringLiteral("days")),
                        d < lead ? std::optional<QColor>(hue::red) : std::nullopt);
    };
    // Rows without sales sort as 9999 days, so they come after rows with fewer days when sorted
    // ascending.
    lasts.sortKey = [](const Json& row) { return row["days"].is_null() ? Json(9999) : row["days"]; };
    cols.push_back(lasts);
    DeskCol order = DeskCol::editableNum(TLT("Order"), "order_qty", [this](const Json& row, double v) {
        guard([&] { setQuantity(asInt(row["id"]), v); });
    });
    order.width = 80;
    order.cell = [this](const Json& row) {
        // An edited quantity wins over the suggested need, even when it is 0. Commas are taken out
        // of the text, so 1,200 stands as 1200 in this editable column.
        const auto e = edited.find(asInt(row["id"]));
        return DeskCell(qty(Json(e != edited.end() ? e->second : num(row["need"]))).remove(QLatin1Char(',')));
    };
    // Sorted by the suggested need, so typing another quantity does not change the row's sort key.
    // The export below does give the edited figure.
    order.sortKey = [](const Json& row) { return row["need"]; };
    order.exportValue = [this](const Json& row) {
        const auto e = edited.find(asInt(row["id"]));
        return e != edited.end() ? Json(e->second) : row["need"];
    };
    cols.push_back(order);
    DeskCol supplier = DeskCol::text(TLT("Best supplier"), "supplier", 3);
    supplier.cell = [](const Json& row) {
        return DeskCell(row["supplier"].is_null() ? QStringLiteral("—") : textOf(row["supplier"]));
    };
    supplier.sortKey = nullptr;
    // The workbook gets the null itself; the dash is for the screen only.
    supplier.exportValue = [](const Json& row) { return row["supplier"]; };
    cols.push_back(supplier);
    // Without the right to see profit, neither cost column is made at all, so they are missing
    // from the export as well.
    if (profit) {
        DeskCol cost = DeskCol::num(TLT("Lowest cost"), "cost");
        cost.width = 100;
        // The same bound as in resizeEvent(): hidden at 999 pixels, shown at 1000.
        cost.visible = forExport || width() >= kCompactWidth;
        cols.push_back(cost);
        DeskCol value = DeskCol::num(TLT("Value"), "value");
        value.width = 112;
        cols.push_back(value);
    }
    return cols;
}

// Adds quantity times cost over the ticked rows. One row edited to 4 at a cost of 5 and another
// with an unedited need of 3 at 20 give 20 + 60 = 80.
double SmartReorderScreen::selectedValue() const {
    double sum = 0;
    for (const Json& r : rows()) {
        const int64_t id = asInt(r["id"]);
        if (!tickedIds.count(id)) continue;
        const auto e = edited.find(id);
        sum += (e != edited.end() ? e->second : num(r["need"])) * num(r["cost"]);
    }
    return sum;
}

void SmartReorderScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    const bool narrow = width() < kCompactWidth;
    // Only crossing the bound makes new columns: going from 1200 to 1100 pixels does nothing,
    // going on to 990 does.
    if (narrow == compact) return;
    compact = narrow;
    fitColumns(true);
}

void SmartReorderScreen::fitColumns(bool force) {
    // The days of cover are not part of this key, as no column shows them. A new value that goes
    // into a label, a width or a copied capture of columns() has to be added here, or the grid
    // keeps its old columns.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(days.period)
                            .arg(days.lead)
                            .arg(deskMayViewProfit())
                            .arg(compact)
                            .arg(DeskState::instance().themeTick())
                            .arg(locale().name());
    if (!force && key == columnsMadeFor) return;
    table->setColumns(columns(false));
    columnsMadeFor = key;
}

// The id should belong to a listed row: the button shows the size of this set, while
// selectedValue() only goes through the rows.
void SmartReorderScreen::setTicked(int64_t id, bool on) {
    if (on)
        tickedIds.insert(id);
    else
        tickedIds.erase(id);
    render();
}

// Leaves the tick as it is. A quantity of 0 is kept as an edit and does not bring back the need.
// The columns are forced because their key holds no quantities, so the check in render() would
// find nothing changed.
void SmartReorderScreen::setQuantity(int64_t id, double value) {
    edited[id] = value;
    // The new figure may need a wider column.
    fitColumns(true);
    render();
}

// Exports every row, ticked or not, with edited quantities in place of the needs.
void SmartReorderScreen::exportList() { exportGrid(QStringLiteral("Reorder suggestions"), columns(true), rows()); }

void SmartReorderScreen::createOrders() {
    if (tickedIds.empty()) return;
    // If this throws, the ticks and edits are still there for another try, because they are
    // cleared only after it returns.
    const std::vector<QString> made = createReorderOrders(rows(), tickedIds, edited);
    // Made once: the same ticks must not make a second set of orders.
    tickedIds.clear();
    edited.clear();
    render();
    if (made.empty()) {
        deskToast(TLT("Nothing to order: every ticked quantity is 0."), true);
        return;
    }
    deskToast(tlTr(this, TLT("Created %1. Open Purchase Orders to send or receive them."))
                  .arg(QStringList(made.begin(), made.end()).join(QStringLiteral(", "))));
}

QComboBox* SmartReorderScreen::dayChoice(const char* name, int value) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(name));
    const QString daysText = tlCaption(this, TLT("%1 days"));
    for (const int d : reorderDayChoices()) box->addItem(daysText.arg(d), d);
    // A value outside the usual choices gets an entry of its own, so the search below finds it. If
    // 45 were not offered, it would be added last and selected.
    if (box->findData(value) < 0) box->addItem(daysText.arg(value), value);
    box->setCurrentIndex(box->findData(value));
    return box;
}

void SmartReorderScreen::render() {
    fitColumns(false);
    // A reread (the data tick) or a tick fills the page shown; the frame is
    // made anew only when what it shows besides the figures changed.
    const bool profit = deskMayViewProfit();
    // All three day choices are in this key because the frame holds their boxes: a lead time going
    // from 7 to 14 makes a new frame whose box shows 14.
    const QString madeFor = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                .arg(DeskState::instance().themeTick())
                                .arg(locale().name())
                                .arg(profit)
                                .arg(days.period)
                                .arg(days.lead)
                                .arg(days.cover);
    if (!page || madeFor != pageMadeFor) {
        makePage();
        pageMadeFor = madeFor;
    }
    fillPage();
}

void SmartReorderScreen::makePage() {
    if (page) {
        // A Qt parent destroys its children, so the grid has to leave the old page before that is
        // dropped.
        table->setParent(nullptr);
        deskDropPage(holder, page);
    }
    const DeskColors& c = deskColors();
    QList<QWidget*> actions;
    auto* excel = new QPushButton(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("reorderExport"));
    excel->setIcon(deskIcon(DeskIcon::spreadsheet, c.accent, 18));
    excel->setCursor(Qt::PointingHandCursor);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    actions.push_back(excel);
    createButton = new QPushButton();
    createButton->setObjectName(QStringLiteral("reorderCreate"));
    createButton->setProperty("kind", "filled");
    createButton->setIcon(deskIcon(DeskIcon::truck, QColor(Qt::white), 18));
    createButton->setCursor(Qt::PointingHandCursor);
    connect(createButton, &QPushButton::clicked, this, guarded([this] { createOrders(); }));
    actions.push_back(createButton);

    // The frame goes into its place with an empty body, which is filled
    // after: a part put into a page already in its place is styled once,
    // one moved into a new parent again with all it holds.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    page = new DeskPage(TLT("Smart Reorder"), body,
                        TLT("How much to order, from whom, based on what actually sells. Shortest-lasting first."),
                        actions);
    holder->addWidget(page);
    auto* choices = new QHBoxLayout();
    choices->setSpacing(12);
    column->addLayout(choices);
    struct Choice {
        const char* name;
        const char* label;
        int ReorderSettings::*member;
    };
    for (const Choice& ch : {Choice{"reorderPeriod", QT_TRID_NOOP("Sales period"), &ReorderSettings::period},
                             Choice{"reorderLead", QT_TRID_NOOP("Supplier lead time"), &ReorderSettings::lead},
                             Choice{"reorderCover", QT_TRID_NOOP("Keep stock for"), &ReorderSettings::cover}}) {
        QComboBox* box = dayChoice(ch.name, days.*ch.member);
        // Copied out of the loop variable, which is gone by the time the callback runs.
        const auto member = ch.member;
        // This signal comes from the user's choice, not from setting the index in code. It also
        // comes when the current entry is chosen again, which reloads and ticks every row anew.
        connect(box, &QComboBox::activated, this, [this, box, member](int) {
            guard([&] {
                ReorderSettings next = days;
                next.*member = box->currentData().toInt();
                setSettings(next);
            });
        });
        QWidget* labelled = labelledField(QLatin1String(ch.label), box, body);
        labelled->setFixedWidth(165);
        choices->addWidget(labelled, 0, Qt::AlignBottom);
    }
    choices->addSpacing(8);
    // The old label went with the old page. Null tells fillPage() that this user gets no order
    // value.
    valueLabel = nullptr;
    if (deskMayViewProfit()) {
        valueLabel = plainLabel(QString(), deskFont(13), c.muted, body);
        valueLabel->setObjectName(QStringLiteral("reorderValue"));
        valueLabel->setWordWrap(true);
        choices->addWidget(valueLabel, 1, Qt::AlignBottom);
    } else {
        choices->addStretch(1);
    }
    column->addWidget(table, 1);
}

// Needs the frame from makePage(), which makes the button and label written here.
void SmartReorderScreen::fillPage() {
    createButton->setText(tlCaption(this, TLT("Create orders (%1)")).arg(tickedIds.size()));
    createButton->setEnabled(!tickedIds.empty());
    if (valueLabel)
        valueLabel->setText(
            tlCaption(this, TLT("Selected order value: %1. One purchase order is made per supplier."))
                .arg(kes(selectedValue())));
    // The ticks and the edited quantities are drawn from what is kept here.
    table->view()->viewport()->update();
}

} // namespace tillora
