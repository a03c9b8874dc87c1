// The attention list worked out from the pharmacy's rows at a fixed date, and
// the bell button that shows it.
#include "admin/update_checker.h"
#include "desk/navigation/alerts.h"
#include "desk/kit/kit_fixture.h"
#include "desk/screens/alerts_button.h"
#include "store/errors.h"
#include "store/offline_db.h"

#include <QDir>
#include <QFile>

#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

#include <optional>

namespace tillora {
namespace {

using test::kToday;

// A date counted from the fixed test day, 2026-03-10: day(-1) is "2026-03-09". In this form text
// order is date order.
std::string day(int offset) { return kToday.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// Fills the tables the alert checks read, one small row at a time. The helpers set just the
// columns a check needs and write for the signed-in business unless product or batch is given
// another one.
class AlertsTest : public test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    void TearDown() override {
        // The update checker is shared by the whole process, so a version offered in one test
        // would add an "about" alert to the next.
        UpdateChecker::instance().setAvailable(std::nullopt);
        KitTest::TearDown();
    }

    // Returns the id that batch needs. A business of 0 stands for the signed-in one, and the
    // default reorder level of 0 keeps the product out of the low stock alert.
    int64_t product(const std::string& name, double alertQty = 0, int64_t business = 0) {
        db().run("INSERT INTO products (productName, business_id, alert_qty) VALUES (?, ?, ?)",
                 {name, business ? business : biz, alertQty});
        return db().lastInsertId();
    }
    // The expiry is Json so that a case can store a date, a text that is no date, or null.
    void batch(int64_t productId, double units, const Json& expiry, int64_t business = 0) {
        db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date) VALUES (?, ?, ?, ?)",
                 {business ? business : biz, productId, units, expiry});
    }
    // A null party makes a walk-in sale, which has no customer to remind.
    void sale(const Json& partyId, double due, const std::string& saleDate) {
        db().run("INSERT INTO sales (business_id, party_id, dueAmount, saleDate) VALUES (?, ?, ?, ?)",
                 {biz, partyId, due, saleDate});
    }
    void fridgeReading(const std::string& logDate) {
        db().run("INSERT INTO fridge_log (business_id, log_date, temp_c) VALUES (?, ?, 5)", {biz, logDate});
    }
    void refill(const std::string& status, const Json& nextDue) {
        db().run("INSERT INTO refills (business_id, patient_name, status, next_due) VALUES (?, 'Njeri', ?, ?)",
                 {biz, status, nextDue});
    }
    // The queue takes a sale only once per business, so every call needs a fresh sale id. The
    // counter is static and runs on between tests; do not rely on its value.
    void queued(const Json& status) {
        static int sale = 0;
        db().run("INSERT INTO etims_queue (business_id, sale_id, status) VALUES (?, ?, ?)", {biz, ++sale, status});
    }
    // The time is local text such as "2026-03-10 08:00", the form the alert shows back to the
    // user.
    static void backupAt(const QString& time) { Prefs::instance().setString(QStringLiteral("desk_backup_last"), time); }

    // Works out the whole list again on each call, so it sees rows added since the last one. It
    // gives the first match only: several alerts share the module "backup", and those need a
    // search by title instead.
    static std::optional<DeskAlert> alertFor(const QString& module) {
        for (const DeskAlert& a : loadAlerts())
            if (a.module == module) return a;
        return std::nullopt;
    }
    // Turns a missing alert into the text "(none)", so a table of cases can state presence and
    // absence in one column.
    static QString titleFor(const QString& module) {
        const auto a = alertFor(module);
        return a ? a->title : QStringLiteral("(none)");
    }

    int64_t biz = 0;
};

TEST_F(AlertsTest, expiry_checks_count_batches_in_stock_by_their_expiry_day) {
    struct Case {
        const char* name;
        double units;
        Json expiry;
        QString expired;  // title of the expired alert, or "(none)"
        QString expiring; // title of the expiring alert, or "(none)"
    };
    // The edges of the window: a batch is still sellable on its expiry day, so today counts as
    // expiring and yesterday as expired. Thirty days ahead, 2026-04-09, is the last day inside;
    // 2026-04-10 is outside. Batches with no units left raise nothing, whatever their date.
    const std::vector<Case> cases = {
        {"expires today", 4, day(0), "(none)", "1 batch expire within 30 days"},
        {"expired yesterday", 4, day(-1), "1 expired batch still in stock", "(none)"},
        {"expires in 30 days", 4, day(30), "(none)", "1 batch expire within 30 days"},
        {"expires in 31 days", 4, day(31), "(none)", "(none)"},
        {"no units left, expired", 0, day(-1), "(none)", "(none)"},
        {"no units left, expiring", 0, day(3), "(none)", "(none)"},
        {"below zero, expired", -2, day(-1), "(none)", "(none)"},
        {"empty expiry", 4, "", "(none)", "(none)"},
        {"no expiry", 4, Json(), "(none)", "(none)"},
    };
    const int64_t med = product("Amoxil 250mg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case's batch may be in stock, or the counts would add up from case to case.
        db().run("DELETE FROM stocks");
        batch(med, c.units, c.expiry);
        EXPECT_EQ(titleFor("suppreturn"), c.expired);
        EXPECT_EQ(titleFor("expiry"), c.expiring);
    }
}

TEST_F(AlertsTest, counts_read_only_the_signed_in_business) {
    const int64_t other = business("Other Chemist");
    const int64_t theirs = product("Their stock", 5, other);
    batch(theirs, 4, day(-2), other);
    batch(theirs, 4, day(2), other);
    // Yesterday's reading would raise the fridge alert and the pending sale the eTIMS one, if
    // either were read for the wrong business.
    db().run("INSERT INTO fridge_log (business_id, log_date) VALUES (?, ?)", {other, day(-1)});
    db().run("INSERT INTO etims_queue (business_id, sale_id, status) VALUES (?, 99, 'Pending')", {other});
    // Today's backup silences the signed-in business's own "No backup yet", so an empty list
    // proves that nothing leaked in.
    backupAt(QStringLiteral("2026-03-10 08:00"));
    EXPECT_TRUE(loadAlerts().empty());
}

TEST_F(AlertsTest, low_stock_sums_only_positive_batches_against_the_reorder_level) {
    struct Case {
        const char* name;
        double alertQty;
        std::vector<double> batches;
        bool low;
    };
    // Level 0 means no reordering, even though a stock of 0 would be "at" it. For {6, -3} against
    // 5 only the 6 counts, so the medicine is not low; a plain sum of 3 would wrongly make it so.
    // For {-8} the stock is taken as 0, which is low.
    const std::vector<Case> cases = {
        {"reorder level 0, no batches", 0, {}, false},
        {"reorder level 5, no batches", 5, {}, true},
        {"below the level", 5, {3}, true},
        {"at the level", 5, {5}, true},
        {"above the level", 5, {6}, false},
        {"summed over batches", 5, {3, 3}, false},
        {"a negative batch adds nothing", 5, {6, -3}, false},
        {"only negative batches", 5, {-8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().run("DELETE FROM stocks");
        // The previous case's product has to go as well, since without batches it would count as
        // low by itself.
        db().run("DELETE FROM products");
        const int64_t med = product("Metformin 500mg", c.alertQty);
        for (double units : c.batches) batch(med, units, "");
        EXPECT_EQ(titleFor("smartreorder"),
                  c.low ? QStringLiteral("1 medicine is at or below the reorder level") : QStringLiteral("(none)"));
    }
}

TEST_F(AlertsTest, old_debts_count_each_customer_once_after_sixty_days) {
    // One customer, three unpaid sales long ago: counted once.
    for (int offset : {-61, -90, -200}) sale(7, 150, day(offset) + " 10:15:00");
    EXPECT_EQ(titleFor("debts"), "1 customer owes for more than 60 days");

    // Exactly 60 days, paid sales and walk-in sales do not count.
    sale(8, 150, day(-60) + " 23:59:00");
    // Nothing is owed on this one, and the next has no customer; both are old enough to count
    // otherwise.
    sale(9, 0, day(-120) + " 09:00:00");
    sale(Json(), 80, day(-120) + " 09:00:00");
    EXPECT_EQ(titleFor("debts"), "1 customer owes for more than 60 days");

    // 61 days back is 2026-01-08, the first day past the limit; the sale of 2026-01-09 above is
    // exactly 60 days old and stays out. With party 7 that makes two customers.
    sale(10, 20, day(-61) + " 00:01:00");
    const auto debts = alertFor("debts");
    ASSERT_TRUE(debts);
    EXPECT_EQ(debts->title, "2 customers owe for more than 60 days");
    EXPECT_EQ(debts->detail, "Send reminders from Debts & Payments.");
    EXPECT_EQ(debts->color, QColor(0xE5, 0x48, 0x4D));
    EXPECT_FALSE(debts->urgent);
}

TEST_F(AlertsTest, fridge_alert_starts_with_the_first_reading_and_clears_with_todays) {
    EXPECT_FALSE(alertFor("fridge")) << "a pharmacy that never logged gets no fridge alert";
    // A single reading, however old, shows that this pharmacy keeps a fridge log, and from then on
    // a day without one is reported.
    fridgeReading(day(-1) + " 17:00");
    const auto fridge = alertFor("fridge");
    ASSERT_TRUE(fridge);
    EXPECT_EQ(fridge->title, "Fridge temperature not logged today");
    EXPECT_EQ(fridge->detail, "Vaccines and insulin need two readings a day.");
    // One reading today clears the alert, although its detail asks for two a day.
    fridgeReading(day(0) + " 08:05");
    EXPECT_FALSE(alertFor("fridge"));
}

TEST_F(AlertsTest, backup_alert_follows_the_last_backup_time) {
    // No value in last means the preference is absent, not blank. The error defaults to blank, so
    // the cases without a failed try leave it out.
    struct Case {
        const char* name;
        std::optional<QString> last;
        QString title;
        QString detail;
        QString error = {};
    };
    // A backup dated after today does not count as a fresh one: 2027-03-10 would otherwise keep
    // the alert quiet for a year. A failed try replaces the advice when there was never a backup,
    // and is added after the last backup's time when there was one.
    const std::vector<Case> cases = {
        {"never", std::nullopt, "No backup yet", "Set a backup folder on a USB drive or OneDrive."},
        {"yesterday", QStringLiteral("2026-03-09 18:45"), "No backup today", "Last backup 2026-03-09 18:45."},
        {"today at dawn", QStringLiteral("2026-03-10 00:10"), "(none)", {}},
        {"a year ahead (made while the clock ran ahead)", QStringLiteral("2027-03-10 09:00"),
         "The last backup is dated after today",
         "Last backup 2027-03-10 09:00: the computer's clock was or is wrong. Set it right and make a backup now."},
        {"never, the automatic one failing", std::nullopt, "No backup yet", "The last try failed: the drive is gone.",
         "the drive is gone."},
        {"yesterday, today's failing", QStringLiteral("2026-03-09 18:45"), "No backup today",
         "Last backup 2026-03-09 18:45. The last try failed: the disk is full.", "the disk is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences outlast a turn of the loop, so both are written in every case, and removed
        // where the case has no backup time.
        if (c.last)
            backupAt(*c.last);
        else
            Prefs::instance().remove(QStringLiteral("desk_backup_last"));
        Prefs::instance().setString(QStringLiteral("desk_backup_error"), c.error);
        const auto backup = alertFor("backup");
        EXPECT_EQ(backup ? backup->title : QStringLiteral("(none)"), c.title);
        if (backup) {
            EXPECT_EQ(backup->detail, c.detail);
        }
    }
}

TEST_F(AlertsTest, a_backup_that_left_files_out_names_them_until_one_holds_everything) {
    // A backup made today keeps "No backup today" out, leaving the files left out as the only
    // backup matter.
    backupAt(QString::fromStdString(day(0)) + QStringLiteral(" 08:00"));
    // Searches by the start of the title because the module "backup" is shared with the other
    // backup alerts.
    const auto leftOutAlert = [] {
        for (const DeskAlert& a : loadAlerts())
            if (a.title.startsWith(QStringLiteral("The last backup left"))) return std::optional<DeskAlert>(a);
        return std::optional<DeskAlert>();
    };
    struct Case {
        const char* name;
        QStringList stored;
        QString count;
        QString title;
        QString detail;
    };
    // Each stored entry is a path with its reason in one text, and the alert shows it whole.
    const QString aux = QStringLiteral("uploads/aux.jpg: a name a backup cannot hold (a device name)");
    const QString link = QStringLiteral("uploads: the uploads folder is a link to /mnt/scans; nothing in it was backed up");
    const QString pipe = QStringLiteral("uploads/pipe: not an ordinary file");
    // At most two entries are named, and the rest is the stored count less those two: 3 gives "1
    // more" and 1500 gives "1,498 more". The count is kept apart from the list because the list
    // may hold fewer entries than were left out, as in the last case.
    const std::vector<Case> cases = {
        {"one", {aux}, QStringLiteral("1"), QStringLiteral("The last backup left 1 attached file out"),
         QStringLiteral("Not in it: ") + aux + QStringLiteral(". Rename or move them, then back up again.")},
        {"three", {aux, link, pipe}, QStringLiteral("3"), QStringLiteral("The last backup left 3 attached files out"),
         QStringLiteral("Not in it: ") + aux + QStringLiteral("; ") + link + QStringLiteral(" and 1 more. Rename or move them, then back up again.")},
        {"more than are kept", {aux, link}, QStringLiteral("1500"), QStringLiteral("The last backup left 1,500 attached files out"),
         QStringLiteral("Not in it: ") + aux + QStringLiteral("; ") + link +
             QStringLiteral(" and 1,498 more. Rename or move them, then back up again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::instance().setList(QStringLiteral("desk_backup_left_out"), c.stored);
        Prefs::instance().setString(QStringLiteral("desk_backup_left_out_count"), c.count);
        const auto alert = leftOutAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, c.title);
        EXPECT_EQ(alert->detail, c.detail);
        EXPECT_EQ(alert->module, QStringLiteral("backup"));
    }
    // Only the list is removed here and the count of 1500 stays, so a count without a list raises
    // no alert.
    Prefs::instance().remove(QStringLiteral("desk_backup_left_out"));
    EXPECT_FALSE(leftOutAlert());
}

TEST_F(AlertsTest, titles_use_singular_words_for_one_and_plural_for_more) {
    struct Case {
        const char* module;
        QString one;
        QString two;
    };
    const std::vector<Case> cases = {
        {"suppreturn", "1 expired batch still in stock", "2 expired batches still in stock"},
        {"expiry", "1 batch expire within 30 days", "2 batches expire within 30 days"},
        {"smartreorder", "1 medicine is at or below the reorder level", "2 medicines are at or below the reorder level"},
        {"debts", "1 customer owes for more than 60 days", "2 customers owe for more than 60 days"},
        {"refills", "1 refill due or overdue", "2 refills due or overdue"},
        {"etims", "1 sale not yet sent to KRA eTIMS", "2 sales not yet sent to KRA eTIMS"},
    };
    // One of each, then a second of each.
    const int64_t med = product("Salbutamol inhaler");
    // The rows of round one stay for round two, so each check counts 1 and then 2.
    for (int round = 1; round <= 2; ++round) {
        // This medicine has reorder level 0, so its batches feed the two expiry alerts and never
        // the low stock one.
        batch(med, 3, day(-5 - round));
        batch(med, 3, day(5 + round));
        // A level of 10 and no batches makes each of these low.
        product("Reorder me " + std::to_string(round), 10);
        // The round serves as the customer id: two different debtors, where a repeated id would
        // still count as one.
        sale(round, 40, day(-100));
        // Due today in round one and yesterday in round two, so both "due" and "overdue" are
        // covered.
        refill("Active", day(1 - round));
        queued(round == 1 ? Json("Pending") : Json()); // a row without a status was not sent either
        for (const Case& c : cases) EXPECT_EQ(titleFor(c.module), round == 1 ? c.one : c.two) << c.module;
    }
}

TEST_F(AlertsTest, refills_count_active_ones_due_today_or_earlier) {
    // Two of these count, the active ones due on 2026-03-07 and 2026-03-10. Tomorrow's is too
    // early, and the paused one does not count although its date has passed.
    refill("Active", day(-3));
    refill("Active", day(0));
    refill("Active", day(1));
    refill("Paused", day(-3));
    refill("Active", "");
    const auto refills = alertFor("refills");
    ASSERT_TRUE(refills);
    EXPECT_EQ(refills->title, "2 refills due or overdue");
    EXPECT_EQ(refills->detail, "Call or SMS the patients.");
}

TEST_F(AlertsTest, every_check_in_order_with_the_urgent_one_first) {
    // Level 50 against 3 units in all, so the medicine is low as well as expiring.
    const int64_t med = product("Augmentin", 50);
    batch(med, 2, day(10));
    refill("Active", day(-1));
    sale(5, 100, day(-70));
    fridgeReading(day(-2));
    // A failed sending still counts as not sent, just like a pending one.
    queued("Failed");
    UpdateChecker::instance().setAvailable(Json{{"version", "1.3.0"}, {"notes", "Faster till search."}});
    // Found last among the checks, yet listed first.
    batch(med, 1, day(-1));

    // Mirrors what the user sees of an alert, so that one loop can compare every field.
    struct Expected {
        QString module;
        QString title;
        QString detail;
        DeskIcon icon;
        QColor color;
        bool urgent;
    };
    const QColor red(0xE5, 0x48, 0x4D), amber(0xFF, 0xB0, 0x20), blue(0x0B, 0x5C, 0xAB), green(0x1B, 0xA6, 0x72);
    // The order is part of the check: the urgent alert first, then the others in the order of
    // their checks. The backup alert needs no row, since no backup time was set in this test.
    const std::vector<Expected> expected = {
        {"suppreturn", "1 expired batch still in stock", "Take them off the shelf, then return or write them off.",
         DeskIcon::warning, red, true},
        {"expiry", "1 batch expire within 30 days", "Sell these first or arrange returns with suppliers.",
         DeskIcon::calendarOff, amber, false},
        {"smartreorder", "1 medicine is at or below the reorder level",
         "Smart Reorder suggests how much to order from whom.", DeskIcon::box, amber, false},
        {"refills", "1 refill due or overdue", "Call or SMS the patients.", DeskIcon::repeat, blue, false},
        {"debts", "1 customer owes for more than 60 days", "Send reminders from Debts & Payments.", DeskIcon::wallet,
         red, false},
        {"fridge", "Fridge temperature not logged today", "Vaccines and insulin need two readings a day.",
         DeskIcon::snowflake, blue, false},
        {"backup", "No backup yet", "Set a backup folder on a USB drive or OneDrive.", DeskIcon::backup, amber, false},
        {"etims", "1 sale not yet sent to KRA eTIMS", "They are sent automatically when the internet is back.",
         DeskIcon::receipt, amber, false},
        {"about", "Tillora 1.3.0 is available", "Faster till search.", DeskIcon::update, green, false},
    };
    const auto alerts = loadAlerts();
    // Stops here on a different count, because the loop indexes both lists by the expected size.
    ASSERT_EQ(alerts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].module.toStdString());
        EXPECT_EQ(alerts[i].module, expected[i].module);
        EXPECT_EQ(alerts[i].title, expected[i].title);
        EXPECT_EQ(alerts[i].detail, expected[i].detail);
        EXPECT_EQ(alerts[i].icon, expected[i].icon);
        EXPECT_EQ(alerts[i].color, expected[i].color);
        EXPECT_EQ(alerts[i].urgent, expected[i].urgent);
    }

    // Without expired stock the checks keep their order and nothing is urgent.
    db().run("DELETE FROM stocks WHERE expire_date < ?", {day(0)});
    AlertsButton button;
    button.setAlerts(loadAlerts());
    QStringList order;
    for (const DeskAlert& a : button.alerts()) order << a.module;
    EXPECT_EQ(order.join(' '), "expiry smartreorder refills debts fridge backup etims about");
    // With the urgent alert gone the badge is amber, although the list still holds a red one for
    // debts: the badge follows urgency and not the alerts' own colours.
    EXPECT_EQ(button.badgeColor(), QColor(0xFF, 0xB0, 0x20));
}

TEST_F(AlertsTest, new_version_falls_back_to_the_download_site_setting) {
    backupAt(QStringLiteral("2026-03-10 08:00"));
    // Release notes would be the detail; with none to show, the alert says where to download
    // instead.
    UpdateChecker::instance().setAvailable(Json{{"version", "1.4.0"}, {"notes", ""}});
    auto update = alertFor("about");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->title, "Tillora 1.4.0 is available");
    EXPECT_EQ(update->detail, "Download it from https://quorvel.co.ke/tillora.");

    // The stored setting takes the place of the built-in site.
    Prefs::instance().setString(QString::fromLatin1(kUpdateDownloadSiteKey), QStringLiteral("https://dl.example.ke"));
    // Here the notes are missing altogether, which has to lead to the same fallback.
    UpdateChecker::instance().setAvailable(Json{{"version", "1.4.0"}});
    update = alertFor("about");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->detail, "Download it from https://dl.example.ke.");

    // Withdrawing the version leaves nothing to report, as today's backup was set at the start.
    UpdateChecker::instance().setAvailable(std::nullopt);
    EXPECT_TRUE(loadAlerts().empty());
}

TEST_F(AlertsTest, a_daily_copy_that_failed_its_check_asks_for_attention_until_a_good_one_follows) {
    struct Case {
        const char* name;
        QStringList good;    // names in the daily copies' folder
        QStringList damaged; // names kept apart
        QString day;         // the day the alert names, or empty for no alert
    };
    // A damaged copy is reported until a good one of the same day or later exists: damaged
    // 2026-03-09 with good 2026-03-08 raises the alert, while good 2026-03-09 or 2026-03-10
    // settles it. "zz-manual.db" sorts after every daily copy, so taking the last name in the
    // folder for the newest copy would silence the alert wrongly.
    const std::vector<Case> cases = {
        {"no copies", {}, {}, {}},
        {"good copies only", {"tillora-2026-03-08.db", "tillora-2026-03-09.db"}, {}, {}},
        {"the newest copy failed", {"tillora-2026-03-08.db"}, {"tillora-2026-03-09.db"}, "2026-03-09"},
        {"a good copy the same day, after a restore", {"tillora-2026-03-09.db"}, {"tillora-2026-03-09.db"}, {}},
        {"a good copy a day later", {"tillora-2026-03-10.db"}, {"tillora-2026-03-09.db"}, {}},
        {"a stray file settles nothing", {"tillora-2026-03-08.db", "zz-manual.db"}, {"tillora-2026-03-09.db"}, "2026-03-09"},
        {"no good copy at all", {}, {"tillora-2026-03-10.db"}, "2026-03-10"},
    };
    backupAt(QStringLiteral("2026-03-10 08:00"));
    const QString data = OfflineDb::dataDir();
    // The loop removes a folder derived from this path, so make sure there is one before going on.
    ASSERT_FALSE(data.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(OfflineDb::snapshotDir(data)).removeRecursively();
        // This must also bring back the daily copies' folder removed just above, since the good
        // files are created in it without another mkpath.
        QDir().mkpath(OfflineDb::damagedSnapshotDir(data));
        // Opening for writing creates a file with nothing in it, so the outcome can rest only on
        // the names and on the folder they lie in.
        for (const QString& n : c.good) QFile(QDir(OfflineDb::snapshotDir(data)).filePath(n)).open(QIODevice::WriteOnly);
        for (const QString& n : c.damaged)
            QFile(QDir(OfflineDb::damagedSnapshotDir(data)).filePath(n)).open(QIODevice::WriteOnly);
        // Ensures the list is never empty and gives the urgent alert something to be placed ahead
        // of. These batches pile up over the cases, so the checks below do not look at their
        // count.
        batch(product("Amoxil " + std::string(c.name)), 4, day(10)); // one ordinary alert beside it

        const auto alerts = loadAlerts();
        ASSERT_FALSE(alerts.empty());
        if (c.day.isEmpty()) {
            // The whole list is searched, so the alert cannot slip through at a later place.
            for (const DeskAlert& a : alerts) EXPECT_NE(a.title, "The database needs attention");
            continue;
        }
        const DeskAlert& first = alerts.front(); // urgent, so listed first
        EXPECT_EQ(first.title, "The database needs attention");
        EXPECT_EQ(first.detail, "The daily copy of " + c.day +
                                    " failed its check, so it was kept apart. Restore a backup or an earlier daily copy.");
        EXPECT_EQ(first.icon, DeskIcon::warning);
        EXPECT_EQ(first.color, QColor(0xE5, 0x48, 0x4D));
        EXPECT_EQ(first.module, "backup");
        EXPECT_TRUE(first.urgent);
    }
}

TEST_F(AlertsTest, loading_needs_a_signed_in_user) {
    state().signOut();
    try {
        // Refused with an error instead of an empty list, which would read as "all clear".
        loadAlerts();
        ADD_FAILURE() << "loaded without a session";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "Not signed in");
    }
}

// ---- the bell button ----

DeskAlert alert(const QString& module, bool urgent = false) {
    // Title and detail are made from the module, so a test can look for "expiry title" without
    // spelling out real texts.
    return {module + QStringLiteral(" title"), module + QStringLiteral(" detail"), DeskIcon::box, QColor(0xFF, 0xB0, 0x20),
            module, urgent};
}

QString headOf(QMenu* panel) {
    // Found by object name. A panel without a head gives a readable mismatch instead of a crash on
    // a null label.
    auto* head = panel->findChild<QLabel*>(QStringLiteral("alertsHead"));
    return head ? head->text() : QStringLiteral("(no head)");
}

TEST_F(AlertsTest, badge_shows_the_count_in_red_when_one_is_urgent) {
    AlertsButton button;
    EXPECT_EQ(button.toolTip(), "Alerts");
    EXPECT_FALSE(button.badgeShown());

    button.setAlerts({alert("expiry"), alert("backup")});
    EXPECT_TRUE(button.badgeShown());
    EXPECT_EQ(button.badgeText(), "2");
    EXPECT_EQ(button.badgeColor(), QColor(0xFF, 0xB0, 0x20));

    // One urgent alert among three is enough to turn the badge red; the count still covers all of
    // them.
    button.setAlerts({alert("suppreturn", true), alert("expiry"), alert("backup")});
    EXPECT_EQ(button.badgeText(), "3");
    EXPECT_EQ(button.badgeColor(), QColor(0xE5, 0x48, 0x4D));

    // With no alerts the badge disappears and does not show a 0.
    button.setAlerts({});
    EXPECT_FALSE(button.badgeShown());
}

TEST_F(AlertsTest, panel_lists_the_alerts_and_a_chosen_entry_emits_its_module) {
    AlertsButton button;
    QMenu* empty = button.buildPanel();
    EXPECT_EQ(headOf(empty), "All clear. Nothing needs attention.");
    // Only the head is there, and it is disabled so that it cannot be chosen like an alert.
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_FALSE(empty->actions().first()->isEnabled());

    button.setAlerts({alert("suppreturn", true), alert("expiry")});
    QStringList chosen;
    QObject::connect(&button, &AlertsButton::chosen, [&chosen](const QString& module) { chosen << module; });
    // Built anew, because the first menu was made while there were no alerts.
    QMenu* panel = button.buildPanel();
    EXPECT_EQ(headOf(panel), "Needs attention (2)");
    const QList<QAction*> actions = panel->actions();
    // The head and two alerts, so actions[2] below is the second alert, "expiry".
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->isEnabled());

    auto* entry = qobject_cast<QWidgetAction*>(actions[2])->defaultWidget();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width(), 380);
    QStringList texts;
    for (QLabel* l : entry->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("expiry title"));
    EXPECT_TRUE(texts.contains("expiry detail"));

    // Shown first, so that the last check proves the click closed the panel; a menu never shown
    // would pass it anyway.
    panel->show();
    // Clicks on the entry's own widget and not on the menu action, as a user does: the widget
    // itself has to report the choice and close the menu.
    click(entry, QPoint(20, 10));
    EXPECT_EQ(chosen, QStringList({"expiry"}));
    EXPECT_FALSE(panel->isVisible());
}

// On a Swahili desk the panel's head and every alert's title and detail read
// in Swahili, the counts and names in them kept.
TEST_F(AlertsTest, the_panel_reads_in_swahili_on_a_swahili_desk) {
    // Nine days old, so the panel shows "no backup today" with the time of the last one.
    backupAt(QStringLiteral("2026-03-01 08:00"));
    UpdateChecker::instance().setAvailable(Json{{"version", "1.4.0"}, {"notes", ""}});
    // The counts are handed over directly, so no rows are needed in the database.
    DeskAlertCounts counts;
    counts.expired = 1;
    counts.expiring = 3;
    counts.low = 2;
    counts.refills = 1;
    counts.debtors = 4;
    // A reading was made at some time and today's is left unset, which is what raises the fridge
    // alert.
    counts.fridgeEver = 1;
    counts.unsent = 5;
    AlertsButton button;
    // The alerts are made and handed over before the language changes, so their texts have to be
    // translated when the panel is built.
    button.setAlerts(alertsFrom(counts, QDateTime(kToday, QTime(10, 0))));
    state().setLocale("sw");
    QMenu* panel = button.buildPanel();
    // Nine alerts: six from the counts of expired, expiring, low, refills, debtors and unsent,
    // then the fridge, the backup and the new version. The number is that of alerts, not the sum
    // of their counts.
    EXPECT_EQ(headOf(panel), "Vinahitaji kushughulikiwa (9)");
    QStringList titles, details;
    // Titles and details carry separate object names, so each list can be compared whole and in
    // order.
    for (QLabel* l : panel->findChildren<QLabel*>(QStringLiteral("alertTitle"))) titles << l->text();
    for (QLabel* l : panel->findChildren<QLabel*>(QStringLiteral("alertDetail"))) details << l->text();
    // The numbers 1, 3, 2, 1, 4 and 5 set above have to reappear in the Swahili sentences, as does
    // the version.
    EXPECT_EQ(titles, (QStringList{"Batch 1 iliyoisha muda bado iko dukani", "Batch 3 zinaisha muda ndani ya siku 30",
                                   "Dawa 2 zimefikia au ziko chini ya kiwango cha kuagiza upya",
                                   "Ujazaji 1 wa dawa umefika au umepita muda", "Wateja 4 wanadaiwa kwa zaidi ya siku 60",
                                   "Joto la friji halijarekodiwa leo", "Hakuna nakala rudufu leo",
                                   "Mauzo 5 bado hayajatumwa kwa eTIMS ya KRA", "Tillora 1.4.0 inapatikana"}));
    EXPECT_EQ(details, (QStringList{"Ziondoe kwenye rafu, kisha uzirudishe au uzifute kwenye hesabu.",
                                    "Ziuze kwanza au panga kuzirudisha kwa wasambazaji.",
                                    "Kuagiza kwa Busara kunapendekeza kiasi cha kuagiza na kutoka kwa nani.",
                                    "Wapigie simu wagonjwa au uwatumie SMS.", "Tuma vikumbusho kutoka Madeni na Malipo.",
                                    "Chanjo na insulini zinahitaji vipimo viwili kwa siku.",
                                    "Nakala rudufu ya mwisho 2026-03-01 08:00.", "Yatatumwa yenyewe intaneti ikirudi.",
                                    "Ipakue kutoka https://quorvel.co.ke/tillora."}));

    button.setAlerts({});
    EXPECT_EQ(headOf(button.buildPanel()), "Kila kitu kiko sawa. Hakuna kinachohitaji kushughulikiwa.");
}

} // namespace
} // namespace tillora
