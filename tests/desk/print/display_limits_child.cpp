// The program as an attacker finds it: the customer display running on the
// loopback under the usual limit of 1,024 open files, driven by the test
// through its standard input, one command a line:
//   stats   -> "stats <open> <refused> <answered>"
//   open N  -> opens N files at once, closes them, "opened <how many opened>"
//   quit    -> ends
// It says "port <port>" once the display listens (or "error <message>").
// Its connections end only after ten minutes, so the test decides how long
// they stay open.
#include "desk/devices/customer_display.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace tillora;

namespace {

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void command(const std::string& line) {
    if (line == "stats") {
        const DisplayStats s = CustomerDisplay::instance().stats();
        say("stats " + std::to_string(s.open) + " " + std::to_string(s.refused) + " " + std::to_string(s.answered));
    } else if (line.rfind("open ", 0) == 0) {
        const int wanted = std::stoi(line.substr(5));
        std::vector<std::unique_ptr<QFile>> files;
        int opened = 0;
        for (int i = 0; i < wanted; ++i) {
            auto file = std::make_unique<QFile>(QCoreApplication::applicationFilePath());
            if (file->open(QIODevice::ReadOnly)) ++opened;
            files.push_back(std::move(file));
        }
        say("opened " + std::to_string(opened));
    } else if (line == "quit") {
        QCoreApplication::quit();
    }
}

} // namespace

int main(int argc, char** argv) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(1024, files.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) {
        say("error setrlimit");
        return 1;
    }
    QCoreApplication app(argc, argv);
    DisplayLimits limits;
    limits.deadlineMs = 10 * 60 * 1000;
    CustomerDisplay::setLimitsForTests(limits);
    if (const auto message = CustomerDisplay::instance().start(false, 0)) {
        say("error " + message->toStdString());
        return 1;
    }
    say("port " + std::to_string(CustomerDisplay::instance().port()));

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            command(line);
        }
    });
    const int code = app.exec();
    CustomerDisplay::instance().stop();
    return code;
}
