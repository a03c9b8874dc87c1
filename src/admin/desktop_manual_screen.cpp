/*
 * Shows the guide as a two-part page: the list of chapters on the left and the open chapter in a
 * card on the right. The chapters are filled in once, in the constructor, and `index` says which
 * one is open. A click on a row or on a step button changes the chapter, and render() brings both
 * sides into line with `index`. The frame and the rows are kept between chapters and rebuilt only
 * when pageKey() changes, while the card's contents are made anew on each render.
 */
#include "admin/desktop_manual_screen.h"
#include "desk/kit/ui.h"

#include "admin/desktop_manual.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/state.h"
#include "desk/kit/theme.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

// An empty scroll area. What it scrolls goes in while still empty and is
// filled there: a filled page put into a shown one is restyled and laid out
// whole once more.
QScrollArea* scrolling(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    // The inner widget follows the width of the view, which is what makes the wrapped labels
    // inside break their lines to fit. With the horizontal bar off, anything wider than the view
    // would be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

// desktopManual() is called without a list for unresolved references, so one that cannot be filled
// simply appears in its braces on the page. The texts are not filled again when the page is
// rebuilt.
DesktopManualScreen::DesktopManualScreen(const std::vector<DeskModule>& modules, QWidget* parent)
    : DeskScreen(parent), list(desktopManual(modules)) {
    setObjectName(QStringLiteral("desktopManualScreen"));
    setContentColumn();
}

// Names the look the page was built for: a theme tick of 3 and the locale "en" give "3/en". A
// change in either part makes render() build the page again.
QString DesktopManualScreen::pageKey() {
    const DeskState& state = DeskState::instance();
    return QString::number(state.themeTick()) + QLatin1Char('/') + state.locale();
}

// A position outside the list and the chapter already open are ignored, which keeps `index` valid
// for the unchecked lookups in fillChapterView(). While the screen is not shown only the position
// is stored, and the next render() uses it.
void DesktopManualScreen::open(int chapter) {
    if (chapter < 0 || chapter >= static_cast<int>(list.size()) || chapter == index) return;
    index = chapter;
    if (status() == Status::shown) render();
}

// Makes one button for each chapter and appends it to `rows`, and its icon to `rowIcons`, in the
// order of `list`. markOpenRow() relies on the three having matching positions, so both must be
// empty before this runs.
QWidget* DesktopManualScreen::chapterList(QWidget* parent) {
    const DeskColors& c = deskColors();
    QScrollArea* scroll = scrolling(nullptr);
    auto* panel = new DeskPanel(scroll, TLT("User Manual"), nullptr, QMargins(8, 8, 6, 8), true, parent);
    panel->setFixedWidth(280);
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("manualChapters"));
    // One sheet for every row; a row's "open" property picks its colours.
    holder->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; border-radius: 8px; background: "
                                         "transparent; }"
                                         "QPushButton:hover { background: %1; }"
                                         "QPushButton[open=\"true\"] { background: %2; }"
                                         "QPushButton[open=\"true\"]:hover { background: %3; }")
                              .arg(css(withAlpha(c.accent, 0.08)), css(withAlpha(c.accent, 0.16)),
                                   css(withAlpha(c.accent, 0.2))));
    scroll->setWidget(holder);
    auto* lines = new QVBoxLayout(holder);
    lines->setContentsMargins(0, 0, 4, 0);
    lines->setSpacing(2);
    // A row: the icon and the title, wrapped onto a second line when long.
    constexpr int kTextWidth = 196;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const bool isOpen = i == index;
        auto* row = new QPushButton(holder);
        row->setObjectName(QStringLiteral("manualChapter_%1").arg(i));
        deskSetAccessibleName(row, list[i].title);
        row->setProperty("open", isOpen);
        row->setCursor(Qt::PointingHandCursor);
        // A push button cannot wrap its own text, so the icon and the title are labels laid out
        // inside it.
        auto* inside = new QHBoxLayout(row);
        inside->setContentsMargins(10, 6, 8, 6);
        inside->setSpacing(10);
        auto* icon = new QLabel(row);
        icon->setPixmap(deskIconPixmap(list[i].icon, isOpen ? c.accent : c.muted, 18));
        inside->addWidget(icon, 0, Qt::AlignVCenter);
        QLabel* title = plainLabel(list[i].title, deskFont(13, 600), c.ink, row);
        title->setWordWrap(true);
        // The same width is used to measure the height below, so the title breaks where it was
        // measured. Across, a row needs 10 + 18 + 10 + 196 + 8 = 242 pixels, which leaves some of
        // the panel's 280 for margins and the scroll bar.
        title->setFixedWidth(kTextWidth);
        inside->addWidget(title, 1, Qt::AlignVCenter);
        // The mouse passes through both labels, so hovering and clicking anywhere on the row reach
        // the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The button's own size hint ignores the layout inside it, so the height is set here. The
        // 12 is the row's top and bottom margin: a title 18 high gives 30 and is raised to 34, one
        // 36 high gives 48.
        row->setFixedHeight(std::max(34, title->heightForWidth(kTextWidth) + 12));
        connect(row, &QPushButton::clicked, this, guarded([this, i] { open(i); }));
        lines->addWidget(row);
        rows.push_back(row);
        rowIcons.push_back(icon);
    }
    lines->addStretch(1);
    return panel;
}

// Brings the rows into line with `index` and leaves alone those already right. Going from chapter
// 2 to chapter 5 repaints just rows 2 and 5; right after a build nothing changes, since
// chapterList() has marked the open row already.
void DesktopManualScreen::markOpenRow() {
    const DeskColors& c = deskColors();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const bool isOpen = i == index;
        QPushButton* row = rows[static_cast<size_t>(i)];
        if (row->property("open").toBool() == isOpen) continue;
        row->setProperty("open", isOpen);
        rowIcons[static_cast<size_t>(i)]->setPixmap(deskIconPixmap(list[static_cast<size_t>(i)].icon,
                                                                    isOpen ? c.accent : c.muted, 18));
        // The sheet reads the property when the row is polished.
        row->style()->unpolish(row);
        row->style()->polish(row);
        row->update();
    }
}

// Replaces the contents of the card with the chapter at `index`. It needs the `view` made by
// buildPage().
void DesktopManualScreen::fillChapterView() {
    const DeskColors& c = deskColors();
    const ManualChapter& chapter = list[static_cast<size_t>(index)];
    // Taking the widget out hands its ownership back, so it has to be deleted here; setWidget()
    // alone would delete the old one on the spot. There is none on the first fill after a build.
    if (QWidget* old = view->takeWidget()) {
        // Later: this may run inside a click on one of its buttons.
        old->hide();
        old->deleteLater();
    }
    auto* inside = new QWidget();
    view->setWidget(inside);
    // Filled out of sight, then shown whole.
    inside->hide();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(0);

    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    auto* icon = new QLabel(inside);
    icon->setPixmap(deskIconPixmap(chapter.icon, c.accent, 28));
    head->addWidget(icon, 0, Qt::AlignVCenter);
    const DeskTextStyle titleStyle = deskTitle(24);
    QLabel* title = plainLabel(chapter.title, titleStyle.font, titleStyle.color, inside);
    title->setObjectName(QStringLiteral("manualTitle"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    column->addLayout(head);
    column->addSpacing(18);

    for (const QString& text : chapter.paragraphs) {
        // Rich text only for the line height; the words themselves are escaped.
        auto* paragraph = new QLabel(inside);
        paragraph->setObjectName(QStringLiteral("manualParagraph"));
        paragraph->setTextFormat(Qt::RichText);
        // Escaping keeps a character such as & or < in a text from being read as markup. The
        // percent sign in "155%;" is not followed by a digit, so arg() fills only the %1.
        paragraph->setText(QStringLiteral("<div style=\"line-height: 155%;\">%1</div>").arg(text.toHtmlEscaped()));
        // Assistive tools get the plain text, without the markup around it.
        deskSetAccessibleName(paragraph, text);
        paragraph->setFont(deskFont(15));
        setTextColor(paragraph, c.ink);
        paragraph->setWordWrap(true);
        paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(paragraph);
        column->addSpacing(14);
    }
    column->addSpacing(10);

    auto* steps = new QHBoxLayout();
    // The first chapter has no button back and the last none onward: of 17 chapters, 0 offers only
    // the next and 16 only the previous. The stretch between them keeps the onward button at the
    // right edge even when it is alone.
    if (index > 0) {
        auto* previous = new QPushButton(list[static_cast<size_t>(index - 1)].title, inside);
        previous->setObjectName(QStringLiteral("manualBack"));
        previous->setIcon(deskIcon(DeskIcon::back, c.accent, 18));
        previous->setCursor(Qt::PointingHandCursor);
        connect(previous, &QPushButton::clicked, this, guarded([this] { back(); }));
        steps->addWidget(previous);
    }
    steps->addStretch(1);
    if (index + 1 < static_cast<int>(list.size())) {
        auto* following = new QPushButton(list[static_cast<size_t>(index + 1)].title, inside);
        following->setObjectName(QStringLiteral("manualNext"));
        following->setProperty("kind", "filled");
        following->setIcon(deskIcon(DeskIcon::forward, Qt::white, 18));
        // The arrow after the words, pointing on.
        following->setLayoutDirection(Qt::RightToLeft);
        following->setCursor(Qt::PointingHandCursor);
        connect(following, &QPushButton::clicked, this, guarded([this] { next(); }));
        steps->addWidget(following);
    }
    column->addLayout(steps);
    column->addStretch(1);
    // Needed because a widget hidden explicitly stays hidden when its parent is shown.
    inside->show();
}

// Builds the frame of the page and its chapter rows, but leaves the card empty; render() fills it
// straight afterwards.
void DesktopManualScreen::buildPage() {
    const DeskColors& c = deskColors();
    builtFor = pageKey();
    if (shown) {
        content()->layout()->removeWidget(shown);
        shown->hide();
        // Later: this may run inside a click on one of the old page's buttons.
        shown->setParent(nullptr);
        shown->deleteLater();
    }
    // These point at children of the old page. They are cleared before chapterList() appends the
    // new ones, or markOpenRow() would reach buttons that are about to be deleted.
    rows.clear();
    rowIcons.clear();
    // Built inside the screen, where it stays: nothing is restyled twice.
    auto* page = new QWidget(content());
    page->setAutoFillBackground(true);
    QPalette background = page->palette();
    background.setColor(QPalette::Window, c.page);
    page->setPalette(background);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(22, 18, 22, 18);
    row->setSpacing(16);
    row->addWidget(chapterList(page));
    auto* card = new DeskCard(page);
    auto* frame = new QVBoxLayout(card);
    frame->setContentsMargins(0, 0, 0, 0);
    // From here `view` is the new page's scroll area; the old one goes with the old page, together
    // with the chapter in it.
    view = scrolling(card);
    frame->addWidget(view);
    row->addWidget(card, 1);
    shown = page;
    content()->layout()->addWidget(page);
}

void DesktopManualScreen::render() {
    // The page is built once (again for a new theme or language); opening a
    // chapter marks its row and fills the chapter's card anew.
    if (!shown || builtFor != pageKey()) buildPage();
    // Both steps come after the build, since they use the rows and the `view` it makes.
    markOpenRow();
    fillChapterView();
}

} // namespace tillora
