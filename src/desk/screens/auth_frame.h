#pragma once

#include <functional>

#include "desk/kit/icons.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tillora {

// The frame of the screens before the main window: the brand pane on the left
// (5 parts of the width) with the mark, the tagline and what the program does,
// and the form on the right (4 parts), 400 wide, centred and scrolling.
class AuthFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFormWidth = 400;
    static constexpr int kFormMargin = 40;

    explicit AuthFrame(QWidget* form, QWidget* parent = nullptr);

    QWidget* form() const { return child; }
    QWidget* brandPane() const { return brand; }
    QScrollArea* formArea() const { return area; }

    static QString tagline();
    // The four lines about the program, in order.
    static QStringList featureLines();
    // "Powered by Quorvel · <web address> · <support number>", in the
    // language of `view` (the program's setting without one).
    static QString footLine(const QWidget* view = nullptr);

private:
    QWidget* child;
    QWidget* brand;
    QScrollArea* area;
};

// Pieces the forms of the frame share.
namespace auth {
// The form's heading in the title face, and the muted line under it.
QLabel* headingLabel(const QString& text, QWidget* parent);
QLabel* subtitleLabel(const QString& text, QWidget* parent);
// The red error line under the fields; hidden while it has no text.
QLabel* errorLabel(QWidget* parent);
void setError(QLabel* label, const QString& text);
// The filled main button, 46 high, and a text link.
QPushButton* mainButton(const QString& text, QWidget* parent);
QPushButton* link(const QString& text, QWidget* parent);
// A muted icon at the start of a one-line field.
void leadingIcon(QLineEdit* edit, DeskIcon icon);
// Shows the new label on a button at once: the calls these forms make run to
// their end before the event loop turns again.
void paintNow(QWidget* widget);
// Runs a form's call; the message of what refused it ("" when it went
// through). Nothing may cross the event loop: an unforeseen fault comes back
// as its message too.
QString failureOf(const std::function<void()>& call);
} // namespace auth

} // namespace tillora
