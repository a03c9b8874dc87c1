#pragma once

#include <span>

namespace tillora {

// The Swahili translation as lrelease compiled it, carried in the program.
std::span<const unsigned char> tlSwahiliQm();

} // namespace tillora
