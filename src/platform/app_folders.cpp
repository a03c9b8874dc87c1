#include "platform/app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace tillora {

namespace {

QString& overrideRoot() {
    static QString root;
    return root;
}

QString platformFolder(QStandardPaths::StandardLocation where) {
    // QStandardPaths names the application folders after these; a program that
    // never made a QCoreApplication (a test, a benchmark) gets the same names.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    if (QCoreApplication::applicationName().isEmpty())
        QCoreApplication::setApplicationName(QStringLiteral("Tillora Desktop POS"));
    return QStandardPaths::writableLocation(where);
}

QString under(const QString& name) {
    return QDir(overrideRoot()).filePath(name);
}

} // namespace

QString AppFolders::appSupport() {
    if (!overrideRoot().isEmpty()) return under(QStringLiteral("support"));
    return platformFolder(QStandardPaths::AppDataLocation);
}

QString AppFolders::documents() {
    if (!overrideRoot().isEmpty()) return under(QStringLiteral("documents"));
    return platformFolder(QStandardPaths::DocumentsLocation);
}

QString AppFolders::temporary() {
    if (!overrideRoot().isEmpty()) return under(QStringLiteral("tmp"));
    return platformFolder(QStandardPaths::TempLocation);
}

void AppFolders::setRoot(const QString& root) { overrideRoot() = root; }

QString AppFolders::root() { return overrideRoot(); }

bool AppFolders::keepPrivate(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    // Only the group's and others' rights are taken away; what the owner may
    // do stays as it is (a file its owner made read-only stays so).
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return true;
    const mode_t keep = S_ISDIR(info.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    const mode_t mode = info.st_mode & keep;
    if ((info.st_mode & 07777) == mode) return true;
    return ::chmod(name.constData(), mode) == 0;
#endif
}

} // namespace tillora
