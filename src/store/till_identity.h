#pragma once

#include <QString>

namespace tillora {

// The header every request of the program names its till with.
inline constexpr const char* kTillHeader = "X-Till";

// Which till of the shop this computer is. The main computer is the "Main
// till" until a preference of this computer names it otherwise; rows stored
// before tills were named (their till is empty) were made there too.
class TillIdentity {
public:
    // The main computer's till, as rows and requests name it.
    static QString mainTill();
    // This computer's till: its preference, else the main till.
    static QString name();
    // The till a stored row names: an empty one is the main till.
    static QString ofRow(const QString& stored);
};

} // namespace tillora
