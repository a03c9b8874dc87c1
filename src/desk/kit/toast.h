#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QObject;
class QPushButton;
class QTimer;

namespace tillora {

// A labelled button inside a toast.
struct DeskToastAction {
    QString label;
    std::function<void()> run;
};

// A short floating message at the bottom of a window, never over a button
// or a field: where one sits there, the toast shows just above it. A window shows one at
// a time: a new toast replaces the one that is showing. Without an action it
// closes by itself after 4 seconds; with one it stays until the action is
// pressed, the toast is closed or another replaces it.
class DeskToast : public QFrame {
    Q_OBJECT
public:
    enum class Tone {
        neutral, // the theme's own: light on the dark theme, dark on the light theme
        error,   // white on red
    };
    static constexpr int kWidth = 520;
    static constexpr int kCloseMs = 4000;

    // Shows a toast over `host`, replacing the one it shows. The message and
    // the action's label read in the host's language: an English text the
    // Swahili table knows shows in Swahili over a Swahili window; anything
    // else (a text already in Swahili, names, figures) shows as it is.
    static DeskToast* post(QWidget* host, const QString& message, Tone tone,
                           std::optional<DeskToastAction> action = std::nullopt);
    // The toast that `host` shows, or none.
    static DeskToast* current(const QWidget* host);

    const QString& message() const { return text; }
    Tone tone() const { return toneValue; }
    bool isError() const { return toneValue == Tone::error; }
    // The action's label ("" without one).
    QString actionLabel() const;
    // Presses the action: it runs and the toast closes.
    void press();
    // Closes the toast now.
    void dismiss();
    // The timer that closes a toast without an action; none with one.
    QTimer* closeTimer() const { return timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DeskToast(QWidget* host, const QString& message, Tone tone, std::optional<DeskToastAction> action);
    void place();
    // The place nearest to `at`, going up, where the toast covers no button
    // or field of its window.
    QRect clearOfControls(QRect at) const;
    // Over a dialog: the room made below the dialog's buttons (0 for none).
    void makeRoom(int extra);

    QPointer<QWidget> host;
    int room = 0;
    bool placing = false;
    QString text;
    Tone toneValue;
    std::optional<DeskToastAction> action;
    QTimer* timer = nullptr;
};

// The window that shows deskToast's messages (deskMessengerKey): the root view
// installs it once it is built; until then deskToast shows nothing.
void setDeskToastHost(QWidget* window);
QWidget* deskToastHost();

// The kit's one toast, in the theme's neutral colours or red. Without a
// context it shows in the program's window; with one, at the bottom of the
// window that holds it (a dialog's own while one runs), and nothing when that
// context is gone or is no view.
void deskToast(const QObject* context, const QString& message, bool error = false,
               std::optional<DeskToastAction> action = std::nullopt);
inline void deskToast(const QString& message, bool error = false) {
    DeskToast::post(deskToastHost(), message, error ? DeskToast::Tone::error : DeskToast::Tone::neutral);
}
inline void deskToast(const QString& message, const DeskToastAction& action, bool error = false) {
    DeskToast::post(deskToastHost(), message, error ? DeskToast::Tone::error : DeskToast::Tone::neutral, action);
}
// The phone-derived screens' name for it.
inline void tlToast(const QObject* context, const QString& message, bool error = false) {
    deskToast(context, message, error);
}

} // namespace tillora
