#pragma once

#include <QString>
#include <QtGlobal>

namespace tillora {

// The program's log for support: every message the program writes through
// Qt's logging (qInfo, qWarning, qCritical, qFatal; qDebug too) is appended
// to "tillora.log" in the data folder, with its time and kind, and still
// goes to the standard error as before. A file past kFileLimit moves aside
// as "tillora.log.1" (the one before to ".2"), so the log never holds more
// than kFiles files. What the program logs names records by their ids and
// never a secret, a phone number or a person's name: the file can be sent
// as it is.
class AppLog {
public:
    static constexpr qint64 kFileLimit = 1024 * 1024;
    static constexpr int kFiles = 3;

    // The log in the data folder (the platform's, or the tests' root).
    static QString path();
    // Makes this log Qt's message handler (the program's start-up does).
    static void install();
    // Whether it is Qt's message handler now.
    static bool installed();
    // Appends one message, moving full files aside first. Never raises;
    // a message that cannot be written is lost, never the program.
    static void write(QtMsgType type, const QString& message);
};

} // namespace tillora
