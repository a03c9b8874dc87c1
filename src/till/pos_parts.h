#pragma once

// The till screen's own pieces, shared by the files that build and show it:
// small widget makers and one line of the cart. Not for other screens.

#include "till/pos_screen.h"

#include "desk/devices/customer_display.h"
#include "desk/session/perms.h"
#include "desk/devices/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/chips.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "till/till_guard.h"
#include "desk/selling/promos.h"
#include "store/translatable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QResizeEvent>
#include <QCompleter>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace posparts {


inline const QStringList kLevels{QStringLiteral("Retailer"), TLT("Wholesaler"), TLT("Dealer")};
inline const QStringList kLevelLabels{TLT("Retail"), TLT("Wholesale"), TLT("Dealer")};

inline QString levelLabel(const QString& level) {
    const int i = kLevels.indexOf(level);
    return i < 0 ? level : kLevelLabels[i];
}

inline QLabel* label(const QString& text, double size, bool bold, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(size * 0.75);
    f.setBold(bold);
    l->setFont(f);
    setTextColor(l, color);
    return l;
}

// A till number field, right-aligned: figures, one point and the thousands
// separators, nothing below 0. It keeps what is typed; a text that is no
// number is never applied to the sale (see appliesNumber) and shows in the
// kit's error look, its message naming the field (`what`).
inline QLineEdit* numberField(double width, bool touch, const QString& what, QWidget* parent = nullptr) {
    auto* e = new QLineEdit(parent);
    deskNumberInput(e, {.what = what, .negatives = false, .maxLength = kTillNumberLength});
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(static_cast<int>(touch ? width + 16 : width));
    QFont f = e->font();
    f.setPointSizeF((touch ? 17 : 14) * 0.75);
    e->setFont(f);
    e->setMinimumHeight(touch ? 44 : 30);
    return e;
}

// The width of a line's quantity field: the largest quantity a line may hold
// (kMaxQuantity, typed with its thousands separators) reads whole in it at the
// smallest size the field draws a figure in, and 100000 at its own size.
inline int quantityWidth(const QLineEdit* e) {
    e->ensurePolished();
    // What the field keeps around its text (frame, padding, margins and the
    // few pixels each side the kit's figure fitting leaves), at any width.
    constexpr int probe = 200;
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = QRect(0, 0, probe, std::max(30, e->minimumHeight()));
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = e->textMargins();
    const int room = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).width() - margins.left() -
                     margins.right() - 4;
    const int chrome = probe - room;
    QFont small = e->font();
    small.setPointSizeF(deskPt(11));
    const QString largest = QLocale(QLocale::English).toString(static_cast<qint64>(kMaxQuantity));
    const int need = std::max(QFontMetrics(small).horizontalAdvance(largest),
                              QFontMetrics(e->font()).horizontalAdvance(QStringLiteral("100000")));
    return std::max(e->minimumWidth(), chrome + need + 2);
}

// Whether a till number field's text goes into the sale: a number, or empty
// while the person types another. Anything else leaves the sale's value as it
// was, so "1e9" never becomes 19 or 1.
inline bool appliesNumber(const QLineEdit* e) { return deskNumberProblem(e).isEmpty(); }

// Shows the sale's text in a till number field, unless the field holds a
// wrong text typed over that very value: the person's text stays in sight
// until they mend it or leave the field.
inline void showHeld(QLineEdit* e, const QString& held) {
    const bool typedOver = !appliesNumber(e) && e->property("tillHeld").toString() == held;
    if (e->text() != held && !typedOver) e->setText(held);
    e->setProperty("tillHeld", held);
}

// Leaving a till number field (focus to another field, Enter) while it holds
// no number puts back the value the sale holds and says why. `held` gives that
// value; none when the field's line or payment is gone.
class TillNumberKeeper : public QObject {
public:
    TillNumberKeeper(QLineEdit* edit, std::function<std::optional<QString>()> held)
        : QObject(edit), edit(edit), held(std::move(held)) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Not while the field is being destroyed: it is no line edit by then.
        if (watched != edit || !qobject_cast<QLineEdit*>(watched)) return false;
        bool leaving = false;
        if (event->type() == QEvent::FocusOut) {
            // A menu or another window only borrows the focus.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            leaving = why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason && edit->isVisible();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            leaving = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                      !(key->modifiers() & Qt::ControlModifier);
        }
        if (!leaving) return false;
        const QString why = deskNumberProblem(edit);
        if (why.isEmpty()) return false;
        const auto value = held();
        if (!value) return false;
        tlToast(edit, why, true);
        edit->setText(*value);
        return false;
    }

private:
    QLineEdit* edit;
    std::function<std::optional<QString>()> held;
};

inline QToolButton* iconButton(DeskIcon icon, const QString& tip, QWidget* parent = nullptr) {
    auto* b = new QToolButton(parent);
    b->setIcon(deskIcon(icon, deskColors().muted, 18));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The widgets go at once, deleted later: one may be the widget whose signal runs now.
inline void clearBox(QLayout* layout) { deskClearLayout(layout); }

// Whole days from now to a "yyyy-MM-dd" day, fractions dropped; 999 when the
// text is no date.
inline int daysTo(const QString& day) {
    const QDate d = storedDayOf(day.left(10));
    if (!d.isValid()) return 999;
    return static_cast<int>(Clock::now().secsTo(QDateTime(d, QTime(0, 0))) / 86400);
}

// A card in `parent` around a body, its height the body's own; gives the card,
// and the body to fill in `body`. Made in place, parent first: a part built
// apart and then moved into the page is polished by the style sheet again
// with every move.
inline QWidget* card(QWidget* parent, QWidget*& body) {
    auto* c = new DeskCard(parent);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(12, 10, 12, 10);
    body = new QWidget(c);
    l->addWidget(body);
    return c;
}

} // namespace posparts

using namespace posparts;

// ----- one cart line ---------------------------------------------------------

class PosCartRow : public QFrame {
public:
    // Made in the cart's list (`parent`), each field inside the row from the
    // start: a widget moved into the page after it was made is styled again.
    PosCartRow(PosScreen& screen, int index, bool touch, QWidget* parent) : QFrame(parent), till(screen), at(index) {
        setObjectName(QStringLiteral("posCartRow"));
        // Two lines, so a short window still shows several lines of the sale:
        // the name with its stock and marks above, the fields below. Beside
        // the six fields the name would be cut to a few letters.
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(8, touch ? 8 : 4, 4, touch ? 8 : 4);
        outer->setSpacing(2);
        auto* words = new QHBoxLayout();
        words->setSpacing(8);
        // A long name ends with an ellipsis, whole in its tooltip; it gives
        // way to the stock and the marks, which are never cut.
        name = cutLabel({}, 1, this);
        QFont nameFont = name->font();
        nameFont.setPointSizeF((touch ? 15 : 13.5) * 0.75);
        nameFont.setBold(true);
        name->setFont(nameFont);
        setTextColor(name, deskColors().ink);
        info = label({}, 11.5, false, deskColors().muted, this);
        info->setObjectName(QStringLiteral("posLineInfo"));
        // The marks at their own widths, going on onto a further line where
        // the name would otherwise be squeezed out.
        pillBox = new QWidget(this);
        pills = new DeskFlowLayout(pillBox, 4, 2);
        QSizePolicy pillPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        pillPolicy.setHeightForWidth(true);
        pillBox->setSizePolicy(pillPolicy);
        words->addWidget(name, 1);
        words->addWidget(info, 0, Qt::AlignVCenter);
        words->addWidget(pillBox, 0, Qt::AlignVCenter);
        outer->addLayout(words);
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        row->addStretch(1);
        outer->addLayout(row);

        qty = numberField(62, touch, TLT("Quantity"), this);
        qty->setObjectName(QStringLiteral("posQty"));
        qty->setFixedWidth(quantityWidth(qty));
        row->addWidget(qty);
        level = new QToolButton(this);
        level->setObjectName(QStringLiteral("posLineLevel"));
        level->setToolTip(tlTr(this, TLT("Price level for this line")));
        level->setAutoRaise(true);
        level->setPopupMode(QToolButton::InstantPopup);
        level->setFixedWidth(28);
        row->addWidget(level);
        price = numberField(84, touch, TLT("Price"), this);
        price->setObjectName(QStringLiteral("posPrice"));
        row->addWidget(price);
        disc = numberField(64, touch, TLT("Discount"), this);
        disc->setObjectName(QStringLiteral("posDisc"));
        disc->setToolTip(tlTr(this, TLT("Discount on this line (KSh)")));
        row->addWidget(disc);
        net = label({}, touch ? 15 : 13.5, true, deskColors().ink, this);
        net->setObjectName(QStringLiteral("posNet"));
        net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        net->setFixedWidth(92);
        row->addWidget(net);
        auto* remove = iconButton(DeskIcon::close, TLT("Remove"), this);
        remove->setObjectName(QStringLiteral("posRemove"));
        remove->setFocusPolicy(Qt::NoFocus);
        row->addWidget(remove);

        QObject::connect(qty, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (appliesNumber(qty)) edit([&](TillLine& l) { l.qtyText = t; });
        });
        QObject::connect(price, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (appliesNumber(price)) edit([&](TillLine& l) { l.priceText = t; });
        });
        QObject::connect(disc, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (!appliesNumber(disc)) return;
            edit([&](TillLine& l) {
                l.discText = t;
                l.discEdited = true;
            });
        });
        QObject::connect(remove, &QToolButton::clicked, this, [this] { till.guard([this] { till.removeLine(at); }); });
        auto* menu = new QMenu(level);
        for (int i = 0; i < kLevels.size(); ++i) {
            QAction* a = menu->addAction(tlTr(this, kLevelLabels[i]));
            a->setData(kLevels[i]);
        }
        level->setMenu(menu);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            const TillLine& l = till.model().lines[static_cast<size_t>(at)];
            const QList<QAction*> actions = menu->actions();
            // The level's name as people read it, then its price.
            const auto named = [this](int i, double price) { return tlTr(this, kLevelLabels[i]) + QStringLiteral("  ") + kes(price); };
            actions[0]->setText(named(0, l.retail));
            actions[1]->setText(named(1, l.wholesale > 0 ? l.wholesale : l.retail));
            actions[2]->setText(named(2, l.dealer > 0 ? l.dealer : l.retail));
        });
        QObject::connect(menu, &QMenu::triggered, this, [this](QAction* a) {
            till.guard([&] {
                till.model().switchLevel(&till, a->data().toString(), static_cast<size_t>(at),
                                         sqlDay(Clock::now()));
                till.changed();
            });
        });
        for (QLineEdit* f : {qty, price, disc}) f->installEventFilter(this);
        new TillNumberKeeper(qty, [this]() -> std::optional<QString> {
            if (const TillLine* l = line()) return l->qtyText;
            return std::nullopt;
        });
        new TillNumberKeeper(price, [this]() -> std::optional<QString> {
            if (const TillLine* l = line()) return l->priceText;
            return std::nullopt;
        });
        new TillNumberKeeper(disc, [this]() -> std::optional<QString> {
            if (const TillLine* l = line()) return l->discText;
            return std::nullopt;
        });
    }

    // Shows the line as the model holds it; fields are set only when their
    // text differs, so typing keeps its cursor.
    void show(const TillLine& l, bool selected, bool touch) {
        if (name->text() != l.name) {
            name->setText(l.name);
            name->setToolTip(l.name);
        }
        QString words;
        const bool short_ = l.qty() > l.stock;
        words = tlTr(this, short_ ? TLT("Only %1 in stock") : TLT("%1 in stock")).arg(qty_(l.stock));
        if (!short_) {
            if (l.taxRate > 0) words += tlTr(this, TLT(" · VAT %1%")).arg(qty_(l.taxRate));
            if (l.pack) words += tlTr(this, TLT(" · pack price"));
        }
        info->setText(words);
        setTextColor(info, short_ ? hue::red : deskColors().muted);

        QStringList marks;
        std::vector<std::pair<QString, QColor>> wanted;
        if (l.belowFloor()) wanted.emplace_back(tlTr(this, TLT("Lowest %1")).arg(kes(l.floor())), hue::red);
        if (l.level != QLatin1String("Retailer") && !l.pack) wanted.emplace_back(tlTr(this, levelLabel(l.level)), hue::teal);
        if (l.promoPercent > 0)
            wanted.emplace_back(l.promoName.value_or(QString()).isEmpty()
                                    ? tlTr(this, TLT("Promo %1%")).arg(qty_(l.promoPercent))
                                    : *l.promoName + QStringLiteral(" ") + qty_(l.promoPercent) + QStringLiteral("%"),
                                hue::green);
        if (l.schedule == QLatin1String("DDA")) wanted.emplace_back(tlTr(this, TLT("Controlled (DDA)")), hue::red);
        else if (l.schedule != QLatin1String("OTC")) wanted.emplace_back(tlTr(this, TLT("Prescription only")), hue::amber);
        if (l.nearExpiry) wanted.emplace_back(tlTr(this, TLT("Expires %1")).arg(dayOf(*l.nearExpiry)), hue::amber);
        for (const auto& w : wanted) marks << w.first;
        if (marks != shownMarks) {
            shownMarks = marks;
            clearBox(pills);
            int widest = 0;
            for (const auto& w : wanted) {
                QLabel* mark = pill(w.first, w.second);
                pills->addWidget(mark);
                widest = std::max(widest, mark->sizeHint().width());
            }
            // A mark is never narrower than its text: the name gives way.
            pillBox->setMinimumWidth(widest);
        }
        fitName();
        showHeld(qty, l.qtyText);
        showHeld(price, l.priceText);
        showHeld(disc, l.discText);
        level->setVisible(!l.pack);
        level->setIcon(deskIcon(DeskIcon::tag, l.level == QLatin1String("Retailer") ? deskColors().muted : hue::teal, 16));
        // The line's total is never cut: its column widens for a long figure.
        const QString total = money(Json(l.net()));
        if (net->text() != total) {
            net->setText(total);
            net->setFixedWidth(std::max(92, net->fontMetrics().horizontalAdvance(total) + 4));
        }
        const bool bad = !l.unreadable().isEmpty();
        net->setToolTip(bad ? tlTr(this, TLT("A field of this line is not a number")) : QString());
        if (selected != isSelected) {
            isSelected = selected;
            setStyleSheet(selected ? QStringLiteral("#posCartRow { background: %1; border-radius: 8px; }")
                                         .arg(css(withAlpha(deskColors().accent, 0.12)))
                                   : QString());
        }
        (void)touch;
    }

    void setIndex(int index) { at = index; }
    QLineEdit* qtyField() const { return qty; }
    QLineEdit* field(PosScreen::PadField which) const {
        return which == PosScreen::PadField::qty ? qty : which == PosScreen::PadField::price ? price : disc;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        fitName();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* f = qobject_cast<QLineEdit*>(watched);
            // A tap on a line's field makes it where the touch keypad types.
            if (f == qty) till.setKeypadTarget(at, PosScreen::PadField::qty);
            else if (f == price) till.setKeypadTarget(at, PosScreen::PadField::price);
            else if (f == disc) till.setKeypadTarget(at, PosScreen::PadField::disc);
            till.guard([this] { selectMe(); });
            if (f) QMetaObject::invokeMethod(f, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
        return QFrame::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        QFrame::mousePressEvent(event);
        till.guard([this] { selectMe(); });
    }

private:
    static QString qty_(double v) { return tillora::qty(Json(v)); }
    // The name keeps half the line (all of it when shorter): the stock and the
    // marks beside it go on, the marks onto a further line, before it is cut.
    // Measured on the cart's visible width, never the row's own: a minimum
    // that followed the row's width would widen the row it is part of.
    void fitName() {
        const QWidget* list = parentWidget();
        const QWidget* port = list ? list->parentWidget() : nullptr;
        const int room = port ? port->width() - 4 : width();
        const int whole = name->fontMetrics().horizontalAdvance(name->text()) + 2;
        const int others = info->sizeHint().width() + pillBox->minimumWidth() + 2 * 8 + 12;
        const int least = std::max(60, std::min({whole, std::max(90, room / 2), room - others}));
        if (name->minimumWidth() != least) name->setMinimumWidth(least);
    }
    void selectMe() {
        if (till.finder().selected == at) return;
        till.finder().selected = at;
        till.changed();
    }
    // The row's line in the sale; none once it is gone.
    const TillLine* line() const {
        const auto& lines = till.model().lines;
        if (at < 0 || static_cast<size_t>(at) >= lines.size()) return nullptr;
        return &lines[static_cast<size_t>(at)];
    }

    template <typename F>
    void edit(F change) {
        till.guard([&] {
            auto& lines = till.model().lines;
            if (at < 0 || static_cast<size_t>(at) >= lines.size()) return;
            change(lines[static_cast<size_t>(at)]);
            till.model().syncCash(sqlDay(Clock::now()));
            till.changed();
        });
    }

    PosScreen& till;
    int at;
    bool isSelected = false;
    QStringList shownMarks;
    QLabel* name;
    QLabel* info;
    QWidget* pillBox;
    DeskFlowLayout* pills;
    QLineEdit* qty;
    QToolButton* level;
    QLineEdit* price;
    QLineEdit* disc;
    QLabel* net;
};

} // namespace tillora
