// The request road: what a screen pays to go through the client and the
// in-process router, next to the bare SQL the request runs.
#include "bench_support.h"

#include "store/api.h"
#include "store/passwords.h"

namespace tillora {
namespace {

// A read: the currencies list.
void BM_ApiGet_Currencies(benchmark::State& state) {
    bench::BenchFolder folder;
    Db& db = OfflineDb::open();
    bench::signedInOwner(db);
    bench::compareWithBareSql(
        state, [] { benchmark::DoNotOptimize(Api::get("currencies")); },
        [&] {
            benchmark::DoNotOptimize(db.scalar("SELECT user_id FROM api_tokens WHERE token=?", {tokenDigest("bench-token")}));
            benchmark::DoNotOptimize(db.queryOne("SELECT * FROM users WHERE id=?", {1}));
            benchmark::DoNotOptimize(db.query("SELECT * FROM currencies ORDER BY is_default DESC, name"));
        });
}
BENCHMARK(BM_ApiGet_Currencies)->Unit(benchmark::kMicrosecond);

// A small write: the user's language, in its own transaction.
void BM_ApiPost_Lang(benchmark::State& state) {
    bench::BenchFolder folder;
    Db& db = OfflineDb::open();
    bench::signedInOwner(db);
    bench::compareWithBareSql(
        state, [] { benchmark::DoNotOptimize(Api::post("lang", Json{{"lang", "sw"}})); },
        [&] {
            benchmark::DoNotOptimize(db.scalar("SELECT user_id FROM api_tokens WHERE token=?", {tokenDigest("bench-token")}));
            benchmark::DoNotOptimize(db.queryOne("SELECT * FROM users WHERE id=?", {1}));
            Db::Transaction tx(db);
            db.run("UPDATE users SET lang=?, updated_at=? WHERE id=?", {"sw", "2026-01-01 00:00:00", 1});
            tx.commit();
        });
}
BENCHMARK(BM_ApiPost_Lang)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tillora
