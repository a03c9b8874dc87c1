#include "desk/screens/lock_screen.h"

#include "desk/session/keys_ahead.h"
#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/splash.h"
#include "desk/kit/theme.h"
#include "store/translatable.h"
#include "desk/kit/ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {
const QString kWrongPassword = QStringLiteral("That password is not right.");
constexpr int kCardWidth = 400;
} // namespace

DeskLockScreen::DeskLockScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deskLockScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* card = new DeskCard(this);
    card->setFixedWidth(kCardWidth);
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(28, 28, 28, 22);
    body->setSpacing(10);

    auto* mark = new TilloraMark(64, card);
    body->addWidget(mark, 0, Qt::AlignHCenter);
    body->addSpacing(4);

    const DeskTextStyle titleStyle = deskTitle(22);
    QLabel* title = plainLabel(tlCaption(this, TLT("Locked")), titleStyle.font, titleStyle.color, card);
    title->setAlignment(Qt::AlignCenter);
    body->addWidget(title);

    const DeskTextStyle muted = deskMuted();
    // One line: a long pharmacy or person name is cut with "…", whole in the tooltip.
    names = new ElidedLabel(QString(), 1, card);
    names->setObjectName(QStringLiteral("lockNames"));
    names->setWholeTextTip(true);
    names->setFont(muted.font);
    setTextColor(names, muted.color);
    names->setAlignment(Qt::AlignCenter);
    names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    body->addWidget(names);
    body->addSpacing(8);

    FieldOptions hidden;
    hidden.obscure = true;
    password = field(TLT("Password"), hidden, card);
    password->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(password);
    connect(password->lineEdit(), &QLineEdit::returnPressed, this, &DeskLockScreen::unlock);

    error = plainLabel(QString(), deskFont(12.5), hue::red, card);
    error->setObjectName(QStringLiteral("lockError"));
    error->setWordWrap(true);
    error->hide();
    body->addWidget(error);
    body->addSpacing(6);

    unlockBtn = new QPushButton(tlCaption(this, TLT("Unlock")), card);
    unlockBtn->setProperty("kind", QStringLiteral("filled"));
    unlockBtn->setCursor(Qt::PointingHandCursor);
    unlockBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(unlockBtn, &QPushButton::clicked, this, &DeskLockScreen::unlock);
    body->addWidget(unlockBtn);

    switchBtn = new QPushButton(tlCaption(this, TLT("Switch user")), card);
    switchBtn->setProperty("kind", QStringLiteral("text"));
    switchBtn->setCursor(Qt::PointingHandCursor);
    connect(switchBtn, &QPushButton::clicked, this, &DeskLockScreen::switchUser);
    body->addWidget(switchBtn, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    setFocusProxy(password->lineEdit());
    refreshNames();

    // Edge to edge over the window it covers, also as that window resizes.
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
        raise();
    }
}

DeskLockScreen::~DeskLockScreen() {
    if (guarding) qApp->removeEventFilter(this);
}

QLineEdit* DeskLockScreen::passwordField() const { return password->lineEdit(); }

QString DeskLockScreen::errorText() const { return error->isHidden() ? QString() : error->text(); }

QString DeskLockScreen::nameLine() const { return names->text(); }

void DeskLockScreen::refreshNames() {
    const DeskState& state = DeskState::instance();
    const QString user = state.session() ? state.session()->userName : QString();
    names->setText(state.pharmacyName() + QStringLiteral(" · ") + user);
}

void DeskLockScreen::setError(const QString& text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
}

void DeskLockScreen::unlock() {
    if (working) return;
    working = true;
    unlockBtn->setEnabled(false);
    setError({});
    QPointer<DeskLockScreen> self(this);
    if (const auto& session = DeskState::instance().session())
        deskDerivePasswordAhead(DeskPasswordAhead::checkOf(password->text(), session->userId));
    if (!self) return;
    bool ok = true;
    try {
        // As typed: a password may begin or end with a blank.
        DeskState::instance().unlock(password->text());
    } catch (...) {
        ok = false;
    }
    // A successful unlock lets the root take the cover away, possibly at once.
    if (!self) return;
    if (ok)
        password->setText(QString()); // the password does not linger in a cover that is kept
    else
        setError(kWrongPassword);
    working = false;
    unlockBtn->setEnabled(true);
}

void DeskLockScreen::switchUser() {
    try {
        DeskState::instance().signOut();
    } catch (...) {
        // Signing out never fails on this side; nothing crosses the event loop.
    }
}

bool DeskLockScreen::holds(const QObject* object) const {
    for (const QObject* o = object; o; o = o->parent())
        if (o == this) return true;
    return false;
}

bool DeskLockScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        return false;
    }
    if (!guarding || !isVisible()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window()) return false;
    if (type == QEvent::ShortcutOverride) {
        // No shortcut of the window underneath fires while it is locked; the
        // key arrives as a plain key press instead.
        event->accept();
        return true;
    }
    if (holds(widget)) return false;
    // A key meant for the window underneath (something there took the
    // focus) goes to the password field. With the focus already on the
    // cover, there is nothing to hand on.
    if (type == QEvent::KeyPress && !forwarding && !holds(window()->focusWidget())) {
        QLineEdit* line = password->lineEdit();
        line->setFocus(Qt::OtherFocusReason);
        forwarding = true;
        QApplication::sendEvent(line, event);
        forwarding = false;
    }
    return true;
}

void DeskLockScreen::keyPressEvent(QKeyEvent* event) {
    // Keys the cover's controls leave (Return after the field has used it)
    // stop here instead of travelling on to the window underneath.
    event->accept();
}

void DeskLockScreen::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

bool DeskLockScreen::focusNextPrevChild(bool next) {
    // Tab goes round the cover's own controls and never into the window underneath.
    QList<QWidget*> chain = {password->lineEdit(), unlockBtn, switchBtn};
    chain.removeIf([](QWidget* w) { return !w->isEnabled() || !w->isVisible(); });
    if (chain.isEmpty()) return false;
    int at = chain.indexOf(window()->focusWidget());
    at = at < 0 ? 0 : (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DeskLockScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), hue::deepBlue);
}

void DeskLockScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshNames();
    if (!guarding) {
        qApp->installEventFilter(this);
        guarding = true;
    }
    raise();
    password->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void DeskLockScreen::hideEvent(QHideEvent* event) {
    if (guarding) {
        qApp->removeEventFilter(this);
        guarding = false;
    }
    QWidget::hideEvent(event);
}

} // namespace tillora
