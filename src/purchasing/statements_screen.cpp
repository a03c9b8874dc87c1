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
#include "desk/kit/swahili.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

// The drop-down's entries as one list, replaced whole: a pharmacy has
// thousands of customers, and adding them one item at a time (each insert
// signalled to the box and its list) held the window for long.
class StatementPartyModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Whether the entries changed (then the box's choice must be set again).
    bool setChoices(std::vector<StatementChoice> next) {
        if (next == choices) return false;
        beginResetModel();
        choices = std::move(next);
        endResetModel();
        return true;
    }
    // The row of a party's entry; -1 when it has none.
    int rowOf(qlonglong id) const {
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i].id == id) return static_cast<int>(i);
        return -1;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(choices.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const StatementChoice& c = choices[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole) return c.label;
        if (role == Qt::UserRole) return QVariant::fromValue<qlonglong>(c.id);
        return {};
    }

private:
    std::vector<StatementChoice> choices;
};

namespace {

Json entryRow(const StatementEntry& e) {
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
    partyModel = new StatementPartyModel(this);
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("statementGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("Nothing to show yet."));
    table->setKey(QStringLiteral("statements"));
    DeskCol date = DeskCol::date(TLT("Date"), "date");
    date.width = 120;
    table->setColumns({date, DeskCol::text(TLT("Reference"), "reference", 2),
                       amountCol(TLT("Invoiced"), "invoiced"),
                       amountCol(TLT("Paid"), "paid", hue::green),
                       amountCol(TLT("Returned"), "returned", hue::amber),
                       DeskCol::num(TLT("Balance"), "balance")});
}

void StatementScreen::load() {
    const TlSession& s = signedIn();
    const int64_t business = s.businessId;
    const int64_t party = chosen;
    const QString today = sqlDay(Clock::now().date());
    // The parties with their balances, and the open statement with its
    // balance as stored now: read on a worker, which also makes the
    // drop-down's texts and the grid's rows.
    loadOnWorker<Read>(
        [business, party, today](Db& db) {
            Read read;
            read.parties = loadStatementParties(db, business);
            read.choices.reserve(read.parties.size() + 1);
            read.choices.push_back({QString(), 0});
            for (const Json& p : read.parties)
                read.choices.push_back({textOf(p.value("name", Json())) + QStringLiteral(" (") +
                                            textOf(p.value("type", Json())) + QStringLiteral(")"),
                                        static_cast<qlonglong>(asInt(p.value("id", Json())))});
            if (party) read.statement = loadStatement(db, business, party, today);
            read.rows.reserve(read.statement.rows.size());
            for (const StatementEntry& e : read.statement.rows) read.rows.push_back(entryRow(e));
            return read;
        },
        [this](Read read) {
            partyRows = std::move(read.parties);
            partyModel->setChoices(std::move(read.choices));
            shown = std::move(read.statement);
            shownRows = std::move(read.rows);
        });
}

void StatementScreen::open(int64_t partyId) {
    chosen = partyId;
    if (!partyId) {
        shown = Statement{};
        shownRows.clear();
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
    // A reread (the data tick, a party opened) changes the page in place;
    // only a new theme or language makes it anew.
    const QString madeFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name();
    if (!page || madeFor != pageMadeFor) {
        makePage();
        pageMadeFor = madeFor;
    }
    fillPage();
}

void StatementScreen::makePage() {
    const DeskColors& c = deskColors();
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
    pick->addWidget(plainLabel(tlTr(this, TLT("Customer or supplier")), deskFont(12), c.muted));
    auto* parties = new QComboBox();
    parties->setObjectName(QStringLiteral("statementParty"));
    parties->setMinimumWidth(260);
    parties->setMaximumWidth(480);
    parties->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    parties->setMinimumContentsLength(24);
    // Every entry is one line of the same font: the list lays out thousands
    // of them without measuring each.
    if (auto* list = qobject_cast<QListView*>(parties->view())) list->setUniformItemSizes(true);
    parties->setModel(partyModel);
    connect(parties, &QComboBox::activated, this, [this, parties](int i) {
        const int64_t id = parties->itemData(i).toLongLong();
        // Later: the drop-down is remade by what this opens.
        QMetaObject::invokeMethod(this, [this, id] { guard([&] { open(id); }); }, Qt::QueuedConnection);
    });
    partyBox = parties;
    pick->addWidget(parties);
    top->addLayout(pick);
    // The balance shows while a party is open.
    auto* tile = new QWidget();
    auto* figure = new QVBoxLayout(tile);
    figure->setContentsMargins(0, 0, 0, 0);
    figure->setSpacing(2);
    figure->addWidget(plainLabel(tlTr(this, TLT("Balance now")), deskFont(12), c.muted));
    balanceValue = plainLabel(QString(), deskFont(19, 700), hue::green);
    balanceValue->setObjectName(QStringLiteral("statementBalance"));
    figure->addWidget(balanceValue);
    balanceTile = new DeskPanel(tile, {}, nullptr, QMargins(14, 8, 14, 8));
    top->addWidget(balanceTile);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(table, 1);

    exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("statementExport"));
    exportButton->setToolTip(tlTr(this, TLT("Export to Excel")));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, c.accent, 20));
    exportButton->setCursor(Qt::PointingHandCursor);
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportStatement(); }));
    page = new DeskPage(tlTr(this, TLT("Statements")), body, {}, {exportButton});
    holder->addWidget(page);
}

void StatementScreen::fillPage() {
    table->setRows(shownRows);
    const int at = partyModel->rowOf(static_cast<qlonglong>(chosen));
    if (partyBox->currentIndex() != std::max(0, at)) partyBox->setCurrentIndex(std::max(0, at));
    balanceTile->setVisible(chosen != 0);
    balanceValue->setText(kes(shown.due));
    setTextColor(balanceValue, shown.due > 0 ? hue::red : hue::green);
    exportButton->setEnabled(chosen != 0);
}

} // namespace tillora
