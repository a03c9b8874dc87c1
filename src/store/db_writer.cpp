#include "store/db_writer.h"

#include "store/db.h"
#include "store/disk_errors.h"
#include "store/errors.h"
#include "store/offline_api.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace tillora {

namespace {

// One thread, started on first use, that runs the writer's jobs in order.
// The connection lives on it and is touched by nothing else.
class Writer {
public:
    ~Writer() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    bool started() {
        std::lock_guard guard(lock);
        return thread.joinable();
    }

    // Whether the calling code runs on the writer's own thread (a job that
    // calls the writer again).
    bool here() const { return std::this_thread::get_id() == id.load(); }

    void post(std::function<void()> job) {
        {
            std::lock_guard guard(lock);
            if (!thread.joinable()) thread = std::thread([this] { run(); });
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }

    // The writer's own connection and the router answering on it; only
    // jobs on the writer's thread use them.
    std::unique_ptr<Db> db;
    std::unique_ptr<OfflineApi> api;

private:
    void run() {
        id = std::this_thread::get_id();
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return stopping || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
    std::atomic<std::thread::id> id{};
};

Writer& writer() {
    static Writer w;
    return w;
}

// How deep the writer's thread is in jobs called from inside a job.
int& nested() {
    static thread_local int depth = 0;
    return depth;
}

// Runs `job` on the writer and waits for it. With `live` on the UI thread,
// the window's own events (painting, timers, answers of other workers) go
// on meanwhile; the user's input waits until the answer is in.
template <typename T>
T onWriter(std::function<T()> job, bool live) {
    // A job that calls the writer again runs at once where it is: waiting
    // for itself would never end.
    if (writer().here()) {
        ++nested();
        struct Out {
            ~Out() { --nested(); }
        } out;
        return job();
    }
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
    std::future<T> done = task->get_future();
    QCoreApplication* app = QCoreApplication::instance();
    const bool uiThread = live && app && QThread::currentThread() == app->thread();
    writer().post([task, app, uiThread] {
        (*task)();
        // Wakes the waiting UI thread's event loop.
        if (uiThread) QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    });
    if (uiThread) {
        QEventLoop loop;
        while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return done.get();
}

// The writer's connection to `databasePath`, opened on first use (on the
// writer's thread only).
Db& connectionTo(const QString& databasePath) {
    Writer& w = writer();
    // A job called from inside another uses the connection that one holds.
    if (w.db && nested() > 0) return *w.db;
    if (w.db && w.db->path() != databasePath) {
        w.api.reset();
        w.db.reset();
    }
    if (!w.db) {
        Db::Options options;
        options.create = false;
        w.db = Db::open(databasePath, options);
        // As the program's own connection: every commit synced.
        w.db->exec("PRAGMA synchronous=FULL");
        w.api = OfflineApi::on(*w.db);
    }
    return *w.db;
}

} // namespace

HttpResponse DbWriter::dispatch(const QString& databasePath, const HttpRequest& request,
                               const std::function<void(Db&)>& before) {
    return onWriter<HttpResponse>([databasePath, request, before]() -> HttpResponse {
        Writer& w = writer();
        try {
            Db& db = connectionTo(databasePath);
            if (before) {
                try {
                    before(db);
                } catch (const std::exception& e) {
                    qWarning("The step before a request on the database writer failed: %s", e.what());
                }
            }
        } catch (const DbError& e) {
            w.api.reset();
            w.db.reset();
            return OfflineApi::refused(e, request);
        }
        // A request made by a handler while it runs is refused, as on the
        // program's own connection, rather than run inside it.
        return w.api->dispatch(request);
    }, true);
}

void DbWriter::write(const QString& databasePath, const std::function<void(Db&)>& work) {
    // The system's error behind a refused write is noted on the writer's
    // thread; the caller's words for it (a full disk, a read-only one) read
    // it on the caller's.
    auto systemErrno = std::make_shared<int>(0);
    try {
        onWriter<bool>(
            [databasePath, work, systemErrno] {
                try {
                    Db* db = nullptr;
                    try {
                        db = &connectionTo(databasePath);
                    } catch (const DbError&) {
                        // A connection that could not open is tried anew next time.
                        writer().api.reset();
                        writer().db.reset();
                        throw;
                    }
                    Db::Transaction tx(*db);
                    work(*db);
                    tx.commit();
                    return true;
                } catch (const DbError&) {
                    *systemErrno = DiskErrors::lastDatabaseErrno();
                    throw;
                }
            },
            true);
    } catch (const DbError&) {
        DiskErrors::noteDatabaseErrno(*systemErrno);
        throw;
    }
}

void DbWriter::run(const std::function<void()>& work) {
    onWriter<bool>(
        [work] {
            work();
            return true;
        },
        true);
}

bool DbWriter::onWriterThread() { return writer().here(); }

void DbWriter::close() {
    if (!writer().started()) return;
    onWriter<bool>(
        [] {
            Writer& w = writer();
            w.api.reset();
            w.db.reset();
            return true;
        },
        false);
}

} // namespace tillora
