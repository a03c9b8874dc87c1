// The shell's sidebar: brand head, filter, pinned section, module groups with
// their rows, and the foot with the user and the collapse button.
#include "desk/screens/shell.h"
#include "desk/screens/shell_sidebar_rows.h"
#include "desk/kit/ui.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/splash.h"
#include "desk/kit/theme.h"
#include "desk/kit/swahili.h"
#include "platform/prefs.h"
#include "store/translatable.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <map>

namespace tillora {

namespace {

// In the collapsed width the foot still fits: its margins of 14 and 12 plus the 36 wide collapse
// button make 62 of the 68 pixels. A wider button or larger margins would need a larger
// kCollapsedWidth.
constexpr int kOpenWidth = 256;
constexpr int kCollapsedWidth = 68;
constexpr int kAnimationMs = 180;

using sidebar_rows::kActiveBlue;
using sidebar_rows::kWhite;

// The sidebar keeps the dark brand look in both palettes.
QColor sidebarBackground() { return deskDark() ? QColor(0x0D, 0x17, 0x29) : hue::navy; }

// The opacity goes into the colour's alpha, and the sheet is set once. It needs no restyling on a
// theme switch because the sidebar is dark in both palettes.
QLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(withAlpha(kWhite, opacity))));
    return label;
}

} // namespace

// Looked up by the group name as the module carries it, before any translation. A group that is
// not in the table gets a half-transparent white instead of failing, so a new group works without
// an entry here.
QColor DeskShell::groupColor(const QString& group) {
    static const std::map<QString, QColor> colours = {
        {TLT("Overview"), QColor(0x5A, 0xA9, 0xFF)}, {TLT("Sell"), QColor(0x34, 0xD3, 0x99)},
        {TLT("Stock"), QColor(0xFB, 0xBF, 0x24)},    {TLT("People"), QColor(0x2D, 0xD4, 0xBF)},
        {TLT("Pharmacy"), QColor(0xF4, 0x72, 0xB6)}, {TLT("Money"), QColor(0xA7, 0x8B, 0xFA)},
        {TLT("Reports"), QColor(0x60, 0xA5, 0xFA)},  {TLT("Settings"), QColor(0x94, 0xA3, 0xB8)},
    };
    const auto it = colours.find(group);
    return it == colours.end() ? withAlpha(kWhite, 0.54) : it->second;
}

// Makes the frame and its fixed parts, and leaves the list empty until rebuildSidebar() fills it.
// The sidebar member has to be set first, because the helpers use it as the parent of what they
// create. The filter and foot helpers return nothing and leave their widgets in filterBox and
// foot, which are placed here.
QWidget* DeskShell::buildSidebar() {
    sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("deskSidebar"));
    sidebar->setFixedWidth(kOpenWidth);
    sidebar->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 14, 0, 10);
    layout->setSpacing(10);

    // Brand head.
    layout->addLayout(buildSidebarBrand());

    // Filter.
    buildSidebarFilter();
    layout->addWidget(filterBox);

    // The module list.
    list = new QScrollArea(sidebar);
    list->setObjectName(QStringLiteral("deskSidebarList"));
    // The content follows the viewport's width, so the rows stretch and shrink with the sidebar
    // while it is animated.
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::NoFocus);
    // The list is the one part with a stretch, so it takes all spare height and keeps the foot at
    // the bottom.
    layout->addWidget(list, 1);

    // Foot.
    buildSidebarFoot();
    layout->addWidget(foot);

    // animateSidebar() takes null as the sign to create the animation on first use.
    sidebarAnimation = nullptr;
    return sidebar;
}

QHBoxLayout* DeskShell::buildSidebarBrand() {
    auto* head = new QHBoxLayout();
    head->setContentsMargins(15, 0, 12, 0);
    head->setSpacing(10);
    head->addWidget(new TilloraMark(38, sidebar));
    // Both brand lines sit in one widget so that rebuildSidebar() can hide them together and leave
    // the mark standing alone in the collapsed sidebar.
    brandText = new QWidget(sidebar);
    auto* brandLines = new QVBoxLayout(brandText);
    brandLines->setContentsMargins(0, 0, 0, 0);
    brandLines->setSpacing(0);
    brandLines->addWidget(whiteLabel(QStringLiteral("Tillora"), poppins(700, 17), 1.0, brandText));
    brandLines->addWidget(whiteLabel(QStringLiteral("Pharmacy POS · Quorvel"), deskFont(11), 0.55, brandText));
    head->addWidget(brandText, 1);
    return head;
}

void DeskShell::buildSidebarFilter() {
    filterBox = new QWidget(sidebar);
    auto* filterRow = new QHBoxLayout(filterBox);
    filterRow->setContentsMargins(12, 0, 12, 0);
    filterRow->setSpacing(0);
    filter = new QLineEdit(filterBox);
    filter->setObjectName(QStringLiteral("deskSidebarFilter"));
    filter->setPlaceholderText(TLT("Filter menu"));
    filter->setFixedHeight(36);
    // Reached by a click only: Tab and the window's own choice of a field
    // (when the focused one goes) never land typing in the menu's filter.
    filter->setFocusPolicy(Qt::ClickFocus);
    filter->addAction(deskIcon(DeskIcon::filter, withAlpha(kWhite, 0.5), 16), QLineEdit::LeadingPosition);
    // The button is a child of the line edit and lies over its right end. The 28px right padding
    // set in styleSidebar() keeps typed text from running under it.
    filterClear = new QToolButton(filter);
    filterClear->setObjectName(QStringLiteral("deskSidebarFilterClear"));
    filterClear->setCursor(Qt::PointingHandCursor);
    filterClear->setIcon(deskIcon(DeskIcon::close, withAlpha(kWhite, 0.6), 14));
    filterClear->setFocusPolicy(Qt::NoFocus);
    filterClear->setAutoRaise(true);
    filterClear->hide();
    auto* clearAction = new QHBoxLayout(filter);
    clearAction->setContentsMargins(0, 0, 6, 0);
    clearAction->addStretch(1);
    clearAction->addWidget(filterClear);
    // Clearing emits textChanged, so the handler below also hides this button and brings the full
    // list back.
    connect(filterClear, &QToolButton::clicked, filter, &QLineEdit::clear);
    // Runs for typing, for the clear button and for setFilterText() alike. rebuildSidebar()
    // changes only the placeholder of the filter, which emits no textChanged, so the handler does
    // not call itself.
    connect(filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        filterClear->setVisible(!text.isEmpty());
        // The rebuild ends by putting the old scroll position back, so the reset to 0 has to come
        // after it.
        rebuildSidebar();
        // A filtered list starts at its top, wherever the full list was scrolled to.
        list->verticalScrollBar()->setValue(0);
    });
    filterRow->addWidget(filter);
}

void DeskShell::buildSidebarFoot() {
    foot = new QWidget(sidebar);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(14, 6, 12, 0);
    footRow->setSpacing(10);
    footBadge = new QLabel(foot);
    footBadge->setObjectName(QStringLiteral("deskSidebarBadge"));
    footBadge->setFixedSize(34, 34);
    footBadge->setAlignment(Qt::AlignCenter);
    footBadge->setFont(poppins(600, 14));
    footRow->addWidget(footBadge);
    auto* who = new QVBoxLayout();
    who->setSpacing(0);
    // A long name is cut with "…"; the whole name is a hover away.
    footName = new ElidedLabel(QString(), 1, foot);
    footName->setObjectName(QStringLiteral("deskSidebarUser"));
    footName->setWholeTextTip(true);
    footName->setFont(deskFont(13, 600));
    footName->setMinimumWidth(40);
    // With the width hint ignored, a long name never pushes the collapse button out; the label
    // takes what is left, down to its minimum of 40.
    footName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextColor(footName, withAlpha(kWhite, 0.95));
    footRole = whiteLabel(QString(), deskFont(11.5), 0.55, foot);
    footRole->setObjectName(QStringLiteral("deskSidebarRole"));
    who->addWidget(footName);
    who->addWidget(footRole);
    footRow->addLayout(who, 1);
    // Unlike the badge, name and role, this button stays visible in the collapsed sidebar, where
    // it is the mouse's way to open it again.
    collapseBtn = new QToolButton(sidebar);
    collapseBtn->setObjectName(QStringLiteral("deskSidebarCollapse"));
    collapseBtn->setCursor(Qt::PointingHandCursor);
    collapseBtn->setAutoRaise(true);
    collapseBtn->setFocusPolicy(Qt::NoFocus);
    collapseBtn->setFixedSize(36, 36);
    connect(collapseBtn, &QToolButton::clicked, this, [this] { setCollapsed(!collapsedValue); });
    footRow->addWidget(collapseBtn);
}

// Does nothing before the sidebar is built. After that it relies on buildSidebar() having run to
// its end, since filter, list, footBadge and collapseBtn are used unchecked.
void DeskShell::styleSidebar() {
    if (!sidebar) return;
    QPalette p = sidebar->palette();
    p.setColor(QPalette::Window, sidebarBackground());
    sidebar->setPalette(p);
    filter->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 1px solid %2;"
                                         " border-radius: 8px; padding: 0 28px 0 4px; }"
                                         "QLineEdit:focus { border-color: %3; }")
                              .arg(css(withAlpha(kWhite, 0.06)), css(withAlpha(kWhite, 0.1)), css(kActiveBlue)));
    // The second selector reaches through the viewport to the content widget. Without it the
    // content could paint its own background over the sidebar's colour.
    list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                       "QScrollBar:vertical { width: 6px; background: transparent; border: none; margin: 0; }"
                                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                            .arg(css(withAlpha(kWhite, 0.16))));
    // The radius of 17px is half of the badge's fixed 34, which makes it a circle; change the two
    // together.
    footBadge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 17px;").arg(css(kActiveBlue)));
    collapseBtn->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                                              "QToolButton:hover { background: %1; }")
                                   .arg(css(kDeskSidebarHover())));
}

// Brings the head and foot up to date, then throws away every row and makes the list anew from the
// modules, permissions, filter, pins and folds. Filtering, collapsing, pinning, folding and a
// change of language all end up here. When only the active screen changes, markSidebarActive() can
// do the work without a rebuild.
void DeskShell::rebuildSidebar() {
    if (!list) return;
    const bool narrow = collapsedValue;
    brandText->setVisible(!narrow);
    filterBox->setVisible(!narrow);
    footBadge->setVisible(!narrow);
    footName->setVisible(!narrow);
    footRole->setVisible(!narrow);
    collapseBtn->setIcon(deskIcon(narrow ? DeskIcon::chevronRight : DeskIcon::chevronLeft, withAlpha(kWhite, 0.7), 18));
    collapseBtn->setToolTip(tlCaption(this, narrow ? TLT("Show menu (Ctrl+B)") : TLT("Hide menu (Ctrl+B)")));

    const auto& session = DeskState::instance().session();
    const QString name = session ? session->userName : QString();
    footBadge->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    footName->setText(name);
    // The role in the shown language; the stored role keeps its English name.
    footRole->setText(tlCaption(this, DeskPerms::instance().role()));
    filter->setPlaceholderText(tlCaption(this, TLT("Filter menu")));

    // Before the shell has booted, the head and foot are already dressed but no rows are made, and
    // sidebarBuiltFor stays as it was.
    if (!bootedValue) return;

    // Blanks alone count as no filter. Typing " ST " gives "st", which finds every allowed module
    // of the group "Stock", because the text searched below is lowercased too.
    const QString q = filter->text().trimmed().toLower();
    // Pointers into modules, in the modules' own order and used only during this call. The click
    // handlers below capture a copy of the id instead, since they outlive it.
    std::vector<const DeskModule*> visible;
    for (const DeskModule& module : modules) {
        // Permission is checked before the filter, so a search cannot bring up a screen the user
        // may not open.
        if (!allowed(module)) continue;
        if (!q.isEmpty()) {
            // A screen is found by its name or group in either language.
            const QString sw = QStringLiteral("sw");
            const QString hay = QStringList{module.title, module.words, module.group, tlTrFor(sw, module.title),
                                            tlTrFor(sw, module.group)}
                                    .join(QLatin1Char(' '))
                                    .toLower();
            if (!hay.contains(q)) continue;
        }
        visible.push_back(&module);
    }
    const QString activeId = activeModuleId();

    // Read before the content is swapped, because the new content can change the bar's range and
    // value.
    const int scroll = list->verticalScrollBar()->value();
    // takeWidget() hands the old content over to this code, which must dispose of it. The deletion
    // is deferred because this rebuild may have been started by a click on one of those very rows
    // or headers; deleting at once would destroy the button while its signal is still being
    // handled.
    if (QWidget* old = list->takeWidget()) old->deleteLater();
    // Made inside the list from the start, so the rows' texts are translated
    // for the shell's own locale.
    auto* content = new QWidget(list->viewport());
    content->setObjectName(QStringLiteral("deskSidebarContent"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 8);
    rows->setSpacing(1);

    // The lambda borrows this call's locals by reference and must not be kept beyond it; the
    // connections it makes hold only the shell and the id.
    auto addRow = [&](const DeskModule& module, bool pinnedRow) {
        auto* row = new sidebar_rows::SidebarRow(module, module.id == activeId, pinnedRow, pinList.contains(module.id), narrow, content);
        const QString id = module.id;
        // A module that is not built still gets a row, but a click on it opens nothing.
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (built(id)) DeskNav::instance().open(id);
        });
        row->onPin = [this, id] { togglePin(id); };
        rows->addWidget(row);
    };

    // Pins are left out while filtering, since a pinned screen is also listed in its group and
    // would show twice. They appear in module order, not in the order they were pinned, and a
    // pinned id the user is not allowed to open is passed over.
    if (q.isEmpty()) {
        std::vector<const DeskModule*> pinned;
        for (const DeskModule* m : visible)
            if (pinList.contains(m->id)) pinned.push_back(m);
        if (!pinned.empty()) {
            rows->addWidget(new sidebar_rows::SidebarGroupHeader(TLT("Pinned"), hue::amber, DeskIcon::pin, 0, false, false, narrow,
                                            content));
            for (const DeskModule* m : pinned) addRow(*m, true);
        }
    }

    // Groups come in the order of their first visible module, so one with no visible module gets
    // no header. Modules of Sell, Stock and Sell give the headers Sell with a count of 2, then
    // Stock with 1.
    QStringList groups;
    for (const DeskModule* m : visible)
        if (!groups.contains(m->group)) groups << m->group;
    for (const QString& group : groups) {
        int count = 0;
        for (const DeskModule* m : visible)
            if (m->group == group) ++count;
        // A filter opens folded groups so that their matches show. foldedList itself is untouched,
        // so the fold returns once the filter is cleared.
        const bool isFolded = foldedList.contains(group) && q.isEmpty();
        auto* header = new sidebar_rows::SidebarGroupHeader(group, groupColor(group), std::nullopt, count, true, isFolded, narrow, content);
        // Headers in the collapsed sidebar do not fold, which is why the next check lists a folded
        // group's rows there: the user would have no way to open it.
        if (!narrow) connect(header, &QAbstractButton::clicked, this, [this, group] { toggleFold(group); });
        rows->addWidget(header);
        if (isFolded && !narrow) continue;
        for (const DeskModule* m : visible)
            if (m->group == group) addRow(*m, false);
    }

    // Reached when the filter matches nothing, and also when the user is allowed no module at all.
    if (visible.empty()) {
        auto* none = whiteLabel(tlCaption(this, TLT("Nothing matches.")), deskFont(12.5), 0.55, content);
        none->setObjectName(QStringLiteral("deskNothingMatches"));
        none->setContentsMargins(20, 12, 12, 12);
        none->setWordWrap(true);
        rows->addWidget(none);
    }
    if (!narrow && q.isEmpty()) {
        auto* tip = whiteLabel(tlCaption(content, TLT("Tip: right-click a screen to pin it to the top.")), deskFont(11.5), 0.4,
                               content);
        tip->setObjectName(QStringLiteral("deskPinTip"));
        tip->setWordWrap(true);
        tip->setContentsMargins(20, 14, 16, 4);
        rows->addWidget(tip);
    }
    rows->addStretch(1);
    // Set only after the content has its layout and rows, as QScrollArea expects. The list owns
    // the content from here until the next takeWidget().
    list->setWidget(content);
    // The bar clamps the value to its range, so an old position beyond the end of a shorter list
    // becomes the last possible one.
    list->verticalScrollBar()->setValue(scroll);
    // Recorded from the same state the rows were just made of, so markSidebarActive() can tell
    // later whether they are still current.
    sidebarBuiltFor = sidebarKey();
}

// A fingerprint compared only for equality, never parsed. With the wide sidebar, no filter, "pos"
// pinned and nothing folded it starts with the lines "wide", "", "pos" and "". Anything new that
// the rows are made from has to be added here, or markSidebarActive() will keep outdated rows. The
// filter must exist when this is called.
QString DeskShell::sidebarKey() const {
    // Everything the rows are made of but which one is active.
    QStringList key{collapsedValue ? QStringLiteral("narrow") : QStringLiteral("wide"), filter->text().trimmed().toLower(),
                    pinList.join(QLatin1Char(',')), foldedList.join(QLatin1Char(',')),
                    QString::number(DeskState::instance().themeTick()), DeskState::instance().locale(), locale().name()};
    // The allowed ids are part of the key, so a change of permissions makes the rows outdated as
    // well.
    for (const DeskModule& module : modules)
        if (allowed(module)) key << module.id;
    return key.join(QLatin1Char('\n'));
}

// Moves the highlight on the existing rows, keeping the scroll position and the widgets. False
// means the rows are missing or outdated and nothing was changed, so the caller needs
// rebuildSidebar() instead. The null checks must stay ahead of sidebarKey(), which uses the filter
// unchecked.
bool DeskShell::markSidebarActive() {
    if (!bootedValue || !list || !list->widget() || sidebarBuiltFor != sidebarKey()) return false;
    const QString activeId = activeModuleId();
    // The rows carry no meta object of their own: found as buttons.
    for (QAbstractButton* button : list->widget()->findChildren<QAbstractButton*>())
        if (auto* row = dynamic_cast<sidebar_rows::SidebarRow*>(button)) row->setActive(row->module.id == activeId);
    return true;
}

// Scrolls the list just far enough to show the active module's row, and leaves it alone if that
// row is already in sight.
void DeskShell::revealSidebarActive() {
    if (!bootedValue || !list || !list->widget()) return;
    const QString activeId = activeModuleId();
    if (activeId.isEmpty()) return;
    QWidget* content = list->widget();
    // A list just built has its rows placed only once its layout runs.
    if (QLayout* rows = content->layout()) rows->activate();
    // The visible part of the list in the content's coordinates, the same ones row->geometry()
    // uses. Scrolled to 300 with a viewport 500 high, it covers 300 to 800; a row from 790 to 826
    // is cut off and so does not count as in sight.
    const QRect inSight(QPoint(0, list->verticalScrollBar()->value()), list->viewport()->size());
    // The row in the module's group, or its pinned row; nothing moves while
    // either shows whole (a folded group has no row of its own).
    QWidget* target = nullptr;
    // The group row is tried first and target is set only once, so it is the one scrolled to when
    // neither row is in sight. The pinned row serves when the group is folded.
    for (const QString& prefix : {QStringLiteral("deskNav_"), QStringLiteral("deskPinned_")}) {
        auto* row = content->findChild<QWidget*>(prefix + activeId, Qt::FindDirectChildrenOnly);
        if (!row) continue;
        if (inSight.contains(row->geometry())) return;
        if (!target) target = row;
    }
    // The vertical margin of one row height keeps a neighbouring row in view, so the active one
    // does not stick to the edge.
    if (target) list->ensureWidgetVisible(target, 0, target->height());
}

// The flag is set before the two calls because both read it. The rows take their new form at once,
// while the width follows over kAnimationMs.
void DeskShell::setCollapsed(bool collapse) {
    if (collapse == collapsedValue) return;
    collapsedValue = collapse;
    rebuildSidebar();
    animateSidebar();
}

void DeskShell::animateSidebar() {
    if (!sidebarAnimation) {
        sidebarAnimation = new QVariantAnimation(this);
        sidebarAnimation->setDuration(kAnimationMs);
        sidebarAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(sidebarAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { sidebar->setFixedWidth(value.toInt()); });
    }
    // Stopped first, then started from the width of this moment, so a second toggle halfway turns
    // round without a jump. If closing has reached 150, opening again runs from 150 to 256, not
    // from 68.
    sidebarAnimation->stop();
    sidebarAnimation->setStartValue(sidebar->width());
    sidebarAnimation->setEndValue(collapsedValue ? kCollapsedWidth : kOpenWidth);
    sidebarAnimation->start();
}

// The list is changed and shown first and stored afterwards. removeAll() also clears an id that
// was in the list twice.
void DeskShell::togglePin(const QString& id) {
    if (pinList.contains(id)) {
        pinList.removeAll(id);
    } else {
        pinList << id;
    }
    rebuildSidebar();
    storePins();
}

void DeskShell::toggleFold(const QString& group) {
    if (foldedList.contains(group)) {
        foldedList.removeAll(group);
    } else {
        foldedList << group;
    }
    rebuildSidebar();
    storeFolded();
}

// Pins are kept per user: user 7 has the key "desk_pins_7". With no session there is no user to
// store them for, and the change stays in memory only.
void DeskShell::storePins() {
    const auto& session = DeskState::instance().session();
    if (!session) return;
    Prefs::instance().setList(QStringLiteral("desk_pins_") + QString::number(session->userId), pinList);
}

// The key has no user id in it, so unlike the pins, the folded groups are shared by everyone who
// uses these preferences.
void DeskShell::storeFolded() { Prefs::instance().setList(QStringLiteral("desk_folded"), foldedList); }

QString DeskShell::filterText() const { return filter ? filter->text() : QString(); }

// Goes through the line edit, so a changed text sets off the same rebuild and scroll to the top as
// typing; setting the same text again does nothing. Before the filter is built the call is
// ignored.
void DeskShell::setFilterText(const QString& text) {
    if (filter) filter->setText(text);
}

} // namespace tillora
