// printSale from the call until the print system has taken the job: the sale
// read again from the store, laid out, painted and handed to the saved
// printer. Run against a private CUPS (see bench/README.md) so that no real
// printer is used; its queue "TestReceipt" captures the job to a file.
#include "bench_pharmacy.h"

#include "desk/kit/print.h"
#include "desk/printing/print_settings.h"
#include "desk/printing/sale_print.h"
#include "desk/session/session.h"
#include "store/db.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

QString queue() {
    const QString named = qEnvironmentVariable("TILLORA_BENCH_PRINTER");
    return named.isEmpty() ? QStringLiteral("TestReceipt") : named;
}

bool queueKnown(const QString& name) {
    for (const DeskPrinter& p : deskPrinters())
        if (p.url == name) return true;
    return false;
}

// The newest sale with the given number of lines (or the most lines there is).
int64_t saleWithLines(Db& db, int64_t businessId, int lines) {
    const Json row = db.queryOne("SELECT s.id FROM sales s JOIN sale_details d ON d.sale_id = s.id "
                                 "WHERE s.business_id = ? GROUP BY s.id ORDER BY ABS(COUNT(*) - ?), s.id DESC LIMIT 1",
                                 {businessId, lines})
                         .value_or(Json::object());
    return row.value("id", int64_t{0});
}

void BM_PrintSaleUntilSpoolerAccepts(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    const QString printer = queue();
    if (!queueKnown(printer)) {
        state.SkipWithError("no such printer; start the private CUPS and set CUPS_SERVER (bench/README.md)");
        return;
    }
    const TlSession session = TlSession::current();
    PrintSettings settings = PrintSettings::load(*session.db, session.businessId);
    settings.printerUrl = printer;
    settings.printerName = printer;
    settings.size = state.range(1) == 0 ? QStringLiteral("80") : QStringLiteral("A4");
    settings.save(*session.db, session.businessId);
    const int64_t saleId = saleWithLines(*session.db, session.businessId, static_cast<int>(state.range(0)));
    if (saleId == 0) {
        state.SkipWithError("the pharmacy has no sales");
        return;
    }
    for (auto _ : state)
        if (!printSale(saleId)) state.SkipWithError("the print system did not take the job");
    state.counters["lines"] = static_cast<double>(
        session.db->scalar("SELECT COUNT(*) FROM sale_details WHERE sale_id = ?", {saleId}).get<int64_t>());
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_PrintSaleUntilSpoolerAccepts)
    ->ArgNames({"lines", "a4"})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
