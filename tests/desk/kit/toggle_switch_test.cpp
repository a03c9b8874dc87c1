// The on/off switch: it moves on a click or Space, and only when its gate
// agrees; disabled, it stays.
#include "desk/kit/kit_fixture.h"
#include "desk/kit/toggle_switch.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class ToggleSwitchTest : public KitTest {};

TEST_F(ToggleSwitchTest, moves_only_when_the_gate_agrees) {
    ToggleSwitch toggle(window.get());
    window->show();
    QSignalSpy moved(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked()) << "without a gate it moves at once";

    std::vector<bool> asked;
    bool agree = false;
    // The gate is handed the state the switch would move to, not the one it is in. The switch is
    // on here, so both tries ask for false.
    toggle.setGate([&](bool wanted) {
        asked.push_back(wanted);
        return agree;
    });
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    agree = true;
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(asked, (std::vector<bool>{false, false}));
    // The free click and the agreed Space count; the refused click must not emit toggled, or
    // listeners would act on a change that never happened.
    EXPECT_EQ(moved.count(), 2);

    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.isChecked());
    // A disabled switch does not even ask its gate, so the count stays at two.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(toggle.sizeHint(), QSize(ToggleSwitch::kWidth + 4, ToggleSwitch::kHeight + 4));
}

} // namespace
} // namespace tillora::test
