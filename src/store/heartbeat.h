#pragma once

#include <functional>

namespace tillora {

// Runs `work` on a thread of its own and, while it runs, calls `beat` on the
// calling thread every `everyMs`: a long step that cannot report its share
// itself (SQLite's quick check, a flush to the disk, a large copy) still
// shows signs of life. Rethrows what `work` threw. `beat` must not throw.
void withHeartbeat(const std::function<void()>& work, const std::function<void()>& beat, int everyMs = 200);

} // namespace tillora
