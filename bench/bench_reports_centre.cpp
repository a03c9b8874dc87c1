// The Reports Centre, Business Insights and the Activity Log on the benchmark
// pharmacy: each of the fourteen reports over the year (goal: under 500 ms,
// on the worker), a PDF of 20,000 rows (its time and page count), a workbook
// of 20,000 rows (goal: under 2 s), the insights over 365 days (goal: under
// 1 s) and one keystroke of the activity log's search (goal: under 100 ms),
// as a read and on the screen, where it runs on a worker.
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "ui_heartbeat.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/table_doc.h"
#include "desk/session/session.h"
#include "office/audit_data.h"
#include "office/audit_screen.h"
#include "office/insights_data.h"
#include "office/reports_data.h"
#include "store/clock.h"
#include "store/day_sums.h"
#include "store/db.h"
#include "store/offline_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

const DateRange kYear{QDate(2026, 1, 1), QDate(2026, 12, 13), QStringLiteral("This year")};

void BM_Report(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const ReportEntry& entry = reportCatalogue().at(static_cast<size_t>(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) rows = entry.run(*session.db, session.businessId, kYear, true).rows.size();
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(entry.title.toStdString());
}
BENCHMARK(BM_Report)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// What the migration spends making the sales' day sums of a file from before
// them: the pharmacy's sums and triggers dropped, then built again from its
// lines, in a transaction rolled back after, so the copy stays as it was.
void BM_DaySumsBuild(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    for (auto _ : state) {
        state.PauseTiming();
        Db::Transaction tx(db);
        for (const SchemaStatement& st : daySumsStatements())
            db.exec((st.sql.rfind("CREATE TRIGGER", 0) == 0 ? "DROP TRIGGER " : "DROP TABLE ") + st.name);
        state.ResumeTiming();
        ensureDaySums(db);
        state.PauseTiming();
        state.counters["medicine_days"] = static_cast<double>(db.count("SELECT COUNT(*) FROM sale_day_medicines"));
        tx.rollback();
        state.ResumeTiming();
    }
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_DaySumsBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// 20,000 rows of a real report (the medicines sold over the year, repeated
// to the count) as the PDF and as the workbook.
std::vector<Json> twentyThousand(ReportResult& r) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    r = reportNamed(QStringLiteral("Sales by medicine"))->run(*session.db, session.businessId, kYear, true);
    std::vector<Json> rows;
    while (rows.size() < 20000 && !r.rows.empty())
        for (const Json& row : r.rows)
            if (rows.size() < 20000) rows.push_back(row);
    return rows;
}

void BM_ReportPdf(benchmark::State& state) {
    ReportResult r;
    const std::vector<Json> rows = twentyThousand(r);
    DeskTableDoc doc;
    doc.heading = QStringLiteral("Benchmark Pharmacy");
    doc.title = QStringLiteral("Sales by medicine");
    doc.totalsLine = QStringLiteral("Medicines sold: 20,000    Sales: KSh 1.00");
    for (const ReportColumn& c : r.columns) {
        doc.header << c.label;
        doc.flex.push_back(c.flex);
        doc.numeric.push_back(c.numeric());
    }
    for (const Json& row : rows) {
        QStringList cells;
        for (const ReportColumn& c : r.columns) cells << reportPrintText(c, row);
        doc.rows.push_back(cells);
    }
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) pages = writeTableDocPdf(doc, dir.filePath(QStringLiteral("r.pdf")), doc.title);
    state.counters["rows"] = static_cast<double>(doc.rows.size());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReportWorkbook(benchmark::State& state) {
    ReportResult r;
    const std::vector<Json> rows = twentyThousand(r);
    QStringList header;
    for (const ReportColumn& c : r.columns) header << c.label;
    QTemporaryDir dir;
    for (auto _ : state) {
        std::vector<ExportRow> values;
        values.reserve(rows.size());
        for (const Json& row : rows) {
            ExportRow line;
            for (const ReportColumn& c : r.columns) {
                const Json v = reportExportValue(c, row);
                line.push_back(c.kind == ReportColumn::Kind::margin ? percentCell(asNum(v)) : v);
            }
            values.push_back(std::move(line));
        }
        writeWorkbook(dir.filePath(QStringLiteral("r.xlsx")), QStringLiteral("Sales by medicine"), header, values);
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ReportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Insights(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadInsights(*session.db, session.businessId, static_cast<int>(state.range(0)),
                                              Clock::now()));
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_Insights)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// One keystroke: the newest 500 matches and one more (whether there are others).
void BM_AuditSearch(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    static const char* const typed[] = {"", "s", "sale", "S-0012", "no such words"};
    const QString text = QString::fromUtf8(typed[state.range(0)]);
    size_t listed = 0;
    for (auto _ : state) listed = auditEntries(*session.db, session.businessId, text, kAuditShown + 1).size();
    state.counters["listed"] = static_cast<double>(listed);
    state.SetLabel(typed[state.range(0)]);
}
BENCHMARK(BM_AuditSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The same keystroke as plain SQL: each of the four columns lowered and
// searched with instr(), the search as it was first written; beside the
// search above it shows what the compare costs.
void BM_AuditSearchPlainSql(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    static const char* const typed[] = {"S-0012", "no such words"};
    const std::string text = typed[state.range(0)];
    std::string where;
    Args args{session.businessId};
    for (const char* column : {"user_name", "action", "detail", "at"}) {
        where += std::string(where.empty() ? "" : " OR ") + "instr(lower(COALESCE(" + column + ", '')), lower(?)) > 0";
        args.push_back(text);
    }
    args.push_back(kAuditShown + 1);
    const std::string sql = "SELECT id, at, user_name, action, detail FROM audit_log WHERE business_id = ? AND (" + where +
                            ") ORDER BY id DESC LIMIT ?";
    size_t listed = 0;
    for (auto _ : state) listed = session.db->query(sql, args).size();
    state.counters["listed"] = static_cast<double>(listed);
    state.SetLabel(typed[state.range(0)]);
}
BENCHMARK(BM_AuditSearchPlainSql)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The keystroke on the screen: from the typed text until the worker's rows
// are shown (the list rebuilt), with the UI thread's longest stall meanwhile
// seen by a heartbeat, in wall and in CPU time (goal: under 100 ms; the search itself holds up
// the UI thread no more). "sale" lists 500 entries, painted by the list (the
// UI stall goal: under 50 ms); the last case clears the box after a search
// that found nothing, so the newest 500 are read and shown on the UI thread.
void BM_AuditSearchOnScreen(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    // What the box held before, and what is typed.
    static const char* const before[] = {"", "", "", "no such words"};
    static const char* const typed[] = {"S-0012", "no such words", "sale", ""};
    QWidget window;
    window.resize(1440, 900);
    auto* screen = new AuditLogScreen(&window);
    screen->resize(1440 - 256, 900 - 122);
    window.show();
    screen->show();
    bench::waitUntil([&] { return screen->status() == DeskScreen::Status::shown; }, 120000);
    auto* box = screen->findChild<DeskSearch*>(QStringLiteral("auditSearch"));
    double worst = 0, worstCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(QString::fromUtf8(before[state.range(0)])); // laid out before the clock runs
        bench::waitUntil([&] { return !screen->searching(); }, 120000);
        for (int i = 0; i < 5; ++i) {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        state.ResumeTiming();
        bench::UiHeartbeat heart;
        heart.start();
        box->setText(QString::fromUtf8(typed[state.range(0)]));
        bench::waitUntil([&] { return !screen->searching(); }, 120000);
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        heart.stop();
        worst = std::max(worst, heart.wallStallMs());
        worstCpu = std::max(worstCpu, heart.cpuStallMs());
    }
    state.counters["listed"] = static_cast<double>(screen->rows().size());
    state.counters["ui_stall_ms"] = worst;
    state.counters["ui_stall_cpu_ms"] = worstCpu;
    state.SetLabel(*typed[state.range(0)] ? typed[state.range(0)] : "(cleared)");
}
BENCHMARK(BM_AuditSearchOnScreen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace tillora
