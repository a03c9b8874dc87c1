#include "till/pos_screen.h"

#include "desk/customer_display.h"
#include "desk/desk_perms.h"
#include "desk/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/desk_dialog.h"
#include "desk/kit/desk_grid.h"
#include "desk/kit/desk_icons.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_page.h"
#include "desk/kit/desk_segmented.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/tl_session.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/helpers.h"
#include "till/till_guard.h"
#include "till/till_promos.h"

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
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

const QStringList kLevels{QStringLiteral("Retailer"), QStringLiteral("Wholesaler"), QStringLiteral("Dealer")};
const QStringList kLevelLabels{QStringLiteral("Retail"), QStringLiteral("Wholesale"), QStringLiteral("Dealer")};

QString levelLabel(const QString& level) {
    const int i = kLevels.indexOf(level);
    return i < 0 ? level : kLevelLabels[i];
}

QString textOf(const Json& row, const char* key) { return qstr(asText(row.value(key, Json()))); }

QLabel* label(const QString& text, double size, bool bold, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(size * 0.75);
    f.setBold(bold);
    l->setFont(f);
    setTextColor(l, color);
    return l;
}

// A till number field: figures and a point only, right-aligned.
QLineEdit* numberField(double width, bool touch, QWidget* parent = nullptr) {
    auto* e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), e));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(static_cast<int>(touch ? width + 16 : width));
    QFont f = e->font();
    f.setPointSizeF((touch ? 17 : 14) * 0.75);
    e->setFont(f);
    e->setMinimumHeight(touch ? 44 : 30);
    return e;
}

QToolButton* iconButton(DeskIcon icon, const QString& tip, QWidget* parent = nullptr) {
    auto* b = new QToolButton(parent);
    b->setIcon(deskIcon(icon, deskColors().muted, 18));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void clearBox(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Later: the widget may be the one whose signal runs now.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

// Whole days from now to a "yyyy-MM-dd" day, fractions dropped; 999 when the
// text is no date.
int daysTo(const QString& day) {
    const QDate d = QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return 999;
    return static_cast<int>(Clock::now().secsTo(QDateTime(d, QTime(0, 0))) / 86400);
}

// A card around a body, its height the body's own.
QWidget* card(QWidget* body) {
    auto* c = new DeskCard();
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(12, 10, 12, 10);
    l->addWidget(body);
    return c;
}

} // namespace

// ----- one cart line ---------------------------------------------------------

class PosCartRow : public QFrame {
public:
    PosCartRow(PosScreen& screen, int index, bool touch) : QFrame(nullptr), till(screen), at(index) {
        setObjectName(QStringLiteral("posCartRow"));
        // The name, stock and marks take a line of their own above the fields:
        // beside six fields they would be cut to a few letters.
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(8, touch ? 8 : 5, 4, touch ? 8 : 5);
        outer->setSpacing(4);
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        auto* words = new QVBoxLayout();
        words->setSpacing(1);
        name = label({}, touch ? 15 : 13.5, true, deskColors().ink);
        name->setMinimumWidth(40);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        info = label({}, 11.5, false, deskColors().muted);
        info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* pillBox = new QWidget(this);
        pillBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        pills = new QHBoxLayout(pillBox);
        pills->setSpacing(4);
        pills->setContentsMargins(0, 1, 0, 0);
        words->addWidget(name);
        words->addWidget(info);
        words->addWidget(pillBox);
        outer->addLayout(words);
        row->addStretch(1);
        outer->addLayout(row);

        qty = numberField(62, touch);
        qty->setObjectName(QStringLiteral("posQty"));
        row->addWidget(qty);
        level = new QToolButton(this);
        level->setObjectName(QStringLiteral("posLineLevel"));
        level->setToolTip(QStringLiteral("Price level for this line"));
        level->setAutoRaise(true);
        level->setPopupMode(QToolButton::InstantPopup);
        level->setFixedWidth(28);
        row->addWidget(level);
        price = numberField(84, touch);
        price->setObjectName(QStringLiteral("posPrice"));
        row->addWidget(price);
        disc = numberField(64, touch);
        disc->setObjectName(QStringLiteral("posDisc"));
        disc->setToolTip(QStringLiteral("Discount on this line (KSh)"));
        row->addWidget(disc);
        net = label({}, touch ? 15 : 13.5, true, deskColors().ink);
        net->setObjectName(QStringLiteral("posNet"));
        net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        net->setFixedWidth(92);
        row->addWidget(net);
        auto* remove = iconButton(DeskIcon::close, QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("posRemove"));
        remove->setFocusPolicy(Qt::NoFocus);
        row->addWidget(remove);

        QObject::connect(qty, &QLineEdit::textEdited, this, [this](const QString& t) {
            edit([&](TillLine& l) { l.qtyText = t; });
        });
        QObject::connect(price, &QLineEdit::textEdited, this, [this](const QString& t) {
            edit([&](TillLine& l) { l.priceText = t; });
        });
        QObject::connect(disc, &QLineEdit::textEdited, this, [this](const QString& t) {
            edit([&](TillLine& l) {
                l.discText = t;
                l.discEdited = true;
            });
        });
        QObject::connect(remove, &QToolButton::clicked, this, [this] { till.guard([this] { till.removeLine(at); }); });
        auto* menu = new QMenu(level);
        for (int i = 0; i < kLevels.size(); ++i) {
            QAction* a = menu->addAction(kLevelLabels[i]);
            a->setData(kLevels[i]);
        }
        level->setMenu(menu);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            const TillLine& l = till.model().lines[static_cast<size_t>(at)];
            const QList<QAction*> actions = menu->actions();
            actions[0]->setText(QStringLiteral("Retail  ") + kes(l.retail));
            actions[1]->setText(QStringLiteral("Wholesale  ") + kes(l.wholesale > 0 ? l.wholesale : l.retail));
            actions[2]->setText(QStringLiteral("Dealer  ") + kes(l.dealer > 0 ? l.dealer : l.retail));
        });
        QObject::connect(menu, &QMenu::triggered, this, [this](QAction* a) {
            till.guard([&] {
                till.model().switchLevel(&till, a->data().toString(), static_cast<size_t>(at),
                                         sqlDay(Clock::now()));
                till.changed();
            });
        });
        for (QLineEdit* f : {qty, price, disc}) f->installEventFilter(this);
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
        words = short_ ? QStringLiteral("Only ") + qty_(l.stock) + QStringLiteral(" in stock")
                       : qty_(l.stock) + QStringLiteral(" in stock");
        if (!short_) {
            if (l.taxRate > 0) words += QStringLiteral(" · VAT ") + qty_(l.taxRate) + QStringLiteral("%");
            if (l.pack) words += QStringLiteral(" · pack price");
        }
        info->setText(words);
        setTextColor(info, short_ ? hue::red : deskColors().muted);

        QStringList marks;
        std::vector<std::pair<QString, QColor>> wanted;
        if (l.belowFloor()) wanted.emplace_back(QStringLiteral("Lowest ") + kes(l.floor()), hue::red);
        if (l.level != QLatin1String("Retailer") && !l.pack) wanted.emplace_back(levelLabel(l.level), hue::teal);
        if (l.promoPercent > 0)
            wanted.emplace_back(l.promoName.value_or(QString()).isEmpty()
                                    ? QStringLiteral("Promo ") + qty_(l.promoPercent) + QStringLiteral("%")
                                    : *l.promoName + QStringLiteral(" ") + qty_(l.promoPercent) + QStringLiteral("%"),
                                hue::green);
        if (l.schedule == QLatin1String("DDA")) wanted.emplace_back(QStringLiteral("Controlled (DDA)"), hue::red);
        else if (l.schedule != QLatin1String("OTC")) wanted.emplace_back(QStringLiteral("Prescription only"), hue::amber);
        if (l.nearExpiry) wanted.emplace_back(QStringLiteral("Expires ") + dayOf(*l.nearExpiry), hue::amber);
        for (const auto& w : wanted) marks << w.first;
        if (marks != shownMarks) {
            shownMarks = marks;
            clearBox(pills);
            for (const auto& w : wanted) pills->addWidget(pill(w.first, w.second));
            pills->addStretch(1);
        }
        if (qty->text() != l.qtyText) qty->setText(l.qtyText);
        if (price->text() != l.priceText) price->setText(l.priceText);
        if (disc->text() != l.discText) disc->setText(l.discText);
        level->setVisible(!l.pack);
        level->setIcon(deskIcon(DeskIcon::tag, l.level == QLatin1String("Retailer") ? deskColors().muted : hue::teal, 16));
        net->setText(money(Json(l.net())));
        const bool bad = !l.unreadable().isEmpty();
        net->setToolTip(bad ? QStringLiteral("A field of this line is not a number") : QString());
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* f = qobject_cast<QLineEdit*>(watched);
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
    void selectMe() {
        if (till.finder().selected == at) return;
        till.finder().selected = at;
        till.changed();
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
    QHBoxLayout* pills;
    QLineEdit* qty;
    QToolButton* level;
    QLineEdit* price;
    QLineEdit* disc;
    QLabel* net;
};

// ----- the screen ------------------------------------------------------------

PosFocusSignal& PosScreen::focusSignal() {
    static PosFocusSignal signal;
    return signal;
}

PosScreen::PosScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("posScreen"));
    ask = std::make_unique<TillDialogs>(this);
    search = new TillSearch(sale, *ask, this);
    connect(search, &TillSearch::changed, this, [this] {
        guard([this] {
            renderResults();
            changed();
        });
    });
    connect(search, &TillSearch::boxCleared, this, [this] {
        if (searchBox) searchBox->clear();
    });
    connect(&focusSignal(), &PosFocusSignal::changed, this, [this] { focusSearch(); });
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f10, &QShortcut::activated, this, [this] { complete(); });
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this] { complete(); });
    }
    auto* ctrlN = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    ctrlN->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlN, &QShortcut::activated, this, [this] { newCustomer(); });
}

PosScreen::~PosScreen() = default;

QString PosScreen::day() const { return sqlDay(Clock::now()); }
bool PosScreen::touchMode() const { return DeviceSettings::instance().touch; }

void PosScreen::load() {
    // The payment types first: without them no sale can be paid, so a failed
    // read shows its message with Retry instead of a till that cannot finish.
    const Json answer = Api::get(QStringLiteral("payment-types"));
    std::vector<Json> types;
    const Json data = answer.value("data", Json::array());
    if (data.is_array())
        for (const Json& row : data) {
            const Json status = row.value("status", Json());
            if (!status.is_null() && asDouble(status) == 0 && !(status.is_string() && asText(status) != "0")) continue;
            types.push_back(Json{{"id", row.value("id", Json())}, {"name", row.value("name", Json())}});
        }
    sale.payTypes = types;
    search->loadCustomers();
    sale.promos = loadPromos();
    search->loadQuick();
    if (!readyFlag) {
        TillGuard::reset();
        TillRedemption::clear();
        sale.resetPays();
        readyFlag = true;
        search->runSearch(QString());
        QTimer::singleShot(0, this, [this] { focusSearch(); });
    }
}

void PosScreen::render() {
    if (!built) build();
    shownLines = -1;
    shownPays = -1;
    renderQuick();
    renderResults();
    changed();
}

void PosScreen::build() {
    built = true;
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("posContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(buildLeft(), 1);
    rightPane = new QScrollArea();
    rightPane->setObjectName(QStringLiteral("posRight"));
    rightPane->setFrameShape(QFrame::NoFrame);
    rightPane->setWidgetResizable(true);
    rightPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightPane->setWidget(buildRight());
    // The complete button stays in sight below the pane, however short the
    // window: it is what the cashier presses most.
    rightBox = new QWidget();
    auto* rightCol = new QVBoxLayout(rightBox);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->setSpacing(8);
    rightCol->addWidget(rightPane, 1);
    rightCol->addWidget(completeButton);
    row->addWidget(rightBox);
    setContent(content);
    fitPanes();
}

void PosScreen::fitPanes() {
    if (!rightPane) return;
    // 560 wide where the window allows it; on a narrow window the search keeps
    // at least 400.
    const int width = std::clamp(this->width() - 42 - 360, 500, 560);
    // Room for the pane's scroll bar, so a short window never clips the
    // figures at the right edge.
    const int bar = rightPane->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    rightPane->setFixedWidth(width + bar);
    rightBox->setFixedWidth(width + bar);
    rightPane->widget()->setMaximumWidth(width);
    const bool narrow = width < 540;
    // On a narrow pane the balance owed goes under the price switch.
    if (narrow && owesPill->parentWidget() && priceRow->indexOf(owesPill) >= 0) {
        priceRow->removeWidget(owesPill);
        owesRow->addWidget(owesPill);
        owesRow->addStretch(1);
    } else if (!narrow && owesRow->indexOf(owesPill) >= 0) {
        owesRow->removeWidget(owesPill);
        while (owesRow->count() > 0) delete owesRow->takeAt(0);
        priceRow->insertWidget(2, owesPill);
    }
}

void PosScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    fitPanes();
}

QWidget* PosScreen::buildLeft() {
    auto* left = new QWidget();
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    searchBox = new QLineEdit();
    searchBox->setObjectName(QStringLiteral("posSearch"));
    searchBox->setPlaceholderText(QStringLiteral("Scan a barcode or type a medicine, generic or code, then Enter"));
    searchBox->addAction(deskIcon(DeskIcon::search, deskColors().muted, 18), QLineEdit::LeadingPosition);
    searchBox->setClearButtonEnabled(true);
    QFont f = searchBox->font();
    f.setPointSizeF(17 * 0.75);
    searchBox->setFont(f);
    searchBox->setMinimumHeight(44);
    searchBox->installEventFilter(this);
    connect(searchBox, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The clear button empties the box: the in-stock list again.
        if (t.isEmpty() && !search->boxText.isEmpty()) guard([this] { search->onSearchChanged(QString()); });
    });
    connect(searchBox, &QLineEdit::textEdited, this, [this](const QString& t) {
        guard([&] { search->onSearchChanged(t); });
    });
    connect(searchBox, &QLineEdit::returnPressed, this, [this] {
        guard([this] { search->onSearchSubmit(searchBox->text()); });
    });
    col->addWidget(searchBox);

    quickBox = new QWidget();
    auto* quickCol = new QVBoxLayout(quickBox);
    quickCol->setContentsMargins(0, 0, 0, 0);
    quickCol->setSpacing(4);
    quickCaption = label(QStringLiteral("Best sellers"), 12, true, deskColors().muted);
    quickCol->addWidget(quickCaption);
    auto* quickScroll = new QScrollArea();
    quickScroll->setFrameShape(QFrame::NoFrame);
    quickScroll->setWidgetResizable(true);
    quickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget();
    quickRow = new QHBoxLayout(chips);
    quickRow->setContentsMargins(0, 0, 0, 0);
    quickRow->setSpacing(6);
    quickScroll->setWidget(chips);
    quickScroll->setObjectName(QStringLiteral("posQuick"));
    quickCol->addWidget(quickScroll);
    col->addWidget(quickBox);

    results = new DeskGrid();
    results->setObjectName(QStringLiteral("posResults"));
    results->setKey(QStringLiteral("id"));
    results->setEmptyText(QStringLiteral("No medicine matches. Add it in Medicines & Stock (F3)."));
    std::vector<DeskCol> cols;
    DeskCol medicine;
    medicine.label = QStringLiteral("Medicine");
    medicine.flex = 6;
    medicine.cell = [](const Json& r) {
        DeskCell c(textOf(r, "productName"), std::nullopt, true);
        c.sub = textOf(r, "generic");
        return c;
    };
    medicine.sortKey = [](const Json& r) { return Json(sstr(textOf(r, "productName").toLower())); };
    cols.push_back(medicine);
    DeskCol code;
    code.label = QStringLiteral("Code");
    code.flex = 2;
    code.cell = [](const Json& r) { return DeskCell(textOf(r, "productCode")); };
    code.sortKey = [](const Json& r) { return Json(sstr(textOf(r, "productCode").toLower())); };
    cols.push_back(code);
    DeskCol stock;
    stock.label = QStringLiteral("In stock");
    stock.flex = 2;
    stock.numeric = true;
    stock.cell = [](const Json& r) {
        const double s = asDouble(r.value("stock", Json()));
        return DeskCell(qty(Json(s)), s > 0 ? std::nullopt : std::optional<QColor>(hue::red), true);
    };
    stock.sortKey = [](const Json& r) { return Json(asDouble(r.value("stock", Json()))); };
    cols.push_back(stock);
    DeskCol expiry;
    expiry.label = QStringLiteral("Next expiry");
    expiry.flex = 2;
    expiry.cell = [](const Json& r) {
        const QString near = textOf(r, "nearest");
        if (near.isEmpty()) return DeskCell(QStringLiteral("—"), deskColors().muted);
        const int days = daysTo(near);
        const std::optional<QColor> color = days < 90    ? std::optional<QColor>(hue::red)
                                            : days < 180 ? std::optional<QColor>(hue::amber)
                                                         : std::nullopt;
        return DeskCell(dayOf(near), color, days < 180);
    };
    expiry.sortKey = [](const Json& r) {
        const QString near = textOf(r, "nearest");
        return Json(near.isEmpty() ? std::string("9999") : sstr(near));
    };
    cols.push_back(expiry);
    results->setColumns(cols);
    results->setRowColor([](const Json& r) -> std::optional<QColor> {
        if (asDouble(r.value("stock", Json())) > 0) return std::nullopt;
        return withAlpha(hue::red, 0.08);
    });
    results->setOnOpen([this](const Json& r) { addRow(r); });
    col->addWidget(results, 1);

    hintLine = label(QStringLiteral("Enter adds the best match · Double-click a row · Esc clears · F8 hold · Ctrl+R "
                                    "recall · Ctrl+N new customer · Ctrl +/- quantity · F10 complete"),
                     11.5, false, deskColors().muted);
    hintLine->setObjectName(QStringLiteral("posHint"));
    hintLine->setWordWrap(true);
    col->addWidget(hintLine);
    return left;
}

QWidget* PosScreen::buildRight() {
    auto* right = new QWidget();
    auto* col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(buildCustomerPanel());
    QWidget* cart = buildCartPanel();
    cart->setMinimumHeight(170);
    col->addWidget(cart, 1);
    alertBox = new QFrame();
    alertBox->setObjectName(QStringLiteral("posAlerts"));
    alertBox->setStyleSheet(QStringLiteral("#posAlerts { background: %1; border-radius: 10px; }")
                                .arg(css(withAlpha(hue::red, 0.10))));
    alertRows = new QVBoxLayout(alertBox);
    alertRows->setContentsMargins(10, 8, 10, 8);
    alertRows->setSpacing(4);
    alertBox->hide();
    col->addWidget(alertBox);
    col->addWidget(buildTotals());
    return right;
}

QWidget* PosScreen::buildCustomerPanel() {
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* who = new QHBoxLayout();
    customerBox = new QLineEdit();
    customerBox->setObjectName(QStringLiteral("posCustomer"));
    customerBox->setPlaceholderText(QStringLiteral("Walk-in customer · type a name or phone"));
    customerBox->addAction(deskIcon(DeskIcon::personSearch, deskColors().muted, 18), QLineEdit::LeadingPosition);
    customerOptions = new QStandardItemModel(this);
    customerCompleter = new QCompleter(customerOptions, this);
    customerCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    customerCompleter->setCompletionRole(Qt::UserRole);
    customerCompleter->setMaxVisibleItems(7);
    customerBox->setCompleter(customerCompleter);
    customerCompleter->popup()->setMinimumWidth(420);
    connect(customerBox, &QLineEdit::textEdited, this, [this](const QString& t) { refreshCustomerOptions(t); });
    connect(customerCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                const int row = index.data(Qt::UserRole + 1).toInt();
                if (row < 0 || static_cast<size_t>(row) >= customerMatches.size()) return;
                const Json chosen = customerMatches[static_cast<size_t>(row)];
                QTimer::singleShot(0, this, [this, chosen] { guard([&] { chooseCustomer(chosen); }); });
            });
    who->addWidget(customerBox, 1);
    walkInButton = iconButton(DeskIcon::personOff, QStringLiteral("Walk-in"));
    walkInButton->setObjectName(QStringLiteral("posWalkIn"));
    connect(walkInButton, &QToolButton::clicked, this, [this] { guard([this] { chooseCustomer(std::nullopt); }); });
    who->addWidget(walkInButton);
    newCustomerButton = iconButton(DeskIcon::person, QStringLiteral("New customer (Ctrl+N)"));
    newCustomerButton->setObjectName(QStringLiteral("posNewCustomer"));
    connect(newCustomerButton, &QToolButton::clicked, this, [this] { newCustomer(); });
    who->addWidget(newCustomerButton);
    col->addLayout(who);

    auto* prices = new QHBoxLayout();
    prices->addWidget(label(QStringLiteral("Prices"), 12.5, false, deskColors().muted));
    levelSwitch = new DeskSegmented(kLevelLabels, 0, [this](int i) {
        guard([&] {
            if (!sale.switchLevel(this, kLevels[i], std::nullopt, day())) {
                levelSwitch->setCurrent(std::max(0, static_cast<int>(kLevels.indexOf(sale.level))));
                return;
            }
            changed();
        });
    });
    levelSwitch->setObjectName(QStringLiteral("posLevel"));
    prices->addWidget(levelSwitch);
    owesPill = pill(QString(), hue::red);
    owesPill->setObjectName(QStringLiteral("posOwes"));
    prices->addWidget(owesPill);
    prices->addStretch(1);
    col->addLayout(prices);
    priceRow = prices;
    owesRow = new QHBoxLayout();
    col->addLayout(owesRow);

    customerPanel = new TillCustomerPanel();
    customerPanel->canApply = [this](double value) { return value <= sale.total() + 0.005; };
    customerPanel->onApply = [this](double value) {
        sale.billPercent = false;
        sale.billDiscText = fmt(tillNumber(sale.billDiscText).value_or(0) + value);
        sale.syncCash(day());
        changed();
    };
    customerPanel->hide();
    col->addWidget(customerPanel);
    return card(body);
}

QWidget* PosScreen::buildCartPanel() {
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* head = new QHBoxLayout();
    cartTitle = label(QString(), 15, true, deskColors().ink);
    cartTitle->setObjectName(QStringLiteral("posCartTitle"));
    head->addWidget(cartTitle, 1);
    auto headButton = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::TabFocus);
        head->addWidget(b);
        return b;
    };
    drawerButton = headButton(QStringLiteral("Drawer"), "posDrawer");
    connect(drawerButton, &QPushButton::clicked, this, [this] { manualDrawer(); });
    recallButton = headButton(QStringLiteral("Recall"), "posRecall");
    connect(recallButton, &QPushButton::clicked, this, [this] {
        if (onRecall) guard(onRecall);
    });
    holdButton = headButton(QStringLiteral("Hold"), "posHold");
    connect(holdButton, &QPushButton::clicked, this, [this] {
        if (onHold) guard(onHold);
    });
    clearButton = headButton(QStringLiteral("Clear"), "posClear");
    clearButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(css(hue::red)));
    connect(clearButton, &QPushButton::clicked, this, [this] {
        guard([this] {
            if (deskConfirm(this, QStringLiteral("Clear this sale?"), QStringLiteral("All items will be removed."),
                            QStringLiteral("Clear"), true))
                clear();
        });
    });
    col->addLayout(head);

    cartEmpty = new QWidget();
    auto* emptyCol = new QVBoxLayout(cartEmpty);
    auto* basket = new QLabel();
    basket->setPixmap(deskIconPixmap(DeskIcon::cart, deskColors().muted, 40));
    basket->setAlignment(Qt::AlignCenter);
    emptyCol->addStretch(1);
    emptyCol->addWidget(basket);
    auto* emptyText = label(QStringLiteral("Scan or search to add medicines"), 13, false, deskColors().muted);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(emptyText);
    emptyCol->addStretch(1);
    col->addWidget(cartEmpty, 1);

    cartScroll = new QScrollArea();
    cartScroll->setObjectName(QStringLiteral("posCart"));
    cartScroll->setFrameShape(QFrame::NoFrame);
    cartScroll->setWidgetResizable(true);
    cartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cartList = new QWidget();
    cartRows = new QVBoxLayout(cartList);
    cartRows->setContentsMargins(0, 0, 4, 0);
    cartRows->setSpacing(0);
    cartRows->addStretch(1);
    cartScroll->setWidget(cartList);
    col->addWidget(cartScroll, 1);
    return card(body);
}

QWidget* PosScreen::buildTotals() {
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    auto figure = [&](const QString& name, QLabel*& value, const char* objectName) {
        auto* w = new QWidget();
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(label(name, 12.5, false, deskColors().muted));
        r->addStretch(1);
        value = label(QString(), 13, true, deskColors().ink);
        value->setObjectName(QLatin1String(objectName));
        r->addWidget(value);
        col->addWidget(w);
        return w;
    };
    figure(QStringLiteral("Items"), itemsValue, "posItems");
    lineDiscRow = figure(QStringLiteral("Line discounts"), lineDiscValue, "posLineDiscounts");
    vatRow = figure(QStringLiteral("VAT"), vatValue, "posVat");

    auto* bill = new QHBoxLayout();
    bill->addWidget(label(QStringLiteral("Bill discount"), 12.5, false, deskColors().muted));
    bill->addStretch(1);
    billDiscField = numberField(90, false);
    billDiscField->setObjectName(QStringLiteral("posBillDiscount"));
    billDiscField->setText(sale.billDiscText);
    connect(billDiscField, &QLineEdit::textEdited, this, [this](const QString& t) {
        guard([&] {
            sale.billDiscText = t;
            sale.syncCash(day());
            changed();
        });
    });
    bill->addWidget(billDiscField);
    billMode = new DeskSegmented({QStringLiteral("KSh"), QStringLiteral("%")}, 0, [this](int i) {
        guard([&] {
            sale.billPercent = i == 1;
            sale.syncCash(day());
            changed();
        });
    });
    billMode->setObjectName(QStringLiteral("posBillMode"));
    bill->addWidget(billMode);
    col->addLayout(bill);

    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(css(deskColors().border)));
    col->addWidget(line);
    auto* total = new QHBoxLayout();
    total->addWidget(label(QStringLiteral("TOTAL"), 18, true, deskColors().ink));
    total->addStretch(1);
    totalValue = label(QString(), 24, true, hue::brandBlue);
    totalValue->setObjectName(QStringLiteral("posTotal"));
    total->addWidget(totalValue);
    col->addLayout(total);

    payList = new QWidget();
    payRows = new QVBoxLayout(payList);
    payRows->setContentsMargins(0, 0, 0, 0);
    payRows->setSpacing(4);
    col->addWidget(payList);
    chipBox = new QWidget();
    chipRow = new QHBoxLayout(chipBox);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    col->addWidget(chipBox);

    changeRow = figure(QStringLiteral("Change"), changeValue, "posChange");
    setTextColor(changeValue, hue::green);
    dueRow = new QWidget();
    auto* dueLine = new QHBoxLayout(dueRow);
    dueLine->setContentsMargins(0, 0, 0, 0);
    dueLabel = label(QString(), 12.5, true, hue::red);
    dueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dueLine->addWidget(dueLabel, 1);
    dueValue = label(QString(), 13, true, hue::red);
    dueValue->setObjectName(QStringLiteral("posDue"));
    dueLine->addWidget(dueValue);
    col->addWidget(dueRow);

    completeButton = new QPushButton(QStringLiteral("Complete sale  (F10)"));
    completeButton->setObjectName(QStringLiteral("posComplete"));
    completeButton->setIcon(deskIcon(DeskIcon::check, Qt::white, 20));
    completeButton->setMinimumHeight(52);
    completeButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; "
                                                 "border-radius: 10px; border: none; } "
                                                 "QPushButton:disabled { background: %2; color: %3; }")
                                      .arg(css(hue::green), css(deskColors().border), css(deskColors().muted)));
    connect(completeButton, &QPushButton::clicked, this, [this] { complete(); });
    return card(body);
}

// ----- showing the sale -------------------------------------------------------

void PosScreen::changed() {
    if (!built || !readyFlag) return;
    const bool touch = touchMode();
    hintLine->setVisible(!touch);
    results->setRowHeight(touch ? 56 : 40);
    renderCart();
    renderCustomer();
    renderAlerts();
    renderPays();
    renderTotals();
    publishDisplay();
}

void PosScreen::renderQuick() {
    if (!built) return;
    clearBox(quickRow);
    const bool touch = touchMode();
    for (const Json& row : search->quick) {
        auto* chip = new QPushButton(textOf(row, "productName"));
        chip->setObjectName(QStringLiteral("posQuickChip"));
        chip->setIcon(deskIcon(DeskIcon::bolt, hue::amber, 16));
        chip->setFixedHeight(touch ? 46 : 36);
        QFont f = chip->font();
        f.setBold(true);
        f.setPointSizeF((touch ? 14 : 12.5) * 0.75);
        chip->setFont(f);
        chip->setFocusPolicy(Qt::NoFocus);
        connect(chip, &QPushButton::clicked, this, [this, row] { addRow(row); });
        quickRow->addWidget(chip);
    }
    quickRow->addStretch(1);
    quickBox->setVisible(!search->quick.empty());
    quickBox->findChild<QScrollArea*>()->setFixedHeight(touch ? 50 : 40);
}

void PosScreen::renderResults() {
    if (!built) return;
    if (results->rows().size() == search->results.size()) {
        bool same = true;
        for (size_t i = 0; i < search->results.size() && same; ++i)
            same = results->rows()[i] == search->results[i];
        if (same) return;
    }
    results->setRows(search->results);
}

void PosScreen::renderCart() {
    const int n = static_cast<int>(sale.lines.size());
    cartTitle->setText(QStringLiteral("Sale · %1 %2").arg(n).arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items")));
    drawerButton->setVisible(!DeviceSettings::instance().drawerPrinter.isEmpty());
    recallButton->setVisible(static_cast<bool>(onRecall));
    holdButton->setVisible(static_cast<bool>(onHold));
    holdButton->setEnabled(n > 0);
    clearButton->setEnabled(n > 0);
    cartEmpty->setVisible(n == 0);
    cartScroll->setVisible(n > 0);
    if (n != shownLines) {
        // Lines came or went: the rows again (fields of a line removed go with it).
        const bool touch = touchMode();
        for (PosCartRow* r : rows) {
            r->hide();
            r->setParent(nullptr);
            r->deleteLater();
        }
        rows.clear();
        while (cartRows->count() > 0) delete cartRows->takeAt(0);
        for (int i = 0; i < n; ++i) {
            auto* r = new PosCartRow(*this, i, touch);
            cartRows->addWidget(r);
            rows.push_back(r);
        }
        cartRows->addStretch(1);
        shownLines = n;
    }
    renderRows();
}

void PosScreen::renderRows() {
    const bool touch = touchMode();
    for (size_t i = 0; i < rows.size() && i < sale.lines.size(); ++i)
        rows[i]->show(sale.lines[i], search->selected == static_cast<int>(i), touch);
}

void PosScreen::renderCustomer() {
    const bool chosen = sale.customer.has_value();
    walkInButton->setVisible(chosen);
    const int level = std::max(0, static_cast<int>(kLevels.indexOf(sale.level)));
    if (levelSwitch->current() != level) levelSwitch->setCurrent(level);
    const double due = chosen ? asDouble(sale.customer->value("due", Json())) : 0;
    owesPill->setVisible(due > 0);
    if (due > 0) {
        owesPill->setText(QStringLiteral("Owes ") + kes(due));
        owesPill->setToolTip(owesPill->text());
    }
    const std::optional<int64_t> id =
        chosen ? std::optional<int64_t>(asInt(sale.customer->value("id", Json()))) : std::nullopt;
    if (customerPanel->partyId() != id) customerPanel->setPartyId(id);
    if (!customerBox->hasFocus()) {
        const QString name = chosen ? textOf(*sale.customer, "name") : QString();
        if (customerBox->text() != name) customerBox->setText(name);
    }
}

void PosScreen::renderAlerts() {
    // The rules are checked again only when the medicines of the cart change,
    // not at every keystroke in a field.
    QString key;
    for (const TillLine& l : sale.lines) key += QString::number(l.productId) + QLatin1Char(',');
    if (key == shownAlertKey) return;
    shownAlertKey = key;
    const std::vector<CartAlert> alerts = sale.lines.size() > 1 ? search->alerts() : std::vector<CartAlert>();
    clearBox(alertRows);
    alertBox->setVisible(!alerts.empty());
    for (const CartAlert& a : alerts) {
        auto* l = label(a.severity + QStringLiteral(": ") + a.nameA + QStringLiteral(" + ") + a.nameB +
                            QStringLiteral(". ") + a.effect + QStringLiteral(" ") + a.advice,
                        12, false, deskColors().ink);
        l->setWordWrap(true);
        alertRows->addWidget(l);
    }
}

void PosScreen::renderPays() {
    QString types;
    for (const TillPay& p : sale.pays) types += QString::number(p.typeId) + QLatin1Char(',');
    if (types != shownTypes) {
        shownTypes = types;
        clearBox(payRows);
        payFields.clear();
        for (size_t i = 0; i < sale.pays.size(); ++i) {
            const TillPay& p = sale.pays[i];
            auto* w = new QWidget();
            w->setObjectName(QStringLiteral("posPayRow"));
            auto* r = new QHBoxLayout(w);
            r->setContentsMargins(0, 0, 0, 0);
            r->setSpacing(6);
            auto* name = label(p.typeName, 13, true, deskColors().ink);
            name->setFixedWidth(110);
            name->setToolTip(p.typeName);
            r->addWidget(name);
            auto* amount = numberField(120, touchMode());
            amount->setObjectName(QStringLiteral("posPayAmount"));
            amount->setPlaceholderText(QStringLiteral("KSh "));
            amount->setText(p.amountText);
            connect(amount, &QLineEdit::textEdited, this, [this, i](const QString& t) {
                guard([&] {
                    if (i >= sale.pays.size()) return;
                    sale.pays[i].type(t);
                    changed();
                });
            });
            r->addWidget(amount);
            payFields.push_back(amount);
            if (p.typeName.toLower().contains(QStringLiteral("pesa"))) {
                auto* ref = new QLineEdit();
                ref->setObjectName(QStringLiteral("posPayRef"));
                ref->setPlaceholderText(QStringLiteral("M-Pesa code"));
                ref->setMaxLength(40);
                ref->setText(p.refText);
                connect(ref, &QLineEdit::textEdited, this, [this, i, ref](const QString& t) {
                    const int at = ref->cursorPosition();
                    ref->setText(t.toUpper());
                    ref->setCursorPosition(at);
                    if (i < sale.pays.size()) sale.pays[i].refText = t.toUpper();
                });
                r->addWidget(ref, 1);
            } else {
                r->addStretch(1);
            }
            if (i > 0) {
                auto* remove = iconButton(DeskIcon::close, QStringLiteral("Remove"));
                remove->setObjectName(QStringLiteral("posPayRemove"));
                connect(remove, &QToolButton::clicked, this, [this, i] {
                    guard([&] {
                        if (i >= sale.pays.size()) return;
                        sale.pays.erase(sale.pays.begin() + static_cast<std::ptrdiff_t>(i));
                        changed();
                    });
                });
                r->addWidget(remove);
            }
            payRows->addWidget(w);
        }
        // Each row keeps the height of its fields, the pane scrolling instead.
        const int rowHeight = touchMode() ? 48 : 32;
        payList->setMinimumHeight(static_cast<int>(sale.pays.size()) * (rowHeight + 4));
        for (QWidget* w : payList->findChildren<QWidget*>(QStringLiteral("posPayRow"), Qt::FindDirectChildrenOnly))
            w->setMinimumHeight(rowHeight);
        clearBox(chipRow);
        for (const Json& t : sale.payTypes) {
            const int64_t id = asInt(t.value("id", Json()));
            bool used = false;
            for (const TillPay& p : sale.pays) used = used || p.typeId == id;
            if (used) continue;
            auto* chip = new QPushButton(deskIcon(DeskIcon::plus, deskColors().accent, 16), textOf(t, "name"));
            chip->setObjectName(QStringLiteral("posPayChip"));
            connect(chip, &QPushButton::clicked, this, [this, t] { guard([&] { addPay(t); }); });
            chipRow->addWidget(chip);
        }
        chipRow->addStretch(1);
    }
    for (size_t i = 0; i < payFields.size() && i < sale.pays.size(); ++i)
        if (payFields[i]->text() != sale.pays[i].amountText) payFields[i]->setText(sale.pays[i].amountText);
}

void PosScreen::renderTotals() {
    itemsValue->setText(money(Json(sale.gross())));
    lineDiscRow->setVisible(sale.lineDisc() > 0);
    lineDiscValue->setText(QStringLiteral("-") + money(Json(sale.lineDisc())));
    vatRow->setVisible(sale.tax() > 0);
    vatValue->setText(money(Json(sale.tax())));
    if (billDiscField->text() != sale.billDiscText) billDiscField->setText(sale.billDiscText);
    if (billMode->current() != (sale.billPercent ? 1 : 0)) billMode->setCurrent(sale.billPercent ? 1 : 0);
    totalValue->setText(kes(sale.total()));
    const double change = sale.change();
    changeRow->setVisible(change > 0);
    changeValue->setText(kes(change));
    const double due = sale.due();
    dueRow->setVisible(due > 0.009);
    dueLabel->setText(sale.customer ? QStringLiteral("On ") + textOf(*sale.customer, "name") + QStringLiteral("'s account")
                                    : QStringLiteral("Unpaid (choose a customer)"));
    dueValue->setText(kes(due));
    completeButton->setText(busyFlag ? QStringLiteral("Saving…") : QStringLiteral("Complete sale  (F10)"));
    completeButton->setEnabled(!busyFlag && !sale.lines.empty());
}

void PosScreen::refreshCustomerOptions(const QString& typed) {
    customerOptions->clear();
    customerMatches.clear();
    const QString text = typed.trimmed().toLower();
    if (text.isEmpty()) return;
    for (const Json& c : search->customers) {
        const QString hay = (textOf(c, "name") + QLatin1Char(' ') + textOf(c, "phone")).toLower();
        if (!hay.contains(text)) continue;
        const double due = asDouble(c.value("due", Json()));
        QString shown = textOf(c, "name");
        QString second = textOf(c, "phone");
        if (due > 0) second += QStringLiteral(" · owes ") + kes(due);
        if (!second.isEmpty()) shown += QStringLiteral("  —  ") + second;
        const QString type = textOf(c, "type");
        if (!type.isEmpty() && type != QLatin1String("Retailer")) shown += QStringLiteral("  [") + type + QLatin1Char(']');
        auto* item = new QStandardItem(shown);
        item->setData(textOf(c, "name"), Qt::UserRole);
        item->setData(static_cast<int>(customerMatches.size()), Qt::UserRole + 1);
        customerOptions->appendRow(item);
        customerMatches.push_back(c);
        if (customerMatches.size() == 12) break;
    }
    if (!customerMatches.empty()) customerCompleter->complete();
}

void PosScreen::publishDisplay() {
    CustomerDisplay& display = CustomerDisplay::instance();
    if (!display.running()) return;
    if (sale.lines.empty()) {
        if (search->saleDone) return;
        display.show(Json{{"status", "idle"}});
        return;
    }
    Json items = Json::array();
    for (const TillLine& l : sale.lines)
        items.push_back(Json{{"name", sstr(l.name)}, {"qty", sstr(fmt(l.qty()))}, {"total", l.qty() * l.price() - l.disc()}});
    const bool tendered = sale.pays.size() > 1 || (!sale.pays.empty() && sale.pays.front().edited);
    display.show(Json{{"status", "sale"},
                      {"items", items},
                      {"total", sale.total()},
                      {"discount", sale.lineDisc() + sale.billDisc()},
                      {"tendered", tendered ? sale.tendered() : 0.0},
                      {"change", sale.change()}});
}

void PosScreen::focusSearch() {
    if (!searchBox) return;
    searchBox->setFocus(Qt::OtherFocusReason);
    searchBox->selectAll();
}

void PosScreen::selectLine(int index) {
    search->selected = index;
    changed();
}

void PosScreen::addRow(const Json& row) {
    guard([&] { search->add(row); });
    focusSearch();
}

void PosScreen::removeLine(int index) {
    if (index < 0 || static_cast<size_t>(index) >= sale.lines.size()) return;
    sale.lines.erase(sale.lines.begin() + index);
    const int n = static_cast<int>(sale.lines.size());
    search->selected = n == 0 ? -1 : std::min(index, n - 1);
    sale.syncCash(day());
    changed();
}

void PosScreen::addPay(const Json& type) {
    const double due = sale.due();
    TillPay pay(asInt(type.value("id", Json())), textOf(type, "name"), roundTo(due, 2));
    pay.edited = true;
    sale.pays.push_back(pay);
    changed();
}

void PosScreen::chooseCustomer(const std::optional<Json>& customer) {
    changeCustomer(sale, customer, day());
    customerPanel->setPartyId(customer ? std::optional<int64_t>(asInt(customer->value("id", Json()))) : std::nullopt);
    if (customerBox->hasFocus()) customerBox->setText(customer ? textOf(*customer, "name") : QString());
    changed();
    if (!customer) return;
    std::vector<int64_t> ids;
    for (const TillLine& l : sale.lines) ids.push_back(l.productId);
    const QPointer<PosScreen> self(this);
    if (!TillGuard::confirmCart(*ask, sale.customer, search->typedPhone, ids) && self && isVisible())
        tlToast(this, QStringLiteral("Remove the flagged medicine before completing this sale."), true);
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !searchBox->text().isEmpty()) {
            searchBox->clear();
            guard([this] { search->onSearchChanged(QString()); });
            return true;
        }
        if (key->key() == Qt::Key_Down && results->rowCount() > 0) {
            // From the box into the results: arrows choose, Enter adds.
            results->view()->setFocus(Qt::TabFocusReason);
            if (results->selectedIndex() < 0) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(results->view(), &down);
            }
            return true;
        }
    }
    return DeskScreen::eventFilter(watched, event);
}

} // namespace tillora
