/*
 * Lets the user find a batch, enter the quantity counted for it and look back at past corrections.
 * Both lists are read on a worker into listed and recent, and render puts them in two grids that
 * outlive the page around them. A typed search rereads the batches alone, while load reads batches
 * and history together; query ties the two paths, so rows for an older text don't replace newer
 * ones. Opening a batch leads to the count dialog, whose save goes through applyAdjustment and
 * then touches the shared state.
 */
#include "stock/stock_take_screen.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "stock/stock_take_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "desk/kit/swahili.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tillora {

// The grids, search box and tabs are built once here and only rehoused by render, so the typed
// text and the chosen tab outlast a rebuilt page. The history starts hidden to match tab 0.
StockTakeScreen::StockTakeScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("stockTakeScreen"));
    holder = setContentColumn();

    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("takeGrid"));
    table->setRowHeight(48);
    table->setKey(QStringLiteral("stocktake"));
    table->setEmptyText(TLT("No batches match."));
    DeskCol medicine;
    medicine.label = TLT("Medicine");
    medicine.flex = 5;
    medicine.cell = [subLine = tlCaption(this, TLT("Batch %1  |  Exp %2"))](const Json& r) {
        DeskCell c(textOf(r, "productName"), std::nullopt, true);
        // Both values go into one arg call, which fills the pattern in a single pass: a batch
        // number that itself holds "%2" is shown as it is.
        c.sub = subLine.arg(orDash(textOf(r, "batch_no")), orDash(textOf(r, "expire_date")));
        return c;
    };
    DeskCol onRecord;
    onRecord.label = TLT("On record");
    onRecord.numeric = true;
    onRecord.width = 140;
    onRecord.cell = [](const Json& r) {
        return DeskCell(plainQty(asNum(r.value("productStock", Json()))), deskColors().accent, true);
    };
    table->setColumns({medicine, onRecord});
    table->setOnOpen([this](const Json& row) { guard([&] { count(row); }); });

    past = keepAcrossPages(new DeskGrid());
    past->setObjectName(QStringLiteral("takeHistory"));
    past->setRowHeight(48);
    past->setKey(QStringLiteral("stocktake-history"));
    past->setEmptyText(TLT("No adjustments yet"));
    DeskCol what;
    what.label = TLT("Medicine");
    what.flex = 5;
    what.cell = [](const Json& r) {
        DeskCell c(textOf(r, "product_name"), std::nullopt, true);
        c.sub = textOf(r, "adjust_date") + QStringLiteral("  |  ") + textOf(r, "reason") + QStringLiteral("  |  ") +
                textOf(r, "adjusted_by");
        return c;
    };
    DeskCol difference;
    difference.label = TLT("Difference");
    difference.numeric = true;
    difference.width = 140;
    difference.cell = [](const Json& r) {
        const double d = asNum(r.value("difference", Json()));
        // The plus sign is added by hand because plainQty writes only a minus: 3 shows as "+3" in
        // green, -2.5 as "-2.5" in red, and 0 as a plain "0" in green.
        return DeskCell((d > 0 ? QStringLiteral("+") : QString()) + plainQty(d), d < 0 ? hue::red : hue::green, true);
    };
    past->setColumns({what, difference});
    past->hide();

    searchBox = keepAcrossPages(new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                               TLT("Search medicine, code or batch"), true));
    searchBox->setObjectName(QStringLiteral("takeSearch"));
    // Down or Enter in the search reaches the list; Enter there counts the batch.
    table->takeDownFrom(searchBox);
    tabs = keepAcrossPages(new DeskSegmented({TLT("Count"), TLT("History")}, 0,
                             [this](int i) { guard([&] { setTab(i); }); }));
    tabs->setObjectName(QStringLiteral("takeTabs"));
}

void StockTakeScreen::setTab(int index) {
    // Any index other than 1 falls back to the count list, so shownTab is only ever 0 or 1.
    shownTab = index == 1 ? 1 : 0;
    if (tabs->current() != shownTab) tabs->setCurrent(shownTab);
    table->setVisible(shownTab == 0);
    searchBox->setVisible(shownTab == 0);
    // The hint belongs to the page and is made anew by each render, so it is looked up by name;
    // before the first render there is none to find.
    if (auto* hint = findChild<QLabel*>(QStringLiteral("takeHint"))) hint->setVisible(shownTab == 0);
    past->setVisible(shownTab == 1);
}

void StockTakeScreen::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // Spaces at the ends start no new read: "para " after "para" trims to the same query.
    if (trimmed == query) return;
    query = trimmed;
    search();
}

void StockTakeScreen::search() {
    const TlSession& s = signedIn();
    // The path, business and text are copied out for the worker, which opens its own read-only
    // connection and touches neither the session nor this screen.
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    const QString q = query;
    const int run = runs.start();
    pending = true;
    deskOnWorker<std::vector<Json>>(
        this, [path, business, q] { return stockTakeRows(*deskReadOnly(path), business, q); },
        [this, run](std::vector<Json> rows) {
            // An answer overtaken by a later search is dropped: if "par" lands after "para" was
            // started, its rows are ignored and pending stays set for the newer run.
            if (!runs.current(run)) return;
            pending = false;
            listed = std::move(rows);
            table->setRows(listed);
        },
        [this, run](const QString& reason) {
            // A failed read leaves listed and the grid as they were; a failure of an overtaken run
            // isn't reported.
            if (!runs.current(run)) return;
            pending = false;
            deskToast(reason, true);
        });
}

namespace {

struct TakeRead {
    std::vector<Json> rows, history;
};

} // namespace

void StockTakeScreen::load() {
    // The batches for the search as it stands and the newest corrections,
    // read on a worker.
    const TlSession& s = signedIn();
    const int64_t business = s.businessId;
    const QString q = query;
    loadOnWorker<TakeRead>(
        [business, q](Db& db) { return TakeRead{stockTakeRows(db, business, q), adjustmentHistory(db, business)}; },
        [this, q](TakeRead read) {
            // The history doesn't depend on the search text, so it is taken even when the batches
            // read with it are out of date.
            recent = std::move(read.history);
            // A search typed meanwhile brings its own rows.
            if (q == query) listed = std::move(read.rows);
        });
}

void StockTakeScreen::render() {
    table->setRows(listed);
    past->setRows(recent);
    // The lasting widgets must leave the old page before it is dropped, since a Qt parent deletes
    // its children. On the first render there is no page to leave.
    if (page) {
        table->setParent(nullptr);
        past->setParent(nullptr);
        searchBox->setParent(nullptr);
        tabs->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    top->addWidget(searchBox);
    QLabel* hint = plainLabel(tlCaption(this, TLT("Double-click a batch to enter what is on the shelf.")), deskFont(12.5),
                              deskColors().muted, body);
    hint->setObjectName(QStringLiteral("takeHint"));
    hint->setWordWrap(true);
    top->addWidget(hint, 1);
    column->addLayout(top);
    column->addWidget(table, 1);
    column->addWidget(past, 1);
    page = new DeskPage(TLT("Stock Take"), body,
                        TLT("Set a batch to what is really on the shelf; every change is kept."), {tabs});
    holder->addWidget(page);
    // Reparenting hides a widget in Qt and the new hint knows nothing of the tab, so visibility is
    // set again from shownTab.
    setTab(shownTab);
}

void StockTakeScreen::count(const Json& row) {
    if (!DeskPerms::check(this, DeskRight::adjustStock, textOf(row, "productName"))) return;
    const double onRecord = asNum(row.value("productStock", Json()));
    const QString batch = textOf(row, "batch_no");

    auto* body = new QWidget();
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    QLabel* recorded = plainLabel(batch.isEmpty() ? tlTr(body, TLT("On record: %1")).arg(plainQty(onRecord))
                                                  : tlTr(body, TLT("On record: %1  |  Batch %2")).arg(plainQty(onRecord), batch),
                                  deskFont(13), deskColors().ink, body);
    recorded->setObjectName(QStringLiteral("takeOnRecord"));
    recorded->setWordWrap(true);
    lines->addWidget(recorded);
    FieldOptions numberField;
    numberField.autofocus = true;
    numberField.number = true;
    DeskField* counted = field(TLT("Counted on shelf"), numberField, body);
    counted->setObjectName(QStringLiteral("takeCounted"));
    // Prefilled from the listed row, which may be behind the records. The difference is worked out
    // from the quantity read at save: listed 48, sold down to 45, counted 44 records -1, not -4.
    counted->setText(plainQty(onRecord));
    lines->addWidget(counted);
    auto* reason = new QComboBox(body);
    reason->setObjectName(QStringLiteral("takeReason"));
    // The stored reason stays English; the list shows it in the window's language.
    for (const QString& why : adjustReasons()) tlAddChoice(reason, why, why);
    lines->addWidget(labelledField(TLT("Reason"), reason, body));

    // The session is copied, so the business and user recorded are those signed in when the dialog
    // opened.
    const TlSession s = signedIn();
    const int64_t stockId = asInt(row.value("id", Json()));
    DeskDialogOptions options;
    options.title = textOf(row, "productName");
    options.width = 440;
    const bool saved = deskDialog(
        this, body,
        [&] {
            // Text that is no valid count throws here, before applyAdjustment is reached, so
            // nothing is written for it.
            const double n = countedQuantity(counted->text());
            const QString why = reason->currentIndex() < 0 ? adjustReasons().front() : reason->currentData().toString();
            applyAdjustment(*s.db, {s.businessId, s.userId, s.userName}, stockId, why, n);
        },
        options);
    // A dialog closed without saving ends here, with no toast and no refresh of other pages.
    if (!saved) return;
    deskToast(TLT("Saved"));
    // Every open page shows the new quantity, this one too.
    DeskState::instance().touch();
}

} // namespace tillora
