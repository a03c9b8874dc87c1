// The main of the benchmarks that show widgets: offscreen unless a platform
// is named, one QApplication with the program's theme, then the benchmarks;
// exits with 1 when one of them missed its goal (bench_goal.h).
#include "bench_goal.h"

#include "desk/kit/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int& tillora::bench::goalsMissed() {
    static int missed = 0;
    return missed;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tillora::applyDeskTheme(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return tillora::bench::goalsMissed() > 0 ? 1 : 0;
}
