/*
 * Lists the business's till promotions in a grid and lets staff add, change, switch or delete
 * them. load reads the stored promotions on a worker into loaded, and render turns them into grid
 * rows with a runsToday mark for the current day and builds a fresh page around the one grid.
 * Clicks come back through the column callbacks and the New promotion button to edit, setActive
 * and remove. Those hand their change to write, which reads the list again afterwards, so none of
 * them changes loaded by hand.
 */
#include "pharmacy/promotions_screen.h"
#include "desk/kit/swahili.h"

#include "desk/session/perms.h"
#include "desk/settings.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/grid.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/icons.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "pharmacy/promotions_data.h"
#include "pharmacy/promotions_dialogs.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

QString idOf(const Json& row) { return textOf(row.value("id", Json())); }

} // namespace

PromotionsScreen::PromotionsScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("promotionsScreen"));
    holder = setContentColumn();

    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("promosGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("No promotions. Add one for a slow-moving medicine or a seasonal offer."));
    table->setKey(QStringLiteral("promos"));
    table->setColumns(columns());
    table->setOnOpen([this](const Json& row) {
        guard([&] {
            // The promotion is looked up by id in loaded, because the row is a JSON copy that
            // carries an extra runsToday. An id no longer in the list opens nothing; passing an
            // empty promotion on to edit would start a new one instead.
            if (const auto p = byId(idOf(row))) edit(p);
        });
    });
}

std::vector<DeskCol> PromotionsScreen::columns() {
    // Builds a plain text column whose export value is the same text as its cell. Both callbacks
    // hold their own copy of the reader, since they run after this helper has returned.
    const auto text = [](const QString& label, int flex, std::function<QString(const Json&)> of) {
        DeskCol c;
        c.label = label;
        c.flex = flex;
        c.cell = [of](const Json& row) { return DeskCell(of(row)); };
        c.exportValue = [of](const Json& row) { return Json(sstr(of(row))); };
        return c;
    };
    DeskCol name = text(QStringLiteral("Name"), 4, [](const Json& r) { return textOf(r.value("name", Json())); });
    name.sortKey = [](const Json& r) { return Json(sstr(textOf(r.value("name", Json())).toLower())); };
    DeskCol target = text(TLT("Applies to"), 4, [](const Json& r) {
        return promoAppliesTo(Promo::fromJson(r));
    });
    DeskCol discount;
    discount.label = TLT("Discount");
    discount.flex = 2;
    discount.numeric = true;
    discount.cell = [](const Json& r) {
        return DeskCell(qty(Json(Promo::fromJson(r).percent)) + QLatin1Char('%'), hue::green, true);
    };
    DeskCol least = text(TLT("From qty"), 2, [](const Json& r) { return qty(Json(Promo::fromJson(r).minQty)); });
    least.numeric = true;
    DeskCol runs = text(TLT("Runs"), 3, [](const Json& r) { return promoRunsText(Promo::fromJson(r)); });
    // The figures, the days and the pill always show whole; the names share the rest.
    discount.width = 80;
    least.width = 80;
    runs.width = 200;
    DeskCol status;
    status.label = TLT("Status");
    status.flex = 2;
    status.width = 178;
    const QString runningText = tlCaption(this, TLT("Running"));
    const QString waitingText = tlCaption(this, TLT("Scheduled / ended"));
    const QString offText = tlCaption(this, TLT("Off"));
    status.cell = [runningText, waitingText, offText](const Json& r) {
        // runsToday comes from render, not from the stored promotion. A promotion switched on but
        // starting tomorrow has runsToday false and active true, so it reads Scheduled / ended;
        // one that is switched off and not running reads Off.
        const bool running = r.value("runsToday", false);
        const Promo p = Promo::fromJson(r);
        DeskCell cell(running ? runningText : (p.active ? waitingText : offText),
                      running ? hue::green : deskColors().muted);
        cell.pill = true;
        return cell;
    };
    DeskCol onOff = DeskCol::toggle(
        QString(), [](const Json& r) { return Promo::fromJson(r).active; },
        [this](const Json& r, bool on) { guard([&] { setActive(idOf(r), on); }); });
    onOff.width = 56;
    DeskCol bin = buttonsColumn(
        52,
        [](const Json&) {
            return std::vector<DeskCellButton>{{DeskIcon::trash, TLT("Delete"), hue::red}};
        },
        [this](const Json& r, int) { guard([&] { remove(idOf(r)); }); });
    return {name, target, discount, least, runs, status, onOff, bin};
}

std::optional<Promo> PromotionsScreen::byId(const QString& id) const {
    for (const Promo& p : loaded)
        if (p.id == id) return p;
    return std::nullopt;
}

void PromotionsScreen::load() {
    // The row's key names the signed-in business (UserError when none).
    const std::string key = DeskSettings::key(QStringLiteral("promos"));
    // The worker gets a copy of the key and nothing else of the screen; loaded is replaced only in
    // the second callback, with the finished result.
    loadOnWorker<std::vector<Promo>>([key](Db& db) { return readStoredPromos(db, key); },
                                     [this](std::vector<Promo> read) { loaded = std::move(read); });
}

void PromotionsScreen::render() {
    // One day is taken for all rows, so a redraw around midnight cannot judge them by different
    // dates.
    const QString today = sqlDay(Clock::now().date());
    std::vector<Json> rows;
    rows.reserve(loaded.size());
    for (const Promo& p : loaded) {
        Json row = p.toJson();
        row["runsToday"] = p.runsOn(today);
        rows.push_back(std::move(row));
    }
    table->setRows(std::move(rows));

    // The grid leaves the old page before that page is dropped; as its child it would go with it.
    if (page) {
        table->setParent(nullptr);
        deskDropPage(holder, page);
    }
    auto* add = new QPushButton(tlCaption(this, TLT("New promotion")));
    add->setObjectName(QStringLiteral("promosNew"));
    add->setIcon(deskIcon(DeskIcon::plus, QColor(Qt::white), 18));
    add->setProperty("kind", "filled");
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, guarded([this] { edit(std::nullopt); }));
    page = new DeskPage(TLT("Promotions"), table,
                        TLT("Discounts the till applies automatically. They do not count against staff "
                                       "discount limits."),
                        {add});
    holder->addWidget(page);
}

void PromotionsScreen::write(const std::function<void()>& work) {
    guard(work);
    reload();
}

void PromotionsScreen::edit(const std::optional<Promo>& promo) {
    // The editor asks for the right itself, so there is no check here, unlike in setActive and
    // remove. The list is read again even when the editor was closed without saving.
    bool saved = false;
    write([&] { saved = editPromotion(this, promo); });
    (void)saved;
}

void PromotionsScreen::setActive(const QString& id, bool active) {
    if (!DeskPerms::check(this, DeskRight::priceChange, TLT("promotions"))) return;
    write([&] { setPromoActive(id, active); });
}

void PromotionsScreen::remove(const QString& id) {
    // The promotion is found first because the question needs its name, and a row already gone
    // asks nothing. The right comes before the question, so staff without it are not asked to
    // confirm.
    const auto promo = byId(id);
    if (!promo) return;
    if (!DeskPerms::check(this, DeskRight::priceChange, TLT("promotions"))) return;
    if (!deskConfirm(this, TLT("Delete the promotion?"),
                     tlTr(this, TLT("\u201C%1\u201D will no longer be applied at the till.")).arg(promo->name),
                     TLT("Delete"), true))
        return;
    write([&] { deletePromo(id); });
}

} // namespace tillora
