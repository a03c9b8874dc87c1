#pragma once

namespace tillora {

// Puts the program's own object behind every seam a test can replace. The
// program's start-up (runApp) calls it before the first window; a test calls
// it too, after setting every seam to a stand-in, and checks that each one
// holds the program's own object again. See the list at its definition.
void installProgram();

} // namespace tillora
