// Receipts: laying a sale out and painting it as PDF, 5 and 200 lines, on the
// 80 mm roll and on A4 (goal under 50 ms for 5 lines). Each iteration is what
// one print does after the sale is read: the rows, the measured layout, the
// painted bytes.
#include "desk/printing/sale_receipt.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace tillora;

SaleReceiptSource sale(int lines) {
    SaleReceiptSource s;
    Json details = Json::array();
    for (int i = 0; i < lines; ++i)
        details.push_back(Json{{"product", Json{{"productName", "Amoxicillin 500mg capsules " + std::to_string(i)}}},
                               {"batch_no", "AX" + std::to_string(i)}, {"expire_date", "2027-06-30"},
                               {"quantities", 2}, {"price", 35.5}, {"discount", i % 4 == 0 ? 5 : 0}});
    s.sale = Json{{"invoiceNumber", "S-00042"}, {"saleDate", "2026-03-10 09:30:00"}, {"totalAmount", 71.0 * lines},
                  {"details", details},
                  {"payment_types", Json::array({Json{{"name", "Cash"}, {"pivot", Json{{"amount", 71.0 * lines}}}}})}};
    s.business = Json{{"companyName", "Afya Chemist"}, {"address", "Moi Avenue"}, {"tax_no", "P051234567X"}};
    s.etims = Json{{"receipt_no", "77"}, {"sdc_id", "KRACU0100001"}, {"internal_data", "ABCD"}, {"signature", "SIG"}};
    return s;
}

void receipt(benchmark::State& state, const char* size) {
    const SaleReceiptSource s = sale(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QByteArray pdf = receiptPdf(layoutSaleReceipt(s, QString::fromLatin1(size)));
        benchmark::DoNotOptimize(pdf.data());
    }
}

void BM_receipt_roll_80(benchmark::State& state) { receipt(state, "80"); }
void BM_receipt_a4(benchmark::State& state) { receipt(state, "A4"); }
BENCHMARK(BM_receipt_roll_80)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_receipt_a4)->Arg(5)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
