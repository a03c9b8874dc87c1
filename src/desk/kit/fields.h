#pragma once

#include "store/translatable.h"

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace tillora {

// The rules of a number field. Nothing typed or pasted is dropped or refused
// (only a length limit refuses an edit whole): the field keeps the text as
// typed, and while that text is not a number by the rules ("1e9", "abc", "-1"
// where negatives are off) problem() names the field and says why, so the
// caller never reads it as another number.
class DeskNumberValidator : public QValidator {
    Q_OBJECT
public:
    struct Rules {
        QString what = TLT("This field"); // the field's name in messages
        bool negatives = true;
        int maxLength = 0; // 0: no limit
    };
    explicit DeskNumberValidator(QObject* parent = nullptr) : QValidator(parent) {}
    DeskNumberValidator(const Rules& rules, QObject* parent) : QValidator(parent), rules(rules) {}
    // Acceptable: a number by the rules; Intermediate: anything else the
    // field keeps; Invalid only above the length limit.
    State validate(QString& input, int& pos) const override;
    // Why the text is not a number by the rules, naming the field ("" when it
    // is one, and for the empty text).
    QString problem(const QString& text) const;
    // True when no further typing can make the text a number ("1e", "abc"):
    // "12," on its way to 12,000 or a lone "-" can still become one.
    bool leadsNowhere(const QString& text) const;
    // Why the last edit was refused ("" when none was).
    const QString& refusal() const { return lastRefusal; }

private:
    Rules rules;
    mutable QString lastRefusal;
};

// Makes `edit` a number field by the validator's rules: right-aligned is the
// caller's choice. The field keeps what is typed; while its text is not a
// number it wears the kit's error look (the "deskError" property), and when
// typing makes it a text that can lead to no number, the reason shows once as
// a red toast naming the field (again only after the text was right between).
// A figure wider than the field is drawn smaller, down to the kit's small
// size (11 px), so it shows whole instead of as its last digits; one wider
// still is whole in the field's tooltip too.
DeskNumberValidator* deskNumberInput(QLineEdit* edit, const DeskNumberValidator::Rules& rules);

// Why a number field's text is not a number by its rules ("" when it is one,
// when it is empty, and for a field that is no number field).
QString deskNumberProblem(const QLineEdit* edit);

// The width a line edit gives its text: its contents inside the frame, less
// its text margins and the few pixels it keeps each side.
int deskTextRoom(const QLineEdit* edit);

// The number a field's text stands for (readNumber: plain figures, or the
// language's thousands separators in their places; blanks around ignored);
// none for anything else, the empty text, "-" and "." included.
std::optional<double> deskNumber(const QString& text);

struct FieldOptions {
    bool autofocus = false;
    int lines = 1;       // more than 1: a multi-line field of that many lines
    bool number = false; // decimal numbers only
    bool obscure = false;
    std::function<void(const QString&)> onChanged = {};
    QString suffix = {}; // shown at the end of the field, such as a unit
};

// A labelled text field; the caller keeps it and reads it in the save step.
// The label is given in English and shows in the desk's language, following
// a change of it while the field lives.
class DeskField : public QWidget {
    Q_OBJECT
public:
    DeskField(const QString& label, const FieldOptions& options = {}, QWidget* parent = nullptr);

    const QString& label() const { return caption; }
    // Gives the field another caption (English, shown in the desk's
    // language), above it and as its name for a screen reader.
    void setLabel(const QString& label);
    QString text() const;
    void setText(const QString& text);

    // The one-line editor (none for a multi-line field) and the multi-line one.
    QLineEdit* lineEdit() const { return line; }
    QPlainTextEdit* textEdit() const { return area; }
    QWidget* editor() const;

    // The number typed: none when the field is empty; FormatError with a
    // message naming the field when the text is not a number.
    std::optional<double> optionalNumber() const;
    // The same, and an empty field is refused too.
    double number() const;

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString caption;
    QLabel* suffixLabel = nullptr;
    QLineEdit* line = nullptr;
    QPlainTextEdit* area = nullptr;
};

// A field with a floating label (see FieldOptions).
DeskField* field(const QString& label, const FieldOptions& options = {}, QWidget* parent = nullptr);

// The fields side by side in equal shares of the width, 12 apart, aligned at
// their tops, with 12 below the row.
QWidget* fieldRow(const QList<QWidget*>& children, QWidget* parent = nullptr);

// Another control (a drop-down, a date button) under a caption (English,
// shown in the desk's language as a DeskField's), in the look of the kit's
// fields.
QWidget* labelledField(const QString& caption, QWidget* control, QWidget* parent = nullptr);

// The search box: one line, 320 wide, a search icon and the hint (in the
// desk's language, which it follows). onChanged runs with the whole text at
// every change, without delay.
class DeskSearch : public QLineEdit {
    Q_OBJECT
public:
    DeskSearch(std::function<void(const QString&)> onChanged, const QString& hint, bool autofocus = false,
               QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace tillora
