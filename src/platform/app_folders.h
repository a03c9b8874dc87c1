#pragma once

#include <QString>

namespace tillora {

// The folders the program keeps its files in. On a real machine they come from
// the platform (application support, Documents, the temporary folder); tests
// point every one of them into a temporary folder with setRoot().
class AppFolders {
public:
    // Application support folder of this program: the data folder that holds
    // the database, "uploads" and "auto_backups". Empty when none can be found.
    static QString appSupport();
    static QString documents();
    static QString temporary();

    // Points every folder below root (root/support, root/documents, root/tmp).
    // An empty root goes back to the platform's folders.
    static void setRoot(const QString& root);
    static QString root();
    // Whether the platform's folders are used.
    static bool production() { return root().isEmpty(); }

    // Keeps a file or folder of the program's data to its owner: on Linux and
    // macOS a folder becomes at most 0700 and a file 0600 (others may not read the
    // pharmacy's records); the owner's own rights are left as they are.
    // Nothing on Windows, whose profile folders are private already. Answers
    // false when the mode could not be set (a path owned by another user); a
    // missing path is no error.
    static bool keepPrivate(const QString& path);
};

} // namespace tillora
