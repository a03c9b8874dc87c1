#pragma once

// The text a Windows computer's Device ID is derived from. Plain C++ (no Qt,
// no Windows header).

#include <optional>
#include <string>

namespace tillora {

// "win-" and the Windows device identifier when there is one (not empty),
// else "win-" and the computer name; "unknown" when neither could be read.
// Both come in as UTF-8; none means the read failed.
std::string windowsDeviceSource(const std::optional<std::string>& deviceIdentifier,
                                const std::optional<std::string>& computerName);

} // namespace tillora
