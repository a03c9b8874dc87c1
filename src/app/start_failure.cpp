/*
 * Builds the page that stands in the window when the data cannot be opened, and runs a restore
 * from it. A press on a restore button gathers a choice and a confirmation through dialogs, marks
 * the page busy and hands the chosen text to DeskRestore; the answer comes back through
 * finished(), which frees the buttons again after a failure. Whether a restore is offered is fixed
 * at construction and decides the visible buttons, the hint and the first focus. Captions are set
 * in one place, so that a change of language can set them again.
 */
#include "app/start_failure.h"

#include "admin/backup/backup_data.h"
#include "admin/backup/restore.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/splash.h"
#include "desk/kit/theme.h"
#include "desk/kit/swahili.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The filled look is navy on amber, the other white on a faint white wash. The border is 2px wide
// even without focus, only transparent, so gaining the keyboard colours it without moving the
// caption.
QPushButton* startButton(const QString& name, bool filled, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFixedSize(260, 46);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    const QColor back = filled ? hue::amber : withAlpha(Qt::white, 0.12);
    const QColor ink = filled ? hue::navy : QColor(Qt::white);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid transparent;"
                                    " border-radius: 10px; font-weight: 600; }"
                                    "QPushButton:hover { background: %3; }"
                                    "QPushButton:focus { border-color: white; }"
                                    "QPushButton:disabled { color: %4; }")
                         .arg(css(back), css(ink), css(back.lighter(115)), css(withAlpha(ink, 0.45))));
    return b;
}

// The daily copies, newest first, by their dates; the chosen one, or none.
std::optional<QString> chooseCopy(QWidget* context, const QStringList& copies) {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(body);
    list->setObjectName(QStringLiteral("startFailureCopies"));
    for (const QString& copy : copies) {
        auto* item = new QListWidgetItem(copyDate(copy), list);
        // The row shows only the date; the entry itself travels in UserRole, because the restore
        // needs it and not the date.
        item->setData(Qt::UserRole, copy);
    }
    list->setCurrentRow(0);
    column->addWidget(list);
    // Enter (or a double click) on a copy chooses it, as the button does.
    QObject::connect(list, &QListWidget::activated, list, [list] {
        // The window is looked up when the row is activated, since the list is not yet inside a
        // dialog when this is connected. Under any other kind of window the cast gives null and
        // nothing happens.
        if (auto* dialog = qobject_cast<DeskFormDialog*>(list->window())) dialog->startSave();
    });
    DeskDialogOptions options;
    options.title = TLT("Restore a daily copy");
    options.saveLabel = TLT("Restore");
    options.width = 420;
    return deskDialog(context, body, [list]() -> QString {
        const QListWidgetItem* item = list->currentItem();
        // Throwing matters here: restoreCopy() checks only that a value came back, so an empty
        // string would pass as a chosen copy.
        if (!item) throw FormatError(TLT("Choose a daily copy."));
        return item->data(Qt::UserRole).toString();
    }, options);
}

} // namespace

StartFailureView::StartFailureView(const QString& reason, bool canRestore, QWidget* parent)
    : QWidget(parent), reasonText(reason), restorable(canRestore) {
    setObjectName(QStringLiteral("startFailure"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QWidget(this);
    column->setFixedWidth(560);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* mark = new TilloraMark(90, column);
    mark->setFixedSize(90, 90);
    lines->addWidget(mark, 0, Qt::AlignHCenter);
    lines->addSpacing(22);
    title = plainLabel(QString(), poppins(600, 28), Qt::white, column);
    title->setAlignment(Qt::AlignCenter);
    lines->addWidget(title);
    lines->addSpacing(14);
    reasonLabel = plainLabel(reason, deskFont(15), withAlpha(Qt::white, 0.9), column);
    reasonLabel->setObjectName(QStringLiteral("startFailureReason"));
    reasonLabel->setAlignment(Qt::AlignCenter);
    reasonLabel->setWordWrap(true);
    // Selecting by mouse lets the reason be copied, yet gives the label click focus only, so Tab
    // still goes from button to button.
    reasonLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(reasonLabel);
    lines->addSpacing(10);
    hint = plainLabel(QString(), deskFont(13.5), withAlpha(Qt::white, 0.7), column);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    lines->addWidget(hint);
    lines->addSpacing(24);
    copyButton = startButton(QStringLiteral("startFailureRestoreCopy"), true, column);
    fileButton = startButton(QStringLiteral("startFailureRestoreFile"), true, column);
    closeButton = startButton(QStringLiteral("startFailureClose"), false, column);
    for (QPushButton* b : {copyButton, fileButton, closeButton}) {
        lines->addWidget(b, 0, Qt::AlignHCenter);
        lines->addSpacing(10);
    }
    // Hidden buttons drop out of the layout and the Tab order, but the 10px gaps after them stay:
    // without a restore, Close sits 24 + 10 + 10 = 44px below the hint.
    copyButton->setVisible(restorable);
    fileButton->setVisible(restorable);
    setTabOrder(copyButton, fileButton);
    setTabOrder(fileButton, closeButton);
    status = plainLabel(QString(), deskFont(13.5), Qt::white, column);
    status->setObjectName(QStringLiteral("startFailureStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(status);
    connect(copyButton, &QPushButton::clicked, this, &StartFailureView::restoreCopy);
    connect(fileButton, &QPushButton::clicked, this, &StartFailureView::restoreFile);
    // Closes the top-level window; close() on this child widget would only hide the page.
    connect(closeButton, &QPushButton::clicked, this, [this] { window()->close(); });
    // Centred by stretches, not by alignment, so the wrapped lines get the height they need.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    // Comes last because it writes to the title, the hint and all three buttons, which must exist
    // by then.
    retranslate();
}

void StartFailureView::retranslate() {
    title->setText(tlTr(this, TLT("Tillora could not start")));
    hint->setText(restorable ? tlTr(this, TLT("Restore a daily copy or a backup file, or close the program and start "
                                              "it again once the cause is put right."))
                             : tlTr(this, TLT("Restoring a copy cannot help: it would be written into this same "
                                              "folder. Close the program and start it again once the cause is put "
                                              "right.")));
    copyButton->setText(tlTr(this, TLT("Restore a daily copy")));
    fileButton->setText(tlTr(this, TLT("Restore a backup file")));
    closeButton->setText(tlTr(this, TLT("Close Tillora")));
}

void StartFailureView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The main window sets its locale when the language setting changes, and Qt passes that down
    // to its children as this event.
    if (event->type() == QEvent::LocaleChange) retranslate();
}

void StartFailureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event also comes when a minimised window is restored, so focus is set only if no
    // child has it yet; otherwise the person's place would be lost.
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        (restorable ? copyButton : closeButton)->setFocus(Qt::OtherFocusReason);
}

void StartFailureView::keyPressEvent(QKeyEvent* event) {
    // Enter presses the button that has the keyboard, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // While a restore runs its buttons are disabled, so Enter on one falls through to the base
        // class.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled() && isAncestorOf(button)) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void StartFailureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), hue::deepBlue);
}

void StartFailureView::setBusy(bool on) {
    busy = on;
    // Close stays enabled during a restore. The status is written only when turning busy on, which
    // leaves finished() free to put the error there.
    for (QPushButton* b : {copyButton, fileButton}) b->setEnabled(!on);
    if (on) status->setText(tlTr(this, TLT("Restoring\u2026 Tillora restarts when it is done.")));
}

// On success the page stays busy, so no second restore can begin before the restart.
void StartFailureView::finished(const QString& error) {
    // A restore that succeeded restarts the program; only a failure comes back.
    if (error.isEmpty()) return;
    // Must precede setFocus(), as a disabled button does not take the keyboard.
    setBusy(false);
    status->setText(tlTr(this, TLT("The restore did not go through: %1")).arg(error));
    copyButton->setFocus(Qt::OtherFocusReason);
}

void StartFailureView::restoreCopy() {
    // These methods are public, so the guard holds even when the buttons are hidden or disabled.
    if (busy || !restorable) return;
    const QStringList copies = OfflineDb::snapshots();
    if (copies.isEmpty()) {
        status->setText(tlTr(this, TLT("There are no daily copies on this computer. Restore a backup file.")));
        fileButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::optional<QString> copy = chooseCopy(this, copies);
    if (!copy) return;
    if (!DeskRestore::confirmCopy(this, copyDate(*copy))) return;
    // Set after the last question, so cancelling leaves the page usable, and before the job is
    // handed over, so an answer that came at once would still be the last to change the state.
    setBusy(true);
    // The page may be gone when the job answers; the QPointer is null by then and the answer is
    // dropped.
    QPointer<StartFailureView> self(this);
    DeskRestore::instance().restoreCopy(*copy, [self](const QString& error) {
        if (self) self->finished(error);
    });
}

void StartFailureView::restoreFile() {
    if (busy || !restorable) return;
    const std::optional<QString> chosen = BackupFilePickers::instance().openArchive(this);
    // No value and an empty path both end here, before anything is asked or changed.
    if (!chosen || chosen->isEmpty()) return;
    if (!DeskRestore::confirmArchive(this)) return;
    setBusy(true);
    QPointer<StartFailureView> self(this);
    DeskRestore::instance().restoreArchive(*chosen, [self](const QString& error) {
        if (self) self->finished(error);
    });
}

} // namespace tillora
