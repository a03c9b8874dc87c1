#pragma once

#include <QString>

namespace tillora {

// The program's own files (seed lists, templates, fonts). They are looked up in
// a folder "assets" beside the program, else in the source tree the program was
// built from; tests may point them elsewhere.
class Assets {
public:
    static QString root();
    // The path of an asset by its name under the root, e.g. "seed/reference.json".
    static QString path(const QString& name);
    static void setRoot(const QString& root); // empty: back to the default
    // Whether the default place is used.
    static bool production();
};

} // namespace tillora
