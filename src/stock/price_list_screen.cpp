#include "stock/price_list_screen.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "platform/app_folders.h"
#include "stock/price_list_dialogs.h"
#include "stock/stock_worker.h"
#include "store/api.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

namespace tillora {

namespace {

const QString kHelp = QStringLiteral(
    "The fastest way to price your whole shelf:\n\n"
    "1. Tap Export and open the file in Excel or Google Sheets.\n"
    "2. Fill in Purchase Price, Sale Price, Batch No and Expire Date. Keep the column order.\n"
    "3. Tap Import and choose the file. Matching medicines are updated, new ones are added.\n\n"
    "You can also type a price at the till. It is remembered after the first sale.");

// The largest workbook the import reads (the store's reader refuses more).
constexpr qint64 kMaxWorkbookBytes = 32LL * 1024 * 1024;

} // namespace

PriceListScreen::PriceListScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("priceListScreen"));
    holder = setContentColumn();
}

void PriceListScreen::load() {
    const int64_t business = signedIn().businessId;
    loadOnWorker<PriceListCounts>([business](Db& db) { return loadPriceListCounts(db, business); },
                                  [this](PriceListCounts counts) { loaded = counts; });
}

void PriceListScreen::render() {
    if (page) {
        deskDropPage(holder, page);
    }
    const DeskColors& c = deskColors();
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    auto* medicines = new TlStat(TLT("Medicines"), QString::number(loaded.products), c.accent,
                                 DeskIcon::medicine, body);
    medicines->setObjectName(QStringLiteral("priceListMedicines"));
    auto* unpriced = new TlStat(TLT("Still without a price"), QString::number(loaded.unpriced),
                                loaded.unpriced == 0 ? hue::green : hue::red, DeskIcon::tag, body);
    unpriced->setObjectName(QStringLiteral("priceListUnpriced"));
    tiles->addWidget(medicines, 1);
    tiles->addWidget(unpriced, 1);
    column->addLayout(tiles);
    // Each line of the help is its own text of the Swahili table.
    QStringList helpLines = kHelp.split(QLatin1Char('\n'));
    for (QString& line : helpLines) line = tlCaption(this, line);
    QLabel* help = plainLabel(helpLines.join(QLatin1Char('\n')), deskFont(13), c.ink);
    help->setWordWrap(true);
    column->addWidget(new TlCard(help, {}, QMargins(14, 14, 14, 14), QMargins(0, 0, 0, 0), body));
    exportButton = new TlButton(TLT("Export to Excel"), [this] { guard([&] { exportList(); }); },
                                DeskIcon::spreadsheet, std::nullopt, body);
    exportButton->setObjectName(QStringLiteral("priceListExport"));
    importButton = new TlButton(TLT("Import from Excel"), [this] { guard([&] { importList(); }); },
                                DeskIcon::cloudUpload, hue::teal, body);
    importButton->setObjectName(QStringLiteral("priceListImport"));
    column->addWidget(exportButton);
    column->addWidget(importButton);
    progress = new QProgressBar(body);
    progress->setObjectName(QStringLiteral("priceListProgress"));
    progress->setRange(0, 0); // runs until the worker answers
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    column->addWidget(progress);
    column->addStretch(1);
    page = tlPage(TLT("Price List"), body);
    holder->addWidget(page);
    setBusy(working);
}

void PriceListScreen::setBusy(bool on) {
    working = on;
    if (!exportButton) return;
    // A disabled button gives the keyboard away (to the window's next
    // control, the alerts bell): it takes it back when the work ends, unless
    // the person has put it somewhere else meanwhile, so the question or the
    // list of faults that follows hands it back to the button too.
    QWidget* had = exportButton->hasFocus() ? static_cast<QWidget*>(exportButton)
                   : importButton->hasFocus() ? static_cast<QWidget*>(importButton)
                                               : nullptr;
    exportButton->setEnabled(!on);
    importButton->setEnabled(!on);
    importButton->setText(on ? tlTr(this, TLT("Working")) : tlTr(this, TLT("Import from Excel")));
    progress->setVisible(on);
    if (on && had) {
        focusOwner = had;
        focusGivenTo = QApplication::focusWidget();
    } else if (!on && focusOwner) {
        if (QApplication::focusWidget() == focusGivenTo) focusOwner->setFocus(Qt::OtherFocusReason);
        focusOwner = nullptr;
        focusGivenTo = nullptr;
    }
}

void PriceListScreen::exportList() {
    if (working) return;
    const auto pass = deskMayExport(this, priceListFileName());
    if (!pass) return;
    const TlSession& s = signedIn();
    // A folder of its own, so two exports never write one file.
    const QString folder = QDir(AppFolders::temporary())
                               .filePath(QStringLiteral("price-list-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) throw UserError(tlFill(TLT("The temporary folder %1 cannot be used."), {folder}));
    const QString file = QDir(folder).filePath(priceListFileName());
    const int64_t business = s.businessId;
    setBusy(true);
    runOnWorker(
        this, s.db->path(), [business, file](Db& db) { writePriceList(db, business, file); },
        [this, pass = *pass, folder, file](const QString& failure) {
            setBusy(false);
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

void PriceListScreen::importList() {
    if (working) return;
    for (const DeskRight right : {DeskRight::editMedicines, DeskRight::priceChange, DeskRight::adjustStock})
        if (!DeskPerms::check(this, right)) return;
    const auto chosen = deskOpenFile(tlCaption(this, TLT("Choose the price list")), QStringLiteral("xlsx"));
    if (!chosen) return;
    const QString path = *chosen;
    const QString name = QFileInfo(path).fileName();
    // The size is known without reading: a file past the limit is refused at once.
    if (QFileInfo(path).size() > kMaxWorkbookBytes)
        throw UserError(tlFill(TLT("%1 is too large to import (at most 32 MB)."), {name}));
    const TlSession& s = signedIn();
    const int64_t business = s.businessId;
    auto bytes = std::make_shared<QByteArray>();
    auto reading = std::make_shared<PriceListReading>();
    setBusy(true);
    // The whole file is read and checked on a worker before anything is
    // sent: every fault is shown in one list, and what a person should
    // confirm (a medicine renamed or merged, a new batch beside stock, a
    // sale price below cost, an expired batch) is asked first.
    runOnWorker(
        this, s.db->path(),
        [path, name, business, bytes, reading](Db& db) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) throw UserError(tlFill(TLT("Could not open %1."), {name}));
            *bytes = file.read(kMaxWorkbookBytes + 1);
            if (bytes->size() > kMaxWorkbookBytes)
                throw UserError(tlFill(TLT("%1 is too large to import (at most 32 MB)."), {name}));
            *reading = checkPriceList(db, business, *bytes);
        },
        [this, bytes, reading, name](const QString& failure) {
            setBusy(false);
            guard([&] {
                if (!failure.isEmpty()) {
                    deskToast(failure, true);
                    return;
                }
                if (!reading->faults.empty()) {
                    showPriceListNotes(this, reading->faults, PriceListNotesKind::faults);
                    return;
                }
                if (!reading->warnings.empty() &&
                    !showPriceListNotes(this, reading->warnings, PriceListNotesKind::warnings))
                    return;
                sendList(bytes, name);
            });
        });
}

void PriceListScreen::sendList(const std::shared_ptr<QByteArray>& bytes, const QString& name) {
    const TlSession& s = signedIn();
    const QString token = QString::fromStdString(getAuthToken());
    auto answer = std::make_shared<ImportAnswer>();
    setBusy(true);
    // The store writes it in one transaction on a worker's connection.
    runOnWorker(
        this, s.db->path(), [bytes, name, token, answer](Db& db) { *answer = uploadPriceList(db, *bytes, name, token); },
        [this, answer, name](const QString& failure) {
            setBusy(false);
            if (!failure.isEmpty()) deskToast(failure, true);
            else if (answer->status != 200) deskToast(answer->message, true);
            // Said on screen, naming the file and what it changed.
            else
                deskToast(tlTr(this, TLT("Price list %1 imported. Added: %2, updated: %3."))
                              .arg(name, QString::number(answer->added), QString::number(answer->updated)));
            if (failure.isEmpty() && answer->status == 200) {
                takeUpStatistics();
                // The import wrote on another connection: every open screen reads again.
                DeskState::instance().touch();
            }
            reload();
        });
}

void PriceListScreen::takeUpStatistics() {
    // The import gathered the planner's statistics on its own connection;
    // the program's connection takes them up (and gathers any still
    // missing), else it would plan the grown tables by the old ones. A
    // failure here loses nothing (the import is stored) and is only logged.
    const auto& session = DeskState::instance().session();
    if (!session || !session->db) return;
    try {
        session->db->keepStatistics();
    } catch (const DbError& e) {
        qWarning().noquote() << "The database's statistics could not be read again:" << QString::fromUtf8(e.what());
    }
}

} // namespace tillora
