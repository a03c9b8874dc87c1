#include "office/credit_screen.h"

#include "desk/desk_perms.h"
#include "desk/desk_state.h"
#include "desk/formats.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/tl_prompts.h"
#include "desk/kit/tl_ui.h"
#include "desk/swahili.h"
#include "desk/tl_tools.h"
#include "office/credit_data.h"
#include "desk/kit/tl_column_page.h"
#include "platform/files.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

QString textOf(const Json& row, const char* key) {
    const Json v = row.value(key, Json());
    return v.is_null() ? QString() : qstr(asText(v));
}

QToolButton* iconButton(const char* name, const QString& tip, DeskIcon icon, const QColor& colour, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(deskIcon(icon, colour, 22));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

CreditControlScreen::CreditControlScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("creditScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);
    searchBox = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                               tlCaption(this, QStringLiteral("Search")), false, content);
    searchBox->setObjectName(QStringLiteral("creditSearch"));
    searchBox->hide();
}

void CreditControlScreen::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (searchBox->text() != text) searchBox->setText(text);
    if (trimmed == search && status() != Status::unread) return;
    search = trimmed;
    reload();
}

void CreditControlScreen::load() {
    const auto& s = DeskState::instance().session();
    if (!s || !s->db) throw UserError(QStringLiteral("Not signed in"));
    session = *s;
    loaded = loadCreditRows(*session->db, session->businessId, search);
}

void CreditControlScreen::render() {
    const bool typing = searchBox->hasFocus();
    searchBox->hide();
    searchBox->setParent(content());
    TlColumnPage next = tlColumnPage(QStringLiteral("Credit Control"));
    QVBoxLayout* column = next.column;
    auto* owed = new TlStat(QStringLiteral("Customers owe you"), kes(owedTotal(loaded)), hue::amber);
    owed->setObjectName(QStringLiteral("creditOwed"));
    column->addWidget(owed);
    column->addWidget(searchBox);
    searchBox->show();
    for (const Json& row : loaded) column->addWidget(card(row));
    if (static_cast<int>(loaded.size()) >= kCreditListCap) {
        QLabel* more = plainLabel(tlCaption(this, QStringLiteral("The first %1 customers are listed; search to find others."))
                                      .arg(kCreditListCap),
                                  deskFont(12), deskColors().muted);
        more->setObjectName(QStringLiteral("creditCapped"));
        column->addWidget(more);
    }
    column->addStretch(1);
    swapTlPage(holder, page, next.page);
    if (typing) searchBox->setFocus();
}

QWidget* CreditControlScreen::card(const Json& row) {
    const DeskColors& c = deskColors();
    const double due = asNum(row.value("due", Json()));
    const double limit = asNum(row.value("credit_limit", Json()));
    auto* inside = new QWidget();
    auto* line = new QHBoxLayout(inside);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    auto* name = new ElidedLabel(textOf(row, "name"), 1, inside);
    name->setFont(deskFont(14.5, 600));
    setTextColor(name, c.ink);
    texts->addWidget(name);
    const bool red = atCreditLimit(due, limit);
    QLabel* detail = plainLabel(creditLine(this, due, limit), deskFont(12.5), red ? hue::red : c.muted, inside);
    detail->setObjectName(QStringLiteral("creditLine"));
    detail->setProperty("red", red);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    if (due > 0) {
        QToolButton* wa = iconButton("creditWhatsApp", QStringLiteral("WhatsApp"), DeskIcon::message, hue::green, inside);
        connect(wa, &QToolButton::clicked, this, guarded([this, row] { remind(row, true); }));
        line->addWidget(wa, 0, Qt::AlignVCenter);
        QToolButton* sms = iconButton("creditSms", QStringLiteral("SMS"), DeskIcon::phone, hue::brandBlue, inside);
        connect(sms, &QToolButton::clicked, this, guarded([this, row] { remind(row, false); }));
        line->addWidget(sms, 0, Qt::AlignVCenter);
    }
    auto* cardView = new TlCard(inside, guarded([this, row] { setLimit(row); }));
    cardView->setObjectName(QStringLiteral("creditRow"));
    cardView->setProperty("partyId", QVariant::fromValue<qlonglong>(asInt(row.value("id", Json()))));
    return cardView;
}

void CreditControlScreen::setLimit(const Json& row) {
    if (!session) return;
    const QString name = textOf(row, "name");
    if (!DeskPerms::check(this, QStringLiteral("manage_customers"), name)) return;
    const std::optional<double> limit = tlAskNumber(this, QStringLiteral("Credit limit"), QStringLiteral("0 means no limit"),
                                                    asNum(row.value("credit_limit", Json())));
    if (!limit) return; // cancelled, empty or not a number: nothing changes
    // The write raises the data tick, which reads the list again.
    setCreditLimit(*session, asInt(row.value("id", Json())), *limit);
}

void CreditControlScreen::remind(const Json& row, bool whatsApp) {
    if (!session) return;
    const QString text = reminderText(textOf(row, "name"), tlPharmacyName(*session), asNum(row.value("due", Json())));
    const QString phone = textOf(row, "phone");
    const QString link = whatsApp ? tlWhatsAppLink(phone, text) : tlSmsLink(phone, text);
    if (!Files::openLink(link))
        tlToast(this,
                tlTr(this, whatsApp ? QStringLiteral("WhatsApp could not be opened.")
                                    : QStringLiteral("The messages app could not be opened.")),
                true);
}

} // namespace tillora
