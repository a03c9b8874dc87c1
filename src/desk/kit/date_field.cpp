#include "desk/kit/date_field.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "store/clock.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {
const QString kDay = QStringLiteral("yyyy-MM-dd");
}

DeskDayPicker::DeskDayPicker(const QDate& start, const QDate& first, const QDate& last, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("deskDayPicker"));
    setWindowTitle(QStringLiteral("Pick a day"));
    auto* column = new QVBoxLayout(this);
    cal = new QCalendarWidget(this);
    cal->setMinimumDate(first);
    cal->setMaximumDate(last);
    cal->setSelectedDate(start);
    cal->setGridVisible(false);
    column->addWidget(cal);
    connect(cal, &QCalendarWidget::clicked, this, &DeskDayPicker::pick);
}

void DeskDayPicker::pick(const QDate& chosen) {
    if (!chosen.isValid() || chosen < cal->minimumDate() || chosen > cal->maximumDate()) return;
    day = chosen;
    accept();
}

DeskDateField::DeskDateField(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    QLabel* title = plainLabel(label, deskFont(13.5), deskColors().muted, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    column->addWidget(title);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    line = new QLineEdit(this);
    line->setReadOnly(true);
    line->setMinimumHeight(40);
    line->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    row->addWidget(line, 1);
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("dateFieldPick"));
    button->setIcon(deskIcon(DeskIcon::calendar, deskColors().accent, 20));
    button->setToolTip(QStringLiteral("Pick a day"));
    button->setCursor(Qt::PointingHandCursor);
    row->addWidget(button);
    column->addLayout(row);
    connect(button, &QToolButton::clicked, this, &DeskDateField::pick);
    connect(line, &QLineEdit::textChanged, this, &DeskDateField::textChanged);
    setFocusProxy(line);
}

QString DeskDateField::text() const { return line->text(); }

void DeskDateField::setText(const QString& text) { line->setText(text); }

void DeskDateField::setPickerDays(const QDate& first, const QDate& last, const QDate& startWhenEmpty) {
    if (first.isValid()) firstDay = first;
    if (last.isValid()) lastDay = last;
    emptyStart = startWhenEmpty;
}

void DeskDateField::pick() {
    const QDate shown = QDate::fromString(line->text().trimmed(), kDay);
    const QDate start = shown.isValid() ? shown : emptyStart.isValid() ? emptyStart : Clock::now().date();
    DeskDayPicker picker(std::clamp(start, firstDay, std::max(firstDay, lastDay)), firstDay, lastDay, this);
    if (DeskModal::exec(picker) == QDialog::Accepted && picker.picked().isValid())
        line->setText(picker.picked().toString(kDay));
}

} // namespace tillora
