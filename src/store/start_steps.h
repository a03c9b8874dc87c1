#pragma once

namespace tillora {

// The long steps of opening the database, which the splash names while they
// run: on a large file made before the day sums the check and then the sums'
// first build take half a minute.
enum class StartStep {
    none,         // no long step running
    checking,     // SQLite's quick check of a file not closed cleanly
    buildingSums, // the first build of the sales' day sums
};

struct StartProgress {
    StartStep step = StartStep::none;
    double done = 0; // of the step, 0 to 1
};

// Where the open stands: set by the open on its thread, read by the splash on
// the UI thread.
class StartSteps {
public:
    // Enters `step` or moves it on; `done` is clamped to 0..1.
    static void set(StartStep step, double done = 0);
    // No long step runs any more (the open ended, or failed).
    static void clear();
    static StartProgress now();
};

} // namespace tillora
