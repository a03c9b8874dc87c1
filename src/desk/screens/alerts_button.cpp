/*
 * Draws a bell button with a count badge and builds the drop-down panel that lists the alerts. The
 * stored list feeds the badge, the bell's colour and the next panel; a panel already open keeps
 * the entries it was built with. A click runs showPanel(), which has buildPanel() make a new menu
 * and pops it up under the button. In that menu a QWidgetAction wraps an AlertEntry: the widget
 * turns a mouse release into a trigger of its action, and the action's handler closes the menu and
 * emits chosen().
 */
#include "desk/screens/alerts_button.h"

#include <QGraphicsOpacityEffect>

#include "desk/navigation/nav.h"
#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace tillora {

namespace {

constexpr int kEntryWidth = 380;
constexpr int kBadgeEdge = 36;

// The alert's icon in its colour on a round tint of the same colour.
class AlertBadge : public QWidget {
public:
    AlertBadge(DeskIcon icon, const QColor& color, QWidget* parent) : QWidget(parent), icon(icon), color(color) {
        setFixedSize(kBadgeEdge, kBadgeEdge);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, 0.14));
        p.drawEllipse(rect());
        const int size = 18;
        // Centres the icon: with the 36-pixel edge, (36 - 18) / 2 puts it 9 pixels in on both
        // axes.
        p.drawPixmap((width() - size) / 2, (height() - size) / 2, deskIconPixmap(icon, color, size));
    }

private:
    DeskIcon icon;
    QColor color;
};

// One entry of the panel; a click triggers its action.
class AlertEntry : public QWidget {
public:
    AlertEntry(const DeskAlert& alert, QAction* action, QWidget* parent) : QWidget(parent), action(action) {
        setFixedWidth(kEntryWidth);
        // Makes Qt send the HoverEnter and HoverLeave events that event() turns into repaints;
        // without them the highlight would not follow the mouse.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        const DeskColors& c = deskColors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        row->addWidget(new AlertBadge(alert.icon, alert.color, this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        // The alert's texts are English (its templates filled); the panel shows
        // them in the desk's language.
        QLabel* title = plainLabel(tlCaption(this, alert.title), deskFont(14, 700), c.ink, this);
        title->setObjectName(QStringLiteral("alertTitle"));
        title->setWordWrap(true);
        QLabel* detail = plainLabel(tlCaption(this, alert.detail), deskFont(12.5), c.muted, this);
        detail->setObjectName(QStringLiteral("alertDetail"));
        detail->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A disabled entry gets no highlight, so it does not look clickable.
        if (!underMouse() || !isEnabled()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(deskColors().accent, deskDark() ? 0.14 : 0.08));
        p.drawRoundedRect(rect().adjusted(2, 0, -2, 0), 8, 8);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must fall inside the entry, so pressing and then dragging off it cancels the
        // click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            action->trigger();
        else
            QWidget::mouseReleaseEvent(e);
    }

private:
    // Borrowed: the menu that holds this entry is the action's parent.
    QAction* action;
};

} // namespace

AlertsButton::AlertsButton(QWidget* parent) : QToolButton(parent) {
    setToolTip(tlCaption(this, TLT("Alerts")));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    setIconSize(QSize(22, 22));
    refreshIcon();
    connect(this, &QToolButton::clicked, this, &AlertsButton::showPanel);
}

void AlertsButton::setAlerts(std::vector<DeskAlert> alerts) {
    list = std::move(alerts);
    refreshIcon();
    update();
}

QColor AlertsButton::badgeColor() const {
    // An empty list counts as not urgent and gives amber, but then the badge is not painted.
    const bool urgent = std::any_of(list.begin(), list.end(), [](const DeskAlert& a) { return a.urgent; });
    return urgent ? hue::red : hue::amber;
}

// The colour is fixed in the icon when it is made, so this has to run again after a change of the
// list or of the palette.
void AlertsButton::refreshIcon() {
    const DeskColors& c = deskColors();
    setIcon(deskIcon(DeskIcon::bell, list.empty() ? c.muted : c.ink, 22));
}

void AlertsButton::changeEvent(QEvent* event) {
    // The palette can change under a live button.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshIcon();
    QToolButton::changeEvent(event);
}

QMenu* AlertsButton::buildPanel() {
    // A panel that is still alive is deleted once control is back in the event loop; from here on
    // only the new one is tracked.
    if (open) open->deleteLater();
    auto* menu = new QMenu(this);
    // Closing the menu deletes it along with its actions and entries, and the QPointer in open
    // then reads as null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("alertsPanel"));
    open = menu;

    const QString head = list.empty() ? tlCaption(this, TLT("All clear. Nothing needs attention."))
                                      : tlCaption(this, TLT("Needs attention (%1)")).arg(list.size());
    auto* headAction = new QWidgetAction(menu);
    QLabel* headLabel = plainLabel(head, deskFont(13, 600), deskColors().muted, menu);
    headLabel->setObjectName(QStringLiteral("alertsHead"));
    headLabel->setContentsMargins(14, 8, 14, 6);
    headAction->setDefaultWidget(headLabel);
    headAction->setEnabled(false);
    menu->addAction(headAction);

    for (const DeskAlert& alert : list) {
        auto* action = new QWidgetAction(menu);
        action->setText(tlCaption(this, alert.title));
        action->setData(alert.module);
        auto* entry = new AlertEntry(alert, action, menu);
        action->setDefaultWidget(entry);
        // With no canOpen set, every entry stays enabled. Otherwise both halves are disabled: the
        // action ignores trigger(), and the widget takes no clicks.
        if (canOpen && !canOpen(alert.module)) {
            action->setEnabled(false);
            entry->setEnabled(false);
            entry->setToolTip(tlCaption(this, kNotInThisVersion));
            entry->setCursor(Qt::ArrowCursor);
            // Dimmed like a sidebar row of a screen not in this build.
            auto* fade = new QGraphicsOpacityEffect(entry);
            fade->setOpacity(0.45);
            entry->setGraphicsEffect(fade);
        }
        // The module is copied: the list may be replaced while the panel is open.
        connect(action, &QAction::triggered, this, [this, menu, module = alert.module] {
            // Closing first takes the panel off the screen before the receivers of chosen() run.
            // The deletion this causes is deferred, so the menu is not destroyed in the middle of
            // this handler.
            menu->close();
            emit chosen(module);
        });
        menu->addAction(action);
    }
    return menu;
}

void AlertsButton::showPanel() {
    QMenu* menu = buildPanel();
    // Lines the entries up 12 pixels left of the button's right edge: x = 40 - 380 - 12 = -352, so
    // a 380-wide entry ends at 28 in the button's 40. y = 44 leaves a gap of 4 below the button.
    menu->popup(mapToGlobal(QPoint(width() - kEntryWidth - 12, height() + 4)));
}

void AlertsButton::paintEvent(QPaintEvent* event) {
    // The base class paints first so that the badge lies over the bell.
    QToolButton::paintEvent(event);
    if (!badgeShown()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString text = badgeText();
    QFont font = deskFont(10, 700);
    p.setFont(font);
    const int h = 16;
    // Never narrower than it is high, so a short number sits in a circle: text 6 wide gives
    // max(16, 14) = 16, text 14 wide gives 22. The metrics are those of the font set on the
    // painter just before.
    const int w = std::max(h, p.fontMetrics().horizontalAdvance(text) + 8);
    const QRect badge(width() - w - 2, 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeColor());
    p.drawRoundedRect(badge, h / 2.0, h / 2.0);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, text);
}

} // namespace tillora
