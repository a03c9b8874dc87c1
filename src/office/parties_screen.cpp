/*
 * Shows the customers or the suppliers as a searchable list with a side panel for the chosen
 * party. A change of search or chip updates the query and reloads: load reads on a worker, take
 * stores the rows and their sum, and render refreshes the page in place or builds it anew. The
 * grid, search box, chips and panel host outlive any single page and are moved from one to the
 * next. The selection drives the highlighted row, the panel and the columns that fit beside it.
 * Edits, payments and deletions do not touch the rows here; the data tick they raise brings a
 * reload.
 */
#include "office/parties_screen.h"
#include "desk/kit/swahili.h"
#include "desk/kit/ui.h"

#include "office/sales_history_screen.h"

#include "desk/navigation/nav.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/navigation/links.h"
#include "office/health_card.h"
#include "office/parties_dialogs.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A figure card of the panel: the label, muted, and the value in its colour.
QWidget* figure(const QString& label, const QString& value, const QColor& colour, const char* name) {
    // The value label has the same object name in every card, so a particular figure is found
    // through its card's name first.
    auto* card = new DeskCard();
    card->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    column->addWidget(plainLabel(label, deskFont(12.5), deskColors().muted, card));
    QLabel* v = plainLabel(value, deskFont(16, 700), colour, card);
    v->setObjectName(QStringLiteral("figureValue"));
    column->addWidget(v);
    return card;
}

} // namespace

PartiesScreen::PartiesScreen(bool suppliers, QWidget* parent) : DeskScreen(parent), sup(suppliers) {
    // The mode is fixed for the life of the screen: sup picks the labels, columns and actions, and
    // query.suppliers picks the rows, so the two must agree.
    query.suppliers = suppliers;
    setObjectName(suppliers ? QStringLiteral("suppliersScreen") : QStringLiteral("customersScreen"));
    holder = setContentColumn();

    // These live as long as the screen: typing, the chip, the sort and the
    // selection survive every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("partiesGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("Nothing to show yet."));
    table->setKey(sup ? QStringLiteral("suppliers") : QStringLiteral("customers"));
    // Nothing is selected yet, so this is the full set of columns; fitToWidth replaces it once a
    // panel takes up room.
    table->setColumns(columns());
    table->setOnSelect([this](const Json& row) { guard([&] { select(row); }); });
    table->setOnOpen([this](const Json& row) { guard([&] { edit(row); }); });
    search = keepAcrossPages(new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                            sup ? TLT("Name or phone") : TLT("Name, phone, ID or insurance number")));
    search->setObjectName(QStringLiteral("partiesSearch"));
    chipRow = keepAcrossPages(new DeskChips(partyChips(sup), query.chip, [this](const QString& chip) { guard([&] { setChip(chip); }); }));
    chipRow->setObjectName(QStringLiteral("partiesChips"));
    panelHost = keepAcrossPages(new QWidget());
    panelHost->setObjectName(QStringLiteral("partyPanelHost"));
    panelHost->setFixedWidth(450);
    panelLayout = new QVBoxLayout(panelHost);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until a row is selected, leaving the whole width to the grid.
    panelHost->hide();
}

// Columns are dropped only while the panel is open: below kWideWidth the price level and last date
// go, and below kNarrowWidth the phone too. With `all` the panel is ignored, which gives the
// export the same columns whatever the window looks like.
std::vector<DeskCol> PartiesScreen::columns(bool all) const {
    const DeskColors& c = deskColors();
    const bool panelOpen = !all && !selection.is_null();
    const bool compact = panelOpen && width() < kWideWidth;
    const bool narrow = panelOpen && width() < kNarrowWidth;
    DeskCol name;
    name.label = TLT("Name");
    name.flex = 4;
    name.cell = [](const Json& r) { return DeskCell(partyText(r, "name"), std::nullopt, true); };
    // Sorting on the lower-case name puts "amina" before "Baraka"; by plain character codes the
    // capital would come first.
    name.sortKey = [](const Json& r) { return Json(sstr(partyText(r, "name").toLower())); };
    name.exportValue = [](const Json& r) { return rowValue(r, "name"); };
    DeskCol phone = DeskCol::phone(TLT("Phone"), "phone");
    phone.visible = !narrow;
    std::vector<DeskCol> cols{name, phone};
    if (!sup) {
        DeskCol level;
        level.label = TLT("Price level");
        level.flex = 2;
        // The level as people read it in the screen's language; sorted and exported as stored.
        level.cell = [this](const Json& r) { return DeskCell(tlTr(this, priceLevelText(rowValue(r, "type")))); };
        level.sortKey = [](const Json& r) { return Json(sstr(partyText(r, "type"))); };
        level.exportValue = [](const Json& r) { return rowValue(r, "type"); };
        level.width = 96;
        level.visible = !compact;
        DeskCol allergies;
        allergies.label = TLT("Allergies");
        allergies.flex = 3;
        // Three cases: no text shows a dash, a real allergy shows in red, and an answer such as
        // "None" shows as ordinary text, so that red is kept for names that matter.
        allergies.cell = [](const Json& r) {
            const QString t = partyText(r, "allergies");
            if (t.isEmpty()) return DeskCell(QStringLiteral("\u2014"));
            return realAllergy(t) ? DeskCell(t, hue::red, true) : DeskCell(t);
        };
        allergies.sortKey = [](const Json& r) { return Json(sstr(partyText(r, "allergies"))); };
        allergies.exportValue = [](const Json& r) { return rowValue(r, "allergies"); };
        cols.push_back(level);
        cols.push_back(allergies);
    }
    DeskCol spent = DeskCol::num(sup ? TLT("Bought from them") : TLT("Total spent"), "spent",
                                 std::nullopt, 2);
    spent.width = sup ? 140 : 120;
    cols.push_back(spent);
    DeskCol last;
    last.label = sup ? TLT("Last purchase") : TLT("Last visit");
    last.flex = 2;
    // A party with no purchase or visit has no date, so the dash is chosen before dayOf is asked
    // to read one.
    last.cell = [](const Json& r) {
        const Json v = rowValue(r, "last");
        return DeskCell(v.is_null() || asText(v).empty() ? QStringLiteral("\u2014") : dayOf(v));
    };
    last.sortKey = [](const Json& r) { return Json(sstr(partyText(r, "last"))); };
    last.exportValue = [](const Json& r) { return rowValue(r, "last"); };
    last.width = 118;
    last.visible = !compact;
    cols.push_back(last);
    DeskCol owes;
    owes.label = sup ? TLT("We owe") : TLT("Owes us");
    owes.flex = 2;
    owes.numeric = true;
    // The colour is copied because the cell function runs long after this method has returned. A
    // new theme therefore shows only once the columns are made again, as render does when the
    // theme changes.
    owes.cell = [muted = c.muted](const Json& r) {
        const double due = asNum(rowValue(r, "due"));
        return DeskCell(money(Json(due)), due > 0 ? hue::red : muted, true);
    };
    // The key is a number, so 900 sorts below 1000; as text it would come after.
    owes.sortKey = [](const Json& r) { return Json(asNum(rowValue(r, "due"))); };
    owes.width = 116;
    cols.push_back(owes);
    return cols;
}

void PartiesScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    fitToWidth();
}

// Sorts the layout into three steps: 0 with no panel or a wide window, 1 with the panel in a
// medium window, 2 with it in a narrow one. The thresholds are the ones columns() tests, so both
// places must change together.
void PartiesScreen::fitToWidth() {
    // A resize may arrive before the kept widgets have been made.
    if (!table || !search || !panelHost) return;
    const int now = selection.is_null() || width() >= kWideWidth ? 0 : width() >= kNarrowWidth ? 1 : 2;
    // Dragging the window edge sends many resize events; the columns are set again only when the
    // step changes.
    if (now == fitted) return;
    fitted = now;
    panelHost->setFixedWidth(width() < kNarrowWidth ? 380 : 450);
    search->setFixedWidth(width() < kNarrowWidth ? 240 : 320);
    table->setColumns(columns());
}

// Trimming first means that spaces around a name do not alter what is searched.
void PartiesScreen::setSearch(const QString& text) {
    query.search = text.trimmed();
    reload();
}

void PartiesScreen::setChip(const QString& chip) {
    query.chip = chip;
    // A click on the row arrives here with the chip already chosen, so only a call from elsewhere
    // has to bring the row into line.
    if (chipRow->chosen() != chip) chipRow->choose(chip);
    reload();
}

void PartiesScreen::load() {
    const TlSession* session = &signedIn();
    // Every customer with the figures of their sales: read on a worker.
    const int64_t business = session->businessId;
    // The worker gets its own copy of the query, so typing or another chip during the read cannot
    // change it halfway. It uses the Db it is handed and touches no member of the screen.
    const PartiesQuery asked = query;
    loadOnWorker<std::pair<std::vector<Json>, double>>(
        [business, asked](Db& db) {
            std::vector<Json> rows = loadParties(db, business, asked);
            // The sum is taken before the rows are moved into the result, and on the worker, so
            // the window never has to walk the whole list for it.
            const double due = columnSum(rows, "due");
            return std::make_pair(std::move(rows), due);
        },
        [this](std::pair<std::vector<Json>, double> read) { take(std::move(read.first), read.second); });
}

// The grid holds the rows and the screen keeps only their sum, so a reference from here should not
// be held across a reload.
const std::vector<Json>& PartiesScreen::rows() const { return table->rows(); }

// Finds the selected party again by id, so that the panel shows the new figures instead of the old
// copy. If the party is no longer among the rows, the selection becomes null and the panel closes:
// under the "Owing" chip, a customer who owed 500 and pays 500 drops out this way. This has to
// happen before the rows are moved into the grid.
void PartiesScreen::take(std::vector<Json> rows, double due) {
    if (!selection.is_null()) {
        const Json id = selection.value("id", Json());
        Json next;
        for (const Json& r : rows)
            if (r.value("id", Json()) == id) next = r;
        selection = next;
    }
    dueSum = due;
    table->setRows(std::move(rows));
}

void PartiesScreen::render() {
    // A reload (a write's data tick, a search key, a chip): the rows, the
    // subtitle and the panel change in place; making the page anew (and
    // moving the list into it) is what held the window.
    const QString madeFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name();
    const QString subtitle = partiesSubtitle(sup, static_cast<qint64>(rows().size()), dueSum);
    // The key joins the theme tick and the locale, so 3/en_KE turning into 3/sw_KE builds a new
    // page, while a plain reload takes this short way out.
    if (page && madeFor == pageMadeFor) {
        if (auto* sub = page->findChild<QLabel*>(QStringLiteral("pageSubtitle"))) sub->setText(subtitle);
        showPanel();
        return;
    }
    // Labels are translated and colours copied when the columns are made, so a new theme or
    // language needs new ones.
    table->setColumns(columns());
    // Each keystroke in the search reloads: the box keeps the focus.
    const bool typing = search->hasFocus();
    // The kept widgets are children of the old page and would be destroyed with it, so they are
    // taken out before it is dropped. Taking the search box out also loses its focus, which is why
    // `typing` is read beforehand. On the first render there is no page to empty.
    if (page) {
        for (QWidget* kept : {static_cast<QWidget*>(table), static_cast<QWidget*>(search),
                              static_cast<QWidget*>(chipRow), panelHost})
            kept->setParent(nullptr);
        deskDropPage(holder, page);
    }
    QPushButton* excel = deskTitleButton(QStringLiteral("Excel"), DeskIcon::spreadsheet, "partiesExport", false);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    QPushButton* add = deskTitleButton(tlCaption(this, sup ? TLT("New supplier") : TLT("New customer")), DeskIcon::plus,
                                       "partiesNew", true);
    // Without an argument edit gets its default row, which opens the form for a new party.
    connect(add, &QPushButton::clicked, this, guarded([this] { edit(); }));
    // The frame goes into its place with an empty body, which is filled
    // after: a part put into a page already in its place is styled once,
    // one moved into a new parent again with all it holds.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    page = new DeskPage(sup ? TLT("Suppliers") : TLT("Customers & Patients"), body,
                        subtitle, {search, excel, add});
    holder->addWidget(page);
    column->addWidget(chipRow);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    column->addLayout(row, 1);
    // The grid takes the spare width; the panel host keeps the fixed width fitToWidth gives it and
    // takes none while hidden.
    row->addWidget(table, 1);
    row->addWidget(panelHost, 0);
    pageMadeFor = madeFor;
    showPanel();
    if (typing) search->setFocus(Qt::OtherFocusReason);
}

// Anything but an object means no selection. The row is copied, so it stays valid when the grid's
// rows are replaced.
void PartiesScreen::select(const Json& row) {
    selection = row.is_object() ? row : Json();
    showPanel();
}

// The panel is rebuilt whole on each call, so no old figure can stay behind. The order matters:
// fitToWidth sets the width of the host, and panel() then measures that width to place its
// figures.
void PartiesScreen::showPanel() {
    deskClearLayout(panelLayout);
    table->setSelectedId(selection.is_null() ? Json() : selection.value("id", Json()));
    panelHost->setVisible(!selection.is_null());
    fitToWidth();
    if (!selection.is_null()) panelLayout->addWidget(panel(selection));
}

QWidget* PartiesScreen::panel(const Json& party) {
    const DeskColors& c = deskColors();
    const double due = asNum(rowValue(party, "due"));
    const QString name = partyText(party, "name");
    auto* inside = new QWidget();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Only the parts that are filled in are joined, so a party without an email gets no stray dot
    // between phone and address.
    QStringList contact;
    for (const char* key : {"phone", "email", "address"})
        if (const QString v = partyText(party, key); !v.isEmpty()) contact << v;
    QLabel* contactLine = plainLabel(contact.join(QStringLiteral(" \u00B7 ")), deskFont(13), c.muted, inside);
    contactLine->setObjectName(QStringLiteral("partyContact"));
    contactLine->setWordWrap(true);
    column->addWidget(contactLine);

    // The two figures side by side while both fit the panel, one above the
    // other when they are large: never cut.
    const QString owes = kes(due), spent = kes(asNum(rowValue(party, "spent")));
    const QFontMetrics figureMetrics(deskFont(16, 700));
    // The two texts need 62 pixels beyond their own width: 26 for each card, 24 of that its side
    // margins, and the gap of 10. A host 450 wide leaves 340 for the texts, one 380 wide leaves
    // 270. The font measured here must stay the one figure() gives the value.
    const bool stacked = figureMetrics.horizontalAdvance(owes) + figureMetrics.horizontalAdvance(spent) + 2 * 26 + 10 >
                         panelHost->width() - 48;
    auto* figures = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    figures->setSpacing(10);
    figures->addWidget(figure(tlCaption(this, sup ? TLT("We owe") : TLT("Owes us")), owes,
                              due > 0 ? hue::red : hue::green, "partyOwes"));
    figures->addWidget(figure(tlCaption(this, sup ? TLT("Bought") : TLT("Spent")), spent, c.ink, "partySpent"));
    column->addLayout(figures);
    const double limit = asNum(rowValue(party, "credit_limit"));
    // A limit of 0 means none, so no line is shown for it.
    if (limit > 0) {
        QLabel* l = plainLabel(tlCaption(this, TLT("Credit limit %1")).arg(kes(limit)), deskFont(13), c.muted, inside);
        l->setObjectName(QStringLiteral("partyLimit"));
        column->addWidget(l);
    }

    auto* actions = new QGridLayout();
    actions->setSpacing(8);
    // Counts only the buttons actually added, so a skipped action leaves no hole: the first three
    // land in row 0 column 0, row 0 column 1 and row 1 column 0.
    int placed = 0;
    const auto action = [&](const QString& label, const char* objectName, std::function<void()> run,
                            std::optional<QColor> colour = std::nullopt) {
        auto* b = new QPushButton(tlCaption(this, label), inside);
        b->setObjectName(QLatin1String(objectName));
        b->setCursor(Qt::PointingHandCursor);
        if (colour) b->setStyleSheet(QStringLiteral("color: %1;").arg(css(*colour)));
        connect(b, &QPushButton::clicked, this, guarded(std::move(run)));
        // Two a row: the longest label ("Receive payment") whole in the
        // narrow panel.
        actions->addWidget(b, placed / 2, placed % 2);
        ++placed;
    };
    // The actions hold their own copy of the row. The argument refers to the selection, which is
    // replaced by a reload or by closing the panel while an action may still be using it.
    action(TLT("Edit"), "partyEdit", [this, party] { edit(party); });
    // Without a balance there is nothing to pay, as planPayment refuses any amount above the
    // balance.
    if (due > 0)
        action(sup ? TLT("Pay supplier") : TLT("Receive payment"), "partyPay",
               [this, party] { pay(party); });
    if (!sup && DeskNav::instance().built(QStringLiteral("sales")))
        // The customer's sales in a tab of their own, beside the sales history.
        action(TLT("Sales"), "partySales", [party] {
            const QString name = partyText(party, "name");
            // The page opens in a tab of its own, so the action holds nothing of this screen and
            // the captions are translated without a widget.
            DeskNav::instance().openPage(tlCaption(nullptr, TLT("Sales: %1")).arg(name), DeskIcon::receipt,
                                         new SalesHistoryScreen(asInt(party["id"]), tlCaption(nullptr, TLT("Sales to %1")).arg(name)),
                                         QStringLiteral("sales"));
        });
    if (DeskNav::instance().built(QStringLiteral("statements")))
        action(TLT("Statement"), "partyStatement", [] { DeskNav::instance().open(QStringLiteral("statements")); });
    // Only a customer who owes is reminded; a balance of 0 or one in their favour gives no button.
    if (!sup && due > 0) action(TLT("Remind"), "partyRemind", [this, party] { remind(party); });
    action(TLT("Delete"), "partyDelete", [this, party] { remove(party); }, hue::red);
    column->addLayout(actions);

    if (!sup) {
        const int64_t id = asInt(party["id"]);
        const Json phoneValue = rowValue(party, "phone");
        // A missing phone is passed on as no value, not as an empty text, so the two cards can
        // tell them apart.
        const std::optional<QString> phone =
            phoneValue.is_null() ? std::nullopt : std::optional<QString>(textOf(phoneValue));
        column->addWidget(new CustomerHealthCard(id, name, phone, inside));
        auto* history = new CustomerMedicalHistory(id, name, phone, inside);
        // The minimum keeps the history readable: the panel scrolls instead of squeezing it.
        history->setMinimumHeight(320);
        column->addWidget(history);
    }
    column->addStretch(1);

    // Only the contents scroll; the name and the close button belong to the frame and stay in
    // view.
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inside);
    auto* close = new QToolButton();
    close->setObjectName(QStringLiteral("partyClose"));
    close->setIcon(deskIcon(DeskIcon::close, c.muted, 18));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // Closing is selecting nothing, which also clears the highlighted row and gives the grid its
    // columns back.
    connect(close, &QToolButton::clicked, this, guarded([this] { select(Json()); }));
    auto* framed = new DeskPanel(scroll, name, close, QMargins(14, 14, 14, 14), true);
    framed->setObjectName(QStringLiteral("partyPanel"));
    return framed;
}

void PartiesScreen::edit(const Json& party) {
    // Adding, the panel's Edit and opening a row all come through here, so this one check covers
    // the three.
    if (!DeskPerms::check(this, DeskRight::manageCustomers)) return;
    // A save raises the data tick, which reloads the list.
    editParty(this, sup, party);
}

void PartiesScreen::pay(const Json& party) {
    recordPayment(this, party); // a payment raises the data tick: the list reloads
}

void PartiesScreen::remind(const Json& party) {
    tlWhatsApp(this, partyText(party, "phone"), panelReminderText(party, DeskState::instance().pharmacyName()));
}

void PartiesScreen::remove(const Json& party) {
    const QString name = partyText(party, "name");
    // The right is checked before the question, so nobody confirms a deletion they may not make.
    if (!DeskPerms::check(this, DeskRight::deleteRecords, name)) return;
    if (!deskConfirm(this, tlTr(this, TLT("Delete %1?")).arg(name),
                     TLT("Only people with no sales or purchases can be deleted."), TLT("Delete"),
                     true))
        return;
    try {
        deleteParty(party);
    } catch (const ApiException& e) {
        // A refusal by the store is shown as an error, and the early return leaves the party
        // selected with its panel open.
        tlToast(this, e.message(), true);
        return;
    }
    // The panel closes at once instead of showing a deleted party until the reload is done.
    select(Json());
}

void PartiesScreen::exportList() {
    // Exports the rows now loaded, that is, those matching the current search and chip, with the
    // columns an open panel would hide.
    exportGrid(sup ? TLT("Suppliers") : TLT("Customers"), columns(true), rows());
}

} // namespace tillora
