#pragma once

// The private CUPS that ctest starts around the printing tests
// (tests/support/private_cups): where it runs, why it does not, and what its
// queues captured.
#include "support/waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace tillora::test {

inline const QString kDir = QStringLiteral(PRIVATE_CUPS_DIR);

// Every CUPS client of the process (libcups, Qt's print plug-in) talks to the
// private scheduler; set before main, so before Qt loads its plug-in.
inline const bool privateServer = [] {
    qputenv("CUPS_SERVER", PRIVATE_CUPS_DIR "/run/cups.sock");
    return true;
}();

// Why the private CUPS is not there, or "" when it runs.
inline QString unavailable() {
    QFile reason(kDir + QStringLiteral("/unavailable"));
    if (reason.open(QIODevice::ReadOnly)) return QString::fromUtf8(reason.readAll()).trimmed();
    if (!QFile::exists(kDir + QStringLiteral("/run/cups.sock")))
        return QStringLiteral("no scheduler at %1 (run these tests through ctest, which starts it)").arg(kDir);
    return {};
}

// The file a queue captured, once it is whole (the backend renames it into
// place); empty when none came before the wait was called hung.
inline QByteArray captured(const QString& name) {
    const QString path = kDir + QStringLiteral("/out/") + name;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kHungMs) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) return f.readAll();
        QThread::msleep(50);
    }
    return {};
}

// Makes `name` the system's default printer for this process while it lives
// ("": none); CUPS takes a user's default from LPDEST, then PRINTER, before
// the scheduler's own (the private one has none).
class SystemDefaultPrinter {
public:
    explicit SystemDefaultPrinter(const QString& name)
        : lpdest(qgetenv("LPDEST")), printer(qgetenv("PRINTER")), hadLpdest(qEnvironmentVariableIsSet("LPDEST")),
          hadPrinter(qEnvironmentVariableIsSet("PRINTER")) {
        qunsetenv("PRINTER");
        if (name.isEmpty()) qunsetenv("LPDEST");
        else qputenv("LPDEST", name.toUtf8());
    }
    ~SystemDefaultPrinter() {
        if (hadLpdest) qputenv("LPDEST", lpdest);
        else qunsetenv("LPDEST");
        if (hadPrinter) qputenv("PRINTER", printer);
        else qunsetenv("PRINTER");
    }
    SystemDefaultPrinter(const SystemDefaultPrinter&) = delete;
    SystemDefaultPrinter& operator=(const SystemDefaultPrinter&) = delete;

private:
    QByteArray lpdest, printer;
    bool hadLpdest, hadPrinter;
};

} // namespace tillora::test
