#include "till/pos_screen.h"

#include "desk/kit/labels.h"
#include "desk/kit/tab_order.h"
#include "desk/kit/ui.h"
#include "desk/state.h"

#include "till/pos_parts.h"

#include "desk/selling/mpesa.h"
#include "desk/settings.h"
#include "store/translatable.h"

namespace tillora {

namespace {

// The search results' columns: the medicine with its generic, its code, the
// stock (red at none) and the next expiry (red within 90 days, amber within
// 180). A narrow list shows the code on the line under the name, before the
// generic, so the name, the code, the stock and the expiry all read without
// scrolling sideways.
std::vector<DeskCol> posResultColumns(bool withCode) {
    std::vector<DeskCol> cols;
    DeskCol medicine;
    medicine.label = TLT("Medicine");
    medicine.flex = 6;
    medicine.cell = [withCode](const Json& r) {
        DeskCell c(textOf(r, "productName"), std::nullopt, true);
        c.sub = textOf(r, "generic");
        const QString code = textOf(r, "productCode");
        if (!withCode && !code.isEmpty()) c.sub = c.sub.isEmpty() ? code : code + QStringLiteral(" \u00B7 ") + c.sub;
        return c;
    };
    medicine.sortKey = [](const Json& r) { return Json(sstr(textOf(r, "productName").toLower())); };
    cols.push_back(medicine);
    DeskCol code;
    code.label = TLT("Code");
    code.flex = 2;
    code.visible = withCode;
    code.cell = [](const Json& r) { return DeskCell(textOf(r, "productCode")); };
    code.sortKey = [](const Json& r) { return Json(sstr(textOf(r, "productCode").toLower())); };
    cols.push_back(code);
    DeskCol stock;
    stock.label = TLT("In stock");
    stock.flex = 2;
    stock.numeric = true;
    stock.cell = [](const Json& r) {
        const double s = asDouble(r.value("stock", Json()));
        return DeskCell(qty(Json(s)), s > 0 ? std::nullopt : std::optional<QColor>(hue::red), true);
    };
    stock.sortKey = [](const Json& r) { return Json(asDouble(r.value("stock", Json()))); };
    cols.push_back(stock);
    DeskCol expiry;
    expiry.label = TLT("Next expiry");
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
    return cols;
}

} // namespace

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
    quickDue.setSingleShot(true);
    connect(&quickDue, &QTimer::timeout, this, [this] {
        pending.bestSellers = true;
        // A hidden till reads them with its next load.
        if (isVisible()) refreshChanges();
    });
    installKeys();
}

PosScreen::~PosScreen() = default;

QString PosScreen::day() const { return sqlDay(Clock::now()); }
bool PosScreen::touchMode() const { return DeviceSettings::instance().touch; }

void PosScreen::load() {
    // The page is made as the till opens, behind the loading bar, and the
    // read below starts once it stands: the read's landing then only fills
    // the lists and the sale in (render()), the UI thread never holding both
    // in one stretch, and the page shows no later than when it was made
    // after the read.
    if (!built) build();
    if (readyFlag && ownSaleTick) {
        // The data tick of this till's own sale: what the sale changed is
        // already being read again on a worker (noteSale), and shown when it
        // answers; nothing else here changed.
        skipRender = true;
        readsNoData();
        return;
    }
    ++wholeLoadCount;
    // Everything the till shows but the sale (payment types, customers,
    // promotions, 30 days of best sellers and, as it opens, the medicines in
    // stock) is read on a worker. Until the first read lands the till shows
    // its loading bar; a later one leaves the till in use, the cart and what
    // is typed untouched, and puts what it read in place when it lands.
    const TlSession s = signedIn();
    const int64_t business = s.businessId;
    const std::string promosKey = DeskSettings::key(QStringLiteral("promos"));
    const std::string today = sstr(day());
    const std::string since = sstr(sqlDay(Clock::now().addSecs(-2592000)));
    const bool opening = !readyFlag;
    sinceWhole = TillChanges();
    // The best sellers (30 days of sale lines) at most once a minute, as
    // after a sale: a write elsewhere within the pause has them read when it
    // is over.
    const bool quickToo = opening || !quickAge.isValid() || quickAge.elapsed() >= quickPause;
    if (quickToo) bestSellersRead();
    else if (!quickDue.isActive()) quickDue.start(static_cast<int>(std::max<qint64>(0, quickPause - quickAge.elapsed())));
    loadOnWorker<TillWhole>(
        [business, promosKey, today, since, quickToo, opening](Db& db) {
            return readTillWhole(db, business, promosKey, today, since, quickToo, opening);
        },
        [this](TillWhole whole) { takeWhole(std::move(whole)); });
}

void PosScreen::takeWhole(TillWhole whole) {
    // On a till in use the cart's rows stay as they are (their fields, what
    // is typed in them and the focus): a whole read changes none of its lines.
    keepCart = readyFlag && built;
    sale.payTypes = std::move(whole.payTypes);
    search->customers = std::move(whole.customers);
    sale.promos = std::move(whole.promos);
    if (whole.bestSellers) search->quick = std::move(*whole.bestSellers);
    if (!readyFlag) {
        TillGuard::reset();
        TillRedemption::clear();
        sale.resetPays();
        // Read once as the till opens: saved settings show the prompt after a reopening.
        mpesaReady = DeskMpesa::current().ready();
        readyFlag = true;
        if (whole.inStock && search->boxText.trimmed().isEmpty()) search->results = std::move(*whole.inStock);
        QTimer::singleShot(0, this, [this] {
            focusSearch();
            checkClock();
            noticeInterruptedSale();
        });
    } else {
        // What earlier sales changed and no read has answered yet, and what
        // sales changed while this read was on its way (it may predate them).
        pending.products.insert(sinceWhole.products.begin(), sinceWhole.products.end());
        pending.parties.insert(sinceWhole.parties.begin(), sinceWhole.parties.end());
        sinceWhole = TillChanges();
        refreshChanges();
    }
}

void PosScreen::render() {
    if (skipRender && built) {
        skipRender = false;
        return;
    }
    skipRender = false;
    if (keepCart) {
        keepCart = false;
    } else {
        shownLines = -1; // the rows again (first showing, theme or language)
        shownChipKey.clear(); // and the payment chips, in the palette's colours
        shownAlertKey = QStringLiteral("-"); // and the alerts, in the language's words
    }
    // Building fits the panes, which makes the payment chips at their width:
    // cleared before, so they are made once, not made and made again.
    if (!built) build();
    renderQuick();
    renderResults();
    changed();
}

void PosScreen::build() {
    built = true;
    // The page is made in place, each box inside its parent before what it
    // holds: a part built apart and then moved into the page is polished by
    // the style sheet again, with all it holds, at every move (most of the
    // till's opening went there).
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("posContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(buildLeft(content), 1);
    // The complete button stays in sight below the pane, however short the
    // window: it is what the cashier presses most.
    rightBox = new QWidget(content);
    auto* rightCol = new QVBoxLayout(rightBox);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->setSpacing(8);
    rightPane = new QScrollArea(rightBox);
    rightPane->setObjectName(QStringLiteral("posRight"));
    rightPane->setFrameShape(QFrame::NoFrame);
    rightPane->setWidgetResizable(true);
    rightPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightPane->setWidget(buildRight(rightPane->viewport()));
    rightCol->addWidget(rightPane, 1);
    rightCol->addWidget(completeButton, 0, Qt::AlignLeft);
    row->addWidget(rightBox);
    setContent(content);
    fitPanes();
}

void PosScreen::fitPanes() {
    if (!rightPane) return;
    // On a short window the customer goes to the left pane, under the best
    // sellers: the right pane's height goes to the cart, which then still
    // shows several lines of the sale above the totals. In touch mode the
    // keypad has that place: the customer stays on the right (the pane
    // scrolls), and the keys are a little lower, so the list under the
    // search keeps a few rows.
    const bool shortWindow = height() < kShortHeight;
    const bool touch = touchMode();
    fittedTouch = touch;
    if (keypadBox)
        for (QPushButton* key : keypadBox->findChildren<QPushButton*>(QStringLiteral("posKey")))
            key->setFixedHeight(shortWindow ? 46 : 52);
    if (shortWindow && !touch && rightColumn->indexOf(customerCard) >= 0) {
        rightColumn->removeWidget(customerCard);
        leftColumn->insertWidget(leftColumn->indexOf(quickBox) + 1, customerCard);
        tabStale = true;
    } else if ((!shortWindow || touch) && leftColumn->indexOf(customerCard) >= 0) {
        leftColumn->removeWidget(customerCard);
        rightColumn->insertWidget(0, customerCard);
        tabStale = true;
    }
    // Room for the pane's scroll bar, so a short window never clips the
    // figures at the right edge.
    const int bar = rightPane->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // On a narrow pane, or in the left pane, the balance owed goes under the
    // price switch. Judged by the room the right pane has beside the least
    // left pane, so where the balance stands never depends on the width it
    // gives the left pane.
    const bool narrow = this->width() - 42 - 360 < 540 || shortWindow;
    if (narrow && owesPill->parentWidget() && priceRow->indexOf(owesPill) >= 0) {
        priceRow->removeWidget(owesPill);
        owesRow->addWidget(owesPill);
        owesRow->addStretch(1);
    } else if (!narrow && owesRow->indexOf(owesPill) >= 0) {
        owesRow->removeWidget(owesPill);
        while (owesRow->count() > 0) delete owesRow->takeAt(0);
        priceRow->insertWidget(2, owesPill);
    }
    // 560 wide where the window allows it; on a narrow window the left pane
    // keeps what its widest row needs (the price switch reads longer in
    // Swahili), and at least 400: the list's name, stock and expiry
    // ("Kuisha kwa karibu" over "31 May 2028") side by side.
    const int leftMin = std::max(400, leftBox->minimumSizeHint().width());
    const int width = std::clamp(this->width() - 42 - bar - leftMin, 480, 560);
    rightPane->setFixedWidth(width + bar);
    rightBox->setFixedWidth(width + bar);
    rightPane->widget()->setMaximumWidth(width);
    const bool withCode = this->width() - 42 - bar - width >= kCodeListWidth;
    if (withCode != resultsWithCode) {
        resultsWithCode = withCode;
        results->setColumns(posResultColumns(withCode));
    }
    // The button is as wide as the cards above it, not their scroll bar too.
    completeButton->setFixedWidth(width);
    // A payment chip is at most as wide as the totals card holds: made again
    // at the new width.
    const int room = width - 24;
    if (room != chipRoom) {
        chipRoom = room;
        shownChipKey.clear();
        if (readyFlag) renderPayChips();
    }
}

void PosScreen::resizeEvent(QResizeEvent* event) {
    DeskScreen::resizeEvent(event);
    fitPanes();
    if (tabStale && readyFlag) {
        tabStale = false;
        deskTabByReading(this);
    }
}

QWidget* PosScreen::buildLeft(QWidget* parent) {
    auto* left = new QWidget(parent);
    leftBox = left;
    // A row that grows (a language's longer captions) takes its room from
    // the right pane.
    left->installEventFilter(this);
    auto* col = new QVBoxLayout(left);
    leftColumn = col;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(buildClockBanner());
    col->addWidget(buildSearchBox());
    col->addWidget(buildQuickRow(left));
    col->addWidget(buildResults(left), 1);

    hintLine = label(tlCaption(this, TLT("Enter adds the best match · Double-click a row · Esc clears · F8 hold · "
                                                    "Ctrl+R recall · Ctrl+N new customer · Ctrl +/- quantity · F10 complete")),
                     11.5, false, deskColors().muted, left);
    hintLine->setObjectName(QStringLiteral("posHint"));
    hintLine->setWordWrap(true);
    col->addWidget(hintLine);
    // The touch keypad goes under the hint line once touch mode shows it
    // (changed()): a till without touch never makes it.
    return left;
}

QWidget* PosScreen::buildClockBanner() {
    // A clock that disagrees with the data stays said above the search
    // while the till is open: every sale would carry its time.
    // At most two lines, the whole warning in its tooltip: a narrow left
    // column at the smallest window keeps its list and keys on screen.
    clockBanner = new ElidedLabel(clockWarning, 2, leftBox);
    clockBanner->setObjectName(QStringLiteral("posClockWarning"));
    clockBanner->setWholeTextTip(true);
    QFont warn = clockBanner->font();
    warn.setBold(true);
    clockBanner->setFont(warn);
    setTextColor(clockBanner, hue::red);
    clockBanner->setVisible(!clockWarning.isEmpty());
    return clockBanner;
}

QWidget* PosScreen::buildSearchBox() {
    searchBox = new QLineEdit(leftBox);
    searchBox->setObjectName(QStringLiteral("posSearch"));
    searchBox->setPlaceholderText(tlCaption(this, TLT("Scan a barcode or type a medicine, generic or code, then Enter")));
    // The box is narrow on a small window: the hint is whole in the tooltip.
    searchBox->setToolTip(searchBox->placeholderText());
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
    return searchBox;
}

QWidget* PosScreen::buildQuickRow(QWidget* parent) {
    quickBox = new QWidget(parent);
    auto* quickCol = new QVBoxLayout(quickBox);
    quickCol->setContentsMargins(0, 0, 0, 0);
    quickCol->setSpacing(4);
    quickCaption = label(tlCaption(this, TLT("Best sellers")), 12, true, deskColors().muted, quickBox);
    quickCol->addWidget(quickCaption);
    auto* quickScroll = new QScrollArea(quickBox);
    quickScroll->setFrameShape(QFrame::NoFrame);
    quickScroll->setWidgetResizable(true);
    quickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row shows the chips that fit (see fitQuickChips): no scroll bar
    // ever lies under them.
    quickScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quickScroll->viewport()->installEventFilter(this);
    auto* chips = new QWidget(quickScroll->viewport());
    quickRow = new QHBoxLayout(chips);
    quickRow->setContentsMargins(0, 0, 0, 0);
    quickRow->setSpacing(6);
    quickScroll->setWidget(chips);
    quickScroll->setObjectName(QStringLiteral("posQuick"));
    quickCol->addWidget(quickScroll);
    return quickBox;
}

QWidget* PosScreen::buildResults(QWidget* parent) {
    results = new DeskGrid(parent);
    results->setObjectName(QStringLiteral("posResults"));
    results->setKey(QStringLiteral("id"));
    results->setEmptyText(tlTr(this, TLT("No medicine matches. Add it in Medicines & Stock (F3).")));
    results->setColumns(posResultColumns(resultsWithCode));
    results->setRowColor([](const Json& r) -> std::optional<QColor> {
        if (asDouble(r.value("stock", Json())) > 0) return std::nullopt;
        return withAlpha(hue::red, 0.08);
    });
    results->setOnOpen([this](const Json& r) { addRow(r); });
    return results;
}

QWidget* PosScreen::buildRight(QWidget* parent) {
    auto* right = new QWidget(parent);
    auto* col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    rightColumn = col;
    customerCard = buildCustomerPanel(right);
    col->addWidget(customerCard);
    QWidget* cart = buildCartPanel(right);
    cart->setMinimumHeight(170);
    col->addWidget(cart, 1);
    alertBox = new QFrame(right);
    alertBox->setObjectName(QStringLiteral("posAlerts"));
    alertBox->setStyleSheet(QStringLiteral("#posAlerts { background: %1; border-radius: 10px; }")
                                .arg(css(withAlpha(hue::red, 0.10))));
    alertRows = new QVBoxLayout(alertBox);
    alertRows->setContentsMargins(10, 8, 10, 8);
    alertRows->setSpacing(4);
    alertBox->hide();
    col->addWidget(alertBox);
    col->addWidget(buildTotals(right));
    return right;
}

} // namespace tillora
