// The pharmacy's registers at the size of a busy shop's years: 100,000
// prescriptions and 20,000 controlled-drug movements over 40 drugs.
// Goals: the list and one search keystroke under 50 ms, the balance look-up
// under 5 ms, a 20,000-row export (read and written) under 2 s.
#include "bench_support.h"

#include "desk/kit/files.h"
#include "pharmacy/register_data.h"
#include "pharmacy/registers.h"
#include "store/db.h"
#include "store/register_rows.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace tillora {
namespace {

constexpr int64_t kBusiness = 1;

// One database for every benchmark of the run, filled once.
Db& registers() {
    static Db* db = nullptr;
    if (db) return *db;
    // Kept to the end of the process: the database's own state goes at exit.
    static bench::BenchFolder* folder = new bench::BenchFolder();
    (void)folder;
    db = &OfflineDb::open();
    db->run("INSERT INTO businesses (id, companyName) VALUES (1, 'Bench')");
    Db::Transaction tx(*db);
    for (int i = 0; i < 100000; ++i)
        db->run("INSERT INTO prescriptions (business_id, rx_no, rx_date, patient_name, patient_phone, "
                "prescriber_name, items, dispensed_by, status, created_at) VALUES (1, ?, '2026-03-01', ?, ?, ?, ?, "
                "'Wanjiru', 'Dispensed', '2026-03-01 10:00:00')",
                {"RX-" + std::to_string(i), "Patient " + std::to_string(i), "07" + std::to_string(10000000 + i),
                 "Dr " + std::to_string(i % 300), "Amoxil 500mg x " + std::to_string(i % 30)});
    for (int i = 0; i < 20000; ++i) {
        const QString drug = QStringLiteral("Controlled drug %1 10mg").arg(i % 40);
        appendControlledEntry(*db, kBusiness,
                              Json{{"entry_date", "2026-03-01"},
                                   {"drug_name", sstr(drug)},
                                   {"schedule", "Narcotic (DDA)"},
                                   {"direction", (i / 40) % 2 == 0 ? "Received" : "Dispensed"},
                                   {"quantity", 10},
                                   {"pharmacist", "Wanjiru"},
                                   {"created_at", "2026-03-01 10:00:00"}});
    }
    tx.commit();
    return *db;
}

void BM_RegisterList(benchmark::State& state) {
    Db& db = registers();
    const RegisterSpec spec = state.range(0) == 0 ? prescriptionRegister() : controlledDrugRegister();
    for (auto _ : state) benchmark::DoNotOptimize(loadRegister(db, kBusiness, spec, QString()));
    state.counters["rows"] = static_cast<double>(loadRegister(db, kBusiness, spec, QString()).rows.size());
}
BENCHMARK(BM_RegisterList)->Arg(0)->Arg(1)->ArgName("controlled")->Unit(benchmark::kMillisecond);

// One keystroke of the search: every typed prefix of a patient's name.
void BM_RegisterSearchKeystroke(benchmark::State& state) {
    Db& db = registers();
    const RegisterSpec spec = prescriptionRegister();
    const QString typed = QStringLiteral("Patient 9999");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadRegister(db, kBusiness, spec, typed.left(1 + i % typed.size())));
        ++i;
    }
}
BENCHMARK(BM_RegisterSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ControlledBalance(benchmark::State& state) {
    Db& db = registers();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(controlledBalance(db, kBusiness, QStringLiteral("controlled DRUG %1 10mg").arg(i++ % 40)));
}
BENCHMARK(BM_ControlledBalance)->Unit(benchmark::kMicrosecond);

// The whole controlled register read and written as a workbook.
void BM_ControlledExport(benchmark::State& state) {
    Db& db = registers();
    const RegisterSpec spec = controlledDrugRegister();
    QTemporaryDir dir;
    for (auto _ : state) {
        const RegisterSheet sheet = registerSheet(db, kBusiness, spec, QString());
        std::vector<ExportRow> rows;
        rows.reserve(sheet.rows.size());
        for (const auto& cells : sheet.rows) {
            ExportRow r;
            for (const QString& c : cells) r.push_back(Json(sstr(c)));
            rows.push_back(std::move(r));
        }
        writeWorkbook(QDir(dir.path()).filePath("export.xlsx"), std::nullopt, sheet.header, rows);
        state.counters["rows"] = static_cast<double>(rows.size());
    }
}
BENCHMARK(BM_ControlledExport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tillora
