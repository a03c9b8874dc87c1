// A disk that refuses the till's writes: F10 and F8 name the cause (a full
// disk, a read-only disk, a folder closed to this user) with the system's own
// words, never advise a restart that would lose the cart, and keep the cart.
#include "support/failing_disk.h"
#include "till/till_fixture.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class PosDiskTest : public TillTest {
protected:
    // Made before the data folder opens its database, gone after it closed.
    FailingDisk disk;
    // The next sale-saved window is closed with "Next customer".
    void nextCustomer() {
        answerNext([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "saleSaved");
            d.findChild<QPushButton*>("savedNext")->click();
        });
    }
};

TEST_F(PosDiskTest, a_full_or_read_only_disk_at_f10_and_f8_names_its_cause_and_keeps_the_cart) {
    product("Panadol 500mg", "6161000001", 125);
    struct Case {
        const char* name;
        FailingDisk::Fault fault;
        std::vector<const char*> says;
        bool blamesUser;
    };
    const Case cases[] = {
        // In the system's words with the free space, as a backup says it.
        {"disk full",
         FailingDisk::Fault::full,
         {"Nothing was saved: the drive of", "is full (No space left on device): ", " free. Free some space on that drive"},
         false},
        {"read-only disk", FailingDisk::Fault::readOnly, {"is read-only, so nothing was saved", "Read-only file system"}, false},
        {"folder closed to this user", FailingDisk::Fault::closed, {"may not write to the data folder", "Permission denied"},
         true},
    };
    shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan("6161000001");
        ASSERT_EQ(screen->model().lines.size(), 1u);
        FailingDisk::set(c.fault);
        for (const char* key : {"F10", "F8"}) {
            SCOPED_TRACE(key);
            if (QLatin1String(key) == QLatin1String("F10")) screen->complete();
            else screen->hold();
            const std::string said = toastText().toStdString();
            EXPECT_TRUE(toastRed()) << said;
            for (const char* part : c.says) EXPECT_NE(said.find(part), std::string::npos) << said;
            EXPECT_EQ(said.find("Something went wrong"), std::string::npos) << said;
            EXPECT_EQ(said.find("restart Tillora"), std::string::npos) << "a restart loses the cart: " << said;
            EXPECT_EQ(said.find("Give this user the right") != std::string::npos, c.blamesUser) << said;
            EXPECT_EQ(screen->model().lines.size(), 1u) << "the cart stays for another try";
        }
        FailingDisk::set(FailingDisk::Fault::none);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
        EXPECT_EQ(heldText(), "") << "nothing half-held";
        screen->clear(true);
    }
    // The disk back: the same cart sells.
    scan("6161000001");
    nextCustomer();
    screen->complete();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(integrity(db()), "ok");
}

// The sale is written and synced by the database writer: while its commit
// waits on the disk (here another program's lock on the file), the window
// goes on with its own events, a second F10 sends nothing, and the sale is
// stored once when the disk lets it.
TEST_F(PosDiskTest, the_window_stays_live_while_the_sale_waits_on_the_disk) {
    product("Panadol 500mg", "6161000001", 125);
    shown();
    scan("6161000001");
    auto other = Db::open(db().path());
    other->exec("BEGIN IMMEDIATE");
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 3) screen->complete();
        if (ticks == 10) other->exec("COMMIT");
    });
    timer.start();
    nextCustomer();
    screen->complete();
    timer.stop();
    EXPECT_GE(ticks, 10) << "the window stood still while the sale waited";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_TRUE(screen->model().lines.empty());
}

} // namespace
} // namespace tillora::test
