/*
 * Starts the app: on Windows through the runner, which does its setup around the app's run,
 * elsewhere directly.
 */
#include "app/window.h"
#include "platform/command_line.h"

#ifdef _WIN32
#include "runner/windows_runner.h"
#endif

#include <string>
#include <vector>

int main(int argc, char** argv) {
#ifdef _WIN32
    return tillora::WindowsRunner::run(argc, argv, tillora::runApp);
#else
    // Skips the program name; with argc 0 the range is empty instead of starting past its end.
    tillora::CommandLine::setAppArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    return tillora::runApp(argc, argv);
#endif
}
