#include "stock/medicines_screen.h"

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
#include "desk/kit/ui.h"
#include "platform/app_folders.h"
#include "stock/medicine_data.h"
#include "stock/medicine_dialogs.h"
#include "stock/shelf_labels.h"
#include "stock/stock_worker.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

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

QDate todayDate() { return Clock::now().date(); }

} // namespace

QPushButton* MedicinesScreen::actionButton(const QString& label, DeskIcon icon, const char* name, bool filled,
                                           std::optional<QColor> colour) {
    auto* b = new QPushButton(tlCaption(nullptr, label));
    b->setObjectName(QLatin1String(name));
    const QColor ink = colour.value_or(deskColors().accent);
    b->setIcon(deskIcon(icon, filled ? QColor(Qt::white) : ink, 18));
    if (filled) b->setProperty("kind", "filled");
    if (colour) b->setStyleSheet(QStringLiteral("color: %1;").arg(css(*colour)));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

MedicinesScreen::MedicinesScreen(const QString& initialSearch, QWidget* parent)
    : DeskScreen(parent), startSearch(initialSearch) {
    setObjectName(QStringLiteral("medicinesScreen"));
    holder = setContentColumn();

    // The grid, the search box and the chips live as long as the screen, so
    // the sort, the selection and the typed text survive every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("medGrid"));
    table->setRowHeight(42);
    table->setKey(QStringLiteral("medicines"));
    table->setEmptyText(TLT("Nothing to show yet."));
    table->setColumns(columns());
    table->setOnSelect([this](const Json& row) { guard([&] { select(row); }); });
    table->setOnOpen([this](const Json& row) {
        guard([&] { editMedicine(this, asInt(row["id"])); });
    });
    search = keepAcrossPages(new DeskSearch([this](const QString&) { guard([&] { reloadList(); }); },
                            TLT("Name, generic, code or batch"), initialSearch.trimmed().isEmpty()));
    search->setObjectName(QStringLiteral("medSearch"));
    search->blockSignals(true);
    search->setText(initialSearch);
    search->blockSignals(false);
    // Down (or Enter) in the search brings the keyboard to the list, where
    // Enter opens the medicine, as the list's footer says.
    table->takeDownFrom(search);
    chips = keepAcrossPages(new DeskChips(medicineChips(), chip, [this](const QString& name) { guard([&] { setFilter(name); }); }));
    chips->setObjectName(QStringLiteral("medChips"));
    capped = keepAcrossPages(new QLabel());
    capped->setObjectName(QStringLiteral("medCapped"));
    capped->setWordWrap(true);
    capped->hide();
}

std::vector<DeskCol> MedicinesScreen::columns() const {
    DeskCol name;
    name.label = TLT("Medicine");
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
    generic.label = TLT("Generic");
    generic.flex = 2;
    generic.exportValue = [](const Json& r) { return r.value("generic", Json()); };

    DeskCol stock;
    stock.label = TLT("Stock");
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
    expiry.label = TLT("Next expiry");
    expiry.width = 122;
    expiry.cell = [](const Json& r) {
        const Json nearest = r.value("nearest", Json());
        if (nearest.is_null()) return DeskCell(QString::fromUtf8("\u2014"), deskColors().muted);
        const auto days = daysLeft(nearest, todayDate());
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
    margin.label = TLT("Margin");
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

    DeskCol code = DeskCol::text(TLT("Code"), "productCode", 2);
    DeskCol category = DeskCol::text(TLT("Category"), "category", 2);
    DeskCol cost = DeskCol::num(TLT("Cost"), "cost");
    cost.width = 86;
    DeskCol price = DeskCol::num(TLT("Price"), "price");
    price.width = 86;
    DeskCol value = DeskCol::num(TLT("Stock value"), "value", std::nullopt, 2);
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
        table->setEmptyText(TLT("Loading medicines\u2026"));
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
    const QDate day = todayDate();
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
                    table->setEmptyText(TLT("Nothing to show yet."));
                }
                listOnly = status() == Status::shown;
                if (!read.batchesOf.is_null() && !chosen.is_null() && read.batchesOf == chosen["id"])
                    chosenBatches = std::move(read.batches);
                // Typed or chosen meanwhile: the new catalogue is filtered
                // again, and the rows shown stay until that answers.
                if (search->text() != read.search || chip != read.chip || todayDate() != read.day) {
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
    const QDate day = todayDate();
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
                if (search->text() != read.search || chip != read.chip || todayDate() != read.day) {
                    readFiltered();
                    return;
                }
                keepSelection(std::move(read.list));
            });
        });
}

bool MedicinesScreen::keepSelection(MedicineList list) {
    // The selected medicine again by id; gone (deleted, filtered out) closes the panel.
    if (!chosen.is_null()) {
        const Json id = chosen["id"];
        Json again;
        for (const Json& r : list.rows)
            if (r["id"] == id) {
                again = r;
                break;
            }
        chosen = again;
        if (chosen.is_null()) chosenBatches.clear();
    }
    cappedNote = cappedText(list);
    // Moved, not copied: up to 5,000 rows of a dozen fields each would hold
    // the UI thread for milliseconds; the grid lets the old ones go on the
    // thread pool.
    table->setRows(std::move(list.rows));
    list.rows.clear();
    loaded = std::move(list);
    return !chosen.is_null();
}

namespace {

// The subtitle carries the stock's value at cost and at selling price, which
// a person reads for the figures: beside the search and three buttons at
// 1180 it needs up to four lines for twelve-figure sums (two in most
// pharmacies), so it takes them rather than end the value at selling price
// with an ellipsis.
void figuresSubtitle(DeskPage* page) {
    auto* two = page->findChild<QLabel*>(QStringLiteral("pageSubtitle"));
    if (!two || !page->layout()) return;
    QLabel* four = cutLabel(two->text(), 4, page);
    four->setObjectName(QStringLiteral("pageSubtitle"));
    four->setFont(two->font());
    four->setPalette(two->palette());
    four->setStyleSheet(two->styleSheet());
    if (QLayoutItem* gone = page->layout()->replaceWidget(two, four)) {
        delete gone;
        delete two;
    } else {
        delete four;
    }
}

} // namespace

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
        deskDropPage(holder, page);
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
    QPushButton* import = actionButton(TLT("Import"), DeskIcon::cloudUpload, "medImport");
    connect(import, &QPushButton::clicked, this, guarded([] { DeskNav::instance().open(QStringLiteral("pricelist")); }));
    QPushButton* add = actionButton(TLT("New medicine"), DeskIcon::plus, "medNew", true);
    connect(add, &QPushButton::clicked, this, guarded([this] { editMedicine(this); }));
    page = new DeskPage(TLT("Medicines & Stock"), body, medicinesSubtitle(loaded),
                        {search, excel, import, add});
    figuresSubtitle(page);
    holder->addWidget(page);
    refresh();
}

void MedicinesScreen::refresh() {
    table->setSelectedId(chosen.is_null() ? Json() : chosen["id"]);
    if (page)
        if (auto* sub = page->findChild<QLabel*>(QStringLiteral("pageSubtitle"))) {
            // The tooltip says the figures shown now, even before the label is drawn again.
            const QString text = tlCaption(this, catalogueRead ? medicinesSubtitle(loaded) : TLT("Loading medicines\u2026"));
            sub->setText(text);
            sub->setToolTip(text);
        }
    const QString& note = cappedNote;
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

void MedicinesScreen::exportList() {
    if (exportRunning) return;
    const QString title = QStringLiteral("Medicines - ") + chip;
    const auto pass = deskMayExport(this, exportFileName(title));
    if (!pass) return;
    const TlSession& s = signedIn();
    const QString folder = QDir(AppFolders::temporary())
                               .filePath(QStringLiteral("medicines-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) throw UserError(tlFill(TLT("The temporary folder %1 cannot be used."), {folder}));
    const QString file = QDir(folder).filePath(exportFileName(title));
    const int64_t business = s.businessId;
    const QString text = search->text(), filterName = chip;
    const QDate day = todayDate();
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
