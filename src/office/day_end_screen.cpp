/*
 * Shows one day's takings, lets the person enter the float and the counted cash, and closes or
 * prints the day. load() fetches the figures on a worker into `loaded`, and render() builds a
 * fresh page from them and swaps it in. The three input fields are made once and moved from page
 * to page, so what was typed survives a reload. Typing runs only showCashUp(), which rewrites the
 * expected and variance labels without rebuilding. Closing hands the raw texts to the data layer,
 * which reads the figures again, so `loaded` serves only for display and print.
 */
#include "office/day_end_screen.h"
#include "office/shift_data.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/swahili.h"
#include "desk/printing/sale_receipt.h"
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/print.h"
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
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// A typed amount for the figures on the screen: 0 while it is not one.
double shownAmount(const DeskField* f) {
    // Never throws, because it runs on each keystroke, when text is often half typed. The strict
    // reading by typedAmount waits until the day is closed or printed.
    const std::optional<double> v = readNumber(f->text().trimmed());
    return v && std::isfinite(*v) ? roundTo(*v) : 0;
}

} // namespace

DayEndScreen::DayEndScreen(QWidget* parent) : DeskScreen(parent), date(Clock::now().date()) {
    setObjectName(QStringLiteral("dayEndScreen"));
    holder = setContentColumn();

    // The typed fields outlive every rebuild and date change.
    FieldOptions number;
    number.number = true;
    // Shared by the float and the count, since both change the variance. The notes field is made
    // without it, as notes change no figure.
    number.onChanged = [this](const QString&) { showCashUp(); };
    floatCtl = new DeskField(TLT("Opening float"), number);
    floatCtl->setObjectName(QStringLiteral("dayFloat"));
    floatCtl->setText(QStringLiteral("0"));
    countedCtl = new DeskField(TLT("Cash counted"), number);
    countedCtl->setObjectName(QStringLiteral("dayCounted"));
    notesCtl = new DeskField(TLT("Notes"));
    notesCtl->setObjectName(QStringLiteral("dayNotes"));
    // Parented to the content so that they have an owner, and hidden until cashUp() places them on
    // a page.
    for (DeskField* f : {floatCtl, countedCtl, notesCtl}) f->setParent(content()), f->hide();
}

// An invalid date is ignored and the shown day stays. `date` must be set before reload(), because
// load() reads it.
void DayEndScreen::setDay(const QDate& day) {
    if (!day.isValid()) return;
    date = day;
    reload();
}

void DayEndScreen::load() {
    // The session is copied on the first load and kept for later ones. closeDay() and print() do
    // nothing until it is there.
    if (!session) {
        const TlSession* s = &signedIn();
        session = *s;
    }
    // The day's takings, drawer sums and closings: read on a worker.
    const int64_t business = session->businessId;
    // Business and day are copied into the worker's function, so it does not touch this screen's
    // members while the person goes on using it.
    const QDate day = date;
    loadOnWorker<DayFigures>([business, day](Db& db) { return loadDayFigures(db, business, day); },
                             [this](DayFigures figures) {
                                 loaded = std::move(figures);
                                 // The first day starts with the set-up's
                                 // opening cash, which the owner may change.
                                 if (loaded.firstFloat && !firstFloatShown) {
                                     // Set once and then kept, so later reloads cannot overwrite a
                                     // float the person has typed. A business without closings
                                     // would otherwise get the suggestion back on every load.
                                     firstFloatShown = true;
                                     floatCtl->setText(qty(Json(*loaded.firstFloat)));
                                     // Typed figures replace the suggested float, never join it.
                                     floatCtl->lineEdit()->selectAll();
                                 }
                             });
}

// The float comes from the field as it stands now and the drawer sums from the last load, so the
// result follows typing without another read.
double DayEndScreen::expected() const { return loaded.expected(shownAmount(floatCtl)); }

double DayEndScreen::variance() const { return drawerVariance(shownAmount(countedCtl), expected()); }

void DayEndScreen::render() {
    QWidget* content = this->content();
    // The fields sit inside the old page at this point. Qt deletes children with their parent, so
    // they must be moved out before that page is replaced, or they and the typed text would go
    // with it.
    for (DeskField* f : {floatCtl, countedCtl, notesCtl}) {
        f->hide();
        f->setParent(content);
    }
    // These point into the page about to go. Cleared here and set again by cashUp(), they keep
    // showCashUp() from writing to labels of the old page.
    expectedValue = varianceLabel = varianceValue = nullptr;
    varianceRow = nullptr;
    auto* printButton = new QToolButton();
    printButton->setObjectName(QStringLiteral("dayPrint"));
    printButton->setToolTip(tlCaption(this, TLT("Print")));
    printButton->setIcon(deskIcon(DeskIcon::printer, Qt::white, 22));
    printButton->setAutoRaise(true);
    printButton->setCursor(Qt::PointingHandCursor);
    connect(printButton, &QToolButton::clicked, this, guarded([this] { print(); }));
    TlColumnPage next = tlColumnPage(TLT("Day End (Z Report)"), {printButton});
    QVBoxLayout* column = next.column;
    column->addWidget(dateCard());

    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    auto* sales = new TlStat(tlCaption(this, TLT("%1 today"))
                                 .arg(tlCount(this, static_cast<qint64>(loaded.saleCount), QStringLiteral("sale"),
                                              QStringLiteral("sales"))), kes(loaded.salesTotal),
                             hue::brandBlue, DeskIcon::receipt);
    sales->setObjectName(QStringLiteral("daySales"));
    auto* mpesa = new TlStat(TLT("M-Pesa to confirm"), kes(loaded.mpesa()), hue::green, DeskIcon::phone);
    mpesa->setObjectName(QStringLiteral("dayMpesa"));
    tiles->addWidget(sales, 1);
    tiles->addWidget(mpesa, 1);
    column->addLayout(tiles);
    column->addWidget(new TlCard(takings()));
    // With a single till the breakdown would only repeat the day's totals.
    if (loaded.tills.size() > 1) column->addWidget(new TlCard(byTill()));
    column->addWidget(new TlCard(cashUp()));
    auto* close = new TlButton(TLT("Close the day"), guarded([this] { closeDay(); }), DeskIcon::lock);
    close->setObjectName(QStringLiteral("dayClose"));
    column->addWidget(close);
    column->addWidget(closings());
    column->addStretch(1);
    // The new page is complete before it takes the old one's place. showCashUp() has to follow,
    // since cashUp() makes its labels with empty text.
    deskSwapPage(holder, page, next.page);
    showCashUp();
}

QWidget* DayEndScreen::dateCard() {
    const DeskColors& c = deskColors();
    auto* inside = new QWidget();
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* icon = new QLabel(inside);
    icon->setPixmap(deskIconPixmap(DeskIcon::calendar, c.accent, 22));
    row->addWidget(icon);
    QLabel* text = plainLabel(shownDate(date, ShownDate::weekday, tlDateLocale(this)), deskFont(15, 600),
                              c.ink, inside);
    text->setObjectName(QStringLiteral("dayDate"));
    row->addWidget(text, 1);
    return new TlCard(inside, [this] { guard([&] { pickDay(); }); });
}

void DayEndScreen::pickDay() {
    // Today is the last day on offer, so a day still to come cannot be picked and closed. Leaving
    // the picker without accepting keeps the current day.
    DeskDayPicker picker(date, QDate(2020, 1, 1), Clock::now().date(), this);
    if (DeskModal::exec(picker) != QDialog::Accepted) return;
    setDay(picker.picked());
}

QWidget* DayEndScreen::takings() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("dayFigures"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // One line for each payment type by its own name, where the printed report folds them into
    // cash, M-Pesa and other. Payments whose type has no name are shown as "Other".
    for (const auto& [name, amount] : loaded.tenders) {
        QWidget* w = figureLine(name.isEmpty() ? TLT("Other") : name, kes(amount), false, box);
        lines->addWidget(w);
    }
    lines->addWidget(figureLine(TLT("Sold on credit"), kes(loaded.credit), false, box));
    lines->addWidget(figureLine(TLT("Debts collected"), kes(loaded.debtsCollected), false, box));
    lines->addWidget(figureLine(TLT("Other income"), kes(loaded.income), false, box));
    lines->addWidget(figureLine(TLT("Expenses"), kes(loaded.expenses), false, box));
    lines->addWidget(figureLine(TLT("Cash refunds"), kes(loaded.drawer.refunds), false, box));
    lines->addWidget(cardRule(box));
    QWidget* profit = figureLine(TLT("Gross profit"), kes(loaded.profit), true, box);
    // figureLine() returns the whole row, so the amount's label is found by comparing its text
    // with the formatted profit. Format the two differently and the colour is silently lost. Zero
    // profit counts as green.
    for (QLabel* l : profit->findChildren<QLabel*>())
        if (l->text() == kes(loaded.profit)) setTextColor(l, loaded.profit >= 0 ? hue::green : hue::red);
    lines->addWidget(profit);
    return box;
}

QWidget* DayEndScreen::byTill() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("dayTills"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    for (const TillDayFigures& t : loaded.tills) {
        // The main till's name is the program's own text, shown in the view's language.
        lines->addWidget(figureLine(t.till, kes(t.salesTotal), true, box));
        lines->addWidget(figureLine(TLT("Sales"), QLocale().toString(static_cast<qint64>(t.saleCount)), false, box));
        lines->addWidget(figureLine(TLT("Cash"), kes(t.cash), false, box));
        lines->addWidget(figureLine(TLT("M-Pesa"), kes(t.mpesa), false, box));
        lines->addWidget(figureLine(TLT("Other"), kes(t.other), false, box));
        lines->addWidget(figureLine(TLT("Sold on credit"), kes(t.credit), false, box));
        lines->addWidget(cardRule(box));
    }
    // The day's own total, read by a separate query and not added up from the tills above. Both
    // queries use the same business and dates.
    lines->addWidget(figureLine(TLT("All tills"), kes(loaded.salesTotal), true, box));
    return box;
}

QWidget* DayEndScreen::cashUp() {
    const DeskColors& c = deskColors();
    auto* box = new QWidget();
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    // Adding the field to the layout moves it into this box, but render() hid it explicitly, so it
    // stays invisible until show() is called. The same goes for the count and the notes.
    lines->addWidget(floatCtl);
    floatCtl->show();
    auto* expectedRow = new QWidget(box);
    auto* er = new QHBoxLayout(expectedRow);
    er->setContentsMargins(0, 0, 0, 0);
    er->addWidget(plainLabel(tlCaption(this, TLT("Expected cash in drawer")), deskFont(14.5, 600), c.ink,
                             expectedRow),
                  1);
    expectedValue = plainLabel(QString(), deskFont(14.5, 700), c.ink, expectedRow);
    expectedValue->setObjectName(QStringLiteral("dayExpected"));
    er->addWidget(expectedValue);
    lines->addWidget(expectedRow);
    lines->addWidget(countedCtl);
    countedCtl->show();
    varianceRow = new QWidget(box);
    varianceRow->setObjectName(QStringLiteral("dayVariance"));
    auto* vr = new QHBoxLayout(varianceRow);
    vr->setContentsMargins(0, 0, 0, 0);
    varianceLabel = plainLabel(QString(), deskFont(14.5, 600), c.ink, varianceRow);
    vr->addWidget(varianceLabel, 1);
    varianceValue = plainLabel(QString(), deskFont(14.5, 700), c.ink, varianceRow);
    vr->addWidget(varianceValue);
    lines->addWidget(varianceRow);
    lines->addWidget(notesCtl);
    notesCtl->show();
    return box;
}

void DayEndScreen::showCashUp() {
    // A field can report a change while no cash-up is on the page, for instance when load() puts
    // in the first float, so the labels may be null here.
    if (!expectedValue || !varianceRow) return;
    expectedValue->setText(kes(expected()));
    // With no count typed the row is hidden. Otherwise the empty field would be read as 0, and a
    // drawer expected to hold 5,000 would be shown as 5,000 short before anyone had counted.
    const bool counted = !countedCtl->text().trimmed().isEmpty();
    varianceRow->setVisible(counted);
    if (!counted) return;
    const double v = variance();
    varianceLabel->setText(tlCaption(this, v >= 0 ? TLT("Over") : TLT("Short")));
    // The label beside it already says over or short, so the amount goes without its sign. The
    // colour is a separate decision, left to drawerIsOff().
    varianceValue->setText(kes(std::fabs(v)));
    setTextColor(varianceValue, drawerIsOff(v) ? hue::red : hue::green);
}

QWidget* DayEndScreen::closings() {
    const DeskColors& c = deskColors();
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("dayClosings"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 8, 0, 0);
    lines->setSpacing(0);
    // An empty box is returned, not null, because render() adds the result to the column unasked.
    if (loaded.closings.empty()) return box;
    lines->addWidget(plainLabel(tlCaption(this, TLT("Past closings")), deskFont(15, 700), c.ink, box));
    lines->addSpacing(8);
    for (const Json& closing : loaded.closings) {
        auto* inside = new QWidget();
        auto* row = new QHBoxLayout(inside);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(plainLabel(textOf(closing, "close_date"), deskFont(14, 700), c.ink, inside));
        auto* who = new ElidedLabel(tlCaption(inside, TLT("Sales %1  |  %2"))
                                        .arg(kes(asNum(closing.value("sales_total", Json()))), textOf(closing, "closed_by")),
                                    1, inside);
        who->setFont(deskFont(12.5));
        setTextColor(who, c.muted);
        texts->addWidget(who);
        row->addLayout(texts, 1);
        // Rounded before the comparison with zero, so a stored remainder far below a cent does not
        // turn a balanced day red.
        const double v = roundTo(asNum(closing.value("variance", Json())));
        // Negative zero also equals 0, so writing 0.0 here keeps a minus sign from appearing in
        // front of a balanced amount.
        QLabel* amount = plainLabel(kes(v == 0 ? 0.0 : v), deskFont(14, 700), v == 0 ? hue::green : hue::red, inside);
        row->addWidget(amount, 0, Qt::AlignVCenter);
        auto* card = new TlCard(inside);
        card->setObjectName(QStringLiteral("dayClosing"));
        lines->addWidget(card);
    }
    return box;
}

void DayEndScreen::closeDay() {
    if (!session) return;
    if (countedCtl->text().trimmed().isEmpty()) {
        tlToast(this, tlTr(this, TLT("Enter the cash you counted in the drawer.")), true);
        return;
    }
    // Amounts that are not amounts are refused before anything is asked.
    typedAmount(floatCtl->text(), tlCaption(this, TLT("opening float")));
    typedAmount(countedCtl->text(), tlCaption(this, TLT("cash counted")));
    if (!DeskPerms::check(this, DeskRight::dayEnd)) return;
    const QString day = sqlDay(date);
    // This answer only decides whether to ask. It can be out of date by the time of the write, so
    // the data layer tests again under its lock and refuses if a closing has appeared since.
    const bool replace = dayClosed(*session->db, session->businessId, day);
    if (replace && !deskConfirm(this, tlTr(this, TLT("Replace the closing of %1?")).arg(day),
                                TLT("This day was closed already. The new closing replaces it; the activity "
                                               "log keeps a note of the one replaced."),
                                TLT("Replace")))
        return;
    try {
        // The namespace is spelled out because this method has the same name and would hide the
        // free function.
        tillora::closeDay(*session, date, floatCtl->text(), countedCtl->text(), notesCtl->text(), replace);
    } catch (const UserError&) {
        reload(); // show what is stored now; the typed figures stay
        // Thrown on so that the button's guarded() wrapper still receives the refusal. After a
        // closing made elsewhere, the next press finds the day closed and asks about replacing it.
        throw;
    }
    tlToast(this, tlTr(this, TLT("Day closed for %1.")).arg(day));
    reload();
}

// Prints the loaded figures with whatever is typed now; it neither stores a closing nor needs one.
// The name on the paper is the signed-in user's, even if someone else closed that day.
void DayEndScreen::print() {
    if (!session) return;
    const double openingFloat = typedAmount(floatCtl->text(), tlCaption(this, TLT("opening float")));
    const double counted = typedAmount(countedCtl->text(), tlCaption(this, TLT("cash counted")));
    const ReceiptDoc doc =
        zReport(loaded, openingFloat, counted, session->userName, DeskState::instance().pharmacyName());
    // The date comes from `loaded`, not from `date`, so the name matches the figures on the paper.
    // `doc` is captured by reference, so the paint function is valid only while print() is
    // running.
    deskPrintWithDialog(this, QStringLiteral("Z-Report-") + loaded.date, zReportPaper(),
                        [&doc](QPagedPaintDevice& device) { return paintReceipt(doc, device); });
}

} // namespace tillora
