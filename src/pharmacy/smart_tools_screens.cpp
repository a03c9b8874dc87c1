/*
 * Shows two tools as screens: a list of medicines checked for interactions, and a form that works
 * out a dose. Both keep their input for as long as the screen lives and move the input widgets
 * from an old page to its replacement, so a redraw does not lose what was typed. In the
 * interaction check, a change to the list leads to render(), which makes the chips and findings
 * again inside a page that is kept until the theme or language changes. In the dose calculator, a
 * changed field or chip leads to refresh(), which replaces only the result card.
 */
#include "pharmacy/smart_tools_screens.h"

#include "desk/state.h"
#include "desk/kit/chips.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/pickers.h"
#include "desk/kit/ui.h"
#include "desk/session/session.h"
#include "desk/kit/column_page.h"
#include "pharmacy/tool_page.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

// Takes the English text and translates it here, so callers pass it untranslated. Without a
// parent, the layout that receives the note gives it one.
QWidget* toolNote(const QString& text, QWidget* parent) {
    QLabel* note = plainLabel(tlCaption(parent, text), deskFont(12), deskColors().muted, parent);
    note->setWordWrap(true);
    note->setContentsMargins(0, 6, 0, 6);
    note->setObjectName(QStringLiteral("toolNote"));
    return note;
}

namespace {

// Translates its label itself, so callers pass the English text. The name becomes the object name
// by which the button can be found.
QPushButton* outlined(const QString& label, DeskIcon icon, const char* name, QWidget* parent) {
    auto* b = new QPushButton(tlCaption(parent, label), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(deskIcon(icon, deskColors().accent, 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

// Shows the text as given, unlike outlined(): callers translate it first, because many lines join
// figures or medicine names with translated words. The label has no parent until it is added to a
// layout.
QLabel* line(const QString& text, const QFont& font, const QColor& colour, const char* name) {
    QLabel* l = plainLabel(text, font, colour);
    l->setWordWrap(true);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

} // namespace

// ---- Interaction Check ------------------------------------------------------

InteractionCheckScreen::InteractionCheckScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("interactionCheckScreen"));
    holder = setContentColumn();
    // The name field lives as long as the screen (typing survives redraws).
    entry = new QWidget(content());
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    name = new QLineEdit(entry);
    name->setObjectName(QStringLiteral("interName"));
    name->setPlaceholderText(tlCaption(this, TLT("Type a medicine name")));
    name->setFrame(false);
    name->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // The Enter key and the plus button lead to the same method, so both treat the typed text
    // alike.
    connect(name, &QLineEdit::returnPressed, this, guarded([this] { addTyped(); }));
    row->addWidget(name, 1);
    QToolButton* plus = toolIconButton(QStringLiteral("interAdd"), TLT("Add"), DeskIcon::plus, hue::brandBlue, entry);
    connect(plus, &QToolButton::clicked, this, guarded([this] { addTyped(); }));
    row->addWidget(plus);
    // Stays hidden until buildPage() has placed it in a card; before that it would lie loose on
    // the content widget.
    entry->hide();
}

void InteractionCheckScreen::load() {
    // Only that someone is signed in (one row by the sign-in token); the
    // entries live with the screen.
    signedIn();
    readsNoData();
}

void InteractionCheckScreen::addTyped() {
    // Read before the field is cleared, as the text would otherwise be gone. The field is emptied
    // even when the text was blank and nothing is added.
    const QString typed = name->text();
    name->clear();
    add(typed);
}

void InteractionCheckScreen::add(const QString& medicine, const QString& generic) {
    // Redraws only when the list took the entry, so a blank name leaves the page as it is.
    if (addMedicineEntry(list, medicine, generic)) render();
}

void InteractionCheckScreen::remove(const QString& medicine) {
    removeMedicineEntry(list, medicine);
    render();
}

// The generic name goes into the matched text next to the product name, so a brand name can still
// meet a rule written with generic names.
void InteractionCheckScreen::fromStock() {
    const TlSession session = signedIn();
    const std::optional<Json> picked = tlPickMedicine(this, session, false);
    // No choice was made, so the list stays untouched.
    if (!picked) return;
    const Json n = picked->value("productName", Json());
    // A missing or non-text product name becomes an empty one, which add() ignores. Missing meta
    // gives an empty generic name and the entry is matched by its name alone.
    add(n.is_string() ? qstr(n.get<std::string>()) : QString(), genericNameOf(picked->value("meta", Json())));
}

void InteractionCheckScreen::fromCustomer() {
    const TlSession session = signedIn();
    const std::optional<Json> picked = tlPickCustomer(this, session);
    // A customer without an id has no row to read medicines from, so this ends like a cancelled
    // choice.
    if (!picked || !picked->contains("id") || (*picked)["id"].is_null()) return;
    addCustomer(asInt((*picked)["id"]));
}

// Adds to the medicines already listed and does not replace them, so a customer's medicines can be
// checked together with one just typed.
void InteractionCheckScreen::addCustomer(int64_t partyId) {
    const TlSession session = signedIn();
    const QStringList medicines = currentMedicines(*session.db, session.businessId, partyId);
    if (medicines.isEmpty()) {
        tlToast(this, TLT("This customer has no current medicines saved."));
        return;
    }
    // Goes to addMedicineEntry directly and not through add(), so that the page is drawn once at
    // the end and not once per medicine.
    for (const QString& m : medicines) addMedicineEntry(list, m);
    render();
}

// A value that differs as soon as the theme tick or the locale does, for example "4/en" becoming
// "5/en". render() compares it with builtFor to decide whether the page can be kept.
QString InteractionCheckScreen::pageKey() {
    const DeskState& state = DeskState::instance();
    return QString::number(state.themeTick()) + QLatin1Char('/') + state.locale();
}

// Makes the parts that stay the same between renders, and an empty results area for render() to
// fill. It must run before resultLines is used, which render() ensures by comparing the page key
// first.
void InteractionCheckScreen::buildPage() {
    builtFor = pageKey();
    entry->hide();
    // Taken out of the old page before the swap, because a Qt parent deletes its children and the
    // name field would go with the page.
    entry->setParent(content());
    // The empty page goes in place first and its parts are made in it: a
    // page built aside and then put in place has each of its widgets styled
    // again on the move.
    TlColumnPage next = tlColumnPage(TLT("Interaction Check"));
    deskSwapPage(holder, page, next.page);
    QVBoxLayout* column = next.column;
    column->addWidget(new TlCard(entry, {}, QMargins(14, 6, 6, 6)));
    // Needed because setParent() hides a widget, even one that was visible before.
    entry->show();

    auto* buttons = new QWidget();
    auto* pair = new QHBoxLayout(buttons);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(12);
    QPushButton* stock = outlined(TLT("From stock"), DeskIcon::medicine, "interFromStock", buttons);
    connect(stock, &QPushButton::clicked, this, guarded([this] { fromStock(); }));
    QPushButton* customer = outlined(TLT("From customer"), DeskIcon::person, "interFromCustomer", buttons);
    connect(customer, &QPushButton::clicked, this, guarded([this] { fromCustomer(); }));
    // Equal stretch gives both buttons half of the width, whatever the length of their translated
    // labels.
    pair->addWidget(stock, 1);
    pair->addWidget(customer, 1);
    column->addWidget(buttons);

    // Only the contents of this area are replaced by later renders; the name field, the buttons
    // and the note around it stay.
    results = new QWidget();
    results->setAutoFillBackground(false);
    resultLines = new QVBoxLayout(results);
    resultLines->setContentsMargins(0, 0, 0, 0);
    // The same spacing as the column, so the findings look like direct members of it.
    resultLines->setSpacing(column->spacing());
    column->addWidget(results);
    column->addWidget(toolNote(TLT("A short list of well-known interactions, kept on this computer. It is not "
                                              "complete. Use a current clinical reference and your professional judgement.")));
    // Takes up the spare height, so a short page stays at the top.
    column->addStretch(1);
}

// Can be called at any time: it starts from an emptied results area and draws the whole list
// again. One medicine shows its chip together with the hint to add more; from two on, the findings
// take the place of the hint.
void InteractionCheckScreen::render() {
    const DeskColors& c = deskColors();
    // The page (name field, buttons, note) is made once, and again only for
    // a new theme or language; each render makes the chips and findings.
    if (builtFor != pageKey()) buildPage();
    // Later: this may run inside a click on a chip's button.
    deskClearLayout(resultLines);
    QVBoxLayout* column = resultLines;

    if (!list.empty()) {
        // The chips, three to a row, each name cut to its width.
        auto* chips = new QWidget(results);
        auto* grid = new QGridLayout(chips);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        int at = 0;
        for (const auto& [entered, text] : list) {
            auto* chip = new QFrame(chips);
            chip->setObjectName(QStringLiteral("interChip"));
            // Carries the full name, since the label may show it shortened.
            chip->setProperty("medicine", entered);
            // The selector names the chip itself, so the background is not inherited by the label
            // and the button inside it.
            chip->setStyleSheet(QStringLiteral("#interChip { background: %1; border-radius: 16px; }")
                                    .arg(css(withAlpha(hue::brandBlue, 0.13))));
            auto* inside = new QHBoxLayout(chip);
            inside->setContentsMargins(12, 4, 4, 4);
            auto* label = new ElidedLabel(entered, 1, chip);
            label->setFont(deskFont(13, 500));
            setTextColor(label, c.ink);
            inside->addWidget(label, 1);
            QToolButton* cross = toolIconButton(QStringLiteral("interChipRemove"), tlCaption(this, TLT("Remove")),
                                                DeskIcon::close, c.muted, chip);
            cross->setIconSize(QSize(16, 16));
            // A copy for the click handler, which runs long after this loop. The name in the list
            // is erased by that very click, so a reference to it would not last.
            const QString key = entered;
            connect(cross, &QToolButton::clicked, this, guarded([this, key] { remove(key); }));
            inside->addWidget(cross);
            // Fills row by row: the fifth chip has at = 4 and goes to row 1, column 1.
            grid->addWidget(chip, at / 3, at % 3);
            ++at;
        }
        // All three columns get a share even when they are empty, so a single chip takes a third
        // of the width and not all of it.
        for (int col = 0; col < 3; ++col) grid->setColumnStretch(col, 1);
        column->addWidget(chips);
    }

    if (list.size() < 2) {
        auto* empty = new TlEmpty(DeskIcon::medicine, TLT("Add two or more medicines"),
                                  tlCaption(this, TLT("Add from stock, type a name, or load a customer's current medicines.")));
        empty->setObjectName(QStringLiteral("interEmpty"));
        column->addWidget(empty);
    } else {
        // Computed anew on each render and not stored. The alerts need to last only until their
        // cards are made, as the labels keep their own text.
        const std::vector<DrugAlert> alerts = checkInteractions(list);
        if (alerts.empty()) {
            QLabel* none = line(tlCaption(this, TLT("No interaction found on this short list. That does not mean "
                                                               "the combination is safe.")),
                                deskFont(13.5), c.ink, "interNoneText");
            auto* card = new TlCard(none);
            card->setObjectName(QStringLiteral("interNone"));
            column->addWidget(card);
        }
        for (const DrugAlert& a : alerts) {
            auto* inside = new QWidget();
            auto* lines = new QVBoxLayout(inside);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(4);
            // Compared in English, before translation. Only moderate alerts are amber; major and
            // contraindicated ones are both red and differ by their word.
            const QColor tone = a.rule->severity == QLatin1String("Moderate") ? hue::amber : hue::red;
            lines->addWidget(line(tlCaption(this, a.rule->severity), deskFont(13, 700), tone, "interSeverity"));
            // The name that met group A comes first, whatever the order of entry: ibuprofen
            // entered before warfarin still reads "warfarin  +  ibuprofen".
            lines->addWidget(line(a.nameA + QStringLiteral("  +  ") + a.nameB, deskFont(14.5, 600), c.ink, "interPair"));
            lines->addWidget(line(tlCaption(this, a.rule->effect), deskFont(13.5), c.ink, "interEffect"));
            lines->addWidget(line(tlCaption(this, a.rule->advice), deskFont(13), c.muted, "interAdvice"));
            auto* card = new TlCard(inside);
            card->setObjectName(QStringLiteral("interAlert"));
            column->addWidget(card);
        }
    }
}

// ---- Dose Calculator --------------------------------------------------------

DoseCalculatorScreen::DoseCalculatorScreen(QWidget* parent) : DeskScreen(parent) {
    // Makes the whole form once. render() only moves it into a new page, so the fields and chips
    // keep their state.
    setObjectName(QStringLiteral("doseCalculatorScreen"));
    holder = setContentColumn();

    // The form lives as long as the screen; every change recomputes at once.
    inputs = new QWidget(content());
    auto* lines = new QVBoxLayout(inputs);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    // Never squeezed below what the fields need: the page scrolls instead.
    lines->setSizeConstraint(QLayout::SetMinimumSize);
    // One set of options shared by the fields: each takes a number and calls refresh() when it
    // changes, so there is no button to calculate.
    FieldOptions number;
    number.number = true;
    number.onChanged = [this](const QString&) { refresh(); };
    // Sets the member passed by reference but does not place the field; the caller adds it to the
    // layout, and those calls give the order on the page.
    auto make = [&](DeskField*& f, const char* label, const char* objectName, const QString& start = {}) {
        f = new DeskField(QString::fromUtf8(label), number, inputs);
        f->setObjectName(QString::fromUtf8(objectName));
        f->setText(start);
    };
    auto hint = [&](const char* text) {
        QLabel* h = plainLabel(tlCaption(this, QString::fromUtf8(text)), deskFont(12), deskColors().muted, inputs);
        h->setContentsMargins(0, 0, 0, 8);
        lines->addWidget(h);
    };
    lines->addWidget(toolNote(TLT("This only does the arithmetic. Take the dose and maximum from a current "
                                             "clinical reference and check the answer yourself."),
                              inputs));
    make(weight, QT_TRID_NOOP("Weight (kg)"), "doseWeight");
    lines->addWidget(weight);
    const QString perDose = tlCaption(this, TLT("mg/kg per dose"));
    const QString perDayText = tlCaption(this, TLT("mg/kg per day"));
    // The chips report the chosen caption, so it is compared with the same translated text they
    // were made from, captured here by value.
    basis = new DeskChips({perDose, perDayText}, perDose, [this, perDayText](const QString& chosen) {
        perDay = chosen == perDayText;
        refresh();
    }, inputs);
    basis->setObjectName(QStringLiteral("doseBasis"));
    // Keeps the row of chips at its natural height when the form is laid out in little space.
    basis->setMinimumHeight(basis->sizeHint().height());
    lines->addWidget(basis);
    lines->addSpacing(8);
    make(mgPerKg, QT_TRID_NOOP("Dose (mg/kg)"), "doseMgPerKg");
    lines->addWidget(mgPerKg);
    make(dosesPerDay, QT_TRID_NOOP("Doses per day"), "dosePerDay", QStringLiteral("3"));
    lines->addWidget(dosesPerDay);
    make(maxDose, QT_TRID_NOOP("Maximum single dose (mg)"), "doseMax");
    lines->addWidget(maxDose);
    hint(QT_TRID_NOOP("Optional, but recommended"));
    const QString liquid = tlCaption(this, TLT("Liquid"));
    const QString tabs = tlCaption(this, TLT("Tablets"));
    // The callback uses strength and ml, which are made further down, so it must not run before
    // the constructor has reached them.
    kind = new DeskChips({liquid, tabs}, liquid, [this, tabs](const QString& chosen) {
        tablets = chosen == tabs;
        // Hiding the field keeps its text, so going back to liquid brings the old volume back. For
        // tablets doseOfForm() ignores it and uses 1.
        ml->setVisible(!tablets);
        // Finds the caption inside the field by its object name, and leaves it unchanged if there
        // is no such label.
        if (auto* caption = strength->findChild<QLabel*>(QStringLiteral("fieldLabel")))
            caption->setText(tlCaption(this, tablets ? TLT("Strength per tablet (mg)") : TLT("Strength (mg)")));
        refresh();
    }, inputs);
    kind->setObjectName(QStringLiteral("doseForm"));
    kind->setMinimumHeight(kind->sizeHint().height());
    lines->addWidget(kind);
    lines->addSpacing(8);
    make(strength, QT_TRID_NOOP("Strength (mg)"), "doseStrength");
    lines->addWidget(strength);
    make(ml, QT_TRID_NOOP("In how many mL"), "doseMl", QStringLiteral("5"));
    lines->addWidget(ml);
    make(days, QT_TRID_NOOP("Days of treatment"), "doseDays");
    lines->addWidget(days);
    hint(QT_TRID_NOOP("Optional"));
    // The result card stands under the form, in the same column.
    resultHolder = new QVBoxLayout();
    resultHolder->setContentsMargins(0, 8, 0, 0);
    lines->addLayout(resultHolder);
    // Hidden until render() has given it a place in a page.
    inputs->hide();
}

// Copies the texts as typed, without judging them; doseOfForm() does the reading. The two flags
// come from the members that the chip callbacks set.
DoseForm DoseCalculatorScreen::form() const {
    DoseForm f;
    f.weight = weight->text();
    f.mgPerKg = mgPerKg->text();
    f.dosesPerDay = dosesPerDay->text();
    f.maxDose = maxDose->text();
    f.strength = strength->text();
    f.ml = ml->text();
    f.days = days->text();
    f.perDay = perDay;
    f.tablets = tablets;
    return f;
}

void DoseCalculatorScreen::render() {
    inputs->hide();
    // Moved out first, so that the form is not deleted together with the page it stood in. As
    // setParent() hides it, it is shown again once it is in the new column.
    inputs->setParent(content());
    TlColumnPage next = tlColumnPage(TLT("Dose Calculator"));
    next.column->addWidget(inputs);
    inputs->show();
    next.column->addStretch(1);
    deskSwapPage(holder, page, next.page);
    // The result card is made again here, so that it takes the current theme colours.
    refresh();
}

void DoseCalculatorScreen::refresh() {
    // The fields receive their starting text in the constructor, before this layout exists. A
    // change reported then has nowhere to show a result, and some fields may not be made yet.
    if (!resultHolder) return;
    // Cleared before the result is known: if a needed field such as the weight is emptied, the old
    // dose disappears and does not stay beside input it no longer fits.
    deskClearLayout(resultHolder);
    const std::optional<DoseResult> r = result();
    if (!r) return;
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    // Only the shown figure is rounded: 200 mg in 3 doses reads "66.67 mg", while the daily line
    // still comes from the unrounded dose and reads "200 mg".
    lines->addWidget(line(toolFigure(r->mgPerDose) + QStringLiteral(" mg ") + tlCaption(this, TLT("per dose")),
                          deskFont(24, 700), hue::brandBlue, "doseMgLine"));
    if (r->capped)
        lines->addWidget(line(tlCaption(this, TLT("Limited to the maximum single dose you entered.")), deskFont(13),
                              hue::red, "doseCapped"));
    lines->addWidget(line(toolFigure(r->mgPerDay) + QStringLiteral(" mg ") + tlCaption(this, TLT("per day")),
                          deskFont(15, 600), c.ink, "doseDayLine"));
    // The same number means millilitres or tablets depending on the chosen chip, so the unit is
    // picked here for both lines below.
    const QString unit = tlCaption(this, tablets ? QStringLiteral("tablets") : QStringLiteral("mL"));
    if (r->amountPerDose)
        lines->addWidget(line(toolFigure(*r->amountPerDose) + QLatin1Char(' ') + unit + QLatin1Char(' ') +
                                  tlCaption(this, TLT("per dose")),
                              deskFont(15, 600), c.ink, "doseAmountLine"));
    // Appears only with a usable strength and at least one day, because the course amount is
    // worked out from the amount per dose.
    if (r->courseAmount)
        lines->addWidget(line(toolFigure(*r->courseAmount) + QLatin1Char(' ') + unit + QLatin1Char(' ') +
                                  tlCaption(this, TLT("for the whole course")),
                              deskFont(14), c.ink, "doseCourseLine"));
    auto* card = new TlCard(inside);
    card->setObjectName(QStringLiteral("doseResult"));
    resultHolder->addWidget(card);
}

} // namespace tillora
