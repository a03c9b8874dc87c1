/*
 * Resolves asset paths afresh on each call, a process-wide override winning over the two places
 * root() otherwise tries.
 */
#include "store/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tillora {

namespace {
QString& overrideRoot() {
    static QString root;
    return root;
}
} // namespace

QString Assets::root() {
    if (!overrideRoot().isEmpty()) return overrideRoot();
    // applicationDirPath() needs an application object; before one exists, the source tree is
    // used.
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
        if (QFileInfo(beside).isDir()) return beside;
    }
    return QStringLiteral(TILLORA_SOURCE_ASSETS);
}

QString Assets::path(const QString& name) { return QDir(root()).filePath(name); }

void Assets::setRoot(const QString& root) { overrideRoot() = root; }

// Also true when root() falls back to the source tree.
bool Assets::production() { return overrideRoot().isEmpty(); }

} // namespace tillora
