/*
 * Builds the desk's text widgets: plain QLabels, and two self-painted labels for text that may not
 * fit. ElidedLabel keeps its font and wraps up to a line limit before cutting; FitLabel keeps one
 * line and shrinks the font before cutting. Neither stores its result: painting and the queries
 * about what is shown both work it out from the current width and font through layoutLines or
 * fitted, so the two agree.
 */
#include "desk/kit/desk_labels.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tillora {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without a fixed format QLabel guesses, and text that looks like HTML would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    // Labels draw with WindowText and input fields with Text, so both are set; the two painted
    // labels below read WindowText too.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

// ---- ElidedLabel ----

ElidedLabel::ElidedLabel(const QString& text, int lines, QWidget* parent)
    : QWidget(parent), content(text), maxLines(std::max(1, lines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A layout asks for a height by width only when the size policy says so. One line is equally
    // tall at every width and does without.
    if (maxLines > 1) {
        QSizePolicy sp = sizePolicy();
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
}

void ElidedLabel::setText(const QString& text) {
    content = text;
    if (wholeTextTip) setToolTip(content);
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    align = alignment;
    // No size hint depends on the alignment, so a repaint is enough.
    update();
}

QStringList ElidedLabel::layoutLines(int width) const {
    const QFontMetricsF fm(font());
    // Line breaks in the text count as spaces: the label has its own lines.
    QString text = content;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (width <= 0) return {fm.elidedText(text, Qt::ElideRight, 0)};
    // One line of entries is cut between entries, not inside one. With ", " as separator, "Ann,
    // Ben, Carla" becomes "Ann, Ben" and the ellipsis if that fits and adding Carla does not. The
    // ellipsis is measured with each try, so it has room at the end. If not even the first entry
    // fits, the text is cut like any other.
    if (maxLines == 1 && !entrySeparator.isEmpty() && fm.horizontalAdvance(text) > width) {
        const QStringList entries = text.split(entrySeparator);
        const QString more = QStringLiteral("  \u2026");
        QString fits;
        for (const QString& entry : entries) {
            const QString longer = fits.isEmpty() ? entry : fits + entrySeparator + entry;
            if (fm.horizontalAdvance(longer + more) > width) break;
            fits = longer;
        }
        return {fits.isEmpty() ? fm.elidedText(text, Qt::ElideRight, width) : fits + more};
    }
    QStringList lines;
    QTextLayout layout(text, font());
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the line's length is read, as it decides where the line
        // breaks. With maxLines 3, two lines are taken as laid out and the third gets the rest;
        // with maxLines 1 the first pass already takes the whole text.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes all that is left, cut with an ellipsis.
            lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line is given back, so heightForWidth never counts zero rows.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

QString ElidedLabel::shownText() const { return layoutLines(contentsRect().width()).join(QLatin1Char('\n')); }

bool ElidedLabel::elided() const {
    QString whole = content;
    whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString shown = shownText();
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimming and joining the lines alters spaces; simplified() evens them out on both sides, so
    // only lost text counts as a difference.
    return shown.simplified() != whole.simplified();
}

void ElidedLabel::setEntrySeparator(const QString& separator) {
    entrySeparator = separator;
    update();
}

void ElidedLabel::setWholeTextTip(bool on) {
    wholeTextTip = on;
    setToolTip(on ? content : QString());
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // Long text asks for 400 pixels at most and then for the height its lines need at that width.
    const int w = std::min(fm.horizontalAdvance(content) + 2, 400);
    return {w, heightForWidth(w)};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("\u2026")) + 2, fm.height()};
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    if (maxLines == 1) return fm.height();
    return fm.height() * static_cast<int>(layoutLines(width).size());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRect r = contentsRect();
    const QStringList lines = layoutLines(r.width());
    const QFontMetrics fm(font());
    const int total = fm.height() * static_cast<int>(lines.size());
    int y = r.top();
    // Two rows of 15 in a height of 40 start 5 below the top, the second at 20.
    if (align & Qt::AlignVCenter) y = r.top() + (r.height() - total) / 2;
    if (align & Qt::AlignBottom) y = r.bottom() - total;
    for (const QString& line : lines) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()), static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
        y += fm.height();
    }
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

// ---- FitLabel ----

FitLabel::FitLabel(const QString& text, QWidget* parent) : QWidget(parent), content(text) {
    // The width is whatever the layout gives, as the text adapts to it. The height is fixed by the
    // hint, measured in the unshrunk font, so shrinking never changes the row's height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void FitLabel::setText(const QString& text) {
    content = text;
    updateGeometry();
    update();
}

void FitLabel::setAlignment(Qt::Alignment alignment) {
    align = alignment;
    update();
}

// Tries the full size first, then 0.94 of the last one: 12, 11.28, 10.6 and so on, while above 4,
// and ends at 4 exactly. A font set in pixels has no point size, so 10 stands in as the full size.
QFont FitLabel::fitted() const {
    QFont f = font();
    const int width = contentsRect().width();
    if (width <= 0 || content.isEmpty()) return f;
    const double full = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    double size = full;
    // Shrink in small steps down to a third of the size; below that the text is cut.
    while (size > full / 3) {
        f.setPointSizeF(size);
        if (QFontMetricsF(f).horizontalAdvance(content) <= width) return f;
        size *= 0.94;
    }
    f.setPointSizeF(full / 3);
    return f;
}

double FitLabel::shownPointSize() const { return fitted().pointSizeF(); }

QSize FitLabel::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(content) + 2, fm.height()};
}

QSize FitLabel::minimumSizeHint() const { return {20, QFontMetrics(font()).height()}; }

void FitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = fitted();
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = contentsRect();
    const QString shown = QFontMetrics(f).elidedText(content, Qt::ElideRight, r.width());
    p.drawText(r, static_cast<int>(align), shown);
}

} // namespace tillora
