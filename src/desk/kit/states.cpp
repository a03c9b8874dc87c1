/*
 * Builds what a page shows in place of its content: a busy bar during a load, or a failure panel
 * after one. DeskFailed stores the message it was given and whether it is the damaged-database
 * one; setMessage derives the flag and the buttons' look from it, and retranslate turns both into
 * label texts. A locale change runs retranslate again, which works from the stored message and not
 * from what the labels show.
 */
#include "desk/kit/states.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/swahili.h"
#include "store/db_check.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

DeskLoading::DeskLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deskLoading"));
    auto* centre = new QVBoxLayout(this);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("deskLoadingBar"));
    // Minimum and maximum both 0 put a QProgressBar in its busy state, moving without a known
    // share done.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(220, 6);
    centre->addStretch(1);
    centre->addWidget(bar, 0, Qt::AlignCenter);
    centre->addStretch(1);
}

DeskFailed::DeskFailed(std::function<void()> onRetry, QWidget* parent, std::function<void()> onRestore)
    : QWidget(parent) {
    setObjectName(QStringLiteral("deskFailed"));
    const DeskColors& c = deskColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(10);
    column->addStretch(1);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(deskIconPixmap(DeskIcon::warning, withAlpha(c.muted, 0.7), 56));
    glyph->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    head = plainLabel(tlCaption(this, TLT("This screen could not be loaded.")), poppins(600, 16), c.ink, this);
    head->setObjectName(QStringLiteral("deskFailedHead"));
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    reason = plainLabel(QString(), deskFont(13), c.muted, this);
    reason->setObjectName(QStringLiteral("deskFailedMessage"));
    reason->setAlignment(Qt::AlignCenter);
    reason->setWordWrap(true);
    column->addWidget(reason);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // Created hidden and without a caption: setMessage decides whether it shows, and retranslate,
    // which setMessage ends with, writes its text.
    restore = new QPushButton(this);
    restore->setObjectName(QStringLiteral("deskFailedRestore"));
    restore->setProperty("kind", "filled");
    restore->setCursor(Qt::PointingHandCursor);
    restore->hide();
    // `onRestore` defaults to an empty function, and calling an empty std::function throws, hence
    // the test before the call.
    connect(restore, &QPushButton::clicked, this, [run = std::move(onRestore)] {
        if (run) run();
    });
    buttons->addWidget(restore);
    retry = new QPushButton(tlCaption(this, TLT("Retry")), this);
    retry->setObjectName(QStringLiteral("deskFailedRetry"));
    retry->setProperty("kind", "filled");
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [run = std::move(onRetry)] {
        if (run) run();
    });
    buttons->addWidget(retry);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

void DeskFailed::setMessage(const QString& message) {
    text = message;
    // The whole message must match; with anything added to it, it counts as an ordinary failure.
    damagedDb = message == damagedDatabaseMessage();
    restore->setVisible(damagedDb);
    // Retrying cannot mend a damaged file: the restore is the way on.
    retry->setProperty("kind", damagedDb ? "outlined" : "filled");
    // A style sheet rule that selects on a property is not evaluated again when the property
    // changes, so the style is taken off and put back.
    retry->style()->unpolish(retry);
    retry->style()->polish(retry);
    retranslate();
}

void DeskFailed::retranslate() {
    head->setText(damagedDb ? tlTr(this, TLT("The database is damaged."))
                            : tlTr(this, TLT("This screen could not be loaded.")));
    // Only the damaged-database message is translated here; another reason is shown just as it was
    // passed in.
    reason->setText(damagedDb ? tlTr(this, text) : text);
    restore->setText(tlTr(this, TLT("Open Backup & Restore")));
}

void DeskFailed::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

// Returns the reason as shown, so for a damaged database it may be the translation and differ from
// what setMessage received.
QString DeskFailed::message() const { return reason->text(); }

} // namespace tillora
