// The Expiry Tracker on the benchmark pharmacy: the bands' read for each
// chosen band (the four counts, the band's first 300 batches and its value
// over the whole band; goal under 50 ms, on the UI thread) beside the plain
// way of reading the same (each band counted on its own with the medicine
// row joined per batch), every batch of a band as the return list reads it, and a change
// of band on the page shown in a 1440 x 900 window with the UI thread's
// longest stall.
#include "bench_pharmacy.h"
#include "ui_heartbeat.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/session/session.h"
#include "stock/expiry_tracker_data.h"
#include "stock/expiry_tracker_screen.h"
#include "store/clock.h"
#include "store/db.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tillora {
namespace {

const QString& bandAt(int64_t i) { return expiryBands().at(static_cast<size_t>(i)).name; }

// The same figures as loadExpiry, read the plain way: each band counted on
// its own with the medicine row joined per batch, the chosen band's value
// likewise, its first 300 rows.
size_t perBand(Db& db, int64_t business, const QString& band, const QDate& today) {
    static const std::string from =
        " FROM stocks st JOIN products p ON p.id = st.product_id "
        "WHERE st.business_id = ? AND st.productStock > 0 AND st.expire_date BETWEEN ? AND ?";
    size_t rows = 0;
    for (const ExpiryBand& b : expiryBands()) {
        const ExpiryRange r = expiryRange(b.days, today);
        const Args args{business, sstr(r.from), sstr(r.to)};
        benchmark::DoNotOptimize(db.count("SELECT COUNT(*)" + from, args));
        if (b.name != band) continue;
        benchmark::DoNotOptimize(db.number("SELECT TOTAL(st.productStock * st.purchase_with_tax)" + from, args));
        rows = db.query("SELECT st.id, st.product_id, st.batch_no, st.productStock, st.purchase_with_tax, "
                        "st.expire_date, p.productName" +
                            from + " ORDER BY st.expire_date, st.id LIMIT 300",
                        args)
                   .size();
    }
    return rows;
}

// Argument: the band (0 expired, 1 to 3 within 30, 90, 180 days).
void BM_ExpiryBands(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const QDate today = Clock::now().date();
    const QString& band = bandAt(state.range(0));
    ExpiryView view;
    double callUs = 0, plainUs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        view = loadExpiry(*session.db, session.businessId, band, today);
        callUs += static_cast<double>(t.nsecsElapsed()) / 1000.0;
        t.start();
        benchmark::DoNotOptimize(perBand(*session.db, session.businessId, band, today));
        plainUs += static_cast<double>(t.nsecsElapsed()) / 1000.0;
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(band.toStdString());
    state.counters["call_us"] = callUs / n;
    state.counters["per_band_us"] = plainUs / n;
    state.counters["ratio"] = plainUs > 0 ? callUs / plainUs : 0;
    state.counters["batches"] = static_cast<double>(view.total);
    state.counters["rows"] = static_cast<double>(view.rows.size());
    state.counters["value"] = view.value;
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_ExpiryBands)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Every batch of the band, as the return list reads it before writing.
void BM_ExpiryReturnRows(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    const QDate today = Clock::now().date();
    const QString& band = bandAt(state.range(0));
    size_t rows = 0;
    for (auto _ : state) {
        const auto all = expiryBandRows(*session.db, session.businessId, band, today);
        rows = expiryReturnRows(all).size();
    }
    state.SetLabel(band.toStdString());
    state.counters["rows"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_ExpiryReturnRows)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// A chip clicked on the shown page: the read and the rebuilt list, on the UI
// thread, in a 1440 x 900 window; `ui_stall_ms` the longest stall a 5 ms
// heartbeat saw, `ui_stall_cpu_ms` the UI thread's own CPU time in it.
void BM_ExpiryPageBandChange(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    QWidget window;
    window.resize(1440, 900);
    auto* screen = new ExpiryTrackerScreen(&window);
    screen->resize(1440 - 256, 900 - 122);
    window.show();
    screen->show();
    QApplication::processEvents();
    double worstStall = 0, worstCpu = 0, buildMs = 0, paintMs = 0;
    int64_t next = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        bench::UiHeartbeat heart;
        heart.start();
        t.start();
        screen->setBand(bandAt(next));
        buildMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        t.start();
        QApplication::processEvents();
        paintMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        heart.stop();
        next = (next + 1) % 4;
        worstStall = std::max(worstStall, heart.wallStallMs());
        worstCpu = std::max(worstCpu, heart.cpuStallMs());
    }
    state.counters["ui_stall_ms"] = worstStall;
    state.counters["ui_stall_cpu_ms"] = worstCpu;
    // The mean of the read and the page's rebuild, and of the paint after it.
    state.counters["build_ms"] = buildMs / static_cast<double>(state.iterations());
    state.counters["paint_ms"] = paintMs / static_cast<double>(state.iterations());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_ExpiryPageBandChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace tillora
