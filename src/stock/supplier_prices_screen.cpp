/*
 * Lets the user pick a medicine and compare what its suppliers charged. A pick goes to choose(),
 * which stores the medicine, empties the old rows and calls reload(); load() then queries on a
 * worker and its callback fills the rows that render() lays out. Whether a medicine is chosen
 * decides both what load() reads and which of two layouts render() builds. Each render() makes a
 * new page around the same grid and picker, so these two must leave the old page before it is
 * dropped.
 */
#include "stock/supplier_prices_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/pickers.h"
#include "desk/kit/ui.h"
#include "stock/supplier_prices_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tillora {

SupplierPricesScreen::SupplierPricesScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("supplierPricesScreen"));
    holder = setContentColumn();

    // The grid and the picker live as long as the screen, so the sort and
    // what was typed survive every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("pricesGrid"));
    table->setKey(QStringLiteral("supprices"));
    table->setEmptyText(TLT("No purchases of this medicine yet."));
    // Every column but the supplier keeps its width: the supplier's name
    // takes what is left.
    const auto sized = [](DeskCol col, double width) {
        col.width = width;
        return col;
    };
    table->setColumns({DeskCol::text(TLT("Supplier"), "supplier", 4),
                       DeskCol::phone(TLT("Phone"), "phone"),
                       sized(DeskCol::num(TLT("Last price"), "last", std::nullopt, 2), 96),
                       sized(DeskCol::num(TLT("Lowest"), "low", std::nullopt, 2), 86),
                       sized(DeskCol::num(TLT("Highest"), "high", std::nullopt, 2), 86),
                       sized(DeskCol::num(TLT("Times bought"), "times", std::nullopt, 2, false), 110),
                       sized(DeskCol::num(TLT("Units bought"), "bought", std::nullopt, 2, false), 110),
                       sized(DeskCol::date(TLT("Last bought"), "lastDate"), 126)});
    picker = keepAcrossPages(new MedicinePickerField([this](const Json& row) { guard([&] { choose(row); }); },
                                     TLT("Find a medicine")));
    picker->setObjectName(QStringLiteral("pricesPicker"));
    picker->setFixedWidth(380);
}

void SupplierPricesScreen::choose(const Json& medicine) {
    // Only the id and the name are kept from the picked row. A missing id becomes 0 and a missing
    // name becomes empty text.
    chosen = Json{{"id", asInt(medicine.value("id", Json(0)))}, {"productName", medicine.value("productName", Json(""))}};
    // Emptied before the read, so the previous medicine's prices never stand under the new name
    // while the worker runs.
    prices.clear();
    // With signals blocked, writing the name into the field is not taken for typing. The cursor
    // goes to the start so that a name too long for the field shows its beginning.
    picker->blockSignals(true);
    picker->setText(textOf(chosen, "productName"));
    picker->setCursorPosition(0);
    picker->blockSignals(false);
    reload();
}

void SupplierPricesScreen::load() {
    const TlSession& s = signedIn();
    if (chosen.is_null()) {
        readsNoData();
        return;
    }
    // Plain copies for the worker, which must not touch the screen's members from its own thread.
    // The callback also needs the id as it was when the read began, to tell a late answer from a
    // current one.
    const int64_t business = s.businessId, product = asInt(chosen["id"]);
    loadOnWorker<std::vector<Json>>([business, product](Db& db) { return supplierPrices(db, business, product); },
                                    [this, product](std::vector<Json> rows) {
                                        // Another medicine chosen meanwhile reads its own.
                                        if (!chosen.is_null() && asInt(chosen["id"]) == product) prices = std::move(rows);
                                    });
}


void SupplierPricesScreen::render() {
    table->setRows(prices);
    // A Qt parent deletes its children, so the grid and the picker are detached first; left in
    // place, they would be destroyed with the old page and the pointers used below would dangle.
    if (page) {
        table->setParent(nullptr);
        picker->setParent(nullptr);
        // Later: this may run inside a click on one of the old page's widgets.
        deskDropPage(holder, page);
    }
    const DeskColors& c = deskColors();
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The picker stands above the list, so the title row keeps room for the
    // subtitle at every width.
    auto* tools = new QHBoxLayout();
    tools->addWidget(picker);
    tools->addStretch(1);
    column->addLayout(tools);
    if (chosen.is_null()) {
        // Kept in the page while hidden, so it goes with the screen.
        table->setParent(body);
        table->hide();
        // The spare height is shared 1 to 2 between the stretches above and below the line: of 300
        // spare pixels, 100 go above it and 200 below.
        column->addStretch(1);
        QLabel* line =
            plainLabel(tlCaption(this, TLT("Choose a medicine to compare suppliers.")), deskFont(14), c.muted, body);
        line->setObjectName(QStringLiteral("pricesChoose"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        column->addWidget(line);
        column->addStretch(2);
    } else {
        // The query sorts by last price, so the front row is the cheapest: with last prices of 95,
        // 100 and 120 the card names the supplier at 95. Without rows there is no front to read,
        // and the card is left out.
        if (!prices.empty()) {
            const Json& first = prices.front();
            auto* cheapest = new Kpi(tlCaption(this, TLT("Cheapest last price for %1")).arg(textOf(chosen, "productName")),
                                     textOf(first, "supplier") + QStringLiteral(" \u00B7 ") +
                                         kes(num(first.value("last", Json(0)))),
                                     deskIcon(DeskIcon::star, hue::green, 20), hue::green, {}, {}, body);
            cheapest->setObjectName(QStringLiteral("pricesCheapest"));
            column->addWidget(cheapest);
        }
        table->show();
        column->addWidget(table, 1);
    }
    page = new DeskPage(TLT("Supplier Prices"), body,
                        TLT("Compare what each supplier charged for the same medicine before you order."));
    // The page is remembered in the member so that the next render() can find and drop it.
    holder->addWidget(page);
}

} // namespace tillora
