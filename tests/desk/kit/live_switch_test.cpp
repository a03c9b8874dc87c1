// A form that stays open through a change of language or palette: the kit's
// pieces show their captions in the new language and their texts in the new
// palette's colours without the form being built again.
#include "desk/kit/chips.h"
#include "desk/kit/date_range_button.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/toggle_switch.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "kit_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora::test {

namespace {

// The language as the program switches it: the setting, then the window's
// locale, which every view of the window takes.
void switchLanguage(QWidget* window, bool swahili) {
    DeskState::instance().setLocale(swahili ? QStringLiteral("sw") : QStringLiteral("en"));
    window->setLocale(swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
}

QString fieldCaption(const QWidget* box) { return box->findChild<QLabel*>(QStringLiteral("fieldLabel"))->text(); }

// A caption and what it shows in each language.
struct Shown {
    std::function<QString()> now;
    QString english;
    QString swahili;
};

} // namespace

// Every kind of kept caption, made while the desk spoke English, reads
// Swahili after the switch and English again after the switch back; what
// is typed and chosen stays.
TEST_F(KitTest, a_live_language_switch_recaptions_an_open_forms_fields_lists_and_switches) {
    state().setLocale("en");
    auto* column = new QVBoxLayout(window.get());
    DeskField* name = field(QStringLiteral("Pharmacy name"), {}, window.get());
    column->addWidget(name);
    auto* unit = new QComboBox(window.get());
    tlAddChoice(unit, QStringLiteral("tablet"), QStringLiteral("tablet"), QStringLiteral("kidonge"));
    tlAddChoice(unit, QStringLiteral("No instruction"), QString());
    QWidget* unitBox = labelledField(QStringLiteral("Unit"), unit, window.get());
    column->addWidget(unitBox);
    auto* paper = new DeskSegmented({QStringLiteral("80 mm roll"), QStringLiteral("A4 page")}, 1, {}, window.get());
    column->addWidget(paper);
    auto* chips = new DeskChips({QStringLiteral("Today"), QStringLiteral("Yesterday")}, QStringLiteral("Today"), {},
                                window.get());
    column->addWidget(chips);
    auto* print = new TlButton(QStringLiteral("Print Label"), [] {}, std::nullopt, std::nullopt, window.get());
    column->addWidget(print);
    auto* search = new DeskSearch({}, QStringLiteral("Search"), false, window.get());
    column->addWidget(search);
    auto* toggle = tlKept(new ToggleSwitch(window.get()), QStringLiteral("Warnings"));
    column->addWidget(toggle);
    name->setText(QStringLiteral("Afya Chemist"));
    unit->setCurrentIndex(1);

    const std::vector<Shown> shown = {
        {[&] { return fieldCaption(name); }, "Pharmacy name", "Jina la famasia"},
        {[&] { return fieldCaption(unitBox); }, "Unit", "Kipimo"},
        {[&] { return unit->itemText(0); }, "tablet", "kidonge"},
        {[&] { return unit->itemText(1); }, "No instruction", "Bila maelekezo"},
        {[&] { return paper->segment(0)->text(); }, "80 mm roll", "Roli 80 mm"},
        {[&] { return paper->segment(1)->text(); }, "A4 page", "Ukurasa A4"},
        {[&] { return chips->chip("Today")->text(); }, "Today", "Leo"},
        {[&] { return print->text(); }, "Print Label", "Chapisha Lebo"},
        {[&] { return search->placeholderText(); }, "Search", "Tafuta"},
        {[&] { return search->toolTip(); }, "Search", "Tafuta"},
        {[&] { return toggle->accessibleName(); }, "Warnings", "Maonyo"},
    };
    for (const bool swahili : {true, false, true}) {
        SCOPED_TRACE(swahili ? "Swahili" : "English");
        switchLanguage(window.get(), swahili);
        for (const Shown& s : shown) EXPECT_EQ(s.now(), swahili ? s.swahili : s.english);
    }
    EXPECT_EQ(name->text(), "Afya Chemist");
    EXPECT_EQ(name->label(), "Pharmacy name") << "the field still names itself in English in its messages";
    EXPECT_EQ(unit->currentIndex(), 1);
    EXPECT_EQ(unit->currentData().toString(), QString());
    EXPECT_EQ(paper->current(), 1);
    EXPECT_EQ(chips->chosen(), "Today") << "a chip is still known by its English label";
    // A chip is as wide as its text in the language it shows.
    const QString leo = chips->chip("Today")->text();
    EXPECT_GE(chips->chip("Today")->minimumWidth(), chips->chip("Today")->fontMetrics().horizontalAdvance(leo));
    switchLanguage(window.get(), false);
}

// A text coloured with a role of the palette (ink, muted, accent; the brand
// blue counts as the accent) takes the new palette's colour at a theme
// switch; a shared hue stays, and a hue set later ends the following.
TEST_F(KitTest, a_theme_switch_recolours_texts_of_the_palettes_roles_and_leaves_hues_alone) {
    struct Case {
        const char* name;
        std::function<QColor(const DeskColors&)> given;
        std::function<QColor(const DeskColors&)> after; // in the palette switched to
    };
    const std::vector<Case> cases = {
        {"ink", [](const DeskColors& c) { return c.ink; }, [](const DeskColors& c) { return c.ink; }},
        {"muted", [](const DeskColors& c) { return c.muted; }, [](const DeskColors& c) { return c.muted; }},
        {"accent", [](const DeskColors& c) { return c.accent; }, [](const DeskColors& c) { return c.accent; }},
        {"brand blue", [](const DeskColors&) { return hue::brandBlue; }, [](const DeskColors& c) { return c.accent; }},
        {"red", [](const DeskColors&) { return hue::red; }, [](const DeskColors&) { return hue::red; }},
    };
    for (const bool startDark : {false, true}) {
        state().setDark(startDark);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (startDark ? " from dark" : " from light"));
            QLabel* label = plainLabel(QStringLiteral("Receipts"), deskFont(14), c.given(deskColors()), window.get());
            auto* elided = new ElidedLabel(QStringLiteral("Receipts"), 1, window.get());
            setTextColor(elided, c.given(deskColors()));
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.after(deskColors())) << "at once, too";
            state().setDark(!startDark);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.after(deskColors()));
            EXPECT_EQ(elided->palette().color(QPalette::WindowText), c.after(deskColors()));
            state().setDark(startDark);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.after(deskColors()));
            delete label;
            delete elided;
        }
    }
    // Ink first, then a hue: the hue stays through the switch.
    state().setDark(false);
    QLabel* warned = plainLabel(QStringLiteral("Due"), deskFont(14), deskColors().ink, window.get());
    setTextColor(warned, hue::red);
    state().setDark(true);
    EXPECT_EQ(warned->palette().color(QPalette::WindowText), hue::red);
    EXPECT_EQ(deskTextRole(warned), 0);
}

// The segmented switch, the chips and the period button carry the palette
// in style sheets of their own: each takes the new one at a switch, so an
// unchosen segment ("58 mm roll", "A4 page") never keeps the other
// palette's text colour.
TEST_F(KitTest, a_theme_switch_restyles_segments_chips_and_the_period_button) {
    for (const bool dark : {false, true}) {
        state().setDark(!dark);
        DeskSegmented paper({QStringLiteral("80 mm roll"), QStringLiteral("58 mm roll"), QStringLiteral("A4 page")}, 0, {});
        DeskChips chips({QStringLiteral("All"), QStringLiteral("Owing")}, QStringLiteral("All"), {});
        DateRangeButton period(DateRange::preset("Today"), {});
        state().setDark(dark);
        SCOPED_TRACE(dark ? "to dark" : "to light");
        const DeskColors& now = deskColors();
        const DeskColors& before = deskColorsFor(!dark);
        for (const QWidget* w : {static_cast<QWidget*>(paper.segment(1)), static_cast<QWidget*>(paper.segment(2)),
                                 static_cast<QWidget*>(chips.chip("Owing")), static_cast<QWidget*>(&period)}) {
            EXPECT_TRUE(w->styleSheet().contains(QStringLiteral("color: ") + css(now.ink))) << w->styleSheet().toStdString();
            EXPECT_FALSE(w->styleSheet().contains(css(before.ink))) << w->styleSheet().toStdString();
        }
    }
    state().setDark(true);
}

} // namespace tillora::test
