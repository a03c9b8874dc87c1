/*
 * Shows the stock movements of one medicine with a running balance, and exports or prints them.
 * The picker, the navigation arguments and stockCardFor() all end in choose(), which resets the
 * card and calls read(). A worker then fetches the movements and the batch numbers together, and
 * what lands in the fields is what render(), the export and the print use. render() builds a new
 * page each time around a grid and a picker that are kept. A print to a PDF file also runs on a
 * worker, and printRunning keeps a second print out until it ends.
 */
#include "stock/stock_card_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/export_job.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/print.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/pickers.h"
#include "desk/kit/ui.h"
#include "stock/stock_card_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <algorithm>

#include <QComboBox>
#include <QFontMetrics>
#include <QSet>
#include <QTableView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// Goes by the untranslated names that stockMovements() gives as types, so a translated caption
// must not be passed in. Customer returns and returns to suppliers have no line of their own and
// come out red, as would a new kind.
QColor kindColour(const QString& kind) {
    if (kind == QLatin1String("Sale")) return deskColors().accent;
    if (kind == QLatin1String("Purchase")) return hue::green;
    if (kind == QLatin1String("Adjustment")) return hue::amber;
    if (kind == QLatin1String("Price-list import")) return hue::teal;
    if (kind == QLatin1String("Opening stock")) return deskColors().muted;
    return hue::red;
}

// The button is made without a parent; render() hands it to the new page among its actions.
QPushButton* titleButton(const QString& label, DeskIcon icon, const char* name) {
    auto* b = new QPushButton(tlCaption(nullptr, label));
    b->setObjectName(QLatin1String(name));
    b->setIcon(deskIcon(icon, deskColors().accent, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// What one read brings back from the worker. The batch numbers travel with the rows, so both lists
// are replaced in the same step.
struct CardRead {
    std::vector<Json> rows;
    QStringList batches;
};

} // namespace

StockCardScreen::StockCardScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("stockCardScreen"));
    holder = setContentColumn();

    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("cardGrid"));
    table->setRowHeight(36);
    table->setKey(QStringLiteral("stockcard"));
    table->setEmptyText(TLT("No movements yet."));
    // The grid has to exist by now, as its font is used for measuring. With no movements yet, the
    // kind column is only as wide as its heading needs.
    table->setColumns(columns());
    picker = keepAcrossPages(new MedicinePickerField([this](const Json& row) { guard([&] { choose(row); }); },
                                     TLT("Find a medicine")));
    picker->setObjectName(QStringLiteral("cardPicker"));
    picker->setFixedWidth(380);
}

std::vector<DeskCol> StockCardScreen::columns(bool all) const {
    // The date and the movement's pill are as wide as their texts, measured
    // once from the fonts; the other texts share the rest, and the grid gives
    // the figures the room they need from them (the texts cut there end with
    // an ellipsis, whole in their tooltip).
    const QFontMetrics cellFont(table ? table->view()->font() : font());
    // On a narrow screen the reference moves under the date as a second line and its own column is
    // hidden. The export asks for all columns and is never folded, whatever the width.
    const bool folded = !all && width() < kNarrowWidth;
    DeskCol date;
    date.label = TLT("Date");
    // Measured from one sample with a time instead of from the rows, so the width stays the same
    // from medicine to medicine.
    date.width = cellFont.horizontalAdvance(dayTimeOf(Json("2026-09-30T23:59:00"))) + 28;
    date.cell = [this, folded](const Json& r) {
        const Json d = r.value("date", Json());
        // A count dated by its day alone shows the day, not a made-up midnight.
        const std::string text = d.is_null() ? std::string() : asText(d);
        // The length tells the two forms apart: "2026-09-30" has 10 characters and shows as a day,
        // "2026-09-30T23:59:00" has 19 and shows with its time. The opening row has no date and
        // gets the dash.
        DeskCell cell(d.is_null() ? QString::fromUtf8("\u2014") : text.size() == 10 ? dayOf(d) : dayTimeOf(d));
        if (folded) cell.sub = tlCaption(this, textOf(r, "ref"));
        return cell;
    };
    date.exportValue = [](const Json& r) { return r.value("date", Json()); };
    DeskCol kind;
    kind.label = TLT("Movement");
    // The kinds this card shows (a handful), each measured once: 10 pixels
    // each side of the pill's text, 10 each side of the pill.
    QSet<QString> kinds;
    // The width depends on the movements at hand, so they must be in place before the columns are
    // made.
    for (const Json& r : movements) kinds.insert(textOf(r, "type"));
    const QFontMetrics pillFont(deskFont(11.5, 700));
    // Measured and shown in the program's language; the colour and the
    // export go by the movement's own name.
    int widest = cellFont.horizontalAdvance(tlCaption(this, kind.label));
    // With a heading 70 pixels wide and a longest pill text of 60, the widest is max(70, 60 + 20)
    // = 80 and the column becomes 104.
    for (const QString& k : kinds) widest = std::max(widest, pillFont.horizontalAdvance(tlCaption(this, k)) + 20);
    kind.width = widest + 24;
    kind.cell = [this](const Json& r) {
        DeskCell c(tlCaption(this, textOf(r, "type")), kindColour(textOf(r, "type")));
        c.pill = true;
        return c;
    };
    kind.exportValue = [](const Json& r) { return r.value("type", Json()); };
    DeskCol in = DeskCol::num(TLT("In"), "in", hue::green, 1, false);
    DeskCol out = DeskCol::num(TLT("Out"), "out", hue::red, 1, false);
    DeskCol balance;
    balance.label = TLT("Balance");
    balance.flex = 1;
    balance.numeric = true;
    balance.cell = [](const Json& r) { return DeskCell(qty(r.value("balance", Json(0))), std::nullopt, true); };
    // The workbook gets a number it can reckon with, while the cell shows formatted text. A
    // missing balance counts as 0 in both.
    balance.exportValue = [](const Json& r) { return Json(asNum(r.value("balance", Json(0)))); };
    // A batch number reads whole where the names leave room.
    DeskCol batchCol = DeskCol::text(TLT("Batch"), "batch", 3);
    batchCol.whole = true;
    // A document's number as it stands; the opening row's "Before records"
    // in the program's language.
    DeskCol ref = DeskCol::text(TLT("Reference"), "ref", 2);
    ref.cell = [this](const Json& r) { return DeskCell(tlCaption(this, textOf(r, "ref"))); };
    ref.visible = !folded;
    return {date,
            kind,
            ref,
            DeskCol::text(TLT("Customer / supplier"), "party", 3),
            batchCol,
            in,
            out,
            balance};
}

void StockCardScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    fitToWidth();
}

void StockCardScreen::fitToWidth() {
    // A resize that comes before the grid is made has nothing to fit.
    if (!table) return;
    const int now = width() < kNarrowWidth ? 1 : 0;
    // Measuring and setting the columns is done only when the width crosses the bound, not at
    // every step of a drag.
    if (now == fitted) return;
    fitted = now;
    // Rows of two lines while the reference sits under the date.
    table->setRowHeight(now ? 44 : 36);
    table->setColumns(columns());
}

// Keeps only the id and the name of the row passed in, so callers may give rows of different
// shapes. The old batch, movements and batch list are cleared first, so that nothing of the
// previous medicine stands under the new name while the read runs.
void StockCardScreen::choose(const Json& medicine) {
    chosen = Json{{"id", asInt(medicine.value("id", Json(0)))}, {"productName", medicine.value("productName", Json(""))}};
    chosenBatch.clear();
    movements.clear();
    batchList.clear();
    // Signals are held back so that writing the name does not pass for typing in the picker.
    picker->blockSignals(true);
    picker->setText(textOf(chosen, "productName"));
    // With the cursor at the start, a name too long for the field shows its beginning and not its
    // end.
    picker->setCursorPosition(0);
    picker->blockSignals(false);
    read();
}

// An empty batch stands for all batches. Choosing the batch already shown starts no read.
void StockCardScreen::setBatch(const QString& batch) {
    if (batch == chosenBatch) return;
    chosenBatch = batch;
    read();
}

void StockCardScreen::navigated(const DeskNavArgs& args) {
    // A missing or unreadable id converts to 0, and the card then stays as it is.
    const int64_t id = args.value(QStringLiteral("product_id")).toLongLong();
    if (id <= 0) return;
    const TlSession& s = signedIn();
    // Looked up within the signed-in business, so an id that belongs to another business ends in
    // the same message as a deleted one.
    const auto row = s.db->queryOne("SELECT id, productName FROM products WHERE id = ? AND business_id = ?",
                                    {id, s.businessId});
    if (!row) throw UserError(TLT("This medicine is no longer in the catalogue."));
    choose(*row);
}

void StockCardScreen::read() {
    if (chosen.is_null()) return;
    // The path and the ids are copied here, on the screen's thread. The worker opens a read-only
    // database of its own from the path and touches no field of the screen.
    const QString path = signedIn().db->path();
    const int64_t business = signedIn().businessId;
    const int64_t product = asInt(chosen["id"]);
    const QString batch = chosenBatch;
    // Only the newest read lands; the page is rendered with it.
    readOnWorker<CardRead>(
        runs, pending, cardLanded,
        [path, business, product, batch] {
            const auto db = deskReadOnly(path);
            return CardRead{stockMovements(*db, business, product, batch), stockCardBatches(*db, business, product)};
        },
        [this](CardRead read) {
            movements = std::move(read.rows);
            batchList = std::move(read.batches);
            if (!chosenBatch.isEmpty() && !batchList.contains(chosenBatch)) chosenBatch.clear();
        });
}

void StockCardScreen::load() {
    // The ledger itself is read on the worker (see read()); before a
    // medicine is chosen there is nothing to read.
    signedIn();
    if (chosen.is_null()) readsNoData();
    read();
}


void StockCardScreen::render() {
    // The columns follow what the card shows (its kinds of movement).
    table->setColumns(columns());
    table->setRows(movements);
    if (page) {
        // The grid and the picker leave the old page before it is dropped, since a Qt parent
        // destroys its children.
        table->setParent(nullptr);
        picker->setParent(nullptr);
        deskDropPage(holder, page);
    }
    // The picker and the batch choice stand above the ledger, so the title
    // row keeps room for the subtitle at every width.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* tools = new QHBoxLayout();
    tools->setSpacing(12);
    tools->addWidget(picker);
    // A medicine without batch numbers gets no batch choice.
    if (!batchList.isEmpty()) {
        auto* batches = new QComboBox(body);
        batches->setObjectName(QStringLiteral("cardBatch"));
        batches->setMinimumWidth(200);
        batches->setMaximumWidth(320);
        batches->addItem(tlCaption(this, TLT("All batches")), QString());
        // The entry's data is the bare number, which setBatch() and the query need: "A12" is shown
        // as "Batch A12". The first entry carries an empty string, which matches a card of all
        // batches.
        for (const QString& b : batchList) batches->addItem(QStringLiteral("Batch ") + b, b);
        batches->setCurrentIndex(std::max(0, batches->findData(chosenBatch)));
        // Connected only after the entries and the index are set, because this signal also comes
        // from changes made in code and would otherwise call setBatch() while the page is being
        // built.
        connect(batches, &QComboBox::currentIndexChanged, this, [this, batches](int) {
            guard([&] { setBatch(batches->currentData().toString()); });
        });
        tools->addWidget(batches);
    }
    tools->addStretch(1);
    column->addLayout(tools);
    if (!chosen.is_null()) {
        // Both values are filled in by one call, so a "%2" within a medicine's name stays as it is
        // and does not take the batch number.
        auto* heading = new ElidedLabel(chosenBatch.isEmpty() ? textOf(chosen, "productName")
                                                              : tlCaption(body, TLT("%1 \u00B7 batch %2"))
                                                                    .arg(textOf(chosen, "productName"), chosenBatch),
                                        2, body);
        heading->setObjectName(QStringLiteral("cardHeading"));
        heading->setFont(deskFont(15, 600));
        heading->setWholeTextTip(true);
        setTextColor(heading, deskColors().ink);
        column->addWidget(heading);
    }

    const bool any = !chosen.is_null() && !movements.empty();
    QPushButton* excel = titleButton(QStringLiteral("Excel"), DeskIcon::spreadsheet, "cardExport");
    excel->setEnabled(any);
    connect(excel, &QPushButton::clicked, this, guarded([this] { exportCard(); }));
    // The page can be rebuilt while a PDF is being written, so the new button takes up the last
    // progress text and stays disabled.
    QPushButton* printer = titleButton(printRunning ? printProgress : TLT("Print"), DeskIcon::printer,
                                       "cardPrint");
    printer->setEnabled(any && !printRunning);
    connect(printer, &QPushButton::clicked, this, guarded([this] { print(); }));

    if (chosen.is_null()) {
        column->addStretch(1);
        auto* icon = new QLabel(body);
        icon->setPixmap(deskIcon(DeskIcon::ledger, deskColors().muted, 48).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel* line = plainLabel(tlCaption(this, TLT("Choose a medicine to see its stock card.")), deskFont(14),
                                  deskColors().muted, body);
        line->setObjectName(QStringLiteral("cardChoose"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        column->addWidget(line);
        column->addStretch(2);
        table->hide();
    } else {
        column->addWidget(table, 1);
        // An earlier card without a medicine hid the grid, and that lasts through the move into a
        // new page until it is shown again.
        table->show();
    }
    page = new DeskPage(TLT("Stock Card"), body,
                        TLT("Every movement of a medicine with a running balance: purchases, sales, "
                                       "returns and adjustments."),
                        {excel, printer});
    holder->addWidget(page);
}

void StockCardScreen::exportCard() {
    if (chosen.is_null() || movements.empty()) return;
    // Exports the movements as last read, so a card narrowed to one batch exports that batch only.
    exportGrid(QStringLiteral("Stock card ") + textOf(chosen, "productName"), columns(true), movements);
}

void StockCardScreen::print() {
    if (chosen.is_null() || movements.empty() || printRunning) return;
    // The document is made before the dialog opens and holds its own rows, so choosing another
    // medicine later does not change what is printed.
    const DeskTableDoc doc =
        stockCardDoc(DeskState::instance().pharmacyName(), textOf(chosen, "productName"), chosenBatch, movements);
    QPrinter printer(QPrinter::HighResolution);
    if (!deskAskPrinter(this, printer, TLT("Stock card"), stockCardPage())) return;
    // Only output to a named PDF file goes to the worker; other printers are painted to directly
    // below.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // A long card is written on a worker; the button shows how far it got.
        const QString file = printer.outputFileName();
        printRunning = true;
        printProgress = TLT("Preparing PDF");
        // Drawn after the flag and the text are set, so the new button is disabled and shows the
        // text at once.
        render();
        deskPdfOnWorker(
            this, file, [doc, file](const DeskDocProgress& progress) { return writeStockCardPdf(doc, file, progress); },
            [this](const QString& text) {
                printProgress = text;
                // The button is looked up by name each time, because a render since the start may
                // have replaced it.
                if (auto* b = findChild<QPushButton*>(QStringLiteral("cardPrint"))) b->setText(text);
            },
            [this] {
                // The flag is lowered before the render, or the new button would stay disabled.
                printRunning = false;
                guard([this] { render(); });
            });
        return;
    }
    // The page format the dialog proposes is ignored: always A4 portrait.
    printer.setPageLayout(stockCardPage());
    // A count of 0 pages means that nothing was painted, and is reported as a failure.
    if (paintTableDoc(doc, printer) == 0) throw UserError(TLT("The stock card could not be printed."));
}

// The first read is already under way when the screen is returned, so a user must be signed in.
// Without a parent, the caller owns the screen.
StockCardScreen* stockCardFor(const Json& medicine, QWidget* parent) {
    auto* screen = new StockCardScreen(parent);
    screen->choose(medicine);
    return screen;
}

} // namespace tillora
