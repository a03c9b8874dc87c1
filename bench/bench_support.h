#pragma once

// Shared set-up of the store benchmarks: a data folder of their own, and a
// way to time a call next to the bare SQL it implies, in the same run.
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace tillora::bench {

// Points the program's folders at a temporary folder for one benchmark.
class BenchFolder {
public:
    BenchFolder() {
        OfflineDb::close();
        OfflineApi::reset();
        Prefs::reset();
        AppFolders::setRoot(dir.path());
    }
    ~BenchFolder() {
        OfflineDb::close();
        OfflineApi::reset();
        Prefs::reset();
        AppFolders::setRoot({});
    }

private:
    QTemporaryDir dir;
};

// A business with its owner, signed in (the token the client sends saved).
inline void signedInOwner(Db& db) {
    db.run("INSERT INTO businesses (companyName) VALUES ('Bench Chemist')");
    db.run("INSERT INTO users (business_id, email, name) VALUES (1, 'owner@bench.ke', 'Owner')");
    db.run("INSERT INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest("bench-token")});
    Prefs::instance().setString("token", "bench-token");
}

// Runs `call` and `bare` in turn on every iteration and reports both times and
// their ratio (call / bare) as counters; the benchmark's own time is the call's.
// `untimed`, when given, runs after both on every iteration, outside every
// timing (putting back what the two changed).
inline void compareWithBareSql(benchmark::State& state, const std::function<void()>& call,
                               const std::function<void()>& bare, const std::function<void()>& untimed = {}) {
    using Clock = std::chrono::steady_clock;
    double callNs = 0, bareNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        call();
        const auto t1 = Clock::now();
        state.PauseTiming();
        bare();
        const auto t2 = Clock::now();
        if (untimed) untimed();
        state.ResumeTiming();
        callNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["call_us"] = callNs / n / 1000.0;
    state.counters["bare_sql_us"] = bareNs / n / 1000.0;
    state.counters["ratio"] = bareNs > 0 ? callNs / bareNs : 0.0;
}

} // namespace tillora::bench
