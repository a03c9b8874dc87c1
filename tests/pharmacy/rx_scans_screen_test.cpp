// The Prescription Scans screen: attaching through the open dialog and the
// form (a prescription then a customer), the tiles with their previews, a
// stored path leading out of the folder never opened, the search, and
// screenshots in both palettes with long names.
#include "desk/kit/card_list.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "pharmacy/rx_scans_screen.h"
#include "store/offline_db.h"
#include "support/waits.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Stands in for the file dialog and gives the queued answers in order. With the queue empty it
// reports a cancelled dialog, so a test that queues nothing still gets an answer at once.
class ScriptedOpen final : public DeskOpenDialog {
public:
    OpenChoice ask(QWidget*, const QString& caption, const QString&, const QString& extension) override {
        captions << caption;
        // The extensions arrive as one string separated by spaces; splitting them lets a test look
        // for a whole extension, so "tif" cannot pass for "tiff".
        offered = extension.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (answers.empty()) return {OpenChoice::Kind::cancelled, {}};
        // Copied rather than bound by reference, because pop_front() destroys the front element.
        const OpenChoice next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<OpenChoice> answers;
    QStringList captions;
    QStringList offered;
};

// Signs in a business and puts the scripted dialog in place of the file dialog for the length of
// one test.
class RxScansScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        auto d = std::make_unique<ScriptedOpen>();
        // The raw pointer is taken before the move, as d is empty afterwards. Ownership goes to
        // DeskOpenDialog, so open must not be deleted here and is of use only while the scripted
        // dialog is installed.
        open = d.get();
        DeskOpenDialog::set(std::move(d));
    }
    void TearDown() override {
        // The scripted dialog is taken out before the base class tears down, so that it does not
        // carry over into another test.
        DeskOpenDialog::set(nullptr);
        KitTest::TearDown();
    }
    // Builds the screen at a given size, shows it and waits for its first read, so callers can
    // look at rows and tiles straight away. The size is set before showing so that the first
    // layout already uses it. The tests delete the screen themselves.
    RxScansScreen* shown(QSize size = QSize(1100, 760)) {
        auto* screen = new RxScansScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // No format is passed, so Qt picks it from the extension in the name.
    QString picture(const QString& name, QSize size = QSize(400, 300)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(200, 220, 255));
        const QString path = QDir(root()).filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    int64_t biz = 0;
    ScriptedOpen* open = nullptr;
};

TEST_F(RxScansScreenTest, a_scan_attached_with_a_prescription_then_a_customer_keeps_both_links) {
    // Neighbours on both sides of the chosen ones: the choice must link its
    // own row, whatever order the read lists them in.
    int64_t rx = 0, baraka = 0;
    for (const char* no : {"RX-6", "RX-7", "RX-8"}) {
        db().run("INSERT INTO prescriptions (business_id, rx_no, patient_name, rx_date) VALUES (?, ?, ?, '2026-03-01')",
                 {biz, no, QLatin1String(no) == QLatin1String("RX-7") ? "Amina" : "Someone else"});
        // The id has to be read before the next pass of the loop, since RX-8 would replace it as
        // the last insert. The customers below follow the same rule.
        if (QLatin1String(no) == QLatin1String("RX-7")) rx = db().lastInsertId();
    }
    for (const char* name : {"Achieng Otieno", "Baraka Mwangi", "Zawadi Njeri"}) {
        db().run("INSERT INTO parties (business_id, name, phone, type) VALUES (?, ?, '0711000000', 'Retailer')", {biz, name});
        if (QLatin1String(name) == QLatin1String("Baraka Mwangi")) baraka = db().lastInsertId();
    }
    auto* s = shown();
    open->answers.push_back({OpenChoice::Kind::chosen, picture("scan.png")});
    // The answer is registered before attach() is called, because attach() does not return until
    // the form has been dealt with.
    answerNext([](QDialog& d) {
        auto* rxBox = d.findChild<QComboBox*>("scanRx");
        auto* customer = d.findChild<QComboBox*>("scanCustomer");
        // The choices are read on a worker: the boxes rest until they land.
        QElapsedTimer waited;
        // The worker's result reaches the form through the event loop, so events must be processed
        // while waiting. Past kHungMs the loop stops and the assertion after it reports the boxes
        // as still disabled.
        waited.start();
        while (!rxBox->isEnabled() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(rxBox->isEnabled());
        ASSERT_TRUE(customer->isEnabled());
        EXPECT_FALSE(d.findChild<QWidget*>("scanChoicesLoading")->isVisible());
        // Three prescriptions and three customers are stored, so each box holds one entry more
        // than its rows. An id looked up by the bare box index would therefore be off by one.
        ASSERT_EQ(rxBox->count(), 4);
        ASSERT_EQ(customer->count(), 4);
        // Matches on the start of the text, since an entry may show more than the number or name.
        // A miss gives -1, which clears the selection, and the patient name checks then fail.
        const auto itemWith = [](QComboBox* box, const QString& text) {
            for (int i = 0; i < box->count(); ++i)
                if (box->itemText(i).startsWith(text)) return i;
            return -1;
        };
        rxBox->setCurrentIndex(itemWith(rxBox, "RX-7"));
        EXPECT_EQ(d.findChild<DeskField*>("scanPatientName")->text().toStdString(), "Amina");
        // The order of the two choices matters: the prescription fills in Amina, then the customer
        // replaces her with Baraka Mwangi, and that last name is the one expected in the stored
        // row.
        customer->setCurrentIndex(itemWith(customer, "Baraka Mwangi"));
        EXPECT_EQ(d.findChild<DeskField*>("scanPatientName")->text().toStdString(), "Baraka Mwangi");
        // A cast to a reference throws when the dialog is of another type, so a wrong dialog fails
        // the test instead of being used as a form.
        dynamic_cast<DeskFormDialog&>(d).startSave();
    });
    EXPECT_TRUE(s->attach());
    EXPECT_EQ(open->captions.value(0).toStdString(), "Choose the scanned prescription");
    EXPECT_TRUE(open->offered.contains("tiff"));
    const Json row = *db().queryOne("SELECT * FROM rx_scans");
    // The chosen rows sit between two others, so a link shifted by one in either direction gives a
    // different id.
    EXPECT_EQ(asInt(row["rx_id"]), rx);
    EXPECT_EQ(asInt(row["party_id"]), baraka);
    EXPECT_EQ(row["patient"], "Baraka Mwangi");
    settleScreen(s); // the list is read again on a worker
    EXPECT_TRUE(s->readOffUiThread());
    ASSERT_EQ(s->data().rows.size(), 1u);
    QApplication::processEvents();
    DeskCardList* tiles = s->list();
    ASSERT_EQ(tiles->count(), 1);
    EXPECT_TRUE(static_cast<bool>(tiles->card(0).picture)) << "an image that exists is previewed";
    s->grab(); // the tile painted: its preview decoded
    EXPECT_TRUE(tiles->showsPicture(0));

    // A cancelled file dialog stores nothing.
    EXPECT_FALSE(s->attach());
    // The only queued answer was used by the first attach(), so the second one got a cancelled
    // dialog and the count stays at one.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM rx_scans"), 1);
    // Deleting a child widget also takes it out of its parent, so the window does not delete the
    // screen a second time.
    delete s;
}

TEST_F(RxScansScreenTest, a_stored_path_leading_out_of_the_folder_is_never_opened) {
    // The row is inserted directly because attachScan() chooses the stored path itself. The .png
    // ending makes the path look like a picture, so only its location can be the reason for
    // refusing it.
    db().run("INSERT INTO rx_scans (business_id, patient, path, created_at) VALUES (?, '', '../../etc/passwd.png', '2026-03-10 09:00:00')",
             {biz});
    auto* s = shown();
    ASSERT_EQ(s->data().rows.size(), 1u);
    EXPECT_FALSE(s->open(s->data().rows[0]));
    // Returning false is not enough: no program may have been launched, and the user must be told
    // through an error message.
    EXPECT_TRUE(launched.empty());
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    DeskCardList* tiles = s->list();
    ASSERT_EQ(tiles->count(), 1);
    EXPECT_FALSE(static_cast<bool>(tiles->card(0).picture));
    s->grab();
    EXPECT_FALSE(tiles->showsPicture(0)) << "no preview of a path leading out";
    delete s;
}

// The scans are tiles painted by one card list, not widgets: each with its
// patient (or "Unknown patient"), its Rx number and day, its note; the
// keyboard reaches them, moves across and down the rows of tiles, and Enter
// opens the current one as a click does. A reload keeps the preview made.
TEST_F(RxScansScreenTest, the_scans_are_painted_tiles_the_keyboard_opens) {
    const QString data = OfflineDb::dataDir();
    const QString png = picture("a.png");
    db().run("INSERT INTO prescriptions (business_id, rx_no, patient_name, rx_date) VALUES (?, 'RX-9', 'Amina', '2026-03-01')",
             {biz});
    const int64_t rx = db().lastInsertId();
    // The first scan has no patient and the last is the only one linked to a prescription. Listed
    // newest first, card k shows scan 6 - k, so the linked scan is card 0 and the nameless one
    // card 6.
    for (int i = 0; i < 7; ++i)
        attachScan(db(), data, biz, 1, QStringLiteral("Otieno"),
                   {png, i == 6 ? Json(rx) : Json(), Json(), i == 0 ? QString() : QStringLiteral("Patient %1").arg(i),
                    QStringLiteral("Note %1").arg(i)});
    auto* s = shown(QSize(1100, 760));
    DeskCardList* tiles = s->list();
    ASSERT_EQ(tiles->count(), 7);
    EXPECT_TRUE(s->findChildren<QFrame*>("scanTile").isEmpty()) << "no widget per scan";
    EXPECT_EQ(tiles->card(0).title, "Patient 6") << "newest first";
    EXPECT_TRUE(tiles->card(0).detail.startsWith("RX-9 \u00B7 ")) << tiles->card(0).detail.toStdString();
    EXPECT_EQ(tiles->card(0).note, "Note 6");
    EXPECT_EQ(tiles->card(6).title, "Unknown patient");
    EXPECT_FALSE(tiles->card(6).detail.contains("RX")) << "not linked";
    // The number of tiles in a row follows from the width, so the key checks below are written in
    // terms of across instead of a fixed number.
    const int across = tiles->across();
    ASSERT_GT(across, 1) << "tiles side by side at this width";
    EXPECT_LE(tiles->cardRect(0).width(), 260);
    EXPECT_EQ(tiles->cardRect(1).top(), tiles->cardRect(0).top());

    tiles->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(tiles->currentCard(), 0);
    QTest::keyClick(tiles, Qt::Key_Right);
    EXPECT_EQ(tiles->currentCard(), 1);
    // With four tiles across, the keys go 0, 1, 5, 4 and back to 0. Down needs a tile at 1 +
    // across, so with seven scans across may be at most 5; a wider screen here would need more
    // scans.
    QTest::keyClick(tiles, Qt::Key_Down);
    EXPECT_EQ(tiles->currentCard(), 1 + across);
    QTest::keyClick(tiles, Qt::Key_Left);
    EXPECT_EQ(tiles->currentCard(), across);
    QTest::keyClick(tiles, Qt::Key_Up);
    EXPECT_EQ(tiles->currentCard(), 0);
    // Cleared so that the count below covers the Enter key alone.
    launched.clear();
    QTest::keyClick(tiles, Qt::Key_Return);
    ASSERT_EQ(launched.size(), 1u) << "Enter opens the scan";
    // Only the file name is compared, because the launch may use a full path where the row holds a
    // relative one. Each copy has a name of its own, so the name is enough to tell which scan was
    // opened.
    const QString stored = QFileInfo(textOf(s->data().rows[0]["path"])).fileName();
    EXPECT_TRUE(launched[0].arguments.join(' ').contains(stored)) << launched[0].arguments.join(' ').toStdString();

    // Painting is what makes the preview, so the tile is grabbed before the reload; otherwise
    // there would be no preview to keep.
    s->grab();
    EXPECT_TRUE(tiles->showsPicture(0));
    DeskState::instance().touch(); // a write elsewhere: the list is read again
    settleScreen(s);
    ASSERT_EQ(tiles->count(), 7);
    EXPECT_TRUE(tiles->showsPicture(0)) << "the preview made is kept for its scan";
    EXPECT_EQ(tiles->currentCard(), 0);
    delete s;
}

// The pictures are compared with nothing: the test passes when each one can be saved, and the
// layout is left to be judged by eye.
TEST_F(RxScansScreenTest, screenshots_in_both_palettes_with_long_names) {
    const QString data = OfflineDb::dataDir();
    const QString png = picture("a.png");
    const QString pdf = QDir(root()).filePath("b.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A PDF header and end marker with no pages, which is enough here because the file is attached
    // and never opened.
    f.write("%PDF-1.4\n%%EOF\n");
    f.close();
    // Odd scans are pictures and even ones PDFs, while 0, 3 and 6 have no patient, so both kinds
    // appear with and without a name. The 80 letters have no space, which leaves no word break to
    // wrap at.
    for (int i = 0; i < 7; ++i)
        attachScan(db(), data, biz, 1, QStringLiteral("Otieno"),
                   {i % 2 ? png : pdf, Json(), Json(), i % 3 ? QString(80, 'N') : QString(),
                    QStringLiteral("Kenyatta National Hospital, Dr Wanjiku Kamau, hypertension and type 2 diabetes follow up")});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // The palette is set and applied before the screens are built, so each screenshot shows a
        // screen created under its own theme.
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            // The screen gets the window size less 256 across and 122 down: 1180 by 720 leaves 924
            // by 598, and 1440 by 900 leaves 1184 by 778. The file name keeps the full window
            // size, as in rxscans-dark-1440x900.png.
            const QSize body(size.width() - 256, size.height() - 56 - 40 - 26);
            auto* s = shown(body);
            s->reload();
            QApplication::processEvents();
            settleScreen(s);
            const QString name = QStringLiteral("rxscans-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(s->grab().save(QDir(dir).filePath(name + ".png")));
            delete s;
        }
    }
}

} // namespace
} // namespace tillora::test
