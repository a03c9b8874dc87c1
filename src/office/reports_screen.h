#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "desk/formats.h"
#include "desk/kit/grid.h"
#include "desk/kit/table_doc.h"
#include "office/reports_data.h"

#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class QScrollArea;

namespace tillora {

class DateRangeButton;
class DeskPage;

// The Reports Centre: the reports the user may see in a panel at the left;
// the chosen one run over the chosen period, its totals as tiles above a
// sortable grid, its workbook and its A4 landscape PDF. Each run reads on a
// worker with a read-only connection of its own; runs are numbered so that
// only the newest one's result is shown. A failed run clears the busy state
// and says why in a toast, keeping the last result. The screen does not
// follow the data tick: figures change when a report is run again. The
// workbook and the PDF are written on workers too, from the result shown.
//
// Parts by object name: "reportsList" (the panel), "reportEntry" (each
// entry, property "title", "selected"), "reportsRange", "reportsExcel",
// "reportsPrint", "reportsBusy", "reportTile" (property "label"),
// "reportsNote", "reportsGrid", "reportsShown" (how many rows of a long list
// are shown) and "reportsMore" (its "Show more").
class ReportsScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget* parent = nullptr);

    // The entries the user may see, fixed on first use.
    const std::vector<const ReportEntry*>& entries();
    const ReportEntry* current() const { return cur; }
    const DateRange& period() const { return range; }
    bool busy() const { return running; }
    // The result shown; none before the first run has answered.
    const ReportResult* result() const { return last.get(); }
    // The entry and period of the result shown.
    const ReportEntry* resultEntry() const { return lastEntry; }
    DeskGrid* grid() const { return table; }
    bool printing() const { return printRunning; }
    bool exporting() const { return exportRunning; }
    bool showingMore() const { return moreRunning; }

    // A tap on an entry of the list: makes it current and runs it.
    void choose(const QString& title);
    // A period chosen on the range button: stores it and runs the report.
    void setPeriod(const DateRange& chosen);
    // Runs the current report on a worker.
    void run();
    // The next rows of a long list, read on a worker and added to the grid.
    void showMore();
    // The workbook of the last result, written on a worker.
    void exportResult();
    // The print dialog, then the PDF (on a worker, with its progress) or the
    // printer.
    void print();
    // The last result as the printed document.
    DeskTableDoc document() const;
    // A result as the printed document under `heading`; plain data, so the
    // PDF makes it on its worker.
    static DeskTableDoc documentOf(const ReportEntry& entry, const DateRange& period, const ReportResult& result,
                                   const QString& heading);
    // The grid columns of a result.
    static std::vector<DeskCol> gridColumns(const ReportResult& result);

    // Below this width the period button moves from the title row to the
    // top of the body, so the title and the buttons keep their full text.
    static constexpr int kCompactWidth = 1200;

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a run answered: its result, or why it failed.
    struct Answer {
        std::shared_ptr<const ReportResult> result;
        QString failure;
    };
    void take(const ReportEntry* entry, const DateRange& ran, Answer answer);
    // The list of reports at the left, put in its place first and then
    // filled, so that no part of it is styled again when it moves.
    void makePanel();
    // The page's frame: the title row with its actions and an empty body
    // (the range button at its top when compact).
    void makePage();
    // Puts the state shown into the page made before: the title, the
    // buttons, and the busy bar or the result's tiles, note and grid.
    void fillPage();

    std::vector<const ReportEntry*> list;
    bool listed = false;
    const ReportEntry* cur = nullptr;
    DateRange range;
    // Shared with an export on its way, which writes it on a worker.
    std::shared_ptr<const ReportResult> last;
    const ReportEntry* lastEntry = nullptr;
    DateRange lastPeriod;
    DeskRuns runs;
    bool running = false;
    bool landed = false;
    bool printRunning = false;
    bool exportRunning = false;
    bool moreRunning = false;
    bool compact = false;
    // A reload by the data tick: the report shown stays as it is, so its
    // render keeps the page.
    bool keepPage = false;
    // Which result is shown (counted as they land) and which one's rows the
    // grid holds.
    int taken = 0;
    int inGrid = 0;
    // The language the grid's headers were made in.
    QString gridLanguage;
    // What the list panel shown was made for (the theme, the language, the
    // current report): the same keeps it through the page's renders.
    QString panelMadeFor;
    // What the page shown was made for (the theme, the language, the width,
    // whether the report has a period); its title, buttons and body are
    // filled in place.
    QString pageMadeFor;
    // Which result's tiles and note the page shows (0: none).
    int inTiles = 0;
    QString printProgress;

    QHBoxLayout* holder = nullptr;
    QWidget* panel = nullptr;
    // The list's scroll area, and where it stood when the list was made
    // again (a report chosen): the list keeps its place under the pointer.
    QScrollArea* listScroll = nullptr;
    int listScrolled = 0;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DateRangeButton* rangeButton = nullptr;
    // Parts of the page shown (owned by it).
    QVBoxLayout* bodyColumn = nullptr;
    QWidget* busyView = nullptr;
    QWidget* resultView = nullptr; // the tiles and the note
    QPushButton* moreButton = nullptr; // "Show more" of a long list
    QPushButton* excelButton = nullptr;
    QPushButton* printButton = nullptr;
};

} // namespace tillora
