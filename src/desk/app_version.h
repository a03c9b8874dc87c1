#pragma once

namespace tillora {

// This build's version: the one the window, the status bar, the About page
// and the update check all show and compare with.
inline constexpr const char* kAppVersion = "1.2.1";

} // namespace tillora
