/*
 * Shows the handover of a shift: a float to open one, or the open shift's takings with a count to
 * close it, and the closed shifts below. load() reads a ShiftView on a worker, and render() builds
 * a new page from the stored result. The three input fields are made once and moved from page to
 * page, so typed text outlives a redraw. start() and end() hand that text to openShift and
 * closeShift, and the new state comes back through another load.
 */
#include "office/shift_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// An excess is red just as a shortfall is; only a drawer right to the cent is green.
QColor badgeColour(double variance) { return drawerIsOff(variance) ? hue::red : hue::green; }

} // namespace

ShiftScreen::ShiftScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("shiftScreen"));
    holder = setContentColumn();

    // Both money fields share these options; the count adds a change handler to its own copy, so
    // typing in the float does not redraw the badge.
    FieldOptions number;
    number.number = true;
    floatField = new DeskField(TLT("Opening float"), number);
    floatField->setObjectName(QStringLiteral("shiftFloat"));
    floatField->setText(QStringLiteral("0"));
    FieldOptions counted = number;
    // Only the badge is rebuilt at a keystroke, not the page, so the field being typed in stays
    // where it is.
    counted.onChanged = [this](const QString&) { showBadge(); };
    countedField = new DeskField(TLT("Cash counted"), counted);
    countedField->setObjectName(QStringLiteral("shiftCounted"));
    notesField = new DeskField(TLT("Notes"));
    notesField->setObjectName(QStringLiteral("shiftNotes"));
    // Until render() places them the fields belong to the content widget, hidden, so they have an
    // owner and do not show loose on the screen.
    for (DeskField* f : {floatField, countedField, notesField}) f->setParent(content()), f->hide();
}

void ShiftScreen::load() {
    const TlSession* s = &signedIn();
    // A copy is kept because start() and end() run later, from the buttons; until the first load
    // there is none and both do nothing.
    session = *s;
    // The open shift's takings (its sales and drawer movements): read on a worker.
    const int64_t business = s->businessId;
    // The worker's function takes the business id by value and touches nothing of the screen; the
    // result is stored by the second function.
    loadOnWorker<ShiftView>([business](Db& db) { return loadShiftView(db, business); },
                            [this](ShiftView view) {
                                loaded = std::move(view);
                                // Tells "no shift is open" apart from "not read yet". Without it
                                // render() would offer to open a shift before the answer is in.
                                read = true;
                                // The first shift starts with the set-up's
                                // opening cash, which the cashier may change.
                                if (loaded.firstFloat && !firstFloatShown) {
                                    // Suggested once only, because each later read would otherwise
                                    // overwrite a float the cashier is typing.
                                    firstFloatShown = true;
                                    floatField->setText(qty(Json(*loaded.firstFloat)));
                                    // Typed figures replace the suggested float, never join it.
                                    floatField->lineEdit()->selectAll();
                                }
                            });
}

// The badge and the summary both use this figure, so they agree. With no open shift it is 0.
double ShiftScreen::expected() const {
    if (!loaded.open) return 0;
    return loaded.takings.expected(asNum(loaded.open->value("opening_float", Json())));
}

// Text that is no finite number counts as 0 here, so the badge can follow half-typed input without
// an error. Closing is stricter: typedCash refuses such text.
double ShiftScreen::variance() const {
    const std::optional<double> counted = readNumber(countedField->text().trimmed());
    return drawerVariance(counted && std::isfinite(*counted) ? *counted : 0, expected());
}

void ShiftScreen::render() {
    // The fields move into the new page; the old page goes with the rest.
    QWidget* content = this->content();
    for (DeskField* f : {floatField, countedField, notesField}) {
        f->hide();
        // A field left in the old page would be destroyed along with it, and the pointers kept
        // here would dangle.
        f->setParent(content);
    }
    // This layout belonged to the old page. It is cleared so showBadge() does not reach into it;
    // countCard() sets a new one when a shift is open.
    badgeRow = nullptr;
    TlColumnPage next = tlColumnPage(TLT("Shift Handover"));
    QVBoxLayout* column = next.column;
    // Before the first read neither branch applies and the page holds only its title and an empty
    // history.
    if (read && !loaded.open) {
        auto* box = new QWidget();
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(12);
        lines->addWidget(floatField);
        floatField->show();
        auto* open = new TlButton(TLT("Open shift"), guarded([this] { start(); }), DeskIcon::key);
        open->setObjectName(QStringLiteral("shiftOpen"));
        lines->addWidget(open);
        // Enter in the float opens the shift, as the button does.
        deskFormAction(box, open);
        column->addWidget(new TlCard(box));
    } else if (loaded.open) {
        column->addWidget(new TlCard(summary()));
        QWidget* count = countCard();
        column->addWidget(new TlCard(count));
        auto* close = new TlButton(TLT("Close shift"), guarded([this] { end(); }), DeskIcon::lock, hue::navy);
        close->setObjectName(QStringLiteral("shiftClose"));
        column->addWidget(close);
        // Enter in the count or the notes closes the shift, as the button does.
        deskFormAction(count, close);
    }
    column->addWidget(history());
    column->addStretch(1);
    deskSwapPage(holder, page, next.page);
    // The count may have been typed before this redraw while the takings changed, so the badge is
    // worked out again against the new expected sum.
    showBadge();
}

// Needs an open shift, as it dereferences loaded.open unchecked; render() calls it only in that
// branch.
QWidget* ShiftScreen::summary() {
    const DeskColors& c = deskColors();
    const Json& shift = *loaded.open;
    const ShiftTakings& t = loaded.takings;
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("shiftSummary"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(plainLabel(textOf(shift, "opened_by"), deskFont(17, 700), c.ink, box));
    lines->addWidget(plainLabel(textOf(shift, "opened_at"), deskFont(12), c.muted, box));
    lines->addWidget(cardRule(box));
    const auto line = [&](const char* label, double amount, bool strong = false) {
        QWidget* w = figureLine(tlCaption(this, QString::fromUtf8(label)), kes(amount), strong, box);
        w->setObjectName(QStringLiteral("shiftLine"));
        lines->addWidget(w);
    };
    line("Opening float", asNum(shift.value("opening_float", Json())));
    line(QT_TRID_NOOP("Total sales"), t.sales);
    line(QT_TRID_NOOP("Cash sales"), t.cash());
    line(QT_TRID_NOOP("M-Pesa sales"), t.mpesa());
    line(QT_TRID_NOOP("Other payments"), t.other());
    // Two drawer figures share this line: debts paid in and other income, both in cash.
    line(QT_TRID_NOOP("Debts and income in cash"), t.drawer.debts + t.drawer.income);
    line(QT_TRID_NOOP("Expenses paid in cash"), t.drawer.expenses);
    line(QT_TRID_NOOP("Cash refunds"), t.drawer.refunds);
    lines->addWidget(cardRule(box));
    // Not a sum of the lines above. It comes from the float and the drawer's cash, so total sales
    // and M-Pesa do not enter it.
    line(QT_TRID_NOOP("Expected in drawer"), expected(), true);
    return box;
}

QWidget* ShiftScreen::countCard() {
    auto* box = new QWidget();
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    lines->addWidget(countedField);
    lines->addWidget(notesField);
    // render() hid the fields before moving them, so each has to be shown again where it is used.
    countedField->show();
    notesField->show();
    // Left empty here; render() fills it through showBadge() once the page is in place.
    badgeRow = new QVBoxLayout();
    badgeRow->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(badgeRow);
    return box;
}

// Runs at each change of the count and after each redraw, so it first removes the badge it made
// before.
void ShiftScreen::showBadge() {
    if (!badgeRow) return;
    deskClearLayout(badgeRow);
    // A blank field means nothing has been counted yet, which should not read as the whole drawer
    // missing.
    if (countedField->text().trimmed().isEmpty()) return;
    const double v = variance();
    // The word carries the sign, so the amount is shown without it: a variance of -200 reads
    // "Short" with 200, in red. An exact count reads "Over" with zero, in green.
    const QString word = tlCaption(this, v >= 0 ? TLT("Over") : TLT("Short"));
    QLabel* badge = tlBadge(word + QLatin1Char(' ') + kes(std::fabs(v)), badgeColour(v));
    badge->setObjectName(QStringLiteral("shiftBadge"));
    badgeRow->addWidget(badge, 0, Qt::AlignLeft);
}

QWidget* ShiftScreen::history() {
    const DeskColors& c = deskColors();
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("shiftHistory"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 8, 0, 0);
    lines->setSpacing(0);
    // Keeps the order of the query, newest shift first and at most 30 of them.
    for (const Json& shift : loaded.history) {
        auto* inside = new QWidget();
        auto* row = new QHBoxLayout(inside);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* who = new ElidedLabel(textOf(shift, "closed_by"), 1, inside);
        who->setFont(deskFont(14, 600));
        setTextColor(who, c.ink);
        texts->addWidget(who);
        texts->addWidget(plainLabel(textOf(shift, "opened_at"), deskFont(12), c.muted, inside));
        texts->addWidget(plainLabel(kes(asNum(shift.value("sales_total", Json()))), deskFont(12.5), c.ink, inside));
        row->addLayout(texts, 1);
        const double v = asNum(shift.value("variance", Json()));
        // The stored variance is shown as "OK" at exactly zero, with a plus sign when over, so 50
        // reads "KSh +" and the amount, and through kes() when short.
        const QString shown = v == 0  ? QStringLiteral("OK")
                             : v > 0 ? QStringLiteral("KSh +") + money(Json(v))
                                     : kes(v);
        QLabel* badge = tlBadge(shown, badgeColour(v), inside);
        badge->setObjectName(QStringLiteral("shiftHistoryBadge"));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        auto* card = new TlCard(inside);
        card->setObjectName(QStringLiteral("shiftHistoryCard"));
        lines->addWidget(card);
    }
    return box;
}

void ShiftScreen::start() {
    if (!session) return;
    // The pharmacy's first shift: from it on the till sells only inside one.
    const bool first = loaded.firstFloat.has_value();
    // The write raises the data tick, which reads the screen again.
    openShift(*session, floatField->text());
    // Whether this was the first shift is noted before the write, since the reload it causes
    // replaces loaded. A refused float throws above, so the message appears only once a shift is
    // open.
    if (first)
        tlToast(this, tlTr(this, TLT("Shift opened. This pharmacy now works in shifts: from now on every sale "
                                     "needs an open shift.")));
}

void ShiftScreen::end() {
    if (!session || !loaded.open) return;
    // A blank count is answered here with a toast, sparing the reload that a refusal from
    // closeShift brings.
    if (countedField->text().trimmed().isEmpty()) {
        tlToast(this, tlTr(this, TLT("Enter the cash you counted in the drawer.")), true);
        return;
    }
    // The id is that of the shift on screen. If it was closed elsewhere and another opened,
    // closeShift refuses instead of closing the newer one.
    const int64_t id = asInt(loaded.open->value("id", Json()));
    try {
        closeShift(*session, id, countedField->text(), notesField->text());
    } catch (const UserError&) {
        // Closed in another tab meanwhile, or a count refused: show what is
        // stored now; the typed count stays for a second look.
        reload();
        // Passed on after the reload, so the guarded button action still receives the reason.
        throw;
    }
    // Reached only when the shift was closed. Clearing both fields keeps this count and its notes
    // out of the next shift's form.
    countedField->setText(QString());
    notesField->setText(QString());
}

} // namespace tillora
