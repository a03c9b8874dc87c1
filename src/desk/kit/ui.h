#pragma once

#include "desk/kit/icons.h"
#include "desk/kit/page.h"
#include "store/json.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QTabBar;
class QToolButton;

namespace tillora {

class FitLabel;
class ElidedLabel;

// The phone-derived screens' name for the one caption lookup, tlTr: the
// same answer, by the same code.
QString tlCaption(const QWidget* view, const QString& text);

// The name a screen reader says for a widget without a text of its own. A
// Qt built without accessibility (the static Windows build) has no such
// name: nothing is set there.
void deskSetAccessibleName(QWidget* widget, const QString& name);

// Shows the English text on a widget in the desk's language (tlCaption), now
// and again at every change of the language (the LocaleChange the window
// passes to its views): a form that lives on across its page's renders reads
// in the language chosen without being built again. The text goes to a
// label's (QLabel, ElidedLabel, FitLabel) or a button's text, an on/off
// switch's accessible name, a line edit's hint. Gives the widget.
void tlKeepCaption(QWidget* widget, const QString& english);
template <class W>
W* tlKept(W* widget, const QString& english) {
    tlKeepCaption(widget, english);
    return widget;
}
// Names a field for a screen reader (its accessible name) by its label, in
// the desk's language now and at every change of it, as tlKeepCaption shows
// a text: a field is found by the words written above it.
void tlKeepAccessibleName(QWidget* widget, const QString& english);
// The English a kept caption was given ("" for none).
QString tlKeptEnglish(const QWidget* widget);
// Shows every kept caption inside `root` (its own included) in the desk's
// language now: for a page that switches the language itself and renders
// before its window has passed the change on.
void tlShowKeptCaptions(QWidget* root);

// Adds an entry to a pick list whose text follows the desk's language as
// tlKeepCaption does: `swahili` when given (words of a vocabulary the Swahili
// table does not hold), else tlCaption of the English. The entry's data is
// `data`; its text is only what is shown.
void tlAddChoice(QComboBox* box, const QString& english, const QVariant& data, const QString& swahili = {});

// The id of a pick list's current entry, for lists whose entries carry a
// row's id as JSON text (Json::dump); null while no entry is chosen.
Json deskChosenId(const QComboBox* box);

// The kit's pieces of the screens carried over from the phone app. Captions
// given to them are English source text shown through tlTr; messages, hints
// and badge texts are shown as they are. Their page frame is DeskPage's
// brand-bar style (tlPage).

// A rounded card with a thin border and a soft shadow; with onTap the whole
// card reacts to a click.
class TlCard : public QWidget {
    Q_OBJECT
public:
    explicit TlCard(QWidget* child, std::function<void()> onTap = {},
                    const QMargins& padding = QMargins(14, 14, 14, 14), const QMargins& margin = QMargins(0, 0, 0, 10),
                    QWidget* parent = nullptr);
    QFrame* card() const { return frame; }

protected:
    // The shadow, painted under the card from a cached picture of its blur.
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* frame;
};

// A figure tile tinted with 9 % of `color`: the icon, the value in bold in the
// colour (shrunk to fit) and the translated label, muted, at most two lines.
class TlStat : public QFrame {
    Q_OBJECT
public:
    TlStat(const QString& label, const QString& value, const QColor& color,
           std::optional<DeskIcon> icon = std::nullopt, QWidget* parent = nullptr);
    FitLabel* valueLabel() const { return valueText; }
    ElidedLabel* captionLabel() const { return caption; }

private:
    FitLabel* valueText;
    ElidedLabel* caption;
};

// An empty state: a large muted icon, the translated title and hint.
class TlEmpty : public QWidget {
    Q_OBJECT
public:
    TlEmpty(DeskIcon icon, const QString& title, const QString& hint = {}, QWidget* parent = nullptr);
};

// A filled button as wide as its space and 50 high with the icon (a check
// mark when none) and the translated label; disabled without an action.
class TlButton : public QPushButton {
    Q_OBJECT
public:
    TlButton(const QString& label, std::function<void()> onPressed, std::optional<DeskIcon> icon = std::nullopt,
             std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
};

// The kit's pill (page.h `pill`): 13 % of the colour behind the text in
// the colour; the text is shown as it is.
QLabel* tlBadge(const QString& text, const QColor& color, QWidget* parent = nullptr);

// A muted line of a page (12.5, wrapped), in the desk's language where the
// Swahili table has it (tlCaption for `parent`).
QLabel* tlHint(const QString& english, QWidget* parent);

// An action of a desktop screen's title row: the label as given, the icon at
// 18 in the accent (white on a filled button) and `name` as object name.
QPushButton* deskTitleButton(const QString& label, DeskIcon icon, const char* name, bool filled);


} // namespace tillora
