// The acceptance scenarios: the built program on a virtual display, worked
// from the keyboard as a pharmacy's staff work it, checked in its database,
// its files, its print queue and on the screen (pictures in
// <build>/acceptance/<scenario>/).

#include "shop.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace accept {
namespace {

// Each scenario on a display of its own; skipped only where Xvfb cannot start.
#define START_DESK(desk, scenario)                                                                                    \
    Desk desk(scenario);                                                                                               \
    {                                                                                                                  \
        std::string why;                                                                                               \
        if (!desk.startDisplay(&why)) GTEST_SKIP() << "No virtual display: " << why;                                  \
        ASSERT_FALSE(HasFailure());                                                                                    \
    }

TEST(Acceptance, first_start_sets_up_the_pharmacy_and_makes_a_first_sale) {
    START_DESK(desk, "first-start");
    firstStartScenario(desk);
}

TEST(Acceptance, owner_adds_a_cashier_and_a_manager_pin) {
    START_DESK(desk, "staff");
    staffScenario(desk);
}

} // namespace
} // namespace accept
