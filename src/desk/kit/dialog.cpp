#include "desk/kit/dialog.h"
#include "desk/kit/tab_order.h"

#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/swahili.h"
#include "store/translatable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace tillora {

namespace {

const QString kSaving = TLT("Saving\u2026");

// A dialog is a window of its own, so it does not inherit the language of the
// window it opens over: it takes that window's locale, and its texts (and the
// toasts it shows) read in the same language.
void takeLanguageOf(QDialog& dialog, const QWidget* parent) {
    if (parent) dialog.setLocale(parent->locale());
}

QPushButton* button(const QString& text, const char* kind, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("kind", QString::fromLatin1(kind));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* titleLabel(const QString& title, QWidget* parent) {
    // A title holding a whole name wraps onto two lines at most, then ends
    // with an ellipsis, whole in its tooltip.
    const DeskTextStyle style = deskTitle(17);
    QLabel* label = cutLabel(title, 2, parent);
    label->setFont(style.font);
    setTextColor(label, style.color);
    return label;
}

bool isCtrlEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & Qt::ControlModifier);
}

// The available height of the screen the dialog shows on.
int screenHeight(const QWidget* w) {
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 900;
}

} // namespace

DeskFormDialog::DeskFormDialog(QWidget* parent, QWidget* body, std::function<void()> saveStep,
                               const DeskDialogOptions& options)
    : DeskSheet(parent), save(std::move(saveStep)), content(body), saveLabel(options.saveLabel),
      showError(options.showError) {
    takeLanguageOf(*this, parent);
    saveLabel = tlTr(this, options.saveLabel);
    const QString title = tlTr(this, options.title);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    QLabel* heading = titleLabel(title, this);
    layout->addWidget(heading);

    // The body scrolls when it is taller than the screen allows.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: Tab goes from the last button to the first field.
    scroll->setFocusPolicy(Qt::NoFocus);
    const int width = static_cast<int>(options.width);
    // The body keeps its natural height at the top; spare height stays below it.
    auto* holder = new QWidget(scroll);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body->setParent(holder);
    body->setFixedWidth(width);
    column->addWidget(body);
    column->addStretch(1);
    scroll->setWidget(holder);
    // A body with wrapped text is as tall as its lines at the fixed width,
    // which its plain size hint underrates: the dialog would open with a
    // scroll bar around a body that fits.
    const int natural = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    const int wanted = std::max(natural, holder->sizeHint().height());
    const int room = std::max(160, screenHeight(parent) * 8 / 10 - 150);
    scroll->setFixedWidth(width + scroll->verticalScrollBar()->sizeHint().width());
    // A title on two lines (a long name) counts both in the dialog's least
    // height; a window sizes itself by its one-line hint, and the body would
    // then run under the buttons.
    if (heading->hasHeightForWidth()) heading->setMinimumHeight(heading->heightForWidth(scroll->width()));
    scroll->setMinimumHeight(std::min(wanted, room));
    scroll->setMaximumHeight(room);
    bodyScroll = scroll;
    bodyWidth = width;
    bodyRoom = room;
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (QWidget* extra : options.extraActions) {
        extra->setParent(this);
        buttons->addWidget(extra);
    }
    cancelBtn = button(tlTr(this, TLT("Cancel")), "outlined", this);
    saveBtn = button(saveLabel, "filled", this);
    // Enter in a one-line field saves as Ctrl+Enter does anywhere.
    deskSetDefaultAction(saveBtn);
    buttons->addWidget(cancelBtn);
    buttons->addWidget(saveBtn);
    layout->addLayout(buttons);

    connect(cancelBtn, &QPushButton::clicked, this, &DeskFormDialog::reject);
    connect(saveBtn, &QPushButton::clicked, this, &DeskFormDialog::startSave);
    // Tab reads the form as the eye does, the body's fields before the
    // buttons, with no stop on the scroll area around them.
    deskTabByReading(this);
    // Ctrl+Enter saves from any field of the dialog, whatever the field does with Enter.
    qApp->installEventFilter(this);
}

DeskFormDialog::~DeskFormDialog() { qApp->removeEventFilter(this); }

void DeskFormDialog::fitBody() {
    if (!bodyScroll) return;
    const int natural = content->hasHeightForWidth() ? content->heightForWidth(bodyWidth) : content->sizeHint().height();
    const int wanted = std::min(natural, bodyRoom);
    if (wanted <= bodyScroll->minimumHeight()) return;
    bodyScroll->setMinimumHeight(wanted);
    if (isVisible()) adjustSize();
}

bool DeskFormDialog::eventFilter(QObject* watched, QEvent* event) {
    // A body that grew after it was measured (the captions of a row made as
    // tall as one that wraps) takes the height it now needs, rather than a
    // scroll bar around a form that fits.
    if (watched == content && event->type() == QEvent::LayoutRequest) {
        QTimer::singleShot(0, this, [this] { fitBody(); });
        return false;
    }
    if (!isCtrlEnter(event)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // ours: no shortcut of the window behind takes it
        return true;
    }
    startSave();
    return true;
}

void DeskFormDialog::startSave() {
    if (busy || result() == QDialog::Accepted) return;
    busy = true;
    saveBtn->setText(tlTr(this, kSaving));
    saveBtn->setEnabled(false);
    cancelBtn->setEnabled(false);
    saveBtn->repaint();
    bool saved = false;
    try {
        save();
        saved = true;
    } catch (const UserError& e) {
        if (showError)
            showError(tlTr(this, e.message()));
        else
            tlToast(this, e.message(), true);
    } catch (const std::exception& e) {
        qWarning("Save step failed: %s", e.what());
        tlToast(this, tlTr(this, TLT("Could not save: %1")).arg(QString::fromUtf8(e.what())), true);
    } catch (...) {
        qWarning("Save step failed with an unknown error");
        tlToast(this, TLT("Could not save."), true);
    }
    busy = false;
    if (saved) {
        accept();
        return;
    }
    saveBtn->setText(saveLabel);
    saveBtn->setEnabled(true);
    cancelBtn->setEnabled(true);
}

void DeskFormDialog::reject() {
    if (busy) return; // a running save is never abandoned half-way
    DeskSheet::reject();
}

void DeskFormDialog::closeEvent(QCloseEvent* event) {
    if (busy) {
        event->ignore();
        return;
    }
    DeskSheet::closeEvent(event);
}

bool runDeskDialog(QWidget* context, QWidget* body, const std::function<void()>& save,
                   const DeskDialogOptions& options) {
    QWidget* parent = context ? context->window() : nullptr;
    auto dialog = std::make_unique<DeskFormDialog>(parent, body, save, options);
    return DeskModal::exec(*dialog) == QDialog::Accepted;
}

bool deskConfirm(QWidget* context, const QString& title, const QString& message, const QString& confirmLabel,
                 bool danger) {
    DeskSheet dialog(context ? context->window() : nullptr);
    takeLanguageOf(dialog, dialog.parentWidget());
    const QString shownTitle = tlTr(&dialog, title);
    dialog.setWindowTitle(shownTitle);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    QLabel* heading = titleLabel(shownTitle, &dialog);
    heading->setObjectName(QStringLiteral("promptTitle"));
    layout->addWidget(heading);
    QLabel* text = plainLabel(tlTr(&dialog, message), &dialog);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    text->setFixedWidth(440);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QPushButton* cancel = button(tlTr(&dialog, TLT("Cancel")), "outlined", &dialog);
    QPushButton* confirm = button(tlTr(&dialog, confirmLabel), danger ? "danger" : "filled", &dialog);
    confirm->setObjectName(QStringLiteral("confirm"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Enter never discards: a destructive question's default is Cancel.
    deskSetDefaultAction(danger ? cancel : confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    return DeskModal::exec(dialog) == QDialog::Accepted;
}

} // namespace tillora
