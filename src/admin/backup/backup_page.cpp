/*
 * Shows the backup page: the automatic backup's switch and folder, the archives, the way to the
 * restore page and a button that backs up now. load() takes a snapshot into `loaded`, and render()
 * throws the old widgets away and builds new ones from it, so a change is made in DeskAutoBackup
 * first and then shown through reload(). `working` and `share` live outside the widgets, which
 * lets a rebuild in the middle of a run keep the button disabled and its percentage right. The
 * run's callbacks can come after the page is gone and therefore hold it through a QPointer.
 */
#include "admin/backup/backup_page.h"
#include "desk/kit/swahili.h"
#include "desk/kit/ui.h"

#include "admin/backup/restore_page.h"
#include "admin/backup/auto_backup.h"
#include "desk/navigation/nav.h"
#include "desk/kit/dialog.h"
#include "desk/kit/files.h"
#include "desk/kit/focus.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/tab_order.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/toggle_switch.h"
#include "platform/show_file.h"
#include "store/translatable.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

namespace {

QPushButton* makeButton(const QString& label, DeskIcon icon, const char* name, bool filled, QWidget* parent) {
    auto* b = new QPushButton(tlCaption(parent, label), parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(deskIcon(icon, filled ? QColor(Qt::white) : deskColors().accent, 18));
    if (filled) b->setProperty("kind", "filled");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A panel of the page: a card with its title and room for its lines.
QVBoxLayout* panel(const QString& title, QWidget* parent, QVBoxLayout* into) {
    auto* card = new DeskCard(parent);
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(18, 14, 18, 14);
    lines->setSpacing(10);
    const DeskTextStyle t = deskTitle(15);
    lines->addWidget(plainLabel(tlCaption(card, title), t.font, t.color, card));
    into->addWidget(card);
    return lines;
}

} // namespace

BackupPage::BackupPage(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("deskBackupScreen"));
    holder = setContentColumn();
    // A backup made meanwhile (the daily one, the one at a close, one from
    // another page) changes the last backup and the archives shown. This
    // page's own "Back up now" reads again when its run reports back.
    connect(&DeskAutoBackup::instance(), &DeskAutoBackup::finished, this, [this] {
        // finished() comes before the run's own `done`, so `working` is still true here for a run
        // this page started. Without the test the page would be rebuilt twice at its end, the
        // first time with the button still disabled.
        if (!working) refreshWhenShown();
    });
}

void BackupPage::load() {
    // This computer's backup preferences and the archives in its folder:
    // nothing of the database.
    readsNoData();
    // The panels draw from this snapshot and not from DeskAutoBackup; the size of a listed archive
    // is the exception, read from disk while its row is built.
    loaded = loadDeskBackup();
}

// The order matters: the focus mark is taken while the old widgets still exist, then they are
// dropped, and the mark is applied once the new page is in the layout.
void BackupPage::render() {
    // The page is built anew: the keyboard stays on the button it was on, or,
    // when that button is disabled while busy, comes back to it afterwards.
    DeskFocusMark mark = deskFocusMark(page);
    // Focus on the screen itself means an earlier render parked it here. Pressing "Back up now"
    // shows the path: the rebuilt button is disabled and cannot take the focus, so its mark goes
    // to `keyboard`; when the run ends, the old page yields no mark, this line brings the parked
    // one back, and the button, enabled again, gets the focus.
    if (mark.empty() && window()->focusWidget() == this) mark = keyboard;
    // Cleared so that a mark is used once; otherwise a much later render could pull the focus back
    // to a button the user has long left.
    keyboard = {};
    deskDropPage(holder, page);
    auto* body = new QWidget();
    QScrollArea* scroll = deskScrollArea(body);
    auto* column = new QVBoxLayout(body);
    // Room for the scroll bar beside the panels.
    column->setContentsMargins(0, 0, 10, 0);
    column->setSpacing(14);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    // Has no parent yet because it is handed to DeskPage below as one of its actions, while the
    // panels' buttons belong to `body`.
    nowButton = makeButton(working ? TLT("Backing up\u2026") : TLT("Back up now"), DeskIcon::backup,
                           "backupNow", true, nullptr);
    // Needed when the page is rebuilt during a run, for example after a change of folder: the
    // percentage would otherwise vanish until the next progress report. The cast cuts decimals
    // off, so 0.426 reads 42 and 100 is not shown early.
    if (working && share > 0)
        nowButton->setText(tlCaption(this, TLT("Backing up\u2026 %1 %")).arg(static_cast<int>(share * 100)));
    nowButton->setEnabled(!working);
    connect(nowButton, &QPushButton::clicked, this, guarded([this] { backUpNow(); }));

    addAutomaticPanel(body, column);
    addArchivesPanel(body, column);
    addRestorePanel(body, column);
    column->addStretch(1);

    page = new DeskPage(TLT("Backup & Restore"), scroll,
                        TLT("Everything lives on this computer. Backups are what protect the pharmacy if it "
                                       "breaks or is stolen."),
                        {nowButton});
    holder->addWidget(page);
    // Tab follows the eye; the scroll area itself is no stop.
    deskTabByReading(page);
    if (!mark.empty()) {
        // Shown before the focus is set, since a widget that is not visible cannot take the focus
        // at once.
        page->show();
        if (!deskFocusMarked(page, mark)) {
            // The marked widget could not take the focus. The screen holds it instead, which is
            // the sign the next render looks for.
            keyboard = mark;
            setFocus(Qt::OtherFocusReason);
        }
    }
}

void BackupPage::addAutomaticPanel(QWidget* body, QVBoxLayout* column) {
    const DeskColors& c = deskColors();
    QVBoxLayout* automatic = panel(TLT("Automatic backup"), body, column);
    automatic->addLayout(backupSwitchRow(body));
    automatic->addLayout(backupFolderRow(body));
    // The 30 in this text is written out by hand and matches DeskAutoBackup::kKept; change the two
    // together, and the translations of the text with them.
    automatic->addWidget(wrappedLabel(tlCaption(this, TLT("Best: a folder on a USB drive, a second disk, or a OneDrive / "
                                                                     "Google Drive folder so a copy also leaves the building. The "
                                                                     "last 30 backups are kept.")),
                                      deskFont(12.5), c.muted, body));
}

QHBoxLayout* BackupPage::backupSwitchRow(QWidget* body) {
    const DeskColors& c = deskColors();
    auto* switchRow = new QHBoxLayout();
    switchRow->setSpacing(12);
    auto* toggle = new ToggleSwitch(body);
    toggle->setObjectName(QStringLiteral("backupSwitch"));
    toggle->setChecked(loaded.enabled);
    deskSetAccessibleName(toggle, tlCaption(this, TLT("Back up every day and every time Tillora closes")));
    // The gate's answer is whether the change went through. `moved` starts as false, so a
    // cancelled question, a refused PIN or a step broken off before setSwitch returns all count as
    // a refusal.
    toggle->setGate([this](bool wanted) {
        bool moved = false;
        guard([&] { moved = setSwitch(wanted); });
        return moved;
    });
    switchRow->addWidget(toggle, 0, Qt::AlignTop);
    auto* switchWords = new QVBoxLayout();
    switchWords->setSpacing(2);
    switchWords->addWidget(wrappedLabel(tlCaption(this, TLT("Back up every day and every time Tillora closes")), deskFont(13.5, 600),
                                        c.ink, body));
    QLabel* last = wrappedLabel(lastRunLine(loaded.lastRun), deskFont(12.5), c.muted, body);
    last->setObjectName(QStringLiteral("backupLastRun"));
    switchWords->addWidget(last);
    // `total` is the full count and may exceed the names kept: with 150 files left out the line
    // says 150 but is asked to name 10.
    if (loaded.leftOut && loaded.leftOut->total > 0) {
        // Not the whole pharmacy: which attached files are missing, and why.
        QLabel* left = wrappedLabel(leftOutLine(*loaded.leftOut, kLeftOutListed), deskFont(12.5, 600), c.ink, body);
        left->setObjectName(QStringLiteral("backupLeftOut"));
        left->setTextInteractionFlags(Qt::TextSelectableByMouse);
        switchWords->addWidget(left);
    }
    switchRow->addLayout(switchWords, 1);
    return switchRow;
}

QHBoxLayout* BackupPage::backupFolderRow(QWidget* body) {
    const DeskColors& c = deskColors();
    auto* folderRow = new QHBoxLayout();
    folderRow->setSpacing(10);
    auto* folderIcon = new QLabel(body);
    folderIcon->setPixmap(deskIconPixmap(DeskIcon::folderOpen, c.accent, 20));
    folderRow->addWidget(folderIcon, 0, Qt::AlignVCenter);
    // Native separators are for the eye (backslashes on Windows); opening the folder uses the path
    // as DeskAutoBackup gives it.
    QLabel* folder = wrappedLabel(QDir::toNativeSeparators(loaded.folder), deskFont(13, 600), c.ink, body);
    folder->setObjectName(QStringLiteral("backupFolder"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderRow->addWidget(folder, 1);
    QPushButton* change = makeButton(TLT("Change folder"), DeskIcon::folderOpen, "backupChangeFolder", false, body);
    connect(change, &QPushButton::clicked, this, guarded([this] { changeFolder(); }));
    folderRow->addWidget(change, 0, Qt::AlignVCenter);
    QPushButton* open = makeButton(TLT("Open"), DeskIcon::forward, "backupOpenFolder", false, body);
    connect(open, &QPushButton::clicked, this, guarded([this] { openFolder(); }));
    folderRow->addWidget(open, 0, Qt::AlignVCenter);
    return folderRow;
}

void BackupPage::addArchivesPanel(QWidget* body, QVBoxLayout* column) {
    const DeskColors& c = deskColors();
    QVBoxLayout* archives = panel(TLT("Backups in this folder"), body, column);
    if (loaded.archives.isEmpty()) {
        QLabel* none = wrappedLabel(tlCaption(this, TLT("None yet. Press \"Back up now\".")), deskFont(13), c.muted, body);
        none->setObjectName(QStringLiteral("backupNone"));
        archives->addWidget(none);
    }
    // The list is newest first, so stopping at kArchivesListed drops the oldest: of 30 archives,
    // rows appear for the newest 12 and the other 18 are merely not listed.
    for (int i = 0; i < loaded.archives.size() && i < kArchivesListed; ++i) {
        const QString path = loaded.archives[i];
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("backupArchiveRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto* icon = new QLabel(row);
        icon->setPixmap(deskIconPixmap(DeskIcon::box, c.muted, 18));
        line->addWidget(icon);
        line->addWidget(plainLabel(QFileInfo(path).fileName(), deskFont(13), c.ink, row), 1);
        // QFileInfo gives size 0 for a file that no longer exists, so an archive deleted since
        // load() shows as "0.0 MB".
        line->addWidget(plainLabel(archiveSizeText(QFileInfo(path).size()), deskFont(12.5), c.muted, row));
        auto* show = new QPushButton(tlCaption(this, TLT("Show")), row);
        show->setObjectName(QStringLiteral("backupShow"));
        show->setProperty("kind", "text");
        show->setCursor(Qt::PointingHandCursor);
        // `path` is captured by value because the click comes long after this turn of the loop has
        // ended.
        connect(show, &QPushButton::clicked, this, guarded([path] { deskReveal(path); }));
        line->addWidget(show);
        archives->addWidget(row);
    }
}

void BackupPage::addRestorePanel(QWidget* body, QVBoxLayout* column) {
    const DeskColors& c = deskColors();
    QVBoxLayout* restore = panel(TLT("Restore, or move from the phone app"), body, column);
    restore->addWidget(wrappedLabel(tlCaption(this, TLT("Restore a backup made here, or a backup from the Tillora phone "
                                                                   "app to move your pharmacy to this computer. Everything on this "
                                                                   "computer is replaced and Tillora restarts.")),
                                    deskFont(13), c.ink, body));
    QPushButton* openRestoreButton = makeButton(TLT("Open restore"), DeskIcon::update, "backupOpenRestore", false, body);
    connect(openRestoreButton, &QPushButton::clicked, this, guarded([this] { openRestore(); }));
    restore->addWidget(openRestoreButton, 0, Qt::AlignLeft);
}

// Marks the page busy and redraws it before asking for the run. That order is required: when
// another backup is already running, backupNow calls `done` at once, inside the call, and a flag
// set afterwards would never be cleared.
void BackupPage::backUpNow() {
    if (working) return;
    working = true;
    share = 0;
    render();
    QPointer<BackupPage> self(this);
    DeskAutoBackup::instance().backupNow(
        [self](const DeskAutoBackup::Outcome& outcome) {
            // A success is announced even when the page has been closed meanwhile, since this
            // toast needs nothing from it. A failure is announced only while the page is visible,
            // as its text and toast go through the page.
            if (outcome.ok()) {
                const QString archive = outcome.archive;
                // Files left out make it a backup with gaps: said in the
                // message itself, in the warning colour.
                deskToast(backupSavedText(archive, outcome.leftOut),
                          DeskToastAction{TLT("Show"), [archive] { deskReveal(archive); }}, !outcome.complete());
            } else if (self && self->isVisible()) {
                tlToast(self, tlTr(self, TLT("Backup failed: %1")).arg(tlTr(self, outcome.error)), true);
            }
            if (!self) return;
            // Cleared before reload(), so that the rebuilt button is enabled and the new archive
            // and last backup time appear with it.
            self->working = false;
            self->reload();
        },
        [self](double done) {
            // Drops a report that arrives after the page is gone or its run has ended.
            if (!self || !self->working || !self->nowButton) return;
            // Stored for the next render, while the text is changed in place: reports may come
            // every 100 ms, and rebuilding the whole page for each would disturb focus and
            // scrolling.
            self->share = done;
            self->nowButton->setText(tlCaption(self, TLT("Backing up\u2026 %1 %")).arg(static_cast<int>(done * 100)));
        });
}

// Switching on asks nothing. Switching off must pass both questions, the confirmation first, so
// someone who cancels is never asked for a PIN. The preference is written after the last of them,
// and a false answer therefore means that nothing changed.
bool BackupPage::setSwitch(bool on) {
    if (!on) {
        // Switching off leaves the pharmacy without its daily copy: the owner
        // confirms, staff need a manager.
        if (!deskConfirm(this, TLT("Switch off automatic backup?"),
                         TLT("Tillora will no longer back up every day and when it closes. If this computer "
                                        "breaks or is stolen, only backups made by hand are left."),
                         TLT("Switch off"), true))
            return false;
        if (!mayChangeBackups(this, TLT("Switch off automatic backup"))) return false;
    }
    DeskAutoBackup::instance().setEnabled(on);
    reload();
    return true;
}

void BackupPage::changeFolder() {
    // Every backup from now on goes to the folder chosen here, all data in
    // each: choosing it passes the export gate like any other file that
    // leaves the program.
    if (!deskMayExport(this, QStringLiteral("Change where backups are kept"))) return;
    const std::optional<QString> chosen = BackupFilePickers::instance().chooseFolder(this);
    // Cancelling leaves the folder as it was. Trimming serves this test alone; the chosen path is
    // stored exactly as picked, since spaces can be part of a folder's name.
    if (!chosen || chosen->trimmed().isEmpty()) return;
    DeskAutoBackup::instance().setFolder(*chosen);
    reload();
}

void BackupPage::openFolder() {
    // Asked afresh, not taken from `loaded`. A folder that is not there, such as one on an
    // unplugged USB drive, is not handed on to be opened.
    const QString folder = DeskAutoBackup::instance().folder();
    if (!QFileInfo(folder).isDir()) return;
    Files::open(folder);
}

void BackupPage::openRestore() {
    // The restore page is built without a parent and passed to DeskNav; nothing is replaced by
    // opening it from here.
    DeskNav::instance().openPage(TLT("Restore"), DeskIcon::update, new RestorePage(), QStringLiteral("backup"));
}

} // namespace tillora
