/*
 * Shows who owes whom in two views, customers or suppliers, and lets the user pay, remind, collect
 * on a receipt or export the list. A change of view sets the flag and reloads; load reads rows and
 * sums on a worker, then hands the rows to the grid and the sums to the members that the cards are
 * filled from. render keeps the page when its theme, language and view are unchanged and only
 * refreshes the figures, otherwise it builds a new one. The two grids and the view switch are made
 * once and moved from page to page, so they must be taken out of the old page before it is
 * dropped.
 */
#include "office/debts_screen.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/ui.h"
#include "desk/kit/files.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/navigation/links.h"
#include "office/parties_data.h"
#include "office/parties_dialogs.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {
// Stands between the amber of 31–60 days and the red of over 90, so the colours warm with the age
// of the debt.
inline const QColor kOrange{0xF0, 0x7A, 0x22};
} // namespace

DebtsScreen::DebtsScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("debtsScreen"));
    holder = setContentColumn();

    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("debtsGrid"));
    table->setRowHeight(36);
    walkInTable = keepAcrossPages(new DeskGrid());
    walkInTable->setObjectName(QStringLiteral("debtsWalkIns"));
    walkInTable->setRowHeight(36);
    walkInTable->setFixedHeight(170);
    walkInTable->setKey(QStringLiteral("walkIns"));
    walkInTable->setColumns({DeskCol::text(TLT("Unpaid walk-in receipt"), "invoiceNumber", 2),
                             [] {
                                 DeskCol d;
                                 d.label = TLT("Date");
                                 d.flex = 2;
                                 d.cell = [](const Json& r) { return DeskCell(dayTimeOf(rowValue(r, "saleDate"))); };
                                 // Sorting goes by the stored date text, not by the day and time
                                 // shown in the cell.
                                 d.sortKey = [](const Json& r) { return Json(sstr(partyText(r, "saleDate"))); };
                                 return d;
                             }(),
                             DeskCol::num(TLT("Total"), "totalAmount"),
                             DeskCol::num(TLT("Still owed"), "dueAmount", hue::red)});
    walkInTable->setOnOpen([this](const Json& row) { guard([&] { collect(row); }); });
    // The positions matter: 0 is the customers' view and 1 the suppliers', as setSuppliers also
    // assumes.
    view = keepAcrossPages(new DeskSegmented({TLT("Customers owe us"), TLT("We owe suppliers")}, 0,
                             [this](int i) { guard([&] { setSuppliers(i == 1); }); }));
    view->setObjectName(QStringLiteral("debtsView"));
}

// One list of columns serves both the grid and the export; only the grid asks for the buttons,
// which have no value to write to a file.
std::vector<DeskCol> DebtsScreen::columns(bool withButtons) const {
    DeskCol name;
    name.label = TLT("Name");
    name.flex = 4;
    name.cell = [](const Json& r) { return DeskCell(partyText(r, "name"), std::nullopt, true); };
    // Lower case in the key keeps "abel" and "Abel" together instead of sorting all capitals
    // first.
    name.sortKey = [](const Json& r) { return Json(sstr(partyText(r, "name").toLower())); };
    name.exportValue = [](const Json& r) { return rowValue(r, "name"); };
    DeskCol total;
    total.label = TLT("Total");
    total.flex = 2;
    total.numeric = true;
    total.cell = [](const Json& r) { return DeskCell(money(rowValue(r, "due")), std::nullopt, true); };
    // The key is the number itself: as text, 900 would sort above 1200.
    total.sortKey = [](const Json& r) { return Json(asNum(rowValue(r, "due"))); };
    total.width = 124;
    std::vector<DeskCol> cols{name,
                              DeskCol::phone(TLT("Phone"), "phone"),
                              DeskCol::num(TLT("0\u2013" "30 days"), "d30", std::nullopt, 2),
                              DeskCol::num(QStringLiteral("31\u201360"), "d60", hue::amber, 2),
                              DeskCol::num(QStringLiteral("61\u201390"), "d90", kOrange, 2),
                              DeskCol::num(TLT("Over 90"), "d90plus", hue::red, 2),
                              DeskCol::num(TLT("Opening"), "opening_balance", std::nullopt, 2),
                              total};
    if (withButtons) {
        // A copy for the button callback, so the buttons stay those of the view the columns were
        // made for. fitColumns makes the columns anew when the view changes.
        const bool suppliersView = sup;
        cols.push_back(buttonsColumn(
            84, // two buttons and their margins: the figures need the room
            [suppliersView](const Json&) {
                std::vector<DeskCellButton> b{{DeskIcon::money,
                                               tlCaption(nullptr, suppliersView ? TLT("Pay") : TLT("Receive payment")),
                                               hue::green}};
                if (!suppliersView) b.push_back({DeskIcon::message, tlCaption(nullptr, TLT("WhatsApp reminder")), std::nullopt});
                return b;
            },
            [screen = const_cast<DebtsScreen*>(this)](const Json& row, int button) {
                // The number is the button's place in the list above: 0 is the payment, in both
                // views. The reminder is 1 and exists only for customers, so a supplier's row
                // never reaches remind.
                screen->guard([&] {
                    if (button == 0) screen->pay(row);
                    else screen->remind(row);
                });
            }));
    }
    return cols;
}

// Serves both a click on the switch and a call from code. The flag is set before the reload
// because load copies it for the worker, and the switch is moved only when it still shows the
// other view.
void DebtsScreen::setSuppliers(bool suppliers) {
    sup = suppliers;
    if (view->current() != (suppliers ? 1 : 0)) view->setCurrent(suppliers ? 1 : 0);
    reload();
}

void DebtsScreen::load() {
    const TlSession* session = &signedIn();
    // The ageing of every open invoice and the unpaid walk-in receipts: read
    // on a worker.
    const int64_t business = session->businessId;
    // The view and the date are copied here, on the UI thread, and the worker's function captures
    // these copies rather than the screen, so it shares no member with it.
    const bool suppliers = sup;
    const QDate today = Clock::now().date();
    loadOnWorker<Read>(
        [business, suppliers, today](Db& db) {
            Read read;
            read.parties = loadAgeing(db, business, suppliers, today);
            // In the suppliers' view this list stays empty, which also clears the receipts left
            // from the customers' view once the read arrives.
            if (!suppliers) read.walkIns = loadWalkIns(db, business);
            read.due = columnSum(read.parties, "due");
            read.d30 = columnSum(read.parties, "d30");
            // The middle card spans two columns of the grid: 200 at 31–60 days and 300 at 61–90
            // show as 500.
            read.d31to90 = columnSum(read.parties, "d60") + columnSum(read.parties, "d90");
            read.d90plus = columnSum(read.parties, "d90plus");
            return read;
        },
        [this](Read read) {
            // The columns of the view read first, so the figures are
            // measured once.
            fitColumns();
            // Both lists of rows are moved out before the rest is kept in sums, so only the four
            // figures of sums may be used afterwards; the rows are read from the grid and from
            // walkInRows.
            table->setRows(std::move(read.parties));
            walkInRows = std::move(read.walkIns);
            sums = std::move(read);
        });
}

// Refers to the grid's own rows, so a caller should not hold on to it across a reload.
const std::vector<Json>& DebtsScreen::parties() const { return table->rows(); }

namespace {

// What a page's frame depends on besides the figures.
QString frameKey(const QWidget* screen, bool suppliers) {
    // Gives text such as "3/en_GB/customers". A new theme tick, another language or the other view
    // each change it, and that is what makes the page or the columns be made again.
    return QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + screen->locale().name() +
           (suppliers ? QStringLiteral("/suppliers") : QStringLiteral("/customers"));
}

} // namespace

void DebtsScreen::render() {
    // A reload of the same view: the figures change in place; making the
    // page anew (and moving the lists into it) is what held the window.
    const QString madeFor = frameKey(this, sup);
    if (page && madeFor == pageMadeFor) {
        fillPage();
        return;
    }
    // Needed here as well as after a read, since a change of theme or language can bring a render
    // with the columns still made for the old one.
    fitColumns();
    if (page) {
        // A widget is deleted together with its parent, so the three kept ones are detached before
        // the page goes; the members pointing to them would otherwise dangle.
        for (QWidget* kept : {static_cast<QWidget*>(table), static_cast<QWidget*>(walkInTable), static_cast<QWidget*>(view)})
            kept->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* excel = new QPushButton(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("debtsExport"));
    excel->setIcon(deskIcon(DeskIcon::spreadsheet, deskColors().accent, 18));
    excel->setCursor(Qt::PointingHandCursor);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    // The frame goes into its place with an empty body, which is filled
    // after: a part put into a page already in its place is styled once,
    // one moved into a new parent again with all it holds.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    page = new DeskPage(TLT("Debts & Payments"), body,
                        sup ? TLT("What the pharmacy owes suppliers")
                            : TLT("What customers owe the pharmacy"),
                        {view, excel});
    holder->addWidget(page);
    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    column->addLayout(cards);
    // Makes one card with an empty value and puts it in the row; fillPage sets the figure, both
    // for a new page and on later refreshes.
    const auto kpi = [&](const QString& label, const QColor& colour, const char* name, DeskIcon icon,
                         const QString& sub = {}) {
        auto* k = new Kpi(label, QString(), deskIcon(icon, colour, 20), colour, sub, {}, body);
        k->setObjectName(QLatin1String(name));
        cards->addWidget(k, 1);
        return k;
    };
    // The text under the figure is a placeholder that fillPage replaces with the real count.
    totalCard = kpi(TLT("Total"), sup ? hue::amber : hue::brandBlue, "debtsTotal", DeskIcon::wallet,
                    QStringLiteral(" accounts"));
    card30 = kpi(TLT("0\u2013" "30 days"), hue::green, "debts30", DeskIcon::clock);
    card90 = kpi(TLT("31\u2013" "90 days"), hue::amber, "debts90", DeskIcon::hourglass);
    cardOver90 = kpi(TLT("Over 90 days"), hue::red, "debtsOver90", DeskIcon::warning);
    // The parties' grid takes the spare height, while the receipts below keep the fixed height
    // given in the constructor.
    column->addWidget(table, 1);
    // Always placed, hidden when there is nothing to show: a table left
    // without a parent would outlive the screen.
    column->addWidget(walkInTable, 0);
    // Noted once the cards exist, so that the next render with the same key may go straight to
    // fillPage.
    pageMadeFor = madeFor;
    fillPage();
}

// Called both when a read arrives and from render; the second call finds the same key and returns
// at once, so the columns are not set twice.
void DebtsScreen::fitColumns() {
    const QString key = frameKey(this, sup);
    if (key == columnsMadeFor) return;
    table->setKey(sup ? QStringLiteral("payables") : QStringLiteral("receivables"));
    table->setEmptyText(sup ? TLT("You owe no supplier anything.") : TLT("No customer owes anything."));
    table->setColumns(columns(true));
    columnsMadeFor = key;
}

// Needs the cards of a built page, so render is its only caller, either with the page it kept or
// after making a new one.
void DebtsScreen::fillPage() {
    walkInTable->setRows(walkInRows);
    totalCard->setValue(kes(sums.due));
    if (auto* accounts = totalCard->findChild<ElidedLabel*>(QStringLiteral("kpiSub")))
        accounts->setText(tlCount(this, static_cast<qint64>(parties().size()), QStringLiteral("account"),
                                  QStringLiteral("accounts")));
    card30->setValue(kes(sums.d30));
    card90->setValue(kes(sums.d31to90));
    cardOver90->setValue(kes(sums.d90plus));
    // An empty list hides the whole table, and the suppliers' view does so whatever the rows.
    walkInTable->setVisible(!sup && !walkInRows.empty());
}

void DebtsScreen::pay(const Json& party) { recordPayment(this, party); }

// The message is composed from the party's row and the pharmacy's name, and goes to the phone
// number on that row.
void DebtsScreen::remind(const Json& party) {
    tlWhatsApp(this, partyText(party, "phone"), debtReminderText(party, DeskState::instance().pharmacyName()));
}

void DebtsScreen::collect(const Json& receipt) { collectOnReceipt(this, receipt); }

// Exports the view shown, with the rows already in the grid and no new read.
void DebtsScreen::exportList() {
    exportGrid(sup ? QStringLiteral("Payables") : QStringLiteral("Receivables"), columns(false), parties());
}

} // namespace tillora
