/*
 * Lets a user compose two kinds of pharmacy label from typed fields and pick lists, and prints
 * them. In both screens input() gathers the widgets' current values into a plain struct, a layout
 * function turns that into a document, and printLabel() puts it on paper; the dosage screen also
 * redraws a preview through refresh() as the form changes. The form's widgets are made once and
 * keep what was typed, while buildPage() makes a new page around them when pageKey() no longer
 * equals builtFor. The constructors depend on an order: the form, the page around it, then the
 * fields.
 */
#include "pharmacy/label_screens.h"

#include "desk/state.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/pickers.h"
#include "desk/kit/ui.h"
#include "desk/kit/toggle_switch.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "desk/kit/column_page.h"
#include "pharmacy/tool_page.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

// A missing key falls back to a null value, and null or another non-string value gives an empty
// text. The type is tested first because get<std::string>() throws on anything else.
QString businessText(const char* key) {
    const Json v = DeskState::instance().business().value(key, Json());
    return v.is_string() ? qstr(v.get<std::string>()) : QString();
}

QComboBox* pickList(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setMinimumContentsLength(6);
    // The width hint comes from the six characters set above, not from the longest entry, so a
    // long frequency does not widen the form's panel.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// A line of the preview: wrapped on at most `lines` lines, then cut.
ElidedLabel* previewLine(const QString& text, const QFont& font, const QColor& colour, int lines = 3) {
    auto* l = new ElidedLabel(text, lines);
    l->setObjectName(QStringLiteral("previewLine"));
    l->setFont(font);
    setTextColor(l, colour);
    l->setWholeTextTip(true);
    return l;
}

} // namespace

// ---- Dosage Labels ----------------------------------------------------------

DosageLabelScreen::DosageLabelScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("dosageLabelScreen"));
    holder = setContentColumn();

    // The form scrolls inside its panel when the window is low; the scroll
    // area lives as long as the screen (what is typed survives a new page).
    formScroll = new QScrollArea(content());
    // The form follows the viewport's width. With the horizontal bar off, its rows have to shrink
    // with the window, since nothing could scroll sideways to them.
    formScroll->setWidgetResizable(true);
    formScroll->setFrameShape(QFrame::NoFrame);
    formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formScroll->viewport()->setAutoFillBackground(false);
    form = new QWidget();
    form->setAutoFillBackground(false);
    formScroll->setWidget(form);
    // The page first, then the form's widgets made in their place: a form
    // built elsewhere and then moved into a page has each of its widgets
    // styled again at every move (tens of milliseconds).
    buildPage();
    auto* lines = new QVBoxLayout(form);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    addDoseFields(lines);
    addWarningChips(lines);
    addLargePrintRow(lines);
    lines->addStretch(1); // spare height stays under the form
    // Opens the gate in refresh(). Until here, a starting text set on a field could call refresh()
    // while input() would still read widgets that are null.
    ready = true;
}

// Makes the medicine picker, the typed fields and the pick lists with their starting values.
// Together these read "Take 1 tablet three times a day after food for 5 days." as soon as the form
// opens.
void DosageLabelScreen::addDoseFields(QVBoxLayout* lines) {
    // A picked product goes through guard(), like the button actions wrapped in guarded(), so an
    // error on the way is dealt with there and not thrown into the picker.
    auto* picker = new MedicinePickerField([this](const Json& product) { guard([&] { choose(product); }); },
                                           TLT("Find a medicine"), form);
    picker->setObjectName(QStringLiteral("doseLabelMedicine"));
    lines->addWidget(picker);
    lines->addSpacing(10);
    auto changed = [this](const QString&) { refresh(); };
    FieldOptions text;
    text.onChanged = changed;
    // Copied after onChanged is set, so number fields refresh the preview just as text fields do.
    FieldOptions number = text;
    number.number = true;
    patient = new DeskField(TLT("Patient name"), text, form);
    patient->setObjectName(QStringLiteral("doseLabelPatient"));
    quantity = new DeskField(TLT("Quantity dispensed"), text, form);
    quantity->setObjectName(QStringLiteral("doseLabelQuantity"));
    lines->addWidget(fieldRow({patient, quantity}, form));

    dose = new DeskField(TLT("Dose"), number, form);
    dose->setObjectName(QStringLiteral("doseLabelDose"));
    dose->setText(QStringLiteral("1"));
    // The pick lists read in the program's language, and follow a change of
    // it; what they hold (and the label prints) is the vocabulary's key.
    unit = pickList("doseLabelUnit", form);
    for (const DoseUnit& u : doseUnits())
        tlAddChoice(unit, QString::fromUtf8(u.key), QString::fromUtf8(u.key), QString::fromUtf8(u.swOne));
    times = pickList("doseLabelTimes", form);
    for (const DoseFrequency& f : doseFrequencies())
        tlAddChoice(times, QString::fromUtf8(f.en), f.times, QString::fromUtf8(f.sw));
    // Looks the row up by its data, the times per day, and not by its position, so the start stays
    // at three a day if rows are added or moved in the table.
    times->setCurrentIndex(times->findData(3));
    // Two to a row: a frequency ("three times a day") or "English +
    // Kiswahili" shows whole in the narrow panel of the smallest window.
    lines->addWidget(fieldRow({dose, labelledField(TLT("Unit"), unit, form)}, form));
    // Kept in a variable because it shares a row with the food list, which does not exist yet.
    QWidget* often = labelledField(TLT("How often"), times, form);

    food = pickList("doseLabelFood", form);
    for (const DoseWord& f : doseFoods()) {
        // An entry whose key has no characters means no food advice. It needs a caption of its own
        // here, and doseInstruction() then leaves the food part out of the sentence.
        if (*f.key) tlAddChoice(food, QString::fromUtf8(f.en), QString::fromUtf8(f.key), QString::fromUtf8(f.sw));
        else tlAddChoice(food, TLT("No instruction"), QString::fromUtf8(f.key));
    }
    food->setCurrentIndex(food->findData(QStringLiteral("after")));
    days = new DeskField(TLT("Days (0 = ongoing)"), number, form);
    days->setObjectName(QStringLiteral("doseLabelDays"));
    days->setText(QStringLiteral("5"));
    language = pickList("doseLabelLanguage", form);
    tlAddChoice(language, TLT("English + Kiswahili"), QStringLiteral("both"));
    tlAddChoice(language, TLT("English"), QStringLiteral("en"));
    // Added without tlAddChoice(), so this name reads the same whichever language the program is
    // in.
    language->addItem(QStringLiteral("Kiswahili"), QStringLiteral("sw"));
    lines->addWidget(fieldRow({often, labelledField(TLT("Food"), food, form)}, form));
    lines->addWidget(fieldRow({days, labelledField(TLT("Language"), language, form)}, form));
    // Connected after the starting choices are set, so setting them does not run refresh() on a
    // half-made form.
    for (QComboBox* box : {unit, times, food, language})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
}

// Makes one checkable chip per row of doseWarnings(), in the table's order. A chip carries the
// warning's key, and that key, not the caption, is what setWarning() stores and the label looks
// up.
void DosageLabelScreen::addWarningChips(QVBoxLayout* lines) {
    // In the palette's text colour, so it follows a theme switch (the form
    // outlives the page around it).
    QLabel* warningsTitle = tlKept(plainLabel(QString(), form), TLT("Warnings"));
    warningsTitle->setObjectName(QStringLiteral("doseLabelWarningsTitle"));
    warningsTitle->setFont(deskFont(14, 600));
    lines->addWidget(warningsTitle);
    auto* chips = new QWidget(form);
    auto* grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 4, 0, 8);
    grid->setSpacing(8);
    int at = 0;
    for (const DoseWord& w : doseWarnings()) {
        auto* chip = new QPushButton(QString::fromUtf8(w.en), chips);
        chip->setObjectName(QStringLiteral("doseLabelWarning"));
        chip->setProperty("key", QString::fromUtf8(w.key));
        chip->setCheckable(true);
        // The list of selected keys decides the first state, so "children" starts checked. This
        // comes before the connect below; otherwise the initial check would already call
        // setWarning().
        chip->setChecked(warnings.contains(QString::fromUtf8(w.key)));
        chip->setCursor(Qt::PointingHandCursor);
        // Long warnings are cut to the chip with an ellipsis (whole in the
        // tooltip), never widen the panel.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        elideButtonText(chip);
        const QString key = QString::fromUtf8(w.key);
        connect(chip, &QPushButton::toggled, this, [this, key](bool on) { setWarning(key, on); });
        // Two chips to a row: the fifth one has at = 4 and lands in row 2, column 0.
        grid->addWidget(chip, at / 2, at % 2);
        ++at;
    }
    lines->addWidget(chips);
}

void DosageLabelScreen::addLargePrintRow(QVBoxLayout* lines) {
    auto* largeRow = new QHBoxLayout();
    auto* largeCaption =
        tlKept(new ElidedLabel(QString(), 2, form), TLT("Large print (A6 page) for elderly or low-vision patients"));
    largeCaption->setFont(deskFont(13.5));
    largeRow->addWidget(largeCaption, 1);
    large = new ToggleSwitch(form);
    large->setObjectName(QStringLiteral("doseLabelLarge"));
    // The gate lets each change through and serves here as the signal that one is coming. The
    // refresh is queued so that it runs after the gate has returned; called directly, input()
    // could still read the old isChecked().
    large->setGate([this](bool) {
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
        return true;
    });
    largeRow->addWidget(large, 0, Qt::AlignVCenter);
    lines->addLayout(largeRow);
}

// Reads the widgets afresh on each call and keeps no copy, so the preview and the print are built
// from the same values. Needs the whole form to exist.
DosageLabelInput DosageLabelScreen::input() const {
    DosageLabelInput in;
    in.pharmacy = DeskState::instance().pharmacyName();
    in.phone = businessText("phoneNumber");
    // With no product chosen the name stays empty. refresh() then shows a prompt in its place and
    // print() refuses.
    if (medicine) {
        const Json n = medicine->value("productName", Json());
        in.medicine = n.is_string() ? qstr(n.get<std::string>()) : QString();
    }
    in.quantity = quantity->text();
    in.patient = patient->text();
    in.dose = dose->text();
    // The pick lists give their data, not the caption shown, so the label does not depend on the
    // program's language.
    in.unit = unit->currentData().toString();
    // 0 is a real value here: it is the row "when needed".
    in.times = times->currentData().toInt();
    in.food = food->currentData().toString();
    in.days = days->text();
    in.language = language->currentData().toString();
    in.warnings = warnings;
    in.largePrint = large->isChecked();
    in.date = shownDate(Clock::now().date());
    const auto& session = DeskState::instance().session();
    // The name goes into the label's last line; with nobody signed in it is empty.
    in.user = session ? session->userName : QString();
    return in;
}

// Keeps the whole product record, from which input() takes the name. The refresh also enables the
// print button, which stays disabled until a product has been chosen.
void DosageLabelScreen::choose(const Json& product) {
    medicine = product;
    refresh();
}

// Removing the key first keeps it in the list at most once, so a repeated call does not print a
// warning twice. The list's order is the order on the preview and on the label: "children" and
// then "drowsy" selected print in that order.
void DosageLabelScreen::setWarning(const QString& key, bool on) {
    warnings.removeAll(key);
    if (on) warnings << key; // a chip selected again goes to the end
    refresh();
}

// Returns false without a message when no medicine is chosen; the button is disabled in that
// state, so this matters for direct calls. A UserError from printLabel() passes on to the caller,
// which for the button is guarded().
bool DosageLabelScreen::print() {
    if (!medicine) return false;
    return printLabel(this, dosageLabel(input()));
}

void DosageLabelScreen::render() {
    // The page takes the theme's colours when it is made: a new one only
    // after a theme or language change, else the preview follows the form.
    if (builtFor != pageKey()) buildPage();
    // Needed in both cases: a page just made has an empty preview and a print button whose state
    // is not yet set.
    refresh();
}

// Joins the theme's tick and the locale, for instance "4/sw", so a change of either one gives a
// different key and leads to a new page.
QString DosageLabelScreen::pageKey() {
    const DeskState& state = DeskState::instance();
    return QString::number(state.themeTick()) + QLatin1Char('/') + state.locale();
}

// Makes the panels, preview and print button anew and moves formScroll, with the form in it, into
// the new page. The pointers preview, printButton and page change at each call, so do not hold on
// to them elsewhere. The preview stays empty until refresh() runs.
void DosageLabelScreen::buildPage() {
    builtFor = pageKey();
    auto* body = new QWidget();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The form's panel takes the page's whole height from the top (its form
    // scrolls inside it when the window is low); the preview keeps its own
    // height at the top beside it.
    auto* left = new DeskPanel(formScroll, TLT("Instructions"), nullptr, QMargins(14, 14, 14, 14), true);
    row->addWidget(left, 1);
    // Qt hides a widget when it gets a new parent, so the scroll area has to be shown again after
    // the move.
    formScroll->show();

    auto* box = new QFrame();
    box->setObjectName(QStringLiteral("doseLabelPreview"));
    // The rule names the frame by its object name, so the border and the background do not spread
    // to the labels inside it.
    box->setStyleSheet(QStringLiteral("#doseLabelPreview { border: 1px solid %1; border-radius: 6px; background: %2; }")
                           .arg(css(deskColors().border), css(deskColors().surface)));
    preview = new QVBoxLayout(box);
    preview->setContentsMargins(14, 14, 14, 14);
    preview->setSpacing(6);
    auto* right = new DeskPanel(box, TLT("Preview"));
    right->setFixedWidth(380);
    row->addWidget(right, 0, Qt::AlignTop);

    printButton = new QPushButton(tlCaption(this, TLT("Print label")));
    printButton->setObjectName(QStringLiteral("doseLabelPrint"));
    printButton->setProperty("kind", "filled");
    printButton->setIcon(deskIcon(DeskIcon::printer, Qt::white, 18));
    connect(printButton, &QPushButton::clicked, this, guarded([this] { print(); }));
    auto* next = new DeskPage(TLT("Dosage Labels"), body,
                              TLT("Clear instructions in English, Kiswahili or both, with large print for elderly patients."),
                              {printButton});
    // The old page may go only after formScroll has moved into the new panel. A widget deletes its
    // children, so dropping the page earlier would take the form and what was typed with it.
    deskDropWidget(holder, page);
    page = next;
    holder->addWidget(page);
}

// Empties the preview and fills it again from input(). It is a sketch with font sizes of its own,
// not a picture from paintLabel(), so a change to the printed layout has to be repeated here by
// hand. The instructions come from the same functions as the printed ones.
void DosageLabelScreen::refresh() {
    if (!ready || !preview) return;
    const DeskColors& c = deskColors();
    deskClearLayout(preview);
    printButton->setEnabled(medicine.has_value());
    const DosageLabelInput in = input();
    const double big = in.largePrint ? 20 : 15;
    preview->addWidget(previewLine(in.pharmacy, deskFont(12, 700), c.ink));
    auto* rule = new QFrame();
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(c.border)));
    preview->addWidget(rule);
    preview->addWidget(
        previewLine(medicine ? in.medicine : tlCaption(this, TLT("Choose a medicine")), deskFont(big, 800), c.ink));
    if (!in.patient.trimmed().isEmpty())
        preview->addWidget(previewLine(QStringLiteral("For: ") + in.patient.trimmed(), deskFont(13), c.ink));
    // "both" passes this test and the next, which gives the English line and then the Kiswahili
    // one; "en" or "sw" passes one of them.
    if (in.language != QLatin1String("sw")) preview->addWidget(previewLine(dosageEnglish(in), deskFont(big, 700), c.ink));
    if (in.language != QLatin1String("en"))
        preview->addWidget(previewLine(dosageSwahili(in), deskFont(big, 700), hue::brandBlue));
    // A key that is not in the table gives a null pointer and is skipped.
    for (const QString& key : in.warnings)
        if (const DoseWord* w = doseWarning(key))
            preview->addWidget(previewLine(QStringLiteral("\u2022 ") + QString::fromUtf8(in.language == QLatin1String("sw") ? w->sw : w->en),
                                           deskFont(in.largePrint ? 15 : 12), c.muted));
}

// ---- Dispensing Label -------------------------------------------------------

DispensingLabelScreen::DispensingLabelScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("dispensingLabelScreen"));
    holder = setContentColumn();

    form = new QWidget(content());
    // The page first, then the form's widgets made in their place (see the
    // Dosage Labels).
    buildPage();
    auto* lines = new QVBoxLayout(form);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // Ties the form's minimum size to that of its layout, so the column around it cannot squeeze
    // the rows into each other.
    lines->setSizeConstraint(QLayout::SetMinimumSize);
    // Takes the member pointer by reference and sets it. The captions passed in are marked with
    // QT_TRID_NOOP, which leaves the text as it is and lets the translation tools find it.
    auto add = [&](DeskField*& f, const char* label, const char* name) {
        f = new DeskField(QString::fromUtf8(label), {}, form);
        f->setObjectName(QString::fromUtf8(name));
    };
    add(medicine, QT_TRID_NOOP("Medicine and strength"), "labelMedicine");
    lines->addWidget(medicine);
    add(quantity, QT_TRID_NOOP("Quantity"), "labelQuantity");
    lines->addWidget(quantity);
    add(patient, QT_TRID_NOOP("Patient name"), "labelPatient");
    auto* patientRow = new QHBoxLayout();
    patientRow->addWidget(patient, 1);
    QToolButton* pick = toolIconButton(QStringLiteral("labelChooseCustomer"), tlCaption(this, TLT("Choose customer")),
                                       DeskIcon::personSearch, hue::brandBlue, form);
    connect(pick, &QToolButton::clicked, this, guarded([this] { chooseCustomer(); }));
    patientRow->addWidget(pick, 0, Qt::AlignVCenter);
    lines->addLayout(patientRow);
    auto drop = [&](QComboBox*& box, const char* label, const char* name, const QStringList& options, const QString& start) {
        // Each option shown in the program's language; the label prints the
        // option itself.
        box = pickList(name, form);
        for (const QString& option : options) tlAddChoice(box, option, option);
        // findData() gives -1 when the start is not among the options; the list then opens on its
        // first option and is never left without a choice.
        box->setCurrentIndex(std::max(0, box->findData(start)));
        lines->addWidget(labelledField(QString::fromUtf8(label), box, form));
        lines->addSpacing(14);
    };
    drop(dose, QT_TRID_NOOP("Dose"), "labelDose",
         {QT_TRID_NOOP("1 tablet"), QT_TRID_NOOP("2 tablets"), QT_TRID_NOOP("1/2 tablet"), QT_TRID_NOOP("1 capsule"), QT_TRID_NOOP("2 capsules"), "5 ml", "10 ml", "2.5 ml", QT_TRID_NOOP("1 drop"), QT_TRID_NOOP("2 drops"),
          QT_TRID_NOOP("1 puff"), QT_TRID_NOOP("2 puffs"), QT_TRID_NOOP("Apply thinly")},
         TLT("1 tablet"));
    drop(frequency, QT_TRID_NOOP("How often"), "labelFrequency",
         {QT_TRID_NOOP("Once a day"), QT_TRID_NOOP("Twice a day"), QT_TRID_NOOP("3 times a day"), QT_TRID_NOOP("4 times a day"), QT_TRID_NOOP("Every 6 hours"), QT_TRID_NOOP("Every 8 hours"), QT_TRID_NOOP("At bedtime"),
          QT_TRID_NOOP("When needed")},
         TLT("3 times a day"));
    drop(advice, QT_TRID_NOOP("Advice"), "labelAdvice",
         {QT_TRID_NOOP("After food"), QT_TRID_NOOP("Before food"), QT_TRID_NOOP("With plenty of water"), QT_TRID_NOOP("Complete the dose"), QT_TRID_NOOP("Shake well"), QT_TRID_NOOP("Avoid alcohol"),
          QT_TRID_NOOP("May cause drowsiness"), QT_TRID_NOOP("External use only")},
         TLT("After food"));
    add(extra, QT_TRID_NOOP("Extra instruction (optional)"), "labelExtra");
    lines->addWidget(extra);
    auto* printIt = new TlButton(TLT("Print Label"), guarded([this] { print(); }), DeskIcon::printer, std::nullopt, form);
    printIt->setObjectName(QStringLiteral("labelPrint"));
    lines->addWidget(printIt);
}

// Passes the fields on as typed; dispensingLabel() trims them. The pick lists give the option
// stored as data, so the label stays the same when the program's language changes.
DispensingLabelInput DispensingLabelScreen::input() const {
    DispensingLabelInput in;
    in.pharmacy = businessText("companyName");
    in.phone = businessText("phoneNumber");
    in.medicine = medicine->text();
    in.quantity = quantity->text();
    in.patient = patient->text();
    in.dose = dose->currentData().toString();
    in.frequency = frequency->currentData().toString();
    in.advice = advice->currentData().toString();
    in.extra = extra->text();
    in.date = Clock::now().date().toString(QStringLiteral("dd/MM/yyyy"));
    return in;
}

// The medicine is the one field required, and spaces alone count as empty. The button stays
// enabled here, so unlike on the dosage screen the user is told what is lacking.
bool DispensingLabelScreen::print() {
    if (medicine->text().trimmed().isEmpty()) {
        tlToast(this, TLT("Enter the medicine name."), true);
        return false;
    }
    return printLabel(this, dispensingLabel(input()));
}

// Closing the picker without a choice keeps the name already typed. A choice copies the name as
// plain text, which can still be edited and keeps no link to the customer; a record without a text
// name clears the field.
void DispensingLabelScreen::chooseCustomer() {
    const TlSession session = signedIn();
    const std::optional<Json> picked = tlPickCustomer(this, session);
    if (!picked) return;
    const Json n = picked->value("name", Json());
    patient->setText(n.is_string() ? qstr(n.get<std::string>()) : QString());
}

void DispensingLabelScreen::render() {
    // Nothing is read: the page is made again only for a new theme or
    // language, never on the data tick.
    if (builtFor != pageKey()) buildPage();
}

QString DispensingLabelScreen::pageKey() {
    const DeskState& state = DeskState::instance();
    return QString::number(state.themeTick()) + QLatin1Char('/') + state.locale();
}

// Moves the form out of the old page and into a new column page. The fields are not touched, so
// their contents and connections stay as they are.
void DispensingLabelScreen::buildPage() {
    builtFor = pageKey();
    form->hide();
    // Parks the form under content() so that it no longer belongs to the old page when that one is
    // swapped out below; as its child it would be deleted along with it.
    form->setParent(content());
    TlColumnPage next = tlColumnPage(TLT("Dispensing Label"));
    next.column->addWidget(form);
    // Undoes the hide() above, since a change of parent does not make a widget visible again.
    form->show();
    // Spare height collects below the form and keeps it at the top.
    next.column->addStretch(1);
    deskSwapPage(holder, page, next.page);
}

} // namespace tillora
