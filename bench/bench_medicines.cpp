// The medicines page on the benchmark pharmacy: its read of the catalogue,
// the list under every chip (goal: under 100 ms), a search keystroke (goal:
// under 20 ms), the export of
// every medicine and the price list of every batch (goal: under 2 s each; both
// run on a worker), and 100 shelf labels to PDF (goal: under 1 s).
#include "bench_pharmacy.h"

#include "desk/tl_session.h"
#include "stock/medicines_data.h"
#include "stock/price_list.h"
#include "stock/shelf_labels.h"
#include "store/clock.h"
#include "store/db.h"

#include <QApplication>
#include <QTemporaryDir>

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

} // namespace
} // namespace tillora

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
