/*
 * Shows one month's sales, purchases and VAT as tiles, lets the user step through the months, and
 * exports the month's sales register as a workbook. Stepping changes the month and reloads; the
 * load reads the figures on a worker and keeps them in the loaded member, from which rendering
 * works. Rendering either builds the page or, when nothing fixed at building has changed, just
 * rewrites the texts through the kept widget pointers. The export reads its own rows, for the
 * month the loaded figures belong to.
 */
#include "pharmacy/vat_summary_screen.h"

#include "desk/kit/swahili.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/session/session.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "pharmacy/tool_page.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/translatable.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tillora {

namespace {

// Equal stretch gives the tiles of a row the same share of its width, and a lone tile all of it.
// The layout makes the row their parent.
QWidget* tiles(const QList<TlStat*>& stats) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (TlStat* s : stats) line->addWidget(s, 1);
    return row;
}

// A difference that rounds to nothing shows as "KSh 0.00", never "-0.00".
QString tileValue(double value) { return kes(std::fabs(value) < 0.005 ? 0.0 : value); }

// The value starts empty; fillPage writes it, both on a new page and on later reloads.
TlStat* tile(const char* name, const QString& label, const QColor& colour, DeskIcon icon) {
    auto* t = new TlStat(label, QString(), colour, icon);
    t->setObjectName(QString::fromUtf8(name));
    return t;
}

// Uses the same half-cent limit as tileValue, so that an amount shown as 0.00 is captioned as
// payable: -0.004 is payable, -0.01 is a credit.
bool payable(double difference) { return difference >= 0 || std::fabs(difference) < 0.005; }

} // namespace

VatSummaryScreen::VatSummaryScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("vatSummaryScreen"));
    holder = setContentColumn();
    // An offset of 0 only moves today's date to the first of its month.
    month = shiftMonth(Clock::now().date(), 0);
}

void VatSummaryScreen::load() {
    const TlSession session = signedIn();
    // A month of sales and purchases with their tax: read on a worker.
    const int64_t business = session.businessId;
    // The business and the key are taken here and copied into the worker's function, so the read
    // does not touch the screen's members, which the user may change meanwhile by stepping on.
    const QString asked = key();
    loadOnWorker<VatMonth>([business, asked](Db& db) { return loadVatMonth(db, business, asked); },
                           [this](VatMonth read) {
                               loaded = std::move(read);
                           });
}

void VatSummaryScreen::shift(int by) {
    // The month has to move before the reload, which reads the new one.
    month = shiftMonth(month, by);
    reload();
}

// Returns nothing when the export is not allowed, otherwise what deskSaveFile gives. It goes by
// loaded.key rather than the picked month, so the file name and the rows match the figures that
// were read.
std::optional<QString> VatSummaryScreen::exportRegister() {
    // The month's sales with the customers' names: an export like any other.
    const QString name = salesRegisterFileName(loaded.key);
    // Asked before any row is read or written to disk; the pass is also needed for saving at the
    // end.
    const auto pass = deskMayExport(this, name);
    if (!pass) return std::nullopt;
    const QString path = QDir(QDir::tempPath()).filePath(name);
    // The register is read for the export alone: the page shows the figures.
    const TlSession session = signedIn();
    const std::vector<Json> rows = loadSalesRegister(*session.db, session.businessId, loaded.key);
    writeWorkbook(path, std::nullopt, salesRegisterHeader(), salesRegisterCells(rows));
    // The workbook in the temporary folder is only a source for deskSaveFile. The destructor
    // removes it after that call has finished, also when the call throws.
    struct Tidy {
        QString path;
        ~Tidy() { QFile::remove(path); }
    } tidy{path};
    return deskSaveFile(*pass, path);
}

// The comparison key joins the theme tick, the locale and payable or credit, because colours and
// captions are set only while the page is built. Going from a difference of 200 to one of 350
// rewrites texts; going on to -50 rebuilds, as the last tile changes its caption and colour.
void VatSummaryScreen::render() {
    // A reload of the same kind of month: the figures change in place;
    // making the page anew is what held the window.
    const QString madeFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name() +
                            (payable(loaded.difference()) ? QStringLiteral("/payable") : QStringLiteral("/credit"));
    if (page && madeFor == pageMadeFor) {
        fillPage();
        return;
    }
    const DeskColors& c = deskColors();
    QToolButton* excel = toolIconButton(QStringLiteral("vatExport"), tlCaption(this, TLT("Export sales register")),
                                        DeskIcon::spreadsheet, Qt::white);
    connect(excel, &QToolButton::clicked, this, guarded([this] { exportRegister(); }));
    TlColumnPage next = tlColumnPage(TLT("KRA VAT Summary"), {excel});

    auto* picker = new QWidget();
    auto* line = new QHBoxLayout(picker);
    line->setContentsMargins(0, 0, 0, 0);
    QToolButton* previous = toolIconButton(QStringLiteral("vatPrevious"), tlCaption(this, TLT("Previous month")),
                                           DeskIcon::chevronLeft, c.ink, picker);
    connect(previous, &QToolButton::clicked, this, guarded([this] { shift(-1); }));
    QToolButton* following = toolIconButton(QStringLiteral("vatNext"), tlCaption(this, TLT("Next month")),
                                            DeskIcon::chevronRight, c.ink, picker);
    connect(following, &QToolButton::clicked, this, guarded([this] { shift(1); }));
    QLabel* name = plainLabel(QString(), deskFont(16, 700), c.ink, picker);
    name->setObjectName(QStringLiteral("vatMonth"));
    name->setAlignment(Qt::AlignCenter);
    line->addWidget(previous);
    line->addWidget(name, 1);
    line->addWidget(following);
    next.column->addWidget(new TlCard(picker));

    TlStat* sales = tile("vatSales", TLT("Sales"), hue::brandBlue, DeskIcon::receipt);
    TlStat* output = tile("vatOutput", TLT("Output VAT"), hue::amber, DeskIcon::percent);
    TlStat* purchases = tile("vatPurchases", TLT("Purchases"), hue::teal, DeskIcon::truck);
    TlStat* input = tile("vatInput", TLT("Input VAT"), hue::green, DeskIcon::percent);
    // The same test as in the key above, so the key stored for this page describes the tile it
    // really has.
    const bool owed = payable(loaded.difference());
    TlStat* difference =
        tile("vatDifference", owed ? TLT("Estimated VAT payable") : TLT("Estimated VAT credit"),
             owed ? hue::red : hue::green, DeskIcon::coins);
    next.column->addWidget(tiles({sales, output}));
    next.column->addWidget(tiles({purchases, input}));
    next.column->addWidget(tiles({difference}));

    QLabel* note = plainLabel(
        tlCaption(this, TLT("If KRA eTIMS is switched on in Online Services, each sale is sent to KRA automatically. "
                                       "Otherwise use this register with your eTIMS account or tax agent. Most medicines are "
                                       "VAT exempt: set the correct tax on each medicine.")),
        deskFont(13), c.muted);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("vatNote"));
    next.column->addWidget(new TlCard(note));
    next.column->addStretch(1);
    deskSwapPage(holder, page, next.page);
    // These pointers must move to the new page's widgets before fillPage runs, as it writes
    // through them without a null check. A widget added to fillPage needs its pointer set here
    // too.
    excelButton = excel;
    monthName = name;
    salesTile = sales;
    outputTile = output;
    purchasesTile = purchases;
    inputTile = input;
    differenceTile = difference;
    pageMadeFor = madeFor;
    fillPage();
}

void VatSummaryScreen::fillPage() {
    // A month without sales has no register to export. Before the first load the count is 0 as
    // well, so the button stays off while loaded.key is still empty.
    excelButton->setEnabled(loaded.count > 0);
    monthName->setText(shownDate(month, ShownDate::month, tlDateLocale(this)));
    salesTile->valueLabel()->setText(tileValue(loaded.sales));
    outputTile->valueLabel()->setText(tileValue(loaded.outputVat));
    purchasesTile->valueLabel()->setText(tileValue(loaded.purchases));
    inputTile->valueLabel()->setText(tileValue(loaded.inputVat));
    // The caption already tells the direction, so the sign is dropped: output VAT of 500 against
    // input VAT of 800 shows 300 under the credit caption.
    differenceTile->valueLabel()->setText(tileValue(std::fabs(loaded.difference())));
}

} // namespace tillora
