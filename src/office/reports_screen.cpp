#include "office/reports_screen.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/date_range_button.h"
#include "desk/kit/export_job.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/print.h"
#include "desk/kit/states.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace tillora {

namespace {

std::optional<QColor> toneColour(ReportColumn::Tone tone) {
    switch (tone) {
    case ReportColumn::Tone::red:
        return hue::red;
    case ReportColumn::Tone::amber:
        return hue::amber;
    default:
        return std::nullopt;
    }
}

// A cell's words in the desk's language, read as the cell is drawn so a
// change of language shows at the next redraw: the profit and loss lines,
// the walk-in customer and the direction of a payment. Figures and names
// stay as they are.
QString shownWords(const ReportColumn& rc, const QString& text) {
    using Kind = ReportColumn::Kind;
    if (rc.kind != Kind::line && rc.kind != Kind::party && rc.kind != Kind::direction) return text;
    const QString language = DeskState::instance().locale();
    const QString shown = tlTrFor(language, text);
    static const QString expense = QStringLiteral("Expense: ");
    if (shown == text && rc.kind == Kind::line && text.startsWith(expense))
        return tlTrFor(language, TLT("Expense: %1")).arg(text.mid(expense.size()));
    return shown;
}

DeskCol deskColumn(const ReportColumn& rc) {
    using Kind = ReportColumn::Kind;
    DeskCol c;
    c.label = rc.label;
    c.flex = rc.flex;
    c.numeric = rc.numeric();
    const std::optional<QColor> tone = toneColour(rc.tone);
    c.cell = [rc, tone](const Json& row) {
        DeskCell cell(shownWords(rc, reportCellText(rc, row)), tone);
        if (rc.kind == Kind::line || rc.kind == Kind::lineMoney) {
            cell.bold = row.value("bold", false);
            if (rc.kind == Kind::lineMoney && reportNumber(row, rc.key) < 0) cell.color = hue::red;
        }
        if (rc.kind == Kind::bar) cell.bar = reportNumber(row, "share");
        return cell;
    };
    if (rc.sortable()) c.sortKey = [rc](const Json& row) { return reportSortKey(rc, row); };
    c.exportValue = [rc](const Json& row) {
        const Json v = reportExportValue(rc, row);
        return rc.kind == Kind::margin ? percentCell(asNum(v)) : v;
    };
    return c;
}

} // namespace

ReportsScreen::ReportsScreen(QWidget* parent)
    : DeskScreen(parent), range(DateRange::preset(TLT("This month"))) {
    setObjectName(QStringLiteral("reportsScreen"));
    auto* content = new QWidget(this);
    holder = new QHBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    setContent(content);

    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("reportsGrid"));
    table->setRowHeight(36);
    table->setEmptyText(TLT("Nothing for this period."));
    rangeButton = keepAcrossPages(new DateRangeButton(range, [this](const DateRange& picked) { guard([&] { setPeriod(picked); }); }));
    rangeButton->setObjectName(QStringLiteral("reportsRange"));
}

const std::vector<const ReportEntry*>& ReportsScreen::entries() {
    if (!listed) {
        list = reportList(deskMayViewProfit());
        listed = true;
        if (!cur && !list.empty()) cur = list.front();
    }
    return list;
}

void ReportsScreen::load() {
    // The first show runs the first report; later loads (the data tick)
    // leave the figures as they are until a report is run again.
    if (listed) {
        readsNoData();
        keepPage = page != nullptr;
        return;
    }
    entries();
    run();
}

void ReportsScreen::choose(const QString& title) {
    for (const ReportEntry* e : entries())
        if (e->title == title) {
            cur = e;
            run();
            return;
        }
}

void ReportsScreen::setPeriod(const DateRange& chosen) {
    range = chosen;
    rangeButton->setRange(chosen);
    run();
}

void ReportsScreen::run() {
    entries();
    if (!cur) return;
    const TlSession* session = &signedIn();
    const ReportEntry* entry = cur;
    const DateRange period = reportPeriod(*entry, range, Clock::now().date());
    const QString path = session->db->path();
    const int64_t business = session->businessId;
    const bool seeProfit = deskMayViewProfit();
    // A failed run answers why instead of raising, so it keeps the last
    // result and says so in a toast, whether or not one has landed yet.
    readOnWorker<Answer>(
        runs, running, landed,
        [path, business, period, seeProfit, entry] {
            Answer answer;
            try {
                const auto db = deskReadOnly(path);
                answer.result = std::make_shared<const ReportResult>(entry->run(*db, business, period, seeProfit));
            } catch (const std::exception& e) {
                answer.failure = deskFailureText(e);
            } catch (...) {
                answer.failure = QStringLiteral("Unknown error");
            }
            return answer;
        },
        [this, entry, period](Answer answer) { take(entry, period, std::move(answer)); });
    if (status() == Status::shown) render();
}

void ReportsScreen::showMore() {
    if (!last || !last->partial() || moreRunning) return;
    const std::shared_ptr<const ReportResult> shown = last;
    const QString path = signedIn().db->path();
    moreRunning = true;
    if (status() == Status::shown) render();
    deskOnWorker<std::vector<Json>>(
        this,
        [shown, path] {
            const auto db = deskReadOnly(path);
            return shown->rowsFrom(*db, shown->rows.size(), kReportPageRows);
        },
        [this, shown](std::vector<Json> rows) {
            moreRunning = false;
            // A newer run has landed since: its rows stay.
            if (last == shown) {
                auto grown = std::make_shared<ReportResult>(*shown);
                grown->rows.insert(grown->rows.end(), std::make_move_iterator(rows.begin()),
                                   std::make_move_iterator(rows.end()));
                last = std::move(grown);
                ++taken;
            }
            if (status() == Status::shown) guard([this] { render(); });
        },
        [this](const QString& failure) {
            moreRunning = false;
            deskToast(tlCaption(this, TLT("The report could not be run: %1")).arg(failure), true);
            if (status() == Status::shown) guard([this] { render(); });
        });
}

void ReportsScreen::take(const ReportEntry* entry, const DateRange& ran, Answer answer) {
    if (!answer.result) {
        deskToast(tlCaption(this, TLT("The report could not be run: %1")).arg(answer.failure), true);
        return;
    }
    last = std::move(answer.result);
    ++taken;
    lastEntry = entry;
    lastPeriod = ran;
}

std::vector<DeskCol> ReportsScreen::gridColumns(const ReportResult& result) {
    std::vector<DeskCol> cols;
    cols.reserve(result.columns.size());
    for (const ReportColumn& rc : result.columns) cols.push_back(deskColumn(rc));
    return cols;
}

void ReportsScreen::exportResult() {
    if (!last || !lastEntry || exportRunning) return;
    const TlSession* session = &signedIn();
    const QString title = reportExportTitle(*lastEntry, lastPeriod);
    const auto pass = deskMayExport(this, exportFileName(title));
    if (!pass) return;
    // A year of lines makes a big workbook: its cells are made and written
    // on a worker, from the result shown (shared, not copied) and the rows of
    // a long list not shown yet.
    const std::shared_ptr<const ReportResult> shown = last;
    exportRunning = true;
    if (status() == Status::shown) render();
    deskExportOnWorker(
        *pass, this, session->db->path(), exportFileName(title),
        [title, shown](Db& db, const QString& file) {
            const std::vector<DeskCol> columns = gridColumns(*shown);
            writeWorkbook(file, title, gridExportHeader(columns), gridExportRows(columns, reportAllRows(db, *shown)));
        },
        [this] {
            exportRunning = false;
            if (status() == Status::shown) guard([this] { render(); });
        });
}

DeskTableDoc ReportsScreen::document() const {
    if (!last || !lastEntry) return {};
    if (!last->partial()) return documentOf(*lastEntry, lastPeriod, *last, DeskState::instance().pharmacyName());
    // A print covers every row of a long list, those not shown yet too.
    ReportResult whole = *last;
    whole.rows = reportAllRows(*signedIn().db, *last);
    return documentOf(*lastEntry, lastPeriod, whole, DeskState::instance().pharmacyName());
}

DeskTableDoc ReportsScreen::documentOf(const ReportEntry& entry, const DateRange& period, const ReportResult& result,
                                       const QString& heading) {
    DeskTableDoc doc;
    doc.heading = heading;
    const QString when = reportPeriodText(entry, period);
    doc.title = when.isEmpty() ? entry.title : entry.title + QString::fromUtf8(" \u00B7 ") + when;
    QStringList totals;
    for (const auto& [label, text] : result.totals) totals << label + QStringLiteral(": ") + text;
    doc.totalsLine = totals.join(QStringLiteral("    "));
    doc.note = result.note;
    for (const ReportColumn& c : result.columns) {
        doc.header << c.label;
        doc.flex.push_back(c.flex);
        doc.numeric.push_back(c.numeric());
    }
    doc.rows.reserve(result.rows.size());
    for (const Json& row : result.rows) {
        QStringList cells;
        cells.reserve(static_cast<int>(result.columns.size()));
        for (const ReportColumn& c : result.columns) cells << reportPrintText(c, row);
        doc.rows.push_back(std::move(cells));
    }
    return doc;
}

void ReportsScreen::print() {
    if (!last || !lastEntry || printRunning) return;
    const QString title = lastEntry->title;
    QPrinter printer(QPrinter::HighResolution);
    if (!deskAskPrinter(this, printer, title, deskA4Landscape())) return;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // A PDF is made and written on a worker, from the result shown, so
        // a long report never stalls the window; the button shows how far
        // it got.
        const QString file = printer.outputFileName();
        const std::shared_ptr<const ReportResult> shown = last;
        const ReportEntry* entry = lastEntry;
        const DateRange period = lastPeriod;
        const QString heading = DeskState::instance().pharmacyName();
        const QString path = signedIn().db->path();
        printRunning = true;
        printProgress = tlCaption(this, TLT("Preparing PDF"));
        render();
        deskPdfOnWorker(
            this, file,
            [shown, entry, period, heading, file, title, path](const DeskDocProgress& progress) {
                if (!shown->partial())
                    return writeTableDocPdf(documentOf(*entry, period, *shown, heading), file, title, progress);
                // Every row of a long list, those not shown yet too.
                ReportResult whole = *shown;
                whole.rows = reportAllRows(*deskReadOnly(path), *shown);
                return writeTableDocPdf(documentOf(*entry, period, whole, heading), file, title, progress);
            },
            [this](const QString& text) {
                printProgress = text;
                if (auto* b = findChild<QPushButton*>(QStringLiteral("reportsPrint"))) b->setText(text);
            },
            [this] {
                printRunning = false;
                guard([this] { render(); });
            });
        return;
    }
    // The page format the dialog proposes is ignored: always A4 landscape.
    printer.setPageLayout(deskA4Landscape());
    if (paintTableDoc(document(), printer) == 0) throw UserError(TLT("The report could not be printed."));
}

void ReportsScreen::makePanel() {
    const DeskColors& c = deskColors();
    // Built from the outside in: a widget put into a page that is already
    // in its place is styled once, while one moved into a new parent is
    // styled again with everything it holds.
    auto* left = new QWidget();
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(18, 18, 0, 18);
    holder->insertWidget(0, left, 0);
    panel = left;
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    listScroll = scroll;
    // The new list opens where the old one stood, once its length is laid
    // out: chosen from far down, the next click lands on the entry seen.
    if (const int keep = listScrolled; keep > 0) {
        QScrollBar* bar = scroll->verticalScrollBar();
        auto restore = std::make_shared<QMetaObject::Connection>();
        *restore = connect(bar, &QScrollBar::rangeChanged, bar, [bar, keep, restore](int, int most) {
            bar->setValue(std::min(keep, most));
            if (most >= keep) QObject::disconnect(*restore);
        });
    }
    auto* p = new DeskPanel(scroll, TLT("Reports"), nullptr, QMargins(8, 10, 8, 10), true);
    p->setObjectName(QStringLiteral("reportsList"));
    p->setFixedWidth(270);
    leftLayout->addWidget(p);
    auto* inside = new QWidget();
    // One style sheet for every entry, chosen by its "selected" property: a
    // sheet of its own on each entry is parsed and applied once per entry.
    inside->setStyleSheet(
        QStringLiteral("QFrame#reportEntry { background: transparent; border: 1px solid transparent; border-radius: 10px; }"
                       "QFrame#reportEntry[selected=\"true\"] { background: %1; border: 1px solid %2; }")
            .arg(css(withAlpha(c.accent, 0.12)), css(withAlpha(c.accent, 0.5))));
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    scroll->setWidget(inside);
    for (const ReportEntry* e : entries()) {
        auto* card = new DeskCard(inside);
        card->setObjectName(QStringLiteral("reportEntry"));
        card->setProperty("title", e->title);
        const bool selected = e == cur;
        card->setProperty("selected", selected);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(10);
        auto* icon = new QLabel(card);
        icon->setPixmap(deskIconPixmap(e->icon, selected ? c.accent : c.muted, 20));
        icon->setFixedSize(22, 22);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        auto* title = new ElidedLabel(tlCaption(this, e->title), 2, card);
        title->setFont(deskFont(13, 600));
        setTextColor(title, selected ? c.accent : c.ink);
        texts->addWidget(title);
        auto* sub = new ElidedLabel(tlCaption(this, e->subtitle), 2, card);
        sub->setFont(deskFont(11.5));
        setTextColor(sub, c.muted);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        const QString name = e->title;
        card->setOnTap([this, name] { guard([&] { choose(name); }); });
        lines->addWidget(card);
    }
    lines->addStretch(1);
}

void ReportsScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    const bool narrow = width() < kCompactWidth;
    if (narrow == compact) return;
    compact = narrow;
    if (status() == Status::shown) guard([this] { render(); });
}

void ReportsScreen::render() {
    // Nothing new to show after a data tick's reload.
    if (std::exchange(keepPage, false) && page) return;
    // The list panel stays while the report chosen, the theme and the
    // language do: a run starting and landing renders the page twice.
    const QString panelFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name() +
                             QLatin1Char('/') + (cur ? cur->title : QString());
    if (!panel || panelFor != panelMadeFor) {
        if (panel && listScroll) listScrolled = listScroll->verticalScrollBar()->value();
        listScroll = nullptr;
        deskDropPage(holder, panel);
        makePanel();
        panelMadeFor = panelFor;
    }
    // A result's rows go into the grid once, not at every render (a busy
    // run, an export or a print starting and ending render too).
    const QString language = DeskState::instance().locale() + QLatin1Char('/') + locale().name();
    if (last && lastEntry && inGrid != taken) {
        table->setKey(lastEntry->title);
        table->setColumns(gridColumns(*last));
        table->setRows(last->rows);
        inGrid = taken;
        gridLanguage = language;
    } else if (last && lastEntry && gridLanguage != language) {
        // A new language: the headers are made again, the rows stay.
        table->setColumns(gridColumns(*last));
        gridLanguage = language;
    }
    // The page is made anew only for a new theme, language or width, or a
    // report with a period after one without (the range button's place);
    // a run starting and landing fills the page shown.
    const QString pageFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name() +
                            (compact ? QStringLiteral("/compact") : QStringLiteral("/wide")) +
                            (cur && cur->ranged ? QStringLiteral("/ranged") : QStringLiteral("/whole")) +
                            (cur && !cur->subtitle.isEmpty() ? QStringLiteral("/sub") : QString());
    if (!page || pageFor != pageMadeFor) {
        makePage();
        pageMadeFor = pageFor;
    }
    fillPage();
}

void ReportsScreen::makePage() {
    // The grid and the range button live as long as the screen.
    if (table->parentWidget()) table->setParent(nullptr);
    if (rangeButton->parentWidget()) rangeButton->setParent(nullptr);
    deskDropPage(holder, page);
    busyView = resultView = nullptr;
    moreButton = nullptr;
    inTiles = 0;
    const ReportEntry* shown = cur;
    QList<QWidget*> actions;
    if (shown && shown->ranged && !compact) actions << rangeButton;
    excelButton = deskTitleButton(QStringLiteral("Excel"), DeskIcon::spreadsheet, "reportsExcel", false);
    connect(excelButton, &QPushButton::clicked, this, guarded([this] { exportResult(); }));
    printButton = deskTitleButton(tlCaption(this, TLT("Print / PDF")), DeskIcon::printer, "reportsPrint", true);
    connect(printButton, &QPushButton::clicked, this, guarded([this] { print(); }));
    actions << excelButton << printButton;
    // The frame goes into its place with an empty body, which is filled
    // after (see makePanel).
    auto* inside = new QWidget();
    bodyColumn = new QVBoxLayout(inside);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    page = new DeskPage(shown ? shown->title : QString(), inside, shown ? shown->subtitle : QString(), actions,
                        QMargins(18, 18, 22, 18));
    holder->addWidget(page, 1);
    if (compact && shown && shown->ranged) bodyColumn->addWidget(rangeButton, 0, Qt::AlignLeft);
    table->hide();
    bodyColumn->addWidget(table, 1);
}

void ReportsScreen::fillPage() {
    const ReportEntry* shown = cur;
    if (auto* title = page->findChild<QLabel*>(QStringLiteral("pageTitle")))
        title->setText(tlCaption(page, shown ? shown->title : QString()));
    if (auto* sub = page->findChild<QLabel*>(QStringLiteral("pageSubtitle")))
        sub->setText(tlCaption(page, shown ? shown->subtitle : QString()));
    rangeButton->setVisible(shown && shown->ranged);
    excelButton->setEnabled(last && !exportRunning);
    printButton->setText(printRunning ? printProgress : tlCaption(this, TLT("Print / PDF")));
    printButton->setEnabled(last && !printRunning);

    // While a run is on its way (or before the first has answered): the
    // busy bar in place of the result.
    const bool busyNow = running || !last;
    if (busyNow || inTiles != taken) {
        if (resultView) deskDropWidget(bodyColumn, resultView);
        resultView = nullptr;
        moreButton = nullptr;
        inTiles = 0;
    }
    if (busyNow) {
        if (!busyView) {
            busyView = new DeskLoading();
            busyView->setObjectName(QStringLiteral("reportsBusy"));
            bodyColumn->insertWidget(bodyColumn->indexOf(table), busyView, 1);
        }
        table->hide();
        return;
    }
    if (busyView) {
        deskDropWidget(bodyColumn, busyView);
        busyView = nullptr;
    }
    if (inTiles != taken && (!last->totals.empty() || !last->note.isEmpty() || last->partial())) {
        const DeskColors& c = deskColors();
        resultView = new QWidget();
        bodyColumn->insertWidget(bodyColumn->indexOf(table), resultView, 0);
        auto* column = new QVBoxLayout(resultView);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        if (!last->totals.empty()) {
            auto* tiles = new QHBoxLayout();
            tiles->setSpacing(12);
            column->addLayout(tiles);
            for (const auto& [label, text] : last->totals) {
                auto* tile = new Kpi(label, text, deskIcon(DeskIcon::lightbulb, c.accent, 18), c.accent, {}, {},
                                     resultView);
                tile->setObjectName(QStringLiteral("reportTile"));
                tile->setProperty("label", label);
                tiles->addWidget(tile, 1);
            }
        }
        if (!last->note.isEmpty()) {
            QLabel* note = plainLabel(last->note, deskFont(12), hue::amber, resultView);
            note->setObjectName(QStringLiteral("reportsNote"));
            note->setWordWrap(true);
            column->addWidget(note);
        }
        if (last->partial()) {
            // A long list shows its first rows; the rest come on demand.
            auto* line = new QHBoxLayout();
            line->setSpacing(12);
            column->addLayout(line);
            const QLocale english(QLocale::English);
            QLabel* shownText = plainLabel(
                tlCaption(this, TLT("Showing the first %1 of %2 rows; Excel and Print / PDF cover them all."))
                    .arg(english.toString(static_cast<qulonglong>(last->rows.size())),
                         english.toString(static_cast<qulonglong>(last->listed))),
                deskFont(12), c.muted, resultView);
            shownText->setObjectName(QStringLiteral("reportsShown"));
            shownText->setWordWrap(true);
            line->addWidget(shownText, 1);
            moreButton = new QPushButton(tlCaption(this, TLT("Show more")), resultView);
            moreButton->setObjectName(QStringLiteral("reportsMore"));
            connect(moreButton, &QPushButton::clicked, this, guarded([this] { showMore(); }));
            line->addWidget(moreButton, 0);
        }
    }
    if (resultView && moreButton) moreButton->setEnabled(!moreRunning);
    inTiles = taken;
    table->show();
}

} // namespace tillora
