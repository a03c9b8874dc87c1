#include "desk/kit/labels.h"

#include "desk/state.h"
#include "desk/kit/text_colours.h"
#include "desk/kit/theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace tillora {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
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

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

namespace {

// The palette roles a text colour can name (setTextColor).
enum TextRole { noRole = 0, inkRole, mutedRole, accentRole };
const char* const kTextRole = "deskTextRole";

TextRole roleOf(const QColor& color) {
    const DeskColors& c = deskColors();
    if (color == c.ink) return inkRole;
    if (color == c.muted) return mutedRole;
    // The brand blue is the light palette's accent; as a text colour on the
    // dark palette's surfaces it reads too faintly, so it names the accent.
    if (color == c.accent || color == hue::brandBlue) return accentRole;
    return noRole;
}

QColor colorOf(int role) {
    const DeskColors& c = deskColors();
    return role == inkRole ? c.ink : role == mutedRole ? c.muted : c.accent;
}

void paintText(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

} // namespace

void setTextColor(QWidget* widget, const QColor& color) {
    const TextRole role = roleOf(color);
    paintText(widget, role == noRole ? color : colorOf(role));
    const bool following = widget->property(kTextRole).isValid();
    widget->setProperty(kTextRole, role == noRole ? QVariant() : QVariant(static_cast<int>(role)));
    if (role == noRole || following) return;
    // A text in a colour of the palette's roles takes the new palette's at a
    // theme switch, however long its widget lives (a form kept across
    // renders, a panel built once): a colour baked in at build would leave
    // dark text on the dark palette.
    QObject::connect(&DeskState::instance(), &DeskState::themeTickChanged, widget, [widget] {
        const int now = widget->property(kTextRole).toInt();
        if (now != noRole) paintText(widget, colorOf(now));
    });
}

int deskTextRole(const QWidget* widget) { return widget->property(kTextRole).toInt(); }

void deskRecolourRoleTexts() {
    for (QWidget* widget : QApplication::allWidgets()) {
        const int role = widget->property(kTextRole).toInt();
        if (role != noRole) paintText(widget, colorOf(role));
    }
}

namespace {

// Cuts a button's text to its width on every resize (elideButtonText).
class ButtonTextCutter final : public QObject {
public:
    ButtonTextCutter(QAbstractButton* button, const QString& whole) : QObject(button), button(button), whole(whole) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) cut();
        return QObject::eventFilter(watched, event);
    }
    void cut() {
        const QFontMetrics fm(button->font());
        // What the button needs besides its text (padding, icon, indicator),
        // as its style gives it now.
        const int chrome = std::max(0, button->sizeHint().width() - fm.horizontalAdvance(button->text()));
        const QString shown = fm.elidedText(whole, Qt::ElideRight, std::max(0, button->width() - chrome));
        if (shown != button->text()) button->setText(shown);
    }

private:
    QAbstractButton* button;
    QString whole;
};

} // namespace

void elideButtonText(QAbstractButton* button) {
    const QString whole = button->text();
    button->setToolTip(whole);
    auto* cutter = new ButtonTextCutter(button, whole);
    button->installEventFilter(cutter);
    cutter->cut();
}

namespace {

// The label of cutLabel.
class PageTextLabel final : public QLabel {
public:
    PageTextLabel(const QString& text, int maxLines, QWidget* parent) : QLabel(parent), kLines(maxLines) {
        setTextFormat(Qt::PlainText);
        setText(text);
        setToolTip(text);
        // Says that it draws a cut text with an ellipsis (the layout check reads it).
        setProperty("deskElides", true);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    QSize sizeHint() const override {
        const int w = wholeWidth() + 2;
        return {w, heightForWidth(w)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return fontMetrics().height() * static_cast<int>(lines(width).size());
    }
    QString shownText() const { return lines(contentsRect().width()).join(QLatin1Char('\n')); }

protected:
    void paintEvent(QPaintEvent*) override {
        // A screen sets a new subtitle through QLabel::setText, which no
        // override sees; the tooltip follows it before it is drawn.
        if (toolTip() != text()) setToolTip(text());
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        const int h = fontMetrics().height();
        const QStringList shown = lines(r.width());
        const int top = r.top() + std::max(0, (r.height() - h * static_cast<int>(shown.size())) / 2);
        for (int i = 0; i < shown.size(); ++i)
            p.drawText(QRect(r.left(), top + i * h, r.width(), h), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                       shown[i]);
    }

private:
    // The text's width and its lines at the last few widths asked for,
    // kept while the text and the font stay: a window's layout asks every
    // page of its tabs for its height at each show, and shaping the titles
    // of dozens of open screens every time held the window.
    void forgetIfChanged() const {
        if (cachedText == text() && cachedFont == font()) return;
        cachedText = text();
        cachedFont = font();
        cachedWhole = -1;
        for (Cut& c : cuts) c.width = -1;
    }
    int wholeWidth() const {
        forgetIfChanged();
        if (cachedWhole < 0) cachedWhole = fontMetrics().horizontalAdvance(cachedText);
        return cachedWhole;
    }
    const QStringList& lines(int width) const {
        forgetIfChanged();
        for (const Cut& c : cuts)
            if (c.width == width) return c.lines;
        Cut& c = cuts[nextCut];
        nextCut = (nextCut + 1) % cuts.size();
        c.lines = layoutLines(width);
        c.width = width;
        return c.lines;
    }
    // The text's lines at a width: at most kLines, the last one cut.
    QStringList layoutLines(int width) const {
        const QString whole = text();
        const QFontMetrics fm = fontMetrics();
        if (width <= 0 || wholeWidth() <= width) return {whole};
        QStringList out;
        QTextLayout layout(whole, font());
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (out.size() == kLines - 1) {
                out << fm.elidedText(whole.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            out << whole.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (out.isEmpty()) out << QString();
        return out;
    }

    const int kLines;
    struct Cut {
        int width = -1;
        QStringList lines;
    };
    mutable QString cachedText;
    mutable QFont cachedFont;
    mutable int cachedWhole = -1;
    mutable std::array<Cut, 4> cuts;
    mutable size_t nextCut = 0;
};

} // namespace

QLabel* cutLabel(const QString& text, int maxLines, QWidget* parent) {
    return new PageTextLabel(text, std::max(1, maxLines), parent);
}

QString cutLabelShownText(const QLabel* label) {
    if (const auto* cut = dynamic_cast<const PageTextLabel*>(label)) return cut->shownText();
    return {};
}

// ---- ElidedLabel ----

ElidedLabel::ElidedLabel(const QString& text, int lines, QWidget* parent)
    : QWidget(parent), content(text), maxLines(std::max(1, lines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
    update();
}

namespace {

// Whether lines laid out at `width` show the whole text: nothing left out,
// no line (a word longer than the width) running past the edge.
bool showsWhole(const QString& content, const QStringList& lines, const QFont& font, int width) {
    const QFontMetricsF fm(font);
    for (const QString& line : lines)
        if (fm.horizontalAdvance(line) > width + 1) return false;
    QString whole = content;
    whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return lines.join(QLatin1Char(' ')).simplified() == whole.simplified();
}

} // namespace

QFont ElidedLabel::fontFor(int width) const {
    QFont f = font();
    if (!shrinkToFit || width <= 0 || content.isEmpty()) return f;
    const double full = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    for (double size = full; size >= full * 0.75; size *= 0.95) {
        f.setPointSizeF(size);
        if (showsWhole(content, layoutLinesIn(f, width), f, width)) return f;
    }
    f.setPointSizeF(full * 0.75);
    return f;
}

QFont ElidedLabel::shownFont() const { return fontFor(contentsRect().width()); }

void ElidedLabel::setShrinkToFit(bool on) {
    shrinkToFit = on;
    update();
}

QStringList ElidedLabel::layoutLines(int width) const { return layoutLinesIn(fontFor(width), width); }

QStringList ElidedLabel::layoutLinesIn(const QFont& drawn, int width) const {
    const QFontMetricsF fm(drawn);
    // Line breaks in the text count as spaces: the label has its own lines.
    QString text = content;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (width <= 0) return {fm.elidedText(text, Qt::ElideRight, 0)};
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
    QTextLayout layout(text, drawn);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes all that is left, cut with an ellipsis.
            lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

QString ElidedLabel::shownText() const { return layoutLines(contentsRect().width()).join(QLatin1Char('\n')); }

bool ElidedLabel::elided() const {
    const int width = contentsRect().width();
    return !showsWhole(content, layoutLines(width), fontFor(width), width);
}

void ElidedLabel::setEntrySeparator(const QString& separator) {
    entrySeparator = separator;
    update();
}

void ElidedLabel::setWholeTextTip(bool on) {
    wholeTextTip = on;
    setToolTip(on ? content : QString());
}

QString ElidedLabel::hoverTip() const {
    if (!toolTip().isEmpty()) return toolTip();
    return elided() ? content : QString();
}

bool ElidedLabel::event(QEvent* event) {
    // A cut text is whole a hover away, tooltip or not.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString tip = hoverTip();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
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
    const QRect r = contentsRect();
    const QFont drawn = fontFor(r.width());
    p.setFont(drawn);
    const QStringList lines = layoutLinesIn(drawn, r.width());
    const QFontMetrics fm(drawn);
    const int total = fm.height() * static_cast<int>(lines.size());
    int y = r.top();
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
