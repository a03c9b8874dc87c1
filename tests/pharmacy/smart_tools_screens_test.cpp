// The Interaction Check and the Dose Calculator as the pharmacist uses them:
// chips, the empty block, alerts from a customer's current medicines, the
// toast for a customer without any; the dose lines as fields change.
// Screenshots in both palettes.
#include "desk/state.h"
#include "desk/kit/chips.h"
#include "desk/kit/theme.h"
#include "desk/kit/fields.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/ui.h"
#include "pharmacy/smart_tools_screens.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The tests share one sign-in: KitTest makes the window and the database, and biz keeps the
// business that signIn() returns, so rows inserted by hand belong to the business the screens
// read. What a screen shows is then read by object name through visible() and text().
class SmartToolsScreens : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    // The window is shown before the screen because a child counts as visible in Qt only when its
    // parents are visible too. Each test deletes the screen it gets here, so it is gone before the
    // window that is its parent.
    template <class S> S* shown(QSize size = QSize(900, 700)) {
        auto* screen = new S(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // Counts what is on show and not what exists: a block that is built but hidden gives 0. With
    // QWidget as W the name alone decides, whatever the widget's class.
    template <class W> static int visible(QWidget* s, const char* name) {
        QApplication::processEvents();
        int n = 0;
        for (W* w : s->findChildren<W*>(QLatin1String(name)))
            if (w->isVisible()) ++n;
        return n;
    }
    // Gives the first visible label of that name. With no such label the answer is "none", so a
    // missing line fails as a readable comparison and not as a null pointer.
    static QString text(QWidget* s, const char* name) {
        QApplication::processEvents(); // new lines show once the queue runs
        for (QLabel* l : s->findChildren<QLabel*>(QLatin1String(name)))
            if (l->isVisible()) return l->text();
        return QStringLiteral("none");
    }
    int64_t biz = 0;
};

TEST_F(SmartToolsScreens, one_entry_shows_the_empty_block_and_spaces_add_nothing) {
    auto* s = shown<InteractionCheckScreen>();
    auto* name = s->findChild<QLineEdit*>("interName");
    name->setText(QStringLiteral("   "));
    // The signal is called by name, which runs the same connected code as the Enter key without
    // needing keyboard focus.
    QMetaObject::invokeMethod(name, "returnPressed");
    EXPECT_TRUE(s->entries().empty());
    EXPECT_EQ(name->text().toStdString(), "");
    // One entry naming two interacting groups is still one entry.
    name->setText(QStringLiteral("warfarin with ibuprofen"));
    QMetaObject::invokeMethod(name, "returnPressed");
    // A finding needs two entries, so this one chip stands together with the empty block. The
    // groups named inside one entry are not compared with each other.
    EXPECT_EQ(visible<QWidget>(s, "interChip"), 1);
    EXPECT_EQ(visible<QWidget>(s, "interEmpty"), 1);
    EXPECT_EQ(visible<QWidget>(s, "interAlert"), 0);
    delete s;
}

TEST_F(SmartToolsScreens, a_customers_current_medicines_add_chips_and_the_alert) {
    db().run("INSERT INTO parties (business_id, name, type, current_meds) VALUES (?, 'Amina', 'Retailer', 'Warfarin 5mg; Ibuprofen 400')",
             {biz});
    // The id is read before the next insert, which would replace it.
    const int64_t amina = db().lastInsertId();
    db().run("INSERT INTO parties (business_id, name, type) VALUES (?, 'Baraka', 'Retailer')", {biz});
    const int64_t baraka = db().lastInsertId();
    auto* s = shown<InteractionCheckScreen>();
    s->addCustomer(baraka);
    // The assertion stops the test when no toast came, since the next lines use its pointer.
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message().toStdString(), "This customer has no current medicines saved.");
    EXPECT_FALSE(toast()->isError());
    EXPECT_TRUE(s->entries().empty());

    s->addCustomer(amina);
    EXPECT_EQ(visible<QWidget>(s, "interChip"), 2);
    EXPECT_EQ(visible<QWidget>(s, "interAlert"), 1);
    // The pair keeps the order and the full wording of the stored text, strengths included,
    // although the match itself rests on the medicine names.
    EXPECT_EQ(text(s, "interPair").toStdString(), "Warfarin 5mg  +  Ibuprofen 400");

    // Deleting a chip until one is left brings the block back.
    s->findChildren<QToolButton*>("interChipRemove").front()->click();
    EXPECT_EQ(visible<QWidget>(s, "interChip"), 1);
    EXPECT_EQ(visible<QWidget>(s, "interEmpty"), 1);
    // The count is two again, but nothing is found between vitamin C and the medicine that is
    // left, so the page says so with interNone.
    s->add(QStringLiteral("Vitamin C"));
    EXPECT_EQ(visible<QWidget>(s, "interNone"), 1);
    delete s;
}

// On a Swahili window a finding reads in Swahili (how grave, what can happen,
// what to do); the medicines keep the names they were entered with.
TEST_F(SmartToolsScreens, a_finding_reads_in_swahili_on_a_swahili_window) {
    // Both the app's locale and the window's are set before the screen is built, so its texts are
    // made in Swahili from the start.
    DeskState::instance().setLocale("sw");
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    auto* s = shown<InteractionCheckScreen>();
    s->add(QStringLiteral("Warfarin 5mg"));
    // The generic name in brackets is enough for a match with warfarin, while the pair line below
    // still shows the whole entry.
    s->add(QStringLiteral("Brufen (ibuprofen)"));
    ASSERT_EQ(visible<QWidget>(s, "interAlert"), 1);
    EXPECT_EQ(text(s, "interSeverity").toStdString(), "Hatari kubwa");
    EXPECT_EQ(text(s, "interPair").toStdString(), "Warfarin 5mg  +  Brufen (ibuprofen)");
    EXPECT_EQ(text(s, "interEffect").toStdString(), "Hatari kubwa zaidi ya kutokwa na damu nyingi.");
    EXPECT_EQ(text(s, "interAdvice").toStdString(), "Epuka ikiwezekana. Mpeleke kwa aliyeandika agizo.");
    delete s;
}

// A write elsewhere (the data tick) keeps the page and what is typed, with
// the chips and the finding; a theme change makes the page again in the new
// colours with the same entries.
TEST_F(SmartToolsScreens, the_interaction_page_survives_a_data_tick_and_follows_a_theme_change) {
    auto* s = shown<InteractionCheckScreen>();
    // Finds the page now on show, after the queue has run so that a replacement has taken its
    // place. The cast on the last return gives both returns one type, which a lambda without a
    // stated return type needs.
    const auto page = [s] {
        QApplication::processEvents();
        for (DeskPage* p : s->findChildren<DeskPage*>())
            if (p->isVisible()) return p;
        return static_cast<DeskPage*>(nullptr);
    };
    s->add(QStringLiteral("Warfarin 5mg"));
    s->add(QStringLiteral("Ibuprofen 400"));
    auto* name = s->findChild<QLineEdit*>("interName");
    // Half a name, not entered: it is in the field and not in the entries, so it shows whether
    // typing outlives the refresh.
    name->setText(QStringLiteral("Parace"));
    DeskPage* first = page();
    ASSERT_TRUE(first);
    // The light pass has to come first. It expects the very page held in first, and the dark pass
    // replaces that page.
    for (const bool dark : {false, true}) {
        if (dark) {
            DeskState::instance().setDark(true);
            applyDeskTheme(*qApp);
            EXPECT_NE(page(), first);
        } else {
            // The tick stands for a write made elsewhere. The page must be the same object
            // afterwards, not an equal one built again.
            DeskState::instance().touch();
            EXPECT_EQ(page(), first);
        }
        ASSERT_TRUE(page());
        // The field found before the loop is still used after the theme change, so a new page has
        // to take over the same line edit. Were it deleted and made again, this pointer would be
        // left hanging.
        EXPECT_TRUE(page()->isAncestorOf(name)) << dark;
        EXPECT_EQ(name->text(), QStringLiteral("Parace")) << dark;
        EXPECT_EQ(visible<QWidget>(s, "interChip"), 2) << dark;
        EXPECT_EQ(visible<QWidget>(s, "interAlert"), 1) << dark;
        EXPECT_EQ(visible<QWidget>(s, "interEmpty"), 0) << dark;
        EXPECT_EQ(visible<QWidget>(s, "toolNote"), 1) << dark;
        EXPECT_EQ(visible<QWidget>(s, "interFromStock"), 1) << dark;
    }
    // The palette lives in a shared instance and in the application, so it is put back for the
    // tests that follow.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
    delete s;
}

TEST_F(SmartToolsScreens, the_dose_lines_follow_the_fields) {
    auto* s = shown<DoseCalculatorScreen>();
    EXPECT_EQ(visible<QWidget>(s, "doseResult"), 0);
    // 20 kg at 15 mg per kg gives 300 mg. The doses per day are not touched, and the 900 mg below
    // shows that the form starts with three. Without a strength there is no amount line.
    s->findChild<DeskField*>("doseWeight")->setText(QStringLiteral("20"));
    s->findChild<DeskField*>("doseMgPerKg")->setText(QStringLiteral("15"));
    EXPECT_EQ(text(s, "doseMgLine").toStdString(), "300 mg per dose");
    EXPECT_EQ(text(s, "doseDayLine").toStdString(), "900 mg per day");
    EXPECT_EQ(visible<QLabel>(s, "doseAmountLine"), 0);
    // The form starts with 5 mL as the volume of the strength: 300 mg at 120 mg in 5 mL is 300 /
    // 120 * 5 = 12.5 mL, written with two decimals.
    s->findChild<DeskField*>("doseStrength")->setText(QStringLiteral("120"));
    EXPECT_EQ(text(s, "doseAmountLine").toStdString(), "12.50 mL per dose");
    // The limit lies below the 300 mg worked out from the weight, so the dose is cut to 250 mg and
    // the page says that it was capped.
    s->findChild<DeskField*>("doseMax")->setText(QStringLiteral("250"));
    EXPECT_EQ(text(s, "doseMgLine").toStdString(), "250 mg per dose");
    EXPECT_EQ(visible<QLabel>(s, "doseCapped"), 1);
    // For tablets the strength is that of one tablet, so the volume field goes away: 250 / 120 =
    // 2.083, shown as 2.08.
    s->findChild<DeskChips*>("doseForm")->choose(QStringLiteral("Tablets"));
    EXPECT_FALSE(s->findChild<DeskField*>("doseMl")->isVisible());
    EXPECT_EQ(text(s, "doseAmountLine").toStdString(), "2.08 tablets per dose");
    // The course is worked out from the unrounded dose: 250 / 120 * 3 * 5 = 31.25. From the 2.08
    // on show it would come to 31.20.
    s->findChild<DeskField*>("doseDays")->setText(QStringLiteral("5"));
    EXPECT_EQ(text(s, "doseCourseLine").toStdString(), "31.25 tablets for the whole course");
    delete s;
}

TEST_F(SmartToolsScreens, screenshots_in_both_palettes_with_long_names) {
    // The folder is found from the test program's own place and not from the working directory, so
    // the pictures land in the same spot however the test is started.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            // The screen gets less than the full size: 1180 by 720 leaves 924 by 598, and 1440 by
            // 900 leaves 1184 by 778.
            const QSize body(size.width() - 256, size.height() - 56 - 40 - 26);
            // Palette and size go into the name, as in light-1180x720, so that the four passes do
            // not overwrite each other's pictures.
            const QString tail = QStringLiteral("%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            auto* inter = shown<InteractionCheckScreen>(body);
            // Long runs without a space cannot wrap between words, which puts the chips and the
            // pair line under strain in the picture.
            inter->add(QStringLiteral("Warfarin sodium 5mg tablets ") + QString(52, 'W'));
            inter->add(QStringLiteral("Ibuprofen 400mg ") + QString(64, 'I'));
            inter->add(QStringLiteral("Clarithromycin 500mg"));
            inter->add(QStringLiteral("Simvastatin 40mg"));
            QApplication::processEvents();
            // The test checks that the picture could be written. How it looks is left to whoever
            // opens it.
            EXPECT_TRUE(inter->grab().save(QDir(dir).filePath(QStringLiteral("interactions-") + tail + ".png")));
            delete inter;
            auto* dose = shown<DoseCalculatorScreen>(body);
            dose->findChild<DeskField*>("doseWeight")->setText(QStringLiteral("20"));
            dose->findChild<DeskField*>("doseMgPerKg")->setText(QStringLiteral("15"));
            dose->findChild<DeskField*>("doseStrength")->setText(QStringLiteral("120"));
            // 20 * 15 = 300 mg is above this limit, so the picture also holds the line for a
            // capped dose.
            dose->findChild<DeskField*>("doseMax")->setText(QStringLiteral("250"));
            dose->findChild<DeskField*>("doseDays")->setText(QStringLiteral("7"));
            QApplication::processEvents();
            EXPECT_TRUE(dose->grab().save(QDir(dir).filePath(QStringLiteral("dose-") + tail + ".png")));
            delete dose;
        }
    }
}

} // namespace
} // namespace tillora::test
