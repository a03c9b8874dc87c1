/*
 * A button that shows a period and opens a menu of presets, plus a calendar for a range of the
 * user's own. Every menu entry leads to choose(), which makes the range and passes it to the
 * callback; the button's own text changes only when setRange() is called, so the owner has to call
 * it to show the new period. The calendar sheet takes a range in two clicks, with choosingEnd
 * telling them apart, and showRange() brings the marks, the caption and the Save button into line
 * after each accepted click.
 */
#include "desk/kit/date_range_button.h"

#include "desk/state.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/clock.h"
#include "store/translatable.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace tillora {

namespace {
// The label that marks a range picked by hand. Captions compare against this English text to
// decide whether to show the dates alone, so the label must be stored untranslated.
const QString kCustom = TLT("Custom");
const QString kCustomEntry = TLT("Custom range\u2026");
} // namespace

// ---- RangeCalendar ----

QDate RangeCalendar::firstDay() { return QDate(2015, 1, 1); }

// Read from the clock at each call, so the limit is 366 days after the current day.
QDate RangeCalendar::lastDay() { return Clock::now().date().addDays(366); }

RangeCalendar::RangeCalendar(const DateRange& start, QWidget* parent) : DeskSheet(parent) {
    setWindowTitle(tlCaption(this, TLT("Choose period")));
    setMaximumSize(420, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    const DeskTextStyle t = deskTitle(17);
    layout->addWidget(plainLabel(tlCaption(this, TLT("Choose period")), t.font, t.color, this));
    const DeskTextStyle m = deskMuted();
    caption = plainLabel(QString(), m.font, m.color, this);
    layout->addWidget(caption);

    cal = new QCalendarWidget(this);
    cal->setMinimumDate(firstDay());
    cal->setMaximumDate(lastDay());
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setGridVisible(false);
    cal->setFirstDayOfWeek(Qt::Monday);
    // Weekends in ink like other days (red is the colour of errors here); the
    // month arrows come from the theme's style.
    QTextCharFormat weekend;
    weekend.setForeground(deskColors().ink);
    cal->setWeekdayTextFormat(Qt::Saturday, weekend);
    cal->setWeekdayTextFormat(Qt::Sunday, weekend);
    layout->addWidget(cal, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tlCaption(this, TLT("Cancel")), this);
    // Push buttons in a QDialog are auto-default, which would let Cancel answer Enter. Both
    // buttons have this turned off, and setDefaultAction() names Save.
    cancel->setAutoDefault(false);
    save = new QPushButton(tlCaption(this, TLT("Save")), this);
    save->setProperty("kind", QStringLiteral("filled"));
    save->setAutoDefault(false);
    setDefaultAction(save);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cal, &QCalendarWidget::clicked, this, &RangeCalendar::pick);

    // The start is brought into the allowed days first and then serves as the lower bound for the
    // end, so first never exceeds last. A range lying wholly in 2014 becomes the single day 1
    // January 2015, and a reversed one shrinks to its start day.
    first = std::clamp(start.from, firstDay(), lastDay());
    last = std::clamp(start.to, first, lastDay());
    cal->setSelectedDate(last);
    showRange();
}

// Clicking 10 March gives 10 to 10 March and waits for the end; clicking 5 March next gives 5 to
// 10 March. A third click begins a new range. Days outside the limits are ignored and do not use
// up a click.
void RangeCalendar::pick(const QDate& day) {
    if (!day.isValid() || day < firstDay() || day > lastDay()) return;
    if (!choosingEnd) {
        first = day;
        // Both ends are set at once, so the range is complete even between the clicks, and an
        // older end day cannot linger.
        last = day;
        choosingEnd = true;
    } else {
        // A second click before the first turns the two around, which keeps first at or before
        // last for the loop in showRange().
        if (day < first) {
            last = first;
            first = day;
        } else {
            last = day;
        }
        choosingEnd = false;
    }
    showRange();
}

// Redraws everything that depends on the range. Setting the calendar's selection from code does
// not emit clicked, so this does not lead back into pick().
void RangeCalendar::showRange() {
    // Days of the range are marked; the formats of earlier marks are cleared first.
    cal->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat inRange;
    inRange.setBackground(withAlpha(deskColors().accent, deskDark() ? 0.35 : 0.16));
    QTextCharFormat ends;
    ends.setBackground(deskColors().accent);
    ends.setForeground(Qt::white);
    // The tint goes on every day first and the ends are painted over it, since a date keeps only
    // the last format given to it. In the other order the ends would lose their solid accent.
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) cal->setDateTextFormat(d, inRange);
    cal->setDateTextFormat(first, ends);
    cal->setDateTextFormat(last, ends);
    // The calendar's own selection marks the day the range ends on (or begins, mid-pick).
    cal->setSelectedDate(choosingEnd ? first : last);
    caption->setText(choosingEnd ? tlCaption(this, TLT("Now click the last day"))
                                 : DateRange{first, last, kCustom}.text());
    // Between the clicks both ends are the same day, so Save stays available and a single click is
    // enough for a range of one day.
    save->setEnabled(!choosingEnd || first == last);
}

// ---- DateRangeButton ----

DateRangeButton::DateRangeButton(const DateRange& range, std::function<void(const DateRange&)> onChanged,
                                 QWidget* parent)
    : QToolButton(parent), changed(std::move(onChanged)) {
    setFixedHeight(40);
    setToolTip(tlCaption(this, TLT("Choose period")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    restyle();
    // Its colours are the palette's: a page kept through a theme switch keeps a button that matches it.
    connect(&DeskState::instance(), &DeskState::themeTickChanged, this, [this] { restyle(); });
    list = new QMenu(this);
    // Each entry keeps its English name as its data: the label follows the
    // desk's language, the choice is made by the name.
    for (const QString& name : DateRange::presetNames())
        list->addAction(tlCaption(this, name), this, [this, name] { choose(name); })->setData(name);
    list->addAction(tlCaption(this, kCustomEntry), this, [this] { choose(kCustomEntry); })->setData(kCustomEntry);
    setMenu(list);
    // Goes through setRange(), which does not call the callback, so building the button notifies
    // nobody.
    setRange(range);
}

void DateRangeButton::restyle() {
    const DeskColors& c = deskColors();
    setIcon(deskIcon(DeskIcon::calendar, c.muted, 18));
    // The 28 pixels of padding on the right leave room for the menu arrow, which sits 10 pixels
    // from the edge, so the text does not run under it.
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; padding: 0 28px 0 10px;"
                                 " background: %2; color: %3; }"
                                 "QToolButton:hover { border-color: %4; }"
                                 "QToolButton::menu-indicator { subcontrol-position: right center; right: 10px; }")
                      .arg(css(c.border), css(c.field), css(c.ink), css(c.accent)));
}

// Uses the range's label as it stands, while showCaption() puts it into the desk's language. A
// preset reads as its label, a colon and the dates.
QString DateRangeButton::caption(const DateRange& range) {
    if (range.label == kCustom) return range.text();
    return range.label + QStringLiteral(": ") + range.text();
}

// Only stores and shows the range. As the callback is not called, an owner can use this inside its
// answer to the callback without starting a loop.
void DateRangeButton::setRange(const DateRange& range) {
    current = range;
    showCaption();
}

void DateRangeButton::showCaption() {
    // The preset's name in the desk's language; the dates as they are.
    setText(current.label == kCustom ? current.text()
                                     : tlCaption(this, current.label) + QStringLiteral(": ") + current.text());
}

void DateRangeButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The other kinds of event need nothing beyond the base class's handling.
    if (event->type() != QEvent::LocaleChange) return;
    setToolTip(tlCaption(this, TLT("Choose period")));
    // The labels are made from the English names kept as data, because an entry's present text may
    // already be in another language.
    for (QAction* entry : list->actions()) entry->setText(tlCaption(this, entry->data().toString()));
    showCaption();
}

void DateRangeButton::choose(const QString& entry) {
    if (entry == kCustomEntry) {
        // Starts on the range now shown and lives only for this call; its days are read below
        // before it goes away. Cancelling returns without notifying.
        RangeCalendar picker(current, window());
        if (DeskModal::exec(picker) != QDialog::Accepted) return;
        // This label makes the captions show the dates without a name in front.
        const DateRange picked{picker.from(), picker.to(), kCustom};
        const auto notify = changed; // the screen may replace this button in its answer
        // Calling an empty std::function throws, so a button built without a callback is allowed
        // for.
        if (notify) notify(picked);
        return;
    }
    // A name that is not among the presets is ignored.
    if (!DateRange::presetNames().contains(entry)) return;
    // Called through a copy here too: if the answer deletes this button, the member would be
    // destroyed while it is still running.
    const auto notify = changed;
    if (notify) notify(DateRange::preset(entry));
}

} // namespace tillora
