#include "stock/medicines_screen.h"

#include "desk/desk_nav.h"
#include "desk/desk_perms.h"
#include "desk/desk_state.h"
#include "desk/formats.h"
#include "desk/kit/desk_chips.h"
#include "desk/kit/desk_dialog.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_files.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_icons.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_page.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/tl_ui.h"
#include "platform/app_folders.h"
#include "stock/medicine_data.h"
#include "stock/medicine_dialogs.h"
#include "stock/shelf_labels.h"
#include "stock/stock_worker.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

namespace tillora {

namespace {

QDate today() { return Clock::now().date(); }

QString textOf(const Json& v) { return v.is_null() ? QString() : qstr(asText(v)); }

QPushButton* actionButton(const QString& label, DeskIcon icon, const char* name, bool filled = false,
                          std::optional<QColor> colour = std::nullopt) {
    auto* b = new QPushButton(tlCaption(nullptr, label));
    b->setObjectName(QLatin1String(name));
    const QColor ink = colour.value_or(deskColors().accent);
    b->setIcon(deskIcon(icon, filled ? QColor(Qt::white) : ink, 18));
    if (filled) b->setProperty("kind", "filled");
    if (colour) b->setStyleSheet(QStringLiteral("color: %1;").arg(css(*colour)));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

MedicinesScreen::MedicinesScreen(const QString& initialSearch, QWidget* parent)
    : DeskScreen(parent), startSearch(initialSearch) {
    setObjectName(QStringLiteral("medicinesScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);

    // The grid, the search box and the chips live as long as the screen, so
    // the sort, the selection and the typed text survive every reload.
    table = new DeskGrid();
    table->setObjectName(QStringLiteral("medGrid"));
    table->setRowHeight(42);
    table->setKey(QStringLiteral("medicines"));
    table->setEmptyText(QStringLiteral("Nothing to show yet."));
    table->setColumns(columns());
    table->setOnSelect([this](const Json& row) { guard([&] { select(row); }); });
    table->setOnOpen([this](const Json& row) {
        guard([&] { editMedicine(this, asInt(row["id"])); });
    });
    search = new DeskSearch([this](const QString&) { guard([&] { reloadList(); }); },
                            QStringLiteral("Name, generic, code or batch"), initialSearch.trimmed().isEmpty());
    search->setObjectName(QStringLiteral("medSearch"));
    search->blockSignals(true);
    search->setText(initialSearch);
    search->blockSignals(false);
    chips = new DeskChips(medicineChips(), chip, [this](const QString& name) { guard([&] { setFilter(name); }); });
    chips->setObjectName(QStringLiteral("medChips"));
    capped = new QLabel();
    capped->setObjectName(QStringLiteral("medCapped"));
    capped->setWordWrap(true);
    capped->hide();
}

std::vector<DeskCol> MedicinesScreen::columns() const {
    DeskCol name;
    name.label = QStringLiteral("Medicine");
    name.flex = 6;
    name.cell = [](const Json& r) {
        DeskCell c(textOf(r.value("productName", Json())));
        c.bold = true;
        c.sub = textOf(r.value("generic", Json()));
        return c;
    };
    name.sortKey = [](const Json& r) { return Json(sstr(textOf(r.value("productName", Json())).toLower())); };
    name.exportValue = [](const Json& r) { return r.value("productName", Json()); };

    DeskCol generic;
    generic.visible = false;
    generic.label = QStringLiteral("Generic");
    generic.flex = 2;
    generic.exportValue = [](const Json& r) { return r.value("generic", Json()); };

    DeskCol stock;
    stock.label = QStringLiteral("Stock");
    stock.numeric = true;
    stock.width = 70;
    stock.cell = [](const Json& r) {
        const double s = asNum(r["stock"]);
        std::optional<QColor> colour;
        if (s <= 0) colour = hue::red;
        else if (s <= asNum(r["alert_qty"])) colour = hue::amber;
        return DeskCell(qty(Json(s)), colour, true);
    };
    stock.sortKey = [](const Json& r) { return Json(asNum(r["stock"])); };

    DeskCol expiry;
    expiry.label = QStringLiteral("Next expiry");
    expiry.width = 122;
    expiry.cell = [](const Json& r) {
        const Json nearest = r.value("nearest", Json());
        if (nearest.is_null()) return DeskCell(QString::fromUtf8("\u2014"), deskColors().muted);
        const auto days = daysLeft(nearest, today());
        DeskCell c(dayOf(nearest));
        if (days && *days < 0) c.color = hue::red, c.bold = true;
        else if (days && *days < 90) c.color = hue::amber, c.bold = true;
        return c;
    };
    expiry.sortKey = [](const Json& r) {
        const Json n = r.value("nearest", Json());
        return n.is_null() ? Json("9999") : n;
    };
    expiry.exportValue = [](const Json& r) { return r.value("nearest", Json()); };

    DeskCol margin;
    margin.label = QStringLiteral("Margin");
    margin.numeric = true;
    margin.width = 68;
    margin.cell = [](const Json& r) {
        const Json m = r.value("margin", Json());
        if (m.is_null()) return DeskCell(QString::fromUtf8("\u2014"), deskColors().muted);
        const double v = asNum(m);
        return DeskCell(QString::number(std::round(v), 'f', 0) + QLatin1Char('%'),
                        v < 10 ? std::optional<QColor>(hue::red) : std::nullopt);
    };
    margin.sortKey = [](const Json& r) {
        const Json m = r.value("margin", Json());
        return m.is_null() ? Json(-999.0) : Json(asNum(m));
    };
    margin.exportValue = [](const Json& r) { return r.value("margin", Json()); };

    DeskCol code = DeskCol::text(QStringLiteral("Code"), "productCode", 2);
    DeskCol category = DeskCol::text(QStringLiteral("Category"), "category", 2);
    DeskCol cost = DeskCol::num(QStringLiteral("Cost"), "cost");
    cost.width = 86;
    DeskCol price = DeskCol::num(QStringLiteral("Price"), "price");
    price.width = 86;
    DeskCol value = DeskCol::num(QStringLiteral("Stock value"), "value", std::nullopt, 2);
    value.width = 108;
    code.visible = category.visible = fitting == Fit::all;
    cost.visible = value.visible = fitting == Fit::all || fitting == Fit::noCodes;
    margin.visible = fitting != Fit::least;
    return {name, generic, code, category, stock, expiry, cost, price, margin, value};
}

MedicinesScreen::Fit MedicinesScreen::fitFor(int gridWidth) {
    if (gridWidth >= 1000) return Fit::all;
    if (gridWidth >= 740) return Fit::noCodes;
    if (gridWidth >= 560) return Fit::noCosts;
    return Fit::least;
}

int MedicinesScreen::panelWidth() const { return width() < 1100 ? 360 : 440; }

void MedicinesScreen::refit() {
    // The page's padding, and the panel with its gap when one is open.
    const int room = width() - 44 - (chosen.is_null() ? 0 : panelWidth() + 16);
    const Fit wanted = fitFor(room);
    search->setFixedWidth(width() < 1100 ? 240 : 320);
    if (wanted == fitting) return;
    fitting = wanted;
    table->setColumns(columns());
}

void MedicinesScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    refit();
    if (panel) panel->setFixedWidth(panelWidth());
}

void MedicinesScreen::load() {
    if (!catalogueRead) {
        // The first showing: the page shows at once, saying it is loading,
        // and the whole catalogue (a few hundred milliseconds on a large
        // pharmacy) is read on a worker; the rows come when it answers.
        table->setEmptyText(QStringLiteral("Loading medicines\u2026"));
    }
    // A reread after a write runs on a worker the same way while the page
    // shows what it had, the selected medicine's batches with it.
    readCatalogue();
    keepPage = page != nullptr;
}

namespace {

// What a read on a worker gives the page: the list filtered by the search,
// chip and day it was started with; with a whole new catalogue (and the
// batches of the medicine selected then) when it read the database.
struct MedicinesRead {
    std::shared_ptr<const MedicineCatalogue> catalogue;
    MedicineList list;
    QString search, chip;
    QDate day;
    Json batchesOf; // the medicine's id whose batches were read; null: none
    std::vector<Json> batches;
};

} // namespace

void MedicinesScreen::readCatalogue() {
    const TlSession& s = signedIn();
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    const QDate day = today();
    // The worker also filters by the search and chip as they stand now, so
    // the UI thread only shows the rows unless they changed meanwhile.
    const QString text = search->text(), chipName = chip;
    const Json chosenId = chosen.is_null() ? Json() : chosen["id"];
    readOnWorker<MedicinesRead>(
        runs, listRunning, listLanded,
        [path, business, day, text, chipName, chosenId] {
            const auto db = deskReadOnly(path);
            MedicinesRead read;
            auto fresh = std::make_shared<MedicineCatalogue>(loadMedicineCatalogue(*db, business, day));
            read.list = filterMedicines(*fresh, text, chipName, day);
            read.catalogue = std::move(fresh);
            read.search = text;
            read.chip = chipName;
            read.day = day;
            if (!chosenId.is_null()) {
                read.batchesOf = chosenId;
                read.batches = loadMedicineBatches(*db, asInt(chosenId));
            }
            return read;
        },
        [this](MedicinesRead read) {
            guard([&] {
                // The catalogue read before is freed on the thread pool.
                deskRetire(std::exchange(catalogue, std::move(read.catalogue)));
                if (!catalogueRead) {
                    catalogueRead = true;
                    table->setEmptyText(QStringLiteral("Nothing to show yet."));
                }
                listOnly = status() == Status::shown;
                if (!read.batchesOf.is_null() && !chosen.is_null() && read.batchesOf == chosen["id"])
                    chosenBatches = std::move(read.batches);
                // Typed or chosen meanwhile: the new catalogue is filtered
                // again, and the rows shown stay until that answers.
                if (search->text() != read.search || chip != read.chip || today() != read.day) {
                    readFiltered();
                    return;
                }
                keepSelection(std::move(read.list));
            });
        });
    catalogueRun = runs.last();
}

void MedicinesScreen::readFiltered() {
    if (!catalogue) return;
    const std::shared_ptr<const MedicineCatalogue> all = catalogue;
    const QDate day = today();
    const QString text = search->text(), chipName = chip;
    readOnWorker<MedicinesRead>(
        runs, listRunning, listLanded,
        [all, day, text, chipName] {
            MedicinesRead read;
            read.list = filterMedicines(*all, text, chipName, day);
            read.search = text;
            read.chip = chipName;
            read.day = day;
            return read;
        },
        [this](MedicinesRead read) {
            guard([&] {
                listOnly = status() == Status::shown;
                if (search->text() != read.search || chip != read.chip || today() != read.day) {
                    readFiltered();
                    return;
                }
                keepSelection(std::move(read.list));
            });
        });
}

bool MedicinesScreen::keepSelection(MedicineList list) {
    deskRetire(std::exchange(loaded, std::move(list)));
    if (chosen.is_null()) return false;
    // The selected medicine again by id; gone (deleted, filtered out) closes the panel.
    const Json id = chosen["id"];
    Json again;
    for (const Json& r : loaded.rows)
        if (r["id"] == id) {
            again = r;
            break;
        }
    chosen = again;
    if (chosen.is_null()) chosenBatches.clear();
    return !chosen.is_null();
}

void MedicinesScreen::render() {
    // A reload started: what is shown stays until its read lands.
    if (std::exchange(keepPage, false) && page) return;
    // Rows that landed from a worker: only the list and the panel change.
    if (std::exchange(listOnly, false) && page) {
        refresh();
        return;
    }
    // The frame is made anew (its colours follow the theme); the lasting
    // parts move into it.
    if (page) {
        for (QWidget* w : std::initializer_list<QWidget*>{table, search, chips, capped}) w->setParent(nullptr);
        holder->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
        page = nullptr;
        panel = nullptr;
    }
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(chips);
    column->addWidget(capped);
    bodyRow = new QHBoxLayout();
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(16);
    bodyRow->addWidget(table, 1);
    column->addLayout(bodyRow, 1);

    QPushButton* excel = actionButton(QStringLiteral("Excel"), DeskIcon::spreadsheet, "medExport");
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    QPushButton* import = actionButton(QStringLiteral("Import"), DeskIcon::cloudUpload, "medImport");
    connect(import, &QPushButton::clicked, this, guarded([] { DeskNav::instance().open(QStringLiteral("pricelist")); }));
    QPushButton* add = actionButton(QStringLiteral("New medicine"), DeskIcon::plus, "medNew", true);
    connect(add, &QPushButton::clicked, this, guarded([this] { editMedicine(this); }));
    page = new DeskPage(QStringLiteral("Medicines & Stock"), body, medicinesSubtitle(loaded),
                        {search, excel, import, add});
    holder->addWidget(page);
    refresh();
}

void MedicinesScreen::refresh() {
    table->setRows(loaded.rows);
    table->setSelectedId(chosen.is_null() ? Json() : chosen["id"]);
    if (page)
        if (auto* sub = page->findChild<QLabel*>(QStringLiteral("pageSubtitle")))
            sub->setText(catalogueRead ? medicinesSubtitle(loaded) : QStringLiteral("Loading medicines\u2026"));
    const QString note = cappedText(loaded);
    capped->setText(note);
    capped->setFont(deskFont(12.5));
    setTextColor(capped, hue::amber);
    capped->setVisible(!note.isEmpty());
    rebuildPanel();
}

void MedicinesScreen::reloadList() {
    // A read of the catalogue on its way filters by the text and chip as
    // they stand when it answers.
    if (!catalogueRead || catalogueReading()) return;
    readFiltered();
}

void MedicinesScreen::setSearch(const QString& text) {
    if (search->text() == text) return;
    search->setText(text); // its change reloads
}

void MedicinesScreen::setFilter(const QString& name) {
    if (!medicineChips().contains(name)) return;
    chip = name;
    if (chips->chosen() != name) chips->choose(name);
    reloadList();
}

void MedicinesScreen::navigated(const DeskNavArgs& args) {
    if (args.contains(QStringLiteral("search"))) setSearch(args.value(QStringLiteral("search")).toString());
}

void MedicinesScreen::select(const Json& row) {
    if (row.is_null() || !row.is_object()) {
        clearSelection();
        return;
    }
    if (!chosen.is_null() && chosen["id"] == row["id"] && !chosenBatches.empty()) return;
    chosen = row;
    chosenBatches = loadMedicineBatches(*signedIn().db, asInt(row["id"]));
    rebuildPanel();
}

void MedicinesScreen::clearSelection() {
    chosen = Json();
    chosenBatches.clear();
    table->setSelectedId(Json());
    rebuildPanel();
}

void MedicinesScreen::rebuildPanel() {
    if (panel) {
        bodyRow->removeWidget(panel);
        panel->hide();
        panel->deleteLater();
        panel = nullptr;
    }
    // Later: this may run inside the grid's own selection call, and a new
    // set of columns rebuilds the grid.
    QTimer::singleShot(0, this, [this] { refit(); });
    if (chosen.is_null() || !bodyRow) return;
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 6, 0);
    lines->setSpacing(8);
    const QString generic = textOf(chosen.value("generic", Json()));
    if (!generic.isEmpty()) {
        auto* g = new ElidedLabel(tlCaption(this, QStringLiteral("Generic: %1")).arg(generic), 2, inside);
        g->setFont(deskFont(13));
        lines->addWidget(g);
    }
    const QString code = textOf(chosen.value("productCode", Json()));
    auto* codeLine = new ElidedLabel(tlCaption(this, QStringLiteral("Code: %1 \u00B7 Reorder at %2"))
                                         .arg(code.isEmpty() ? QString::fromUtf8("\u2014") : code,
                                              qty(chosen.value("alert_qty", Json()))),
                                     2, inside);
    codeLine->setFont(deskFont(13));
    setTextColor(codeLine, c.muted);
    lines->addWidget(codeLine);

    auto* buttons = new QWidget(inside);
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setSpacing(8);
    const Json row = chosen;
    QPushButton* edit = actionButton(QStringLiteral("Edit"), DeskIcon::document, "medEdit");
    connect(edit, &QPushButton::clicked, this, guarded([this, row] { editMedicine(this, asInt(row["id"])); }));
    QPushButton* receive = actionButton(QStringLiteral("Receive stock"), DeskIcon::truck, "medReceive");
    connect(receive, &QPushButton::clicked, this, guarded([] { DeskNav::instance().open(QStringLiteral("purchase")); }));
    QPushButton* labels = actionButton(QStringLiteral("Labels"), DeskIcon::printer, "medLabels");
    connect(labels, &QPushButton::clicked, this, guarded([this, row] { printShelfLabels(this, row); }));
    QPushButton* card = actionButton(QStringLiteral("Stock card"), DeskIcon::ledger, "medStockCard");
    connect(card, &QPushButton::clicked, this, guarded([row] {
                DeskNav::instance().open(QStringLiteral("stockcard"),
                                         {{QStringLiteral("product_id"), QVariant::fromValue<qlonglong>(asInt(row["id"]))},
                                          {QStringLiteral("title"), QStringLiteral("Stock card: ") +
                                                                        textOf(row.value("productName", Json()))}});
            }));
    QPushButton* remove = actionButton(QStringLiteral("Delete"), DeskIcon::trash, "medDelete", false, hue::red);
    connect(remove, &QPushButton::clicked, this, guarded([this] { deleteSelected(); }));
    grid->addWidget(edit, 0, 0);
    grid->addWidget(receive, 0, 1);
    grid->addWidget(labels, 1, 0);
    grid->addWidget(card, 1, 1);
    grid->addWidget(remove, 2, 0);
    lines->addWidget(buttons);

    lines->addWidget(plainLabel(tlCaption(this, QStringLiteral("Batches")), deskFont(14, 600), c.ink, inside));
    if (chosenBatches.empty()) {
        QLabel* none =
            plainLabel(tlCaption(this, QStringLiteral("No batches yet. Receive stock to add one.")), deskFont(13), c.muted, inside);
        none->setObjectName(QStringLiteral("medNoBatches"));
        none->setWordWrap(true);
        lines->addWidget(none);
    }
    for (size_t i = 0; i < chosenBatches.size(); ++i) lines->addWidget(batchTile(chosenBatches[i], static_cast<int>(i)));
    lines->addStretch(1);

    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inside);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    inside->setAutoFillBackground(false);

    auto* close = new QPushButton();
    close->setObjectName(QStringLiteral("medPanelClose"));
    close->setIcon(deskIcon(DeskIcon::close, c.muted, 18));
    close->setProperty("kind", "text");
    close->setToolTip(QStringLiteral("Close"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, guarded([this] { clearSelection(); }));
    auto* framed = new DeskPanel(scroll, textOf(chosen.value("productName", Json())), close,
                                 QMargins(14, 14, 14, 14), true);
    framed->setObjectName(QStringLiteral("medPanel"));
    framed->setFixedWidth(panelWidth());
    panel = framed;
    bodyRow->addWidget(panel, 0);
}

QWidget* MedicinesScreen::batchTile(const Json& b, int index) {
    const DeskColors& c = deskColors();
    const bool held = asNum(b.value("held", Json())) > 0;
    const bool empty = asNum(b.value("productStock", Json())) <= 0;
    auto* tile = new QFrame();
    tile->setObjectName(QStringLiteral("medBatchTile"));
    tile->setProperty("held", held);
    tile->setStyleSheet(QStringLiteral("QFrame#medBatchTile { border: 1px solid %1; border-radius: 10px; background: %2; }")
                            .arg(css(held ? hue::red : c.border), css(empty ? withAlpha(c.muted, 0.10) : c.surface)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* head = new QHBoxLayout();
    head->setSpacing(6);
    const QString number = textOf(b.value("batch_no", Json()));
    auto* title = new ElidedLabel(QStringLiteral("Batch ") + (number.isEmpty() ? QString::fromUtf8("\u2014") : number), 1, tile);
    title->setFont(deskFont(13.5, 700));
    head->addWidget(title, 1);
    if (held) head->addWidget(pill(tlCaption(this, QStringLiteral("On hold")), hue::red, tile));
    const auto days = daysLeft(b.value("expire_date", Json()), today());
    if (days && *days < 0) head->addWidget(pill(tlCaption(this, QStringLiteral("Expired")), hue::red, tile));
    else if (days && *days < 90) {
        QLabel* left = pill(tlCaption(this, QStringLiteral("%1 days left")).arg(*days), hue::amber, tile);
        left->setObjectName(QStringLiteral("medDaysLeft"));
        head->addWidget(left);
    }
    auto* pencil = new QPushButton(tlCaption(this, QStringLiteral("Edit")), tile);
    pencil->setObjectName(QStringLiteral("medBatchEdit"));
    pencil->setProperty("kind", "text");
    pencil->setToolTip(QStringLiteral("Edit batch"));
    pencil->setCursor(Qt::PointingHandCursor);
    connect(pencil, &QPushButton::clicked, this, guarded([this, index] { editSelectedBatch(index); }));
    head->addWidget(pencil);
    column->addLayout(head);
    const Json expiry = b.value("expire_date", Json());
    const QString expiryText = textOf(expiry).isEmpty() ? QString::fromUtf8("\u2014") : dayOf(expiry);
    auto* amounts = new ElidedLabel(
        tlCaption(this, QStringLiteral("Qty %1 \u00B7 Expiry %2")).arg(qty(b.value("productStock", Json())), expiryText), 1, tile);
    amounts->setFont(deskFont(12.5));
    column->addWidget(amounts);
    auto* prices = new ElidedLabel(tlCaption(this, QStringLiteral("Cost %1 \u00B7 Retail %2 \u00B7 Wholesale %3 \u00B7 Dealer %4"))
                                       .arg(money(b.value("purchase_with_tax", Json())), money(b.value("sales_price", Json())),
                                            money(b.value("wholesale_price", Json())), money(b.value("dealer_price", Json()))),
                                   2, tile);
    prices->setFont(deskFont(12));
    setTextColor(prices, c.muted);
    column->addWidget(prices);
    return tile;
}

void MedicinesScreen::editSelectedBatch(int index) {
    if (chosen.is_null() || index < 0 || index >= static_cast<int>(chosenBatches.size())) return;
    const Json batch = chosenBatches[static_cast<size_t>(index)];
    if (editBatch(this, batch, textOf(chosen.value("productName", Json())))) reload();
}

void MedicinesScreen::deleteSelected() {
    if (chosen.is_null()) return;
    const Json row = chosen;
    const QString name = textOf(row.value("productName", Json()));
    if (!DeskPerms::check(this, QStringLiteral("delete_records"), name)) return;
    if (!deskConfirm(this, QStringLiteral("Delete ") + name + QStringLiteral("?"),
                     QStringLiteral("Only medicines with no sales or purchases can be deleted."), QStringLiteral("Delete"),
                     true))
        return;
    try {
        deleteMedicine(asInt(row["id"]));
    } catch (const ApiException& e) {
        tlToast(this, e.message(), true);
        return;
    }
    clearSelection();
}

void MedicinesScreen::exportList() {
    if (exportRunning) return;
    const QString title = QStringLiteral("Medicines - ") + chip;
    const auto pass = deskMayExport(this, exportFileName(title));
    if (!pass) return;
    const TlSession& s = signedIn();
    const QString folder = QDir(AppFolders::temporary())
                               .filePath(QStringLiteral("medicines-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) throw UserError(QStringLiteral("The temporary folder %1 cannot be used.").arg(folder));
    const QString file = QDir(folder).filePath(exportFileName(title));
    const int64_t business = s.businessId;
    const QString text = search->text(), filterName = chip;
    const QDate day = today();
    exportRunning = true;
    runOnWorker(
        this, s.db->path(),
        [=](Db& db) { writeMedicinesExport(db, business, text, filterName, day, file); },
        [this, pass = *pass, folder, file](const QString& failure) {
            exportRunning = false;
            struct Tidy {
                QString folder;
                ~Tidy() { QDir(folder).removeRecursively(); }
            } tidy{folder};
            if (!failure.isEmpty()) {
                deskToast(failure, true);
                return;
            }
            guard([&] { deskSaveFile(pass, file); });
        });
}

} // namespace tillora
