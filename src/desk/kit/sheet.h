#pragma once

#include <QDialog>

class QAbstractButton;
class QKeyEvent;

namespace tillora {

// The kit's base for a dialog of its own shape (a list to pick from, a
// palette, a picker sheet, a notice with buttons of its own): every such
// dialog derives from it, or is one, instead of a bare QDialog. From its
// construction it answers the keyboard as every dialog of the kit does (see
// deskDialogKeys): Enter that no field takes for itself presses the default
// action set here, Enter on a focused button presses that button, and Esc
// rejects. Enter never reaches QDialog's own default-button choice, so a
// destructive (red) button is never pressed by Enter unless it has the
// focus, whatever was marked or made a default push button.
class DeskSheet : public QDialog {
    Q_OBJECT
public:
    explicit DeskSheet(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // What Enter presses (a push button is drawn as the default, too); a
    // destructive button is refused (nothing becomes the default then), as
    // deskDefaultAction never takes one.
    void setDefaultAction(QAbstractButton* button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tillora
