#include "desk/kit/modal.h"

#include "desk/kit/focus.h"

#include <QDialog>
#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace tillora {

namespace {
DeskModal::Driver& driverSlot() {
    static DeskModal::Driver d;
    return d;
}

// The dimmed veil over the window behind a dialog, so the dialog stands out
// with or without a window manager's shadow. It follows the window's size.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("deskBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(4, 10, 20, 110));
    }
};

// A veil over the dialog's parent window for as long as the dialog runs.
std::unique_ptr<QWidget> veil(const QDialog& dialog) {
    QWidget* parent = dialog.parentWidget();
    QWidget* behind = parent ? parent->window() : nullptr;
    if (!behind || behind == &dialog || !behind->isVisible()) return nullptr;
    return std::make_unique<Backdrop>(behind);
}
} // namespace

int DeskModal::exec(QDialog& dialog) {
    // A dialog is a window of its own and does not inherit the language of
    // the window it opens over; one that did not take it yet takes it here,
    // so the toasts it shows while it runs read in that language.
    if (!dialog.testAttribute(Qt::WA_SetLocale))
        if (const QWidget* parent = dialog.parentWidget()) dialog.setLocale(parent->window()->locale());
    // Where the keyboard was: it goes back there when the dialog ends.
    DeskFocusReturn back(dialog.parentWidget());
    int result = QDialog::Rejected;
    {
        const std::unique_ptr<QWidget> dim = veil(dialog);
        if (!driverSlot()) {
            result = dialog.exec();
        } else {
            // A copy: the driver may install another driver for the dialogs it opens.
            const Driver driver = driverSlot();
            dialog.setResult(QDialog::Rejected);
            driver(dialog);
            result = dialog.result();
        }
        if (dialog.isVisible()) dialog.hide();
    }
    back.restore(&dialog);
    return result;
}

void DeskModal::setDriver(Driver driver) { driverSlot() = std::move(driver); }

bool DeskModal::driven() { return static_cast<bool>(driverSlot()); }

} // namespace tillora
