// The pharmacy tools on the benchmark pharmacy: a dosage or dispensing label
// as a PDF with its faces loaded, as the print does it (goal: under 100 ms);
// the Prescription Scans page with 5,000 scans, from its showing until the
// first page of tiles is painted with the visible previews decoded (goal:
// under 300 ms); the VAT summary of a month of trade (goal: under 100 ms).
#include "bench_pharmacy.h"
#include "event_wait.h"

#include "desk/session/perms.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/session/session.h"
#include "pharmacy/pharmacy_labels.h"
#include "pharmacy/rx_scans_data.h"
#include "pharmacy/rx_scans_screen.h"
#include "pharmacy/vat_data.h"
#include "pharmacy/vat_summary_screen.h"
#include "store/db.h"
#include "store/offline_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace tillora {
namespace {

// 0: the 76 x 50 mm dosage sticker in both languages with three warnings;
// 1: the A6 large print with all eight warnings and an 80-character name;
// 2: the 80 x 50 mm dispensing sticker.
LabelDoc labelFor(int which) {
    if (which == 2) {
        DispensingLabelInput in;
        in.pharmacy = QStringLiteral("Benchmark Pharmacy Ltd");
        in.phone = QStringLiteral("0712 345 678");
        in.medicine = QStringLiteral("Amoxicillin 500mg capsules");
        in.quantity = QStringLiteral("21 capsules");
        in.patient = QStringLiteral("Mama Njeri Wambui");
        in.extra = QStringLiteral("Finish the course even when you feel better.");
        in.date = QStringLiteral("14/12/2026");
        return dispensingLabel(in);
    }
    DosageLabelInput in;
    in.pharmacy = QStringLiteral("Benchmark Pharmacy Ltd");
    in.phone = QStringLiteral("0712 345 678");
    in.medicine = which == 1 ? QStringLiteral("Amoxicillin and clavulanic acid 625 mg film-coated tablets, blister of 14")
                             : QStringLiteral("Amoxicillin 500mg capsules");
    in.quantity = QStringLiteral("21");
    in.patient = QStringLiteral("Mama Njeri Wambui");
    in.date = QStringLiteral("14 Dec 2026");
    in.user = QStringLiteral("Otieno");
    if (which == 1) {
        in.largePrint = true;
        in.warnings.clear();
        for (const DoseWord& w : doseWarnings()) in.warnings << QString::fromLatin1(w.key);
    } else {
        in.warnings = {QStringLiteral("drowsy"), QStringLiteral("alcohol"), QStringLiteral("children")};
    }
    return dosageLabel(in);
}

void BM_LabelPdf(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const LabelFonts fonts = loadLabelFonts(); // read on every print
        bytes = static_cast<size_t>(labelPdf(labelFor(which), fonts).size());
    }
    static const char* const names[] = {"dosage sticker, both languages", "dosage A6 large print, 8 warnings",
                                        "dispensing sticker"};
    state.SetLabel(names[which]);
    state.counters["pdf_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_LabelPdf)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// 5,000 scans in the working copy: rows of the business (every third linked
// to a prescription when there are any) over 40 scanned pages of 1240 x 1754
// pixels (A4 at 150 dpi) as JPEG in the scans folder. Made once.
constexpr int kScans = 5000;
void ensureScans() {
    const TlSession session = TlSession::current();
    Db& db = *session.db;
    ensureDeskSchema(db);
    const QString folder = scanFolder(OfflineDb::dataDir());
    QDir().mkpath(folder);
    for (int i = 0; i < 40; ++i) {
        const QString file = QDir(folder).filePath(QStringLiteral("bench-%1.jpg").arg(i));
        if (QFile::exists(file)) continue;
        QImage page(1240, 1754, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(28);
        p.setFont(f);
        for (int line = 0; line < 40; ++line)
            p.drawText(100, 120 + line * 38, QStringLiteral("Rx %1 line %2: Amoxicillin 500mg tds x 5/7").arg(i).arg(line));
        p.end();
        page.save(file, "JPG", 80);
    }
    if (db.count("SELECT COUNT(*) FROM rx_scans WHERE business_id = ?", {session.businessId}) >= kScans) return;
    const std::vector<Json> rxs =
        db.query("SELECT id FROM prescriptions WHERE business_id = ? ORDER BY id LIMIT 2000", {session.businessId});
    Db::Transaction tx(db);
    for (int i = 0; i < kScans; ++i) {
        const Json rx = !rxs.empty() && i % 3 == 0 ? rxs[static_cast<size_t>(i) % rxs.size()]["id"] : Json();
        db.run("INSERT INTO rx_scans (business_id, rx_id, party_id, patient, note, path, created_by, created_at) "
               "VALUES (?, ?, NULL, ?, ?, ?, 'Otieno', ?)",
               {session.businessId, rx, "Patient " + std::to_string(i), "Scanned at the counter",
                "uploads/rx/bench-" + std::to_string(i % 40) + ".jpg",
                QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addSecs(i * 3600L * 2).toString("yyyy-MM-dd HH:mm:ss").toStdString()});
    }
    tx.commit();
}

// The page from its showing (the rows read on the UI thread, 200 tiles
// built) until its first paint, which decodes the previews of the tiles in
// view (the others decode when scrolled to).
void BM_RxScansList(benchmark::State& state) {
    bench::BenchPharmacy::enter();
    DeskState::instance().start();
    DeskPerms::instance().load();
    ensureScans();
    size_t tiles = 0;
    int64_t total = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1440, 900);
        auto* screen = new RxScansScreen(&window);
        screen->resize(1440 - 256, 900 - 122);
        window.show();
        screen->show();
        bench::waitUntil(
            [&] {
                return screen->status() == DeskScreen::Status::shown ||
                       screen->status() == DeskScreen::Status::failed;
            },
            120000);
        benchmark::DoNotOptimize(screen->grab()); // the paint
        tiles = screen->data().rows.size();
        total = screen->data().total;
        state.PauseTiming();
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["scans"] = static_cast<double>(total);
}
BENCHMARK(BM_RxScansList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// November 2026 (a whole month of trade): the month's figures and register
// rows as the page reads them, and the page's whole showing.
void BM_VatMonth(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    int64_t sales = 0;
    for (auto _ : state) sales = loadVatMonth(*session.db, session.businessId, QStringLiteral("2026-11")).count;
    state.counters["sales"] = static_cast<double>(sales);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_VatMonth)->Unit(benchmark::kMillisecond);

// The twelve months of 2026, one after another, as a year's returns read them.
void BM_VatYear(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    double vat = 0;
    for (auto _ : state)
        for (int month = 1; month <= 12; ++month)
            vat += loadVatMonth(*session.db, session.businessId, QStringLiteral("2026-%1").arg(month, 2, 10, QLatin1Char('0')))
                       .outputVat;
    benchmark::DoNotOptimize(vat);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_VatYear)->Unit(benchmark::kMillisecond);

// The month's sales register, read for its export.
void BM_VatRegister(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    const TlSession session = TlSession::current();
    size_t rows = 0;
    for (auto _ : state) rows = loadSalesRegister(*session.db, session.businessId, QStringLiteral("2026-11")).size();
    state.counters["sales"] = static_cast<double>(rows);
    bench::BenchPharmacy::label(state);
}
BENCHMARK(BM_VatRegister)->Unit(benchmark::kMillisecond);

void BM_VatSummaryPage(benchmark::State& state) {
    bench::BenchPharmacy::enterUntouched();
    DeskState::instance().start();
    DeskPerms::instance().load();
    for (auto _ : state) {
        QWidget window;
        window.resize(1440, 900);
        auto* screen = new VatSummaryScreen(&window);
        screen->resize(1440 - 256, 900 - 122);
        window.show();
        screen->show();
        bench::waitUntil(
            [&] {
                return screen->status() == DeskScreen::Status::shown ||
                       screen->status() == DeskScreen::Status::failed;
            },
            120000);
        benchmark::DoNotOptimize(screen->grab());
        state.PauseTiming();
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VatSummaryPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace tillora
