/*
 * Shows the sales of a period as a searchable, filterable list with its key figures, and opens one
 * sale at a time in a side panel to print, return or delete. The query `q` drives everything: a
 * change to it reloads, load() reads on a worker into `loaded`, and render() builds a new page
 * around widgets that are kept. The open sale lives in `current`, null for none; after changing
 * it, showPanel() must run so that the selection, the columns and the panel agree with it.
 */
#include "office/sales_history_screen.h"
#include "office/sales_history_parts.h"
#include "desk/kit/swahili.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/selling/return_request.h"
#include "desk/printing/sale_print.h"
#include "desk/kit/date_range_button.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/export_job.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/tab_order.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

using namespace sales_history;

// Sets up the query and the lasting widgets but reads no sales. The order counts: `q` must have
// its period before the range button and the chips are made, since they start from its values.
SalesHistoryScreen::SalesHistoryScreen(std::optional<int64_t> partyId, const QString& title, QWidget* parent)
    : DeskScreen(parent), pageTitle(title.isEmpty() ? TLT("Sales History") : title) {
    setObjectName(QStringLiteral("salesHistoryScreen"));
    q.range = DateRange::preset(TLT("Today"));
    q.partyId = partyId;
    // One customer's page opens on the whole history instead of today, as that customer may have
    // bought nothing today.
    if (partyId) q.range = DateRange{QDate(2015, 1, 1), Clock::now().date(), TLT("All time")};

    holder = setContentColumn();

    // What lives as long as the screen, so the sort, the selection, the
    // scroll and the typed search survive every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("salesGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("No sales in this period."));
    table->setKey(QStringLiteral("sales"));
    table->setOnSelect([this](const Json& row) { guard([&] { open(row); }); });
    table->setOnOpen([this](const Json& row) { guard([&] { open(row); }); });
    search = keepAcrossPages(new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                            TLT("Receipt, customer, phone or M-Pesa code")));
    search->setObjectName(QStringLiteral("salesSearch"));
    table->takeDownFrom(search);
    rangeButton = keepAcrossPages(new DateRangeButton(q.range, [this](const DateRange& picked) { guard([&] { setPeriod(picked); }); }));
    rangeButton->setObjectName(QStringLiteral("salesRange"));
    chipRow = keepAcrossPages(new DeskChips({TLT("All"), TLT("Paid"), TLT("On credit")}, q.filter,
                            [this](const QString& chip) { guard([&] { setFilter(chip); }); }));
    chipRow->setObjectName(QStringLiteral("salesChips"));
    // The host stays for the screen's life while showPanel() swaps what is inside it; it is hidden
    // until a sale is open.
    panelHost = keepAcrossPages(new QWidget());
    panelHost->setObjectName(QStringLiteral("salePanelHost"));
    panelHost->setFixedWidth(kPanelWidth);
    panelLayout = new QVBoxLayout(panelHost);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelHost->hide();
}

// Gives 0 when no sale is open, which the actions below take as nothing to do.
int64_t SalesHistoryScreen::saleId() const { return current.is_object() ? asInt(current.value("id", Json())) : 0; }

// Describes the columns for the present width and open sale, so it must be asked again when either
// changes. Hidden columns stay in the result with `visible` off. With `all` set, for the export,
// none of the three width flags can be true and every column stays visible.
std::vector<DeskCol> SalesHistoryScreen::columns(bool all) const {
    // With a sale open the list gives up columns as the width shrinks (the
    // panel shows them for the open sale; the export keeps them all).
    const bool open = !all && !current.is_null();
    // `compact` drops items, how it was paid, profit and cashier; `narrow` drops the date as well.
    // `folded` applies only without an open sale and hides the date, items and payment, whose
    // content moves to second lines.
    const bool compact = open && width() < kWideWidth;
    const bool narrow = open && width() < kNarrowWidth;
    // Without a sale open but narrower than every column at its width (the
    // smallest window, in Swahili), the moment moves under the receipt
    // number and the items and how it was paid under the customer, so every
    // figure, the cashier and the returns read whole.
    const bool folded = !all && !open && width() < kNarrowWidth;
    DeskCol receipt = DeskCol::text(TLT("Receipt"), "invoiceNumber", 2);
    receipt.width = 88;
    if (folded)
        receipt.cell = [](const Json& r) {
            DeskCell cell(textOf(r, "invoiceNumber"));
            cell.sub = dayTimeOf(saleMoment(r));
            return cell;
        };
    DeskCol date;
    date.label = TLT("Date");
    date.width = 168;
    date.visible = !narrow && !folded;
    // The moment each sale was made (a sale after the day's Z report counts
    // on the next day but keeps its own time).
    date.cell = [](const Json& r) { return DeskCell(dayTimeOf(saleMoment(r))); };
    // Sorts by the stored moment, not by the text the cell shows.
    date.sortKey = [](const Json& r) { return Json(asText(saleMoment(r))); };
    date.exportValue = [](const Json& r) { return saleMoment(r); };
    DeskCol customer;
    customer.label = TLT("Customer");
    customer.flex = 3;
    // Translated once and captured by value, because the cell function runs long after this call
    // has returned.
    const QString walkIn = tlCaption(this, TLT("Walk-in"));
    customer.cell = [this, walkIn, folded](const Json& r) {
        DeskCell cell(r.value("customer", Json()).is_null() ? walkIn : customerOf(r));
        if (folded)
            cell.sub = tlCount(this, asInt(rowValue(r, "items")), QStringLiteral("item"), QStringLiteral("items")) +
                       QStringLiteral(" \u00b7 ") + paidByIn(r, DeskState::instance().locale());
        return cell;
    };
    // Lower case, so that "anna" and "Anna" sort side by side instead of capitals coming first.
    customer.sortKey = [](const Json& r) { return Json(sstr(textOf(r, "customer").toLower())); };
    customer.exportValue = [](const Json& r) { return Json(sstr(customerOf(r))); };
    DeskCol items = DeskCol::num(TLT("Items"), "items", std::nullopt, 1, false);
    items.width = 64;
    items.visible = !compact && !folded;
    DeskCol paidBy = DeskCol::text(TLT("Paid by"), "paymentType", 2);
    paidBy.cell = [](const Json& r) { return DeskCell(paidByIn(r, DeskState::instance().locale())); };
    // Sorting and export use the stored names; only the cell shows them in the user's language, so
    // an exported file does not depend on it.
    paidBy.sortKey = [](const Json& r) { return Json(sstr(paidByOf(r).toLower())); };
    paidBy.exportValue = [](const Json& r) { return Json(sstr(paidByOf(r))); };
    paidBy.visible = !compact && !folded;
    DeskCol total = DeskCol::num(TLT("Total"), "totalAmount", std::nullopt, 2);
    total.width = 96;
    DeskCol owed;
    owed.label = TLT("Owed");
    owed.width = 92;
    owed.numeric = true;
    owed.cell = [](const Json& r) {
        const double due = asNum(rowValue(r, "dueAmount"));
        return DeskCell(money(Json(due)), due > 0 ? std::optional<QColor>(hue::red) : std::nullopt);
    };
    // Sorts by the number: as text, 1000 would come before 200.
    owed.sortKey = [](const Json& r) { return Json(asNum(rowValue(r, "dueAmount"))); };
    std::vector<DeskCol> cols{receipt, date, customer, items, paidBy, total, owed};
    // Without the right the column is left out altogether, not just hidden, so the export has no
    // profit either.
    if (deskMayViewProfit()) {
        DeskCol profit = DeskCol::num(TLT("Profit"), "lossProfit", std::nullopt, 2);
        profit.width = 92;
        profit.visible = !compact;
        cols.push_back(profit);
    }
    DeskCol cashier = DeskCol::text(TLT("Cashier"), "cashier", 2);
    cashier.visible = !compact;
    cols.push_back(cashier);
    DeskCol returned;
    returned.label = QString();
    returned.width = 76;
    returned.cell = [returnText = tlCaption(this, TLT("Return"))](const Json& r) {
        DeskCell cell;
        if (asInt(rowValue(r, "returns")) > 0) {
            cell.text = returnText;
            cell.color = hue::amber;
            cell.pill = true;
        }
        return cell;
    };
    returned.exportValue = [](const Json&) { return Json(""); };
    cols.push_back(returned);
    return cols;
}

void SalesHistoryScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    fitToWidth();
}

// Turns the width and the open sale into one of four steps: 0 shows all columns, 1 is compact, 2
// is narrow with a sale open, 3 is folded without one. The steps must follow the same limits as
// the flags in columns(). Nothing to fit until the constructor has made the table.
void SalesHistoryScreen::fitToWidth() {
    if (!table) return;
    const int now = current.is_null() ? (width() >= kNarrowWidth ? 0 : 3)
                    : width() >= kWideWidth ? 0 : width() >= kNarrowWidth ? 1 : 2;
    // A resize brings many events, and the columns are set again only when a limit is crossed.
    // showPanel() resets `fitted` to get past this.
    if (now == fitted) return;
    fitted = now;
    // Rows of two lines while the moment sits under the receipt number.
    table->setRowHeight(now == 3 ? 44 : 36);
    panelHost->setFixedWidth(width() < kNarrowWidth ? kNarrowPanelWidth : kPanelWidth);
    search->setFixedWidth(width() < kNarrowWidth ? 230 : 320);
    table->setColumns(columns());
}

void SalesHistoryScreen::setSearch(const QString& text) {
    q.search = text.trimmed();
    reload();
}

// The text is compared as it stands when the query is built: "Paid" and "On credit" narrow the
// list, and anything else lists all sales.
void SalesHistoryScreen::setFilter(const QString& filter) {
    q.filter = filter;
    // Moves the chip only when it shows something else, so chip and query agree whoever made the
    // call.
    if (chipRow->chosen() != filter) chipRow->choose(filter);
    reload();
}

void SalesHistoryScreen::setPeriod(const DateRange& range) {
    q.range = range;
    // Keeps the button's text in step with the query when the period comes from elsewhere.
    rangeButton->setRange(range);
    reload();
}

void SalesHistoryScreen::load() {
    const TlSession& s = signedIn();
    // Up to a thousand sales of the period and the figures of them all: read
    // on a worker, as is every search, filter and period change (a reload).
    const int64_t business = s.businessId;
    // The worker gets copies and never touches the screen, so a new search typed meanwhile cannot
    // change the query it is reading with.
    const SalesQuery query = q;
    // The default cap limits the rows but not the figures: with 1,500 matching sales `loaded`
    // holds 1,000 rows and a count of 1,500.
    loadOnWorker<SalesList>([business, query](Db& db) { return loadSales(db, business, query); },
                            [this](SalesList list) { loaded = std::move(list); });
}

void SalesHistoryScreen::exportList() {
    // Every matching sale, newest first, whatever the list shows or its sort;
    // a year of sales is read and written on a worker.
    if (exporting) return;
    const QString title = QStringLiteral("Sales ") + q.range.text();
    // Asked before anything is marked as running, so a refusal leaves the button as it was.
    const auto pass = deskMayExport(this, exportFileName(title));
    if (!pass) return;
    const TlSession& s = signedIn();
    // Built here and not on the worker, because columns() reads the screen and the user's rights.
    const std::vector<DeskCol> cols = columns(true);
    const int64_t business = s.businessId;
    const SalesQuery query = q;
    // Stops a second export from starting. render() may replace the button while this one runs, so
    // the new button takes its state from this flag.
    exporting = true;
    if (exportButton) exportButton->setEnabled(false);
    deskExportOnWorker(
        *pass, this, s.db->path(), exportFileName(title),
        [title, cols, business, query](Db& db, const QString& path) {
            // A cap of 0 lifts the limit, so the file holds the sales that the list leaves out.
            const SalesList all = loadSales(db, business, query, 0);
            writeWorkbook(path, title, gridExportHeader(cols), gridExportRows(cols, all.rows));
        },
        [this] {
            exporting = false;
            if (exportButton) exportButton->setEnabled(true);
        });
}

// Shows the figures of every matching sale, not just the rows listed. They come from `loaded`, so
// the result is only as fresh as the last load and is made anew by each render().
QWidget* SalesHistoryScreen::figures() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("salesFigures"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto add = [&](const QString& label, const QString& value, DeskIcon icon, const QColor& colour, const QString& sub,
                   const char* name) {
        auto* k = new Kpi(label, value, deskIcon(icon, colour, 20), colour, sub);
        k->setObjectName(QLatin1String(name));
        layout->addWidget(k, 1);
    };
    add(TLT("Sales"), kes(loaded.total), DeskIcon::receipt, hue::brandBlue,
        tlCount(this, loaded.count, QStringLiteral("receipt"), QStringLiteral("receipts")), "salesTotal");
    add(TLT("Average sale"), kes(averageSale(loaded)), DeskIcon::chart, hue::teal, {}, "salesAverage");
    add(TLT("Given on credit"), kes(loaded.due), DeskIcon::creditCard, hue::amber, {}, "salesCredit");
    if (deskMayViewProfit())
        add(TLT("Gross profit"), kes(loaded.profit), DeskIcon::trendUp, hue::green, marginText(loaded),
            "salesProfit");
    return row;
}

// Replaces the page with one built from `loaded`. The kept widgets are taken out of the old page,
// the old page is dropped, and then they are placed in the new one.
void SalesHistoryScreen::render() {
    table->setColumns(columns());
    table->setRows(loaded.rows);
    // Noted before the search box changes parent, since that takes the focus from it; the last
    // line gives it back, so typing goes on through a reload.
    const bool typing = search->hasFocus();
    if (page) {
        // A widget takes its children with it when it is deleted, so these must be out of the old
        // page before it is dropped. A new kept widget has to be added to this list.
        for (QWidget* kept : {static_cast<QWidget*>(table), static_cast<QWidget*>(search),
                              static_cast<QWidget*>(rangeButton), static_cast<QWidget*>(chipRow), panelHost})
            kept->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(figures());
    column->addWidget(chipRow);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    row->addWidget(table, 1);
    row->addWidget(panelHost, 0);
    column->addLayout(row, 1);

    QPushButton* excel = deskTitleButton(QStringLiteral("Excel"), DeskIcon::spreadsheet, "salesExport", false);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    // An export started from the previous page may still be running.
    excel->setEnabled(!exporting);
    exportButton = excel;
    page = new DeskPage(pageTitle, body, salesSubtitle(loaded, q.range), {search, rangeButton, excel});
    holder->addWidget(page);
    // Fills the host again from `current`, so an open sale stays open across a reload.
    showPanel();
    if (typing) search->setFocus(Qt::OtherFocusReason);
}

// Needs only the row's id and fetches the full sale, with its lines, payments and returns, which
// the list's rows lack. `current` changes only once a whole sale has arrived, so a failed read
// cannot leave the panel half filled.
void SalesHistoryScreen::open(const Json& row) {
    const int64_t id = asInt(rowValue(row, "id"));
    if (id <= 0) return;
    Json sale;
    try {
        sale = Api::get(QStringLiteral("sales/") + QString::number(id)).value("data", Json());
    } catch (const UserError&) {
        return; // gone or unreadable: the panel stays as it was
    }
    if (!sale.is_object()) return;
    current = sale;
    showPanel();
}

void SalesHistoryScreen::closePanel() {
    current = Json();
    showPanel();
}

// Brings everything that depends on `current` into line with it: the highlighted row, the host,
// the columns and the panel. Safe to repeat, as the old panel is cleared first.
void SalesHistoryScreen::showPanel() {
    deskClearLayout(panelLayout);
    // A null id clears the highlight when no sale is open.
    table->setSelectedId(current.is_null() ? Json() : current.value("id", Json()));
    panelHost->setVisible(!current.is_null());
    // -1 matches no step, so the fit runs in full even at an unchanged width; opening or closing a
    // sale changes the columns by itself.
    fitted = -1;
    fitToWidth();
    if (!current.is_null()) {
        panelLayout->addWidget(panel());
        // Tab goes on from the list to the open sale's buttons.
        deskTabAfter(table->view(), panelHost);
    }
}

void SalesHistoryScreen::reprint() {
    if (const int64_t id = saleId()) printSale(id, std::nullopt, false, this, true); // marked COPY
}

void SalesHistoryScreen::printA4() {
    if (const int64_t id = saleId()) printSale(id, QStringLiteral("A4"), true, this);
}

void SalesHistoryScreen::savePdf() {
    const int64_t id = saleId();
    if (!id) return;
    const QString number = textOf(current, "invoiceNumber");
    // The right to export is asked for with the file's name before anything is written, and the
    // pass it gives goes on to the save.
    const auto pass = deskMayExport(this, invoiceFileName(number));
    if (!pass) return;
    saveSalePdf(*pass, id, number);
}

// Takes a return in a dialog: check that something is left, ask for the right, show one quantity
// field per sold line, then record and reopen the sale. The dialog's callbacks use this function's
// locals by reference, which holds because deskDialog() returns only when the dialog is done.
void SalesHistoryScreen::returnItems() {
    const int64_t id = saleId();
    if (!id) return;
    const QString number = textOf(current, "invoiceNumber");
    // A sale whose every item came back already has nothing to return: said
    // at once, before a manager is asked for a PIN or an empty form opens.
    const TlSession& session = signedIn();
    if (saleFullyReturned(*session.db, session.businessId, id)) {
        tlToast(this,
                tlTr(this, TLT("Nothing left to return: everything on %1 has been returned already."))
                    .arg(number),
                true);
        return;
    }
    if (!DeskPerms::check(this, DeskRight::returns, number)) return;
    const DeskColors& c = deskColors();

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    std::vector<std::pair<int64_t, DeskField*>> fields;
    QLabel* effect = nullptr;
    // What the store will record, worked out again at each change.
    auto preview = [&fields, &effect, id] {
        // The label is made after the fields and is gone after the dialog; a change reported
        // outside that time is ignored.
        if (!effect) return;
        std::vector<ReturnEntry> entries;
        for (const auto& [lineId, f] : fields) entries.push_back({lineId, f->text()});
        try {
            const TlSession& s = signedIn();
            // The same function works out the preview and the record, so both follow one rule. On
            // a sale owing 300, a return worth 500 takes 300 off the debt and gives back 200.
            const ReturnForm form = buildSaleReturn(*s.db, s.businessId, id, entries, Clock::now());
            effect->setText(form.dueCut > 0
                                ? tlCaption(effect, TLT("Worth %1 \u00B7 %2 off what is owed \u00B7 give back %3"))
                                      .arg(kes(form.value), kes(form.dueCut), kes(form.refund))
                                : tlCaption(effect, TLT("Worth %1 \u00B7 give back %2")).arg(kes(form.value), kes(form.refund)));
        } catch (const UserError&) {
            // A half-typed quantity is normal here, so the text is just cleared; the save does not
            // catch the error and so does not pass over it.
            effect->setText(QString());
        }
    };
    for (const Json& d : current.value("details", Json::array())) {
        auto* entry = new QWidget(body);
        entry->setObjectName(QStringLiteral("returnLine"));
        auto* h = new QHBoxLayout(entry);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        const QString product = textOf(d.value("product", Json()), "productName");
        const QString sold = qty(d.value("quantities", Json()));
        const QString price = money(d.value("price", Json()));
        const QString batch = textOf(d, "batch_no");
        const QString text = batch.isEmpty()
                                 ? tlCaption(body, TLT("%1 \u00B7 sold %2 at %3")).arg(product, sold, price)
                                 : tlCaption(body, TLT("%1 \u00B7 sold %2 at %3 \u00B7 batch %4")).arg(product, sold, price, batch);
        h->addWidget(line(text, deskFont(13), c.ink, nullptr, entry), 1);
        FieldOptions o;
        o.number = true;
        o.onChanged = [&preview](const QString&) { preview(); };
        DeskField* f = field(TLT("Return qty"), o, entry);
        f->setText(QStringLiteral("0"));
        f->setFixedWidth(100);
        h->addWidget(f, 0);
        // Keyed by the sale line's id, not the product, so two lines of one product from different
        // batches stay apart.
        fields.emplace_back(asInt(d.value("id", Json())), f);
        column->addWidget(entry);
    }
    column->addWidget(line(tlCaption(body, TLT("Stock goes back to the same batch. Money owed is reduced first; anything over "
                                          "it is refunded from the drawer.")),
                           deskFont(12.5), c.muted, "returnNote", body));
    effect = line(QString(), deskFont(13, 600), c.ink, "returnEffect", body);
    column->addWidget(effect);

    // The screen can be destroyed while the dialog is open, so this is checked before any member
    // is used again.
    QPointer<SalesHistoryScreen> self(this);
    const bool saved = deskDialog(
        this, body,
        [&] {
            std::vector<ReturnEntry> entries;
            for (const auto& [lineId, f] : fields) entries.push_back({lineId, f->text()});
            const TlSession& s = signedIn();
            // Built from the sale as it is stored now, not the panel's copy.
            const ReturnForm form = buildSaleReturn(*s.db, s.businessId, id, entries, Clock::now());
            // Recorded first, so the message to hand over cash appears only if the return went
            // through.
            Api::form(QStringLiteral("sales-return"), form.fields);
            if (form.refund > 0)
                deskToast(tlTr(this, TLT("Give the customer %1 back.")).arg(kes(form.refund)));
        },
        DeskDialogOptions{tlTr(this, TLT("Customer return \u00B7 %1")).arg(number), 640,
                          TLT("Record return")});
    effect = nullptr;
    if (!saved || !self) return;
    DeskState::instance().touch();
    // Fetches the sale again, so the panel shows the new return and sums; open() needs no more
    // than the id.
    open(Json{{"id", id}});
}

// Asks for the right first and for confirmation second. If the deletion throws, the lines after it
// do not run and the panel keeps showing the sale.
void SalesHistoryScreen::deleteSale() {
    const int64_t id = saleId();
    if (!id) return;
    const QString number = textOf(current, "invoiceNumber");
    if (!DeskPerms::check(this, DeskRight::deleteSale, number)) return;
    if (!deskConfirm(this, tlTr(this, TLT("Delete %1?")).arg(number),
                     TLT("The stock goes back, any debt is removed and the cash is taken off the drawer. It "
                                    "stays in the activity log."),
                     TLT("Delete"), true))
        return;
    Api::del(QStringLiteral("sales/") + QString::number(id));
    // Cleared before touch(), so that a redraw it sets off no longer shows the deleted sale.
    current = Json();
    DeskState::instance().touch();
    showPanel();
}

// Opens a customer's sales as a page of their own and leaves this screen's query alone. A missing,
// zero or non-numeric partyId is ignored, as toLongLong() turns text that is no number into 0.
void SalesHistoryScreen::navigated(const DeskNavArgs& args) {
    if (!args.contains(QStringLiteral("partyId"))) return;
    const int64_t partyId = args.value(QStringLiteral("partyId")).toLongLong();
    if (partyId <= 0) return;
    const TlSession& s = signedIn();
    // Looked up within the signed-in business only; a party of another one gives no name, and the
    // new page's query, limited the same way, finds no sales for it.
    const Json name = s.db->scalar("SELECT name FROM parties WHERE id = ? AND business_id = ?", {partyId, s.businessId});
    const QString who = name.is_null() ? QString() : textOf(name);
    QString title = args.value(QStringLiteral("title")).toString();
    if (title.isEmpty()) title = tlCaption(nullptr, TLT("Sales to %1")).arg(who);
    DeskNav::instance().openPage(tlCaption(nullptr, TLT("Sales: %1")).arg(who), DeskIcon::receipt,
                                 new SalesHistoryScreen(partyId, title), QStringLiteral("sales"));
}

} // namespace tillora
