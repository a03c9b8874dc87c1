/*
 * Shows the last backup and the daily copies, and starts backups and restores from them. The page
 * is drawn from a few members and rebuilt whole when they change; only the progress bar is moved
 * in place. Each action asks its questions first, then marks the page busy and hands the work to
 * DeskRestore, whose callbacks reach the page through a pointer that turns null if the page is
 * gone. A finished backup goes on to the save dialog, while a failed restore returns to a usable
 * page.
 */
#include "admin/backup/restore_page.h"

#include "admin/backup/backup_data.h"
#include "admin/backup/restore.h"
#include "desk/kit/dialog.h"
#include "desk/kit/files.h"
#include "desk/kit/focus.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/tab_order.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/product/upkeep.h"
#include "store/clock.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

RestorePage::RestorePage(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("backupScreen"));
    // The column stays for the life of the screen; render() swaps the page inside it.
    holder = setContentColumn();
}

void RestorePage::load() {
    lastBackup = shownLastBackup();
    snapshots = OfflineDb::snapshots();
}

void RestorePage::render() {
    // Draws from members alone and reads no stored data, so it can run at any moment, also in the
    // middle of a job. A caller that wants fresh values must set them first.
    const DeskColors& c = deskColors();
    // The page is built anew: the keyboard stays on the button it was on, or,
    // when that button is disabled while busy, comes back to it afterwards.
    DeskFocusMark mark = deskFocusMark(page);
    // No button is marked, but the screen itself has the keyboard: that is how the end of this
    // function leaves it when the button was disabled. Pressing "Back up now" stores its mark in
    // `keyboard`; the rebuild after the job finds it here and gives the button the focus back. If
    // the person has moved elsewhere meanwhile, the stored mark is dropped.
    if (mark.empty() && window()->focusWidget() == this) mark = keyboard;
    keyboard = {};
    // The mark has to be taken before this, because the focused button goes with the old page.
    deskDropPage(holder, page);
    auto* body = new QWidget();
    QScrollArea* scroll = deskScrollArea(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // 1. What was backed up last.
    column->addWidget(lastBackupCard());
    // 2. The advice.
    column->addWidget(new TlCard(wrappedLabel(tlCaption(this, TLT("Back up at the end of every day and send the file somewhere safe: "
                                                             "your email, Google Drive, WhatsApp to yourself, or a memory card.")),
                                              deskFont(13), c.ink, nullptr)));
    // 3 and 4. The two large buttons.
    addBackupButtons(body, column);

    // 5. The daily copies, only when there are some.
    if (!snapshots.isEmpty()) column->addWidget(dailyCopiesCard());
    column->addStretch(1);

    page = tlPage(TLT("Backup and Restore"), scroll);
    holder->addWidget(page);
    // Tab follows the eye; the scroll area itself is no stop.
    deskTabByReading(page);
    if (!mark.empty()) {
        // Shown before the focus is placed, since a widget that is not yet visible cannot take the
        // keyboard at once. If the marked button refuses it, the screen takes it instead, which
        // the test at the top of the next render() looks for.
        page->show();
        if (!deskFocusMarked(page, mark)) {
            keyboard = mark;
            setFocus(Qt::OtherFocusReason);
        }
    }
}

QWidget* RestorePage::lastBackupCard() {
    const DeskColors& c = deskColors();
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* icon = new QLabel(inner);
    // A backup dated after today (made while the clock ran ahead) is no
    // sign of a recent one.
    const bool ahead = lastBackup && backupDatedAhead(*lastBackup, Clock::now().date());
    // Green needs a backup that is not dated ahead. With today the 10th, one dated the 10th or
    // earlier gets the shield; one dated the 11th, or none at all, gets the warning. The text
    // below tests `ahead` first, because such a backup also has a value in `lastBackup`.
    icon->setPixmap(lastBackup && !ahead ? deskIconPixmap(DeskIcon::shield, hue::green, 34)
                                         : deskIconPixmap(DeskIcon::warning, hue::amber, 34));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout();
    words->setSpacing(2);
    const DeskTextStyle t = deskTitle(16);
    QLabel* title = plainLabel(tlCaption(this, lastBackup ? TLT("Last backup") : TLT("No backup yet")), t.font,
                               t.color, inner);
    title->setObjectName(QStringLiteral("restoreStatusTitle"));
    words->addWidget(title);
    QLabel* text = wrappedLabel(ahead        ? tlTr(this, TLT("%1: a date after today. The computer's clock was "
                                                                     "or is wrong; set it right and make a backup now."))
                                                   .arg(*lastBackup)
                                : lastBackup ? *lastBackup
                                             : tlCaption(this, TLT("If this computer is lost or breaks, your records go with it.")),
                                deskFont(13), c.muted, inner);
    text->setObjectName(QStringLiteral("restoreStatusText"));
    words->addWidget(text);
    row->addLayout(words, 1);
    return new TlCard(inner);
}

// Both large buttons are disabled during either job, and the first reads "Working" even when a
// restore is what runs. The bar exists only while busy, so showProgress() must cope with finding
// none.
void RestorePage::addBackupButtons(QWidget* body, QVBoxLayout* column) {
    auto* backUp = new TlButton(working ? TLT("Working") : TLT("Back up now"),
                                guarded([this] { backUpNow(); }), DeskIcon::backup);
    backUp->setObjectName(QStringLiteral("restoreBackUp"));
    backUp->setEnabled(!working);
    column->addWidget(backUp);
    auto* restore = new TlButton(TLT("Restore from a backup"), guarded([this] { restoreFromFile(); }),
                                 DeskIcon::update, hue::red);
    restore->setObjectName(QStringLiteral("restoreFromFile"));
    restore->setEnabled(!working);
    column->addWidget(restore);
    if (working) {
        auto* bar = new QProgressBar(body);
        bar->setObjectName(QStringLiteral("restoreProgress"));
        bar->setRange(0, 100);
        // A negative share means nothing has been reported yet and draws as 0; 0.5 draws as 50.
        // Taking it from the member keeps the bar in place when the page is rebuilt during a job.
        bar->setValue(share < 0 ? 0 : static_cast<int>(share * 100));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        column->addWidget(bar);
    }
}

QWidget* RestorePage::dailyCopiesCard() {
    const DeskColors& c = deskColors();
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("restoreCopies"));
    auto* lines = new QVBoxLayout(section);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto* head = new QPushButton(section);
    head->setObjectName(QStringLiteral("restoreCopiesToggle"));
    head->setProperty("kind", "text");
    head->setCursor(Qt::PointingHandCursor);
    head->setFlat(true);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(12);
    auto* icon = new QLabel(head);
    icon->setPixmap(deskIconPixmap(DeskIcon::history, c.accent, 24));
    headRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout();
    words->setSpacing(1);
    const DeskTextStyle t = deskTitle(14.5);
    words->addWidget(plainLabel(tlTr(this, TLT("Automatic daily copies")), t.font, t.color, head));
    // "3 copies. These stay ...": the number with its noun, never a bare
    // "1." that reads as the first point of a list.
    QLabel* sub = wrappedLabel(tlCount(this, snapshots.size(), QStringLiteral("copy"), QStringLiteral("copies")) +
                                   QStringLiteral(". ") +
                                   tlTr(this, TLT("These stay on this computer, so still send a backup elsewhere.")),
                               deskFont(12.5), c.muted, head);
    words->addWidget(sub);
    headRow->addLayout(words, 1);
    auto* chevron = new QLabel(head);
    chevron->setPixmap(deskIconPixmap(copiesOpen ? DeskIcon::dropDown : DeskIcon::chevronRight, c.muted, 20));
    headRow->addWidget(chevron, 0, Qt::AlignVCenter);
    head->setMinimumHeight(58);
    connect(head, &QPushButton::clicked, this, guarded([this] {
                // The open state is a member, so it outlives the rebuild that shows it. The list
                // itself is not read again.
                copiesOpen = !copiesOpen;
                render();
            }));
    lines->addWidget(head);
    // Rows are built only while the list is open; the closed card still gives their number in its
    // heading.
    if (copiesOpen)
        for (const QString& copy : snapshots) {
            auto* row = new QWidget(section);
            row->setObjectName(QStringLiteral("restoreCopyRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(36, 0, 0, 0);
            line->addWidget(plainLabel(copyDate(copy), deskFont(13), c.ink, row), 1);
            auto* button = new QPushButton(tlTr(this, TLT("Restore")), row);
            button->setObjectName(QStringLiteral("restoreCopy"));
            button->setProperty("kind", "text");
            button->setCursor(Qt::PointingHandCursor);
            button->setEnabled(!working);
            // The path is captured by value: the loop variable refers into `snapshots`, which
            // load() replaces.
            connect(button, &QPushButton::clicked, this, guarded([this, copy] { restoreCopy(copy); }));
            line->addWidget(button);
            lines->addWidget(row);
        }
    return new TlCard(section);
}

// The members are set before render(), which reads them for the labels, the disabled buttons and
// the bar. Resetting the share when a job ends makes the next one start at 0 instead of where the
// last one stopped.
void RestorePage::setBusy(bool on) {
    working = on;
    if (!on) share = -1;
    render();
}

// Moves the existing bar rather than rebuilding the page for each report. In a restore the
// unpacking fills the bar up to 70, the swap shows 85, and 100 comes when the swap is done.
void RestorePage::showProgress(double done) {
    share = done;
    if (auto* bar = findChild<QProgressBar*>(QStringLiteral("restoreProgress"))) bar->setValue(static_cast<int>(done * 100));
}

void RestorePage::backUpNow() {
    if (working) return;
    // The archive holds all data and goes where the person chooses: the
    // export gate is asked before it is made.
    const auto pass = deskMayExport(this, QStringLiteral("Backup of all data"));
    if (!pass) return;
    // Must come before the job is started: backupToTemp() may refuse at once and call back before
    // it returns. Set afterwards, busy would then stay on with no job left to end it.
    setBusy(true);
    QPointer<RestorePage> self(this);
    // The permission is copied into the callback because the save dialog, which needs it, opens
    // only after the worker has finished.
    DeskRestore::instance().backupToTemp(
        [self, pass = *pass](const QString& archive, const QString& error, const QStringList& leftOut) {
            if (!self) return;
            // Busy ends before the outcome is looked at, so the buttons work again after a failure
            // too, and the rebuild is done before any message is shown.
            self->setBusy(false);
            if (!error.isEmpty()) {
                tlToast(self, error, true);
                return;
            }
            self->guard([&] {
                // The job stores its time in the preferences before it calls back, so the value is
                // read again here. The card is redrawn before the save dialog opens and keeps the
                // new time even if the save is cancelled.
                self->lastBackup = shownLastBackup();
                self->render();
                // The archive holds the whole database: once it is copied where the owner chose (or the
                // save is cancelled) the copy in the temporary folder goes, so none pile up there.
                struct Tidy {
                    // Removal sits in a destructor so that it happens on each way out of this
                    // block, an exception from the save included. It runs last, after the message
                    // about left-out files has been made from the same path.
                    QString path;
                    ~Tidy() { QFile::remove(path); }
                } tidy{archive};
                deskSaveFile(pass, archive);
                // A backup with gaps says so last, so its message is the one left showing.
                if (!leftOut.isEmpty() && self) tlToast(self, backupSavedText(archive, leftOut), true);
            });
        },
        [self](double d) {
            if (self) self->showProgress(d);
        });
}

void RestorePage::restoreDone(const QString& error) {
    // A restore that succeeded ends the process; only a failure comes back.
    if (error.isEmpty()) return;
    // The order matters: the rebuild comes first and makes the buttons usable, then the message
    // appears if the page is on screen. The reload comes even when the page is hidden; after a
    // failed swap the old database has been opened again, or tried, before this is called.
    setBusy(false);
    if (isVisible()) tlToast(this, error, true);
    reload();
}

void RestorePage::restoreFromFile() {
    if (working) return;
    // A cancelled picker gives no value or an empty path, and both end here. The questions then
    // run from harmless to final: which file, whether to replace everything, and whether this
    // person may. A no at any of them leaves the page and the data untouched.
    const std::optional<QString> chosen = BackupFilePickers::instance().openArchive(this);
    if (!chosen || chosen->isEmpty()) return;
    if (!DeskRestore::confirmArchive(this)) return;
    if (!mayChangeBackups(this, TLT("Restore a backup"))) return;
    // Set before the call for the same reason as in backUpNow(): a refusal can come back at once,
    // and restoreDone() must be the one to end busy.
    setBusy(true);
    QPointer<RestorePage> self(this);
    DeskRestore::instance().restoreArchive(
        *chosen, [self](const QString& error) { if (self) self->restoreDone(error); },
        [self](double d) { if (self) self->showProgress(d); });
}

void RestorePage::restoreCopy(const QString& copy) {
    if (working) return;
    // The date is made the same way as in the list row, so the question names the day the person
    // clicked. From there the steps are those of restoreFromFile(), without a picker because the
    // row already stands for one copy.
    const QString date = copyDate(copy);
    if (!DeskRestore::confirmCopy(this, date)) return;
    if (!mayChangeBackups(this, TLT("Restore a daily copy"))) return;
    setBusy(true);
    QPointer<RestorePage> self(this);
    DeskRestore::instance().restoreCopy(
        copy, [self](const QString& error) { if (self) self->restoreDone(error); },
        [self](double d) { if (self) self->showProgress(d); });
}

} // namespace tillora
