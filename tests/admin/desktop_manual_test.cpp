// The desktop manual: its 17 chapters, every screen and key it names taken
// from the module table, and reading it chapter by chapter.
#include "admin/desktop_manual.h"
#include "admin/desktop_manual_screen.h"
#include "app/modules.h"
#include "desk/kit/kit_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Joins the paragraphs of one chapter, or of all chapters when only is negative. Each chapter ends
// with a newline, so the last word of one and the first word of the next never run together into a
// false match. Titles are left out: a search in the result sees body text alone. An index past the
// last chapter gives an empty string.
QString allText(const std::vector<ManualChapter>& chapters, int only = -1) {
    QString all;
    for (int i = 0; i < static_cast<int>(chapters.size()); ++i)
        if (only < 0 || i == only) all += chapters[static_cast<size_t>(i)].paragraphs.join(QLatin1Char('\n')) + '\n';
    return all;
}

TEST(DesktopManual, holds_the_17_chapters_in_order) {
    const QStringList titles = {"Getting started",
                                "Selling at the till",
                                "Medicines, batches and prices",
                                "Receiving stock",
                                "Customers, patients and debts",
                                "Pharmacy registers and tools",
                                "Reports and closing the day",
                                "Staff and security",
                                "Backups",
                                "Keyboard shortcuts",
                                "Staff roles and manager PIN",
                                "Promotions, drawer, display and touch",
                                "Stock card, reorders and expired stock",
                                "Prescriptions, labels and alerts",
                                "Online services",
                                "Prices, levels and prescriptions",
                                "Help and support"};
    const auto chapters = desktopManual(deskModules());
    // Ends the test on a mismatch, because the loop below reads titles by chapter position and
    // would run past the list if there were more chapters than titles.
    ASSERT_EQ(chapters.size(), static_cast<size_t>(titles.size()));
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(chapters[i].title, titles[static_cast<qsizetype>(i)]);
        EXPECT_FALSE(chapters[i].paragraphs.isEmpty()) << i;
        // Trimmed first, so a paragraph of nothing but spaces counts as empty too. The streamed i
        // tells which chapter failed.
        for (const QString& p : chapters[i].paragraphs) EXPECT_FALSE(p.trimmed().isEmpty()) << i;
    }
    EXPECT_EQ(chapters.front().icon, DeskIcon::flag);
    EXPECT_EQ(chapters[1].icon, DeskIcon::till);
}

// The guide names screens and their keys only through the module table, so it
// can never send a reader to a screen or a key that is not there.
TEST(DesktopManual, names_only_screens_and_keys_the_module_table_has) {
    QStringList unresolved;
    const auto chapters = desktopManual(deskModules(), &unresolved);
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(", ").toStdString();

    // What is written by hand (references taken out) spells no screen title
    // and no function key; the till's own keys (hold, complete) are not
    // screens of the table.
    static const QRegularExpression reference(QStringLiteral("\\{(screen|key):[a-z]+\\}"));
    // This is the text before its references are resolved. In the resolved text the titles and
    // keys are present by design, so the checks below would fail on every proper reference.
    QString written = allText(desktopManualSource());
    // Each reference becomes a # and not nothing, so the words on both sides stay apart: "Press
    // {key:pos} to sell" turns into "Press # to sell". The # is no word character, so the word
    // boundaries in the patterns below still hold beside it.
    written.replace(reference, QStringLiteral("#"));
    for (const DeskModule& m : deskModules()) {
        // The title is escaped because it may hold characters that mean something in a pattern.
        // The end is checked with a lookahead and not with \b, since \b after a title that ends in
        // a sign would demand a letter right behind it. The match is case-sensitive, so the same
        // word in small letters is allowed.
        const QRegularExpression title(QStringLiteral("\\b") + QRegularExpression::escape(m.title) +
                                       QStringLiteral("(?![\\w])"));
        EXPECT_FALSE(title.match(written).hasMatch()) << "spelled out: " << m.title.toStdString();
    }
    static const QRegularExpression functionKey(QStringLiteral("\\bF(\\d+)\\b"));
    for (auto it = functionKey.globalMatch(written); it.hasNext();) {
        // The whole match is taken, "F10" and not just "10". The pattern takes all digits up to a
        // word boundary, so F10 is never read as F1 followed by a zero.
        const QString key = it.next().captured(0);
        EXPECT_TRUE(key == "F8" || key == "F10") << "a key written by hand: " << key.toStdString();
    }

    // Every module key appears in the shortcuts chapter with what it opens.
    const QString shortcuts = allText(chapters, 9);
    // Chapters count from 0, so index 9 is the tenth, "Keyboard shortcuts". Modules without a
    // shortcut are passed over.
    for (const DeskModule& m : deskModules())
        if (m.shortcut) {
            // The space after the label keeps a short key from being satisfied by a longer one:
            // "F1 " is not found in "F10 ".
            EXPECT_NE(shortcuts.indexOf(m.keyLabel() + ' '), -1) << m.id.toStdString();
        }
    // The check above lets no function key but F8 and F10 be written by hand, so finding F3 here
    // shows that a key reference was replaced by the table's own label.
    EXPECT_NE(allText(chapters, 2).indexOf("Medicines & Stock (F3)"), -1);
    EXPECT_NE(allText(chapters, 16).indexOf("Quorvel"), -1);
}

TEST(DesktopManual, a_reference_the_table_lacks_is_reported) {
    std::vector<DeskModule> without;
    // Every module but pos is kept. The full table leaves nothing unresolved, as the test before
    // this one checks, so the two reports expected below come from this one gap.
    for (const DeskModule& m : deskModules())
        if (m.id != "pos") without.push_back(m);
    QStringList unresolved;
    desktopManual(without, &unresolved);
    // References are reported in full, with kind and braces, so a missing module gives one entry
    // for its key and another for its title.
    EXPECT_TRUE(unresolved.contains("{key:pos}"));
    EXPECT_TRUE(unresolved.contains("{screen:pos}"));
}

class DesktopManualScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        signIn("staff");
    }
    // The screen has two owners, the returned pointer and its parent window. The pointer is a
    // local of the test and goes first, which takes the screen out of the window's children; if
    // the window went first, the screen would be deleted twice.
    std::unique_ptr<DesktopManualScreen> shown() {
        auto screen = std::make_unique<DesktopManualScreen>(deskModules(), window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // A missing button gives an empty string, so the comparison in the test fails with a readable
    // message instead of a crash.
    static QString buttonText(QWidget& in, const char* name) {
        auto* b = in.findChild<QPushButton*>(QLatin1String(name));
        return b ? b->text() : QString();
    }
};

TEST_F(DesktopManualScreenTest, back_and_next_step_through_the_chapters) {
    auto screen = shown();
    EXPECT_EQ(screen->current(), 0);
    EXPECT_EQ(screen->findChild<QLabel*>("manualTitle")->text(), "Getting started");
    // The first chapter has no Back button at all, not a disabled one. The last chapter likewise
    // has no Next.
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualBack"));
    EXPECT_EQ(buttonText(*screen, "manualNext"), "Selling at the till");
    EXPECT_EQ(screen->findChildren<QLabel*>("manualParagraph").size(), screen->chapters()[0].paragraphs.size());

    screen->findChild<QPushButton*>("manualNext")->click();
    QApplication::processEvents();
    EXPECT_EQ(screen->current(), 1);
    EXPECT_EQ(buttonText(*screen, "manualBack"), "Getting started");
    EXPECT_EQ(buttonText(*screen, "manualNext"), "Medicines, batches and prices");
    // The chapter rows mark the open one through a dynamic property, so exactly the row just
    // opened must have it and the row just left must have lost it.
    EXPECT_TRUE(screen->findChild<QPushButton*>("manualChapter_1")->property("open").toBool());
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualChapter_0")->property("open").toBool());

    screen->findChild<QPushButton*>("manualChapter_16")->click();
    QApplication::processEvents();
    EXPECT_EQ(screen->current(), 16);
    EXPECT_EQ(buttonText(*screen, "manualBack"), "Prices, levels and prescriptions");
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualNext"));

    // The open chapter's own row changes nothing: the page is not drawn again.
    QLabel* title = screen->findChild<QLabel*>("manualTitle");
    screen->findChild<QPushButton*>("manualChapter_16")->click();
    QApplication::processEvents();
    EXPECT_EQ(screen->current(), 16);
    // Compares the label object, not its text: the same pointer shows that the page was left
    // standing.
    EXPECT_EQ(screen->findChild<QLabel*>("manualTitle"), title);

    screen->findChild<QPushButton*>("manualBack")->click();
    QApplication::processEvents();
    EXPECT_EQ(screen->current(), 15);
    // Both sides of the range are tried, far past the last index 16 and just below the first.
    // Either call is ignored and leaves chapter 15 open.
    screen->open(99);
    screen->open(-1);
    EXPECT_EQ(screen->current(), 15);
}

// The page is kept while chapters open; a new palette makes it again, in its
// colours and on the chapter that was open.
TEST_F(DesktopManualScreenTest, a_theme_change_draws_the_page_again_on_the_open_chapter) {
    auto screen = shown();
    // A chapter other than the first, so that a page made again on its starting chapter would be
    // noticed.
    screen->open(3);
    QApplication::processEvents();
    const QString title = screen->findChild<QLabel*>("manualTitle")->text();
    const QColor ink = screen->findChild<QLabel*>("manualTitle")->palette().color(QPalette::WindowText);
    const bool dark = deskDark();
    state().setDark(!dark);
    QApplication::processEvents();
    EXPECT_EQ(screen->current(), 3);
    EXPECT_EQ(screen->findChild<QLabel*>("manualTitle")->text(), title);
    EXPECT_NE(screen->findChild<QLabel*>("manualTitle")->palette().color(QPalette::WindowText), ink);
    EXPECT_TRUE(screen->findChild<QPushButton*>("manualChapter_3")->property("open").toBool());
    EXPECT_FALSE(screen->findChild<QPushButton*>("manualChapter_0")->property("open").toBool());
    // One row by this name means the old rows are gone and not left beside the new ones.
    EXPECT_EQ(screen->findChildren<QPushButton*>("manualChapter_3").size(), 1);
    state().setDark(dark);
    QApplication::processEvents();
}

TEST_F(DesktopManualScreenTest, screenshots_in_both_palettes) {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        state().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            auto screen = shown();
            // Replaces the size that shown() gave. A window of 1180x720 leaves 924x598 for the
            // screen, and one of 1440x900 leaves 1184x778.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            screen->open(1);
            QApplication::processEvents();
            // The file name holds the window size, not the smaller size of the picture, for
            // example manual-dark-1440x900.png. Saving returns false when the file cannot be
            // written, which fails the test.
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(
                QStringLiteral("manual-%1-%2x%3.png").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height()))));
        }
    }
    state().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
