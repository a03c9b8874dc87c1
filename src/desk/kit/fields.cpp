#include "desk/kit/fields.h"

#include "desk/formats.h"

#include "desk/kit/dialog.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace tillora {

QValidator::State DeskNumberValidator::validate(QString& input, int& pos) const {
    (void)pos;
    if (rules.maxLength > 0 && input.trimmed().size() > rules.maxLength) {
        lastRefusal = tlFill(TLT("%1 takes at most %2 figures."), {rules.what, QString::number(rules.maxLength)});
        return Invalid;
    }
    lastRefusal.clear();
    return !input.trimmed().isEmpty() && problem(input).isEmpty() ? Acceptable : Intermediate;
}

QString DeskNumberValidator::problem(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const auto value = deskNumber(t);
    if (value && (rules.negatives || *value >= 0)) return {};
    if (!rules.negatives && t.contains(QLatin1Char('-')))
        return tlFill(TLT("%1 cannot be below 0."), {rules.what});
    const QString shown = t.size() > 24 ? t.left(24) + QStringLiteral("…") : t;
    return tlFill(TLT("%1 takes a number: \"%2\" is not one."), {rules.what, shown});
}

bool DeskNumberValidator::leadsNowhere(const QString& text) const {
    const QString t = text.trimmed();
    if (!rules.negatives && t.contains(QLatin1Char('-'))) return true;
    // Only ASCII digits: other scripts' digits would not read as a number.
    const QLocale locale;
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    const QRegularExpression start(QStringLiteral("^-?[0-9%1]*(?:(?:\\.|%2)[0-9]*)?$")
                                       .arg(group.isEmpty() ? QString() : group, point));
    return !start.match(t).hasMatch();
}

int deskTextRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins();
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - margins.left() -
           margins.right() - 4;
}

namespace {

// Draws a number field's text smaller while it is wider than the field (a
// field shows only the part around the cursor: "00000" of 100000), never
// below the kit's small size; a text wider still is added to the tooltip.
// The field's own font (as its screen sets it) is the size to come back to.
class FigureFit final : public QObject {
public:
    explicit FigureFit(QLineEdit* edit) : QObject(edit), edit(edit) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { fit(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit) {
            // A font set by the screen (not one this set) is the new size to fit from.
            if (event->type() == QEvent::FontChange && !fitting && edit->font() != lastSet) base.reset();
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                (event->type() == QEvent::FontChange && !fitting))
                fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int room() const { return deskTextRoom(edit); }

    void fit() {
        if (!base) base = edit->font();
        const QString text = edit->text();
        const int space = room();
        QFont font = *base;
        const double floor = deskPt(11);
        double size = font.pointSizeF();
        while (size > floor && QFontMetrics(font).horizontalAdvance(text) > space) {
            size = std::max(floor, size - 0.25);
            font.setPointSizeF(size);
        }
        if (font != edit->font()) {
            fitting = true;
            edit->setFont(font);
            fitting = false;
        }
        lastSet = edit->font();
        // The tooltip the screen gave, and the whole figure while it is cut.
        if (edit->toolTip() != ownTip) callerTip = edit->toolTip();
        const bool cut = QFontMetrics(font).horizontalAdvance(text) > space;
        ownTip = !cut ? callerTip : callerTip.isEmpty() ? text : callerTip + QLatin1Char('\n') + text;
        if (edit->toolTip() != ownTip) edit->setToolTip(ownTip);
    }

    QLineEdit* edit;
    std::optional<QFont> base;
    QFont lastSet;
    bool fitting = false;
    QString callerTip;
    QString ownTip;
};

} // namespace

DeskNumberValidator* deskNumberInput(QLineEdit* edit, const DeskNumberValidator::Rules& rules) {
    new FigureFit(edit);
    auto* validator = new DeskNumberValidator(rules, edit);
    edit->setValidator(validator);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator, what = rules.what] {
        // Only a length limit refuses an edit; the field's own too.
        const QString why = validator->refusal().isEmpty()
                                ? tlFill(TLT("%1 takes no more figures."), {what})
                                : validator->refusal();
        tlToast(edit, why, true);
    });
    // The message once per wrong text, not at each key typed into it: told
    // when an edit makes the text wrong, again only once it was right between
    // (set by the program too, as when a form clears the field).
    auto warned = std::make_shared<bool>(false);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, validator, warned](const QString& text) {
        const bool wrong = !validator->problem(text).isEmpty();
        if (!wrong || !validator->leadsNowhere(text)) *warned = false;
        if (edit->property("deskError").toBool() == wrong) return;
        edit->setProperty("deskError", wrong);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
        edit->update();
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, validator, warned](const QString& text) {
        const bool nowhere = !validator->problem(text).isEmpty() && validator->leadsNowhere(text);
        if (nowhere && !*warned) tlToast(edit, validator->problem(text), true);
        *warned = nowhere;
    });
    return validator;
}

QString deskNumberProblem(const QLineEdit* edit) {
    const auto* validator = edit ? qobject_cast<const DeskNumberValidator*>(edit->validator()) : nullptr;
    return validator ? validator->problem(edit->text()) : QString();
}

std::optional<double> deskNumber(const QString& text) { return readNumber(text); }

// ---- DeskField ----

DeskField::DeskField(const QString& label, const FieldOptions& options, QWidget* parent)
    : QWidget(parent), caption(label) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(5);
    const DeskColors& c = deskColors();
    QLabel* title = plainLabel(tlCaption(this, label), deskFont(13.5), c.muted, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    // A caption longer than its field (in Swahili, often) goes on to a
    // second line rather than being cut.
    title->setWordWrap(true);
    // The English caption stays; it shows in the language of the moment.
    tlKeepCaption(title, label);
    layout->addWidget(title);

    if (options.lines > 1 && !options.obscure) {
        area = new QPlainTextEdit(this);
        area->setTabChangesFocus(true);
        const int lineHeight = area->fontMetrics().lineSpacing();
        area->setFixedHeight(lineHeight * options.lines + 18);
        connect(area, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(area->toPlainText()); });
        layout->addWidget(area);
    } else {
        line = new QLineEdit(this);
        if (options.obscure) {
            line->setEchoMode(QLineEdit::Password);
            line->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
        }
        if (options.number) deskNumberInput(line, {.what = label});
        if (!options.suffix.isEmpty()) {
            suffixLabel = plainLabel(options.suffix, deskFont(13), c.muted, line);
            suffixLabel->setObjectName(QStringLiteral("fieldSuffix"));
            suffixLabel->adjustSize();
            line->setTextMargins(0, 0, suffixLabel->width() + 8, 0);
            line->installEventFilter(this); // keeps the unit at the right end as the field resizes
        }
        connect(line, &QLineEdit::textChanged, this, &DeskField::textChanged);
        layout->addWidget(line);
    }
    // A screen reader, or a test through the accessibility tree, finds the
    // field by the caption above it.
    tlKeepAccessibleName(editor(), label);
    if (options.onChanged) connect(this, &DeskField::textChanged, this, options.onChanged);
    if (options.autofocus) QTimer::singleShot(0, editor(), [e = editor()] { e->setFocus(Qt::OtherFocusReason); });
}

bool DeskField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line && suffixLabel && event->type() == QEvent::Resize)
        suffixLabel->move(line->width() - suffixLabel->width() - 12, (line->height() - suffixLabel->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

void DeskField::setLabel(const QString& label) {
    caption = label;
    if (auto* title = findChild<QLabel*>(QStringLiteral("fieldLabel"), Qt::FindDirectChildrenOnly))
        tlKeepCaption(title, label);
    tlKeepAccessibleName(editor(), label);
}

QString DeskField::text() const { return line ? line->text() : area->toPlainText(); }

void DeskField::setText(const QString& text) {
    if (line)
        line->setText(text);
    else
        area->setPlainText(text);
}

QWidget* DeskField::editor() const { return line ? static_cast<QWidget*>(line) : area; }

std::optional<double> DeskField::optionalNumber() const {
    const QString t = text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    const auto value = deskNumber(t);
    if (!value)
        throw FormatError(tlFill(TLT("\"%1\" is not a number. Enter a number for %2."), {t, caption}));
    return value;
}

double DeskField::number() const {
    const auto value = optionalNumber();
    if (!value) throw FormatError(tlFill(TLT("Enter a number for %1."), {caption}));
    return *value;
}

DeskField* field(const QString& label, const FieldOptions& options, QWidget* parent) {
    return new DeskField(label, options, parent);
}

namespace {

// The captions of one row of fields: a caption that wraps onto a second
// line makes every caption of the row as tall, so the boxes under them
// still line up. Measured once the row's layout has settled (a caption is
// resized several times on its way to its width, narrow at first).
class EvenCaptions : public QObject {
public:
    EvenCaptions(QList<QLabel*> captions, QWidget* row) : QObject(row), row(row), captions(std::move(captions)) {
        for (QLabel* caption : this->captions) {
            caption->installEventFilter(this);
            caption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Resize) return false;
        if (!pending) {
            pending = true;
            QTimer::singleShot(0, this, [this] {
                pending = false;
                even();
            });
        }
        return false;
    }

private:
    void even() {
        int tallest = 0;
        // A field the form hides has no say.
        for (QLabel* caption : captions)
            if (caption->isVisibleTo(row) && caption->width() > 0)
                tallest = std::max(tallest, caption->heightForWidth(caption->width()));
        for (QLabel* caption : captions)
            if (caption->minimumHeight() != tallest) caption->setMinimumHeight(tallest);
    }
    QWidget* row;
    QList<QLabel*> captions;
    bool pending = false;
};

} // namespace

QWidget* fieldRow(const QList<QWidget*>& children, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(12);
    // A text field beside a drop-down (a labelled control) takes the
    // control's height, so their boxes and texts line up across the row.
    int controlHeight = 0;
    for (QWidget* child : children)
        if (auto* control = qobject_cast<QWidget*>(child->property("deskControl").value<QObject*>()))
            controlHeight = std::max({controlHeight, control->minimumHeight(), control->sizeHint().height()});
    for (QWidget* child : children) {
        // The row gives the space below; a field's own would double it.
        if (auto* f = qobject_cast<DeskField*>(child)) {
            f->layout()->setContentsMargins(0, 0, 0, 0);
            if (controlHeight > 0 && f->lineEdit()) f->lineEdit()->setMinimumHeight(controlHeight);
        }
        QSizePolicy sp = child->sizePolicy();
        sp.setHorizontalPolicy(QSizePolicy::Ignored);
        sp.setHorizontalStretch(1);
        child->setSizePolicy(sp);
        layout->addWidget(child, 1, Qt::AlignTop);
    }
    QList<QLabel*> captions;
    for (QWidget* child : children)
        for (QLabel* caption : child->findChildren<QLabel*>(QStringLiteral("fieldLabel")))
            if (caption->wordWrap()) captions << caption;
    if (captions.size() > 1) new EvenCaptions(captions, row);
    return row;
}

// ---- DeskSearch ----

DeskSearch::DeskSearch(std::function<void(const QString&)> onChanged, const QString& hint, bool autofocus,
                       QWidget* parent)
    : QLineEdit(parent) {
    setFixedWidth(320);
    tlKeepCaption(this, hint);
    tlKeepAccessibleName(this, hint);
    // The icon and the clear button may leave a long hint cut: whole here.
    setToolTip(placeholderText());
    setClearButtonEnabled(true);
    addAction(deskIcon(DeskIcon::search, deskColors().muted, 18), QLineEdit::LeadingPosition);
    if (onChanged) connect(this, &QLineEdit::textChanged, this, std::move(onChanged));
    if (autofocus) QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void DeskSearch::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The hint has just followed the language (tlKeepCaption): its tooltip too.
    if (event->type() == QEvent::LocaleChange) setToolTip(placeholderText());
}

QWidget* labelledField(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(5);
    QLabel* title = plainLabel(tlCaption(box, caption), deskFont(13.5), deskColors().muted, box);
    title->setObjectName(QStringLiteral("fieldLabel"));
    title->setWordWrap(true);
    tlKeepCaption(title, caption);
    column->addWidget(title);
    control->setParent(box);
    // The field a screen reader meets is named by the caption (a composite
    // control's: the part that takes the focus); a button keeps its own text.
    QWidget* named = control->focusProxy() ? control->focusProxy() : control;
    if (!qobject_cast<QAbstractButton*>(named)) tlKeepAccessibleName(named, caption);
    control->setMinimumHeight(40);
    column->addWidget(control);
    // fieldRow lines the row's text fields up with it.
    box->setProperty("deskControl", QVariant::fromValue(static_cast<QObject*>(control)));
    return box;
}

} // namespace tillora
