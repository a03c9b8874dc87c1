/*
 * A date entry made of a text line with a calendar button, and the modal calendar sheet that the
 * button opens. The line edit is the only place the field keeps its date: typing, setText() and
 * the picker all write there, and text() and holdsDay() read it afresh at each call. The sheet
 * records the chosen day before it closes, and the field then writes that day into the line in
 * stored form, so listeners hear of it through textChanged as they do with typing.
 */
#include "desk/kit/date_field.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "store/clock.h"
#include "desk/kit/ui.h"
#include "store/formats.h"
#include "store/translatable.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {


DeskDayPicker::DeskDayPicker(const QDate& start, const QDate& first, const QDate& last, QWidget* parent)
    : DeskSheet(parent) {
    setObjectName(QStringLiteral("deskDayPicker"));
    setWindowTitle(tlCaption(this, TLT("Pick a day")));
    auto* column = new QVBoxLayout(this);
    cal = new QCalendarWidget(this);
    // QCalendarWidget needs its selected day to lie inside its range, so the range is set first.
    cal->setMinimumDate(first);
    cal->setMaximumDate(last);
    cal->setSelectedDate(start);
    cal->setGridVisible(false);
    column->addWidget(cal);
    connect(cal, &QCalendarWidget::clicked, this, &DeskDayPicker::pick);
    // The arrows move from the day shown at once; Enter chooses it.
    cal->setFocus(Qt::OtherFocusReason);
}

void DeskDayPicker::pick(const QDate& chosen) {
    // A day that is invalid or out of range leaves the sheet open and the recorded day as it was.
    // The bounds themselves are allowed.
    if (!chosen.isValid() || chosen < cal->minimumDate() || chosen > cal->maximumDate()) return;
    // The day is set before accept(), since the opener reads picked() once the sheet has closed.
    day = chosen;
    accept();
}

DeskDateField::DeskDateField(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    QLabel* title = plainLabel(label, deskFont(13.5), deskColors().muted, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    line = new QLineEdit(this);
    line->setMinimumHeight(40);
    line->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    tlKeepAccessibleName(line, label);
    // The filter sees the line's keys before the line does, which is how the shortcuts for the
    // picker work while typing.
    line->installEventFilter(this);
    row->addWidget(line, 1);
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("dateFieldPick"));
    button->setIcon(deskIcon(DeskIcon::calendar, deskColors().accent, 20));
    button->setToolTip(tlCaption(button, TLT("Pick a day")));
    button->setCursor(Qt::PointingHandCursor);
    row->addWidget(button);
    column->addLayout(row);
    connect(button, &QToolButton::clicked, this, &DeskDateField::pick);
    connect(line, &QLineEdit::textChanged, this, &DeskDateField::textChanged);
    setFocusProxy(line);
}

QString DeskDateField::text() const {
    // "05/03/2026" comes back as "2026-03-05", while text that is no day comes back trimmed but
    // otherwise untouched. Callers that need a real day should ask holdsDay() first.
    const QDate day = deskReadDay(line->text());
    return day.isValid() ? storedDay(day) : line->text().trimmed();
}

bool DeskDateField::holdsDay(bool emptyIsFine) const {
    // A line of spaces counts as empty.
    if (line->text().trimmed().isEmpty()) return emptyIsFine;
    return deskReadDay(line->text()).isValid();
}

bool DeskDateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Down needs Alt, while F4 must come without modifiers (the keypad flag is ignored), so
        // Alt+F4 is left to close the window. Returning true keeps the key from the line.
        if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) ||
            (key->key() == Qt::Key_F4 && !(key->modifiers() & ~Qt::KeypadModifier))) {
            pick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeskDateField::setText(const QString& text) { line->setText(text); }

void DeskDateField::setPickerDays(const QDate& first, const QDate& last, const QDate& startWhenEmpty) {
    // An invalid bound keeps the one already set, but the start day is replaced every time: an
    // invalid one makes an empty field start on today.
    if (first.isValid()) firstDay = first;
    if (last.isValid()) lastDay = last;
    emptyStart = startWhenEmpty;
}

void DeskDateField::pick() {
    const QDate shown = deskReadDay(line->text());
    // Tries the day in the line, then the day set for an empty field, then today. Text that does
    // not read as a day is treated like an empty line.
    const QDate start = shown.isValid() ? shown : emptyStart.isValid() ? emptyStart : Clock::now().date();
    // std::clamp requires its low bound not to exceed its high one, hence the std::max. With the
    // default days, a field holding 1 May 2010 opens on 1 January 2015.
    DeskDayPicker picker(std::clamp(start, firstDay, std::max(firstDay, lastDay)), firstDay, lastDay, this);
    if (DeskModal::exec(picker) == QDialog::Accepted && picker.picked().isValid())
        line->setText(storedDay(picker.picked()));
}

} // namespace tillora
