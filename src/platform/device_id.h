#pragma once

#include <QString>

namespace tillora {

// This computer's Device ID: twelve upper-case hexadecimal digits shown as
// XXXX-XXXX-XXXX. It is derived from the platform's own identifier of the
// machine, so it is the same on every start; support issues password reset
// codes for it and the online backup sends it.
class DeviceId {
public:
    // The Device ID of this computer, computed once per process.
    static QString value();

    // The Device ID a given source text gives.
    static QString fromSource(const QString& source);

    // The platform's identifier text: on Windows "win-" and the device
    // identifier, else "win-" and the computer name; elsewhere the kernel
    // type, "-" and the machine's unique id, else its host name; "unknown"
    // when nothing can be read.
    static QString platformSource();

    // Tests: use this source text instead of the platform's (an empty text
    // goes back to the platform's). Forgets the computed value either way.
    static void setSourceForTests(const QString& source);
    // Whether the platform's source is used.
    static bool production();
};

// DeviceId::value().
QString deviceId();

} // namespace tillora
