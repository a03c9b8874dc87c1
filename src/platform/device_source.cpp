/*
 * Picks the text to be hashed, treating an empty value like a failed read: "" and "pc1" give
 * "win-pc1".
 */
#include "platform/device_source.h"

namespace tillora {

std::string windowsDeviceSource(const std::optional<std::string>& deviceIdentifier,
                                const std::optional<std::string>& computerName) {
    if (deviceIdentifier && !deviceIdentifier->empty()) return "win-" + *deviceIdentifier;
    if (computerName && !computerName->empty()) return "win-" + *computerName;
    return "unknown";
}

} // namespace tillora
