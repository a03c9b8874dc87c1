#pragma once

namespace tillora {

// How people reach Quorvel, the maker of Tillora: shown on the sign-in frame,
// the password reset page and in the manual. One place, so they never differ.
inline constexpr const char* kMakerName = "Quorvel";
inline constexpr const char* kMakerWebAddress = "quorvel.co.ke";
inline constexpr const char* kMakerSupportNumber = "+254 700 000 000";

} // namespace tillora
