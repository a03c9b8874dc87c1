/*
 * Binds the till's shortcuts, steps the selected line's quantity and turns presses on the touch
 * keypad into edits of the sale. installKeys() creates the shortcuts and an application-wide
 * filter, which asks tillShortcutOverride() whether a key must be kept from the focused field.
 * buildKeypad() sends each key's untranslated label to keypadPress(), which edits the line field
 * named by padTarget or, without one, the first payment. Number edits change the sale first, then
 * call syncCash() and changed(), in that order.
 */
#include "till/pos_parts.h"
#include "desk/kit/swahili.h"

#include "desk/printing/sale_print.h"
#include "store/translatable.h"

#include <QGridLayout>

// The till's keyboard shortcuts, the quantity step and the touch keypad.

namespace tillora {

namespace {

// Key sequences that a line edit would take for itself before a shortcut
// sees them (Ctrl+Delete deletes a word there): the till's keys win.
bool tillKey(const QKeyEvent* key) {
    // The number pad's marker is removed, so its Del key counts like the main one. The comparisons
    // are exact: Ctrl+Shift+Delete is left to the field.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && key->key() == Qt::Key_Delete) return true;
    return mods == Qt::NoModifier && key->key() == Qt::Key_Escape;
}

// Watches the application's key overrides for the till (only those).
class TillKeyWatch final : public QObject {
public:
    // A child of the screen, so it is destroyed with it and Qt stops sending it events.
    TillKeyWatch(PosScreen* screen, std::function<bool(QObject*, QEvent*)> check) : QObject(screen), check(std::move(check)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type is tested first, as the filter sees the events of the whole application and
        // check is wanted for one kind. Returning true stops the event before the field can claim
        // the key.
        return event->type() == QEvent::ShortcutOverride && check(watched, event);
    }

private:
    std::function<bool(QObject*, QEvent*)> check;
};

} // namespace

void PosScreen::installKeys() {
    auto on = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* s = new QShortcut(keys, this);
        // The shortcut works only while the focus is on the till or a widget inside it, so the
        // same keys stay free in other windows.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        // The action is copied into the connection, since the function object passed to on() is
        // gone once it returns. Running it through guard() gives the shortcuts the same error
        // handling.
        connect(s, &QShortcut::activated, this, [this, action] { guard(action); });
    };
    on(QKeySequence(Qt::Key_F10), [this] { complete(); });
    // Return, Enter and the number pad's Enter are different sequences to Qt, so each has its own
    // binding.
    on(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { complete(); });
    on(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { complete(); });
    on(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)), [this] { complete(); });
    on(QKeySequence(Qt::Key_F8), [this] { hold(); });
    on(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { reprintLast(); });
    on(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { recall(); });
    on(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { newCustomer(); });
    // "+" needs Shift on most keyboards: "=" on the same key and the number
    // pad's "+" step up too.
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                                  QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))})
        on(k, [this] { bump(1); });
    for (const QKeySequence& k :
         {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))})
        on(k, [this] { bump(-1); });
    on(QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
        // A selection of -1 means no line, and the key then does nothing.
        if (search->selected >= 0) removeLine(search->selected);
    });
    on(QKeySequence(Qt::Key_Escape), [this] { escape(); });
    // Installed on the application because Qt sends the override to the focused widget, not to
    // this screen.
    qApp->installEventFilter(
        new TillKeyWatch(this, [this](QObject* watched, QEvent* event) { return tillShortcutOverride(watched, event); }));
}

// isAncestorOf() is false for a widget in another window, so Esc and Ctrl+Delete keep their usual
// meaning in a dialog opened over the till. The cast to QKeyEvent rests on the type test above it.
bool PosScreen::tillShortcutOverride(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !isAncestorOf(w) || !tillKey(static_cast<QKeyEvent*>(event))) return false;
    // Left unaccepted, the key goes to the till's shortcut instead.
    event->ignore();
    return true;
}

void PosScreen::escape() {
    if (!searchBox) return;
    searchBox->clear();
    // The in-stock list again, read on a worker.
    search->searchNow(QString());
    focusSearch();
}

void PosScreen::reprintLast() {
    if (!lastSale) {
        tlToast(this, TLT("No sale yet on this till."));
        return;
    }
    printSale(*lastSale, std::nullopt, false, this, true); // a reprint: marked COPY
}

// Adds step to the selected line and removes the line when nothing is left: 2 with a step of -1
// becomes 1, while 1 becomes 0 and 0.5 becomes -0.5, and both of those are removed. The index is
// checked against the cart first, as it may be -1 or past the end.
void PosScreen::bump(double step) {
    const int at = search->selected;
    if (at < 0 || static_cast<size_t>(at) >= sale.lines.size()) return;
    TillLine& line = sale.lines[static_cast<size_t>(at)];
    const double q = line.qty() + step;
    if (q > 0) {
        line.qtyText = fmt(q);
        sale.syncCash(day());
        changed();
        return;
    }
    removeLine(at);
}

// Key i goes to row i / 4 and column i % 4, so each fourth label is the coloured action key of its
// row. "Exact" is number 11: row 2, column 3, fills[2]. Moving a label moves its colour too.
QWidget* PosScreen::buildKeypad() {
    auto* pad = new QWidget();
    pad->setObjectName(QStringLiteral("posKeypad"));
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const QStringList keys{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("⌫"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("C"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), TLT("Exact"),
                           QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("."), TLT("Pay")};
    const QColor fills[4] = {hue::amber, hue::red, hue::green, hue::brandBlue};
    for (int i = 0; i < keys.size(); ++i) {
        auto* key = new QPushButton(tlTr(this, keys[i]), pad);
        key->setObjectName(QStringLiteral("posKey"));
        // A press must not take the focus or the selection from the field being edited;
        // keypadPress() looks at that selection.
        key->setFocusPolicy(Qt::NoFocus);
        key->setFixedHeight(52);
        key->setMinimumWidth(40);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = key->font();
        f.setPointSizeF(20 * 0.75);
        f.setBold(true);
        key->setFont(f);
        // Dark words on the amber key: white on amber cannot be read in a
        // bright shop.
        if (i % 4 == 3)
            key->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; "
                                              "border-radius: 8px; } QPushButton:pressed { background: %2; }")
                                   .arg(css(fills[i / 4]), css(fills[i / 4].darker(115)),
                                        i / 4 == 0 ? QStringLiteral("#1F2937") : QStringLiteral("white")));
        // The label before translation: keypadPress() compares it with "Pay" and "Exact", which a
        // translated caption would not match.
        const QString label = keys[i];
        connect(key, &QPushButton::clicked, this, [this, label] { guard([&] { keypadPress(label); }); });
        grid->addWidget(key, i / 4, i % 4);
    }
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    return pad;
}

// Checks the target against the row widgets, not the sale's lines, and returns null when there is
// no such row. Callers must test for null.
QLineEdit* PosScreen::padField(const PadTarget& target) const {
    if (target.line < 0 || static_cast<size_t>(target.line) >= rows.size()) return nullptr;
    return rows[static_cast<size_t>(target.line)]->field(target.field);
}

void PosScreen::keypadPress(const QString& key) {
    if (key == QLatin1String("Pay")) {
        complete();
        return;
    }
    if (padTarget && (padTarget->line < 0 || static_cast<size_t>(padTarget->line) >= sale.lines.size()))
        padTarget.reset();
    // Neither a line field nor a payment to type into. A target whose line has gone was dropped
    // just above, so such a press falls back to the first payment if there is one.
    if (!padTarget && sale.pays.empty()) return;
    if (key == QLatin1String("Exact")) {
        sale.payExact();
        sale.syncCash(day());
        changed();
        return;
    }
    // The cash row's text is typed through the sale, so the change follows.
    QString cashText = padTarget ? QString() : sale.pays.front().amountText;
    // Points at the local copy of the payment's text or, with a target, at the sale's own text. A
    // line is thus edited in place, while the payment is written back by typePay() below.
    QString* text = &cashText;
    QLineEdit* shownField = nullptr;
    if (padTarget) {
        TillLine& line = sale.lines[static_cast<size_t>(padTarget->line)];
        text = padTarget->field == PadField::qty     ? &line.qtyText
               : padTarget->field == PadField::price ? &line.priceText
                                                     : &line.discText;
        shownField = padField(*padTarget);
    } else {
        shownField = payFields.empty() ? nullptr : payFields.front();
    }
    // With the whole text selected the key replaces it, as in any text field: 12 selected and 5
    // pressed gives 5, not selected it gives 125. The backspace key then empties the text instead
    // of cutting one character.
    const bool whole = shownField && !text->isEmpty() && shownField->hasSelectedText() &&
                       shownField->selectedText() == shownField->text();
    if (key == QStringLiteral("⌫")) {
        if (whole || text->isEmpty()) text->clear();
        else text->chop(1);
    } else if (key == QLatin1String("C")) {
        text->clear();
    } else {
        *text = whole ? key : *text + key;
    }
    // Set for C and backspace too, so a discount that was emptied also counts as edited.
    if (padTarget && padTarget->field == PadField::disc) sale.lines[static_cast<size_t>(padTarget->line)].discEdited = true;
    if (!padTarget) sale.typePay(0, cashText);
    sale.syncCash(day());
    changed();
    // The caret after the text, so the next key appends.
    if (shownField) {
        // A selection left over the whole text would make the next digit replace it: after 1,
        // pressing 2 would give 2 and not 12.
        shownField->deselect();
        shownField->setCursorPosition(static_cast<int>(shownField->text().size()));
    }
}

} // namespace tillora
