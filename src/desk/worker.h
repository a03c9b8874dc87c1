#pragma once

// Work that may take long (heavy reports, big exports) runs on the desk's
// thread pool, each run on a read-only connection of its own; its outcome
// comes back on the UI thread. Runs are numbered, so a screen keeps only the
// outcome of the newest run it started: a slower, older run never replaces
// a newer one.

#include "store/db.h"
#include "store/errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tillora {

// The run numbers of one screen's work.
class DeskRuns {
public:
    // A new run; from now on only it is current.
    int start() { return ++latest; }
    bool current(int run) const { return run == latest; }
    int last() const { return latest; }

private:
    int latest = 0;
};

// A read-only connection to the database file at `path` for a worker; raises
// DbError when the file cannot be opened.
inline std::unique_ptr<Db> deskReadOnly(const QString& path) {
    Db::Options options;
    options.create = false;
    options.readOnly = true;
    return Db::open(path, options);
}

// The pool the desk's work runs on: one of the program's own, not Qt's global
// pool. Qt's painting splits large fills and image conversions over the
// global pool and waits for the pieces; with long reads holding every thread
// of it (two threads on a two-core machine), the window would freeze until
// they end. At least two threads, so that one long run never holds back the
// next. It belongs to the application, which waits for its runs at the end.
inline QThreadPool* deskWorkerPool() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    }
    return pool;
}

// The message a failed run shows: a UserError's own, else the cause.
inline QString deskFailureText(const std::exception& e) {
    if (const auto* user = dynamic_cast<const UserError*>(&e)) return user->message();
    return QString::fromUtf8(e.what());
}

// Whether the caller runs on a thread other than the application's (the UI).
inline bool deskOffUiThread() {
    return !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread();
}

// Lets go of `value` on the desk's pool: the rows of a large read (tens of
// thousands of JSON objects) take the UI thread tens of milliseconds to
// free. For values that share nothing with the UI thread but their own
// reference counts (rows, a shared catalogue).
template <typename T>
void deskRetire(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    // Moved, not copied, into the task: no reference stays behind here.
    deskWorkerPool()->start([held = std::move(held)]() mutable { held.reset(); });
}

// Runs `work` on the desk's pool; then, on the UI thread and only while
// `context` lives, `done` with its value or `failed` with the reason it
// raised. Nothing of `work` may touch widgets.
template <typename T>
void deskOnWorker(QObject* context, std::function<T()> work, std::function<void(T)> done,
                  std::function<void(const QString&)> failed) {
    const QPointer<QObject> alive(context);
    deskWorkerPool()->start([alive, work = std::move(work), done = std::move(done),
                                          failed = std::move(failed)]() {
        auto value = std::make_shared<T>();
        QString failure;
        bool ok = false;
        try {
            *value = work();
            ok = true;
        } catch (const std::exception& e) {
            failure = deskFailureText(e);
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        QMetaObject::invokeMethod(
            qApp,
            [alive, value, failure, ok, done, failed] {
                if (!alive) return;
                if (ok) done(std::move(*value));
                else failed(failure);
            },
            Qt::QueuedConnection);
    });
}

} // namespace tillora
