#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

class QAbstractButton;

namespace tillora {

// A QLabel that shows its text as plain text: texts from data or the network
// are never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// The same with a font and a colour.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// The same, wrapped onto as many lines as the width needs.
QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// Sets a widget's text colour. A colour of the palette's roles (ink, muted,
// accent; the brand blue counts as the accent) names that role: the text
// wears the role's colour of the palette in use, now and after every theme
// switch. Any other colour (the shared hues) stays as given, and setting one
// ends the following.
void setTextColor(QWidget* widget, const QColor& color);
// The palette role a widget's text follows (0 for none; tests).
int deskTextRole(const QWidget* widget);

// A QLabel of plain text that may be narrower than its text: it wraps onto
// at most `maxLines` lines, and a text longer still ends the last one with an
// ellipsis, the whole text in its tooltip (which follows setText); text()
// stays whole. It never asks for the width of its whole text.
QLabel* cutLabel(const QString& text, int maxLines = 1, QWidget* parent = nullptr);
// The text a label of cutLabel draws at its current width, lines joined by
// "\n" (the last one cut with an ellipsis where the text is longer); "" for
// any other label.
QString cutLabelShownText(const QLabel* label);

// A button whose room may be narrower than its text (a chip in a grid of
// equal columns): the text is cut with an ellipsis to the button's width
// whenever it changes size, and the whole text is its tooltip. Call it once
// the button holds its whole text and its style.
void elideButtonText(QAbstractButton* button);

// Plain text on at most `maxLines` lines, cut with an ellipsis where it does
// not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return content; }
    void setAlignment(Qt::Alignment alignment);
    // The text as it is drawn at the current width, lines joined by "\n".
    QString shownText() const;
    // Whether the text is cut at the current width.
    bool elided() const;
    // Names and other texts a person may need whole: the tooltip always
    // holds the whole text.
    void setWholeTextTip(bool on);
    // What a pointer resting on the label shows: its tooltip when it has
    // one, else the whole text while it is cut, else nothing.
    QString hoverTip() const;
    // One-line texts made of entries (key hints): cut between whole entries,
    // never inside one, with "…" after the last entry that fits.
    void setEntrySeparator(const QString& separator);
    // A text ending in a figure: where it does not fit its lines whole, the
    // font shrinks (down to three quarters of its size) before the text is
    // cut.
    void setShrinkToFit(bool on);
    // The font the text is drawn in at the current width.
    QFont shownFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList layoutLines(int width) const;
    QStringList layoutLinesIn(const QFont& font, int width) const;
    QFont fontFor(int width) const;

    QString content;
    int maxLines;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wholeTextTip = false;
    bool shrinkToFit = false;
    QString entrySeparator;
};

// One line of plain text whose font shrinks until the text fits the width;
// never wrapped, never cut while it can still shrink.
class FitLabel : public QWidget {
    Q_OBJECT
public:
    explicit FitLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return content; }
    void setAlignment(Qt::Alignment alignment);
    // The point size the text is drawn at for the current width.
    double shownPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fitted() const;

    QString content;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace tillora
