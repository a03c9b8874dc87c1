#include "platform/restart.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace tillora {
namespace {

TEST(Restart, starts_the_program_again_and_ends_this_one_with_zero) {
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    std::vector<QString> started;
    std::vector<int> ended;
    Restart::setForTests([&](const QString& program) {
        started.push_back(program);
        return true;
    },
                         [&](int code) { ended.push_back(code); });
    Restart::restartApp();
    Restart::setForTests({}, {});

    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], QCoreApplication::applicationFilePath());
    EXPECT_FALSE(started[0].isEmpty());
    EXPECT_EQ(ended, std::vector<int>{0});
}

} // namespace
} // namespace tillora
