#pragma once

// This build's version, in one place: the window, the status bar, the About
// page and the update check read kAppVersion; the Windows resources
// (tillora.rc) and the build's project version read the numbers below.
#define TILLORA_VERSION_MAJOR 1
#define TILLORA_VERSION_MINOR 2
#define TILLORA_VERSION_PATCH 1
// The build of this version, in the Windows file version only.
#define TILLORA_VERSION_BUILD 4

#define TILLORA_VERSION_QUOTE_(x) #x
#define TILLORA_VERSION_QUOTE(x) TILLORA_VERSION_QUOTE_(x)
#define TILLORA_VERSION_TEXT                                                                                 \
    TILLORA_VERSION_QUOTE(TILLORA_VERSION_MAJOR) "." TILLORA_VERSION_QUOTE(TILLORA_VERSION_MINOR) "."        \
        TILLORA_VERSION_QUOTE(TILLORA_VERSION_PATCH)

#ifndef RC_INVOKED
namespace tillora {

inline constexpr const char* kAppVersion = TILLORA_VERSION_TEXT;

} // namespace tillora
#endif
