#pragma once

#include "desk/product/app_version.h"
#include "store/json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tillora {

// The check for a newer version of the program: once at start-up, silently,
// it reads a version file ({"version", "url", "notes"}) from the address in
// the settings section "updates" and keeps it when it names a newer version.
class UpdateChecker {
public:
    static UpdateChecker& instance();
    static constexpr const char* kVersion = kAppVersion;
    static constexpr const char* kSection = "updates";
    // The largest version file read; a larger one is ignored.
    static constexpr qint64 kMaxFile = 64 * 1024;

    // The version file address used when none is stored.
    static QString defaultUrl();

    // Reads the version file and keeps it when newer than this build; `done`
    // runs once at the end, on this thread, unless `context` is gone (tests
    // wait on it; the start-up passes none). Every failure (off, signed out,
    // no connection, no answer in time, not JSON, too large) is ignored.
    void check(QObject* context, std::function<void()> done = {});

    // The decoded version file ({"version", "notes", "url"}) of a version
    // newer than this one; none until a check found one. Once set it stays.
    const std::optional<Json>& available() const { return newer; }
    // Tests and the check itself.
    void setAvailable(std::optional<Json> file) { newer = std::move(file); }

    // The parts of a version text split at ".", each a whole number (one that
    // is not counts as 0; one too large for 32 bits counts as the largest).
    static std::vector<qint64> versionParts(const QString& version);
    // Whether version `a` is newer than `b`: part by part from the left,
    // missing parts counting as 0, so "1.3" is newer than "1.2.1" and
    // "1.2.1000" older than "1.3".
    static bool isNewer(const QString& a, const QString& b);

private:
    UpdateChecker() = default;
    std::optional<Json> newer;
};

} // namespace tillora
