/*
 * Shows a customer's health details as a card that takes no room when there are none, and opens a
 * page with that customer's medical history. The card reads its row once in the constructor and
 * must do so before build(), which decides from `party` whether to show anything. Its button
 * creates a new history page, which runs its own read and lays out prescriptions, reactions,
 * services and purchases as one scrolling list. Both widgets work without a session: the card
 * hides and the page says that nothing is recorded.
 */
#include "office/health_card.h"

#include "desk/navigation/nav.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

namespace {

QLabel* textLine(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    QLabel* l = plainLabel(text, font, colour, parent);
    l->setWordWrap(true);
    return l;
}

QString cell(const Json& row, const char* key) { return partyText(row, key); }

} // namespace

CustomerHealthCard::CustomerHealthCard(int64_t partyId, const QString& name, const std::optional<QString>& phone,
                                       QWidget* parent)
    : QWidget(parent), partyId(partyId), name(name), phone(phone) {
    setObjectName(QStringLiteral("healthCard"));
    // Without a session or its database `party` stays empty, which build() treats just like a
    // customer with no health row.
    if (const auto& session = DeskState::instance().session(); session && session->db)
        party = loadHealthRow(*session->db, session->businessId, partyId);
    build();
}

// The test of `party` comes first and short-circuits, so the row is not dereferenced when there is
// none.
bool CustomerHealthCard::warning() const { return party && healthAllergyWarning(partyText(*party, "allergies")); }

void CustomerHealthCard::build() {
    if (!party) {
        hide(); // no space taken
        // hide() can be undone by a later show(); the fixed height keeps the card flat even then.
        // Returning here leaves it without a layout or a button.
        setFixedHeight(0);
        return;
    }
    const DeskColors& c = deskColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    auto* icon = new QLabel(this);
    // The icon and the red line below ask the same warning(), so they cannot disagree: a warning
    // sign in red with the line, or the blue pulse without it.
    icon->setPixmap(deskIconPixmap(warning() ? DeskIcon::warning : DeskIcon::heartPulse,
                                   warning() ? hue::red : hue::brandBlue, 20));
    head->addWidget(icon);
    head->addWidget(plainLabel(tlTr(this, TLT("Patient details")), deskFont(14, 600), c.ink, this), 1);
    column->addLayout(head);
    if (warning()) {
        QLabel* allergy = textLine(tlTr(this, TLT("Allergies")) + QStringLiteral(": ") +
                                       partyText(*party, "allergies"),
                                   deskFont(13.5, 600), hue::red, this);
        allergy->setObjectName(QStringLiteral("healthAllergies"));
        column->addWidget(allergy);
    }
    // The labels arrive untranslated and are translated here; the values are shown as they are.
    // Each pair becomes a line of its own, in the order healthLines gives.
    for (const auto& [label, value] : healthLines(*party)) {
        QLabel* line = textLine(tlTr(this, label) + QStringLiteral(": ") + value, deskFont(13), c.ink, this);
        line->setObjectName(QStringLiteral("healthLine"));
        column->addWidget(line);
    }
    auto* history = new QPushButton(deskIcon(DeskIcon::history, c.accent, 16), tlTr(this, TLT("Medical history")), this);
    history->setObjectName(QStringLiteral("healthHistory"));
    history->setProperty("kind", "text");
    history->setCursor(Qt::PointingHandCursor);
    // The card is the connection's context object, so the connection ends with the card and the
    // captured `this` is not used after that.
    connect(history, &QPushButton::clicked, this, [this] { openHistory(); });
    column->addWidget(history, 0, Qt::AlignLeft);
}

// Each click builds a new page, so the history is read afresh and includes what was recorded since
// the last one was opened.
void CustomerHealthCard::openHistory() {
    DeskNav::instance().openPage(name, DeskIcon::history, new CustomerMedicalHistory(partyId, name, phone),
                                 QStringLiteral("customers"));
}

CustomerMedicalHistory::CustomerMedicalHistory(int64_t partyId, const QString& name,
                                               const std::optional<QString>& phone, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("medicalHistory"));
    // Without a session `loaded` keeps its default value, and the page is still built, with the
    // notice in place of cards. A customer without a phone is looked up with an empty text for it.
    if (const auto& session = DeskState::instance().session(); session && session->db)
        loaded = loadMedicalHistory(*session->db, session->businessId, partyId, phone.value_or(QString()));
    const DeskColors& c = deskColors();
    auto* list = new QWidget();
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(0);
    // Adds one framed card at the end of the list, so the order of the calls is the order on the
    // page. `top` and `bottom` share one wrapping label, split by a line break; `right` gets a
    // label of its own only when it is not empty.
    const auto card = [&](const char* objectName, const QString& top, const QString& bottom, const QColor& colour,
                          const QString& right = {}) {
        auto* inside = new QWidget();
        auto* row = new QHBoxLayout(inside);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* text = textLine(top + QLatin1Char('\n') + bottom, deskFont(13), colour, inside);
        row->addWidget(text, 1);
        if (!right.isEmpty()) row->addWidget(plainLabel(right, deskFont(15, 700), hue::brandBlue, inside));
        auto* framed = new TlCard(inside);
        framed->setObjectName(QLatin1String(objectName));
        cards->addWidget(framed);
    };
    // There is no early return: the loops below add nothing for empty lists, and the notice still
    // needs the scroll area and page built at the end.
    if (loaded.empty()) {
        auto* nothing = new TlEmpty(DeskIcon::history, TLT("Nothing recorded yet"));
        nothing->setObjectName(QStringLiteral("historyNothing"));
        cards->addWidget(nothing);
    }
    // The four kinds follow one another as groups, each in the order it was loaded; they are not
    // merged into one timeline by date.
    for (const Json& r : loaded.prescriptions)
        card("historyRx",
             QStringLiteral("Rx ") + cell(r, "rx_no") + QStringLiteral("  |  ") + cell(r, "rx_date") +
                 QStringLiteral("  |  Dr ") + cell(r, "prescriber_name"),
             cell(r, "items"), c.ink);
    for (const Json& r : loaded.reactions)
        card("historyReaction",
             cell(r, "report_date") + QStringLiteral("  |  ") + cell(r, "suspect_drug") + QStringLiteral("  |  ") +
                 cell(r, "severity"),
             cell(r, "reaction"), hue::red);
    for (const Json& r : loaded.services)
        card("historyService", cell(r, "check_date") + QStringLiteral("  |  ") + cell(r, "service"), cell(r, "reading"),
             c.ink);
    // The first 10 characters keep the day and drop the time: "2026-12-13 09:30:00" gives
    // "2026-12-13". A shorter text is padded with spaces to 10, so "2026-12" gets three. The
    // quantity is rounded to a whole number, halves away from zero: 2.4 shows as 2 and 2.5 as 3.
    for (const Json& r : loaded.purchases)
        card("historyPurchase", cell(r, "productName"),
             cell(r, "saleDate").left(10).leftJustified(10, QLatin1Char(' ')) + QStringLiteral("  |  ") +
                 cell(r, "invoiceNumber"),
             c.ink, QString::number(std::llround(asNum(r.value("quantities", Json())))));
    // The stretch takes up the height left over when there are few cards; without it they would be
    // spread over the whole page.
    cards->addStretch(1);
    auto* scroll = new QScrollArea();
    // Lets the list follow the width of the scroll area, which the wrapping labels need in order
    // to break their lines to fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    auto* page = tlPage(name, scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
}

} // namespace tillora
