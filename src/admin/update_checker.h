#pragma once

#include "desk/app_version.h"
#include "store/json.h"

#include <optional>

namespace tillora {

// The check for a newer version of the program. What the rest of the program
// reads of it: the version file of a newer version, once one was found.
class UpdateChecker {
public:
    static UpdateChecker& instance();
    static constexpr const char* kVersion = kAppVersion;

    // The decoded version file ({"version", "notes", "url"}) of a version
    // newer than this one; none until a check found one.
    const std::optional<Json>& available() const { return newer; }
    // Tests and the check itself.
    void setAvailable(std::optional<Json> file) { newer = std::move(file); }

private:
    UpdateChecker() = default;
    std::optional<Json> newer;
};

} // namespace tillora
