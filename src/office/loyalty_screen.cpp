#include "office/loyalty_screen.h"

#include "desk/desk_state.h"
#include "desk/formats.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/tl_ui.h"
#include "desk/kit/toggle_switch.h"
#include "desk/swahili.h"
#include "office/credit_data.h"
#include "desk/kit/tl_column_page.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tillora {

namespace {

QString textOf(const Json& row, const char* key) {
    const Json v = row.value(key, Json());
    return v.is_null() ? QString() : qstr(asText(v));
}

// A point's value in its shortest form, with at least one decimal (1 shows as 1.0).
QString shortest(double value) {
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

} // namespace

LoyaltyScreen::LoyaltyScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("loyaltyScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);

    form = new QWidget(content);
    auto* lines = new QVBoxLayout(form);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    auto* switchRow = new QHBoxLayout();
    auto* caption = new ElidedLabel(tlCaption(this, QStringLiteral("Reward customers with points")), 2, form);
    caption->setFont(deskFont(14, 600));
    switchRow->addWidget(caption, 1);
    onOff = new ToggleSwitch(form);
    onOff->setObjectName(QStringLiteral("loyaltySwitch"));
    onOff->setAccessibleName(caption->text());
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
    spendField = new DeskField(tlCaption(this, QStringLiteral("Shillings paid for one point")), number, form);
    spendField->setObjectName(QStringLiteral("loyaltySpend"));
    valueField = new DeskField(tlCaption(this, QStringLiteral("Discount value of one point (KSh)")), number, form);
    valueField->setObjectName(QStringLiteral("loyaltyValue"));
    lines->addWidget(spendField);
    lines->addWidget(valueField);
    auto* saveButton = new TlButton(QStringLiteral("Save"), guarded([this] { save(onOff->isChecked()); }), DeskIcon::check,
                                    std::nullopt, form);
    saveButton->setObjectName(QStringLiteral("loyaltySave"));
    lines->addWidget(saveButton);
    form->hide();
}

void LoyaltyScreen::load() {
    const auto& s = DeskState::instance().session();
    if (!s || !s->db) throw UserError(QStringLiteral("Not signed in"));
    const bool first = !session;
    session = *s;
    shownSettings = LoyaltySettings::load(*session->db, session->businessId);
    loaded = loadLoyaltyRows(*session->db, session->businessId);
    // The fields take the stored rule when the screen first reads it; later
    // reads (after any write in the program) keep what is being typed.
    if (first) {
        spendField->setText(QString::number(shownSettings.spend, 'f', 0));
        valueField->setText(shortest(shownSettings.value));
    }
}

void LoyaltyScreen::render() {
    const DeskColors& c = deskColors();
    form->hide();
    form->setParent(content());
    onOff->setChecked(shownSettings.enabled);
    onOff->setEnabled(session.has_value());
    form->findChild<TlButton*>(QStringLiteral("loyaltySave"))->setEnabled(session.has_value());
    TlColumnPage next = tlColumnPage(QStringLiteral("Loyalty Points"));
    QVBoxLayout* column = next.column;
    column->addWidget(new TlCard(form));
    form->show();
    for (const Json& row : loaded) {
        auto* inside = new QWidget();
        auto* line = new QHBoxLayout(inside);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* name = new ElidedLabel(textOf(row, "name"), 1, inside);
        name->setFont(deskFont(14, 600));
        setTextColor(name, c.ink);
        texts->addWidget(name);
        texts->addWidget(plainLabel(textOf(row, "phone"), deskFont(12.5), c.muted, inside));
        line->addLayout(texts, 1);
        QLabel* points = plainLabel(QString::number(asNum(row.value("points", Json())), 'f', 0), deskFont(20, 700),
                                    hue::brandBlue, inside);
        points->setObjectName(QStringLiteral("loyaltyPoints"));
        line->addWidget(points, 0, Qt::AlignVCenter);
        auto* card = new TlCard(inside);
        card->setObjectName(QStringLiteral("loyaltyRow"));
        column->addWidget(card);
    }
    column->addStretch(1);
    swapTlPage(holder, page, next.page);
}

bool LoyaltyScreen::save(bool enabled) {
    if (!session) return false;
    // Text that is not a number reads as 0, which is refused below.
    const double spend = readNumber(spendField->text().trimmed()).value_or(0);
    const double value = readNumber(valueField->text().trimmed()).value_or(0);
    if (!(spend > 0 && value > 0)) {
        tlToast(this, tlTr(this, QStringLiteral("Enter amounts above zero.")), true);
        return false;
    }
    // The write raises the data tick, which reads the screen again.
    saveLoyalty(*session, enabled, spend, value);
    tlToast(this, tlTr(this, QStringLiteral("Saved")));
    return true;
}

} // namespace tillora
