#pragma once

#include <string>

namespace tillora {

// The fixed base address the in-process requests are made to. Its host is in
// the reserved ".invalid" domain, so no network ever resolves it: only the
// in-process client answers it.
inline constexpr const char* kBaseUrl = "https://tillora.invalid/";

struct APIConfig {
    // The base address of the store's routes.
    static std::string url() { return std::string(kBaseUrl) + "api/v1"; }
};

} // namespace tillora
