#pragma once

#include "store/db.h"
#include "store/errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <thread>

namespace tillora {

// Runs `work` on a worker thread with a connection of its own to the
// database at `dbPath`, then `done` on the UI thread with the failure ("" when
// it went well) if `owner` is still there. Long reads and writes (workbooks
// of the whole catalogue) run so, and the UI thread stays free.
template <typename Owner>
void runOnWorker(Owner* owner, const QString& dbPath, std::function<void(Db&)> work,
                 std::function<void(const QString& failure)> done) {
    const QPointer<Owner> self(owner);
    std::thread([self, dbPath, work = std::move(work), done = std::move(done)] {
        QString failure;
        try {
            Db::Options options;
            options.create = false;
            const auto db = Db::open(dbPath, options);
            work(*db);
        } catch (const UserError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QStringLiteral("Something went wrong: %1").arg(QString::fromUtf8(e.what()));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done, failure] {
                if (self) done(failure);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace tillora
