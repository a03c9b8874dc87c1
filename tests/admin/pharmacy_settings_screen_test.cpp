// Pharmacy Settings through a change of palette: its details and printing
// forms live as long as the page, so they must follow the theme themselves.
#include "admin/pharmacy_settings_screen.h"
#include "desk/kit/fields.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/shell/contrast_check.h"
#include "platform/printer_list.h"
#include "store/api.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {
namespace {

class SettingsThemeTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // This machine lists no printer, whatever the system has.
        PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>(); });
        signIn();
        Api::post("payment-types", Json{{"name", "Cash"}});
    }
    void TearDown() override {
        screen.reset();
        DeskState::instance().setDark(false);
        applyDeskTheme(*qApp);
        PrinterList::setReaderForTests({});
        KitTest::TearDown();
    }
    void setDark(bool dark) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        QApplication::processEvents();
    }
    PharmacySettingsScreen* open() {
        screen = std::make_unique<PharmacySettingsScreen>();
        screen->setParent(window.get());
        screen->resize(1180 - 256, 720 - 122);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen.get());
        while (screen->listingPrinters()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        return screen.get();
    }
    std::unique_ptr<PharmacySettingsScreen> screen;
};

// After a live theme switch the forms' own texts ("58 mm roll", "A4 page",
// the switch captions, the field labels) wear the new palette's colours, and
// every text of the page reads clearly on what is drawn behind it.
TEST_F(SettingsThemeTest, a_theme_switch_recolours_the_kept_forms) {
    const QStringList switchCaptions = {QStringLiteral("Print the receipt automatically after every sale"),
                                        QStringLiteral("Show \"Tillora \u00b7 Powered by Quorvel\" at the bottom")};
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        setDark(!dark);
        PharmacySettingsScreen* page = open();
        setDark(dark);
        const DeskColors& c = deskColors();
        for (const QString& caption : switchCaptions) {
            const QLabel* label = nullptr;
            for (const QLabel* l : page->findChildren<QLabel*>())
                if (l->text() == caption) label = l;
            ASSERT_TRUE(label) << caption.toStdString();
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.ink) << caption.toStdString();
        }
        auto* paper = page->findChild<DeskSegmented*>(QStringLiteral("settingsPaper"));
        ASSERT_TRUE(paper);
        for (const int i : {1, 2})
            EXPECT_TRUE(paper->segment(i)->styleSheet().contains(QStringLiteral("color: ") + css(c.ink)))
                << paper->segment(i)->text().toStdString();
        const QLabel* nameLabel =
            page->findChild<DeskField*>(QStringLiteral("settingsName"))->findChild<QLabel*>(QStringLiteral("fieldLabel"));
        EXPECT_EQ(nameLabel->palette().color(QPalette::WindowText), c.muted);
        QStringList faint;
        for (const LowContrast& low : lowContrastTexts(window.get(), window->grab().toImage()))
            if (page->isAncestorOf(low.widget)) {
                const auto* label = qobject_cast<const QLabel*>(low.widget);
                faint << QStringLiteral("%1 '%2' (%3)")
                             .arg(low.widget->objectName(), label ? label->text() : QString())
                             .arg(low.contrast.ratio);
            }
        EXPECT_TRUE(faint.isEmpty()) << faint.join(", ").toStdString();
    }
}

} // namespace
} // namespace tillora::test
