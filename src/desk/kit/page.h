#pragma once

#include <QFrame>
#include <QIcon>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QTabBar;
class QToolButton;

namespace tillora {

class ElidedLabel;
class FitLabel;

// Empties a layout whose widgets are about to be built anew: each goes out of
// sight at once and is deleted later, since this may run inside a click on
// one of them. The widgets of nested layouts go with them.
void deskClearLayout(QLayout* layout);

// Takes a screen's page that is built anew out of its holder the same way.
// Nothing without a page.
void deskDropWidget(QLayout* holder, QWidget* page);
// The same, and forgets the page.
template <typename Page>
void deskDropPage(QLayout* holder, Page*& page) {
    deskDropWidget(holder, page);
    page = nullptr;
}

// Puts `next` in the holder in place of the page, dropped as above, and
// keeps it: the one way a screen changes its page.
template <typename Page>
void deskSwapPage(QLayout* holder, Page*& page, Page* next) {
    deskDropPage(holder, page);
    page = next;
    holder->addWidget(next);
}

// A scroll area without a frame that fits `body` to its width.
QScrollArea* deskScrollArea(QWidget* body);

// A card of the theme (surface, thin border, rounded corners). With an
// action set, the whole card reacts to a click.
class DeskCard : public QFrame {
    Q_OBJECT
public:
    explicit DeskCard(QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    bool tappable() const { return static_cast<bool>(tap); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A card that reacts to a click is reached with Tab and runs with Enter or Space.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void runTap();

private:
    std::function<void()> tap;
    bool pressed = false;
};

// The one frame of a screen's page, in one of two styles.
// The desk's own: an accent bar, the title (size 21) with an optional muted
// subtitle, the actions at the right end of the title row, and the body
// filling the rest, 14 below, on the page colour; its captions follow a
// change of language.
// The brand bar (the screens carried over from the phone app, see tlPage): a
// brand-blue bar 50 high with the translated title in white, the actions,
// and the tab bar under it when given; the body at the top centre, at most
// 1180 wide, and as high as the page when its vertical size policy expands;
// the floating button at the bottom right. With onBack set (a page opened
// over another) the bar shows a back arrow.
class DeskPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 50;
    static constexpr int kMaxBodyWidth = 1180;
    // The floating button's distance from the page's corner.
    static constexpr int kFabGap = 24;

    // The desk's own style.
    DeskPage(const QString& title, QWidget* body, const QString& subtitle = {}, const QList<QWidget*>& actions = {},
             const QMargins& padding = QMargins(22, 18, 22, 18), QWidget* parent = nullptr);
    // The brand-bar style.
    static DeskPage* withBrandBar(const QString& title, QWidget* body, const QList<QWidget*>& actions = {},
                                  QWidget* fab = nullptr, QTabBar* tabs = nullptr, QWidget* parent = nullptr);

    QWidget* body() const { return content; }
    QLabel* titleLabel() const { return heading; }
    // The brand bar's back arrow: shown with an action, hidden without one
    // (nothing in the desk's own style).
    void setOnBack(std::function<void()> onBack);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DeskPage(QWidget* body, QWidget* parent);
    void buildBrandBar(const QString& title, const QList<QWidget*>& actions, QWidget* fab, QTabBar* tabs);
    void placeFab();

    QWidget* content;
    QLabel* heading = nullptr;
    QWidget* floating = nullptr;
    QToolButton* back = nullptr;
    std::function<void()> goBack;
};

// The brand-bar page of the phone-derived screens.
inline DeskPage* tlPage(const QString& title, QWidget* body, const QList<QWidget*>& actions = {},
                        QWidget* fab = nullptr, QTabBar* tabs = nullptr, QWidget* parent = nullptr) {
    return DeskPage::withBrandBar(title, body, actions, fab, tabs, parent);
}

// A bordered panel; with a title, a header row (title at 14.5 and the
// trailing view) ruled off from the content. `expand`: the content fills the
// height left; otherwise the panel is as high as its content.
class DeskPanel : public DeskCard {
    Q_OBJECT
public:
    explicit DeskPanel(QWidget* child, const QString& title = {}, QWidget* trailing = nullptr,
                       const QMargins& padding = QMargins(14, 14, 14, 14), bool expand = false,
                       QWidget* parent = nullptr);
    QWidget* child() const { return content; }

private:
    QWidget* content;
};

// A key figure: an accent bar at the left edge, the icon on a tinted square,
// the label (one muted line), the value (title style 19, shrunk to fit) and an
// optional small line under it (on up to three lines, shrunk before its figure
// is cut). With onTap the card is clickable.
class Kpi : public DeskCard {
    Q_OBJECT
public:
    Kpi(const QString& label, const QString& value, const QIcon& icon, const QColor& color, const QString& sub = {},
        std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setValue(const QString& value);
    FitLabel* valueLabel() const { return valueText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent;
    FitLabel* valueText;
};

// A small status label with fully rounded ends: bold 11.5 text in the colour
// on the same colour at 13 %. The text is plain.
QLabel* pill(const QString& text, const QColor& color, QWidget* parent = nullptr);

} // namespace tillora
