/*
 * Shows customers and their debts as painted cards under a total, with a click on a card changing
 * the credit limit and its two buttons sending a reminder. A load reads the rows on a worker into
 * the loaded list, and each render builds a new page from that list, carrying over just the search
 * box, the current card and the focus. A changed limit is not patched into the cards: it arrives
 * with the next read. The card actions need the session that the load stores.
 */
#include "office/credit_screen.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/card_list.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/prompts.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/session/tools.h"
#include "office/credit_data.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "platform/show_file.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tillora {

CreditControlScreen::CreditControlScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("creditScreen"));
    holder = setContentColumn();
    // Made once and kept hidden here; each render moves this same box into the new page, so the
    // typed text survives.
    searchBox = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                               tlCaption(this, TLT("Search")), false, content());
    searchBox->setObjectName(QStringLiteral("creditSearch"));
    searchBox->hide();
}

void CreditControlScreen::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // Compares the untrimmed text, so a box that already holds what was typed is not written to
    // again, trailing space included.
    if (searchBox->text() != text) searchBox->setText(text);
    // Typing a space after "ali" trims to the same search and reads nothing, unless the list has
    // not been read yet.
    if (trimmed == search && status() != Status::unread) return;
    search = trimmed;
    reload();
}

void CreditControlScreen::load() {
    const TlSession* s = &signedIn();
    session = *s;
    // Every customer's debt and limit: read on a worker.
    const int64_t business = s->businessId;
    const QString asked = search;
    // The worker gets copies of the business and the search, since the screen's own search may
    // change on the UI thread while the read runs.
    loadOnWorker<std::vector<Json>>([business, asked](Db& db) { return loadCreditRows(db, business, asked); },
                                    [this](std::vector<Json> rows) { loaded = std::move(rows); });
}

void CreditControlScreen::render() {
    // Asked before the box is hidden, because hiding a widget takes its focus away; the end of the
    // render gives it back.
    const bool typing = searchBox->hasFocus();
    searchBox->hide();
    // Takes the box out of the old page before that page is swapped out, so it does not share the
    // old page's fate.
    searchBox->setParent(content());
    TlColumnPage next = tlColumnPage(TLT("Credit Control"));
    QVBoxLayout* column = next.column;
    auto* owed = new TlStat(TLT("Customers owe you"), kes(owedTotal(loaded)), hue::amber);
    owed->setObjectName(QStringLiteral("creditOwed"));
    column->addWidget(owed);
    column->addWidget(searchBox);
    searchBox->show();
    // Painted cards, not a widget per customer: thousands show at once.
    const QString whatsApp = tlCaption(this, QStringLiteral("WhatsApp"));
    const QString sms = tlCaption(this, QStringLiteral("SMS"));
    std::vector<DeskCardItem> cards(loaded.size());
    // Card i is built from row i of the loaded list, and the click handlers below rely on that
    // match to find the customer.
    for (size_t i = 0; i < loaded.size(); ++i) {
        const Json& row = loaded[i];
        DeskCardItem& card = cards[i];
        const double due = asNum(row.value("due", Json()));
        const double limit = asNum(row.value("credit_limit", Json()));
        card.title = textOf(row, "name");
        card.detail = creditLine(this, due, limit);
        if (atCreditLimit(due, limit)) card.detailColour = hue::red;
        card.key = QVariant::fromValue<qlonglong>(asInt(row.value("id", Json())));
        // The order matters: button 0 is WhatsApp and button 1 is SMS, which the action handler
        // tells apart by index. A customer who owes nothing or is in credit gets no buttons.
        if (due > 0) card.actions = {{DeskIcon::message, hue::green, whatsApp}, {DeskIcon::phone, hue::brandBlue, sms}};
    }
    // The new list keeps the old one's current card (by its customer) and its
    // focus, so a keyboard user stays where they were after a reload.
    const QVariant wasKey = list && list->currentCard() >= 0 ? list->card(list->currentCard()).key : QVariant();
    const bool listFocused = list && list->hasFocus();
    list = new DeskCardList();
    list->setObjectName(QStringLiteral("creditCards"));
    list->setUniformItemSizes(true);
    list->setCursor(Qt::PointingHandCursor);
    list->setCards(std::move(cards));
    if (wasKey.isValid()) list->setCurrentCard(list->rowOfKey(wasKey));
    connect(list, &DeskCardList::cardClicked, this, [this](int row) {
        // The row is captured by copy, so a reload that replaces the loaded list while the limit
        // prompt is open leaves it intact.
        if (row < static_cast<int>(loaded.size())) guard([this, r = loaded[static_cast<size_t>(row)]] { setLimit(r); });
    });
    connect(list, &DeskCardList::actionClicked, this, [this](int row, int action) {
        if (row < static_cast<int>(loaded.size()))
            guard([this, r = loaded[static_cast<size_t>(row)], action] { remind(r, action == 0); });
    });
    column->addWidget(list, 1);
    // The query stops at the cap, so a full list of 300 is taken as the sign that others may
    // exist.
    if (static_cast<int>(loaded.size()) >= kCreditListCap) {
        QLabel* more = plainLabel(tlCaption(this, TLT("The first %1 customers are listed; search to find others."))
                                      .arg(kCreditListCap),
                                  deskFont(12), deskColors().muted);
        more->setObjectName(QStringLiteral("creditCapped"));
        column->addWidget(more);
    }
    deskSwapPage(holder, page, next.page);
    // Focus and scrolling wait until the swap has put the new list into the shown page.
    if (listFocused) {
        list->setFocus(Qt::OtherFocusReason);
        if (list->currentCard() >= 0) list->scrollTo(list->model()->index(list->currentCard(), 0));
    }
    if (typing) searchBox->setFocus();
}

void CreditControlScreen::setLimit(const Json& row) {
    if (!session) return;
    const QString name = textOf(row, "name");
    // The right is checked before the prompt, so a user who is refused is never asked for a
    // figure.
    if (!DeskPerms::check(this, DeskRight::manageCustomers, name)) return;
    const std::optional<double> limit = tlAskNumber(this, TLT("Credit limit"), QStringLiteral("0 means no limit"),
                                                    asNum(row.value("credit_limit", Json())));
    if (!limit) return; // cancelled, empty or not a number: nothing changes
    // The write raises the data tick, which reads the list again.
    setCreditLimit(*session, asInt(row.value("id", Json())), *limit);
}

void CreditControlScreen::remind(const Json& row, bool whatsApp) {
    if (!session) return;
    // The amount comes from the row behind the card, not from a fresh read, so the message quotes
    // the same debt the card was built from.
    const QString text = reminderText(textOf(row, "name"), tlPharmacyName(*session), asNum(row.value("due", Json())));
    const QString phone = textOf(row, "phone");
    const QString link = whatsApp ? tlWhatsAppLink(phone, text) : tlSmsLink(phone, text);
    if (!Files::openLink(link))
        tlToast(this,
                tlTr(this, whatsApp ? TLT("WhatsApp could not be opened.")
                                    : TLT("The messages app could not be opened.")),
                true);
}

} // namespace tillora
