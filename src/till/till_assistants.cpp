/*
 * Draws the till's customer panel and pack picker, and puts the till's questions to the cashier as
 * modal dialogs. A change of customer loads the party's row and loyalty balance and rebuilds the
 * panel; points taken there go through the panel's canApply and onApply callbacks and are noted in
 * TillRedemption, shared state that a later change of customer clears. The pack picker turns a
 * chosen pack and a typed count into smallest units and a price per unit, reported through
 * onPicked. TillDialogs hosts that picker and returns an empty answer or false when the cashier
 * backs out, so a sale goes on only after a positive choice.
 */
#include "till/till_assistants.h"

#include "desk/dialogs.h"
#include "desk/formats.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/sheet.h"
#include "desk/kit/page.h"
#include "desk/kit/prompts.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "store/db.h"
#include "store/pharmacy_logic.h"
#include "store/stock_queries.h"
#include "till/till_guard.h"
#include "till/till_money.h"
#include "store/translatable.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// Rounds to a whole number in plain digits: format 'f' keeps 1500000 from turning into 1.5e+06.
// Infinity and NaN print as 0.
QString whole(double v) { return QString::number(std::isfinite(v) ? v : 0.0, 'f', 0); }

} // namespace

// --- the customer panel ---

std::optional<PanelData> loadPanelData(int64_t partyId) {
    // The party is looked up within the signed-in business, so an id belonging to another business
    // finds no row and gives an empty result. Errors are not caught here; setPartyId() does that.
    const TlSession s = signedIn();
    const auto row = s.db->queryOne(
        "SELECT due, credit_limit, allergies, conditions FROM parties WHERE id = ? AND business_id = ?",
        {partyId, s.businessId});
    if (!row) return std::nullopt;
    PanelData d;
    d.allergies = textOf(row->value("allergies", Json()));
    d.conditions = textOf(row->value("conditions", Json()));
    d.creditLimit = asDouble(row->value("credit_limit", Json()));
    d.due = asDouble(row->value("due", Json()));
    d.points = loyaltyBalance(*s.db, partyId);
    const LoyaltySettings loyalty = LoyaltySettings::load(*s.db, s.businessId);
    d.loyaltyOn = loyalty.enabled;
    d.pointValue = loyalty.value;
    return d;
}

// Compares the entire trimmed text, whatever its case: " NIL " counts as no allergy, while "none
// known" is still shown. In doubt the text is shown, since hiding a real allergy is the worse
// error.
bool showsAllergies(const QString& allergies) {
    const QString t = allergies.trimmed().toLower();
    // "Hakuna" is what the Swahili hint asks for.
    return !t.isEmpty() && t != QLatin1String("none") && t != QLatin1String("nil") && t != QLatin1String("hakuna");
}

TillCustomerPanel::TillCustomerPanel(QWidget* parent) : QFrame(parent) {
    // redraw() selects the frame by this name in its style sheet; with another name the tint would
    // not apply.
    setObjectName(QStringLiteral("tillCustomerPanel"));
    rows = new QVBoxLayout(this);
    rows->setContentsMargins(10, 8, 10, 8);
    rows->setSpacing(4);
    hide();
}

// Setting the same customer again keeps the panel and any points already used. After a failed or
// empty load the same id passes the first test, so calling again tries the load once more. With no
// id the panel is cleared and hidden.
void TillCustomerPanel::setPartyId(std::optional<int64_t> id) {
    if (id == party && loaded) return;
    // Cleared before the party changes, so that points taken for one customer are never counted
    // for the next.
    TillRedemption::clear();
    party = id;
    loaded.reset();
    if (party) {
        try {
            loaded = loadPanelData(*party);
        } catch (const std::exception&) {
            loaded.reset(); // the till works without the panel
        }
    }
    redraw();
}

// Rebuilds the rows from loaded and TillRedemption, so it must run after either of them changes.
// Without loaded data, or with nothing worth showing, the panel hides and takes no room.
void TillCustomerPanel::redraw() {
    // Out of the panel at once; deleted later, since the "Use points" button
    // may be the one whose click is running.
    deskClearLayout(rows);
    // The old button has just left the layout and will be deleted; the pointer must not outlive
    // it. It stays null unless the points row below creates a new button.
    useButton = nullptr;
    if (!loaded) {
        hide();
        return;
    }
    const PanelData& d = *loaded;
    const bool allergies = showsAllergies(d.allergies);
    const bool pointsRow = d.loyaltyOn && d.points > 0;
    // A limit of zero means no credit row. Written as a negated comparison, the test also treats a
    // NaN limit as none.
    if (!allergies && d.conditions.isEmpty() && !pointsRow && !(d.creditLimit > 0)) {
        hide();
        return;
    }
    const QColor tint = allergies ? hue::red : hue::brandBlue;
    setStyleSheet(QStringLiteral("QFrame#tillCustomerPanel { background: %1; border-radius: 8px; }")
                      .arg(css(withAlpha(tint, 0.12))));
    const auto line = [&](const QString& text, bool alert = false) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        if (alert) label->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(css(hue::red)));
        rows->addWidget(label);
        return label;
    };
    if (allergies) line(tlTr(this, TLT("Allergies")) + QStringLiteral(": ") + d.allergies, true);
    if (!d.conditions.isEmpty()) line(tlTr(this, TLT("Conditions")) + QStringLiteral(": ") + d.conditions);
    // A limit of 5000 with 1200 due shows 3800. A customer who owes more than the limit gets a
    // negative figure.
    if (d.creditLimit > 0) line(tlTr(this, TLT("Credit left")) + QStringLiteral(": ") + kes(d.creditLimit - d.due));
    if (pointsRow) {
        // While a redemption stands for this customer the row only reports it, with no button, so
        // points cannot be used a second time from the panel. 80 points worth 0.5 each, not yet
        // used, would show as 80 points = 40 in money.
        if (TillRedemption::points > 0 && TillRedemption::partyId == party) {
            line(whole(TillRedemption::points) + QLatin1Char(' ') + tlTr(this, TLT("points used")) +
                 QStringLiteral(": ") + kes(TillRedemption::value));
        } else {
            auto* row = new QHBoxLayout();
            auto* label = new QLabel(whole(d.points) + QLatin1Char(' ') + tlTr(this, QStringLiteral("points")) +
                                         QStringLiteral(" = ") + kes(d.points * d.pointValue),
                                     this);
            useButton = new QPushButton(tlTr(this, TLT("Use points")), this);
            useButton->setObjectName(QStringLiteral("usePoints"));
            connect(useButton, &QPushButton::clicked, this, &TillCustomerPanel::usePoints);
            row->addWidget(label, 1);
            row->addWidget(useButton);
            rows->addLayout(row);
        }
    }
    show();
}

void TillCustomerPanel::usePoints() {
    if (!loaded || !party) return;
    const PanelData d = *loaded;
    const auto answer = tlAskNumber(this, TLT("Points to use"), tlCaption(this, TLT("Up to %1")).arg(whole(d.points)));
    // The till may have been closed or the panel hidden while the question was open; then the
    // answer is dropped without a message.
    if (!answer || !DeskDialogs::instance().shown(this) || !isVisible()) return;
    // Only whole points are used: an answer of 12.7 becomes 12, worth 6 when a point is worth 0.5.
    // An answer below 1 becomes 0 or less and is refused by the next test.
    const double n = std::floor(*answer);
    const double value = n * d.pointValue;
    // canApply has the last word on the value, and without that callback nothing can be applied.
    // Any failed condition falls through to the red message below.
    if (n > 0 && n <= d.points && canApply && canApply(value)) {
        if (onApply) onApply(value);
        // Recorded before redraw(), which reads TillRedemption to replace the button with the
        // "points used" line.
        TillRedemption::set(*party, n, value);
        redraw();
        tlToast(this, tlTr(this, TLT("%1 discount applied.")).arg(kes(value)));
        return;
    }
    tlToast(this, TLT("Enter points you have, worth no more than the sale."), true);
}

// --- the pack picker ---

PackPicker::PackPicker(int64_t productId, QWidget* parent) : QWidget(parent), product(productId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chips at the width of their texts, going on onto a second line
    // where a language's words or a pack's name need it.
    chipRow = new QWidget(this);
    new DeskFlowLayout(chipRow, 6, 6);
    QSizePolicy rowPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the layout ask for more height when the chips wrap at a narrow width.
    rowPolicy.setHeightForWidth(true);
    chipRow->setSizePolicy(rowPolicy);
    layout->addWidget(chipRow);
    auto* qtyRow = new QHBoxLayout();
    // "How many: <pack>", cut with an ellipsis before the field is squeezed.
    qtyLabel = cutLabel(QString(), 1, this);
    qtyLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Starting at 1 makes a chosen pack a complete answer before anything is typed.
    qtyField = new QLineEdit(QStringLiteral("1"), this);
    qtyField->setObjectName(QStringLiteral("howMany"));
    qtyField->setMaxLength(kTillNumberLength);
    qtyField->setMinimumWidth(120);
    qtyRow->addWidget(qtyLabel);
    qtyRow->addWidget(qtyField, 1);
    layout->addLayout(qtyRow);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    // textEdited fires only for typing, not for setText(), so a count set from code would need its
    // own emitPicked().
    connect(qtyField, &QLineEdit::textEdited, this, [this] { emitPicked(); });
    // The number row keeps its room while hidden: the dialog opens tall
    // enough for it, so choosing a pack never leaves the field cut below.
    for (QWidget* kept : {static_cast<QWidget*>(qtyLabel), static_cast<QWidget*>(qtyField)}) {
        QSizePolicy policy = kept->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        kept->setSizePolicy(policy);
    }
    qtyLabel->hide();
    qtyField->hide();
    // Hidden explicitly, so the picker does not appear along with its parent. load() shows it once
    // there are packs to offer.
    hide();
}

// Loads on first showing unless the owner has already called load(), as choosePack() does to be
// able to preselect a pack.
void PackPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loadedOnce) load();
    fitChips();
    // In the form dialog, Enter takes what is chosen with the number typed:
    // "Use" is the dialog's default button. The number of packs has the focus.
    if (auto* dialog = qobject_cast<DeskFormDialog*>(window())) dialog->saveButton()->setDefault(true);
    if (chosen) focusHowMany();
}

// Selects the old number too, so the first digit typed replaces it instead of being added to it.
void PackPicker::focusHowMany() {
    qtyField->setFocus(Qt::OtherFocusReason);
    qtyField->selectAll();
}

void PackPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitChips();
}

void PackPicker::fitChips() {
    // A chip wider than the whole row (a pack with a long name) shows its
    // text cut with an ellipsis, whole in its tooltip.
    // The row is as wide as the picker once it has been given its width.
    if (!testAttribute(Qt::WA_Resized)) return;
    const int room = contentsRect().width();
    if (room <= 0) return;
    for (QPushButton* chip : chips()) {
        // The whole text is kept in a property because the chip's own text may already be cut.
        // Cutting again from the whole text lets a chip regain its words when the picker widens.
        const QString full = chip->property("wholeText").toString();
        const QFontMetrics fm(chip->font());
        // What the button needs besides its text, such as padding and border. With 300 pixels of
        // room and 24 of these, the text may take 276. Measured against the text now on the chip,
        // since sizeHint() is based on that.
        const int chrome = std::max(0, chip->sizeHint().width() - fm.horizontalAdvance(chip->text()));
        const QString shown = fm.elidedText(full, Qt::ElideRight, std::max(0, room - chrome));
        if (shown != chip->text()) chip->setText(shown);
        chip->setToolTip(shown == full ? QString() : full);
    }
}

QList<QPushButton*> PackPicker::chips() const {
    QList<QPushButton*> out;
    // The cast holds because load() puts only QPushButtons into the group; another kind of button
    // added there would break it.
    for (QAbstractButton* b : group->buttons()) out << static_cast<QPushButton*>(b);
    return out;
}

void PackPicker::load() {
    // Set before anything else: show() at the end can run showEvent(), which would otherwise load
    // a second time.
    loadedOnce = true;
    const TlSession s = signedIn();
    packRows = productPacks(*s.db, product);
    for (QAbstractButton* b : group->buttons()) {
        group->removeButton(b);
        b->deleteLater();
    }
    // A product without packs leaves the picker hidden and without chips, not even the one for
    // single units.
    if (packRows.empty()) {
        hide();
        return;
    }
    const auto addChip = [&](const QString& text, int id) {
        auto* chip = new QPushButton(text, chipRow);
        chip->setCheckable(true);
        chip->setObjectName(QStringLiteral("packChip"));
        // Enter is the dialog's "Use", also on a chip: a chip is no default button.
        chip->setAutoDefault(false);
        // The chosen chip in the accent, as the kit's chips: Enter takes it.
        const DeskColors& c = deskColors();
        chip->setStyleSheet(QStringLiteral("QPushButton:checked { color: %1; background: %2; border: 1px solid %1; }")
                                .arg(css(c.accent), css(withAlpha(c.accent, 0.13))));
        chip->setProperty("wholeText", text);
        chipRow->layout()->addWidget(chip);
        group->addButton(chip, id);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            // Turns a chip id back into an index: id 0 is no pack, id 3 is packRows[2]. The ids
            // given out below must keep this offset of one.
            choose(id == 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(id - 1)));
            // A pack chosen by a click: the number of packs is typed next.
            if (chosen) focusHowMany();
        });
    };
    // Chip 0 is single units, chip i + 1 the i-th pack.
    addChip(tlCaption(this, TLT("Single units")), 0);
    for (size_t i = 0; i < packRows.size(); ++i) {
        const Json& p = packRows[i];
        addChip(textOf(p.value("name", Json())) + QStringLiteral(" (") + whole(asDouble(p.value("units", Json()))) +
                    QStringLiteral(") ") + kes(asDouble(p.value("sell_price", Json()))),
                static_cast<int>(i) + 1);
    }
    // Checked directly and not through choose(), so loading alone does not call onPicked.
    group->button(0)->setChecked(true);
    show();
}

// The one way a choice is made, for clicks and for owners alike: it keeps the checked chip, the
// number row and the reported result in step. An index past the last pack falls back to single
// units.
void PackPicker::choose(std::optional<size_t> index) {
    if (index && *index >= packRows.size()) index.reset();
    chosen = index;
    // setChecked() does not emit clicked, so this does not call choose() again. The group is
    // exclusive and unchecks the previous chip.
    if (QAbstractButton* b = group->button(index ? static_cast<int>(*index) + 1 : 0)) b->setChecked(true);
    qtyLabel->setVisible(chosen.has_value());
    qtyField->setVisible(chosen.has_value());
    if (chosen) {
        qtyLabel->setText(tlCaption(this, TLT("How many")) + QStringLiteral(": ") +
                          textOf(packRows[*chosen].value("name", Json())));
        qtyLabel->setToolTip(qtyLabel->text());
    }
    emitPicked();
}

// Reports two empty values for single units, otherwise the total in smallest units and the price
// of one. Two packs of 30 units selling at 150 each give 60 units at 5.
void PackPicker::emitPicked() {
    if (!onPicked) return;
    if (!chosen) {
        onPicked(std::nullopt, std::nullopt);
        return;
    }
    const Json& p = packRows[*chosen];
    // Text that gives no number counts as 0 packs. The pick is then reported with 0 units, which
    // choosePack() turns into no choice.
    const double n = tillNumber(qtyField->text()).value_or(0.0);
    const double u = asDouble(p.value("units", Json()));
    const double sell = asDouble(p.value("sell_price", Json()));
    // A pack recorded with no units would divide by zero, so its unit price is reported as 0.
    onPicked(n * u, u > 0 ? sell / u : 0.0);
}

// --- the dialogs ---

QString allergyWarningText(const QString& customerName, const QStringList& hits, const QString& productName,
                           const QString& generic) {
    // Three paragraphs, each a text of its own for the window to translate.
    return QStringList{tlFill(TLT("%1 has a recorded allergy: %2."), {customerName, hits.join(QStringLiteral(", "))}),
                       generic.isEmpty() ? tlFill(TLT("Medicine: %1"), {productName})
                                         : tlFill(TLT("Medicine: %1 (%2)"), {productName, generic}),
                       TLT("This check compares names only. The pharmacist must decide.")}
        .join(QStringLiteral("\n\n"));
}

bool TillDialogs::shown() const { return DeskDialogs::instance().shown(view); }

// Returns true only when the confirm button accepts the dialog; refusing gives false.
bool TillDialogs::confirmAllergy(const QString& customerName, const QStringList& hits, const QString& productName,
                                 const QString& generic) {
    DeskSheet dialog(view);
    dialog.setObjectName(QStringLiteral("allergyWarning"));
    dialog.setWindowTitle(tlTr(view, TLT("Allergy warning")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* head = new QLabel(QStringLiteral("\u26A0 ") + tlTr(view, TLT("Allergy warning")), &dialog);
    head->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 16px;").arg(css(hue::red)));
    layout->addWidget(head);
    // Splits at the same blank line that allergyWarningText() joins with, so that each paragraph
    // is translated on its own. The two separators must stay alike.
    QStringList paragraphs = allergyWarningText(customerName, hits, productName, generic).split(QStringLiteral("\n\n"));
    for (QString& paragraph : paragraphs) paragraph = tlCaption(view, paragraph);
    auto* text = new QLabel(paragraphs.join(QStringLiteral("\n\n")), &dialog);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout();
    auto* confirm = new QPushButton(tlTr(view, TLT("Pharmacist confirms")), &dialog);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setFlat(true);
    auto* refuse = new QPushButton(tlTr(view, TLT("Do not sell")), &dialog);
    refuse->setObjectName(QStringLiteral("refuse"));
    refuse->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(css(hue::red)));
    // Enter refuses the sale: only a deliberate click sells against the warning.
    dialog.setDefaultAction(refuse);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(refuse);
    layout->addLayout(buttons);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(refuse, &QPushButton::clicked, &dialog, &QDialog::reject);
    return DeskModal::exec(dialog) == QDialog::Accepted;
}

bool TillDialogs::confirmUnchecked(const QString& customerName, const QString& productName) {
    // An empty name is replaced by general words, so the question still reads as a sentence. Both
    // names are later filled in by one arg() call, which leaves a percent sign with a digit inside
    // a name untouched.
    const QString who = customerName.isEmpty() ? tlTr(view, TLT("this customer")) : customerName;
    const QString what = productName.isEmpty() ? tlTr(view, TLT("this medicine")) : productName;
    return deskConfirm(view, TLT("Allergy check failed"),
                       tlTr(view, TLT("The allergies of %1 could not be checked against %2. The pharmacist "
                                                 "must decide."))
                           .arg(who, what),
                       TLT("Pharmacist confirms"));
}

std::optional<double> TillDialogs::askPrice(const QString& title, const QString& hint) {
    return tlAskNumber(view, title, tlCaption(view, hint));
}

std::optional<PackChoice> TillDialogs::choosePack(const TillLine& line, const std::vector<Json>&) {
    auto* picker = new PackPicker(line.productId);
    std::optional<double> units, unitPrice;
    // Connected before choose() below, whose report already fills both variables: pressing Enter
    // at once gives one of the first pack. Each later click or keystroke overwrites them, so they
    // hold the latest state when the dialog closes.
    picker->onPicked = [&](std::optional<double> u, std::optional<double> p) {
        units = u;
        unitPrice = p;
    };
    DeskDialogOptions options;
    options.title = tlTr(view, TLT("Sell %1 as")).arg(line.name);
    options.width = 460;
    options.saveLabel = TLT("Use");
    // Loaded before the dialog opens, because the preselection needs the pack rows.
    picker->load();
    // The first pack is offered: the cashier types how many and presses
    // Enter, or chooses another pack or single units.
    if (!picker->packs().empty()) picker->choose(size_t{0});
    // The save action is empty because the result has already arrived through onPicked.
    const bool used = deskDialog(view, picker, [] {}, options);
    // Single units leave both values empty, and a count of 0 or unreadable text leaves 0 units;
    // either way the answer is no pack, the same as a cancel.
    if (!used || !units || !unitPrice || !(*units > 0)) return std::nullopt;
    return PackChoice{*units, *unitPrice};
}

std::optional<Json> TillDialogs::chooseAlternative(const QString& title, const QString& lead,
                                                   const std::vector<Json>& rows) {
    DeskSheet dialog(view);
    dialog.setObjectName(QStringLiteral("alternatives"));
    dialog.setWindowTitle(tlCaption(view, title));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tlCaption(view, lead), &dialog));
    std::optional<Json> chosen;
    for (const Json& r : rows) {
        auto* option = new QPushButton(&dialog);
        option->setObjectName(QStringLiteral("alternative"));
        option->setText(textOf(r.value("productName", Json())) + QStringLiteral("\n") +
                        textOf(r.value("generic", Json())) + QStringLiteral("    ") +
                        tlCaption(option, TLT("%1 in stock")).arg(qty(r.value("stock", Json()))));
        // The row is captured by value and goes back whole, with fields the button does not show.
        // The dialog and the result are captured by reference, which holds because both live until
        // the modal call has returned.
        QObject::connect(option, &QPushButton::clicked, &dialog, [&dialog, &chosen, r] {
            chosen = r;
            dialog.accept();
        });
        layout->addWidget(option);
        // Enter takes the focused alternative, else the first one listed.
        if (&r == &rows.front()) dialog.setDefaultAction(option);
    }
    // A dialog closed without picking gives none; with an empty list there is no button to pick,
    // so that is the only outcome.
    if (DeskModal::exec(dialog) != QDialog::Accepted) return std::nullopt;
    return chosen;
}

void TillDialogs::toast(const QString& text, bool red) { tlToast(view, text, red); }

} // namespace tillora
