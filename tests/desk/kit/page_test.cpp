#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "kit_fixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tillora::test {

TEST_F(KitTest, page_shows_title_subtitle_actions_and_body) {
    auto* body = new QWidget();
    auto* action = new QPushButton("New sale");
    DeskPage page("Sales", body, "<i>Today</i>", {action});
    page.resize(1000, 600);
    page.show();
    auto* title = page.findChild<QLabel*>("pageTitle");
    auto* subtitle = page.findChild<QLabel*>("pageSubtitle");
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(title->text(), "Sales");
    EXPECT_EQ(subtitle->text(), "<i>Today</i>");
    EXPECT_EQ(subtitle->textFormat(), Qt::PlainText);
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), deskTitle(21).font.pointSizeF());
    EXPECT_EQ(body->parentWidget(), &page);
    EXPECT_EQ(action->parentWidget(), &page);
    EXPECT_GT(action->x(), title->x()) << "actions at the right end of the title row";
    EXPECT_EQ(body->x(), 22);
    EXPECT_EQ(page.height() - (body->y() + body->height()), 18);
    EXPECT_EQ(title->y(), 18);
    EXPECT_EQ(body->y(), subtitle->geometry().bottom() + 1 + 14) << "the body 14 below the title row";

    DeskPage bare("Stock", new QWidget());
    EXPECT_FALSE(bare.findChild<QLabel*>("pageSubtitle"));
}

// A subtitle too long for the title row wraps onto a second line (the
// figures at its end stay readable), then ends with an ellipsis; the
// tooltip follows each new text the screen sets.
TEST_F(KitTest, a_long_subtitle_takes_two_lines_and_its_tooltip_follows_the_text) {
    auto* action = new QPushButton("Add medicine");
    const QString figures = "12 medicines · stock at cost KSh 123,456,789,012.00 · at selling price KSh 987,654,321,098.00";
    DeskPage page("Medicines & Stock", new QWidget(), "0 medicines · KSh 0.00", {action});
    page.resize(760, 500);
    page.show();
    auto* subtitle = page.findChild<QLabel*>("pageSubtitle");
    ASSERT_TRUE(subtitle);
    subtitle->setText(figures);
    QApplication::processEvents();
    page.grab();
    EXPECT_EQ(subtitle->toolTip(), figures) << "not the text it was built with";
    const int line = subtitle->fontMetrics().height();
    ASSERT_GT(subtitle->fontMetrics().horizontalAdvance(figures), subtitle->width());
    EXPECT_LT(subtitle->fontMetrics().horizontalAdvance(figures), 2 * subtitle->width());
    EXPECT_GE(subtitle->height(), 2 * line) << "two lines, the selling price on the second";
    subtitle->setText(figures + " · " + figures + " · " + figures);
    QApplication::processEvents();
    EXPECT_LE(subtitle->height(), 2 * line + 2) << "never more than two";
}

// A cut label keeps its measures while its text and font stay; each new
// text or font is measured again at a width it was asked for before.
TEST_F(KitTest, a_cut_label_measures_again_after_a_new_text_or_font) {
    std::unique_ptr<QLabel> label(cutLabel("Sales", 2));
    const QString longer = "12 medicines · stock at cost KSh 123,456,789,012.00 · at selling price KSh 987,654,321,098.00";
    const int width = label->fontMetrics().horizontalAdvance(longer) * 2 / 3;
    const int line = label->fontMetrics().height();
    EXPECT_EQ(label->heightForWidth(width), line);
    label->setText(longer);
    EXPECT_EQ(label->heightForWidth(width), 2 * line);
    label->setText("Sales");
    EXPECT_EQ(label->heightForWidth(width), line);
    EXPECT_LT(label->sizeHint().width(), width);
    QFont big = label->font();
    big.setPointSizeF(big.pointSizeF() * 3);
    label->setFont(big);
    EXPECT_EQ(label->heightForWidth(width), label->fontMetrics().height());
    EXPECT_GT(label->fontMetrics().height(), line);
    label->setText(longer);
    EXPECT_GT(label->sizeHint().width(), width) << "the whole text measured in the new font";
}

TEST_F(KitTest, panel_header_and_height) {
    auto* content = new QLabel("content");
    auto* trailing = new QPushButton("All");
    DeskPanel panel(content, "Low stock", trailing);
    EXPECT_EQ(panel.findChild<QLabel*>("panelTitle")->text(), "Low stock");
    EXPECT_EQ(trailing->parentWidget(), &panel);
    EXPECT_EQ(panel.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    DeskPanel tall(new QLabel("x"), {}, nullptr, QMargins(14, 14, 14, 14), true);
    EXPECT_FALSE(tall.findChild<QLabel*>("panelTitle"));
    EXPECT_EQ(tall.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST_F(KitTest, kpi_reacts_to_clicks_only_with_an_action) {
    int taps = 0;
    Kpi tappable("Sales today", "KSh 12,400.00", deskIcon(DeskIcon::money, Qt::white), QColor("#12B5A6"),
                 "14 receipts", [&] { ++taps; });
    tappable.resize(260, 90);
    tappable.show();
    click(&tappable, QPoint(100, 40));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(tappable.tappable());
    EXPECT_EQ(tappable.findChild<ElidedLabel*>("kpiLabel")->text(), "Sales today");
    EXPECT_EQ(tappable.findChild<ElidedLabel*>("kpiSub")->text(), "14 receipts");
    // The keyboard reaches it too: Tab stops on it, Enter and Space run it.
    EXPECT_EQ(tappable.focusPolicy(), Qt::StrongFocus);
    press(&tappable, Qt::Key_Return);
    press(&tappable, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(taps, 3);

    Kpi inert("Stock value", "KSh 1,234,567,890.00", deskIcon(DeskIcon::box, Qt::white), QColor("#0B5CAB"));
    inert.resize(200, 90);
    inert.show();
    click(&inert, QPoint(100, 40));
    EXPECT_FALSE(inert.tappable());
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(inert.findChild<ElidedLabel*>("kpiSub"));
    // A long value shrinks to its width instead of wrapping.
    EXPECT_LT(inert.valueLabel()->shownPointSize(), deskTitle(19).font.pointSizeF());
}

// A tile as narrow as a quarter of the dashboard at the smallest window:
// its second line, a sentence ending in a twelve-figure sum, wraps and
// shrinks until the sum reads whole, never cut.
TEST_F(KitTest, kpi_second_line_keeps_its_figure_whole_in_a_narrow_tile) {
    for (const char* sub : {"Tunadaiwa na wasambazaji KSh 123,456,789,012.50", "Mwezi huu KSh 123,456,789,012.50",
                            "We owe suppliers KSh 123,456,789,012.50"}) {
        Kpi tile("Customers owe", "KSh 123,456,789,012.50", deskIcon(DeskIcon::ledger, Qt::white), QColor("#D14343"),
                 QString::fromUtf8(sub));
        tile.resize(207, 120);
        tile.show();
        QCoreApplication::processEvents();
        auto* line = tile.findChild<ElidedLabel*>("kpiSub");
        ASSERT_TRUE(line);
        EXPECT_FALSE(line->elided()) << sub << " shown as " << line->shownText().toStdString();
        EXPECT_TRUE(line->shownText().simplified().contains("123,456,789,012.50")) << line->shownText().toStdString();
    }
}

TEST_F(KitTest, labels_cut_long_text_with_an_ellipsis) {
    ElidedLabel one("Amoxicillin 500mg capsules, box of 100", 1);
    one.resize(80, 20);
    EXPECT_TRUE(one.shownText().endsWith(QString::fromUtf8("\u2026")));
    EXPECT_FALSE(one.shownText().contains('\n'));
    ElidedLabel two("Amoxicillin 500mg capsules, box of 100, for the chest clinic", 2);
    two.resize(120, 60);
    const QStringList lines = two.shownText().split('\n');
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("\u2026")));
    ElidedLabel fits("Short", 2);
    fits.resize(200, 40);
    EXPECT_EQ(fits.shownText(), "Short");
    EXPECT_FALSE(fits.elided());
    EXPECT_TRUE(one.elided());
    // A word wider than the label runs past its edge: cut too.
    ElidedLabel word("123,456,789,012.50", 2);
    word.resize(60, 40);
    EXPECT_TRUE(word.elided()) << word.shownText().toStdString();

    // Entries (key hints) are dropped whole from the end, never cut inside.
    ElidedLabel hints("F2 Sale   F3 Medicines   F4 Customers", 1);
    hints.setEntrySeparator("   ");
    const QFontMetrics fm(hints.font());
    hints.resize(fm.horizontalAdvance("F2 Sale   F3 Medicines  \u2026") + 4, 20);
    EXPECT_EQ(hints.shownText(), QString::fromUtf8("F2 Sale   F3 Medicines  \u2026"));
    hints.resize(fm.horizontalAdvance(hints.text()) + 4, 20);
    EXPECT_EQ(hints.shownText(), hints.text());
}

// A part built anew empties its layout first: the widgets of its nested
// layouts (a grid of tiles) go too, none left drawn under the new ones.
TEST_F(KitTest, clearing_a_layout_takes_the_widgets_of_its_nested_layouts) {
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    QPointer<QLabel> top = new QLabel("Title");
    column->addWidget(top);
    auto* grid = new QGridLayout();
    QPointer<QLabel> tile = new QLabel("Sales");
    grid->addWidget(tile, 0, 0);
    auto* row = new QHBoxLayout();
    QPointer<QLabel> deep = new QLabel("Profit");
    row->addWidget(deep);
    grid->addLayout(row, 0, 1);
    column->addLayout(grid);
    holder.show();
    deskClearLayout(column);
    EXPECT_EQ(column->count(), 0);
    for (QLabel* gone : {top.data(), tile.data(), deep.data()}) {
        ASSERT_NE(gone, nullptr);
        EXPECT_FALSE(gone->isVisible()) << gone->text().toStdString();
        EXPECT_NE(gone->parentWidget(), &holder) << gone->text().toStdString();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull() && tile.isNull() && deep.isNull()) << "deleted once the events run";
    EXPECT_TRUE(holder.findChildren<QLabel*>().isEmpty());
}

TEST_F(KitTest, pill_shows_its_text_plainly) {
    std::unique_ptr<QLabel> label(pill("<b>Paid</b>", QColor("#12B5A6")));
    EXPECT_EQ(label->text(), "<b>Paid</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 11.5 * 0.75);
    EXPECT_TRUE(label->styleSheet().contains("rgba(18, 181, 166, 33)")) << "13 % of the colour behind";
}

// An icon is drawn once per size and colour: asking again gives the same
// pixmap (shared, not redrawn), and another colour or size its own.
TEST_F(KitTest, icons_are_drawn_once_per_size_and_colour) {
    const QPixmap first = deskIconPixmap(DeskIcon::message, QColor("#16A34A"), 22);
    const QPixmap again = deskIconPixmap(DeskIcon::message, QColor("#16A34A"), 22);
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    const QPixmap otherColour = deskIconPixmap(DeskIcon::message, QColor("#DC2626"), 22);
    const QPixmap otherSize = deskIconPixmap(DeskIcon::message, QColor("#16A34A"), 24);
    EXPECT_NE(first.cacheKey(), otherColour.cacheKey());
    EXPECT_NE(first.cacheKey(), otherSize.cacheKey());
    EXPECT_NE(first.toImage(), otherColour.toImage()) << "the colour is the one asked for";
    EXPECT_EQ(otherSize.width(), qRound(24 * otherSize.devicePixelRatio()));
    const QIcon icon = deskIcon(DeskIcon::phone, Qt::white, 22);
    EXPECT_EQ(icon.cacheKey(), deskIcon(DeskIcon::phone, Qt::white, 22).cacheKey());
    EXPECT_FALSE(icon.pixmap(22, 22).isNull());
}

} // namespace tillora::test
