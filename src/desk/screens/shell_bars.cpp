// The shell's bars: the top bar with the search box, theme switch, alerts,
// New sale and the account menu; the tab strip; the status bar; and the
// account menu's password change and sign-out.
#include "desk/screens/shell.h"
#include "desk/kit/ui.h"

#include "desk/product/app_version.h"
#include "desk/session/keys_ahead.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/screens/alerts_button.h"
#include "desk/kit/swahili.h"
#include "store/api.h"
#include "store/translatable.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kStatusHeight = 26;
// The widest the account menu's name line is drawn.
constexpr int kAccountLineWidth = 260;

const QString kKeyHints = TLT("F2 Sale   F3 Medicines   F4 Customers   F6 Purchase   F7 Sales   F9 Reports   Ctrl+K Find   Ctrl+L Lock");

// The top bar's search box: a button that looks like a field and opens the
// command palette.
class SearchBox : public QAbstractButton {
public:
    explicit SearchBox(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("deskSearchBox"));
        // It gives way on a narrow window and draws its text cut with an
        // ellipsis then, whole in its tooltip (the layout check reads it).
        setProperty("deskElides", true);
        // Full width where there is room; it gives way first on a small window.
        setFixedHeight(38);
        setMinimumWidth(170);
        setMaximumWidth(360);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override { return {360, 38}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DeskColors& c = deskColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(underMouse() ? c.accent : c.border, 1));
        p.setBrush(c.field);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.drawPixmap(QPointF(12, (height() - 18) / 2.0), deskIconPixmap(DeskIcon::search, c.muted, 18));
        const QString keys = QStringLiteral("Ctrl+K");
        QFont small = deskFont(11, 600);
        const double w = QFontMetricsF(small).horizontalAdvance(keys) + 12;
        const QRectF chip(width() - 10 - w, (height() - 20) / 2.0, w, 20);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        p.drawRoundedRect(chip, 5, 5);
        p.setFont(small);
        p.setPen(c.muted);
        p.drawText(chip, Qt::AlignCenter, keys);
        QFont font = deskFont(13);
        p.setFont(font);
        const QRectF textBox(40, 0, chip.left() - 48, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    }
};

class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget* watched, std::function<void()> step) : QObject(watched), step(std::move(step)) {
        watched->installEventFilter(this);
    }
    void run() { step(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LocaleChange) step();
        return false;
    }

private:
    std::function<void()> step;
};

const QString kOfflineLine = TLT("Offline · all data stays on this computer");

// The account button's face: the user's initial in a circle and an arrow.
QIcon accountFace(const QString& name, const DeskColors& c) {
    const int h = 32;
    QPixmap face(QSize(h + 18, h) * 2);
    face.setDevicePixelRatio(2);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawEllipse(QRectF(0, 0, h, h));
    p.setPen(Qt::white);
    p.setFont(poppins(600, 14));
    p.drawText(QRectF(0, 0, h, h), Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    p.drawPixmap(QPointF(h + 2, (h - 16) / 2.0), deskIconPixmap(DeskIcon::dropDown, c.muted, 16));
    p.end();
    return QIcon(face);
}

QString userName() {
    const auto& session = DeskState::instance().session();
    return session ? session->userName : QString();
}

} // namespace

// ----- Top bar ---------------------------------------------------------------

QWidget* DeskShell::buildTopBar() {
    topBar = new QFrame(this);
    topBar->setObjectName(QStringLiteral("deskTopBar"));
    topBar->setFixedHeight(kTopBarHeight);
    topBar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(topBar);
    row->setContentsMargins(20, 0, 16, 0);
    row->setSpacing(10);

    auto* where = new QVBoxLayout();
    where->setSpacing(0);
    where->setContentsMargins(0, 0, 0, 0);
    // A long pharmacy name is cut with "…"; the whole name is a hover away.
    pharmacy = new ElidedLabel(QString(), 1, topBar);
    pharmacy->setObjectName(QStringLiteral("deskPharmacyName"));
    pharmacy->setWholeTextTip(true);
    pharmacy->setFont(poppins(600, 15));
    pharmacy->setMinimumWidth(120);
    pharmacy->setMaximumWidth(280);
    pharmacy->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    clockLabel = new QLabel(topBar);
    clockLabel->setObjectName(QStringLiteral("deskClock"));
    clockLabel->setFont(deskFont(12));
    where->addStretch(1);
    where->addWidget(pharmacy);
    where->addWidget(clockLabel);
    where->addStretch(1);
    row->addLayout(where);
    row->addSpacing(14);

    auto* search = new SearchBox(topBar);
    searchBox = search;
    connect(search, &QAbstractButton::clicked, this, [this] {
        if (!DeskState::instance().locked()) palette();
    });
    row->addWidget(search);
    row->addStretch(1);

    themeSwitch = new QToolButton(topBar);
    themeSwitch->setObjectName(QStringLiteral("deskThemeSwitch"));
    themeSwitch->setAutoRaise(true);
    themeSwitch->setFixedSize(38, 38);
    themeSwitch->setFocusPolicy(Qt::NoFocus);
    themeSwitch->setCursor(Qt::PointingHandCursor);
    // Queued: the switch rebuilds the look of the very button being clicked.
    connect(themeSwitch, &QToolButton::clicked, this, [] { DeskState::instance().setDark(!deskDark()); },
            Qt::QueuedConnection);
    row->addWidget(themeSwitch);

    alertsBtn = new AlertsButton(topBar);
    alertsBtn->setObjectName(QStringLiteral("deskAlerts"));
    connect(alertsBtn, &AlertsButton::chosen, this, [](const QString& id) { DeskNav::instance().open(id); });
    alertsBtn->setOpenable([this](const QString& id) { return built(id); });
    row->addWidget(alertsBtn);

    newSale = new QToolButton(topBar);
    newSale->setObjectName(QStringLiteral("deskNewSale"));
    newSale->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newSale->setFixedHeight(38);
    newSale->setFocusPolicy(Qt::NoFocus);
    newSale->setCursor(Qt::PointingHandCursor);
    newSale->setFont(deskFont(13, 600));
    connect(newSale, &QToolButton::clicked, this, [] { DeskNav::instance().open(QStringLiteral("pos")); });
    row->addWidget(newSale);

    accountBtn = new QToolButton(topBar);
    accountBtn->setObjectName(QStringLiteral("deskAccount"));
    accountBtn->setToolTip(tlCaption(this, TLT("Account")));
    accountBtn->setAutoRaise(true);
    accountBtn->setFocusPolicy(Qt::NoFocus);
    accountBtn->setCursor(Qt::PointingHandCursor);
    accountBtn->setPopupMode(QToolButton::InstantPopup);
    accountBtn->setIconSize(QSize(50, 32));
    accountBtn->setFixedSize(58, 40);
    buildAccountMenu();
    accountBtn->setMenu(account);
    row->addWidget(accountBtn);
    return topBar;
}

void DeskShell::buildAccountMenu() {
    account = new QMenu(this);
    account->setObjectName(QStringLiteral("deskAccountMenu"));
    QAction* who = account->addAction(QString());
    who->setEnabled(false);
    who->setData(QStringLiteral("who"));
    account->addSeparator();
    // Their captions come from captionBars().
    QAction* lock = account->addAction(QString());
    lock->setData(QStringLiteral("lock"));
    QAction* password = account->addAction(QString());
    password->setData(QStringLiteral("password"));
    // The person's own language, kept with their account; ticked: the one on show.
    QMenu* languages = account->addMenu(QString());
    languages->setObjectName(QStringLiteral("deskLanguageMenu"));
    languages->menuAction()->setData(QStringLiteral("language"));
    auto* languageGroup = new QActionGroup(languages);
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("sw")}) {
        QAction* choice = languages->addAction(QString());
        choice->setData(QStringLiteral("lang-") + code);
        choice->setCheckable(true);
        languageGroup->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, code] { chooseLanguage(code); }, Qt::QueuedConnection);
    }
    account->addSeparator();
    QAction* out = account->addAction(QString());
    out->setData(QStringLiteral("out"));
    // The first line names the person; a long name is cut so the menu keeps
    // a sensible width, the whole of it in the line's tooltip.
    account->setToolTipsVisible(true);
    auto nameLine = [this, who] {
        const QString whole = userName() + QStringLiteral(" · ") + tlCaption(this, DeskPerms::instance().role());
        who->setText(QFontMetrics(account->font()).elidedText(whole, Qt::ElideMiddle, kAccountLineWidth));
        who->setToolTip(whole);
    };
    connect(account, &QMenu::aboutToShow, this, nameLine);
    nameLine();
    // Queued, so the menu has closed before a dialog opens or the shell goes.
    connect(lock, &QAction::triggered, this, [] { DeskState::instance().lock(); });
    connect(password, &QAction::triggered, this, [this] { changePassword(); }, Qt::QueuedConnection);
    connect(out, &QAction::triggered, this, [this] { signOut(); }, Qt::QueuedConnection);
}

void DeskShell::chooseLanguage(const QString& code) {
    QString why;
    try {
        DeskState::instance().setOwnLocale(code);
        return;
    } catch (const UserError& e) {
        why = e.message();
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    tlToast(this, tlCaption(this, TLT("Your language could not be kept: %1")).arg(why), true);
}

void DeskShell::changePassword() {
    auto* body = new QWidget();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    FieldOptions first;
    first.autofocus = true;
    first.obscure = true;
    FieldOptions hidden;
    hidden.obscure = true;
    DeskField* current = field(TLT("Current password"), first, body);
    DeskField* fresh = field(TLT("New password (at least 6 characters)"), hidden, body);
    DeskField* again = field(TLT("Type the new password again"), hidden, body);
    layout->addWidget(current);
    layout->addWidget(fresh);
    layout->addWidget(again);

    DeskDialogOptions options;
    options.title = TLT("Change password");
    options.width = 420;
    const bool changed = deskDialog(
        this, body,
        [&] {
            // Counted as typed: blanks are part of a password.
            const QString typed = fresh->text();
            if (typed.toUcs4().size() < 6)
                throw FormatError(TLT("The new password must be at least 6 characters."));
            if (again->text() != typed) throw FormatError(TLT("The two new passwords are different."));
            deskDerivePasswordAhead(DeskPasswordAhead::checkOf(current->text(), signedIn().userId));
            deskDerivePasswordAhead(DeskPasswordAhead::hashOf(typed));
            Api::post(QStringLiteral("change-password"), Json{{"current_password", current->text().toStdString()},
                                                              {"password", typed.toStdString()},
                                                              {"password_confirmation", again->text().toStdString()}});
        },
        options);
    if (changed) tlToast(this, TLT("Password changed."));
}

void DeskShell::signOut() {
    if (!deskConfirm(this, TLT("Sign out?"), TLT("Open sales tabs will be closed."),
                     TLT("Sign out")))
        return;
    // The root drops this shell once the state has signed out: nothing of the
    // shell is touched after this call.
    DeskState::instance().signOut();
}

// ----- Status bar ------------------------------------------------------------

QWidget* DeskShell::buildStatusBar() {
    statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("deskStatusBar"));
    statusBar->setFixedHeight(kStatusHeight);
    statusBar->setAutoFillBackground(true);
    QPalette p = statusBar->palette();
    p.setColor(QPalette::Window, hue::navy);
    p.setColor(QPalette::WindowText, withAlpha(QColor(Qt::white), 0.7));
    statusBar->setPalette(p);
    auto* row = new QHBoxLayout(statusBar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    auto* cloud = new QLabel(statusBar);
    cloud->setPixmap(deskIconPixmap(DeskIcon::cloudOff, hue::teal, 14));
    row->addWidget(cloud);
    const QFont small = deskFont(11.5);
    statusOffline = new QLabel(tlCaption(this, kOfflineLine), statusBar);
    statusOffline->setFont(small);
    statusOffline->setToolTip(tlCaption(this, kOfflineLine));
    row->addWidget(statusOffline);
    row->addSpacing(14);
    statusDevice = new QLabel(statusBar);
    statusDevice->setObjectName(QStringLiteral("deskDeviceId"));
    statusDevice->setFont(small);
    statusDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(statusDevice);
    row->addSpacing(14);
    statusKeys = new ElidedLabel(tlCaption(this, kKeyHints), 1, statusBar);
    statusKeys->setObjectName(QStringLiteral("deskStatusKeys"));
    statusKeys->setFont(small);
    statusKeys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A narrow window drops whole hints from the end, never half a hint.
    statusKeys->setEntrySeparator(QStringLiteral("   "));
    statusKeys->setWholeTextTip(true);
    row->addWidget(statusKeys, 1);
    row->addSpacing(14);
    statusVersion = new QLabel(QStringLiteral("v%1 · Powered by Quorvel").arg(QLatin1String(kAppVersion)), statusBar);
    statusVersion->setFont(small);
    row->addWidget(statusVersion);
    for (QWidget* w : std::initializer_list<QWidget*>{statusOffline, statusDevice, statusKeys, statusVersion})
        w->setPalette(p);
    // Where the bar is too narrow for every key hint, the offline line says
    // just "Offline" (the sentence stays in its tooltip) before hints drop.
    // A change of language shows the bar's texts in the new one.
    auto* fit = new ResizeWatcher(statusBar, [this, row] {
        const QString offlineLine = tlCaption(this, kOfflineLine);
        const QString keyHints = tlCaption(this, kKeyHints);
        if (statusKeys->text() != keyHints) statusKeys->setText(keyHints);
        const QString deviceLine = tlCaption(this, TLT("Device ID")) + QLatin1Char(' ') + DeskState::instance().deviceId();
        statusDevice->setToolTip(deviceLine);
        statusOffline->setToolTip(offlineLine);
        const QFontMetrics fm(statusOffline->font());
        const int fixed = row->contentsMargins().left() + row->contentsMargins().right() + 14 + 3 * 14 + 4 * row->spacing() +
                          statusVersion->sizeHint().width();
        const bool roomy = statusBar->width() >= fixed + fm.horizontalAdvance(deviceLine) + fm.horizontalAdvance(offlineLine) +
                                                     fm.horizontalAdvance(keyHints) + 8;
        const QString wanted = roomy ? offlineLine : tlCaption(this, TLT("Offline"));
        if (statusOffline->text() != wanted) statusOffline->setText(wanted);
        // Then the device's number goes without its caption (whole in its
        // tooltip), so more of the keys show.
        const QString device = roomy ? deviceLine : DeskState::instance().deviceId();
        if (statusDevice->text() != device) statusDevice->setText(device);
    });
    fit->setObjectName(QStringLiteral("deskStatusFit"));
    return statusBar;
}

// ----- Colours and texts of the bars -------------------------------------------

void DeskShell::captionBars() {
    if (searchBox) {
        searchBox->setText(tlCaption(this, TLT("Find a screen or medicine…")));
        searchBox->setToolTip(searchBox->text());
        searchBox->update();
    }
    if (newSale) newSale->setText(tlCaption(this, TLT("New sale  F2")));
    if (statusKeys) statusKeys->setText(tlCaption(this, kKeyHints));
    if (account) {
        for (QAction* action : account->actions()) {
            const QString what = action->data().toString();
            if (what == QLatin1String("lock"))
                action->setText(tlCaption(this, TLT("Lock screen")) + QLatin1Char('\t') + QStringLiteral("Ctrl+L"));
            else if (what == QLatin1String("password"))
                action->setText(tlCaption(this, TLT("Change password")));
            else if (what == QLatin1String("out"))
                action->setText(tlCaption(this, TLT("Sign out")));
            else if (what == QLatin1String("language") && action->menu()) {
                action->setText(tlCaption(this, TLT("Language")));
                for (QAction* choice : action->menu()->actions()) {
                    const QString code = choice->data().toString().mid(5);
                    // Each name in its own language, so a person finds theirs whatever is on show.
                    choice->setText(code == QLatin1String("sw") ? QStringLiteral("Kiswahili")
                                                                : tlCaption(this, TLT("English")));
                    choice->setChecked(code == DeskState::instance().locale());
                }
            }
        }
    }
}

void DeskShell::styleBars() {
    if (!topBar) return;
    // "New sale" is a road to the till like any other: disabled while the
    // till is not part of this build.
    const bool till = built(QStringLiteral("pos"));
    newSale->setEnabled(till);
    newSale->setToolTip(till ? QString() : tlCaption(newSale, kNotInThisVersion));
    const DeskColors& c = deskColors();
    QPalette bar = topBar->palette();
    bar.setColor(QPalette::Window, c.surface);
    bar.setColor(QPalette::WindowText, c.ink);
    topBar->setPalette(bar);
    tabStrip->setPalette(bar);
    QPalette line = tabStripLine->palette();
    line.setColor(QPalette::Window, c.border);
    tabStripLine->setPalette(line);
    // This runs at every tick of the clock: a sheet set again, even the same
    // one, restyles every widget under it (every tab of the strip).
    const auto sheet = [](QWidget* w, const QString& text) {
        if (w->styleSheet() != text) w->setStyleSheet(text);
    };
    sheet(tabScroll, QStringLiteral("QScrollArea { background: %1; border: none; }").arg(css(c.surface)));

    pharmacy->setText(DeskState::instance().pharmacyName());
    setTextColor(pharmacy, c.ink);
    clockLabel->setText(clockText());
    sheet(clockLabel, QStringLiteral("color: %1;").arg(css(c.muted)));
    searchBox->update();

    const bool dark = deskDark();
    themeSwitch->setIcon(deskIcon(dark ? DeskIcon::sun : DeskIcon::moon, dark ? hue::amber : c.muted, 20));
    themeSwitch->setIconSize(QSize(20, 20));
    themeSwitch->setToolTip(tlCaption(this, dark ? TLT("Switch to light theme") : TLT("Switch to dark theme")));

    newSale->setIcon(deskIcon(DeskIcon::till, Qt::white, 18));
    sheet(newSale, QStringLiteral("QToolButton { background: %1; color: white; border: none;"
                                  " border-radius: 10px; padding: 0 14px; }"
                                  "QToolButton:hover { background: %2; }")
                       .arg(css(c.accent), css(c.accent.lighter(112))));
    accountBtn->setIcon(accountFace(userName(), c));
    sheet(accountBtn, QStringLiteral("QToolButton { border: none; border-radius: 10px; background: transparent; }"
                                     "QToolButton:hover { background: %1; }"
                                     "QToolButton::menu-indicator { image: none; width: 0; }")
                          .arg(css(withAlpha(c.ink, 0.06))));

    // The device line, the key hints and the offline line in the language of the moment.
    if (auto* fit = dynamic_cast<ResizeWatcher*>(statusBar->findChild<QObject*>(QStringLiteral("deskStatusFit"))))
        fit->run();
}

} // namespace tillora
