// M-Pesa matching as the cashier uses it: a paste read, stored once and tied
// to sales; the tiles beside it; pastes that hold nothing, junk, thousands of
// messages or mixed line endings.
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/ui.h"
#include "desk/kit/labels.h"
#include "office/mpesa_screen.h"
#include "store/clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// One confirmation as the phone shows it; day and month of March 2026.
QString confirmation(const QString& code, double amount, int day = 10, const QString& who = "JOHN DOE 0712345678") {
    // The first call fills %1 to %3 in one pass, so a percent sign inside `who` is not taken for a
    // marker; the day then goes into %4, the one left. An amount of 1250.5 is written as
    // "1250.50".
    return QStringLiteral("%1 Confirmed. Ksh%2 received from %3 on %4/3/26 at 9:15 AM. New M-PESA balance is Ksh5.00.")
        .arg(code, QString::number(amount, 'f', 2), who)
        .arg(day);
}

// Pads the number to eight digits, so code(100) is "QK00000100": ten characters, as long as the
// hand-written codes in these tests, and different for each index used here.
QString code(int i) { return QStringLiteral("QK%1").arg(i, 8, 10, QLatin1Char('0')); }

class MpesaScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        // Two names differ just in spelling, "M-Pesa" and "mpesa", so a test can tell an exact
        // match on the name from a loose one.
        db().run("INSERT INTO payment_types (business_id, name) VALUES (?, 'M-Pesa'), (?, 'Cash'), (?, 'mpesa')",
                 {biz, biz, biz});
        // count() serves here to read one integer, the id, and not to count rows.
        mpesa = db().count("SELECT id FROM payment_types WHERE name = 'M-Pesa'");
        cash = db().count("SELECT id FROM payment_types WHERE name = 'Cash'");
        lower = db().count("SELECT id FROM payment_types WHERE name = 'mpesa'");
    }
    // A sale paid by the given (type, amount) lines.
    int64_t sale(const std::string& invoice, const std::string& date, std::vector<std::pair<int64_t, double>> pays,
                 const std::string& notes = "") {
        // The notes travel inside the `meta` JSON; dump() escapes them, so a quote in a note
        // cannot break the stored text.
        db().run("INSERT INTO sales (business_id, invoiceNumber, saleDate, meta) VALUES (?, ?, ?, ?)",
                 {biz, invoice, date, Json{{"notes", notes}}.dump()});
        // Taken before the payment lines go in, because each of those inserts moves lastInsertId()
        // on.
        const int64_t id = db().lastInsertId();
        for (const auto& [type, amount] : pays)
            db().run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)",
                     {id, type, amount});
        return id;
    }
    // The window owns the screen as its parent, so a test deletes it just when it wants a fresh
    // one. Settling comes last: the figures are read off the UI thread, and a check made earlier
    // could see an empty page.
    MpesaMatchScreen* shown() {
        auto* screen = new MpesaMatchScreen(window.get());
        screen->resize(900, 700);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    static QString tile(MpesaMatchScreen* s, const char* name) {
        auto* t = s->findChild<TlStat*>(name);
        // A missing tile gives a text that no expected figure equals, so the check fails with a
        // readable message instead of a crash on a null pointer.
        return t ? t->valueLabel()->text() : "(none)";
    }
    void read(MpesaMatchScreen* s, const QString& text) {
        // setPlainText replaces what the field held, so text left by an earlier refusal does not
        // mix with this paste.
        s->pasteField()->setPlainText(text);
        s->findChild<QPushButton*>("mpesaRead")->click();
        // The import's data tick reads the screen again on a worker.
        settleScreen(s);
    }
    QStringList badges(MpesaMatchScreen* s) {
        QApplication::processEvents();
        QStringList out;
        // The labels come in the order the screen holds its child widgets, so the lists the tests
        // compare with state the order of the rows as well as their texts.
        for (QLabel* b : s->findChildren<QLabel*>("mpesaBadge")) out << b->text();
        return out;
    }

    int64_t biz = 0, mpesa = 0, cash = 0, lower = 0;
};

TEST_F(MpesaScreenTest, a_paste_is_stored_once_and_tied_to_its_sale) {
    // The sale agrees with the first message in amount and quotes its code in the notes. The
    // second message, for 300, has no sale at all and must stay unmatched.
    sale("INV-1", "2026-03-10T09:14:00", {{mpesa, 1250.5}}, "Paid QAB1C2D3E4");
    MpesaMatchScreen* screen = shown();
    const QString text = confirmation("QAB1C2D3E4", 1250.5) + "\n" + confirmation("QXY9Z8W7V6", 300, 10, "MARY W");
    read(screen, text);
    ASSERT_TRUE(toast());
    // Newly stored messages over messages found in the text: two were read and both were new.
    EXPECT_EQ(toast()->message(), "2 / 2");
    EXPECT_FALSE(toast()->isError());
    EXPECT_TRUE(screen->pasteField()->toPlainText().isEmpty());
    // Received at the same time: the later stored first.
    EXPECT_EQ(badges(screen), (QStringList{"Not matched", "INV-1"}));
    // 1,250.50 and 300.00 were received, matched or not, while the sales tile holds just the
    // 1,250.50 paid on INV-1.
    EXPECT_EQ(tile(screen, "mpesaReceivedToday"), "KSh 1,550.50");
    EXPECT_EQ(tile(screen, "mpesaSalesToday"), "KSh 1,250.50");
    EXPECT_EQ(tile(screen, "mpesaNotMatched"), "1");

    // The same two codes again: both are found, neither is new, hence "0 / 2", and the table keeps
    // its two rows.
    read(screen, text);
    EXPECT_EQ(toast()->message(), "0 / 2");
    EXPECT_EQ(badges(screen), (QStringList{"Not matched", "INV-1"}));
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM mpesa_messages"), 2);
}

TEST_F(MpesaScreenTest, text_without_a_received_confirmation_is_refused_and_stays) {
    MpesaMatchScreen* screen = shown();
    QByteArray junk(4096, '\0');
    // A fixed seed gives the same junk bytes on each run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (char& c : junk) c = static_cast<char>(gen.bounded(256));
    // A genuine-looking confirmation of money sent, not received: the word "Confirmed" and an
    // amount are not enough to count as a payment.
    const QString sent = "QSENT00001 Confirmed. Ksh500.00 sent to JANE 0722000000 on 10/3/26 at 9:00 AM.";
    for (const QString& text : {QString(), QString("hello"), QString::fromLatin1(junk), sent}) {
        screen->pasteField()->setPlainText(text);
        // The field may turn control characters and line ends in the junk into others, so the
        // check compares with what it held before the click, not with `text`.
        const QString pasted = screen->pasteField()->toPlainText(); // as the field keeps it
        screen->findChild<QPushButton*>("mpesaRead")->click();
        ASSERT_TRUE(toast());
        EXPECT_TRUE(toast()->isError());
        EXPECT_EQ(toast()->message(), "No M-Pesa received messages found in that text.");
        EXPECT_EQ(screen->pasteField()->toPlainText(), pasted);
    }
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM mpesa_messages"), 0);
}

// An amount no payment reaches (a 25-digit figure pasted by mistake) would
// be stored as 1e25 and swamp "Received today": the paste is refused whole.
TEST_F(MpesaScreenTest, an_amount_beyond_the_limit_refuses_the_paste_and_stores_nothing) {
    MpesaMatchScreen* screen = shown();
    const QString huge =
        "QHUGE00001 Confirmed. Ksh1234567890123456789012345.00 received from JOHN DOE 0712345678 on 10/3/26 at "
        "9:15 AM.";
    // The good message stands first, so a reader that stored messages as it went would leave
    // 100.00 behind; the count of 0 and the tile of 0.00 rule that out.
    const QString text = confirmation("QAB1C2D3E4", 100) + "\n" + huge;
    screen->pasteField()->setPlainText(text);
    screen->findChild<QPushButton*>("mpesaRead")->click();
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->message(), "The amount of QHUGE00001 cannot be above 1,000,000,000. Nothing was stored.");
    EXPECT_EQ(screen->pasteField()->toPlainText(), text);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM mpesa_messages"), 0);
    EXPECT_EQ(tile(screen, "mpesaReceivedToday"), "KSh 0.00");
}

TEST_F(MpesaScreenTest, received_today_adds_every_message_of_today_not_only_the_listed_ones) {
    // 300 messages stamped tomorrow by a phone whose clock runs ahead fill the
    // list; today's message is stored but not listed.
    QString future;
    // Day 11 is tomorrow, as the test clock stands at 10 March. The amounts add up to 3,000.00,
    // which would show at once if they leaked into today's tile.
    for (int i = 0; i < 300; ++i) future += confirmation(code(i), 10, 11) + "\r\n";
    MpesaMatchScreen* screen = shown();
    read(screen, confirmation("QTODAY0001", 700) + "\n" + confirmation("QYESTERDA1", 90, 9));
    read(screen, future);
    // 302 messages are stored by now, and the list stops at 300. Newest first, tomorrow's messages
    // take up the whole of it.
    EXPECT_EQ(screen->view().rows.size(), 300u);
    EXPECT_EQ(tile(screen, "mpesaReceivedToday"), "KSh 700.00");
    // None of the 302 has a sale, yet the tile says 300: it goes by the listed rows, unlike the
    // tile of today's money.
    EXPECT_EQ(tile(screen, "mpesaNotMatched"), "300");
    EXPECT_TRUE(screen->findChild<QLabel*>("mpesaCapped"));
}

TEST_F(MpesaScreenTest, mpesa_sales_today_count_the_mpesa_part_of_a_payment_named_exactly) {
    // Only the 400 paid by M-Pesa may count, not the 900 of the whole sale.
    sale("INV-1", "2026-03-10T08:00:00", {{cash, 500}, {mpesa, 400}});
    sale("INV-2", "2026-03-10T09:00:00", {{lower, 1000}});
    // The last second of yesterday and, below, the first of tomorrow mark both edges of the day.
    // The second date has a space where the others have a T, so both written forms are tried.
    sale("INV-3", "2026-03-09T23:59:59", {{mpesa, 50}});
    sale("INV-4", "2026-03-11 00:00:00", {{mpesa, 60}});
    MpesaMatchScreen* screen = shown();
    EXPECT_EQ(tile(screen, "mpesaSalesToday"), "KSh 400.00");
}

// Large and odd pastes: a megabyte of text around the messages, thousands of
// confirmations in one paste, and the three line endings mixed.
TEST_F(MpesaScreenTest, large_and_mixed_pastes_are_read_whole) {
    MpesaMatchScreen* screen = shown();
    // The spaces keep the message apart from the filler; without them the code would run on from
    // the last x.
    QString big = QString(1024 * 1024, QLatin1Char('x')) + " " + confirmation("QBIG000001", 5) + " " +
                  QString(1000, QLatin1Char('y'));
    read(screen, big);
    EXPECT_EQ(toast()->message(), "1 / 1");

    const QString endings[] = {"\n", "\r\n", "\r"};
    QString mixed;
    // The endings take turns, so each kind closes three messages. Amounts run from 20 to 28.
    for (int i = 0; i < 9; ++i) mixed += confirmation(code(100 + i), 20 + i) + endings[i % 3];
    read(screen, mixed);
    EXPECT_EQ(toast()->message(), "9 / 9");
    // Code 108 is the ninth message, 20 + 8 = 28, and it stands right after a "\r\n" ending and
    // before a lone "\r".
    EXPECT_EQ(db().number("SELECT amount FROM mpesa_messages WHERE code = ?", {sstr(code(108))}), 28);

    QString many;
    // Codes start at 1000, clear of the 100 to 108 used above, so none of the 5,000 is turned away
    // as a duplicate.
    for (int i = 0; i < 5000; ++i) many += confirmation(code(1000 + i), 1 + i % 50) + "\n";
    read(screen, many);
    EXPECT_EQ(toast()->message(), "5000 / 5000");
    // 1 + 9 + 5,000 messages from the three pastes; the screen still builds no more than 300 rows
    // for them.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM mpesa_messages"), 5010);
    EXPECT_EQ(screen->findChildren<QWidget*>("mpesaRow").size(), 300);
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
}

TEST_F(MpesaScreenTest, screenshots_in_both_palettes_with_long_names) {
    sale("INV-000123", "2026-03-10T09:14:00", {{mpesa, 1250.5}}, "QAB1C2D3E4");
    MpesaMatchScreen* first = shown();
    read(first, confirmation("QAB1C2D3E4", 1250.5) + "\n" +
                    confirmation("QXY9Z8W7V6", 123456.75, 10,
                                 "MARY WANJIKU NYAMBURA KAMAU-OCHIENG OF THE LONG NAMES 0722******") +
                    "\n" + confirmation("QXY9Z8W7V7", 99, 9));
    // The messages stay in the database, so the screens made below read them afresh and are drawn
    // in their own palette from the start.
    delete first;
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            MpesaMatchScreen* screen = shown();
            // What is left for the screen inside the window: 924 by 598 and 1184 by 778.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            QApplication::processEvents();
            const QString name =
                QStringLiteral("mpesa-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            // save() returns false when the picture cannot be written, so a missing or locked
            // folder fails the test instead of passing unseen.
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            delete screen;
        }
    }
    // The palette lives in a shared instance that outlasts this test, so the light one is put back
    // for whatever runs next.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
