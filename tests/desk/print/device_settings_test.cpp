// The till devices of this computer: their preferences and the drawer kick,
// which never throws into the till.
#include "desk/devices/device_settings.h"
#include "desk/kit/kit_fixture.h"
#include "platform/prefs.h"
#include "platform/raw_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tillora::test {
namespace {

// Checks that device preferences survive a save and a fresh load, that unusable stored text falls
// back to defaults, and that a failing printer reaches the caller as a message. The tests share
// process-wide singletons, so the fixture resets the settings before and after each test. Tests
// fill the settings through load() or by setting fields directly.
class DeviceSettingsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        DeviceSettings::reset();
    }
    void TearDown() override {
        // An empty factory removes the one a test installed, so its throwing spooler cannot leak
        // into later tests.
        RawPrint::setSpoolerForTests({});
        DeviceSettings::reset();
        KitTest::TearDown();
    }
};

TEST_F(DeviceSettingsTest, a_new_computer_reads_the_defaults_and_saved_values_come_back) {
    DeviceSettings& d = DeviceSettings::instance();
    d.load();
    EXPECT_FALSE(d.touch);
    EXPECT_EQ(d.drawerPrinter, QString());
    EXPECT_TRUE(d.drawerOnCash);
    EXPECT_FALSE(d.display);
    EXPECT_FALSE(d.displayLan);

    // Each value differs from the default checked above, so a field missed by save() or load()
    // shows up.
    d.touch = true;
    d.drawerPrinter = QStringLiteral("EPSON TM-T20 \"Front\"");
    d.drawerOnCash = false;
    d.display = true;
    d.displayLan = true;
    d.save();
    // Both singletons are dropped before loading, so the values below cannot come from the old
    // settings object.
    DeviceSettings::reset();
    Prefs::reset();
    DeviceSettings::instance().load();
    const DeviceSettings& back = DeviceSettings::instance();
    EXPECT_TRUE(back.touch);
    EXPECT_EQ(back.drawerPrinter, QStringLiteral("EPSON TM-T20 \"Front\""));
    EXPECT_FALSE(back.drawerOnCash);
    EXPECT_TRUE(back.display);
    EXPECT_TRUE(back.displayLan);
}

TEST_F(DeviceSettingsTest, an_unreadable_preference_gives_its_default) {
    // The two defaults are opposite, so reading all bad text as false, or as true, would fail one
    // check.
    Prefs::instance().setString(QStringLiteral("dev_drawer_cash"), QStringLiteral("perhaps"));
    Prefs::instance().setString(QStringLiteral("dev_touch"), QStringLiteral(""));
    DeviceSettings::instance().load();
    EXPECT_TRUE(DeviceSettings::instance().drawerOnCash);
    EXPECT_FALSE(DeviceSettings::instance().touch);
}

// Fails at open(), the first step; the other overrides only complete the interface.
class ThrowingSpooler final : public RawSpooler {
public:
    bool open(const std::string&) override { throw std::runtime_error("spooler gone"); }
    bool startDocument(const std::string&) override { return true; }
    void startPage() override {}
    bool write(std::string_view) override { return true; }
    void endPage() override {}
    void endDocument() override {}
    void close() override {}
};

TEST_F(DeviceSettingsTest, the_drawer_answers_a_message_and_never_throws) {
    EXPECT_EQ(openDrawer(), QStringLiteral("Choose the receipt printer the drawer is plugged into (Till Devices)."));
    DeviceSettings::instance().drawerPrinter = QStringLiteral("Front");
    RawPrint::setSpoolerForTests([] { return std::make_unique<ThrowingSpooler>(); });
    std::optional<QString> message;
    EXPECT_NO_THROW(message = openDrawer());
    // Stops the test here if there is no message, since the next line dereferences the optional.
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->contains(QLatin1String("spooler gone"))) << message->toStdString();
}

} // namespace
} // namespace tillora::test
