/*
 * Shows the supplier invoices of a period as a searchable grid, with one purchase opened beside it
 * for a return or a delete. A change of period or search text calls reload(); load() fills
 * `loaded` on a worker, and render() builds the page from `loaded` and `shown`. Opening a row
 * reads that purchase in full into `shown` and renders again without reading the list. The grid,
 * search box and range button live as long as the screen, while the page around them and the side
 * panel are rebuilt on each render. Return and delete work on `shown` and do nothing while it is
 * empty.
 */
#include "purchasing/purchase_history_screen.h"
#include "desk/kit/swahili.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/date_range_button.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/selling/return_request.h"
#include "purchasing/purchase_history_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// Text of only blanks counts as missing: "  " gives the dash, while " B7 " gives "B7".
QString orDash(const Json& v) {
    const QString t = textOf(v).trimmed();
    return t.isEmpty() ? QStringLiteral("—") : t;
}

// The list's columns; `narrow` leaves the supplier's reference, the line
// count and the paid amount to the export, so the rest stay readable beside
// the panel, and shows the day without its time (the panel has it), so the
// sums keep their room.
std::vector<DeskCol> columns(bool narrow = false) {
    DeskCol date = DeskCol::text(TLT("Date"), "purchaseDate", 2);
    // `narrow` is captured by value because the grid calls this after columns() has returned.
    date.cell = [narrow](const Json& row) {
        return DeskCell(narrow ? dayOf(rowValue(row, "purchaseDate")) : dayTimeOf(rowValue(row, "purchaseDate")));
    };
    DeskCol items = DeskCol::num(TLT("Items"), "items", std::nullopt, 1, false);
    DeskCol owed = DeskCol::num(TLT("Owed"), "dueAmount", std::nullopt, 2);
    // Only an amount above zero turns red: 400 is red, while 0 and a negative balance keep the
    // normal colour.
    owed.cell = [](const Json& row) {
        const double due = asNum(rowValue(row, "dueAmount"));
        return DeskCell(money(Json(due)), due > 0 ? std::optional<QColor>(hue::red) : std::nullopt);
    };
    // Sorts on the number and not on the text in the cell, where "1,500.00" would come before
    // "400.00".
    owed.sortKey = [](const Json& row) { return Json(asNum(rowValue(row, "dueAmount"))); };
    DeskCol invoice = DeskCol::text(TLT("Invoice"), "invoiceNumber", 2);
    invoice.width = 88;
    date.width = narrow ? 104 : 146;
    items.width = 64;
    DeskCol total = DeskCol::num(TLT("Total"), "totalAmount", std::nullopt, 2);
    DeskCol paid = DeskCol::num(TLT("Paid"), "paidAmount", std::nullopt, 2);
    total.width = paid.width = owed.width = 104;
    DeskCol ref = DeskCol::text(TLT("Supplier ref"), "note", 3);
    // The three columns are hidden rather than left out, so the list keeps the same columns in the
    // same order in both layouts.
    ref.visible = items.visible = paid.visible = !narrow;
    return {invoice, date, DeskCol::text(TLT("Supplier"), "supplier", 3), ref, items, total, paid, owed};
}

} // namespace

// Builds the parts that outlive a page and wires their callbacks; the page itself is first made in
// render(). The range button starts from the same `range` that load() reads, so the two agree from
// the start.
PurchaseHistoryScreen::PurchaseHistoryScreen(QWidget* parent)
    : DeskScreen(parent), range(DateRange::preset(TLT("This month"))) {
    setObjectName(QStringLiteral("purchaseHistoryScreen"));
    holder = setContentColumn();
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("purchasesGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("Nothing to show yet."));
    table->setKey(QStringLiteral("purchases"));
    table->setColumns(columns());
    table->setOnOpen([this](const Json& row) { guard([&] { open(row); }); });
    // Selecting the purchase already in the panel does nothing. Without this test, a selection
    // reported while render() marks the shown row would read the purchase and render once more,
    // and so on.
    table->setOnSelect([this](const Json& row) {
        if (shown && asInt(shown->value("id", Json())) == asInt(row.value("id", Json()))) return;
        guard([&] { open(row); });
    });
    search = keepAcrossPages(new DeskSearch([this](const QString& t) { guard([&] { setQuery(t); }); },
                            TLT("Invoice, supplier or ref")));
    search->setObjectName(QStringLiteral("purchasesSearch"));
    rangeButton = keepAcrossPages(new DateRangeButton(range, [this](const DateRange& picked) { guard([&] { setPeriod(picked); }); }));
    rangeButton->setObjectName(QStringLiteral("purchasesRange"));
}

// The button is set as well because the period can also come from a caller other than the button.
// `shown` is left alone, so the panel may hold a purchase that the new period does not list.
void PurchaseHistoryScreen::setPeriod(const DateRange& period) {
    range = period;
    rangeButton->setRange(period);
    reload();
}

// Stored before reload(), since load() takes the text from the member. Empty text brings back the
// whole period.
void PurchaseHistoryScreen::setQuery(const QString& text) {
    query = text.trimmed();
    reload();
}

void PurchaseHistoryScreen::load() {
    const TlSession& s = signedIn();
    // The period's purchases with their line counts (a search walks the
    // whole period): read on a worker.
    const int64_t business = s.businessId;
    // Period and text are copied and the worker's lambda captures no `this`, so a change of the
    // members during the read cannot touch the query that is running. Only the second lambda
    // writes to the screen, replacing `loaded` as a whole.
    const DateRange period = range;
    const QString text = query;
    loadOnWorker<std::vector<Json>>(
        [business, period, text](Db& db) { return loadPurchaseHistory(db, business, period, text); },
        [this](std::vector<Json> rows) { loaded = std::move(rows); });
}

// Only the id of `row` is used, so a caller may pass an object with nothing else in it. The list
// row lacks the lines, the user and the returns that panel() needs, hence the second read. If that
// read throws, `shown` and the page stay as they were.
void PurchaseHistoryScreen::open(const Json& row) {
    const Json answer = Api::get(QStringLiteral("purchase/") + QString::number(asInt(row.value("id", Json()))));
    shown = answer.value("data", Json());
    render();
}

// Needs no read: the list is drawn again from `loaded`, and with `shown` empty it gets its wide
// columns back at any window width.
void PurchaseHistoryScreen::close() {
    shown.reset();
    render();
}

// Calls columns() without `narrow`, so the file has the full set even while the panel hides some
// of them. The rows are those last loaded, with the current period and search applied.
void PurchaseHistoryScreen::exportList() {
    exportGrid(QStringLiteral("Purchases ") + range.text(), columns(), loaded);
}

// Asks for a quantity for each line of the shown purchase, posts the return, then opens the
// purchase again so that the panel counts the new return.
void PurchaseHistoryScreen::returnToSupplier() {
    if (!shown) return;
    if (!DeskPerms::check(this, DeskRight::adjustStock, TLT("return to supplier"))) return;
    // A copy, so the lines, title and id stay the same for the whole dialog even if `shown` is
    // replaced or reset meanwhile.
    const Json purchase = *shown;
    const int64_t id = asInt(purchase.value("id", Json()));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Pairs each purchase line's id with its input, so a quantity is matched by id and not by its
    // position in the dialog.
    std::vector<std::pair<int64_t, DeskField*>> fields;
    for (const Json& d : purchase.value("details", Json::array())) {
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        const QString name = textOf(d.value("product", Json::object()).value("productName", Json()));
        auto* label = new ElidedLabel(tlCaption(body, TLT("%1 \u00B7 batch %2 \u00B7 received %3 at %4"))
                                          .arg(name, orDash(d.value("batch_no", Json())), qty(d.value("quantities", Json())),
                                               money(d.value("purchase_with_tax", Json()))),
                                      2, body);
        label->setFont(deskFont(13));
        row->addWidget(label, 1);
        DeskField* f = field(TLT("Return qty"), FieldOptions{.number = true});
        f->setObjectName(QStringLiteral("returnQty"));
        // Starts at 0, so the user fills in only the lines that go back.
        f->setText(QStringLiteral("0"));
        f->setFixedWidth(120);
        row->addWidget(f);
        column->addLayout(row);
        fields.emplace_back(asInt(d.value("id", Json())), f);
    }
    QLabel* note = plainLabel(
        tlCaption(body, TLT("The supplier balance goes down first; anything over it is treated as a refund to you.")),
        deskFont(12), deskColors().muted, body);
    note->setWordWrap(true);
    column->addWidget(note);
    DeskDialogOptions options;
    options.title =
        tlTr(this, QStringLiteral("Return to supplier \u00B7 %1")).arg(textOf(purchase.value("invoiceNumber", Json())));
    options.saveLabel = TLT("Return");
    // The lambda captures locals by reference, which holds because deskDialog gives its result
    // before this method ends. The fields are read here, on saving, and not after the dialog, when
    // they may be gone with its body.
    const bool done = deskDialog(this, body, [&] {
        std::vector<ReturnEntry> entries;
        // Every line is passed on with its text as typed, those still at 0 included;
        // buildPurchaseReturn has to sort them out.
        for (const auto& [lineId, f] : fields) entries.push_back({lineId, f->text()});
        // Worked out from the purchase as stored now, as the store will.
        const TlSession& s = signedIn();
        const ReturnForm form = buildPurchaseReturn(*s.db, s.businessId, id, entries, Clock::now());
        Api::form(QStringLiteral("purchases-return"), form.fields);
    }, options);
    if (!done) return;
    DeskState::instance().touch();
    // Reads the purchase again rather than patching `shown`, as the return changes what the store
    // holds for it.
    open(Json{{"id", id}});
}

// The right is checked before the question, so a user without it is never asked to confirm.
void PurchaseHistoryScreen::remove() {
    if (!shown) return;
    const QString number = textOf(shown->value("invoiceNumber", Json()));
    if (!DeskPerms::check(this, DeskRight::deleteRecords, QStringLiteral("purchase ") + number)) return;
    if (!deskConfirm(this, tlTr(this, TLT("Delete %1?")).arg(number),
                     TLT("The stock received on this invoice is removed. This is refused if any of it has been sold."),
                     TLT("Delete"), true))
        return;
    // `shown` is cleared only after the delete has gone through. If Api::del throws, the panel
    // stays on the purchase, which still exists.
    Api::del(QStringLiteral("purchase/") + QString::number(asInt(shown->value("id", Json()))));
    shown.reset();
    DeskState::instance().touch();
    render();
}

// Rebuilds the page from `loaded` and `shown`, and reads nothing from the store.
void PurchaseHistoryScreen::render() {
    // Narrow needs both an open panel and a width under 1240: at 1200 the list is narrow with the
    // panel open and wide once it closes, and at 1240 it is wide either way. resizeEvent() must
    // use the same rule, or the columns would change at the next resize.
    narrow = shown && width() < 1240;
    table->setColumns(columns(narrow));
    table->setRows(loaded);
    table->setSelectedId(shown ? shown->value("id", Json()) : Json());
    if (page) {
        // Qt deletes children with their parent, so the three lasting widgets are taken out before
        // the old page is dropped. Otherwise the members would point to deleted widgets when the
        // new page takes them in.
        table->setParent(nullptr);
        search->setParent(nullptr);
        rangeButton->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* body = new QWidget();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(table, 1);
    if (shown) row->addWidget(panel());
    auto* excel = new QPushButton(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("purchasesExport"));
    excel->setIcon(deskIcon(DeskIcon::spreadsheet, deskColors().accent, 18));
    excel->setCursor(Qt::PointingHandCursor);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    search->setMinimumWidth(200);
    page = new DeskPage(TLT("Purchase History"), body, purchaseHistorySubtitle(loaded),
                        {search, rangeButton, excel});
    holder->addWidget(page);
}

void PurchaseHistoryScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    const bool now = shown && width() < 1240;
    // A drag of the window edge sends many resize events; the columns are set again only when the
    // width crosses the limit. The page and panel are not rebuilt, so the panel keeps its scroll
    // position.
    if (now == narrow) return;
    narrow = now;
    table->setColumns(columns(narrow));
}

// Needs `shown` to hold a purchase; render() is its only caller and tests that first. The caller
// takes the returned widget into its layout.
QWidget* PurchaseHistoryScreen::panel() {
    const DeskColors& c = deskColors();
    // A reference into `shown`, good only while the panel is being built. The button handlers
    // below therefore capture `this` and look at `shown` again when clicked.
    const Json& p = *shown;
    auto* inside = new QWidget();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    auto* title = new ElidedLabel(textOf(p.value("invoiceNumber", Json())) + QStringLiteral(" · ") +
                                      textOf(p.value("party", Json::object()).value("name", Json())),
                                  1, inside);
    title->setFont(deskFont(15, 700));
    setTextColor(title, c.ink);
    top->addWidget(title, 1);
    auto* closeButton = new QToolButton(inside);
    closeButton->setObjectName(QStringLiteral("panelClose"));
    closeButton->setIcon(deskIcon(DeskIcon::close, c.muted, 16));
    closeButton->setToolTip(tlCaption(this, TLT("Close")));
    connect(closeButton, &QToolButton::clicked, this, guarded([this] { close(); }));
    top->addWidget(closeButton);
    column->addLayout(top);
    QString by = textOf(p.value("user", Json::object()).value("name", Json()));
    QLabel* when = plainLabel(tlCaption(inside, TLT("%1 \u00B7 by %2")).arg(dayTimeOf(p.value("purchaseDate", Json())), by),
                              deskFont(12.5),
                              c.muted, inside);
    column->addWidget(when);
    if (!textOf(p.value("note", Json())).isEmpty()) {
        QLabel* note = plainLabel(textOf(p.value("note", Json())), deskFont(12.5), c.muted, inside);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    auto* list = new QWidget();
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    for (const Json& d : p.value("details", Json::array())) {
        auto* entry = new QHBoxLayout();
        auto* names = new QVBoxLayout();
        names->setSpacing(2);
        auto* name = new ElidedLabel(textOf(d.value("product", Json::object()).value("productName", Json())), 1, list);
        name->setFont(deskFont(13, 600));
        setTextColor(name, c.ink);
        names->addWidget(name);
        // Tested for empty text before dayOf, so a line without an expiry date shows a dash.
        const QString expiry = textOf(d.value("expire_date", Json())).isEmpty() ? QStringLiteral("—")
                                                                              : dayOf(d.value("expire_date", Json()));
        auto* sub = new ElidedLabel(tlCaption(this, TLT("Batch %1 · exp %2 · sell %3"))
                                        .arg(orDash(d.value("batch_no", Json())), expiry, money(d.value("sales_price", Json()))),
                                    1, list);
        sub->setFont(deskFont(11.5));
        setTextColor(sub, c.muted);
        names->addWidget(sub);
        entry->addLayout(names, 1);
        entry->addWidget(plainLabel(qty(d.value("quantities", Json())) + QStringLiteral(" × ") +
                                        money(d.value("purchase_with_tax", Json())),
                                    deskFont(12.5), c.ink, list));
        lines->addLayout(entry);
    }
    // Takes up the spare height, so a purchase with few lines has them at the top instead of
    // spread out.
    lines->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // Only the lines scroll and take the spare height; the title, totals and buttons stay in view
    // however long the invoice is.
    column->addWidget(scroll, 1);
    QLabel* totals = plainLabel(tlCaption(this, TLT("Total %1 · paid %2 · owed %3"))
                                    .arg(kes(asNum(p.value("totalAmount", Json()))), kes(asNum(p.value("paidAmount", Json()))),
                                         kes(asNum(p.value("dueAmount", Json())))),
                                deskFont(12.5, 600), c.ink, inside);
    totals->setWordWrap(true);
    column->addWidget(totals);
    const size_t returns = p.value("purchase_returns", Json::array()).size();
    if (returns > 0) {
        QLabel* count = plainLabel(tlCaption(this, TLT("%1 return(s) recorded")).arg(returns), deskFont(12.5, 600),
                                   hue::amber, inside);
        count->setObjectName(QStringLiteral("panelReturns"));
        column->addWidget(count);
    }
    auto* buttons = new QHBoxLayout();
    auto* back = new QPushButton(tlCaption(this, TLT("Return to supplier")), inside);
    back->setObjectName(QStringLiteral("panelReturn"));
    connect(back, &QPushButton::clicked, this, guarded([this] { returnToSupplier(); }));
    auto* del = new QPushButton(tlCaption(this, TLT("Delete")), inside);
    del->setObjectName(QStringLiteral("panelDelete"));
    del->setStyleSheet(QStringLiteral("color: %1;").arg(css(hue::red)));
    connect(del, &QPushButton::clicked, this, guarded([this] { remove(); }));
    buttons->addWidget(back);
    buttons->addWidget(del);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* panelView = new DeskPanel(inside, {}, nullptr, QMargins(14, 14, 14, 14), true);
    panelView->setObjectName(QStringLiteral("purchasePanel"));
    // Fixed, so all the width gained or lost by the window goes to the grid, which has the stretch
    // in render().
    panelView->setFixedWidth(340);
    return panelView;
}

} // namespace tillora
