#pragma once

#include "store/errors.h"
#include "store/translatable.h"

#include "desk/kit/sheet.h"
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class QPushButton;
class QScrollArea;

namespace tillora {

// The plain way a dialog's save step refuses input: the message is shown to
// the user as it is ("Enter the amount.") and the dialog stays open.
class FormatError : public UserError {
public:
    using UserError::UserError;
};

struct DeskDialogOptions {
    QString title = {};
    double width = 560;                         // of the body
    QString saveLabel = TLT("Save"); // the save button's text
    QList<QWidget*> extraActions = {};          // placed before Cancel and Save
    // Where the message of a refused save goes (a line of the body's own);
    // none: a red toast.
    std::function<void(const QString& message)> showError = {};
};

// The modal form dialog behind deskDialog. A save (the save button, or
// Ctrl+Enter anywhere in the dialog) runs the save step once at a time: while
// it runs the button reads "Saving…" and is disabled, and the dialog cannot be
// closed, so nobody leaves believing that a save which then goes on to write
// was cancelled. The step succeeds: the dialog closes accepted. It raises
// FormatError or ApiException (any UserError): the message is shown as a red
// toast and the dialog stays open with everything typed. Anything else: a red
// toast saying the save failed, and the dialog stays open.
class DeskFormDialog : public DeskSheet {
    Q_OBJECT
public:
    DeskFormDialog(QWidget* parent, QWidget* body, std::function<void()> save, const DeskDialogOptions& options);
    ~DeskFormDialog() override;

    bool saving() const { return busy; }
    QPushButton* saveButton() const { return saveBtn; }
    QPushButton* cancelButton() const { return cancelBtn; }
    QWidget* body() const { return content; }
    // Starts a save unless one runs or the dialog has closed.
    void startSave();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The body's scroll area takes the height the body needs now, up to its
    // room (see eventFilter).
    void fitBody();

    std::function<void()> save;
    QWidget* content;
    QScrollArea* bodyScroll = nullptr;
    int bodyWidth = 0;
    int bodyRoom = 0;
    QPushButton* saveBtn;
    QPushButton* cancelBtn;
    QString saveLabel;
    std::function<void(const QString&)> showError;
    bool busy = false;
};

// Shows the dialog until it is saved or cancelled; true when saved. The body
// belongs to the dialog and is deleted with it.
bool runDeskDialog(QWidget* context, QWidget* body, const std::function<void()>& save,
                   const DeskDialogOptions& options);

// A modal form: `body` (usually built from field and fieldRow) with Cancel and
// Save. `onSave` reads the fields, writes and gives the dialog's result; it
// refuses bad input by raising FormatError (or ApiException). Gives what
// onSave gave, or none when the dialog was closed any other way (for a void
// onSave: true when saved).
template <typename Save>
auto deskDialog(QWidget* context, QWidget* body, Save&& onSave, const DeskDialogOptions& options = {}) {
    using Result = std::invoke_result_t<Save&>;
    if constexpr (std::is_void_v<Result>) {
        return runDeskDialog(context, body, [&] { onSave(); }, options);
    } else {
        std::optional<Result> result;
        const bool saved = runDeskDialog(context, body, [&] { result = onSave(); }, options);
        return saved ? result : std::optional<Result>();
    }
}

// A yes/no question: the title, the message (plain text, 440 wide), "Cancel"
// and a filled confirm button, red when `danger`. True only when the confirm
// button was pressed. Enter takes the confirm button, but a `danger` one
// never: there Cancel is the default and has the focus.
bool deskConfirm(QWidget* context, const QString& title, const QString& message, const QString& confirmLabel,
                 bool danger = false);

} // namespace tillora
