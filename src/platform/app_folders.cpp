#include "platform/app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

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

} // namespace tillora
