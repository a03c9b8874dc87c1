#pragma once

// The tests' fake HTTPS server on a thread of its own, so that its TLS work
// is never the UI thread's: the benches of the online links measure only
// what the program does. `setUp` adds the routes, on the server's thread.
#include "support/fake_https_server.h"

#include <QObject>
#include <QThread>

#include <functional>

namespace tillora::bench {

class FakeServerThread {
public:
    explicit FakeServerThread(std::function<void(test::FakeHttpsServer&)> setUp) {
        thread.start();
        worker = new QObject();
        worker->moveToThread(&thread);
        QMetaObject::invokeMethod(
            worker,
            [this, &setUp] {
                server = new test::FakeHttpsServer();
                setUp(*server);
            },
            Qt::BlockingQueuedConnection);
    }
    ~FakeServerThread() {
        QMetaObject::invokeMethod(
            worker,
            [this] {
                delete server;
                delete worker;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    FakeServerThread(const FakeServerThread&) = delete;
    FakeServerThread& operator=(const FakeServerThread&) = delete;

    QString base() const { return server->base(); }
    // Thread-safe, as the server's own lists are.
    const test::FakeHttpsServer& fake() const { return *server; }

private:
    QThread thread;
    QObject* worker = nullptr;
    test::FakeHttpsServer* server = nullptr;
};

} // namespace tillora::bench
