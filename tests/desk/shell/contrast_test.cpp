// The layout walk's contrast rule on a small window of its own: a text too
// faint for its background is caught, whatever kind of label draws it, and
// texts that read well, disabled ones and texts on a panel of another colour
// are not.
#include "contrast_check.h"

#include "desk/kit/labels.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tillora::test {
namespace {

TEST(ContrastRule, ratios_follow_the_wcag_formula) {
    struct Case {
        QRgb a, b;
        double ratio;
    };
    for (const Case& c : {Case{qRgb(0, 0, 0), qRgb(255, 255, 255), 21.0}, Case{qRgb(255, 255, 255), qRgb(0, 0, 0), 21.0},
                          Case{qRgb(0x77, 0x77, 0x77), qRgb(0x77, 0x77, 0x77), 1.0},
                          // #767676 on white is the palest grey that meets 4.5.
                          Case{qRgb(0x76, 0x76, 0x76), qRgb(255, 255, 255), 4.54}})
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
}

// The background is the rect's most common colour and the text the pixel
// that stands out most from it, so antialiased edges do not count.
TEST(ContrastRule, a_picture_gives_the_background_and_the_strongest_text_pixel) {
    QImage shot(40, 10, QImage::Format_RGB32);
    shot.fill(qRgb(0x12, 0x1C, 0x2E));
    for (int x = 5; x < 15; ++x) shot.setPixel(x, 4, qRgb(0x60, 0x60, 0x70)); // an edge
    shot.setPixel(8, 5, qRgb(0xE6, 0xED, 0xF7));                             // the glyph's core
    const auto measured = measureContrast(shot, shot.rect());
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->background & 0xFFFFFFu, 0x121C2Eu);
    EXPECT_EQ(measured->text & 0xFFFFFFu, 0xE6EDF7u);
    EXPECT_GT(measured->ratio, 10);
    // Nothing drawn at all: the text does not show.
    QImage blank(20, 10, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_DOUBLE_EQ(measureContrast(blank, blank.rect())->ratio, 1.0);
    EXPECT_FALSE(measureContrast(blank, QRect(30, 30, 10, 10))) << "outside the picture";
}

QLabel* textLabel(const QString& name, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(QStringLiteral("Receipts and printer"), parent);
    label->setObjectName(name);
    setTextColor(label, color);
    QFont f = label->font();
    f.setPointSizeF(14);
    f.setBold(true);
    label->setFont(f);
    return label;
}

TEST(ContrastRule, faint_texts_are_caught_and_clear_disabled_or_panelled_ones_pass) {
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette page = window->palette();
    page.setColor(QPalette::Window, Qt::white);
    window->setPalette(page);
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(textLabel(QStringLiteral("faint"), QColor(0xBB, 0xBB, 0xBB), window.get()));   // 1.9
    column->addWidget(textLabel(QStringLiteral("clear"), QColor(0x14, 0x21, 0x3D), window.get()));   // 15.9
    column->addWidget(textLabel(QStringLiteral("nearly"), QColor(0x9A, 0x9A, 0x9A), window.get()));  // 2.8
    QLabel* off = textLabel(QStringLiteral("disabled"), QColor(0xDD, 0xDD, 0xDD), window.get());
    off->setEnabled(false);
    column->addWidget(off);
    auto* faintElided = new ElidedLabel(QStringLiteral("Thank-you message on receipts"), 1, window.get());
    faintElided->setObjectName(QStringLiteral("faintElided"));
    setTextColor(faintElided, QColor(0xCC, 0xCC, 0xCC));
    column->addWidget(faintElided);
    // White text on a dark panel: the panel is what lies behind it.
    auto* panel = new QWidget(window.get());
    panel->setAutoFillBackground(true);
    QPalette dark = panel->palette();
    dark.setColor(QPalette::Window, QColor(0x0B, 0x12, 0x20));
    panel->setPalette(dark);
    auto* inside = new QVBoxLayout(panel);
    inside->addWidget(textLabel(QStringLiteral("onPanel"), Qt::white, panel));
    column->addWidget(panel);
    window->resize(360, 300);
    window->show();
    QApplication::processEvents();

    std::set<QString> caught;
    for (const LowContrast& low : lowContrastTexts(window.get(), window->grab().toImage()))
        caught.insert(low.widget->objectName());
    EXPECT_EQ(caught, (std::set<QString>{"faint", "nearly", "faintElided"}));
}

} // namespace
} // namespace tillora::test
