#pragma once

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

// What a number field takes while the user types or pastes: figures, one
// decimal point, the language's thousands separators, blanks at either end,
// and a leading minus unless negatives are off. The text is never changed: an
// edit that could not lead to a number ("1e", "abc", "1.2.", a pasted
// "KSh 200") is refused whole, and refusal() says why, naming the field.
class DeskNumberValidator : public QValidator {
    Q_OBJECT
public:
    struct Rules {
        QString what = QStringLiteral("This field"); // the field's name in messages
        bool negatives = true;
        int maxLength = 0; // 0: no limit
    };
    explicit DeskNumberValidator(QObject* parent = nullptr) : QValidator(parent) {}
    DeskNumberValidator(const Rules& rules, QObject* parent) : QValidator(parent), rules(rules) {}
    State validate(QString& input, int& pos) const override;
    // Why the last edit was refused ("" when none was).
    const QString& refusal() const { return lastRefusal; }

private:
    Rules rules;
    mutable QString lastRefusal;
};

// Makes `edit` a number field by the validator's rules: right-aligned is the
// caller's choice; a refused edit leaves the text as it was and shows its
// reason as a red toast, so nothing typed is dropped in silence.
DeskNumberValidator* deskNumberInput(QLineEdit* edit, const DeskNumberValidator::Rules& rules);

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
class DeskField : public QWidget {
    Q_OBJECT
public:
    DeskField(const QString& label, const FieldOptions& options = {}, QWidget* parent = nullptr);

    const QString& label() const { return caption; }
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

// Another control (a drop-down, a date button) under a caption, in the look
// of the kit's fields.
QWidget* labelledField(const QString& caption, QWidget* control, QWidget* parent = nullptr);

// The search box: one line, 320 wide, a search icon and the hint. onChanged
// runs with the whole text at every change, without delay.
class DeskSearch : public QLineEdit {
    Q_OBJECT
public:
    DeskSearch(std::function<void(const QString&)> onChanged, const QString& hint, bool autofocus = false,
               QWidget* parent = nullptr);
};

} // namespace tillora
