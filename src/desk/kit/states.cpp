#include "desk/kit/states.h"

#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

DeskLoading::DeskLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deskLoading"));
    auto* centre = new QVBoxLayout(this);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("deskLoadingBar"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(220, 6);
    centre->addStretch(1);
    centre->addWidget(bar, 0, Qt::AlignCenter);
    centre->addStretch(1);
}

DeskFailed::DeskFailed(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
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
    QLabel* head = plainLabel(QStringLiteral("This screen could not be loaded."), poppins(600, 16), c.ink, this);
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    reason = plainLabel(QString(), deskFont(13), c.muted, this);
    reason->setObjectName(QStringLiteral("deskFailedMessage"));
    reason->setAlignment(Qt::AlignCenter);
    reason->setWordWrap(true);
    column->addWidget(reason);
    retry = new QPushButton(QStringLiteral("Retry"), this);
    retry->setObjectName(QStringLiteral("deskFailedRetry"));
    retry->setProperty("kind", "filled");
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [run = std::move(onRetry)] {
        if (run) run();
    });
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
}

void DeskFailed::setMessage(const QString& message) { reason->setText(message); }

QString DeskFailed::message() const { return reason->text(); }

} // namespace tillora
