#include "desk/kit/page.h"

#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QToolButton>
#include <QTabBar>

namespace tillora {

void deskClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // A nested layout's widgets are children of the same widget: left
            // behind, they would stay drawn under the new ones.
            deskClearLayout(inner);
        }
        delete item;
    }
}

void deskDropWidget(QLayout* holder, QWidget* page) {
    if (!page) return;
    holder->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

QScrollArea* deskScrollArea(QWidget* body) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    return scroll;
}

// ---- DeskCard ----

DeskCard::DeskCard(QWidget* parent) : QFrame(parent) {
    setProperty("deskCard", true);
    setAttribute(Qt::WA_StyledBackground);
}

void DeskCard::setOnTap(std::function<void()> onTap) {
    tap = std::move(onTap);
    setCursor(tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tap ? Qt::StrongFocus : Qt::NoFocus);
}

void DeskCard::runTap() {
    if (!tap) return;
    const auto run = tap; // the action may rebuild the screen and this card with it
    run();
}

void DeskCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (tap && !event->isAutoRepeat() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        runTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DeskCard::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    update();
}

void DeskCard::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

void DeskCard::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!hasFocus() || !tap) return;
    // The focus ring follows the card's rounded outline.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(deskColors().accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
}

void DeskCard::mousePressEvent(QMouseEvent* event) {
    pressed = tap && event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void DeskCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    const bool clicked = pressed && inside && event->button() == Qt::LeftButton;
    pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (clicked) runTap();
}

// ---- DeskPage ----

DeskPage::DeskPage(QWidget* body, QWidget* parent) : QWidget(parent), content(body) {}

DeskPage::DeskPage(const QString& title, QWidget* body, const QString& subtitle, const QList<QWidget*>& actions,
                   const QMargins& padding, QWidget* parent)
    : DeskPage(body, parent) {
    const DeskColors& c = deskColors();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(14);

    auto* head = new QHBoxLayout();
    head->setSpacing(0);
    auto* bar = new QFrame(this);
    bar->setFixedSize(4, 28);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(css(c.accent)));
    // A screen may keep its page for its life: the bar follows the palette.
    connect(&DeskState::instance(), &DeskState::themeTickChanged, bar, [bar] {
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(css(deskColors().accent)));
    });
    head->addWidget(bar, 0, Qt::AlignVCenter);
    head->addSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    const DeskTextStyle t = deskTitle(21);
    // Actions that leave the title too little room cut it with an ellipsis.
    // Titles and subtitles show in the desk's language where the Swahili table has them.
    // Kept in English: a page kept for the screen's life follows the language.
    heading = tlKept(cutLabel(QString(), 1, this), title);
    heading->setFont(t.font);
    setTextColor(heading, t.color);
    heading->setObjectName(QStringLiteral("pageTitle"));
    titles->addWidget(heading);
    if (!subtitle.isEmpty()) {
        const DeskTextStyle m = deskMuted();
        auto* sub = tlKept(cutLabel(QString(), 2, this), subtitle);
        sub->setFont(m.font);
        setTextColor(sub, m.color);
        sub->setObjectName(QStringLiteral("pageSubtitle"));
        titles->addWidget(sub);
    }
    // The titles take the room the actions leave; a subtitle too long for it
    // ends with an ellipsis (the whole text in its tooltip).
    head->addLayout(titles, 1);
    for (QWidget* action : actions) {
        head->addSpacing(8);
        action->setParent(this);
        head->addWidget(action, 0, Qt::AlignVCenter);
    }
    layout->addLayout(head);
    body->setParent(this);
    layout->addWidget(body, 1);
}


// The brand-bar style.

DeskPage* DeskPage::withBrandBar(const QString& title, QWidget* body, const QList<QWidget*>& actions, QWidget* fab,
                                 QTabBar* tabs, QWidget* parent) {
    auto* page = new DeskPage(body, parent);
    page->buildBrandBar(title, actions, fab, tabs);
    return page;
}

void DeskPage::buildBrandBar(const QString& titleText, const QList<QWidget*>& actions, QWidget* fab, QTabBar* tabs) {
    QWidget* body = content;
    floating = fab;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("tlBar"));
    // Actions in the bar read white on the brand blue in both palettes.
    bar->setStyleSheet(QStringLiteral("QFrame#tlBar { background: %1; }"
                                      "QFrame#tlBar QPushButton, QFrame#tlBar QToolButton { color: white;"
                                      " background: transparent; border: 1px solid rgba(255, 255, 255, 110);"
                                      " border-radius: 10px; min-height: 34px; padding: 0 14px; }"
                                      "QFrame#tlBar QPushButton:hover, QFrame#tlBar QToolButton:hover {"
                                      " background: rgba(255, 255, 255, 30); }"
                                      // The keyboard's place: a white ring, as the accent one is lost on the blue.
                                      "QFrame#tlBar QPushButton:focus, QFrame#tlBar QToolButton:focus {"
                                      " border: 2px solid white; padding: 0 13px; }")
                           .arg(css(hue::brandBlue)));
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);
    auto* rowHolder = new QWidget(bar);
    rowHolder->setFixedHeight(kBarHeight);
    rowHolder->setLayout(row);
    back = new QToolButton(rowHolder);
    back->setIcon(deskIcon(DeskIcon::back, Qt::white, 22));
    back->setAutoRaise(true);
    back->setToolTip(tlCaption(back, TLT("Back")));
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 6px; border-radius: 8px; min-height: 0; }"
                                       "QToolButton:hover { background: rgba(255, 255, 255, 30); }"));
    back->hide();
    connect(back, &QToolButton::clicked, this, [this] {
        if (goBack) {
            const auto run = goBack;
            run();
        }
    });
    row->addWidget(back);
    row->addSpacing(8);
    // A long title (a customer's whole name) ends with an ellipsis.
    heading = cutLabel(tlCaption(this, titleText), 1, rowHolder);
    heading->setFont(poppins(600, 18));
    setTextColor(heading, Qt::white);
    heading->setObjectName(QStringLiteral("tlTitle"));
    row->addWidget(heading, 1);
    for (QWidget* action : actions) {
        action->setParent(rowHolder);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    barLayout->addWidget(rowHolder);
    if (tabs) {
        tabs->setParent(bar);
        tabs->setObjectName(QStringLiteral("tlTabs"));
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, tlCaption(this, tabs->tabText(i)));
        barLayout->addWidget(tabs);
    }
    layout->addWidget(bar);

    // The body at the top centre, never wider than the frame allows. A body
    // that asks to grow downwards (a list that scrolls within the page) fills
    // the height under the bar; any other keeps its own height.
    auto* holder = new QHBoxLayout();
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addStretch(0);
    body->setParent(this);
    body->setMaximumWidth(kMaxBodyWidth);
    const bool fills = body->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
    holder->addWidget(body, 1, fills ? Qt::Alignment() : Qt::AlignTop);
    holder->addStretch(0);
    layout->addLayout(holder, 1);

    if (floating) {
        floating->setParent(this);
        floating->raise();
        // The body ends above the floating button, so the button never lies
        // over the last entry of a list.
        floating->ensurePolished();
        holder->setContentsMargins(0, 0, 0,
                                   std::max(floating->minimumHeight(), floating->sizeHint().height()) + 2 * kFabGap);
    }
}

void DeskPage::setOnBack(std::function<void()> onBack) {
    if (!back) return;
    goBack = std::move(onBack);
    back->setVisible(static_cast<bool>(goBack));
}

void DeskPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), deskColors().page);
}

void DeskPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
}

void DeskPage::placeFab() {
    if (!floating) return;
    floating->adjustSize();
    floating->move(width() - floating->width() - kFabGap, height() - floating->height() - kFabGap);
    floating->raise();
}

// ---- DeskPanel ----

DeskPanel::DeskPanel(QWidget* child, const QString& title, QWidget* trailing, const QMargins& padding, bool expand,
                     QWidget* parent)
    : DeskCard(parent), content(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!title.isEmpty()) {
        auto* head = new QHBoxLayout();
        head->setContentsMargins(14, 10, 10, 10);
        const DeskTextStyle t = deskTitle(14.5);
        // A long title (a customer's whole name) ends with an ellipsis.
        QLabel* titleText = tlKept(cutLabel(QString(), 1, this), title);
        titleText->setFont(t.font);
        setTextColor(titleText, t.color);
        titleText->setObjectName(QStringLiteral("panelTitle"));
        head->addWidget(titleText, 1);
        if (trailing) {
            trailing->setParent(this);
            head->addWidget(trailing, 0, Qt::AlignVCenter);
        }
        layout->addLayout(head);
        auto* rule = new QFrame(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(deskColors().border)));
        connect(&DeskState::instance(), &DeskState::themeTickChanged, rule, [rule] {
            rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(deskColors().border)));
        });
        layout->addWidget(rule);
    }
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(padding);
    child->setParent(this);
    inner->addWidget(child, expand ? 1 : 0);
    layout->addLayout(inner, expand ? 1 : 0);
    setSizePolicy(QSizePolicy::Preferred, expand ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

// ---- Kpi ----

Kpi::Kpi(const QString& label, const QString& value, const QIcon& icon, const QColor& color, const QString& sub,
         std::function<void()> onTap, QWidget* parent)
    : DeskCard(parent), accent(color) {
    const DeskColors& c = deskColors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 14, 14);
    row->setSpacing(12);

    auto* tile = new QLabel(this);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icon.pixmap(22, 22));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(css(withAlpha(color, 0.16))));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* labelText = new ElidedLabel(tlCaption(this, label), 1, this);
    labelText->setObjectName(QStringLiteral("kpiLabel"));
    labelText->setWholeTextTip(true);
    deskMuted().applyTo(labelText);
    column->addWidget(labelText);
    valueText = new FitLabel(value, this);
    valueText->setObjectName(QStringLiteral("kpiValue"));
    deskTitle(19).applyTo(valueText);
    column->addWidget(valueText);
    if (!sub.isEmpty()) {
        // Often a sentence ending in a sum ("We owe suppliers KSh ..."): it
        // wraps and shrinks before the sum is cut.
        auto* subText = new ElidedLabel(tlCaption(this, sub), 3, this);
        subText->setObjectName(QStringLiteral("kpiSub"));
        subText->setWholeTextTip(true);
        subText->setShrinkToFit(true);
        subText->setFont(deskFont(11.5));
        setTextColor(subText, c.muted);
        column->addWidget(subText);
    }
    // From the top, like the icon: labels of tiles with and without a
    // second line sit at one height.
    column->addStretch(1);
    row->addLayout(column, 1);
    setMinimumHeight(84);
    setOnTap(std::move(onTap));
}

void Kpi::setValue(const QString& value) { valueText->setText(value); }

void Kpi::paintEvent(QPaintEvent* event) {
    DeskCard::paintEvent(event);
    // The accent bar along the left edge, inside the rounded corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.setClipPath(clip);
    p.fillRect(QRectF(0, 0, 4, height()), accent);
}

// ---- pill ----

QLabel* pill(const QString& text, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    QFont f = deskFont(11.5, 700);
    label->setFont(f);
    const int h = QFontMetrics(f).height() + 6;
    label->setFixedHeight(h);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: 0 10px;")
                             .arg(css(color), css(withAlpha(color, 0.13)))
                             .arg(h / 2));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

} // namespace tillora
