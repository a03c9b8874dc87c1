#include "stock/smart_reorder_screen.h"

#include "desk/session/perms.h"
#include "desk/settings.h"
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

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

SmartReorderScreen::SmartReorderScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("smartReorderScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);
    table = new DeskGrid();
    table->setObjectName(QStringLiteral("reorderGrid"));
    table->setRowHeight(44);
    table->setKey(QStringLiteral("smartreorder"));
    table->setEmptyText(QStringLiteral("Nothing needs ordering. Set reorder levels on medicines, or sell for a few days first."));
}

void SmartReorderScreen::setSettings(const ReorderSettings& settings) {
    days = settings;
    retick = true;
    reload();
}

void SmartReorderScreen::load() {
    const TlSession session = TlSession::current();
    if (!settingsRead) {
        days = ReorderSettings::from(DeskSettings::map(QStringLiteral("reorder")));
        settingsRead = true;
    }
    DeskSettings::set(QStringLiteral("reorder"), days.toJson());
    // The sales of up to 90 days of every medicine: read on a worker.
    const int64_t business = session.businessId;
    const ReorderSettings asked = days;
    const QDate today = Clock::now().date();
    loadOnWorker<std::vector<Json>>(
        [business, asked, today](Db& db) { return reorderSuggestions(db, business, asked, today); },
        [this](std::vector<Json> rows) { take(std::move(rows)); });
}

void SmartReorderScreen::take(std::vector<Json> rows) {
    loaded = std::move(rows);
    std::set<int64_t> ids;
    for (const Json& r : loaded) ids.insert(asInt(r["id"]));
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

std::vector<DeskCol> SmartReorderScreen::columns(bool forExport) {
    const bool profit = DeskPerms::instance().can(QStringLiteral("view_profit"));
    const int lead = days.lead;
    std::vector<DeskCol> cols;
    if (!forExport) {
        cols.push_back(DeskCol::tick([this](int64_t id) { return tickedIds.count(id) > 0; },
                                     [this](int64_t id, bool on) { guard([&] { setTicked(id, on); }); }));
    }
    cols.push_back(DeskCol::text(QStringLiteral("Medicine"), "productName", 5));
    DeskCol stock = DeskCol::num(QStringLiteral("In stock"), "stock", std::nullopt, 1, false);
    stock.width = 80;
    cols.push_back(stock);
    // The screen shows its texts in the program's language; the workbook keeps English.
    const auto shown = [this, forExport](const QString& text) { return forExport ? text : tlCaption(this, text); };
    DeskCol sold = DeskCol::num(shown(QStringLiteral("Sold (%1 d)")).arg(days.period), "sold", std::nullopt, 1, false);
    sold.width = 92;
    cols.push_back(sold);
    DeskCol lasts;
    lasts.width = 84;
    lasts.label = QStringLiteral("Lasts");
    lasts.flex = 2;
    lasts.numeric = true;
    lasts.cell = [lead, noSales = shown(QStringLiteral("No sales")), daysText = shown(QStringLiteral("%1 days"))](const Json& row) {
        if (row["days"].is_null()) return DeskCell(noSales);
        const double d = num(row["days"]);
        return DeskCell(daysText.arg(std::llround(d)),
                        d < lead ? std::optional<QColor>(hue::red) : std::nullopt);
    };
    lasts.sortKey = [](const Json& row) { return row["days"].is_null() ? Json(9999) : row["days"]; };
    cols.push_back(lasts);
    DeskCol order = DeskCol::editableNum(QStringLiteral("Order"), "order_qty", [this](const Json& row, double v) {
        guard([&] { setQuantity(asInt(row["id"]), v); });
    });
    order.width = 80;
    order.cell = [this](const Json& row) {
        const auto e = edited.find(asInt(row["id"]));
        return DeskCell(qty(Json(e != edited.end() ? e->second : num(row["need"]))).remove(QLatin1Char(',')));
    };
    order.sortKey = [](const Json& row) { return row["need"]; };
    order.exportValue = [this](const Json& row) {
        const auto e = edited.find(asInt(row["id"]));
        return e != edited.end() ? Json(e->second) : row["need"];
    };
    cols.push_back(order);
    DeskCol supplier = DeskCol::text(QStringLiteral("Best supplier"), "supplier", 3);
    supplier.cell = [](const Json& row) {
        return DeskCell(row["supplier"].is_null() ? QStringLiteral("—") : qstr(asText(row["supplier"])));
    };
    supplier.sortKey = nullptr;
    supplier.exportValue = [](const Json& row) { return row["supplier"]; };
    cols.push_back(supplier);
    if (profit) {
        DeskCol cost = DeskCol::num(QStringLiteral("Lowest cost"), "cost");
        cost.width = 100;
        cost.visible = forExport || width() >= kCompactWidth;
        cols.push_back(cost);
        DeskCol value = DeskCol::num(QStringLiteral("Value"), "value");
        value.width = 112;
        cols.push_back(value);
    }
    return cols;
}

double SmartReorderScreen::selectedValue() const {
    double sum = 0;
    for (const Json& r : loaded) {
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
    if (narrow == compact) return;
    compact = narrow;
    table->setColumns(columns(false));
}

void SmartReorderScreen::setTicked(int64_t id, bool on) {
    if (on)
        tickedIds.insert(id);
    else
        tickedIds.erase(id);
    render();
}

void SmartReorderScreen::setQuantity(int64_t id, double value) {
    edited[id] = value;
    render();
}

void SmartReorderScreen::exportList() { exportGrid(QStringLiteral("Reorder suggestions"), columns(true), loaded); }

void SmartReorderScreen::createOrders() {
    if (tickedIds.empty()) return;
    const std::vector<QString> made = createReorderOrders(loaded, tickedIds, edited);
    // Made once: the same ticks must not make a second set of orders.
    tickedIds.clear();
    edited.clear();
    render();
    if (made.empty()) {
        deskToast(QStringLiteral("Nothing to order: every ticked quantity is 0."), true);
        return;
    }
    deskToast(QStringLiteral("Created ") + QStringList(made.begin(), made.end()).join(QStringLiteral(", ")) +
              QStringLiteral(". Open Purchase Orders to send or receive them."));
}

QComboBox* SmartReorderScreen::dayChoice(const char* name, int value) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(name));
    const QString daysText = tlCaption(this, QStringLiteral("%1 days"));
    for (const int d : reorderDayChoices()) box->addItem(daysText.arg(d), d);
    if (box->findData(value) < 0) box->addItem(daysText.arg(value), value);
    box->setCurrentIndex(box->findData(value));
    return box;
}

void SmartReorderScreen::render() {
    table->setColumns(columns(false));
    table->setRows(loaded);
    if (page) {
        table->setParent(nullptr);
        holder->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
        page = nullptr;
    }
    const DeskColors& c = deskColors();
    QList<QWidget*> actions;
    auto* choices = new QHBoxLayout();
    choices->setSpacing(12);
    struct Choice {
        const char* name;
        const char* label;
        int ReorderSettings::*member;
    };
    for (const Choice& ch : {Choice{"reorderPeriod", "Sales period", &ReorderSettings::period},
                             Choice{"reorderLead", "Supplier lead time", &ReorderSettings::lead},
                             Choice{"reorderCover", "Keep stock for", &ReorderSettings::cover}}) {
        QComboBox* box = dayChoice(ch.name, days.*ch.member);
        const auto member = ch.member;
        connect(box, &QComboBox::activated, this, [this, box, member](int) {
            guard([&] {
                ReorderSettings next = days;
                next.*member = box->currentData().toInt();
                setSettings(next);
            });
        });
        QWidget* labelled = labelledField(QLatin1String(ch.label), box);
        labelled->setFixedWidth(165);
        choices->addWidget(labelled, 0, Qt::AlignBottom);
    }
    auto* excel = new QPushButton(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("reorderExport"));
    excel->setIcon(deskIcon(DeskIcon::spreadsheet, c.accent, 18));
    excel->setCursor(Qt::PointingHandCursor);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    actions.push_back(excel);
    auto* create = new QPushButton(tlCaption(this, QStringLiteral("Create orders (%1)")).arg(tickedIds.size()));
    create->setObjectName(QStringLiteral("reorderCreate"));
    create->setProperty("kind", "filled");
    create->setIcon(deskIcon(DeskIcon::truck, QColor(Qt::white), 18));
    create->setEnabled(!tickedIds.empty());
    create->setCursor(Qt::PointingHandCursor);
    connect(create, &QPushButton::clicked, this, guarded([this] { createOrders(); }));
    actions.push_back(create);

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    choices->addSpacing(8);
    if (DeskPerms::instance().can(QStringLiteral("view_profit"))) {
        QLabel* value = plainLabel(tlCaption(this, QStringLiteral("Selected order value: %1. One purchase order is made per supplier."))
                                       .arg(kes(selectedValue())),
                                   deskFont(13), c.muted, body);
        value->setObjectName(QStringLiteral("reorderValue"));
        value->setWordWrap(true);
        choices->addWidget(value, 1, Qt::AlignBottom);
    } else {
        choices->addStretch(1);
    }
    column->addLayout(choices);
    column->addWidget(table, 1);
    page = new DeskPage(QStringLiteral("Smart Reorder"), body,
                        QStringLiteral("How much to order, from whom, based on what actually sells. Shortest-lasting first."),
                        actions);
    holder->addWidget(page);
}

} // namespace tillora
