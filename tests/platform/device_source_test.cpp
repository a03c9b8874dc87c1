/*
 * Checks which name a Windows computer gets as a source: the identifier if there is one, else the
 * computer name, both after "win-", else plain "unknown".
 */
#include "platform/device_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tillora {
namespace {

TEST(WindowsDeviceSource, identifier_first_then_computer_name_then_unknown) {
    struct Case {
        std::optional<std::string> id, name;
        std::string source;
    };
    // An empty string counts as missing, just like nullopt, so it also falls through to the next
    // choice.
    const std::vector<Case> cases = {
        {"{5A1C-77}", "TILL-1", "win-{5A1C-77}"},
        {"", "TILL-1", "win-TILL-1"},
        {std::nullopt, "TILL-1", "win-TILL-1"},
        {std::nullopt, std::nullopt, "unknown"},
        {"", "", "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsDeviceSource(c.id, c.name), c.source) << c.source;
}

} // namespace
} // namespace tillora
