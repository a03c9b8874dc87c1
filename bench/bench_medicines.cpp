// The medicines page on the benchmark pharmacy: its read of the catalogue,
// the list under every chip (goal: under 100 ms), a search keystroke (goal:
// under 20 ms), the export of
// every medicine and the price list of every batch (goal: under 2 s each; both
// run on a worker), 100 shelf labels to PDF (goal: under 1 s), and the
// page's first showing: the UI thread's longest stall while it shows and
// fills (goal: under 50 ms).
#include "bench_pharmacy.h"
#include "event_wait.h"
#include "ui_heartbeat.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/session/session.h"
#include "stock/medicines_screen.h"
#include "stock/medicines_data.h"
#include "stock/price_list.h"
#include "stock/shelf_labels.h"
#include "store/clock.h"
#include "store/db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

// The page's read of the whole catalogue with every figure (on its first
// showing and on each data tick).
void BM_MedicineCatalogueLoad(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    size_t rows = 0;
    for (auto _ : state) rows = loadMedicineCatalogue(*session.db, session.businessId, Clock::now().date()).rows.size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MedicineCatalogueLoad)->Unit(benchmark::kMillisecond);

// A chip chosen: the list from the loaded catalogue (the first 5,000 rows
// and the count of all that match).
void BM_MedicineList(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const MedicineCatalogue all = loadMedicineCatalogue(*session.db, session.businessId, Clock::now().date());
    const QString chip = medicineChips()[static_cast<int>(state.range(0))];
    size_t rows = 0;
    for (auto _ : state) rows = filterMedicines(all, {}, chip, Clock::now().date()).rows.size();
    state.SetLabel(chip.toStdString());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MedicineList)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// One keystroke of a search typed on the page: the list again with the text
// so far ("p", "pa", "par", "para"), another name, and a text nothing holds.
void BM_MedicineSearchKeystroke(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const MedicineCatalogue all = loadMedicineCatalogue(*session.db, session.businessId, Clock::now().date());
    static const char* typed[] = {"p", "pa", "par", "para", "amox", "zzzz"};
    const QString text = QString::fromLatin1(typed[state.range(0)]);
    size_t rows = 0;
    for (auto _ : state) rows = filterMedicines(all, text, QStringLiteral("All"), Clock::now().date()).rows.size();
    state.SetLabel(text.toStdString());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MedicineSearchKeystroke)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The page's export of every medicine (no row cap), read and written.
void BM_MedicinesExport(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    QTemporaryDir dir;
    for (auto _ : state)
        writeMedicinesExport(*session.db, session.businessId, {}, QStringLiteral("All"), Clock::now().date(),
                             dir.filePath("medicines.xlsx"));
    state.counters["medicines"] =
        static_cast<double>(session.db->count("SELECT COUNT(*) FROM products WHERE business_id = ?", {session.businessId}));
}
BENCHMARK(BM_MedicinesExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The price list: one row per batch of every medicine, read and written.
void BM_PriceListExport(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    QTemporaryDir dir;
    for (auto _ : state) writePriceList(*session.db, session.businessId, dir.filePath("Tillora_Price_List.xlsx"));
    state.counters["batches"] = static_cast<double>(session.db->count(
        "SELECT COUNT(*) FROM stocks s JOIN products p ON p.id = s.product_id WHERE p.business_id = ?",
        {session.businessId}));
}
BENCHMARK(BM_PriceListExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 labels of one medicine as a PDF, barcode encoded once.
void BM_ShelfLabels100(benchmark::State& state) {
    const ShelfLabel label{QStringLiteral("Amoxicillin 500mg capsules, box of 100"), QStringLiteral("KSh 1,250.00"),
                           QStringLiteral("6001234567890")};
    size_t bytes = 0;
    for (auto _ : state) bytes = static_cast<size_t>(shelfLabelsPdf(label, 100).value_or(QByteArray()).size());
    state.counters["pdf_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ShelfLabels100)->Unit(benchmark::kMillisecond);

// The page's first showing, as a tab shows it: the page at once saying it is
// loading, then the catalogue read on a worker and shown. A heartbeat on the
// UI thread sees every stall (the page's build and the showing of the rows
// included): `ui_stall_ms` the longest in wall time, `ui_stall_cpu_ms` the
// UI thread's own CPU time in its longest busy stretch; `shown_ms` is the
// time until the page stands, the iteration's time until its rows are in the
// grid.
void BM_MedicinesFirstShowing(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    double worstStall = 0, worstCpu = 0, shownMs = 0;
    size_t rows = 0;
    // One showing first, untimed: the program's window and style are up
    // before any page of it is shown.
    for (bool warm = true; auto _ : state) {
        if (warm) {
            state.PauseTiming();
            QWidget first;
            auto* page = new MedicinesScreen({}, &first);
            first.show();
            page->show();
            bench::waitUntil([&] { return page->catalogueShown() && !page->refreshing(); }, 120000);
            QApplication::processEvents();
            warm = false;
            state.ResumeTiming();
        }
        QWidget window;
        window.resize(1440, 900);
        auto* screen = new MedicinesScreen({}, &window);
        screen->resize(1440 - 256, 900 - 122);
        bench::UiHeartbeat heart;
        QElapsedTimer wall;
        QApplication::processEvents();
        wall.start();
        heart.start();
        window.show();
        screen->show();
        double shown = -1;
        bench::waitUntil(
            [&] {
                if (shown < 0 && screen->status() == DeskScreen::Status::shown)
                    shown = static_cast<double>(wall.nsecsElapsed()) / 1e6;
                return screen->catalogueShown() && !screen->refreshing();
            },
            120000);
        // The rows painted: one more pass of the loop after they came.
        QApplication::processEvents();
        heart.stop();
        std::fprintf(stderr, "first showing: stall %.1f ms wall, %.1f ms CPU; shown %.1f ms\n", heart.wallStallMs(),
                     heart.cpuStallMs(), shown);
        worstStall = std::max(worstStall, heart.wallStallMs());
        worstCpu = std::max(worstCpu, heart.cpuStallMs());
        shownMs = std::max(shownMs, shown);
        rows = static_cast<size_t>(screen->grid()->rowCount());
    }
    state.counters["ui_stall_ms"] = worstStall;
    state.counters["ui_stall_cpu_ms"] = worstCpu;
    state.counters["shown_ms"] = shownMs;
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_MedicinesFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace tillora
