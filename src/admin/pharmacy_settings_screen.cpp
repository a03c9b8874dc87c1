/*
 * Builds the settings page where pharmacy details, printing, payment methods and VAT rates are
 * changed. The two forms are made once in the constructor and kept; load() fills them on its first
 * run only, then reads the payment methods and taxes on a worker at every run. render() either
 * swaps just the two list panels or builds a new page and moves the kept forms into it. The print
 * controls write into the shared working copy "edited", which reaches the store only through
 * savePrint(). Changes to methods and rates go straight to the store's routes, followed by a
 * touch() that has the lists read again.
 */
#include "admin/pharmacy_settings_screen.h"

#include "admin/store_reads.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/toggle_switch.h"
#include "desk/printing/sale_print.h"
#include "desk/selling/day_close.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tillora {

namespace {

const QMargins kPad(14, 14, 14, 14);
const QString kAskEachTime = TLT("Ask each time (Windows print dialog)");
// Index for index the stored values behind the paper labels in buildPrintForm(): 0 is the 80 mm
// roll, 1 the 58 mm roll, 2 the A4 page. Reordering one list without the other would store the
// wrong paper.
const QStringList kPaperValues = {QStringLiteral("80"), QStringLiteral("58"), QStringLiteral("A4")};

// Reads a row's status whatever JSON type it arrives in. A row with no status key counts as on,
// while an explicit null counts as off. Numbers are on unless 0, and strings are on unless they
// are exactly "0" or "false", so "1" is on and so is an empty string.
bool statusOn(const Json& row) {
    const Json v = row.value("status", Json(true));
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return v.get<std::string>() != "0" && v.get<std::string>() != "false";
    return !v.is_null();
}

// Copies the rows out of an answer's "data" array. An answer that is not an object, has no "data"
// or holds something else there gives an empty list instead of an error, so the page then shows no
// rows.
std::vector<Json> dataOf(const Json& answer) {
    std::vector<Json> rows;
    const Json data = answer.is_object() ? answer.value("data", Json::array()) : Json::array();
    if (data.is_array())
        for (const Json& row : data) rows.push_back(row);
    return rows;
}

// The icon colour is fixed here, when the button is made: white on a filled button, the theme's
// ink otherwise. The "kind" property marks the filled look.
QPushButton* button(const QString& label, DeskIcon icon, bool filled, const char* objectName, QWidget* parent) {
    auto* b = new QPushButton(deskIcon(icon, filled ? QColor(Qt::white) : deskColors().ink, 18), label, parent);
    b->setObjectName(QLatin1String(objectName));
    if (filled) b->setProperty("kind", "filled");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A switch row: the title at the left, the switch at the right. A title of
// the page's own (not a name from the data) is kept.
QHBoxLayout* switchLine(const QString& title, ToggleSwitch* toggle, QWidget* parent, bool ours = false) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    QLabel* caption = plainLabel(title, deskFont(14, 600), deskColors().ink, parent);
    caption->setWordWrap(true);
    row->addWidget(caption, 1);
    // The forms outlive the page's renders: a title of their own follows the
    // desk's language (the kit keeps its English).
    deskSetAccessibleName(toggle, title);
    if (ours) {
        tlKeepCaption(caption, title);
        tlKeepCaption(toggle, title);
    }
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Gives the widget a QVBoxLayout and returns the same widget. Callers cast layout() back to
// QVBoxLayout without a check, so the layout type here must not change.
QWidget* column(QWidget* inside) {
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    return inside;
}

} // namespace

// Turns the typed VAT rate into a number or throws, so a caller never goes on with a bad rate.
// Spaces at the ends are dropped first: " 16 " is read as "16". Text that gives no number and
// numbers outside the Percent limits get the same message.
double vatRateOf(const QString& typed) {
    const auto rate = deskNumber(typed.trimmed());
    // The test for a missing number has to come first, as the limit check reads the value.
    if (!rate || outsideLimits(NumberKind::Percent, *rate))
        throw FormatError(TLT("Enter a rate from 0 to 100."));
    return *rate;
}

// The screen takes over the function that makes the profile page; it may be empty, and
// buildDetailsForm() then disables its button. The forms must exist before the first load(), which
// writes into their fields without checking for them.
PharmacySettingsScreen::PharmacySettingsScreen(std::function<QWidget*()> profilePage, QWidget* parent)
    : DeskScreen(parent), profile(std::move(profilePage)) {
    setObjectName(QStringLiteral("pharmacySettingsScreen"));
    holder = setContentColumn();
    buildForms();
}

void PharmacySettingsScreen::buildForms() {
    buildDetailsForm();
    buildPrintForm();
}

// Makes the details form as a child of the screen; render() later moves it into a panel. The
// fields start empty and are filled by load(). Captions go through tlKept because this form is not
// rebuilt when the language changes.
void PharmacySettingsScreen::buildDetailsForm() {
    detailsForm = column(new QWidget(this));
    auto* details = static_cast<QVBoxLayout*>(detailsForm->layout());
    nameField = field(TLT("Pharmacy name"), {}, detailsForm);
    nameField->setObjectName(QStringLiteral("settingsName"));
    phoneField = field(TLT("Phone"), {}, detailsForm);
    phoneField->setObjectName(QStringLiteral("settingsPhone"));
    locationField = field(TLT("Location"), {}, detailsForm);
    locationField->setObjectName(QStringLiteral("settingsLocation"));
    details->addWidget(nameField);
    details->addWidget(fieldRow({phoneField, locationField}, detailsForm));
    auto* detailButtons = new QHBoxLayout();
    detailButtons->setSpacing(10);
    QPushButton* saveDetailsButton = tlKept(button(TLT("Save details"), DeskIcon::check, true,
                                                 "settingsSaveDetails", detailsForm),
                                          TLT("Save details"));
    connect(saveDetailsButton, &QPushButton::clicked, this, guarded([this] { saveDetails(); }));
    detailButtons->addWidget(saveDetailsButton);
    QPushButton* profileButton = tlKept(button(TLT("KRA PIN, PPB licence, pharmacist"), DeskIcon::badge, false,
                                             "settingsProfile", detailsForm),
                                      TLT("KRA PIN, PPB licence, pharmacist"));
    // Without a profile function the button stays visible but disabled, with a tooltip giving the
    // reason.
    profileButton->setEnabled(static_cast<bool>(profile));
    if (!profile) profileButton->setToolTip(tlCaption(profileButton, kNotInThisVersion));
    connect(profileButton, &QPushButton::clicked, this, guarded([this] {
                // Calling an empty std::function throws, so the handler checks again and does not
                // rely on the button being disabled. The function is called at each click, so
                // every opening asks it for a page.
                if (profile)
                    DeskNav::instance().openPage(QStringLiteral("KRA & PPB details"), DeskIcon::badge, profile(),
                                                 QStringLiteral("settings"));
            }));
    detailButtons->addWidget(profileButton, 1, Qt::AlignLeft);
    details->addLayout(detailButtons);
    addDeskChoices(details);
    details->addStretch(1);
}

// Adds the two choices that take effect as soon as they are picked. "Save details" has no part in
// them, and saveDetails() does not send them.
void PharmacySettingsScreen::addDeskChoices(QVBoxLayout* details) {
    QLabel* languageCaption = tlKept(plainLabel(TLT("Language for pharmacy tools"), detailsForm),
                                   TLT("Language for pharmacy tools"));
    languageCaption->setFont(deskFont(12.5));
    // Hint labels are collected so that render() can give them the current theme's muted colour; a
    // label left out of the list would keep the colour it was made with.
    hints << languageCaption;
    details->addWidget(languageCaption);
    // Segment 1 stands for "sw" and segment 0 for "en". A computer locale other than "sw" shows as
    // English.
    language = new DeskSegmented({TLT("English"), QStringLiteral("Kiswahili")},
                                 DeskState::instance().computerLocale() == QLatin1String("sw") ? 1 : 0,
                                 [this](int i) {
                                     DeskState::instance().setLocale(i == 1 ? QStringLiteral("sw") : QStringLiteral("en"));
                                     // The locale is set first so that the render picks up the new
                                     // language. This direct call finds listsOnly already reset,
                                     // so it builds the whole page again, list panels included.
                                     // While the screen is not in the shown state nothing is drawn
                                     // here.
                                     if (status() == Status::shown) render();
                                 },
                                 detailsForm);
    language->setObjectName(QStringLiteral("settingsLanguage"));
    details->addWidget(language, 0, Qt::AlignLeft);
    QLabel* afterZCaption = tlKept(plainLabel(TLT("After the Z report"), detailsForm),
                                   TLT("After the Z report"));
    afterZCaption->setFont(deskFont(12.5));
    hints << afterZCaption;
    details->addWidget(afterZCaption);
    // Saved at once, like the language: the till reads it at its next sale.
    afterZ = new DeskSegmented({TLT("Start the next day"), TLT("Reopen the day")}, 0,
                               [this](int i) {
                                   // guarded() returns a callable, which is run on the spot with
                                   // the trailing parentheses. The segment starts at 0 and shows
                                   // the stored choice once load() has set it.
                                   guarded([i] {
                                       setAfterZReport(i == 1 ? AfterZReport::reopen : AfterZReport::nextDay);
                                   })();
                               },
                               detailsForm);
    afterZ->setObjectName(QStringLiteral("settingsAfterZ"));
    details->addWidget(afterZ, 0, Qt::AlignLeft);
}

// Makes the printing form. Paper, printer and the two switches change "edited" as they are moved,
// and nothing is stored until savePrint(). The thank-you text is the exception: it stays in its
// field and is read only at saving.
void PharmacySettingsScreen::buildPrintForm() {
    printForm = column(new QWidget(this));
    auto* print = static_cast<QVBoxLayout*>(printForm->layout());
    const QStringList papers = {TLT("80 mm roll"), TLT("58 mm roll"), TLT("A4 page")};
    // The segment's index picks the stored value, so 1 gives "58". An index outside the list falls
    // back to "80".
    paper = new DeskSegmented(papers, 0, [this](int i) { edited.size = kPaperValues.value(i, kPaperValues[0]); },
                              printForm);
    paper->setObjectName(QStringLiteral("settingsPaper"));
    print->addWidget(labelledField(TLT("Paper"), paper, printForm));
    printer = new QComboBox(printForm);
    printer->setObjectName(QStringLiteral("settingsPrinter"));
    printer->addItem(kAskEachTime, QString());
    // The activated signal comes only from a choice made by the user. fillPrinters() can therefore
    // set the current row from code without this handler changing "edited".
    connect(printer, &QComboBox::activated, this, [this](int i) {
        const QString url = printer->itemData(i).toString();
        // The first row carries an empty url and means no fixed printer, so url and name are
        // cleared together.
        if (url.isEmpty()) {
            edited.printerUrl.reset();
            edited.printerName.reset();
            return;
        }
        edited.printerUrl = url;
        // The name is taken from the list and not from the row's text, which may carry the
        // "(default)" suffix. A url that is not in the list, like that of the saved printer shown
        // before the list lands, leaves the name as it was.
        for (const DeskPrinter& p : printerList)
            if (p.url == url) {
                edited.printerName = p.name;
                break;
            }
    });
    print->addWidget(labelledField(TLT("Receipt printer"), printer, printForm));
    autoPrint = new ToggleSwitch(printForm);
    autoPrint->setObjectName(QStringLiteral("settingsAutoPrint"));
    connect(autoPrint, &ToggleSwitch::toggled, this, [this](bool on) { edited.autoPrint = on; });
    print->addLayout(
        switchLine(TLT("Print the receipt automatically after every sale"), autoPrint, printForm, true));
    logoText = new ToggleSwitch(printForm);
    logoText->setObjectName(QStringLiteral("settingsLogoText"));
    connect(logoText, &ToggleSwitch::toggled, this, [this](bool on) { edited.showLogoText = on; });
    print->addLayout(switchLine(TLT("Show \"Tillora \u00b7 Powered by Quorvel\" at the bottom"), logoText,
                                printForm, true));
    thanksField = field(TLT("Thank-you message on receipts"), {}, printForm);
    thanksField->setObjectName(QStringLiteral("settingsThanks"));
    print->addWidget(thanksField);
    addPrintButtons(print);
    print->addStretch(1);
}

void PharmacySettingsScreen::addPrintButtons(QVBoxLayout* print) {
    auto* printButtons = new QHBoxLayout();
    printButtons->setSpacing(10);
    QPushButton* savePrintButton = tlKept(button(TLT("Save printing"), DeskIcon::check, true,
                                               "settingsSavePrint", printForm),
                                        TLT("Save printing"));
    connect(savePrintButton, &QPushButton::clicked, this, guarded([this] { savePrint(); }));
    printButtons->addWidget(savePrintButton);
    QPushButton* testButton = tlKept(button(TLT("Test with last sale"), DeskIcon::printer, false,
                                          "settingsTestPrint", printForm),
                                   TLT("Test with last sale"));
    connect(testButton, &QPushButton::clicked, this, guarded([this] { testPrint(); }));
    printButtons->addWidget(testButton, 1, Qt::AlignLeft);
    print->addLayout(printButtons);
    const QString driverText = TLT("Thermal printers work once Windows has their driver installed "
                                              "(USB, network or Bluetooth paired in Windows Settings).");
    QLabel* driverHint = tlKept(plainLabel(driverText, printForm), driverText);
    driverHint->setWordWrap(true);
    driverHint->setFont(deskFont(12.5));
    hints << driverHint;
    print->addWidget(driverHint);
}

// Fills the forms at the first run and starts the read of the two lists at every run. Later runs
// leave the forms alone, otherwise a reread would wipe what is being typed.
void PharmacySettingsScreen::load() {
    const TlSession* session = &signedIn();
    if (first) {
        const Json& business = DeskState::instance().business();
        nameField->setText(textOf(business, "companyName"));
        phoneField->setText(textOf(business, "phoneNumber"));
        locationField->setText(textOf(business, "address"));
        // The working copy starts as what is stored for this business. It must be loaded before
        // fillPrinters() and the controls below, which all read it.
        edited = PrintSettings::load(*session->db, session->businessId);
        thanksField->setText(edited.footer);
        // Long names and addresses show from their start.
        for (DeskField* f : {nameField, phoneField, locationField, thanksField})
            if (f->lineEdit()) f->lineEdit()->setCursorPosition(0);
        // The printers are listed once, on a worker (asking the system may
        // take seconds): until they land the saved one shows as chosen. One
        // installed later shows when the page is opened again.
        fillPrinters();
        // Set before the request so that the callback, whenever it comes, is the one to clear it.
        listing = true;
        deskListPrinters(this, [this](std::vector<DeskPrinter> listed) {
            listing = false;
            printersLanded = true;
            printerList = std::move(listed);
            fillPrinters();
        });
        // A size that is not among the known values gives index -1, which is raised to 0 and shows
        // as the 80 mm roll.
        paper->setCurrent(std::max<qsizetype>(0, kPaperValues.indexOf(PrintSettings::effectiveSize(edited.size))));
        autoPrint->setChecked(edited.autoPrint);
        logoText->setChecked(edited.showLogoText);
        afterZ->setCurrent(afterZReport() == AfterZReport::reopen ? 1 : 0);
    }
    // Reached only when the block above ran through. If something in it throws, the next load()
    // fills the forms again.
    first = false;
    // The two lists through the store's routes, on a worker.
    const Headers headers = Api::headers();
    // The headers are taken before the worker starts and handed over as a copy. The first function
    // works only with the database it is given and touches no member; the second one puts the
    // result into the screen.
    loadOnWorker<std::pair<std::vector<Json>, std::vector<Json>>>(
        [headers](Db& db) {
            // The order in the pair matters: payment methods come first and taxes second, and the
            // code that takes the result relies on it.
            return std::make_pair(dataOf(storeGetOn(db, QStringLiteral("payment-types"), headers)),
                                  dataOf(storeGetOn(db, QStringLiteral("taxes"), headers)));
        },
        [this](std::pair<std::vector<Json>, std::vector<Json>> read) {
            // A reread of a page already built (a write anywhere raises the
            // data tick) changes only the two lists, and only when they differ.
            listsOnly = page != nullptr;
            // The comparison has to come before the moves, which overwrite the old lists. Rows
            // that only changed their order also count as a change.
            listsChanged = read.first != methods || read.second != rates;
            methods = std::move(read.first);
            rates = std::move(read.second);
        });
}

// Rebuilds the printer box and selects the printer held in "edited". It runs once before the
// system's list is there and once after. A choice made in between survives, because it lives in
// "edited" and not in the box.
void PharmacySettingsScreen::fillPrinters() {
    // Filled again when the list lands; "Ask each time" stays first.
    while (printer->count() > 1) printer->removeItem(1);
    for (const DeskPrinter& p : printerList) printer->addItem(p.name, p.url);
    showPrinters();
    // Until the list lands, the saved printer gets a row of its own, named by its url if no name
    // was stored. Without that row the search below would find nothing and the saved printer would
    // be cleared while the list is still on its way.
    if (!printersLanded && edited.printerUrl && !edited.printerUrl->isEmpty())
        printer->addItem(edited.printerName && !edited.printerName->isEmpty() ? *edited.printerName : *edited.printerUrl,
                         *edited.printerUrl);
    // A saved printer that is no longer installed is asked for each time, and
    // saving printing then stores none.
    const int saved = edited.printerUrl && !edited.printerUrl->isEmpty() ? printer->findData(*edited.printerUrl) : -1;
    // A printer's row is always above 0, as row 0 is the entry without a url. The second printer
    // of the list, for example, is found at row 2; -1 means there is no saved printer or no row
    // for it.
    if (saved > 0) {
        printer->setCurrentIndex(saved);
    } else {
        printer->setCurrentIndex(0);
        edited.printerUrl.reset();
        edited.printerName.reset();
    }
}

// Makes a new panel from the rows in "methods", one switch for each. Its texts are translated
// while it is built, so a change of language needs a new panel.
QWidget* PharmacySettingsScreen::methodsPanel() {
    auto* inside = column(new QWidget());
    auto* lines = static_cast<QVBoxLayout*>(inside->layout());
    for (const Json& method : methods) {
        auto* toggle = new ToggleSwitch(inside);
        toggle->setObjectName(QStringLiteral("settingsMethod"));
        toggle->setChecked(statusOn(method));
        // The switch moves only when the store took the change.
        toggle->setGate([this, method](bool wanted) { return switchMethod(method, wanted); });
        lines->addLayout(switchLine(textOf(method, "name"), toggle, inside));
    }
    lines->addStretch(1);
    QPushButton* add =
        button(tlCaption(this, TLT("Add")), DeskIcon::plus, false, "settingsAddMethod", nullptr);
    add->setProperty("kind", "text");
    add->setIcon(deskIcon(DeskIcon::plus, deskColors().accent, 18));
    connect(add, &QPushButton::clicked, this, guarded([this] { addNamed(false); }));
    return new DeskPanel(inside, TLT("Payment methods"), add, kPad, true);
}

// Makes a new panel from "rates". The rows only show name and rate, and a row without a rate key
// counts as 0. The hint about choosing a rate always follows the rows, while the one about exempt
// medicines appears only when there are none.
QWidget* PharmacySettingsScreen::ratesPanel() {
    const DeskColors& c = deskColors();
    auto* inside = column(new QWidget());
    auto* lines = static_cast<QVBoxLayout*>(inside->layout());
    auto hintLabel = [&](const QString& text) {
        QLabel* label = plainLabel(tlCaption(this, text), deskFont(12.5), c.muted, inside);
        label->setWordWrap(true);
        lines->addWidget(label);
    };
    if (rates.empty())
        hintLabel(TLT("No VAT rates. Most medicines in Kenya are VAT-exempt; add \"VAT 16%\" for taxable "
                                 "items such as cosmetics."));
    for (const Json& rate : rates) {
        auto* row = new QWidget(inside);
        row->setObjectName(QStringLiteral("settingsRate"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new ElidedLabel(textOf(rate, "name"), 1, row);
        name->setWholeTextTip(true);
        name->setFont(deskFont(14));
        line->addWidget(name, 1);
        line->addWidget(plainLabel(qty(rate.value("rate", Json(0))) + QStringLiteral("%"), deskFont(14, 700), c.ink, row));
        lines->addWidget(row);
    }
    hintLabel(TLT("Choose the VAT rate on each medicine in Medicines & Stock."));
    lines->addStretch(1);
    QPushButton* add =
        button(tlCaption(this, TLT("Add")), DeskIcon::plus, false, "settingsAddRate", nullptr);
    add->setProperty("kind", "text");
    add->setIcon(deskIcon(DeskIcon::plus, c.accent, 18));
    connect(add, &QPushButton::clicked, this, guarded([this] { addNamed(true); }));
    return new DeskPanel(inside, TLT("VAT rates"), add, kPad, true);
}

// Out of the tree at once (a search for the page's parts finds only the new
// one); deleted once the event that led here has ended.
void PharmacySettingsScreen::retire(QWidget* old) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

void PharmacySettingsScreen::replaceLists() {
    // Both new panels are made while the old ones are still in place. The old pointers are needed
    // for the swap and for retire(), so they are overwritten last.
    QWidget* freshMethods = methodsPanel();
    QWidget* freshRates = ratesPanel();
    // The layout hands back the old panels' items: ours to delete.
    delete listsRow->replaceWidget(methodsBox, freshMethods);
    delete listsRow->replaceWidget(ratesBox, freshRates);
    retire(methodsBox);
    retire(ratesBox);
    methodsBox = freshMethods;
    ratesBox = freshRates;
}

// Rewrites the row texts in the current language and leaves their urls alone, so the selection
// stays. Printer i sits in row i + 1, after "Ask each time". A row added for a saved printer
// before the list lands is not touched, as the list is empty then.
void PharmacySettingsScreen::showPrinters() {
    printer->setItemText(0, tlCaption(this, kAskEachTime));
    for (int i = 0; i < static_cast<int>(printerList.size()) && i + 1 < printer->count(); ++i) {
        const DeskPrinter& p = printerList[static_cast<size_t>(i)];
        // The pattern is translated before the name is put in, so the lookup does not depend on
        // the printer's name.
        printer->setItemText(i + 1, p.isDefault ? tlCaption(this, TLT("%1 (default)")).arg(p.name) : p.name);
    }
}

void PharmacySettingsScreen::render() {
    // After a reread the forms stay as they are, with what is typed in them,
    // the keyboard focus and any selection: the page is not built again, and
    // the lists are built again only when the store's answer changed.
    if (std::exchange(listsOnly, false) && page) {
        // Both flags are reset as they are read, so they count for one render only. A later direct
        // call, such as after a change of language, then builds the full page.
        if (std::exchange(listsChanged, false)) replaceLists();
        return;
    }
    const DeskColors& c = deskColors();
    for (QWidget* hint : hints) setTextColor(hint, c.muted);
    // The kept forms in the desk's language, which the page's own switch
    // may have changed a moment ago (the kit follows the window's after).
    tlShowKeptCaptions(detailsForm);
    tlShowKeptCaptions(printForm);
    showPrinters();
    language->setCurrent(DeskState::instance().computerLocale() == QLatin1String("sw") ? 1 : 0);
    // The new page goes in first (beside the old one for now), its scroll
    // area still empty, and the rest is made inside it: the kept forms move
    // once, straight into their new panels. Moved through pages made aside,
    // each of their widgets was restyled at every step.
    auto* body = new QWidget();
    QScrollArea* scroll = deskScrollArea(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    auto* next = new DeskPage(TLT("Pharmacy Settings"), scroll,
                              TLT("Details on receipts, printers, payment methods and VAT"));
    holder->addWidget(next);

    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    auto* top = new QHBoxLayout();
    top->setSpacing(14);
    top->addWidget(new DeskPanel(detailsForm, TLT("Pharmacy details"), nullptr, kPad, true, body), 1);
    top->addWidget(new DeskPanel(printForm, TLT("Receipts and printer"), nullptr, kPad, true, body), 1);
    rows->addLayout(top);
    // From here on listsRow, methodsBox and ratesBox belong to the new page, and replaceLists()
    // works on them. The old ones go with the old page.
    listsRow = new QHBoxLayout();
    listsRow->setSpacing(14);
    methodsBox = methodsPanel();
    ratesBox = ratesPanel();
    listsRow->addWidget(methodsBox, 1);
    listsRow->addWidget(ratesBox, 1);
    rows->addLayout(listsRow);
    rows->addStretch(1);
    // Qt hides a widget when it gets a new parent, so the moved forms must be shown again.
    detailsForm->show();
    printForm->show();
    // The old page goes once the forms have left it.
    if (page) {
        // Deleting a widget deletes its children too. If the old page were retired before the
        // forms had moved, they would be destroyed with it and the field pointers would dangle.
        holder->removeWidget(page);
        retire(page);
    }
    // A set page also tells load() that its next answer needs only the lists replaced.
    page = next;
}

// Sends the three fields with spaces trimmed at the ends, then rereads the business so that the
// rest of the desk works with the new values. If sending throws, neither the reread nor the toast
// happens.
void PharmacySettingsScreen::saveDetails() {
    const TlSession* session = &signedIn();
    Api::form(QStringLiteral("business/%1").arg(session->businessId),
              {{"companyName", nameField->text().trimmed().toStdString()},
               {"phoneNumber", phoneField->text().trimmed().toStdString()},
               {"address", locationField->text().trimmed().toStdString()}},
              true);
    DeskState::instance().reloadBusiness();
    tlToast(this, tlCaption(this, TLT("Pharmacy details saved.")));
}

// Stores the whole working copy, not only what changed. That includes a printer cleared by
// fillPrinters() because it is not installed.
void PharmacySettingsScreen::savePrint() {
    const TlSession* session = &signedIn();
    edited.footer = thanksField->text().trimmed();
    edited.save(*session->db, session->businessId);
    tlToast(this, tlCaption(this, TLT("Printing settings saved.")));
}

void PharmacySettingsScreen::testPrint() {
    const TlSession* session = &signedIn();
    // The highest sale id of this business stands for the last sale. With no sales the result is
    // null, and the method ends before anything is saved or printed.
    const Json newest = session->db->scalar("SELECT MAX(id) FROM sales WHERE business_id = ?", {session->businessId});
    if (newest.is_null()) {
        tlToast(this, tlCaption(this, TLT("Make one sale first, then test the printer with its receipt.")));
        return;
    }
    // printSale() is not given "edited", so the panel's choices are stored before the receipt is
    // printed. Testing therefore also saves them, with the same toast as "Save printing".
    savePrint();
    printSale(asInt(newest), std::nullopt, false, this);
}

// One dialog for both lists: true asks for a name and a rate and adds a VAT rate, false asks for a
// name only and adds a payment method.
void PharmacySettingsScreen::addNamed(bool rate) {
    auto* body = new QWidget();
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    FieldOptions nameOptions;
    nameOptions.autofocus = true;
    DeskField* name = field(TLT("Name"), nameOptions, body);
    name->setObjectName(QStringLiteral("settingsNewName"));
    lines->addWidget(name);
    DeskField* rateField = nullptr;
    if (rate) {
        FieldOptions number;
        number.number = true;
        rateField = field(TLT("Rate %"), number, body);
        rateField->setObjectName(QStringLiteral("settingsNewRate"));
        lines->addWidget(rateField);
    }
    DeskDialogOptions options;
    options.title = tlCaption(this, rate ? TLT("New VAT rate") : TLT("New payment method"));
    options.width = 420;
    // The save function holds the local variables by reference, so it may run only while this
    // method has not returned.
    deskDialog(
        this, body,
        [&] {
            const QString typed = name->text().trimmed();
            // Throwing here, or in vatRateOf() below, happens before the request is made, so bad
            // input stores nothing.
            if (typed.isEmpty()) throw FormatError(tlCaption(this, TLT("Type a name.")));
            // rateField exists only when a rate is added, so this branch alone may use it. A typed
            // "16" is sent as the number 16 with status 1; a payment method is sent with its name
            // alone.
            if (rate)
                Api::post(QStringLiteral("taxes"),
                          Json{{"name", sstr(typed)}, {"rate", vatRateOf(rateField->text())}, {"status", 1}});
            else
                Api::post(QStringLiteral("payment-types"), Json{{"name", sstr(typed)}});
        },
        options);
    // Saved or not, the lists are read again (and the till's list of methods).
    DeskState::instance().touch();
}

// Serves as the gate of a method's switch: true lets the switch move, false keeps it where it was.
// Only a UserError is turned into a toast here; other exceptions pass through to the caller.
bool PharmacySettingsScreen::switchMethod(const Json& method, bool on) {
    try {
        Api::put(QStringLiteral("payment-types/%1").arg(asInt(method.value("id", Json()))), Json{{"status", on}});
    } catch (const UserError& e) {
        // A refusal is shown, and the list read again shows what is stored.
        tlToast(this, e.message(), true);
        reload();
        return false;
    }
    // The reread finds the changed status, so the lists differ from those kept and both list
    // panels are built again, while the forms stay as they are.
    DeskState::instance().touch();
    return true;
}

} // namespace tillora
