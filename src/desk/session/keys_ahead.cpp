#include "desk/session/keys_ahead.h"

#include "desk/worker.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"

#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <memory>

namespace tillora {

namespace {
// `review`: the e-mail and password are the review sign-in's, so a sign-in
// that finds no account with the e-mail makes the review account, storing the
// password with a new salt and checking it against that.
void deriveFor(const DeskPasswordAhead& what, const QString& path, bool review) {
    if (what.newHash) hashPasswordAhead(what.password);
    if (path.isEmpty() || (what.checkEmail.trimmed().isEmpty() && what.checkUserId == 0)) return;
    const auto db = deskReadOnly(path);
    // The account the route finds: by id, or by e-mail as sign-in matches it.
    const Json stored = what.checkUserId != 0
                            ? db->scalar("SELECT password FROM users WHERE id = ?", {what.checkUserId})
                            : db->scalar("SELECT password FROM users WHERE LOWER(email) = LOWER(?) ORDER BY id LIMIT 1",
                                         {what.checkEmail.trimmed().toStdString()});
    if (stored.is_null() && review && what.checkUserId == 0)
        hashPasswordAhead(what.password, true);
    else
        derivePasswordAhead(what.password, stored);
}
} // namespace

void deskDerivePasswordAhead(const DeskPasswordAhead& what) {
    const QString path = OfflineDb::handle() ? OfflineDb::databasePath() : QString();
    if (!QCoreApplication::instance()) return;
    // The review settings are read here, on the UI thread, with the rest of
    // the preferences.
    const bool review = !what.checkEmail.trimmed().isEmpty() &&
                        OfflineApi::isReviewSignIn(what.checkEmail.toStdString(), what.password.toStdString());
    // The loop is named to the worker through the application, so a loop
    // that ended early (the program quitting) is never reached.
    struct Waiting {
        std::atomic<bool> done{false};
        QPointer<QEventLoop> loop;
    };
    auto waiting = std::make_shared<Waiting>();
    QEventLoop loop;
    waiting->loop = &loop;
    deskWorkerPool()->start([waiting, what, path, review] {
        try {
            deriveFor(what, path, review);
        } catch (...) {
            // The route derives the key itself.
        }
        waiting->done = true;
        QMetaObject::invokeMethod(
            qApp, [waiting] {
                if (waiting->loop) waiting->loop->quit();
            },
            Qt::QueuedConnection);
    });
    if (!waiting->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tillora
