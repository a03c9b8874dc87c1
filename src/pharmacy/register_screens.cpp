/*
 * Supplies the figures, summary tiles and per-entry buttons that turn a general register screen
 * into a particular one, and runs a screen that looks up alternatives to a chosen medicine.
 * makeRegisterScreen pairs a module's spec with its look; the look's functions are stored in the
 * screen and work on the entries handed to them. The alternatives screen goes from pick to choose,
 * which reads on a worker thread and leaves the result in members that render draws from. Its
 * session is filled by whichever of load, pick or choose comes first, then kept.
 */
#include "pharmacy/register_screens.h"

#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/pickers.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/navigation/links.h"
#include "desk/session/tools.h"
#include "desk/state.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// Equal stretch factors share the width evenly between the tiles. The row is returned without a
// parent, so whoever receives it must place it in a layout or own it; the tiles become its
// children through the layout.
QWidget* statRow(const QList<QWidget*>& tiles) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (QWidget* t : tiles) line->addWidget(t, 1);
    return row;
}

} // namespace

RegisterLook controlledLook() {
    RegisterLook l;
    l.figure = [](const Json& e) {
        // A balance that is not finite shows as 0, because llround has no defined result for NaN
        // or infinity. Halves round away from zero: 12.5 shows as 13 and -2.5 as -3.
        const double balance = num(e.value("balance", Json()));
        return RegisterFigure{QString::number(std::isfinite(balance) ? std::llround(balance) : 0), registerHue::blue,
                              QStringLiteral("balance")};
    };
    return l;
}

RegisterLook adverseReactionsLook() {
    RegisterLook l;
    l.figure = [](const Json& e) {
        const QString status = entryText(e, QStringLiteral("ppb_status"));
        // Only this exact text is green; any other status, an empty one included, is amber.
        return RegisterFigure{status, status == QLatin1String("Reported to PPB") ? registerHue::green : registerHue::amber};
    };
    return l;
}

RegisterLook insuranceLook() {
    RegisterLook l;
    l.figure = [](const Json& e) {
        const QString status = entryText(e, QStringLiteral("status"));
        return RegisterFigure{status, claimColour(status)};
    };
    l.summary = [](const std::vector<Json>& rows) {
        // One pass over the rows feeds both tiles, so the two amounts always describe the same set
        // of claims.
        const ClaimTotals t = claimTotals(rows);
        return statRow({new TlStat(TLT("Awaiting payment"), kes(t.awaiting), registerHue::amber),
                        new TlStat(TLT("Received"), kes(t.received), registerHue::green)});
    };
    return l;
}

RegisterLook refillsLook() {
    RegisterLook l;
    l.figure = [](const Json& e) {
        // The date and the muted colour are read at each call rather than captured when the look
        // is built, so a screen left open past midnight judges its badges by the new day.
        const RefillBadge b = refillBadge(e, Clock::now().date(), deskColors().muted);
        return RegisterFigure{b.text, b.colour};
    };
    l.summary = [](const std::vector<Json>& rows) {
        const RefillCounts n = refillCounts(rows, Clock::now().date());
        return statRow({new TlStat(TLT("Due now"), QString::number(n.dueNow), registerHue::red),
                        new TlStat(TLT("Due in 7 days"), QString::number(n.dueSoon), registerHue::amber)});
    };
    // Builds the handler for one channel: the outer call fixes the flag, the inner function is
    // what the button runs. Both outcomes answer false, so the list is not read again after a
    // reminder.
    const auto remind = [](bool whatsapp) {
        return [whatsapp](QWidget* view, const TlSession& s, const Json& e) {
            const QString text = refillMessage(e, tlPharmacyName(s));
            const QString phone = entryText(e, QStringLiteral("phone"));
            // With no view, or a hidden one, nothing is opened, since the messaging helpers are
            // given the view to work from.
            if (!view || !view->isVisible()) return false;
            if (whatsapp) tlWhatsApp(view, phone, text);
            else tlSms(view, phone, text);
            return false;
        };
    };
    l.actions = {
        {DeskIcon::message, QStringLiteral("WhatsApp"), registerHue::green, remind(true)},
        {DeskIcon::mail, QStringLiteral("SMS"), registerHue::blue, remind(false)},
        {DeskIcon::check, TLT("Refilled today"), registerHue::teal,
         [](QWidget*, const TlSession& s, const Json& e) {
             // Answering true makes the list read again, so the badge and the due counts are
             // worked out afresh from the stored entry after the write.
             markRefilledToday(*s.db, s.businessId, s.userId, s.userName, e, Clock::now().date());
             return true;
         }},
    };
    return l;
}

RegisterLook fridgeLook() {
    RegisterLook l;
    l.figure = [](const Json& e) {
        const QString status = entryText(e, QStringLiteral("status"));
        // Exact match again: an empty or unfamiliar status is red, not neutral.
        return RegisterFigure{status, status == TLT("In range") ? registerHue::green : registerHue::red};
    };
    return l;
}

// Returns null when the module has no register, so callers must check. A module that has a
// register but no branch below gets the default look, with no figure, tiles or buttons. The object
// name comes from the id: "refills" gives "refillsScreen".
RegisterScreen* makeRegisterScreen(const QString& moduleId, QWidget* parent) {
    std::optional<RegisterSpec> spec = registerForModule(moduleId);
    if (!spec) return nullptr;
    RegisterLook look;
    if (moduleId == QLatin1String("controlled")) look = controlledLook();
    else if (moduleId == QLatin1String("adr")) look = adverseReactionsLook();
    else if (moduleId == QLatin1String("insurance")) look = insuranceLook();
    else if (moduleId == QLatin1String("refills")) look = refillsLook();
    else if (moduleId == QLatin1String("fridge")) look = fridgeLook();
    auto* screen = new RegisterScreen(std::move(*spec), std::move(look), parent);
    screen->setObjectName(moduleId + QStringLiteral("Screen"));
    return screen;
}

// ---- Find Alternatives ----

AlternativesScreen::AlternativesScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("alternativesScreen"));
    auto* holder = setContentColumn();
    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(body);
    // The bottom margin is zero so that the scroll area reaches the lower edge; the 16 pixels are
    // put inside the scrolled list instead, where they follow the last row.
    outer->setContentsMargins(16, 16, 16, 0);
    outer->setSpacing(12);
    auto* choose = new TlButton(TLT("Choose a medicine"), guarded([this] { pick(); }), DeskIcon::search);
    choose->setObjectName(QStringLiteral("alternativesChoose"));
    outer->addWidget(choose);
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    // This layout is what render clears and refills. The choose button sits outside it, and so
    // survives every redraw.
    list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 16);
    list->setSpacing(0);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    holder->addWidget(tlPage(TLT("Find Alternatives"), body));
}

void AlternativesScreen::load() {
    // Only the session (one row by the sign-in token); the list is read when
    // a medicine is chosen.
    if (!session) session = signedIn();
    readsNoData();
}

void AlternativesScreen::pick() {
    // Both pick and choose fill the session themselves, so neither depends on load having run
    // first.
    if (!session) session = signedIn();
    // The screen may be destroyed while the picker is open. The guarded pointer turns null in that
    // case, and it must be tested before any member is used again.
    const QPointer<AlternativesScreen> alive(this);
    const std::optional<Json> product = tlPickMedicine(this, *session, false);
    if (!product || !alive) return;
    choose(asInt(product->value("id", Json())));
}

void AlternativesScreen::choose(int64_t productId) {
    if (!session) session = signedIn();
    // The generic name is looked for in every medicine: read on a worker.
    const QString path = session->db->path();
    // The path and business id are copied to locals so that the worker's function captures plain
    // values and never touches the screen or its session. It opens its own read-only connection
    // from the path.
    const int64_t business = session->businessId;
    readOnWorker<Alternatives>(
        runs, readRunning, readLanded,
        [path, business, productId] {
            const auto db = deskReadOnly(path);
            return findAlternatives(*db, business, productId);
        },
        [this](Alternatives read) {
            // The result and the flag are set together, so render never takes an empty result for
            // a chosen medicine.
            found = std::move(read);
            chosen = true;
        });
}

// Rebuilds the whole list from the last result. Before any choice it holds only a stretch;
// afterwards it has the chosen medicine's card, then the alternatives or the empty state, then the
// note.
void AlternativesScreen::render() {
    const DeskColors& c = deskColors();
    deskClearLayout(list);
    if (!chosen) {
        list->addStretch(1);
        return;
    }
    auto* head = new QWidget();
    auto* headLines = new QVBoxLayout(head);
    headLines->setContentsMargins(0, 0, 0, 0);
    auto* name = new ElidedLabel(found.name, 2, head);
    name->setFont(deskFont(15, 600));
    setTextColor(name, c.ink);
    headLines->addWidget(name);
    const QString generic = found.generic.isEmpty()
                                ? tlCaption(this, TLT("No generic name saved for this medicine."))
                                : found.generic;
    QLabel* genericLabel = plainLabel(generic, deskFont(13), c.muted, head);
    genericLabel->setWordWrap(true);
    headLines->addWidget(genericLabel);
    auto* headCard = new TlCard(head);
    headCard->setObjectName(QStringLiteral("alternativesChosen"));
    list->addWidget(headCard);
    // The empty state needs a generic name to have been searched for. Without one, the caption in
    // the card above already explains why no rows follow.
    if (!found.generic.isEmpty() && found.found.empty()) {
        auto* none = new TlEmpty(DeskIcon::medicine, TLT("No alternative in stock"));
        none->setObjectName(QStringLiteral("alternativesNone"));
        list->addWidget(none);
    }
    for (const Alternative& a : found.found) {
        auto* inside = new QWidget();
        auto* line = new QHBoxLayout(inside);
        line->setContentsMargins(0, 0, 0, 0);
        auto* n = new ElidedLabel(a.name, 2, inside);
        n->setFont(deskFont(14, 600));
        setTextColor(n, c.ink);
        // The name takes all the spare width, while the price and stock column keeps its natural
        // size at the right.
        line->addWidget(n, 1);
        auto* right = new QVBoxLayout();
        right->setSpacing(0);
        QLabel* price = plainLabel(kes(a.price), deskFont(14, 700), registerHue::blue, inside);
        price->setAlignment(Qt::AlignRight);
        right->addWidget(price);
        // Quantities are shown as whole numbers, so 2.5 in stock reads as 3.
        QLabel* stock = plainLabel(tlCaption(this, TLT("In stock")) + QLatin1Char(' ') +
                                       QString::number(std::llround(a.qty)),
                                   deskFont(12), c.muted, inside);
        stock->setAlignment(Qt::AlignRight);
        right->addWidget(stock);
        line->addLayout(right);
        auto* card = new TlCard(inside);
        card->setObjectName(QStringLiteral("alternativesRow"));
        list->addWidget(card);
    }
    // Added whenever a medicine has been chosen, even if no alternative was found.
    QLabel* note = plainLabel(
        tlCaption(this, TLT("Same generic name only. Check strength and form, and follow the prescription.")),
        deskFont(12), c.muted);
    note->setObjectName(QStringLiteral("alternativesNote"));
    note->setWordWrap(true);
    list->addWidget(note);
    // The scroll area stretches its content to the full height, so this takes up the slack and
    // keeps a short list at the top.
    list->addStretch(1);
}

} // namespace tillora
