#include "desk/screens/shell.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/state.h"
#include "store/translatable.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

// The shell's tab strip: a button per open tab, kept and updated in place.

namespace tillora {

namespace {

constexpr int kTabStripHeight = 40;
constexpr int kTabMin = 120;
constexpr int kTabMax = 230;

// One tab of the strip: icon, title and, when the tab can close, a close
// button. A click shows it; a middle click or the close button closes it.
class TabButton : public QAbstractButton {
public:
    TabButton(DeskIcon icon, const QString& title, bool active, bool closable, QWidget* parent)
        : QAbstractButton(parent), icon(icon), isActive(active) {
        setObjectName(QStringLiteral("deskTab"));
        setCheckable(false);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setProperty("active", active);
        close = new QToolButton(this);
        close->setObjectName(QStringLiteral("deskTabClose"));
        close->setToolTip(tlCaption(close, TLT("Close (Ctrl+W)")));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);
        close->setFixedSize(22, 22);
        // A tab that cannot close shows no button that would do nothing.
        close->setVisible(closable);
        restyle();
        setTitle(title);
        setFixedHeight(kTabStripHeight);
    }

    // The tab's page stack: what the button stands for in the strip.
    QStackedWidget* stack = nullptr;

    // The strip keeps its buttons from one change of the tabs to the next;
    // these bring one up to date, each only when something changed.
    void setTitle(const QString& title) {
        if (text() == title && !text().isEmpty()) return;
        setText(title);
        setToolTip(title);
        fit();
    }
    void setActive(bool active) {
        if (isActive == active) return;
        isActive = active;
        setProperty("active", active);
        fit();
        update();
    }
    void setClosable(bool closable) {
        if (close->isHidden() != closable) return;
        close->setVisible(closable);
        fit();
        update();
    }
    // The close button's icon in the palette's colours.
    void restyle() {
        if (styledFor == DeskState::instance().themeTick() && !close->icon().isNull()) return;
        styledFor = DeskState::instance().themeTick();
        close->setIcon(deskIcon(DeskIcon::close, deskColors().muted, 14));
        update();
    }

    QToolButton* close;
    std::function<void()> onClose;

protected:
    QFont titleFont() const { return deskFont(13, isActive ? 600 : 400); }
    // As wide as the title asks, within the strip's limits.
    void fit() {
        const QFontMetrics fm(titleFont());
        const int natural = 12 + 16 + 8 + fm.horizontalAdvance(text()) + 8 + closeRoom() + 8;
        setFixedWidth(std::clamp(natural, kTabMin, kTabMax));
    }
    // The width the close button takes at the tab's end (none when hidden).
    int closeRoom() const { return close->isHidden() ? 0 : close->width(); }

    void resizeEvent(QResizeEvent*) override { close->move(width() - 8 - close->width(), (height() - close->height()) / 2); }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton && rect().contains(event->position().toPoint())) {
            event->accept();
            if (onClose) onClose();
            return;
        }
        QAbstractButton::mouseReleaseEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        QAbstractButton::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const DeskColors& c = deskColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isActive) {
            p.fillRect(rect(), c.page);
            p.fillRect(QRectF(0, 0, width(), 2), c.accent);
        } else if (underMouse()) {
            p.fillRect(rect(), withAlpha(c.ink, 0.04));
        }
        p.setPen(QPen(c.border, 1));
        p.drawLine(QPointF(width() - 0.5, 8), QPointF(width() - 0.5, height() - 8));
        p.drawPixmap(QPointF(12, (height() - 16) / 2.0), deskIconPixmap(icon, isActive ? c.accent : c.muted, 16));
        const QFont font = titleFont();
        p.setFont(font);
        p.setPen(isActive ? c.ink : c.muted);
        const QRectF textBox(36, 0, std::max(0, width() - 36 - 8 - closeRoom() - (closeRoom() ? 6 : 0)), height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    DeskIcon icon;
    bool isActive;
    int styledFor = -1;
};

// Runs a step each time the watched widget changes size or lays out anew.
class OnResize : public QObject {
public:
    OnResize(QWidget* watched, std::function<void()> step) : QObject(watched), step(std::move(step)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) step();
        return false;
    }

private:
    std::function<void()> step;
};

QToolButton* stripButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(28, kTabStripHeight);
    return b;
}
} // namespace

// ----- Tab strip -------------------------------------------------------------

QWidget* DeskShell::buildTabStrip() {
    tabStrip = new QFrame(this);
    tabStrip->setObjectName(QStringLiteral("deskTabStrip"));
    tabStrip->setFixedHeight(kTabStripHeight + 1);
    tabStrip->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(tabStrip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabScroll = new QScrollArea(tabStrip);
    tabScroll->setObjectName(QStringLiteral("deskTabScroll"));
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setFixedHeight(kTabStripHeight);
    tabScroll->setWidgetResizable(true);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setFocusPolicy(Qt::NoFocus);
    // Tabs that overflow the strip scroll with its arrows; the list button
    // names every open tab, so none is ever out of reach.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(tabScroll, 1);
    tabLeft = stripButton("deskTabLeft", tabStrip);
    tabLeft->setArrowType(Qt::LeftArrow);
    tabLeft->setAutoRepeat(true);
    tabRight = stripButton("deskTabRight", tabStrip);
    tabRight->setArrowType(Qt::RightArrow);
    tabRight->setAutoRepeat(true);
    tabList = stripButton("deskTabList", tabStrip);
    tabList->setArrowType(Qt::DownArrow);
    tabList->setPopupMode(QToolButton::InstantPopup);
    tabList->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    tabMenu = new QMenu(tabList);
    tabMenu->setObjectName(QStringLiteral("deskTabMenu"));
    tabList->setMenu(tabMenu);
    connect(tabMenu, &QMenu::aboutToShow, this, &DeskShell::fillTabMenu);
    row->addWidget(tabLeft);
    row->addWidget(tabRight);
    row->addWidget(tabList);
    const auto step = [this](int sign) {
        QScrollBar* bar = tabScroll->horizontalScrollBar();
        bar->setValue(bar->value() + sign * kTabMin);
        updateTabOverflow();
    };
    connect(tabLeft, &QToolButton::clicked, this, [step] { step(-1); });
    connect(tabRight, &QToolButton::clicked, this, [step] { step(1); });
    connect(tabScroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateTabOverflow(); });
    new OnResize(tabScroll->viewport(), [this] { keepActiveTabInSight(); });
    column->addLayout(row);
    tabStripLine = new QFrame(tabStrip);
    tabStripLine->setFixedHeight(1);
    tabStripLine->setAutoFillBackground(true);
    column->addWidget(tabStripLine);
    return tabStrip;
}

void DeskShell::rebuildTabStrip() {
    if (!tabScroll) return;
    // The strip keeps its buttons: a tab opened adds one, a tab closed drops
    // its own, and the rest are brought up to date in place. Building every
    // button anew (and moving the new row into the strip, which restyles it
    // whole) held the window longer with every tab open.
    auto* content = tabScroll->widget();
    if (!content) {
        content = new QWidget();
        content->setObjectName(QStringLiteral("deskTabs"));
        content->setStyleSheet(QStringLiteral("#deskTabs { background: transparent; }"));
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addStretch(1);
        // In while empty: the buttons are made inside it from then on.
        tabScroll->setWidget(content);
    }
    auto* row = static_cast<QHBoxLayout*>(content->layout());
    std::vector<TabButton*> kept;
    for (int i = 0; i < row->count(); ++i)
        if (auto* button = dynamic_cast<TabButton*>(row->itemAt(i)->widget())) kept.push_back(button);
    const auto open = [this](const QStackedWidget* stack) {
        return std::any_of(tabs.begin(), tabs.end(), [stack](const Tab& tab) { return tab.stack == stack; });
    };
    const auto drop = [row](TabButton* button) {
        row->removeWidget(button);
        button->hide();
        // Out of the strip's look-ups at once; deleted later, since its own
        // close button may be what asked for this.
        button->setObjectName(QString());
        button->deleteLater();
    };
    std::erase_if(kept, [&](TabButton* button) {
        if (open(button->stack)) return false;
        drop(button);
        return true;
    });
    // Tabs are only added at the end or closed, so the buttons kept are the
    // first tabs' in order; should they not be, the strip starts afresh.
    bool inOrder = kept.size() <= tabs.size();
    for (size_t k = 0; inOrder && k < kept.size(); ++k) inOrder = kept[k]->stack == tabs[k].stack;
    if (!inOrder) {
        for (TabButton* button : kept) drop(button);
        kept.clear();
    }

    TabButton* shown = nullptr;
    for (int i = 0; i < tabCount(); ++i) {
        const Tab& tab = tabs[i];
        // A second copy of a screen is titled "New Purchase 2": its name is
        // translated and the number kept.
        const QString& name = tab.module.title;
        const QString title = !name.isEmpty() && tab.title.startsWith(name) && tab.title != name
                                  ? tlTr(this, name) + tab.title.mid(name.size())
                                  : tlTr(this, tab.title);
        TabButton* button = i < static_cast<int>(kept.size()) ? kept[static_cast<size_t>(i)] : nullptr;
        if (button) {
            button->setTitle(title);
            button->setActive(i == active);
            button->setClosable(tabClosable(i));
            button->restyle();
        } else {
            button = new TabButton(tab.module.icon, title, i == active, tabClosable(i), content);
            QStackedWidget* stack = tab.stack;
            button->stack = stack;
            // Found by its stack: the index may have moved by the time it is used.
            auto indexOf = [this, stack]() -> int {
                for (int k = 0; k < tabCount(); ++k)
                    if (tabs[k].stack == stack) return k;
                return -1;
            };
            connect(button, &QAbstractButton::clicked, this, [this, indexOf] { setActiveTab(indexOf()); });
            button->onClose = [this, indexOf] {
                const int index = indexOf();
                if (index >= 0) closeTab(index);
            };
            connect(button->close, &QToolButton::clicked, this, [this, indexOf] {
                const int index = indexOf();
                if (index >= 0) closeTab(index);
            });
            // Before the stretch that ends the row.
            row->insertWidget(row->count() - 1, button);
            button->show();
        }
        if (i == active) shown = button;
    }
    if (shown) keepActiveTabInSight();
    updateTabOverflow();
}

void DeskShell::keepActiveTabInSight() {
    if (!tabScroll || !tabScroll->widget()) return;
    QWidget* content = tabScroll->widget();
    // A button just added has no place yet: the row is laid out first, and
    // the content takes its new width, or the scroll would aim at nothing.
    if (content->layout()) content->layout()->activate();
    const int wanted = content->sizeHint().width();
    if (content->width() != std::max(wanted, tabScroll->viewport()->width()))
        content->resize(std::max(wanted, tabScroll->viewport()->width()), tabScroll->viewport()->height());
    for (auto* button : content->findChildren<QAbstractButton*>(QStringLiteral("deskTab"), Qt::FindDirectChildrenOnly))
        if (button->property("active").toBool() && button->isVisibleTo(content)) {
            tabScroll->ensureWidgetVisible(button, 0, 0);
            break;
        }
    updateTabOverflow();
}

void DeskShell::updateTabOverflow() {
    if (!tabScroll || !tabLeft) return;
    const QScrollBar* bar = tabScroll->horizontalScrollBar();
    const bool overflow = bar->maximum() > 0;
    tabLeft->setVisible(overflow);
    tabRight->setVisible(overflow);
    tabLeft->setEnabled(bar->value() > bar->minimum());
    tabRight->setEnabled(bar->value() < bar->maximum());
    tabLeft->setToolTip(tlTr(this, TLT("Scroll the tabs left")));
    tabRight->setToolTip(tlTr(this, TLT("Scroll the tabs right")));
    tabList->setToolTip(tlTr(this, TLT("Open tabs")));
    tabList->setVisible(tabCount() > 1);
}

void DeskShell::fillTabMenu() {
    tabMenu->clear();
    for (int i = 0; i < tabCount(); ++i) {
        const Tab& tab = tabs[i];
        const QString& name = tab.module.title;
        const QString title = !name.isEmpty() && tab.title.startsWith(name) && tab.title != name
                                  ? tlTr(this, name) + tab.title.mid(name.size())
                                  : tlTr(this, tab.title);
        QAction* action = tabMenu->addAction(title);
        action->setCheckable(true);
        action->setChecked(i == active);
        QStackedWidget* stack = tab.stack;
        connect(action, &QAction::triggered, this, [this, stack] {
            for (int k = 0; k < tabCount(); ++k)
                if (tabs[k].stack == stack) setActiveTab(k);
        });
    }
}

} // namespace tillora
