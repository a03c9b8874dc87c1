#pragma once

#include "store/http.h"

#include <QString>

#include <functional>

namespace tillora {

class Db;

// The program's database writer: one thread with one writing connection of
// its own, taking requests one at a time in the order they come. A request
// whose write and disk sync must not hold the window (the till's sale) is
// answered here while the calling UI thread keeps painting; the caller's
// own typing waits and is delivered after the answer, so nothing is sent
// twice. SQLite's locks keep its writes apart from the program's own
// connection, and each request is one transaction: a kill at any moment
// leaves it whole or absent.
class DbWriter {
public:
    // Answers `request` on the writer's connection to the database at
    // `databasePath` (opened on first use and kept), and returns the answer.
    // On the UI thread the window's events go on meanwhile, user input aside;
    // elsewhere the caller simply waits.
    // `before` runs first, on the writer's connection (a failure of it is
    // logged, and the request answered all the same).
    static HttpResponse dispatch(const QString& databasePath, const HttpRequest& request,
                                 const std::function<void(Db&)>& before = {});
    // Runs `work` in one transaction on the writer's connection to
    // `databasePath` and waits for it, the window live meanwhile as above.
    // What `work` throws rolls the transaction back and is thrown again here,
    // so a refusal reaches the caller as it would from its own thread. For
    // the program's own bookkeeping writes that belong to no route (a till's
    // clock check): the connection of the window never waits on a disk sync.
    // Called on the writer's own thread (from inside another job), `work`
    // runs there at once, inside the job's transaction.
    static void write(const QString& databasePath, const std::function<void(Db&)>& work);
    // Runs `work` on the writer's thread, without a connection, and waits as
    // write() does; what it throws is thrown again here. For disk writes
    // outside the database that must be synced without holding the window
    // (the sign-in token).
    static void run(const std::function<void()>& work);
    // Whether the calling code runs on the writer's thread.
    static bool onWriterThread();
    // Waits for the request running, if any, and closes the writer's
    // connection (before the database is closed, moved or restored).
    static void close();
};

} // namespace tillora
