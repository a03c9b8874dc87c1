// The Expiry Tracker against the real store: which batches fall in which
// band (today is in the bands ahead, never expired), the value and the
// return list over the whole band when the list stops at 300, the mark-down
// worked out on cents and never raising a price, the write-off recording
// what the batch holds at the moment of the write, the hold, the rights
// asked for, and the page offscreen with pictures in both palettes.
#include "desk/state.h"
#include "desk/kit/chips.h"
#include "desk/kit/grid.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/session/manager_pin.h"
#include "desk/formats.h"
#include "stock/expiry_tracker_data.h"
#include "stock/expiry_tracker_screen.h"
#include "stock/stock_take_data.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tillora::test {
namespace {

class ExpiryTrackerTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
    }
    const TlSession& session() { return *DeskState::instance().session(); }
    int64_t batchOf(int64_t product, const std::string& no) {
        return asInt(db().scalar("SELECT id FROM stocks WHERE product_id = ? AND IFNULL(batch_no, '') = ?", {product, no}));
    }
    double stockOf(int64_t stockId) { return asNum(db().scalar("SELECT productStock FROM stocks WHERE id = ?", {stockId})); }
    double priceOf(int64_t stockId) { return asNum(db().scalar("SELECT sales_price FROM stocks WHERE id = ?", {stockId})); }
    int64_t audits(const char* action) {
        return db().count("SELECT COUNT(*) FROM audit_log WHERE action = ?", {std::string(action)});
    }
    std::string lastAudit() {
        const auto r = db().queryOne("SELECT action || ' | ' || detail AS t FROM audit_log ORDER BY id DESC LIMIT 1");
        return r ? asText((*r)["t"]) : std::string();
    }
    std::vector<std::string> batchesIn(const ExpiryView& v) {
        std::vector<std::string> out;
        for (const Json& r : v.rows) out.push_back(asText(r["batch_no"]));
        return out;
    }
    int64_t biz = 0;
    int64_t cash = 0;
};

// With today 2026-03-10: "Expired" runs to 2026-03-09; the bands ahead start
// today and end 30, 90 and 180 days on, both ends included; a batch that
// expires today is in all three and not expired; no stock, no date, another
// pharmacy's batch: in no band.
TEST_F(ExpiryTrackerTest, bands_count_and_list_the_batches_whose_expiry_falls_in_them) {
    EXPECT_EQ(expiryRange(-1, kToday).from, "0000-00-00");
    EXPECT_EQ(expiryRange(-1, kToday).to, "2026-03-09");
    EXPECT_EQ(expiryRange(30, kToday).from, "2026-03-10");
    EXPECT_EQ(expiryRange(30, kToday).to, "2026-04-09");
    EXPECT_EQ(expiryRange(180, kToday).to, "2026-09-06");

    addProduct("Amoxil", {{"OLD", 3, "2020-01-01", 10, 20},
                          {"YESTERDAY", 2, "2026-03-09", 7.5, 20},
                          {"TODAY", 4, "2026-03-10", 2, 5},
                          {"D30", 1, "2026-04-09", 3, 5},
                          {"D31", 1, "2026-04-10", 3, 5},
                          {"D90", 1, "2026-06-08", 3, 5},
                          {"D180", 1, "2026-09-06", 3, 5},
                          {"D181", 1, "2026-09-07", 3, 5},
                          {"NODATE", 5, "", 3, 5},
                          {"EMPTY", 0, "2026-01-01", 3, 5},
                          {"SOLDOUT", 0, "2026-03-20", 3, 5}});
    db().run("UPDATE stocks SET productStock = -2 WHERE batch_no = 'EMPTY'");
    db().run("INSERT INTO businesses (companyName, business_category_id, tax_name) VALUES ('Other', 1, 'KRA PIN')");
    const int64_t other = db().lastInsertId();
    db().run("INSERT INTO products (business_id, productName) VALUES (?, 'Theirs')", {other});
    db().run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) VALUES (?, ?, 'X', 9, "
             "'2026-01-01')",
             {other, db().lastInsertId()});

    // A batch whose medicine is gone is in no band either.
    db().run("INSERT INTO stocks (business_id, product_id, batch_no, productStock, expire_date) VALUES (?, 999999, "
             "'ORPHAN', 9, '2026-01-01')",
             {biz});

    struct Case {
        const char* band;
        std::vector<std::string> batches;
        double value;
    };
    const Case cases[] = {
        {"Expired", {"OLD", "YESTERDAY"}, 3 * 10 + 2 * 7.5},
        {"Within 30 days", {"TODAY", "D30"}, 4 * 2 + 3},
        {"Within 90 days", {"TODAY", "D30", "D31", "D90"}, 8 + 3 * 3},
        {"Within 180 days", {"TODAY", "D30", "D31", "D90", "D180"}, 8 + 4 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        const ExpiryView v = loadExpiry(db(), biz, QString::fromUtf8(c.band), kToday);
        EXPECT_EQ(v.counts, (std::vector<int64_t>{2, 2, 4, 5}));
        EXPECT_EQ(batchesIn(v), c.batches) << "soonest expiry first";
        EXPECT_EQ(v.total, static_cast<int64_t>(c.batches.size()));
        EXPECT_DOUBLE_EQ(v.value, c.value);
    }
    const Json row = loadExpiry(db(), biz, "Expired", kToday).rows.at(1);
    EXPECT_EQ(row["productName"], "Amoxil");
    EXPECT_EQ(row["expire_date"], "2026-03-09");
    EXPECT_DOUBLE_EQ(asNum(row["productStock"]), 2);
    EXPECT_DOUBLE_EQ(asNum(row["purchase_with_tax"]), 7.5);
}

// 20 % off 99 is 79.2, rounded up to 80; worked out on cents, 20 at 70 % is
// exactly 6 (a float ceiling of 20 x 0.3 gives 7); rounding up never lifts
// a price (0.50 stays 0.50); a percent outside 0 < p < 100 changes nothing.
TEST_F(ExpiryTrackerTest, a_mark_down_rounds_up_to_a_shilling_on_cents_and_never_raises_the_price) {
    struct Case {
        double price, percent;
        std::optional<double> result;
    };
    const Case cases[] = {
        {99, 20, 80},
        {100, 20, 80},
        {20, 70, 6},
        {10, 70, 3},
        {1000, 33.33, 667},
        {150.50, 10, 136},
        {12.5, 12.5, 11},
        {1, 50, std::nullopt},      // 0.50 rounds back up to 1
        {0.50, 20, std::nullopt},   // would become 1
        {0.99, 1, std::nullopt},
        {80, 0.001, std::nullopt},  // 79.9992 rounds back to 80
        {80.5, 1, 80},
        {99, 0, std::nullopt},
        {99, 100, std::nullopt},
        {99, 150, std::nullopt},
        {99, -20, std::nullopt},
        {99, std::nan(""), std::nullopt},
        {99, std::numeric_limits<double>::infinity(), std::nullopt},
        {0, 20, std::nullopt},
        {-5, 20, std::nullopt},
        {1e9, 20, 8e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " at " + std::to_string(c.percent) + "%");
        EXPECT_EQ(markedDownPrice(c.price, c.percent), c.result);
    }
}

TEST_F(ExpiryTrackerTest, a_mark_down_writes_the_price_and_its_activity_row_only_when_the_price_changes) {
    const int64_t a = addProduct("Amoxil", {{"A1", 10, "2026-04-01", 40, 99}, {"", 5, "2026-04-01", 0.2, 0.5}});
    const int64_t marked = batchOf(a, "A1");
    const MarkDownResult r = markDownBatch(session(), marked, 20);
    EXPECT_TRUE(r.changed);
    EXPECT_DOUBLE_EQ(r.oldPrice, 99);
    EXPECT_DOUBLE_EQ(r.newPrice, 80);
    EXPECT_DOUBLE_EQ(priceOf(marked), 80);
    EXPECT_EQ(asText(db().scalar("SELECT updated_at FROM stocks WHERE id = ?", {marked})), "2026-03-10 09:30:00");
    EXPECT_EQ(lastAudit(), "Marked down near-expiry batch | Amoxil batch A1: 99.00 to 80.00");

    // The tablet at 0.50: no write and no activity row.
    const int64_t tablet = batchOf(a, "");
    const Json before = *db().queryOne("SELECT * FROM stocks WHERE id = ?", {tablet});
    for (const double p : {20.0, 0.0, 100.0, 150.0}) {
        const MarkDownResult same = markDownBatch(session(), tablet, p);
        EXPECT_FALSE(same.changed) << p;
        EXPECT_EQ(*db().queryOne("SELECT * FROM stocks WHERE id = ?", {tablet}), before) << p;
    }
    EXPECT_EQ(audits("Marked down near-expiry batch"), 1);
    // Another pharmacy's batch is not found.
    TlSession stranger = session();
    stranger.businessId = biz + 100;
    EXPECT_THROW(markDownBatch(stranger, marked, 20), UserError);
    EXPECT_DOUBLE_EQ(priceOf(marked), 80);
}

class ExpiryScreenTest : public ExpiryTrackerTest {
protected:
    ExpiryTrackerScreen* shown(QSize size = QSize(1180, 720)) {
        auto* screen = new ExpiryTrackerScreen(window.get());
        screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Answers the next number prompt with `typed`.
    void typeNext(const QString& typed) {
        answerNext([typed](QDialog& d) {
            d.findChild<QLineEdit*>("number")->setText(typed);
            d.findChild<QPushButton*>("confirm")->click();
        });
    }
    void confirmNext(QString* message = nullptr) {
        answerNext([message](QDialog& d) {
            if (message) *message = d.findChild<QLabel*>("message")->text();
            d.findChild<QPushButton*>("confirm")->click();
        });
    }
    static QString label(QWidget* screen, const char* name) {
        const auto* l = screen->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    static std::vector<std::vector<XlsxCell>> readBack(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return XlsxReader(f.readAll()).rows();
    }
};

// An expired batch half sold while still in date, then counted again by
// someone else after the list was read: the write-off asks about and records
// what the batch holds at the write, not what the list showed.
TEST_F(ExpiryScreenTest, a_write_off_records_the_quantity_the_batch_holds_at_the_write) {
    Clock::set(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    const int64_t p = addProduct("Brufen 400", {{"BR-7", 10, "2026-03-05", 6, 12}, {"BR-8", 3, "2026-02-01", 6, 12}});
    addSale({{p, "BR-7", 4, 12}}, cash, 48, 0, "2026-03-01T10:00:00");
    Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    const int64_t stock = batchOf(p, "BR-7");
    ASSERT_DOUBLE_EQ(stockOf(stock), 6);

    ExpiryTrackerScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    ASSERT_EQ(screen->rows().size(), 2u);
    const Json listed = screen->rows().at(1);
    ASSERT_EQ(listed["batch_no"], "BR-7");
    EXPECT_EQ(screen->grid()->cellAt(1, 0).sub, "Exp 2026-03-05  |  Batch BR-7  |  Qty 6");
    // A count elsewhere finds 5 while the page shows 6.
    applyAdjustment(db(), {biz, session().userId, session().userName}, stock, QStringLiteral("Damaged"), 5);

    QString asked;
    confirmNext(&asked);
    // The write-off button of the listed row, as a click presses it.
    ASSERT_EQ(screen->grid()->cellAt(1, 2).buttons.size(), 1u);
    EXPECT_EQ(screen->grid()->cellAt(1, 2).buttons[0].tip, "Write off");
    ASSERT_TRUE(screen->grid()->pressButton(1, 2, 0));
    QApplication::processEvents();
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_EQ(asked, "5 of Brufen 400 will be removed from stock and logged as Expired.");
    EXPECT_DOUBLE_EQ(stockOf(stock), 0);
    const Json row = *db().queryOne("SELECT * FROM stock_adjustments ORDER BY id DESC LIMIT 1");
    EXPECT_DOUBLE_EQ(asNum(row["system_qty"]), 5) << "not the 6 the list showed";
    EXPECT_DOUBLE_EQ(asNum(row["counted_qty"]), 0);
    EXPECT_DOUBLE_EQ(asNum(row["difference"]), -5);
    EXPECT_DOUBLE_EQ(asNum(row["unit_cost"]), 6);
    EXPECT_EQ(row["reason"], "Expired");
    EXPECT_EQ(lastAudit(), "Stock adjusted | Brufen 400: 5 to 0 (Expired)");
    // The page read again: the batch left the band.
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->rows()[0]["batch_no"], "BR-8");
    EXPECT_EQ(screen->findChild<DeskChips*>("expiryBands")->chosen(), "Expired (1)");

    // A write-off is never what Enter answers: the question's Enter is
    // Cancel's, with or without the focus shown; and "Cancel" writes nothing.
    for (const bool shownFirst : {false, true}) {
        answerNext([shownFirst](QDialog& d) {
            if (shownFirst) {
                d.show();
                QApplication::processEvents();
            }
            press(shownFirst && d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
        });
        screen->writeOff(screen->rows()[0]);
        settleScreen(screen);
        EXPECT_DOUBLE_EQ(stockOf(batchOf(p, "BR-8")), 3) << shownFirst;
    }
    answerNext([](QDialog& d) { d.reject(); });
    screen->writeOff(screen->rows()[0]);
    settleScreen(screen);
    EXPECT_DOUBLE_EQ(stockOf(batchOf(p, "BR-8")), 3);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments WHERE reason = 'Expired'"), 1);
    EXPECT_EQ(integrity(db()), "ok");
}

// The percents that change nothing ("20%" is not a number) leave the price,
// the activity log and the toasts alone; 20 marks 99 down to 80.
TEST_F(ExpiryScreenTest, a_mark_down_of_nothing_says_nothing_and_twenty_percent_of_99_gives_80) {
    const int64_t p = addProduct("Cetrizine", {{"C1", 10, "2026-03-10", 40, 99}});
    const int64_t stock = batchOf(p, "C1");
    ExpiryTrackerScreen* screen = shown();
    EXPECT_TRUE(screen->rows().empty()) << "expires today: not expired";
    screen->setBand("Within 30 days");
    settleScreen(screen);
    ASSERT_EQ(screen->rows().size(), 1u);
    for (const char* typed : {"0", "100", "150", "20%", "abc", ""}) {
        SCOPED_TRACE(typed);
        typeNext(QString::fromUtf8(typed));
        screen->markDown(screen->rows()[0]);
        EXPECT_DOUBLE_EQ(priceOf(stock), 99);
        EXPECT_EQ(toast(), nullptr);
    }
    EXPECT_EQ(audits("Marked down near-expiry batch"), 0);
    typeNext(QStringLiteral("20"));
    screen->markDown(screen->rows()[0]);
    EXPECT_DOUBLE_EQ(priceOf(stock), 80);
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->message(), kes(80));
    EXPECT_EQ(lastAudit(), "Marked down near-expiry batch | Cetrizine batch C1: 99.00 to 80.00");
}

TEST_F(ExpiryScreenTest, a_hold_is_placed_once_and_logged_each_time) {
    const int64_t p = addProduct("Zinc", {{"", 10, "2026-05-01", 1, 2}});
    ExpiryTrackerScreen* screen = shown();
    screen->setBand("Within 90 days");
    settleScreen(screen);
    ASSERT_EQ(screen->rows().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        screen->hold(screen->rows()[0]);
        ASSERT_NE(toast(), nullptr);
        EXPECT_EQ(toast()->message(), "Saved");
    }
    const auto holds = db().query("SELECT * FROM batch_holds WHERE product_id = ?", {p});
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0]["reason"], "Near expiry, for supplier return");
    EXPECT_EQ(holds[0]["held_by"], "Otieno");
    EXPECT_EQ(audits("Batch placed on hold"), 2);
    EXPECT_EQ(lastAudit(), "Batch placed on hold | Zinc batch -");
    EXPECT_EQ(screen->rows().size(), 1u) << "the list is not changed by a hold";
}

// Staff without the right are asked for a manager's PIN; none given, nothing
// is asked further and nothing is written.
TEST_F(ExpiryScreenTest, write_off_and_mark_down_need_their_rights) {
    const int64_t p = addProduct("Amoxil", {{"OLD", 5, "2026-01-01", 1, 2}, {"NEW", 5, "2026-04-01", 1, 99}});
    signInAndStart(user(biz, "Wanjiru", "staff"));
    DeskPerms::instance().load();
    ExpiryTrackerScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 1u);
    screen->writeOff(screen->rows()[0]);
    settleScreen(screen);
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_DOUBLE_EQ(stockOf(batchOf(p, "OLD")), 5);
    screen->setBand("Within 30 days");
    settleScreen(screen);
    screen->markDown(screen->rows().at(0));
    EXPECT_EQ(dialogs->asked.size(), 2u);
    EXPECT_DOUBLE_EQ(priceOf(batchOf(p, "NEW")), 99);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);
}

// 305 expired batches: the list shows 300 and says so; the value and the
// return list cover all 305. The workbook is read back by the project's
// reader and by openpyxl: the default sheet, the header first, then the
// batches with text, text, text, number, number.
TEST_F(ExpiryScreenTest, the_value_and_the_return_list_cover_the_whole_band) {
    std::vector<BatchSpec> batches;
    for (int i = 0; i < 305; ++i)
        batches.push_back({"B" + std::to_string(1000 + i), 2, i < 300 ? "2025-06-01" : "2026-01-15", 1.5, 3});
    addProduct("Paracetamol 500mg", batches);
    ExpiryTrackerScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 300u);
    EXPECT_EQ(screen->shown().total, 305);
    EXPECT_EQ(label(screen, "expiryValue"), "Stock value at cost: " + kes(305 * 2 * 1.5));
    EXPECT_EQ(label(screen, "expiryMore"), "First 300 of 305. The value and the return list cover them all.");

    const QString path = QDir(root()).filePath("returns.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->findChild<QToolButton*>("expiryShare")->click();
    QApplication::processEvents();
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_EQ(saveDialog->asked[0].proposed.section('/', -1), "Supplier_return_list_Expired.xlsx");
    const auto sheet = readBack(path);
    ASSERT_EQ(sheet.size(), 306u);
    QStringList header;
    for (const XlsxCell& c : sheet[0]) header << c.text;
    EXPECT_EQ(header, (QStringList{"Medicine", "Batch", "Expiry", "Quantity", "Unit cost"}));
    const auto& last = sheet[305];
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(last[0].text, "Paracetamol 500mg");
    EXPECT_EQ(last[1].text, "B1304");
    EXPECT_EQ(last[2].text, "2026-01-15");
    EXPECT_EQ(last[3].number, 2);
    EXPECT_EQ(last[4].number, 1.5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(last[i].kind, i < 3 ? XlsxCell::Kind::Text : XlsxCell::Kind::Number) << i;
    QProcess py;
    py.start(QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
             {"-c",
              "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
              "print(ws.max_row, ''.join(c.data_type for c in ws[306]), [c.value for c in ws[306]])",
              path});
    ASSERT_TRUE(py.waitForFinished(kHungMs));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              "306 sssnn ['Paracetamol 500mg', 'B1304', '2026-01-15', 2, 1.5]");
}

// The return list is an export like every other: staff without the "export"
// right get the refusal and no save dialog.
TEST_F(ExpiryScreenTest, the_return_list_needs_the_export_right) {
    addProduct("Amoxil", {{"OLD", 5, "2026-01-01", 1, 2}});
    signInAndStart(user(biz, "Wanjiru", "staff"));
    DeskPerms::instance().load();
    ExpiryTrackerScreen* screen = shown();
    ASSERT_EQ(screen->rows().size(), 1u);
    screen->shareReturnList();
    EXPECT_TRUE(saveDialog->asked.empty());
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->message(), "Your account is not allowed to export. Ask the owner.");
}

TEST_F(ExpiryScreenTest, an_empty_band_says_so_and_offers_no_return_list) {
    ExpiryTrackerScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_NE(screen->findChild<QWidget*>("expiryEmpty"), nullptr);
    EXPECT_FALSE(screen->findChild<QToolButton*>("expiryShare")->isEnabled());
    EXPECT_EQ(screen->findChild<DeskChips*>("expiryBands")->labels(),
              (QStringList{"Expired (0)", "Within 30 days (0)", "Within 90 days (0)", "Within 180 days (0)"}));
}

// Pictures in both palettes at the body sizes of windows of 1180x720 and
// 1440x900, with long names, in screenshots/.
TEST_F(ExpiryScreenTest, screenshots_in_both_palettes_with_long_names) {
    const std::string longName =
        "Amoxicillin and clavulanic acid 625 mg film-coated tablets, blister pack of fourteen, hospital supply";
    addProduct(longName, {{"LOT-2026-00000000001-XYZ", 1234, "2026-02-11", 61.5, 95},
                          {"LOT-2026-00000000002-XYZ", 40, "2026-03-25", 61.5, 95}});
    for (int i = 0; i < 14; ++i)
        addProduct("Medicine number " + std::to_string(i) + " with a long name that keeps going and going",
                   {{"L" + std::to_string(i), double(i) * 2.5 + 1, i % 2 ? "2026-01-01" : "2026-05-01", 5, 10}});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            ExpiryTrackerScreen* screen = shown(size);
            const QString name =
                QStringLiteral("expiry-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            screen->setBand("Within 90 days");
            settleScreen(screen);
            QApplication::processEvents();
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + "-90.png")));
            if (size.width() == 1180) {
                screen->setBand("Expired");
                settleScreen(screen);
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-writeoff.png")));
                });
                screen->writeOff(screen->rows().front());
                settleScreen(screen);
            }
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
