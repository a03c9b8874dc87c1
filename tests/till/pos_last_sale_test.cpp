// A till stopped in the middle of completing a sale: at its next opening it
// names the sale that was stored (so nobody rings it up again) with Reprint,
// or says that the cart was not saved; a completion seen to its end leaves
// nothing to say.
#include "desk/kit/labels.h"
#include "desk/kit/print.h"
#include "desk/session/session.h"
#include "platform/printer_list.h"
#include "till/till_fixture.h"
#include "till/till_last_sale.h"
#include "support/waits.h"

#include <QDialog>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Runs the events until `done` holds (the till's opening notice comes after
// its first read lands).
template <typename F>
void waitUntil(F done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The print dialog: counts the questions and cancels each.
class CountingPrintDialog final : public DeskPrintDialog {
public:
    static inline int asked = 0;
    bool ask(QWidget*, QPrinter&) override {
        ++asked;
        return false;
    }
};

// Calls `seen` at each paint of a window, before the window's own filters.
class PaintWatch final : public QObject {
public:
    PaintWatch(QWidget& window, std::function<void()> seen) : window(window), seen(std::move(seen)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window && event->type() == QEvent::Paint) seen();
        return false;
    }

private:
    QWidget& window;
    std::function<void()> seen;
};

class PosLastSaleTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        CountingPrintDialog::asked = 0;
        DeskPrintDialog::set(std::make_unique<CountingPrintDialog>());
        product("Panadol 500mg", "6161000001", 125);
    }
    void TearDown() override {
        DeskPrintDialog::set(nullptr);
        TillTest::TearDown();
    }
    int64_t userId() const { return TlSession::current().userId; }
    // The next sale-saved window is closed with "Next customer".
    void nextCustomer() {
        answerNext([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "saleSaved");
            d.findChild<QPushButton*>("savedNext")->click();
        });
    }
    // Posts a sale of 2 x 125 as the till does under its mark, and is
    // "stopped" there: the mark stays, the sale-saved window never came.
    void stoppedAfterCommit() {
        const Json body{{"party_id", nullptr},
                        {"saleDate", "2026-12-14T10:00:00.000"},
                        {"totalAmount", 250},
                        {"paidAmount", 250},
                        {"dueAmount", 0},
                        {"products", Json::array({{{"product_id", db().scalar("SELECT id FROM products")},
                                                   {"batch_no", nullptr},
                                                   {"quantities", 2},
                                                   {"price", 125}}})},
                        {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 250}}}).dump()}};
        ASSERT_TRUE(TillLastSale::mark(db(), biz, userId(), 250, "2026-12-14T10:00:00.000"));
        Api::post("sales", body);
    }
};

TEST_F(PosLastSaleTest, a_sale_stored_before_the_saved_window_is_named_at_the_next_opening_with_reprint) {
    // Earlier sales of the day are not the one the mark names.
    shown();
    scan("6161000001");
    nextCustomer();
    screen->complete();
    EXPECT_FALSE(QFile::exists(TillLastSale::path())) << "a completion seen to its end leaves no mark";
    setNow(QStringLiteral("2026-12-14 10:00:00"));
    stoppedAfterCommit();
    ASSERT_TRUE(QFile::exists(TillLastSale::path()));
    const Json stored = *db().queryOne("SELECT id, invoiceNumber FROM sales ORDER BY id DESC LIMIT 1");
    ASSERT_EQ(asText(stored["invoiceNumber"]), "S-00002");

    // The program starts again a little later: the till opens.
    setNow(QStringLiteral("2026-12-14 10:07:00"));
    QString title, text;
    answerNext([&](QDialog& d) {
        title = d.windowTitle();
        for (const QLabel* l : d.findChildren<QLabel*>()) text += l->text() + " ";
        EXPECT_EQ(d.findChild<QPushButton*>("confirm")->text(), "Reprint");
        d.findChild<QPushButton*>("confirm")->click();
    });
    shown();
    waitUntil([&] { return !title.isEmpty(); });
    EXPECT_EQ(title, "Sale S-00002 (KSh 250.00) was saved at 10:00");
    EXPECT_TRUE(text.contains("Do not ring it up again.")) << text.toStdString();
    EXPECT_EQ(CountingPrintDialog::asked, 1) << "Reprint prints the stored sale";
    EXPECT_EQ(screen->lastSaleId(), std::optional<int64_t>(asInt(stored["id"]))) << "Ctrl+P reprints it too";
    EXPECT_FALSE(QFile::exists(TillLastSale::path())) << "said once";

    // Opened again: nothing more to say.
    shown();
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(TillLastSale::path()));
}

TEST_F(PosLastSaleTest, the_mark_stays_until_the_saved_window_is_painted_and_goes_while_it_is_up) {
    shown();
    scan("6161000001");
    std::optional<bool> markAtFirstPaint;
    bool markWhileUp = true;
    answerNext([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "saleSaved");
        PaintWatch watch(d, [&] {
            if (!markAtFirstPaint) markAtFirstPaint = QFile::exists(TillLastSale::path());
        });
        d.show();
        waitUntil([&] { return markAtFirstPaint && !QFile::exists(TillLastSale::path()); });
        markWhileUp = QFile::exists(TillLastSale::path());
        d.findChild<QPushButton*>("savedNext")->click();
    });
    screen->complete();
    EXPECT_EQ(markAtFirstPaint, std::optional<bool>(true)) << "made and shown, the window was not yet on the screen";
    EXPECT_FALSE(markWhileUp) << "once painted the cashier has seen the sale: a stop now names nothing";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 1);
}

TEST_F(PosLastSaleTest, a_mark_without_a_stored_sale_says_the_cart_was_not_saved_and_another_business_hears_nothing) {
    struct Case {
        const char* name;
        int64_t business; // 0: this one
        bool toast;
    };
    for (const Case& c : {Case{"this business", 0, true}, Case{"another business", 99, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TillLastSale::mark(db(), c.business ? c.business : biz, userId(), 250, "2026-12-14T10:00:00.000"));
        shown();
        waitUntil([&] { return !c.toast || !toastText().isEmpty(); });
        if (c.toast) {
            EXPECT_EQ(toastText(), "The sale being completed when Tillora stopped was not saved.");
            EXPECT_FALSE(QFile::exists(TillLastSale::path()));
        } else {
            EXPECT_TRUE(QFile::exists(TillLastSale::path())) << "kept for the business it names";
            TillLastSale::clear();
        }
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(PosLastSaleTest, a_clock_a_year_behind_or_ahead_is_said_above_the_search_and_logged_before_a_sale) {
    shown();
    scan("6161000001");
    nextCustomer();
    screen->complete();
    const auto banner = [&] { return find<ElidedLabel>("posClockWarning"); };
    EXPECT_FALSE(banner()->isVisible()) << "the clock agrees with the data";
    struct Case {
        const char* name;
        const char* now;
        const char* says;
    };
    const Case cases[] = {
        {"a year behind the last sale", "2025-12-14 10:30:00",
         "The computer's clock says 14 Dec 2025, 10:30, earlier than the last sale recorded (14 Dec 2026, 10:00)."},
        {"a year ahead of the last opening", "2027-12-14 10:30:00",
         "The computer's clock says 14 Dec 2027, 10:30, 365 days after the till was last opened (14 Dec 2026, 10:00)."},
    };
    int logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setNow(QString::fromLatin1(c.now));
        shown();
        waitUntil([&] { return banner()->isVisible(); });
        ASSERT_TRUE(banner()->isVisible());
        EXPECT_TRUE(banner()->text().startsWith(QString::fromLatin1(c.says))) << banner()->text().toStdString();
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Clock looks wrong'"), ++logged);
        EXPECT_TRUE(db().text("SELECT detail FROM audit_log WHERE action = 'Clock looks wrong' ORDER BY id DESC LIMIT 1")
                        .starts_with(c.says));
        // Said once: the till opened again at the same time says nothing.
        shown();
        QApplication::processEvents();
        EXPECT_FALSE(banner()->isVisible());
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Clock looks wrong'"), logged);
    }
}

// The opening's record of the clock and its activity row are written by the
// database writer: the window's own connection, refusing every write here,
// never waits on their disk syncs.
TEST_F(PosLastSaleTest, the_tills_clock_check_writes_on_the_database_writer) {
    shown();
    setNow(QStringLiteral("2027-12-14 10:30:00"));
    db().run("PRAGMA query_only=1");
    shown();
    const auto banner = [&] { return find<ElidedLabel>("posClockWarning"); };
    waitUntil([&] { return banner()->isVisible(); });
    db().run("PRAGMA query_only=0");
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_FALSE(toastRed()) << toastText().toStdString();
    EXPECT_EQ(db().text("SELECT v FROM app_kv WHERE k = 'clock_last_start'"), "2027-12-14 10:30:00");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Clock looks wrong'"), 1);
}

TEST_F(PosLastSaleTest, a_sale_the_store_refuses_leaves_no_mark) {
    shown();
    scan("6161000001");
    // The store fails the whole sale after the mark was made.
    db().run("CREATE TRIGGER refuse_sale BEFORE INSERT ON sales BEGIN SELECT RAISE(ABORT, 'refused'); END");
    screen->complete();
    db().run("DROP TRIGGER refuse_sale");
    EXPECT_TRUE(toastRed());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_FALSE(QFile::exists(TillLastSale::path()));
}

// "Print receipt" on a computer without a printer: the print dialog closes
// at once, and the saved window says the receipt did not come out, staying
// up with its print buttons for another try.
TEST_F(PosLastSaleTest, a_receipt_that_did_not_print_is_said_in_the_saved_window) {
    PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>(); });
    shown();
    scan("6161000001");
    QString said;
    bool hiddenFirst = false, stayed = false, again = false;
    answerNext([&](QDialog& d) {
        auto* line = d.findChild<QLabel*>("savedPrintProblem");
        auto* receipt = d.findChild<QPushButton*>("savedReceipt");
        if (line && receipt) {
            hiddenFirst = line->isHidden();
            receipt->click();
            said = line->text();
            stayed = !line->isHidden();
            again = receipt->isEnabled();
        }
        d.findChild<QPushButton*>("savedNext")->click();
    });
    screen->complete();
    PrinterList::setReaderForTests({});
    EXPECT_TRUE(hiddenFirst) << "nothing to say before a print";
    EXPECT_EQ(said.toStdString(), "Nothing was printed. No printer is installed on this computer. Add the "
                                  "printer in the system's printer settings, then print again.");
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(again);
    EXPECT_EQ(CountingPrintDialog::asked, 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales").get<int64_t>(), 1) << "the sale stays saved";
}

} // namespace
} // namespace tillora::test
