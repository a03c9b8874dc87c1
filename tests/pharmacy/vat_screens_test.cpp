// The pharmacy profile page and the VAT summary as the owner uses them: the
// fields filled from what is stored, the save with its note and the warning
// on a PIN of the wrong shape; the month tiles, the steps between months, the
// disabled export of an empty month and the export's right. Screenshots in
// both palettes.
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/kit/ui.h"
#include "desk/session/manager_pin.h"
#include "pharmacy/pharmacy_profile_screen.h"
#include "pharmacy/vat_summary_screen.h"
#include "store/clock.h"
#include "support/shop_builders.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The tests run as the owner of a pharmacy with the clock fixed in the middle of March 2026, so
// the VAT summary opens on a known month. Each test builds its screen with shown() and deletes it
// at the end.
class VatScreens : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        setNow("2026-03-15 10:00:00");
        // The shop and its owner are made before the state and the permissions are loaded, so that
        // both have an account to read. A test that signs in someone else has to load the
        // permissions again.
        shop = ownerWithPharmacy(db());
        DeskState::instance().start();
        DeskPerms::instance().load();
    }
    template <class S> S* shown(QSize size = QSize(900, 700)) {
        auto* screen = new S(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        // A DeskScreen may still be reading when it is first shown, so the helper waits until it
        // has settled. For a screen of another kind the cast gives null and the wait is skipped.
        if (auto* read = qobject_cast<DeskScreen*>(screen)) settleScreen(read);
        return screen;
    }
    // Value and caption are joined so that one comparison covers both. That matters where the
    // caption carries the meaning, as with payable and credit.
    static QString figure(QWidget* s, const char* name) {
        auto* t = s->findChild<TlStat*>(QLatin1String(name));
        return t ? t->valueLabel()->text() + QStringLiteral(" | ") + t->captionLabel()->text() : QStringLiteral("none");
    }
    static DeskField* field(QWidget* s, const char* name) { return s->findChild<DeskField*>(QLatin1String(name)); }
    Pharmacy shop;
};

TEST_F(VatScreens, the_profile_saves_the_pin_in_capitals_and_fills_again_from_what_is_stored) {
    auto* screen = shown<PharmacyProfileScreen>();
    ASSERT_TRUE(field(screen, "profileKraPin"));
    field(screen, "profileKraPin")->setText(QStringLiteral("  p051234567x "));
    field(screen, "profileLicence")->setText(QStringLiteral("PPB/2026/123"));
    field(screen, "profileSuperintendent")->setText(QStringLiteral("Jane Wambui"));
    field(screen, "profileRegistration")->setText(QStringLiteral("P1234"));
    EXPECT_TRUE(screen->save());
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message().toStdString(), "Saved. These details now appear on your receipts.");
    // The shared state already holds the new PIN after the save, without a restart.
    EXPECT_EQ(DeskState::instance().business()["tax_no"], "P051234567X");
    delete screen;

    // The first screen is gone, so these fields can be filled from stored data alone. The PIN
    // comes back trimmed and in capitals, not as it was typed.
    auto* again = shown<PharmacyProfileScreen>();
    EXPECT_EQ(field(again, "profileKraPin")->text().toStdString(), "P051234567X");
    EXPECT_EQ(field(again, "profileLicence")->text().toStdString(), "PPB/2026/123");
    EXPECT_EQ(field(again, "profileSuperintendent")->text().toStdString(), "Jane Wambui");
    EXPECT_EQ(field(again, "profileRegistration")->text().toStdString(), "P1234");
    delete again;
}

TEST_F(VatScreens, a_pin_of_the_wrong_shape_asks_before_it_is_saved) {
    auto* screen = shown<PharmacyProfileScreen>();
    field(screen, "profileKraPin")->setText(QStringLiteral("12345"));
    QString asked;
    // The answer is set up before save() because the question opens inside that call. The window
    // title is kept so that the test can tell which question was asked.
    answerNext([&](QDialog& d) {
        asked = d.windowTitle();
        d.reject();
    });
    EXPECT_FALSE(screen->save());
    EXPECT_EQ(asked.toStdString(), "Check the KRA PIN");
    // Declining stops the whole save: the business still has a null PIN, not an empty text.
    EXPECT_EQ(db().scalar("SELECT tax_no FROM businesses WHERE id = ?", {shop.businessId}), Json());
    delete screen;
}

TEST_F(VatScreens, an_empty_month_shows_zero_payable_and_no_export) {
    auto* screen = shown<VatSummaryScreen>();
    EXPECT_EQ(screen->key().toStdString(), "2026-03");
    EXPECT_EQ(figure(screen, "vatSales").toStdString(), "KSh 0.00 | Sales");
    // With equal VAT on both sides the difference is 0, which is worded as payable and not as a
    // credit.
    EXPECT_EQ(figure(screen, "vatDifference").toStdString(), "KSh 0.00 | Estimated VAT payable");
    EXPECT_FALSE(screen->findChild<QToolButton*>("vatExport")->isEnabled());
    delete screen;
}

TEST_F(VatScreens, more_input_vat_shows_a_credit_and_the_months_step_over_the_year) {
    const int64_t product = addProduct("Paracetamol 500mg", {{"B1", 100, "2028-01-01", 5, 10}});
    const int64_t sale = addSale({{product, "B1", 2, 10}}, shop.cash, 20, 0, "2026-01-10T09:00:00");
    // The sale carries 2 of VAT and the purchase further down 7, so January has more input than
    // output VAT: 2 - 7 = -5.
    db().run("UPDATE sales SET tax_amount = 2 WHERE id = ?", {sale});
    const int64_t purchase =
        addPurchase(addParty("Dawa Ltd", "Supplier"), {{product, "B1", 10, 5}}, shop.cash, 50, "2026-01-05T09:00:00");
    db().run("UPDATE purchases SET tax_amount = 7 WHERE id = ?", {purchase});

    auto* screen = shown<VatSummaryScreen>();
    // Two steps are taken before waiting, from March to January. The figures checked afterwards
    // must be January's, whatever became of the read for February.
    screen->findChild<QToolButton*>("vatPrevious")->click();
    screen->findChild<QToolButton*>("vatPrevious")->click();
    settleScreen(screen);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_EQ(screen->key().toStdString(), "2026-01");
    EXPECT_EQ(screen->findChild<QLabel*>("vatMonth")->text().toStdString(), "January 2026");
    EXPECT_EQ(figure(screen, "vatOutput").toStdString(), "KSh 2.00 | Output VAT");
    // The minus sign is not shown. The caption turns to credit and the tile gives the plain amount
    // of 5.
    EXPECT_EQ(figure(screen, "vatDifference").toStdString(), "KSh 5.00 | Estimated VAT credit");
    ASSERT_TRUE(screen->findChild<QToolButton*>("vatExport")->isEnabled());

    // The answer has to be waiting before the export asks for a place. The chosen name differs
    // from the proposed one, which is still made from the month on show.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, QDir(root()).filePath(QStringLiteral("register.xlsx"))});
    const auto saved = screen->exportRegister();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(*saved));
    ASSERT_FALSE(saveDialog->asked.empty());
    EXPECT_TRUE(saveDialog->asked.back().proposed.endsWith(QStringLiteral("Sales_Register_2026-01.xlsx")));

    // A third step back goes from January into the year before.
    screen->shift(-1);
    settleScreen(screen);
    EXPECT_EQ(screen->findChild<QLabel*>("vatMonth")->text().toStdString(), "December 2025");
    delete screen;
}

// The register names the month's customers: staff without the right
// "export" get it only with a manager's PIN, asked before anything is written.
TEST_F(VatScreens, the_sales_register_needs_the_export_right_or_a_managers_pin) {
    const int64_t product = addProduct("Paracetamol 500mg", {{"B1", 100, "2028-01-01", 5, 10}});
    addSale({{product, "B1", 2, 10}}, shop.cash, 20, addParty("Amina Otieno"), "2026-03-10T09:00:00");
    // The PIN belongs to the owner, while the export is tried from a staff account that lacks the
    // right.
    ManagerPin::setPin(db(), shop.owner.id, QStringLiteral("4321"));
    signInAndStart(user(shop.businessId, "Wanjiru", "staff"));
    DeskPerms::instance().load();
    auto* screen = shown<VatSummaryScreen>();
    // The button stays enabled for staff, because the right is checked when the export is asked
    // for. Disabling it would leave no way to a manager's approval.
    ASSERT_TRUE(screen->findChild<QToolButton*>("vatExport")->isEnabled());

    // No answer is waiting for the PIN question, so the approval fails and the export ends before
    // a place to save is asked for.
    screen->findChild<QToolButton*>("vatExport")->click();
    EXPECT_TRUE(saveDialog->asked.empty()) << "refused: no save dialog";
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message().toStdString(), "Your account is not allowed to export. Ask the owner.");
    ASSERT_EQ(dialogs->asked.size(), 1u);
    // The question names both the action and the file, so the manager sees what is being approved.
    EXPECT_EQ(dialogs->asked[0].text.toStdString(),
              "Export lists to Excel is not allowed for your account. Sales_Register_2026-03.xlsx");
    EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath("Sales_Register_2026-03.xlsx"))) << "nothing written";

    // The second try has a PIN ready as well as a place to save. The export is called directly
    // this time, since a click would not hand back the saved path.
    dialogs->answers.push_back({QStringLiteral("4321")});
    const QString target = QDir(root()).filePath(QStringLiteral("march.xlsx"));
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, target});
    const auto saved = screen->exportRegister();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(target));
    // Exactly one approval is in the log, so the refused try left none. The approver's name is
    // matched by the wildcard.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved' AND detail LIKE ?",
                         {"Export lists to Excel (Sales_Register_2026-03.xlsx) for Wanjiru, approved by %"}),
              1);
    delete screen;
}

TEST_F(VatScreens, screenshots_in_both_palettes_with_long_names) {
    const int64_t product = addProduct(std::string(80, 'A'), {{"B1", 1000000, "2028-01-01", 5, 10}});
    for (int i = 0; i < 5; ++i) {
        // Five sales of 100000 units at 10 make 5,000,000 in sales and 689,655.15 in VAT, which
        // fills the tiles with long figures. They take half of the stock added above.
        const int64_t id = addSale({{product, "B1", 100000, 10}}, shop.cash, 1000000, 0, "2026-03-10T09:00:00");
        db().run("UPDATE sales SET tax_amount = 137931.03 WHERE id = ?", {id});
    }
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            const QSize body(size.width() - 256, size.height() - 56 - 40 - 26);
            const QString tail = QStringLiteral("%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            // shown() has waited for the figures by the time it returns, so the picture holds them
            // and not a page that is still reading.
            QWidget* vat = shown<VatSummaryScreen>(body);
            EXPECT_TRUE(vat->grab().save(QDir(dir).filePath(QStringLiteral("vat-") + tail + ".png")));
            delete vat;
            auto* profile = shown<PharmacyProfileScreen>(body);
            // The long name is typed into the field and not saved, so the next pass starts again
            // from the stored profile.
            field(profile, "profileSuperintendent")->setText(QString(80, 'W'));
            EXPECT_TRUE(profile->grab().save(QDir(dir).filePath(QStringLiteral("profile-") + tail + ".png")));
            delete profile;
        }
    }
}

} // namespace
} // namespace tillora::test
