/*
 * Shows which build this is and where its data and log lie, so that a person can pass them on to
 * support. render() draws the whole page anew on each call and puts it in the place of the old
 * one. Its rows come from infoRow(), whose buttons render() finds again by object name and
 * connects to the public methods. Those methods ask for the ID or path again at the click, so they
 * take nothing from the widgets.
 */
#include "admin/about_screen.h"

#include "admin/update_checker.h"
#include "desk/state.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/splash.h"
#include "desk/kit/text_colours.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/column_page.h"
#include "desk/kit/ui.h"
#include "desk/product/maker_contact.h"
#include "platform/app_log.h"
#include "platform/show_file.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A grey label 130 wide, the value as selectable semi-bold text and a small
// icon button.
QWidget* infoRow(const QString& label, const QString& value, const char* valueName, DeskIcon icon,
                 const QString& action, const char* actionName, QWidget* parent) {
    const DeskColors& c = deskColors();
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    QLabel* caption = plainLabel(label, deskFont(13), c.muted, row);
    caption->setFixedWidth(130);
    caption->setWordWrap(true); // a longer caption (Swahili) takes a second line
    line->addWidget(caption);
    QLabel* text = plainLabel(value, deskFont(13.5, 600), c.ink, row);
    text->setObjectName(QLatin1String(valueName));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    // The value gets the width the others leave: in the 620 wide card, less its margins of 32 a
    // side, the caption's 130 and two gaps of 10, that is 406 shared with the button. A long path
    // wraps within it.
    line->addWidget(text, 1);
    auto* button = new QToolButton(row);
    // render() gets the button back with findChild by this name, so both strings must stay the
    // same: a name that differs gives null.
    button->setObjectName(QLatin1String(actionName));
    button->setIcon(deskIcon(icon, c.accent, 18));
    button->setToolTip(action);
    deskSetAccessibleName(button, action);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    line->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

AboutScreen::AboutScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("aboutScreen"));
    setContentColumn();
}

QString AboutScreen::versionLine() {
    // Both values go in with one arg() call, which fills the two places in a single pass, so a
    // translation may put them in either order.
    return tlCaption(nullptr, TLT("Version %1 \u00B7 Powered by %2"))
        .arg(QString::fromLatin1(UpdateChecker::kVersion), QString::fromLatin1(kMakerName));
}

void AboutScreen::copyDeviceId() { deskCopyText(DeskState::instance().deviceId()); }

// An empty folder path ends it quietly; the button is greyed out then, but the method is public
// and tests for itself.
void AboutScreen::openDataFolder() {
    const QString folder = OfflineDb::dataDir();
    if (folder.isEmpty()) return;
    // The folder itself, never the database file inside it.
    if (!Files::open(folder)) deskToast(TLT("Could not open the folder."), true);
}

void AboutScreen::showLog() {
    const QString log = AppLog::path();
    if (log.isEmpty()) return;
    // A log not yet written cannot be selected, so its parent folder opens instead: for
    // logs/today.log that is the full path of logs.
    const bool shown = QFileInfo::exists(log) ? Files::reveal(log) : Files::open(QFileInfo(log).absolutePath());
    if (!shown) deskToast(TLT("Could not open the folder."), true);
}

void AboutScreen::render() {
    const DeskColors& c = deskColors();
    if (panel) {
        // Out of the layout and hidden at once, so the old page takes no room beside the new one
        // while it waits to be deleted.
        content()->layout()->removeWidget(panel);
        panel->hide();
        // Later: this may run inside a click on one of the old page's buttons.
        panel->setParent(nullptr);
        panel->deleteLater();
    }
    // Made without a parent: adding it to the content's layout at the end hands it to the content
    // widget, which then owns it.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("aboutPage"));
    // Without this a plain child widget does not paint its palette's Window colour, and the colour
    // set below would not show.
    page->setAutoFillBackground(true);
    QPalette background = page->palette();
    background.setColor(QPalette::Window, c.page);
    page->setPalette(background);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(22, 28, 22, 22);

    auto* card = new DeskCard(page);
    // The fixed width also takes effect before the page is shown, so the height worked out at the
    // end is the one for 620.
    card->setFixedWidth(620);
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(32, 28, 32, 26);
    lines->setSpacing(10);
    lines->addWidget(new TilloraMark(86, card), 0, Qt::AlignHCenter);
    const DeskTextStyle title = deskTitle(24);
    QLabel* name = plainLabel(QStringLiteral("Tillora Desktop POS"), title.font, title.color, card);
    name->setAlignment(Qt::AlignHCenter);
    lines->addWidget(name);
    QLabel* tagline = plainLabel(tlCaption(this, TLT("Point of sale and back office for Kenyan pharmacies")),
                                 deskFont(13.5), c.muted, card);
    tagline->setAlignment(Qt::AlignHCenter);
    lines->addWidget(tagline);
    QLabel* version = plainLabel(versionLine(), deskFont(13.5, 700), deskHueText(hue::amber), card);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignHCenter);
    lines->addWidget(version);
    lines->addSpacing(6);
    lines->addWidget(cardRule(card));
    lines->addSpacing(6);

    QWidget* device = infoRow(tlCaption(this, TLT("Device ID")), DeskState::instance().deviceId(), "aboutDeviceId",
                              DeskIcon::copy, tlCaption(this, TLT("Copy")), "aboutCopyDeviceId", card);
    // The handler goes through the screen and keeps no pointer into the row, which the next
    // render() throws away.
    connect(device->findChild<QToolButton*>(QStringLiteral("aboutCopyDeviceId")), &QToolButton::clicked, this,
            guarded([this] { copyDeviceId(); }));
    lines->addWidget(device);
    const QString folder = OfflineDb::dataDir();
    QWidget* data = infoRow(tlCaption(this, TLT("Data folder")), folder, "aboutDataFolder", DeskIcon::folderOpen,
                            tlCaption(this, TLT("Open")), "aboutOpenDataFolder", card);
    auto* open = data->findChild<QToolButton*>(QStringLiteral("aboutOpenDataFolder"));
    open->setEnabled(!folder.isEmpty());
    connect(open, &QToolButton::clicked, this, guarded([this] { openDataFolder(); }));
    lines->addWidget(data);
    // Native separators are for reading only (backslashes on Windows); showLog() takes the path
    // from AppLog itself.
    const QString log = QDir::toNativeSeparators(AppLog::path());
    QWidget* logRow = infoRow(tlCaption(this, TLT("Log file")), log, "aboutLogFile", DeskIcon::folderOpen,
                              tlCaption(this, TLT("Show in its folder")), "aboutShowLog", card);
    auto* showLogButton = logRow->findChild<QToolButton*>(QStringLiteral("aboutShowLog"));
    // Only an empty path greys this out. A log file that does not exist yet leaves it enabled, as
    // showLog() can still open the folder.
    showLogButton->setEnabled(!log.isEmpty());
    connect(showLogButton, &QToolButton::clicked, this, guarded([this] { showLog(); }));
    lines->addWidget(logRow);
    QLabel* support = plainLabel(tlCaption(this, TLT("When something goes wrong, send the log file and the Device ID "
                                                     "to support.")),
                                 deskFont(12.5), c.muted, card);
    support->setObjectName(QStringLiteral("aboutSupportNote"));
    support->setWordWrap(true);
    lines->addWidget(support);
    lines->addSpacing(8);
    QLabel* note = plainLabel(tlCaption(this, TLT("Works fully offline. Your records never leave this computer "
                                                               "unless you back them up.")),
                              deskFont(12.5), c.muted, card);
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    lines->addWidget(note);
    // As tall as its lines at its width: laid out at the top, the card would
    // take its one-line hint, and a note that wraps (in Swahili) would push
    // the title up over the mark.
    if (card->hasHeightForWidth()) card->setMinimumHeight(card->heightForWidth(card->width()));

    outer->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    // Remembered so that the next render() can take this page away; null only before the first
    // one.
    panel = page;
    content()->layout()->addWidget(page);
}

} // namespace tillora
