/*
 * Builds the pages for sale packs, bulk retail pricing and batch holds on top of the stock tools
 * functions. render() makes a new page from the screen's members and swaps it for the one shown,
 * so what must outlast a redraw is either copied from the old fields or kept across pages. Packs
 * and holds are read on a worker into `loaded` and saved straight from the click handlers. Bulk
 * pricing counts on a worker, asks, then applies on a worker, with `busy` blocking a second start.
 * After a change the screen calls reload() or touches DeskState.
 */
#include "stock/stock_tools_screens.h"
#include "desk/kit/swahili.h"

#include "desk/state.h"
#include "desk/worker.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/tab_order.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/pickers.h"
#include "desk/kit/prompts.h"
#include "desk/kit/ui.h"
#include "desk/kit/toggle_switch.h"
#include "stock/stock_tools_data.h"
#include "stock/stock_worker.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tillora {

namespace {

AdjustBy byOf(const TlSession& s) { return {s.businessId, s.userId, s.userName}; }

// A colour tints the icon of a plain button. On a filled one the icon is white and the colour
// becomes the background; without a colour, the look is left to the "filled" property.
QPushButton* button(const QString& label, DeskIcon icon, const char* name, bool filled,
                    std::optional<QColor> colour = std::nullopt) {
    auto* b = new QPushButton(tlCaption(nullptr, label));
    b->setObjectName(QLatin1String(name));
    const QColor ink = colour.value_or(deskColors().accent);
    b->setIcon(deskIcon(icon, filled ? QColor(Qt::white) : ink, 18));
    if (filled) {
        b->setProperty("kind", "filled");
        if (colour) b->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(css(*colour)));
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// ----- Packs & Units -------------------------------------------------------

PackSetupScreen::PackSetupScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("packsScreen"));
    holder = setContentColumn();
}

// Keeps just the id and the name from the picked row, which is all the page and its saves use. A
// null `chosen` stands for no medicine picked yet, and the other methods test for that.
void PackSetupScreen::choose(const Json& medicine) {
    chosen = Json{{"id", asInt(medicine.value("id", Json(0)))}, {"productName", medicine.value("productName", Json(""))}};
    reload();
}

void PackSetupScreen::load() {
    const TlSession& s = signedIn();
    if (chosen.is_null()) {
        loaded.clear();
        readsNoData();
        return;
    }
    const int64_t business = s.businessId, product = asInt(chosen["id"]);
    // The ids are copied into the lambdas because `chosen` can change while the read runs. If
    // medicine 7 is picked while the packs of 5 are being read, the late answer for 5 fails the
    // comparison and is dropped.
    loadOnWorker<std::vector<Json>>([business, product](Db& db) { return productPacks(db, business, product); },
                                    [this, product](std::vector<Json> packs) {
                                        // Another medicine chosen meanwhile reads its own.
                                        if (!chosen.is_null() && asInt(chosen["id"]) == product) loaded = std::move(packs);
                                    });
}

// Reads the old fields before anything is rebuilt, since addPackFields() points the same members
// at new ones. The text also carries over when a different medicine is chosen.
void PackSetupScreen::render() {
    const DeskColors& c = deskColors();
    // What is typed survives a redraw.
    const QString typedName = name ? name->text() : QString();
    const QString typedUnits = units ? units->text() : QString();
    const QString typedPrice = price ? price->text() : QString();

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* hint = plainLabel(tlCaption(this, TLT("Keep stock in the smallest unit you sell, usually one tablet. "
                                                             "Add packs here, then choose the pack at the till.")),
                              deskFont(13), c.muted, body);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // One button with two places: filled and in the body while no medicine is chosen, since it is
    // then the only thing to do, and plain among the page's actions afterwards.
    QPushButton* pick = button(TLT("Choose a medicine"), DeskIcon::search, "packsChoose", chosen.is_null());
    connect(pick, &QPushButton::clicked, this, guarded([this] {
                if (auto row = tlPickMedicine(this, signedIn())) choose(*row);
            }));
    if (chosen.is_null()) {
        column->addWidget(pick, 0, Qt::AlignLeft);
        column->addStretch(1);
        // This page has no pack fields, so the members must not go on pointing at those of the
        // page being replaced. The next render() reads them if they are set, and add() returns
        // when `name` is null.
        name = units = price = nullptr;
        deskSwapPage(holder, page, new DeskPage(TLT("Packs and Tablets"), body));
        return;
    }
    auto* heading = new ElidedLabel(textOf(chosen, "productName"), 1, body);
    heading->setFont(deskFont(17, 700));
    heading->setWholeTextTip(true);
    setTextColor(heading, c.ink);
    column->addWidget(heading);

    auto* grid = new DeskGrid(packColumns(), loaded, body);
    grid->setObjectName(QStringLiteral("packsGrid"));
    grid->setEmptyText(TLT("No packs yet."));
    grid->setMinimumHeight(180);
    column->addWidget(grid, 1);

    addPackFields(body, column, typedName, typedUnits, typedPrice);
    // Enter in the pack's name, units or price adds it, as the button does;
    // Tab goes as the eye reads, from the name on to the units and the price
    // (the name's chips stand above them).
    deskFormAction(body, addPackButtons(body, column));
    deskTabByReading(body);
    deskSwapPage(holder, page, new DeskPage(TLT("Packs and Tablets"), body, {}, {pick}));
}

// Made anew for each render() along with its grid. The price is shown through kes() and the units
// through plainQty(), so the rows can stay as the database gave them.
std::vector<DeskCol> PackSetupScreen::packColumns() {
    DeskCol packName = DeskCol::text(TLT("Pack"), "name", 4);
    DeskCol packUnits;
    packUnits.label = TLT("Units");
    packUnits.numeric = true;
    packUnits.width = 110;
    packUnits.cell = [](const Json& r) { return DeskCell(plainQty(asNum(r.value("units", Json()))) + QStringLiteral(" units")); };
    DeskCol packPrice;
    packPrice.label = TLT("Pack price");
    packPrice.numeric = true;
    packPrice.width = 140;
    packPrice.cell = [](const Json& r) { return DeskCell(kes(asNum(r.value("sell_price", Json()))), std::nullopt, true); };
    DeskCol remove;
    remove.label = QString();
    remove.width = 48;
    remove.cell = [](const Json&) {
        DeskCell cell;
        cell.buttons.push_back({DeskIcon::trash, TLT("Delete this pack"), hue::red});
        return cell;
    };
    // Deletes on the press, without a question first. The id comes from the row as it was last
    // loaded; if that pack is gone by now, deletePack() changes nothing and reload() reads the
    // current list.
    remove.onButton = [this](const Json& row, int) {
        guard([&] {
            const TlSession& s = signedIn();
            deletePack(*s.db, s.businessId, asInt(row.value("id", Json(0))));
            reload();
        });
    };
    return {packName, packUnits, packPrice, remove};
}

// Creates the three fields that render() and add() reach through members, then puts the typed text
// back. The chips are laid out above the fields, although `name` is created before them.
void PackSetupScreen::addPackFields(QWidget* body, QVBoxLayout* column, const QString& typedName, const QString& typedUnits,
                                    const QString& typedPrice) {
    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    FieldOptions plain;
    name = field(TLT("Pack name"), plain, body);
    name->setObjectName(QStringLiteral("packsName"));
    for (const char* chip : {"Strip", "Box", "Bottle", "Carton"}) {
        auto* b = new QPushButton(QLatin1String(chip), body);
        b->setObjectName(QStringLiteral("packsChip"));
        b->setCursor(Qt::PointingHandCursor);
        // Looks up `name` when pressed and replaces whatever was typed there. Capturing `chip` as
        // a bare pointer works because it points to a string literal, which lives as long as the
        // program.
        connect(b, &QPushButton::clicked, this, [this, chip] { name->setText(QLatin1String(chip)); });
        chips->addWidget(b);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    FieldOptions number;
    number.number = true;
    units = field(TLT("Units in pack"), number, body);
    units->setObjectName(QStringLiteral("packsUnits"));
    price = field(TLT("Pack price"), number, body);
    price->setObjectName(QStringLiteral("packsPrice"));
    name->setText(typedName);
    units->setText(typedUnits);
    price->setText(typedPrice);
    column->addWidget(fieldRow({name, units, price}, body));
}

// Returns the add button so that render() can make it the action for Enter; converting stays a
// separate press.
QPushButton* PackSetupScreen::addPackButtons(QWidget* body, QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout();
    QPushButton* addButton = button(TLT("Add pack"), DeskIcon::plus, "packsAdd", true);
    connect(addButton, &QPushButton::clicked, this, guarded([this] { add(); }));
    buttons->addWidget(addButton);
    auto* convertButton =
        new QPushButton(tlCaption(this, TLT("My stock was counted in packs: convert to single units")), body);
    convertButton->setObjectName(QStringLiteral("packsConvert"));
    convertButton->setProperty("kind", "text");
    convertButton->setCursor(Qt::PointingHandCursor);
    connect(convertButton, &QPushButton::clicked, this, guarded([this] { convert(); }));
    buttons->addWidget(convertButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return addButton;
}

// Leaves the checks to addPack(). When it refuses an entry, its message is shown and the fields
// keep their text, so the user can correct one value instead of typing all three again.
void PackSetupScreen::add() {
    if (chosen.is_null() || !name) return;
    const TlSession& s = signedIn();
    try {
        addPack(*s.db, byOf(s), asInt(chosen["id"]), textOf(chosen, "productName"), name->text(), units->text(),
                price->text());
    } catch (const FormatError& e) {
        deskToast(e.message(), true);
        return;
    }
    // Has to come before reload(): render() copies the fields' text into the new ones, so the pack
    // just added would otherwise still stand there, ready to be added twice.
    name->setText({});
    units->setText({});
    price->setText({});
    reload();
}

// Three gates come before the write: not converted yet, a valid number of units, and a
// confirmation that names both. Cancelling the number or the confirmation ends the method with
// nothing changed.
void PackSetupScreen::convert() {
    if (chosen.is_null()) return;
    const TlSession& s = signedIn();
    const QString product = textOf(chosen, "productName");
    const int64_t id = asInt(chosen["id"]);
    // Asked first to spare the user the questions. The answer that counts is the one
    // convertPackStock() gets inside its transaction.
    if (packStockConverted(*s.db, s.businessId, id)) {
        deskToast(tlTr(this, TLT("%1: the stock was converted to single units already.")).arg(product), true);
        return;
    }
    const auto typed = tlAskNumber(this, TLT("Units in each pack you counted"), tlCaption(this, TLT("e.g. 100")));
    if (!typed) return;
    int n = 0;
    try {
        // The number goes back to text so that conversionUnits() can apply its own rule, a whole
        // number from 2 to 10,000, before the confirmation shows it.
        n = conversionUnits(plainQty(*typed));
    } catch (const FormatError& e) {
        deskToast(e.message(), true);
        return;
    }
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a medicine name containing "%2" would have that part replaced by the number. The
    // number fills both places marked %2.
    if (!tlConfirm(this, TLT("Convert stock?"),
                   tlCaption(this, TLT("%1: quantities will be multiplied by %2 and prices divided by %2. Do this only "
                                       "once."))
                       .arg(product, QString::number(n)),
                   TLT("Convert")))
        return;
    convertPackStock(*s.db, byOf(s), id, n);
    deskToast(TLT("Saved"));
    DeskState::instance().touch();
}

// ----- Bulk Pricing --------------------------------------------------------

BulkPriceScreen::BulkPriceScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("bulkPriceScreen"));
    holder = setContentColumn();
    FieldOptions number;
    number.number = true;
    number.suffix = QStringLiteral("%");
    markup = keepAcrossPages(field(TLT("Markup on cost (%)"), number));
    markup->setObjectName(QStringLiteral("bulkMarkup"));
    markup->setText(QStringLiteral("33"));
    onlyUnpriced = keepAcrossPages(new ToggleSwitch());
    onlyUnpriced->setObjectName(QStringLiteral("bulkOnlyUnpriced"));
    onlyUnpriced->setChecked(true);
    step = keepAcrossPages(new QComboBox());
    step->setObjectName(QStringLiteral("bulkStep"));
    // The item's data, not its text, is the step that apply() hands on. A step of 0 makes
    // bulkPrice() skip the rounding up and keep the price in cents.
    step->addItem(TLT("No rounding"), 0.0);
    step->addItem(QStringLiteral("KSh 1"), 1.0);
    step->addItem(QStringLiteral("KSh 5"), 5.0);
    step->addItem(QStringLiteral("KSh 10"), 10.0);
    step->setCurrentIndex(1);
}

void BulkPriceScreen::render() {
    // Takes the kept inputs out of the old page first. A Qt widget deletes its children with
    // itself, so inputs still inside that page would be destroyed with it.
    for (QWidget* w : {static_cast<QWidget*>(markup), static_cast<QWidget*>(onlyUnpriced), static_cast<QWidget*>(step)})
        w->setParent(nullptr);
    auto* card = new QWidget();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    markup->setMaximumWidth(420);
    column->addWidget(markup);
    step->setItemText(0, tlCaption(this, TLT("No rounding")));
    auto* switchRow = new QHBoxLayout();
    switchRow->addWidget(onlyUnpriced);
    switchRow->addWidget(
        plainLabel(tlCaption(this, TLT("Only medicines without a price")), deskFont(13), deskColors().ink, card));
    switchRow->addStretch(1);
    column->addLayout(switchRow);
    QWidget* rounding = labelledField(TLT("Round up to nearest"), step, card);
    rounding->setMaximumWidth(420);
    column->addWidget(rounding);
    // `button` is the screen's member here and hides the helper function of the same name, which
    // is why this one is built by hand. It is disabled and reads "Working" while `busy` is set.
    button = new QPushButton(tlCaption(this, busy ? TLT("Working") : TLT("Update prices")), card);
    button->setObjectName(QStringLiteral("bulkApply"));
    button->setProperty("kind", "filled");
    button->setEnabled(!busy);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, guarded([this] { apply(); }));
    column->addWidget(button, 0, Qt::AlignLeft);
    QLabel* note = plainLabel(tlCaption(this, TLT("Batches without a cost price are never priced here. Wholesale "
                                                             "and dealer prices stay as they are.")),
                              deskFont(12.5), deskColors().muted, card);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);
    deskSwapPage(holder, page,
             new DeskPage(TLT("Bulk Pricing"), card,
                          TLT("Set the retail price of many batches to their cost plus a markup.")));
}

// Reads all inputs up front and passes them along by value. The count, the question and the update
// therefore use the same settings, even if the user changes an input while the count runs.
void BulkPriceScreen::apply() {
    if (busy) return;
    double m = 0;
    try {
        m = markupOf(markup->text());
    } catch (const FormatError& e) {
        deskToast(e.message(), true);
        return;
    }
    const TlSession& s = signedIn();
    const bool only = onlyUnpriced->isChecked();
    // With no item selected there is no data to read, so rounding falls back to 1 shilling.
    const double roundTo = step->currentIndex() < 0 ? 1.0 : step->currentData().toDouble();
    const int64_t business = s.businessId;
    // The worker gets the file's path and opens a read-only connection of its own, instead of
    // sharing the window's connection between threads.
    const QString path = s.db->path();
    // The count walks every batch of the business: on a worker, the page
    // saying it works meanwhile.
    busy = true;
    render();
    deskOnWorker<int64_t>(
        this, [path, business, only] { return bulkPriceCount(*deskReadOnly(path), business, only); },
        [this, m, only, roundTo](int64_t count) {
            busy = false;
            guard([&] {
                render();
                confirmAndApply(count, m, only, roundTo);
            });
        },
        [this](const QString& reason) {
            busy = false;
            guard([this] { render(); });
            deskToast(reason, true);
        });
}

// The count serves the question and the empty case. applyBulkPrice() selects the batches again in
// its own transaction, so the number reported at the end can differ from the one confirmed here.
void BulkPriceScreen::confirmAndApply(int64_t count, double m, bool only, double roundTo) {
    if (count == 0) {
        deskToast(TLT("No batches with a cost price to update."), true);
        return;
    }
    if (!tlConfirm(this, TLT("Update prices?"),
                   tlCaption(this, TLT("%1 batches will get a price of cost plus %2%."))
                       .arg(QString::number(count), QString::number(m, 'f', 1)),
                   TLT("Update")))
        return;
    const TlSession& s = signedIn();
    busy = true;
    render();
    const AdjustBy by = byOf(s);
    // Shared between the two lambdas: the worker's fills it and the closing one reads it. A local
    // variable would be gone by then, because this method does not wait for the run.
    auto result = std::make_shared<BulkPriceResult>();
    runOnWorker<BulkPriceScreen>(
        this, s.db->path(), [by, m, only, roundTo, result](Db& db) { *result = applyBulkPrice(db, by, m, only, roundTo); },
        [this, result](const QString& failure) {
            // Runs after success and failure alike, so `busy` is cleared and the page redrawn
            // before the outcome is looked at; otherwise a failed run would leave the button
            // disabled. An empty `failure` means the prices were written.
            busy = false;
            guard([this] { render(); });
            if (!failure.isEmpty()) {
                deskToast(failure, true);
                return;
            }
            QString text = tlCount(nullptr, static_cast<qint64>(result->updated), QStringLiteral("batch"),
                                   QStringLiteral("batches")) +
                           QStringLiteral(" updated");
            if (result->belowTrade > 0)
                text += QStringLiteral("; %1 now sell below their wholesale or dealer price").arg(result->belowTrade);
            // The flag that marks failures elsewhere is also set when some batches now sell below
            // a trade price, so that this result stands out although the update went through.
            deskToast(text, result->belowTrade > 0);
            DeskState::instance().touch();
        });
}

// ----- Batch Recall --------------------------------------------------------

BatchHoldScreen::BatchHoldScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("batchHoldScreen"));
    holder = setContentColumn();
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("holdsGrid"));
    table->setRowHeight(48);
    table->setKey(QStringLiteral("holds"));
    table->setEmptyText(TLT("No batches on hold. A batch on hold disappears from the till until you "
                                       "release it."));
    DeskCol what = DeskCol::twoLines(TLT("Medicine"), "product_name", "held_at", 4);
    DeskCol batch;
    batch.label = QStringLiteral("Batch");
    batch.flex = 2;
    batch.whole = true; // read whole where the medicine's name leaves room
    batch.cell = [](const Json& r) {
        const QString b = textOf(r, "batch_no");
        return DeskCell(b.isEmpty() ? QStringLiteral("-") : b);
    };
    DeskCol releaseCol;
    releaseCol.label = QString();
    releaseCol.width = 48;
    releaseCol.cell = [](const Json&) {
        DeskCell cell;
        cell.buttons.push_back({DeskIcon::check, TLT("Release"), hue::green});
        return cell;
    };
    releaseCol.onButton = [this](const Json& row, int) { guard([&] { release(row); }); };
    table->setColumns({what, batch, DeskCol::text(TLT("Reason"), "reason", 3),
                       DeskCol::text(TLT("Reference"), "reference", 2), releaseCol});
}

// The business id is copied before the read starts, so the worker does not touch the session.
// `loaded` is replaced in the closing lambda, and render() puts it into the grid.
void BatchHoldScreen::load() {
    const int64_t business = signedIn().businessId;
    loadOnWorker<std::vector<Json>>([business](Db& db) { return batchHolds(db, business); },
                                    [this](std::vector<Json> holds) { loaded = std::move(holds); });
}

void BatchHoldScreen::render() {
    table->setRows(loaded);
    // The kept grid leaves the old page before deskSwapPage() replaces that page, as it would
    // otherwise be destroyed along with its parent.
    table->setParent(nullptr);
    QPushButton* hold = button(TLT("Hold batch"), DeskIcon::block, "holdsAdd", true, hue::red);
    connect(hold, &QPushButton::clicked, this, guarded([this] { add(); }));
    deskSwapPage(holder, page, new DeskPage(TLT("Batch Recall"), table, TLT("Batches kept out of sale: recalls and quarantine."), {hold}));
}

// Takes two steps, picking a batch and then giving a reason and reference; cancelling either one
// writes nothing. The reason starts filled in and can be changed.
void BatchHoldScreen::add() {
    const TlSession& s = signedIn();
    const auto batch = tlPickMedicine(this, s, true);
    if (!batch) return;
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    DeskField* reason = field(TLT("Reason"), {}, body);
    reason->setText(QStringLiteral("PPB recall"));
    DeskField* reference = field(TLT("Circular or reference"), {}, body);
    column->addWidget(reason);
    column->addWidget(reference);
    DeskDialogOptions options;
    options.title = textOf(*batch, "productName");
    options.saveLabel = TLT("Hold batch");
    options.width = 440;
    // Null is kept apart from empty text on the way to placeHold(), which passes the value on to
    // the stored hold as it came.
    const Json batchNo = batch->value("batch_no", Json());
    // Two results are needed: `saved` says whether the dialog was accepted, `placed` whether a new
    // hold was written. Accepting it for a batch held already gives true and false, and the toast
    // then says so instead of reporting a new hold.
    bool placed = false;
    const bool saved = deskDialog(
        this, body,
        [&] {
            placed = placeHold(*s.db, byOf(s), asInt(batch->value("id", Json(0))), textOf(*batch, "productName"),
                               batchNo.is_null() ? std::nullopt : std::optional<QString>(textOf(batchNo)),
                               reason->text(), reference->text());
        },
        options);
    if (!saved) return;
    deskToast(placed ? TLT("Batch placed on hold") : TLT("This batch is on hold already."), !placed);
    DeskState::instance().touch();
}

// Asks first, because releasing puts the batch back on sale. DeskState is touched whether or not
// the hold still existed, so a hold released elsewhere in the meantime is treated the same way.
void BatchHoldScreen::release(const Json& hold) {
    if (!tlConfirm(this, TLT("Release this batch?"),
                   tlCaption(this, TLT("%1 can be sold again.")).arg(textOf(hold, "product_name")), TLT("Release")))
        return;
    const TlSession& s = signedIn();
    releaseHold(*s.db, byOf(s), asInt(hold.value("id", Json(0))));
    DeskState::instance().touch();
}

} // namespace tillora
