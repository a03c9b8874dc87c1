#include "office/loyalty_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/card_list.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/toggle_switch.h"
#include "desk/kit/swahili.h"
#include "office/credit_data.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A point's value in its shortest form, with at least one decimal (1 shows as 1.0).
QString shortest(double value) {
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

} // namespace

LoyaltyScreen::LoyaltyScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("loyaltyScreen"));
    holder = setContentColumn();

    form = new QWidget(content());
    auto* lines = new QVBoxLayout(form);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    auto* switchRow = new QHBoxLayout();
    auto* caption = new ElidedLabel(tlCaption(this, TLT("Reward customers with points")), 2, form);
    caption->setFont(deskFont(14, 600));
    switchRow->addWidget(caption, 1);
    onOff = new ToggleSwitch(form);
    onOff->setObjectName(QStringLiteral("loyaltySwitch"));
    deskSetAccessibleName(onOff, caption->text());
    onOff->setEnabled(false);
    // The switch moves only when the rule with its new position was stored.
    onOff->setGate([this](bool wanted) {
        bool stored = false;
        guard([&] { stored = save(wanted); });
        return stored;
    });
    switchRow->addWidget(onOff, 0, Qt::AlignVCenter);
    lines->addLayout(switchRow);
    FieldOptions number;
    number.number = true;
    spendField = new DeskField(TLT("Shillings paid for one point"), number, form);
    spendField->setObjectName(QStringLiteral("loyaltySpend"));
    valueField = new DeskField(TLT("Discount value of one point (KSh)"), number, form);
    valueField->setObjectName(QStringLiteral("loyaltyValue"));
    lines->addWidget(spendField);
    lines->addWidget(valueField);
    auto* saveButton = new TlButton(TLT("Save"), guarded([this] { save(onOff->isChecked()); }), DeskIcon::check,
                                    std::nullopt, form);
    saveButton->setObjectName(QStringLiteral("loyaltySave"));
    lines->addWidget(saveButton);
    form->hide();
}

void LoyaltyScreen::load() {
    const TlSession* s = &signedIn();
    session = *s;
    const int64_t business = s->businessId;
    // Every customer's points add up over the whole ledger: read on a worker.
    loadOnWorker<std::pair<LoyaltySettings, std::vector<Json>>>(
        [business](Db& db) { return std::pair{LoyaltySettings::load(db, business), loadLoyaltyRows(db, business)}; },
        [this](std::pair<LoyaltySettings, std::vector<Json>> read) {
            shownSettings = read.first;
            loaded = std::move(read.second);
            // The fields take the stored rule when the screen first reads it;
            // later reads (after any write in the program) keep what is being typed.
            if (!filled) {
                filled = true;
                spendField->setText(QString::number(shownSettings.spend, 'f', 0));
                valueField->setText(shortest(shownSettings.value));
            }
        });
}

void LoyaltyScreen::render() {
    const DeskColors& c = deskColors();
    form->hide();
    form->setParent(content());
    onOff->setChecked(shownSettings.enabled);
    onOff->setEnabled(session.has_value());
    form->findChild<TlButton*>(QStringLiteral("loyaltySave"))->setEnabled(session.has_value());
    TlColumnPage next = tlColumnPage(TLT("Loyalty Points"));
    QVBoxLayout* column = next.column;
    column->addWidget(new TlCard(form));
    form->show();
    // Painted cards, not a widget per customer.
    std::vector<DeskCardItem> cards(loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const Json& row = loaded[i];
        DeskCardItem& card = cards[i];
        card.title = textOf(row, "name");
        card.detail = textOf(row, "phone");
        card.detailColour = c.muted;
        card.figure = QString::number(asNum(row.value("points", Json())), 'f', 0);
        card.figureColour = hue::brandBlue;
        card.key = QVariant::fromValue<qlonglong>(asInt(row.value("id", Json())));
    }
    // The new list keeps the old one's current card (by its customer) and its
    // focus, so a keyboard user stays where they were after a reload.
    const QVariant wasKey = list && list->currentCard() >= 0 ? list->card(list->currentCard()).key : QVariant();
    const bool listFocused = list && list->hasFocus();
    list = new DeskCardList();
    list->setObjectName(QStringLiteral("loyaltyCards"));
    list->setUniformItemSizes(true);
    list->setCards(std::move(cards));
    if (wasKey.isValid()) list->setCurrentCard(list->rowOfKey(wasKey));
    column->addWidget(list, 1);
    deskSwapPage(holder, page, next.page);
    if (listFocused) {
        list->setFocus(Qt::OtherFocusReason);
        if (list->currentCard() >= 0) list->scrollTo(list->model()->index(list->currentCard(), 0));
    }
}

bool LoyaltyScreen::save(bool enabled) {
    if (!session) return false;
    // Text that is not a number reads as 0, which is refused below.
    const double spend = readNumber(spendField->text().trimmed()).value_or(0);
    const double value = readNumber(valueField->text().trimmed()).value_or(0);
    if (!(spend > 0 && value > 0)) {
        tlToast(this, tlTr(this, TLT("Enter amounts above zero.")), true);
        return false;
    }
    // The write raises the data tick, which reads the screen again.
    saveLoyalty(*session, enabled, spend, value);
    tlToast(this, tlTr(this, TLT("Saved")));
    return true;
}

} // namespace tillora
