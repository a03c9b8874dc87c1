// The Activity Log: the newest 500 entries and the note on the others, the
// search (any letter case, "%" and "_" taken literally, very long text), the
// colours, the empty state, the painted list (tooltips, keys, no selection),
// and the export of every matching entry read back by a second reader.
#include "desk/kit/card_list.h"
#include "desk/kit/fields.h"
#include "desk/state.h"
#include "desk/worker.h"
#include "desk/kit/kit_fixture.h"
#include "office/audit_data.h"
#include "office/audit_screen.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class AuditLogTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    void TearDown() override {
        deskWorkerPool()->waitForDone();
        QApplication::processEvents();
        KitTest::TearDown();
    }
    void entry(const std::string& action, const std::string& detail = {}, const std::string& at = "2026-03-10 09:00:00",
               int64_t business = 0) {
        db().run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (?, ?, 1, "
                 "'Otieno', ?, ?)",
                 {business ? business : biz, at, action, detail});
    }
    QStringList actions(const QString& search) {
        QStringList out;
        for (const Json& r : auditEntries(db(), biz, search)) out << textOf(r["action"]);
        return out;
    }
    AuditLogScreen* shown() {
        auto* screen = new AuditLogScreen(window.get());
        screen->resize(924, 598);
        window->show();
        screen->show();
        QApplication::processEvents();
        settle(screen);
        return screen;
    }
    // Waits for the search running on a worker to be shown (and the cards it
    // replaced to be gone).
    static void settle(AuditLogScreen* screen) {
        QElapsedTimer waited;
        waited.start();
        while (screen->searching() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(screen->searching());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static QListView* listOf(AuditLogScreen* screen) { return screen->findChild<QListView*>("auditList"); }
    static int listed(AuditLogScreen* screen) { return listOf(screen)->model()->rowCount(); }
    int64_t biz = 0;
};

TEST_F(AuditLogTest, the_search_ignores_letter_case_and_takes_percent_and_underscore_literally) {
    const auto before = auditEntries(db(), biz, "");
    entry("Opened shift", "Float 2,000");
    entry("Changed price", "Panadol 50% off");
    entry("Changed price", "Panadol 50 off");
    entry("Deleted batch", "B_12", "2025-03-04 10:00:00");
    entry("Deleted batch", "B-12");
    entry("Opened shift", "other pharmacy", "2026-03-10 09:00:00", business("Other Chemist"));
    EXPECT_EQ(actions("SHIFT"), QStringList{"Opened shift"});
    EXPECT_EQ(auditEntries(db(), biz, "50%").size(), 1u);
    EXPECT_EQ(auditEntries(db(), biz, "B_1").size(), 1u);
    EXPECT_EQ(auditEntries(db(), biz, "2025-03").size(), 1u);
    EXPECT_EQ(auditEntries(db(), biz, "  ").size(), before.size() + 5);
    EXPECT_TRUE(auditEntries(db(), biz, QString(10000, QChar('%'))).empty());
    EXPECT_TRUE(auditEntries(db(), biz, QString(10000, QChar(0x00E9))).empty());
}

TEST_F(AuditLogTest, colours_follow_the_exact_action_text) {
    const struct {
        const char* action;
        QColor colour;
    } cases[] = {
        {"Deleted batch", hue::red},           {"deleted batch", hue::brandBlue},
        {"Allergy warning overridden", hue::red}, {"Changed loyalty settings", hue::amber},
        {"Opened shift", hue::brandBlue},      {"changed price", hue::brandBlue},
    };
    for (const auto& c : cases) EXPECT_EQ(auditColour(c.action), c.colour) << c.action;
}

// The log keeps its actions as they were stored, in English (searched and
// exported so), and shows them in the window's language: a whole action the
// translation knows, and one the store wrote as a verb and its record's noun.
// The bar's colour follows the stored action; an action the translation does
// not know, and every action on an English window, reads as stored.
TEST_F(AuditLogTest, a_swahili_window_shows_the_stored_actions_in_swahili) {
    const struct {
        const char* stored;
        const char* swahili;
    } cases[] = {
        {"Opened shift", "Amefungua zamu"},
        {"Reopened the day", "Amefungua siku tena"},
        {"Opened cash drawer", "Amefungua droo ya pesa"},
        {"Added sale", "Ameongeza mauzo"},
        {"Deleted expense", "Amefuta matumizi"},
        {"Changed medicine", "Amebadilisha dawa"},
        {"Added to Clinic Services", "Ameongeza kwenye Huduma za Kliniki"},
        {"Changed price 7", "Changed price 7"},
    };
    for (const auto& c : cases) entry(c.stored);
    const auto shownTitles = [this] {
        AuditLogScreen* screen = shown();
        QMap<QString, QString> titles; // shown title -> bar colour
        const QAbstractItemModel* model = listOf(screen)->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex at = model->index(r, 0);
            titles.insert(at.data(Qt::DisplayRole).toString(), at.data(DeskCardList::kBarRole).toString());
        }
        delete screen;
        return titles;
    };
    for (const bool swahili : {true, false}) {
        SCOPED_TRACE(swahili ? "Swahili" : "English");
        DeskState::instance().setLocale(swahili ? "sw" : "en");
        window->setLocale(swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
        const auto titles = shownTitles();
        for (const auto& c : cases) {
            const QString shown = QString::fromUtf8(swahili ? c.swahili : c.stored);
            ASSERT_TRUE(titles.contains(shown)) << shown.toStdString();
            EXPECT_EQ(titles.value(shown), auditColour(c.stored).name()) << c.stored;
        }
    }
}

TEST_F(AuditLogTest, lists_the_newest_500_and_exports_every_matching_entry) {
    for (int i = 0; i < 600; ++i) entry("Opened shift", "number " + std::to_string(i));
    entry("Changed price");
    AuditLogScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 500u);
    EXPECT_EQ(listed(screen), 500);
    EXPECT_TRUE(screen->findChild<QWidget*>("auditMore"));
    EXPECT_EQ(textOf(screen->rows().front()["action"]), "Changed price");
    const QModelIndex first = listOf(screen)->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), "Changed price");
    EXPECT_EQ(first.data(AuditLogScreen::kColourRole).toString(), QColor(hue::amber).name());
    EXPECT_EQ(first.data(AuditLogScreen::kEntryIdRole).toLongLong(), asInt(screen->rows().front()["id"]));

    screen->findChild<DeskSearch*>("auditSearch")->setText("shift");
    settle(screen);
    EXPECT_TRUE(screen->more());
    const QString path = QDir(root()).filePath("log.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->exportAll();
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    // Then the copy to the chosen file, on a worker too.
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    EXPECT_TRUE(saveDialog->asked[0].proposed.endsWith("Tillora_activity_log.xlsx"));
    QProcess p;
    p.start(python(), {"-c",
                        "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                        "rows=list(ws.iter_rows(values_only=True))\nprint(len(rows));print(rows[0]);print(rows[1][2])",
                        path});
    ASSERT_TRUE(p.waitForFinished(kHungMs));
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(out.size(), 3) << p.readAllStandardError().toStdString();
    EXPECT_EQ(out[0], "601"); // the header and every one of the 600
    EXPECT_EQ(out[1], "('Time', 'Staff', 'Action', 'Detail')");
    EXPECT_EQ(out[2], "Opened shift");
    delete screen;
}

// A search reads every entry, so it runs on a worker: the list keeps what it
// shows until the answer, and of several searches typed one after another
// only the newest one's rows are shown, whichever answers last.
TEST_F(AuditLogTest, a_search_runs_on_a_worker_and_only_the_newest_is_shown) {
    entry("Opened shift");
    entry("Changed price", "Panadol");
    entry("Deleted batch", "B-12");
    const size_t all = auditEntries(db(), biz, "").size(); // with the rows signing in wrote
    AuditLogScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), all);
    auto* box = screen->findChild<DeskSearch*>("auditSearch");
    box->setText("shift");
    EXPECT_TRUE(screen->searching());
    EXPECT_EQ(screen->rows().size(), all) << "the list waits for the worker";
    box->setText("batch");
    box->setText("panadol");
    settle(screen);
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(textOf(screen->rows().front()["action"]), "Changed price");
    EXPECT_EQ(listed(screen), 1);

    // A data tick while searching reads the search again; clearing the box
    // lists the newest entries again and drops a search still running.
    entry("Changed price", "Panadol extra");
    DeskState::instance().touch();
    EXPECT_TRUE(screen->searching()) << "the data tick reads on a worker";
    settle(screen);
    EXPECT_EQ(screen->rows().size(), 2u);
    box->setText("shift");
    box->setText("");
    settle(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_EQ(screen->rows().size(), all + 1);
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(screen->rows().size(), all + 1) << "the dropped search never replaces the list";
    delete screen;
}

TEST_F(AuditLogTest, with_no_entries_the_empty_state_shows_and_export_rests) {
    entry("Opened shift", "", "2026-03-10 09:00:00", business("Other Chemist"));
    AuditLogScreen* screen = shown();
    screen->findChild<DeskSearch*>("auditSearch")->setText("no such words anywhere");
    settle(screen);
    EXPECT_TRUE(screen->rows().empty());
    EXPECT_TRUE(screen->findChild<QWidget*>("auditEmpty"));
    EXPECT_FALSE(listOf(screen)->isVisible());
    EXPECT_FALSE(screen->findChild<QToolButton*>("auditExport")->isEnabled());
    delete screen;
}

// The entries are painted, not built of labels: the whole action and detail
// still show as tooltips over a card cut short, the keys move through the list
// and the wheel scrolls it, and a click selects nothing (a card was never a button).
TEST_F(AuditLogTest, the_painted_list_keeps_its_tooltips_keys_and_no_selection) {
    const std::string detail(400, 'x');
    for (int i = 0; i < 40; ++i) entry("Changed price " + std::to_string(i), detail + " end " + std::to_string(i));
    AuditLogScreen* screen = shown();
    QListView* list = listOf(screen);
    ASSERT_EQ(listed(screen), static_cast<int>(screen->rows().size()));
    const QRect card = list->visualRect(list->model()->index(0, 0));
    ASSERT_GT(card.height(), 60) << "the detail takes two lines";
    struct {
        QPoint at;
        QString tip;
    } const cases[] = {
        {card.topLeft() + QPoint(6, 6), QString()},                                   // the corner: none
        {card.topLeft() + QPoint(80, 24), "Changed price 39"},                        // the title
        {card.topLeft() + QPoint(80, 45), QString::fromStdString(detail + " end 39")}, // the detail
    };
    for (const auto& c : cases) {
        QHelpEvent help(QEvent::ToolTip, c.at, list->viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip) << c.at.x() << "," << c.at.y();
        QToolTip::hideText();
    }

    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    // Down moves the current card; the list follows once it leaves the screen.
    for (int i = 0; i < listed(screen) && bar->value() == 0; ++i) QTest::keyClick(list, Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
    EXPECT_TRUE(list->hasFocus() || !window->isActiveWindow());
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    delete screen;
}

} // namespace
} // namespace tillora::test

namespace tillora::test {
namespace {

TEST_F(AuditLogTest, screenshots_in_both_palettes_with_long_names) {
    entry("Allergy warning overridden", "Amoxicillin and clavulanic acid 625mg for Mama Njeri Wambui Kamau, who "
                                        "is allergic to penicillin; the prescriber confirmed by telephone");
    entry("Changed loyalty settings", "");
    entry("Changed price of Amoxicillin and clavulanic acid 625mg film-coated tablets, box of 14, for every branch",
          "From KSh 1,250.00 to KSh 1,380.00 after the supplier's new price list; the old price stays on the 12 "
          "batches bought before 1 December, the new one on every batch bought since, and the shelf labels of all "
          "of them are printed again for the counter and the store room before the next opening");
    entry("Deleted batch", "B-2026-0412 of Paracetamol 500mg");
    entry("Opened shift", "Float 2,000.00");
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            AuditLogScreen* screen = shown();
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            QApplication::processEvents();
            const QString name =
                QStringLiteral("audit-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
