/*
 * Shows the pasted-message field, three tiles and a card for each stored M-Pesa message. load
 * reads an MpesaView on a worker into the loaded member, and render builds a whole new page from
 * it and swaps it in. The paste field is the one widget carried from page to page, so a reload
 * does not lose what was typed. readPaste hands the text to readMpesaPaste, whose data tick brings
 * the new rows back through load and render.
 */
#include "office/mpesa_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tillora {

MpesaMatchScreen::MpesaMatchScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("mpesaScreen"));
    holder = setContentColumn();

    // Made once and kept hidden until render places it in a card.
    paste = new QPlainTextEdit(content());
    paste->setObjectName(QStringLiteral("mpesaPaste"));
    paste->setFrameShape(QFrame::NoFrame);
    // Long lines scroll rather than wrap: laying out a pasted megabyte with
    // no line break as wrapped text stalls the window for many seconds.
    paste->setLineWrapMode(QPlainTextEdit::NoWrap);
    paste->setPlaceholderText(tlCaption(this, TLT("Copy your M-Pesa messages and paste them here")));
    // Room for five lines of the current font plus 16 pixels; with a line spacing of 18 that is
    // 106 pixels.
    paste->setFixedHeight(QFontMetrics(paste->font()).lineSpacing() * 5 + 16);
    paste->hide();
}

void MpesaMatchScreen::load() {
    const TlSession* s = &signedIn();
    session = *s;
    // The stored messages and today's sums: read on a worker.
    const int64_t business = s->businessId;
    // The date is taken here and handed over by value with the business id, so the reading lambda
    // touches no member of the screen from the worker.
    const QDate today = Clock::now().date();
    loadOnWorker<MpesaView>([business, today](Db& db) { return loadMpesaView(db, business, today); },
                            [this](MpesaView view) { loaded = std::move(view); });
}

void MpesaMatchScreen::render() {
    // The field still sits in the old page's card. It is moved back to the content widget before
    // deskSwapPage replaces that page, and shown again once its new card holds it, since Qt hides
    // a widget when its parent changes.
    paste->hide();
    paste->setParent(content());
    TlColumnPage next = tlColumnPage(TLT("M-Pesa Matching"));
    QVBoxLayout* column = next.column;
    column->addWidget(tiles());
    column->addWidget(new TlCard(paste));
    paste->show();
    auto* read = new TlButton(TLT("Read messages"), guarded([this] { readPaste(); }), DeskIcon::clipboard);
    read->setObjectName(QStringLiteral("mpesaRead"));
    // There is no session until the first load has run, and readPaste does nothing without one.
    read->setEnabled(session.has_value());
    column->addWidget(read);
    for (const Json& row : loaded.rows) column->addWidget(rowCard(row));
    // Reaching the cap is the only sign that older messages may exist, so the note also appears
    // when exactly 300 are stored.
    if (static_cast<int>(loaded.rows.size()) >= kMpesaListCap) {
        QLabel* more = plainLabel(tlCaption(this, TLT("The latest %1 messages are listed.")).arg(kMpesaListCap),
                                  deskFont(12), deskColors().muted);
        more->setObjectName(QStringLiteral("mpesaCapped"));
        column->addWidget(more);
    }
    column->addStretch(1);
    deskSwapPage(holder, page, next.page);
}

QWidget* MpesaMatchScreen::tiles() {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const auto tile = [&](const char* name, const char* label, const QString& value, const QColor& colour) {
        auto* t = new TlStat(QString::fromUtf8(label), value, colour, std::nullopt, row);
        t->setObjectName(QString::fromUtf8(name));
        line->addWidget(t, 1);
    };
    tile("mpesaReceivedToday", QT_TRID_NOOP("Received today (messages)"), kes(loaded.receivedToday), hue::green);
    tile("mpesaSalesToday", QT_TRID_NOOP("M-Pesa sales today"), kes(loaded.mpesaSalesToday), hue::brandBlue);
    // This counts the listed rows only, so it can be lower than the number of unmatched messages
    // in the table.
    tile("mpesaNotMatched", QT_TRID_NOOP("Not matched"), QString::number(loaded.notMatched),
         loaded.notMatched == 0 ? hue::green : hue::red);
    return row;
}

QWidget* MpesaMatchScreen::rowCard(const Json& row) {
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* line = new QHBoxLayout(inside);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(plainLabel(textOf(row, "code") + QStringLiteral("  |  ") + kes(asDouble(row.value("amount", Json()))),
                                deskFont(14, 600), c.ink, inside));
    auto* who = new ElidedLabel(textOf(row, "sender") + QLatin1Char(' ') + textOf(row, "phone"), 1, inside);
    who->setFont(deskFont(12.5));
    setTextColor(who, c.ink);
    texts->addWidget(who);
    texts->addWidget(plainLabel(textOf(row, "received"), deskFont(12), c.muted, inside));
    line->addLayout(texts, 1);
    // The sale id decides the match; the invoice number is only the badge's text.
    const bool matched = !row.value("matched_sale_id", Json()).is_null();
    QLabel* badge = matched ? tlBadge(textOf(row, "matched_invoice"), hue::green, inside)
                            : tlBadge(tlCaption(this, TLT("Not matched")), hue::red, inside);
    badge->setObjectName(QStringLiteral("mpesaBadge"));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    auto* card = new TlCard(inside);
    card->setObjectName(QStringLiteral("mpesaRow"));
    return card;
}

void MpesaMatchScreen::readPaste() {
    // The toast gives newly stored over found: a paste of seven messages, two of them already
    // stored, shows "5 / 7".
    if (!session) return;
    // A failure leaves the text in the field for another try.
    const MpesaRead r = readMpesaPaste(*session->db, session->businessId, paste->toPlainText());
    paste->clear();
    // The import raised the data tick, which has read the screen again.
    tlToast(this, QStringLiteral("%1 / %2").arg(r.added).arg(r.found));
}

} // namespace tillora
