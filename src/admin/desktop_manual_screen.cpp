#include "admin/desktop_manual_screen.h"

#include "admin/desktop_manual.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_icons.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_page.h"
#include "desk/kit/desk_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

QScrollArea* scrolling(QWidget* inside) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inside);
    return scroll;
}

} // namespace

DesktopManualScreen::DesktopManualScreen(const std::vector<DeskModule>& modules, QWidget* parent)
    : DeskScreen(parent), list(desktopManual(modules)) {
    setObjectName(QStringLiteral("desktopManualScreen"));
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    setContent(content);
}

void DesktopManualScreen::open(int chapter) {
    if (chapter < 0 || chapter >= static_cast<int>(list.size()) || chapter == index) return;
    index = chapter;
    if (status() == Status::shown) render();
}

QWidget* DesktopManualScreen::chapterList() {
    const DeskColors& c = deskColors();
    auto* rows = new QWidget();
    auto* lines = new QVBoxLayout(rows);
    lines->setContentsMargins(0, 0, 4, 0);
    lines->setSpacing(2);
    // A row: the icon and the title, wrapped onto a second line when long.
    constexpr int kTextWidth = 196;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const bool isOpen = i == index;
        auto* row = new QPushButton(rows);
        row->setObjectName(QStringLiteral("manualChapter_%1").arg(i));
        row->setAccessibleName(list[i].title);
        row->setProperty("open", isOpen);
        row->setCursor(Qt::PointingHandCursor);
        auto* inside = new QHBoxLayout(row);
        inside->setContentsMargins(10, 6, 8, 6);
        inside->setSpacing(10);
        auto* icon = new QLabel(row);
        icon->setPixmap(deskIconPixmap(list[i].icon, isOpen ? c.accent : c.muted, 18));
        inside->addWidget(icon, 0, Qt::AlignVCenter);
        QLabel* title = plainLabel(list[i].title, deskFont(13, 600), c.ink, row);
        title->setWordWrap(true);
        title->setFixedWidth(kTextWidth);
        inside->addWidget(title, 1, Qt::AlignVCenter);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        const int height = std::max(34, title->heightForWidth(kTextWidth) + 12);
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; min-height: %1px; max-height: %1px; "
                                          "padding: 0; border-radius: 8px; background: %2; }"
                                          "QPushButton:hover { background: %3; }")
                               .arg(height)
                               .arg(isOpen ? css(withAlpha(c.accent, 0.16)) : QStringLiteral("transparent"),
                                    css(withAlpha(c.accent, isOpen ? 0.2 : 0.08))));
        connect(row, &QPushButton::clicked, this, guarded([this, i] { open(i); }));
        lines->addWidget(row);
    }
    lines->addStretch(1);
    auto* panel = new DeskPanel(scrolling(rows), QStringLiteral("User Manual"), nullptr, QMargins(8, 8, 6, 8), true);
    panel->setFixedWidth(280);
    return panel;
}

QWidget* DesktopManualScreen::chapterView() {
    const DeskColors& c = deskColors();
    const ManualChapter& chapter = list[static_cast<size_t>(index)];
    auto* inside = new QWidget();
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
        paragraph->setText(QStringLiteral("<div style=\"line-height: 155%;\">%1</div>").arg(text.toHtmlEscaped()));
        paragraph->setAccessibleName(text);
        paragraph->setFont(deskFont(15));
        setTextColor(paragraph, c.ink);
        paragraph->setWordWrap(true);
        paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(paragraph);
        column->addSpacing(14);
    }
    column->addSpacing(10);

    auto* steps = new QHBoxLayout();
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

    auto* panel = new DeskCard();
    auto* frame = new QVBoxLayout(panel);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scrolling(inside));
    return panel;
}

void DesktopManualScreen::render() {
    const DeskColors& c = deskColors();
    if (shown) {
        content()->layout()->removeWidget(shown);
        shown->hide();
        // Later: this may run inside a click on one of the old page's buttons.
        shown->setParent(nullptr);
        shown->deleteLater();
    }
    auto* page = new QWidget();
    page->setAutoFillBackground(true);
    QPalette background = page->palette();
    background.setColor(QPalette::Window, c.page);
    page->setPalette(background);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(22, 18, 22, 18);
    row->setSpacing(16);
    row->addWidget(chapterList());
    row->addWidget(chapterView(), 1);
    shown = page;
    content()->layout()->addWidget(page);
}

} // namespace tillora
