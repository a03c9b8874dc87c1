#include "pharmacy/vat_summary_screen.h"

#include "desk/formats.h"
#include "desk/kit/desk_files.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/tl_ui.h"
#include "desk/tl_session.h"
#include "desk/kit/tl_column_page.h"
#include "pharmacy/tool_page.h"
#include "store/clock.h"
#include "store/errors.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

QWidget* tiles(const QList<TlStat*>& stats) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (TlStat* s : stats) line->addWidget(s, 1);
    return row;
}

TlStat* tile(const char* name, const QString& label, double value, const QColor& colour, DeskIcon icon) {
    // A difference that rounds to nothing shows as "KSh 0.00", never "-0.00".
    const double shown = std::fabs(value) < 0.005 ? 0.0 : value;
    auto* t = new TlStat(label, kes(shown), colour, icon);
    t->setObjectName(QString::fromUtf8(name));
    return t;
}

} // namespace

VatSummaryScreen::VatSummaryScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("vatSummaryScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);
    month = shiftMonth(Clock::now().date(), 0);
}

void VatSummaryScreen::load() {
    const TlSession session = TlSession::current();
    if (!session.db) throw UserError(QStringLiteral("Not signed in"));
    // A month of sales and purchases with their tax: read on a worker.
    const int64_t business = session.businessId;
    const QString asked = key();
    loadOnWorker<VatMonth>([business, asked](Db& db) { return loadVatMonth(db, business, asked); },
                           [this](VatMonth read) { loaded = std::move(read); });
}

void VatSummaryScreen::shift(int by) {
    month = shiftMonth(month, by);
    reload();
}

std::optional<QString> VatSummaryScreen::exportRegister() {
    // The month's sales with the customers' names: an export like any other.
    const QString name = salesRegisterFileName(loaded.key);
    const auto pass = deskMayExport(this, name);
    if (!pass) return std::nullopt;
    const QString path = QDir(QDir::tempPath()).filePath(name);
    writeWorkbook(path, std::nullopt, salesRegisterHeader(), salesRegisterCells(loaded.rows));
    struct Tidy {
        QString path;
        ~Tidy() { QFile::remove(path); }
    } tidy{path};
    return deskSaveFile(*pass, path);
}

void VatSummaryScreen::render() {
    const DeskColors& c = deskColors();
    QToolButton* excel = toolIconButton(QStringLiteral("vatExport"), tlCaption(this, QStringLiteral("Export sales register")),
                                        DeskIcon::spreadsheet, Qt::white);
    excel->setEnabled(!loaded.rows.empty());
    connect(excel, &QToolButton::clicked, this, guarded([this] { exportRegister(); }));
    TlColumnPage next = tlColumnPage(QStringLiteral("KRA VAT Summary"), {excel});

    auto* picker = new QWidget();
    auto* line = new QHBoxLayout(picker);
    line->setContentsMargins(0, 0, 0, 0);
    QToolButton* previous = toolIconButton(QStringLiteral("vatPrevious"), tlCaption(this, QStringLiteral("Previous month")),
                                           DeskIcon::chevronLeft, c.ink, picker);
    connect(previous, &QToolButton::clicked, this, guarded([this] { shift(-1); }));
    QToolButton* following = toolIconButton(QStringLiteral("vatNext"), tlCaption(this, QStringLiteral("Next month")),
                                            DeskIcon::chevronRight, c.ink, picker);
    connect(following, &QToolButton::clicked, this, guarded([this] { shift(1); }));
    QLabel* name = plainLabel(QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy")), deskFont(16, 700),
                              c.ink, picker);
    name->setObjectName(QStringLiteral("vatMonth"));
    name->setAlignment(Qt::AlignCenter);
    line->addWidget(previous);
    line->addWidget(name, 1);
    line->addWidget(following);
    next.column->addWidget(new TlCard(picker));

    next.column->addWidget(tiles({tile("vatSales", QStringLiteral("Sales"), loaded.sales, hue::brandBlue, DeskIcon::receipt),
                                  tile("vatOutput", QStringLiteral("Output VAT"), loaded.outputVat, hue::amber, DeskIcon::percent)}));
    next.column->addWidget(tiles({tile("vatPurchases", QStringLiteral("Purchases"), loaded.purchases, hue::teal, DeskIcon::truck),
                                  tile("vatInput", QStringLiteral("Input VAT"), loaded.inputVat, hue::green, DeskIcon::percent)}));
    const double d = loaded.difference();
    const bool payable = d >= 0 || std::fabs(d) < 0.005;
    next.column->addWidget(tiles({tile("vatDifference",
                                       payable ? QStringLiteral("Estimated VAT payable") : QStringLiteral("Estimated VAT credit"),
                                       std::fabs(d), payable ? hue::red : hue::green, DeskIcon::coins)}));

    QLabel* note = plainLabel(
        tlCaption(this, QStringLiteral("If KRA eTIMS is switched on in Online Services, each sale is sent to KRA automatically. "
                                       "Otherwise use this register with your eTIMS account or tax agent. Most medicines are "
                                       "VAT exempt: set the correct tax on each medicine.")),
        deskFont(13), c.muted);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("vatNote"));
    next.column->addWidget(new TlCard(note));
    next.column->addStretch(1);
    swapTlPage(holder, page, next.page);
}

} // namespace tillora
