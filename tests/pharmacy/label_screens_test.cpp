// The Dosage Labels and Dispensing Label screens: the print button waits for
// a medicine, the preview follows the form, warnings keep the order they
// were chosen in, the printed PDF carries the form, a blank medicine and a
// print that fails show red toasts. Screenshots in both palettes.
#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/ui.h"
#include "desk/print/print_support.h"
#include "pharmacy/label_screens.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class LabelScreens : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        pdfPath = QDir(root()).filePath(QStringLiteral("label.pdf"));
        auto d = std::make_unique<PdfPrintDialog>(pdfPath);
        dialog = d.get();
        DeskPrintDialog::set(std::move(d));
    }
    void TearDown() override {
        DeskPrintDialog::set(nullptr);
        KitTest::TearDown();
    }
    template <class S> S* shown(QSize size = QSize(1100, 760)) {
        auto* screen = new S(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    QString printed() const {
        QFile f(pdfPath);
        return f.open(QIODevice::ReadOnly) ? pdfText(f.readAll()).simplified() : QString();
    }
    static QStringList preview(QWidget* s) {
        QApplication::processEvents();
        QStringList out;
        for (ElidedLabel* l : s->findChildren<ElidedLabel*>("previewLine"))
            if (l->isVisible()) out << l->text();
        return out;
    }
    QString pdfPath;
    PdfPrintDialog* dialog = nullptr;
};

TEST_F(LabelScreens, the_dosage_label_waits_for_a_medicine_and_prints_the_preview) {
    if (!havePdfToText()) GTEST_SKIP() << "poppler-utils is not installed";
    auto* s = shown<DosageLabelScreen>();
    auto* print = s->findChild<QPushButton*>("doseLabelPrint");
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(preview(s).contains(QStringLiteral("Choose a medicine")));
    EXPECT_TRUE(preview(s).contains(QStringLiteral("\u2022 Keep out of reach of children.")));
    s->choose(Json{{"id", 1}, {"productName", "Amoxicillin 500mg"}});
    EXPECT_TRUE(print->isEnabled());
    s->findChild<DeskField*>("doseLabelDose")->setText(QStringLiteral("2"));
    EXPECT_TRUE(preview(s).contains(QStringLiteral("Take 2 tablets three times a day after food for 5 days.")));

    // A warning cleared and chosen again moves to the end.
    s->setWarning(QStringLiteral("shake"), true);
    s->setWarning(QStringLiteral("children"), false);
    s->setWarning(QStringLiteral("children"), true);
    EXPECT_EQ(s->input().warnings, (QStringList{"shake", "children"}));

    print->click();
    EXPECT_EQ(dialog->asked, 1);
    const QString text = printed();
    EXPECT_TRUE(text.contains(QStringLiteral("Tumia vidonge 2 mara tatu kwa siku baada ya chakula, kwa siku 5."))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Shake well")), text.indexOf(QStringLiteral("Keep out of reach")));

    auto* language = s->findChild<QComboBox*>("doseLabelLanguage");
    language->setCurrentIndex(language->findData(QStringLiteral("en")));
    for (const QString& line : preview(s)) EXPECT_FALSE(line.startsWith(QStringLiteral("Tumia"))) << line.toStdString();
    delete s;
}

// A write elsewhere (the data tick) only brings the preview up to date: the
// page and what is typed stay. A theme change makes the page again in the
// new colours, the form moved into it as typed.
TEST_F(LabelScreens, the_dosage_page_survives_a_data_tick_and_follows_a_theme_change) {
    auto* s = shown<DosageLabelScreen>();
    const auto page = [s] {
        QApplication::processEvents();
        for (DeskPage* p : s->findChildren<DeskPage*>())
            if (p->isVisible()) return p;
        return static_cast<DeskPage*>(nullptr);
    };
    DeskPage* first = page();
    ASSERT_TRUE(first);
    s->choose(Json{{"id", 1}, {"productName", "Amoxicillin 500mg"}});
    s->findChild<DeskField*>("doseLabelPatient")->setText(QStringLiteral("Amina"));
    const QStringList before = preview(s);
    ASSERT_TRUE(before.contains(QStringLiteral("For: Amina")));

    DeskState::instance().touch();
    EXPECT_EQ(page(), first);
    EXPECT_EQ(preview(s), before);
    EXPECT_TRUE(s->findChild<QPushButton*>("doseLabelPrint")->isEnabled());

    DeskState::instance().setDark(true);
    applyDeskTheme(*qApp);
    DeskPage* dark = page();
    ASSERT_TRUE(dark);
    EXPECT_NE(dark, first);
    EXPECT_TRUE(dark->isAncestorOf(s->findChild<DeskField*>("doseLabelPatient")));
    EXPECT_EQ(s->findChild<DeskField*>("doseLabelPatient")->text(), QStringLiteral("Amina"));
    EXPECT_EQ(preview(s), before);
    QFrame* box = nullptr;
    for (QFrame* f : s->findChildren<QFrame*>("doseLabelPreview"))
        if (f->isVisible()) box = f;
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->styleSheet().contains(css(deskColorsFor(true).surface))) << box->styleSheet().toStdString();
    EXPECT_TRUE(dark->findChild<QPushButton*>("doseLabelPrint")->isEnabled());
    // The form's own heading takes the new palette's text colour too.
    EXPECT_EQ(s->findChild<QLabel*>("doseLabelWarningsTitle")->palette().color(QPalette::WindowText),
              deskColorsFor(true).ink);
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
    delete s;
}

TEST_F(LabelScreens, a_blank_medicine_or_a_failed_print_shows_a_red_toast) {
    auto* s = shown<DispensingLabelScreen>();
    s->findChild<DeskField*>("labelMedicine")->setText(QStringLiteral("   "));
    s->findChild<QPushButton*>("labelPrint")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message().toStdString(), "Enter the medicine name.");
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(dialog->asked, 0);

    // A printer that cannot take the job (here a file in no folder).
    dialog->file = QDir(root()).filePath(QStringLiteral("no/such/folder/label.pdf"));
    s->findChild<DeskField*>("labelMedicine")->setText(QStringLiteral("Amoxicillin 250mg/5ml"));
    s->findChild<QPushButton*>("labelPrint")->click();
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_TRUE(toast()->message().contains(QStringLiteral("could not be printed"))) << toast()->message().toStdString();
    delete s;
}

TEST_F(LabelScreens, the_dispensing_label_prints_the_form) {
    if (!havePdfToText()) GTEST_SKIP() << "poppler-utils is not installed";
    setNow("2026-12-13 10:00:00");
    auto* s = shown<DispensingLabelScreen>();
    s->findChild<DeskField*>("labelMedicine")->setText(QStringLiteral("Amoxicillin 250mg/5ml"));
    s->findChild<DeskField*>("labelQuantity")->setText(QStringLiteral("15"));
    s->findChild<QComboBox*>("labelDose")->setCurrentText(QStringLiteral("5 ml"));
    // A write elsewhere keeps the page as it is; a theme change moves the
    // form as typed into a page in the new colours.
    const auto page = [s] {
        QApplication::processEvents();
        for (DeskPage* p : s->findChildren<DeskPage*>())
            if (p->isVisible()) return p;
        return static_cast<DeskPage*>(nullptr);
    };
    DeskPage* first = page();
    ASSERT_TRUE(first);
    DeskState::instance().touch();
    EXPECT_EQ(page(), first);
    DeskState::instance().setDark(true);
    applyDeskTheme(*qApp);
    ASSERT_TRUE(page());
    EXPECT_NE(page(), first);
    EXPECT_TRUE(page()->isAncestorOf(s->findChild<QPushButton*>("labelPrint")));
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
    s->findChild<QPushButton*>("labelPrint")->click();
    const QString text = printed();
    EXPECT_TRUE(text.contains(QStringLiteral("Amoxicillin 250mg/5ml x15"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5 ml, 3 times a day")));
    EXPECT_TRUE(text.contains(QStringLiteral("Date: 13/12/2026")));
    delete s;
}

// In Swahili the forms read in Swahili; what is printed stays the label's
// own text: the dispensing label's options as they read in English, the
// dosage label's vocabulary by its keys, its sentences in the chosen language.
TEST_F(LabelScreens, swahili_forms_print_the_labels_own_text) {
    state().setLocale(QStringLiteral("sw"));
    auto* label = shown<DispensingLabelScreen>();
    auto* frequency = label->findChild<QComboBox*>("labelFrequency");
    auto* advice = label->findChild<QComboBox*>("labelAdvice");
    EXPECT_EQ(frequency->count(), 8);
    EXPECT_EQ(frequency->currentText(), "Mara 3 kwa siku");
    EXPECT_EQ(advice->currentText(), "Baada ya chakula");
    frequency->setCurrentIndex(frequency->findData(QStringLiteral("Every 6 hours")));
    EXPECT_EQ(frequency->currentText(), "Kila saa 6");
    const DispensingLabelInput sticker = label->input();
    EXPECT_EQ(sticker.frequency, "Every 6 hours");
    EXPECT_EQ(sticker.advice, "After food");
    EXPECT_EQ(sticker.dose, "1 tablet");
    delete label;

    auto* dosage = shown<DosageLabelScreen>();
    auto* food = dosage->findChild<QComboBox*>("doseLabelFood");
    auto* unit = dosage->findChild<QComboBox*>("doseLabelUnit");
    auto* times = dosage->findChild<QComboBox*>("doseLabelTimes");
    EXPECT_EQ(food->currentText(), "baada ya chakula");
    EXPECT_EQ(food->itemText(0), "Bila maelekezo");
    EXPECT_EQ(unit->currentText(), "kidonge");
    EXPECT_EQ(times->currentText(), "mara tatu kwa siku");
    food->setCurrentIndex(food->findData(QStringLiteral("night")));
    const DosageLabelInput in = dosage->input();
    EXPECT_EQ(in.food, "night");
    EXPECT_EQ(in.unit, "tablet");
    EXPECT_EQ(in.times, 3);
    EXPECT_TRUE(preview(dosage).contains(QStringLiteral("Take 1 tablet three times a day at night for 5 days.")));
    EXPECT_TRUE(preview(dosage).contains(QStringLiteral("Chagua dawa")));
    delete dosage;
    state().setLocale(QStringLiteral("en"));
}

// At the body of a 1180 x 720 window (and a larger one) the form's panel
// starts at the top beside the preview, with no empty band above it, and
// runs down the page: the form is not squeezed into part of it.
TEST_F(LabelScreens, the_dosage_form_fills_the_page_from_the_top) {
    for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        const QSize body(size.width() - 256, size.height() - 56 - 40 - 26);
        auto* dosage = shown<DosageLabelScreen>(body);
        QApplication::processEvents();
        DeskPanel* form = nullptr;
        DeskPanel* preview = nullptr;
        for (DeskPanel* panel : dosage->findChildren<DeskPanel*>()) {
            if (!panel->isVisible()) continue;
            const QString title = panel->findChild<QLabel*>("panelTitle")->text();
            if (title == "Instructions") form = panel;
            if (title == "Preview") preview = panel;
        }
        ASSERT_TRUE(form && preview);
        const QRect formAt(form->mapTo(dosage, QPoint()), form->size());
        const QRect previewAt(preview->mapTo(dosage, QPoint()), preview->size());
        EXPECT_EQ(formAt.top(), previewAt.top()) << "no band above the form";
        EXPECT_GE(formAt.bottom(), dosage->height() - 40) << "the form's panel runs down the page";
        // The form's first fields are in view inside it.
        auto* patient = dosage->findChild<DeskField*>("doseLabelPatient");
        EXPECT_TRUE(QRect(QPoint(), form->size()).contains(QRect(patient->mapTo(form, QPoint()), patient->size())));
        delete dosage;
    }
}

TEST_F(LabelScreens, screenshots_in_both_palettes_with_long_names) {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            const QSize body(size.width() - 256, size.height() - 56 - 40 - 26);
            const QString tail = QStringLiteral("%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            auto* dosage = shown<DosageLabelScreen>(body);
            dosage->choose(Json{{"id", 1}, {"productName", std::string(80, 'M')}});
            dosage->findChild<DeskField*>("doseLabelPatient")->setText(QString(80, 'N'));
            for (const char* key : {"drowsy", "complete", "shake", "fridge", "external", "alcohol", "water"})
                dosage->setWarning(QLatin1String(key), true);
            QApplication::processEvents();
            EXPECT_TRUE(dosage->grab().save(QDir(dir).filePath(QStringLiteral("doselabel-") + tail + ".png")));
            delete dosage;
            auto* label = shown<DispensingLabelScreen>(body);
            label->findChild<DeskField*>("labelMedicine")->setText(QString(80, 'M'));
            QApplication::processEvents();
            EXPECT_TRUE(label->grab().save(QDir(dir).filePath(QStringLiteral("label-") + tail + ".png")));
            delete label;
        }
    }
}

} // namespace
} // namespace tillora::test
