// Makes the benchmark pharmacy's database file:
//   bench_make_pharmacy [--size small|large|x3|decade] [--out FILE] [--seed N]
// Large (the default): 20,000 medicines, about 40,000 batches, 2,000
// customers, 100 suppliers and two years with 300,000 sales. Small: the
// same two years at a twentieth of the trade, for quick runs. The same seed
// always makes the same file. Point TILLORA_BENCH_DB at the file for the
// benchmarks.
#include "pharmacy_builder.h"

#include "platform/app_folders.h"
#include "store/day_sums.h"
#include "store/offline_api.h"
#include "store/offline_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace tillora;

namespace {

int usage() {
    std::fprintf(stderr, "usage: bench_make_pharmacy [--size small|large|x3|decade] [--out FILE] [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string size = "large";
    QString out;
    uint32_t seed = 20261214;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--size")
            size = argv[++i];
        else if (arg == "--out")
            out = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--seed")
            seed = static_cast<uint32_t>(std::stoul(argv[++i]));
        else
            return usage();
    }
    const auto shape = bench::shapeNamed(size);
    if (!shape) return usage();
    if (out.isEmpty()) out = QStringLiteral("/tmp/tillora-bench/pharmacy-%1.db").arg(QString::fromStdString(size));
    out = QFileInfo(out).absoluteFilePath();
    const QString folder = QFileInfo(out).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    // Made in a data folder of its own beside the target, then moved in
    // place whole: a half-made file never stands under the target's name.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral("make-XXXXXX")));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot create a working folder in %s\n", qPrintable(folder));
        return 1;
    }
    AppFolders::setRoot(work.path());
    QElapsedTimer t;
    t.start();
    bench::BuildCounts c;
    try {
        Db& db = OfflineDb::open();
        // The sales' day sums are built once from the finished history, as
        // the upgrade of an older file builds them, instead of being moved by
        // their triggers for every one of millions of lines: the same sums,
        // made in a fraction of the time.
        {
            Db::Transaction tx(db);
            dropDaySumsTriggers(db);
            for (const std::string& table : daySumsTables()) db.exec("DROP TABLE IF EXISTS " + table);
            tx.commit();
        }
        c = bench::buildPharmacy(*shape, seed, [&](const std::string& line) {
            std::fprintf(stderr, "[%6.1f s] %s\n", static_cast<double>(t.elapsed()) / 1000.0, line.c_str());
        });
        ensureDaySums(db);
        std::fprintf(stderr, "[%6.1f s] day sums built\n", static_cast<double>(t.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    const QString made = OfflineDb::databasePath();
    OfflineDb::close(); // the last connection folds the write-ahead log into the file
    OfflineApi::reset();
    QFile::remove(out);
    if (!QFile::rename(made, out)) {
        std::fprintf(stderr, "cannot move the file to %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s pharmacy (seed %u) in %.1f s: %s (%.0f MB)\n", shape->name, seed,
                static_cast<double>(t.elapsed()) / 1000.0, qPrintable(out),
                static_cast<double>(QFileInfo(out).size()) / 1048576.0);
    std::printf("  %lld medicines, %lld batches (%lld held), %lld customers, %lld suppliers\n",
                static_cast<long long>(c.medicines), static_cast<long long>(c.batches), static_cast<long long>(c.holds),
                static_cast<long long>(c.customers), static_cast<long long>(c.suppliers));
    std::printf("  %lld stock-take corrections, %lld medicines with packs, %lld orders and quotations\n",
                static_cast<long long>(c.adjustments), static_cast<long long>(c.packs),
                static_cast<long long>(c.documents));
    std::printf("  %lld sales with %lld lines and %lld payments, %lld returns\n", static_cast<long long>(c.sales),
                static_cast<long long>(c.saleLines), static_cast<long long>(c.salePayments),
                static_cast<long long>(c.saleReturns));
    std::printf("  %lld purchases with %lld lines, %lld returns; %lld debt payments; %lld incomes, %lld expenses\n",
                static_cast<long long>(c.purchases), static_cast<long long>(c.purchaseLines),
                static_cast<long long>(c.purchaseReturns), static_cast<long long>(c.debtPayments),
                static_cast<long long>(c.incomes), static_cast<long long>(c.expenses));
    return 0;
}
