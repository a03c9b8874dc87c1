#include "purchasing/statements_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/prompts.h"
#include "desk/language/swahili.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

Json rowOf(const StatementEntry& e) {
    auto amount = [](double v) { return v != 0 ? Json(v) : Json(); };
    return Json{{"date", sstr(e.date)},
                {"reference", sstr(e.reference)},
                {"invoiced", amount(e.invoiced)},
                {"paid", amount(e.paid)},
                {"returned", amount(e.returned)},
                {"balance", e.balance}};
}

// An amount column that leaves the cell empty where the line has none.
DeskCol amountCol(const QString& label, const std::string& key, std::optional<QColor> colour = std::nullopt) {
    DeskCol col = DeskCol::num(label, key, colour);
    col.cell = [inner = col.cell, key](const Json& row) {
        return rowValue(row, key).is_null() ? DeskCell() : inner(row);
    };
    return col;
}

} // namespace

StatementScreen::StatementScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("statementScreen"));
    holder = setContentColumn();
    table = new DeskGrid();
    table->setObjectName(QStringLiteral("statementGrid"));
    table->setRowHeight(36);
    table->setEmptyText(QStringLiteral("Nothing to show yet."));
    table->setKey(QStringLiteral("statements"));
    DeskCol date = DeskCol::date(QStringLiteral("Date"), "date");
    date.width = 120;
    table->setColumns({date, DeskCol::text(QStringLiteral("Reference"), "reference", 2),
                       amountCol(QStringLiteral("Invoiced"), "invoiced"),
                       amountCol(QStringLiteral("Paid"), "paid", hue::green),
                       amountCol(QStringLiteral("Returned"), "returned", hue::amber),
                       DeskCol::num(QStringLiteral("Balance"), "balance")});
}

void StatementScreen::load() {
    const TlSession& s = signedIn();
    const int64_t business = s.businessId;
    const int64_t party = chosen;
    const QString today = sqlDay(Clock::now().date());
    // The parties with their balances, and the open statement with its
    // balance as stored now: read on a worker.
    loadOnWorker<std::pair<std::vector<Json>, Statement>>(
        [business, party, today](Db& db) {
            std::pair<std::vector<Json>, Statement> read;
            read.first = loadStatementParties(db, business);
            if (party) read.second = loadStatement(db, business, party, today);
            return read;
        },
        [this](std::pair<std::vector<Json>, Statement> read) {
            partyRows = std::move(read.first);
            shown = std::move(read.second);
        });
}

void StatementScreen::open(int64_t partyId) {
    chosen = partyId;
    if (!partyId) {
        shown = Statement{};
        render();
    } else {
        // The statement is read with the balance as stored now, on a worker.
        reload();
    }
}

void StatementScreen::exportStatement() {
    if (!chosen) return;
    std::vector<ExportRow> rows;
    for (auto& r : statementSheetRows(shown)) rows.push_back(std::move(r));
    tlShareExcel(statementTitle(shown), statementHeader(), rows);
}

void StatementScreen::render() {
    const DeskColors& c = deskColors();
    std::vector<Json> rows;
    rows.reserve(shown.rows.size());
    for (const StatementEntry& e : shown.rows) rows.push_back(rowOf(e));
    table->setRows(std::move(rows));
    if (page) {
        table->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->setSpacing(16);
    auto* pick = new QVBoxLayout();
    pick->setSpacing(4);
    pick->addWidget(plainLabel(tlTr(this, QStringLiteral("Customer or supplier")), deskFont(12), c.muted));
    auto* parties = new QComboBox();
    parties->setObjectName(QStringLiteral("statementParty"));
    parties->setMinimumWidth(260);
    parties->setMaximumWidth(480);
    parties->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    parties->setMinimumContentsLength(24);
    parties->addItem(QString(), QVariant::fromValue<qlonglong>(0));
    for (const Json& p : partyRows)
        parties->addItem(qstr(asText(p.value("name", Json()))) + QStringLiteral(" (") +
                             qstr(asText(p.value("type", Json()))) + QStringLiteral(")"),
                         QVariant::fromValue<qlonglong>(asInt(p.value("id", Json()))));
    parties->setCurrentIndex(std::max(0, parties->findData(QVariant::fromValue<qlonglong>(chosen))));
    connect(parties, &QComboBox::activated, this, [this, parties](int i) {
        const int64_t id = parties->itemData(i).toLongLong();
        // Later: the drop-down is remade by what this opens.
        QMetaObject::invokeMethod(this, [this, id] { guard([&] { open(id); }); }, Qt::QueuedConnection);
    });
    pick->addWidget(parties);
    top->addLayout(pick);
    if (chosen) {
        auto* tile = new QWidget();
        auto* figure = new QVBoxLayout(tile);
        figure->setContentsMargins(0, 0, 0, 0);
        figure->setSpacing(2);
        figure->addWidget(plainLabel(tlTr(this, QStringLiteral("Balance now")), deskFont(12), c.muted));
        QLabel* value = plainLabel(kes(shown.due), deskFont(19, 700), shown.due > 0 ? hue::red : hue::green);
        value->setObjectName(QStringLiteral("statementBalance"));
        figure->addWidget(value);
        top->addWidget(new DeskPanel(tile, {}, nullptr, QMargins(14, 8, 14, 8)));
    }
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(table, 1);

    auto* exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("statementExport"));
    exportButton->setToolTip(QStringLiteral("Export to Excel"));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, c.accent, 20));
    exportButton->setEnabled(chosen != 0);
    exportButton->setCursor(Qt::PointingHandCursor);
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportStatement(); }));
    page = new DeskPage(tlTr(this, QStringLiteral("Statements")), body, {}, {exportButton});
    holder->addWidget(page);
}

} // namespace tillora
