#pragma once

// A benchmark that checks a goal marks it missed here; the main of the
// benchmarks that show widgets then exits with 1, so a run is a pass or a
// fail.
namespace tillora::bench {

int& goalsMissed();

} // namespace tillora::bench
