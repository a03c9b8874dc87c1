#pragma once

// The till: search and results on the left; on the right the customer, the
// price level, the cart, the interaction alerts and the totals with the
// payment rows and the complete button. One sale at a time; completing posts
// it to the store, writes what follows it in one guarded write, and clears
// the cart for the next customer.

#include "desk/screen.h"
#include "till/till_assistants.h"
#include "till/till_complete.h"
#include "till/till_money.h"
#include "till/till_refresh.h"
#include "till/till_search.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCompleter;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tillora {

class ElidedLabel;
struct TlSession;

class DeskFlowLayout;
class DeskGrid;
class DeskSegmented;
class PosCartRow;

// A process-wide counter: the shell raises it when the till is opened while
// its tab is already open, and every till focuses its search box.
class PosFocusSignal : public QObject {
    Q_OBJECT
public:
    int value() const { return count; }
    void raise() { emit changed(++count); }
signals:
    void changed(int value);

private:
    int count = 0;
};

class PosScreen : public DeskScreen {
    Q_OBJECT
public:
    // The widest a best seller's chip is drawn; a longer name is cut.
    static constexpr int kQuickChipWidth = 240;
    // Below this height the customer panel stands in the left pane: on the
    // right it would leave the cart fewer than five lines of the sale.
    static constexpr int kShortHeight = 840;
    static PosFocusSignal& focusSignal();

    explicit PosScreen(QWidget* parent = nullptr);
    ~PosScreen() override;

    bool hasUnsavedInput() const override { return !sale.lines.empty(); }
    void reopened() override { focusSignal().raise(); }

    // The open sale and its search (tests and the keypad read them).
    TillSale& model() { return sale; }
    TillSearch& finder() { return *search; }
    bool busy() const { return busyFlag; }
    bool ready() const { return readyFlag; }
    // What the last sales changed is being read again (on a worker).
    bool refreshing() const { return refreshRunning; }
    // How many whole reads the till made (payment types, customers,
    // promotions; the best sellers with them at most once a minute): when it
    // opens and on a data tick that is not its own sale's.
    int wholeLoads() const { return wholeLoadCount; }
    // How many times it read the best sellers, whole reads included.
    int bestSellerReads() const { return quickReads; }
    // Whether a read of the best sellers waits for the end of the pause.
    bool bestSellersDue() const { return quickDue.isActive(); }
    // The least time between two reads of the best sellers after sales (one
    // minute). A read already waiting waits only for the rest of the new
    // pause; tests shorten it.
    void setBestSellerPause(int ms);
    std::optional<int64_t> lastSaleId() const { return lastSale; }

    // The cashier's actions, as the buttons and keys run them.
    void complete();
    void clear(bool silent = false);
    void addPay(const Json& type);
    void removeLine(int index);
    void newCustomer();
    void manualDrawer();
    void chooseCustomer(const std::optional<Json>& customer);
    void focusSearch();
    // The screen after a change of the sale: figures, rows, display feed.
    void changed();

    // Held sales: park the open cart; bring a held one back (the open cart,
    // if any, is held first, so none is lost).
    void hold();
    void recall();
    // The M-Pesa prompt for payment row `row` (by position).
    void stkPush(size_t row);
    // The selected line's quantity up or down; at 0 or below the line goes.
    void bump(double step);
    // A key of the touch keypad, by its label.
    void keypadPress(const QString& key);
    // Reprints the last sale of this till (Ctrl+P).
    void reprintLast();
    // Esc: the search box emptied, the in-stock list again, the box focused.
    void escape();
    // Where the keypad types: a cart line's field, set by a tap on it.
    enum class PadField { qty, price, disc };
    struct PadTarget {
        int line = -1;
        PadField field = PadField::qty;
    };
    std::optional<PadTarget> keypadTarget() const { return padTarget; }
    void setKeypadTarget(int line, PadField field) { padTarget = PadTarget{line, field}; }
    // Whether the M-Pesa link was set up when the till opened.
    bool mpesaOffered() const { return mpesaReady; }

protected:
    void load() override;
    void render() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void fitPanes();
    QWidget* buildLeft(QWidget* parent);
    // The left pane's parts, top to bottom: the clock's warning, the search
    // box, the best sellers' row and the results grid.
    QWidget* buildClockBanner();
    QWidget* buildSearchBox();
    QWidget* buildQuickRow(QWidget* parent);
    QWidget* buildResults(QWidget* parent);
    QWidget* buildRight(QWidget* parent);
    QWidget* buildCustomerPanel(QWidget* parent);
    QWidget* buildCartPanel(QWidget* parent);
    QWidget* buildTotals(QWidget* parent);
    // The totals card's parts, top to bottom. A figure is a caption and its
    // value, added to `col`.
    QWidget* addTotalsFigure(QVBoxLayout* col, const QString& name, QLabel*& value, const char* objectName);
    QHBoxLayout* buildBillDiscountRow(QWidget* body);
    // The rule and the TOTAL line.
    void addTotalLine(QVBoxLayout* col);
    // The payment rows and the chips that add a payment.
    void addPaymentRows(QVBoxLayout* col);
    // The change and the amount still due, which share one kept line.
    void addChangeOrDueSlot(QVBoxLayout* col);
    // The complete button, which build() puts below the right pane.
    void buildCompleteButton();
    void renderQuick();
    // Shows the best sellers' chips that fit the row's width.
    void fitQuickChips();
    void renderResults();
    void renderCart();
    void renderRows();
    // Scrolls the cart to show line `index` whole.
    void revealLine(int index);
    void renderCustomer();
    void renderAlerts();
    void renderPays();
    void renderPayChips();
    void renderTotals();
    // Refuses by name, with the focus put there, a cart, payment or bill
    // discount field still holding what is no number; false when none does.
    bool refuseUnappliedNumber();
    void refreshCustomerOptions(const QString& typed);
    void publishDisplay();
    void selectLine(int index);
    void addRow(const Json& row);
    // The list shows the medicines' codes from this width of the left pane.
    static constexpr int kCodeListWidth = 470;
    bool resultsWithCode = true;
    bool fittedTouch = false; // the touch mode the panes were fitted for
    bool touchMode() const;
    QString day() const;
    void installKeys();
    bool tillShortcutOverride(QObject* watched, QEvent* event);
    QWidget* buildKeypad();
    QLineEdit* padField(const PadTarget& target) const;
    void recallEntry(const std::vector<Json>& list, size_t index);
    void awaitPayment(int64_t typeId, double asked, const QString& checkout);
    void paymentAnswer(int64_t typeId, double asked, const QString& checkout, std::optional<bool> paid);

    // Completion, in its order.
    // The till's own checks: a field holding no number, the sale's refusal,
    // the day open (dayOpen) and the cart confirmed. False when the sale
    // stops here or the till was closed while asking.
    bool cartMayBeSold(std::optional<QString>* sellOn);
    // The shift and the day's close: false when the sale may not go on now;
    // `sellOn` set to the day ("yyyy-MM-dd") a sale after the Z report goes on.
    bool dayOpen(std::optional<QString>* sellOn);
    // What the store would refuse (the credit limit, the registers), refused
    // before a manager is asked: the sale's register lines, none after the
    // refusal is shown.
    std::optional<std::vector<RegisterLine>> storeWouldTake(const TlSession& s);
    // What managers and the cashier agree to: the rights (permissionsOk), the
    // prescription details when a line goes in a register, a large change.
    // False when the sale stops here or the till was closed while asking.
    bool saleAgreed(const std::vector<RegisterLine>& regLines, std::optional<PrescriptionDetails>* details);
    bool permissionsOk();
    std::optional<PrescriptionDetails> prescriptionDetails();
    // What follows the stored sale, in its order: the changes noted, the
    // write after it, eTIMS, the drawer, the display, the cart cleared and
    // the sale-saved dialog. None of it leaves the sale in the cart.
    void finishStoredSale(const Json& answer, const Json& body, const std::optional<PrescriptionDetails>& details,
                          const std::vector<RegisterLine>& regLines);
    void afterSaleWrite(const Json& saleRecord, const std::optional<PrescriptionDetails>& details,
                        const std::vector<RegisterLine>& lines, double postedBillDiscount);
    void afterSale(const Json& saleRecord, double change);
    // At the till's opening: the sale a till stopped in the middle of
    // completing, named with Reprint (or said not to be stored).
    void noticeInterruptedSale();
    // At the till's opening: the clock checked against the data; a doubt is
    // logged and shown above the search.
    void checkClock();
    // After a sale: what it changed is read again on a worker; the best
    // sellers with it at most once a minute.
    void noteSale(const std::vector<int64_t>& products, std::optional<int64_t> party);
    void refreshChanges();
    void applyFresh(const TillFresh& fresh);
    void bestSellersRead();
    // What a whole read gave, put in place (the cart and the box untouched).
    void takeWhole(TillWhole whole);

    TillSale sale;
    std::unique_ptr<TillDialogs> ask;
    TillSearch* search = nullptr;
    // The closed day whose later sales the cashier agreed to put on the next day.
    QString nextDayAgreed;
    bool busyFlag = false;
    // The id the sale being completed is sent with, kept for its retry.
    SaleAttempt saleAttempt;
    bool readyFlag = false;
    bool mpesaReady = false;
    bool mpesaSending = false;
    std::optional<PadTarget> padTarget;
    QWidget* keypadBox = nullptr;
    bool built = false;
    std::optional<int64_t> lastSale;
    QString clockWarning;
    ElidedLabel* clockBanner = nullptr;
    // What sales changed and no read has answered yet; the reads' runs.
    TillChanges pending;
    // What sales changed since the whole read on its way started: read again
    // after it lands, so an older whole read never hides a newer change.
    TillChanges sinceWhole;
    DeskRuns refreshRuns;
    bool refreshRunning = false;
    bool ownSaleTick = false; // the data tick now running is this till's own sale's
    bool skipRender = false;  // the load read nothing to show: no render
    int wholeLoadCount = 0;
    int quickReads = 0;
    QElapsedTimer quickAge;   // since the best sellers were last read
    QTimer quickDue;          // the next read of the best sellers, once the pause is over
    int quickPause = 60 * 1000;
    int shownLines = -1;
    QString shownSelection; // the selected line, the count and its quantity, as last shown
    bool keepCart = false; // the render after a whole read leaves the cart's rows be
    QString shownTypes;
    bool tabStale = false; // rows were made again: the Tab order is set anew
    QString shownAlertKey = QStringLiteral("-");

    // Left.
    QLineEdit* searchBox = nullptr;
    QWidget* quickBox = nullptr;
    QHBoxLayout* quickRow = nullptr;
    QLabel* quickCaption = nullptr;
    DeskGrid* results = nullptr;
    QLabel* hintLine = nullptr;
    QVBoxLayout* leftColumn = nullptr;
    // Right.
    QVBoxLayout* rightColumn = nullptr;
    QWidget* customerCard = nullptr;
    QScrollArea* rightPane = nullptr;
    QWidget* rightBox = nullptr;
    QWidget* leftBox = nullptr;
    QLineEdit* customerBox = nullptr;
    QCompleter* customerCompleter = nullptr;
    QStandardItemModel* customerOptions = nullptr;
    std::vector<Json> customerMatches;
    QToolButton* walkInButton = nullptr;
    QToolButton* newCustomerButton = nullptr;
    DeskSegmented* levelSwitch = nullptr;
    QLabel* owesPill = nullptr;
    QHBoxLayout* priceRow = nullptr;
    QHBoxLayout* owesRow = nullptr;
    TillCustomerPanel* customerPanel = nullptr;
    QLabel* cartTitle = nullptr;
    QPushButton* drawerButton = nullptr;
    QPushButton* recallButton = nullptr;
    QPushButton* holdButton = nullptr;
    QPushButton* clearButton = nullptr;
    QScrollArea* cartScroll = nullptr;
    QWidget* cartEmpty = nullptr;
    QWidget* cartList = nullptr;
    QVBoxLayout* cartRows = nullptr;
    std::vector<PosCartRow*> rows;
    int rowOnStack = -1; // the row whose own button runs the change now
    QFrame* alertBox = nullptr;
    QVBoxLayout* alertRows = nullptr;
    QLabel* itemsValue = nullptr;
    QWidget* lineDiscRow = nullptr;
    QLabel* lineDiscValue = nullptr;
    QWidget* vatRow = nullptr;
    QLabel* vatValue = nullptr;
    QLineEdit* billDiscField = nullptr;
    DeskSegmented* billMode = nullptr;
    QLabel* totalValue = nullptr;
    QVBoxLayout* payRows = nullptr;
    QWidget* payList = nullptr;
    std::vector<QLineEdit*> payFields;
    QWidget* chipBox = nullptr;
    DeskFlowLayout* chipRow = nullptr;
    std::vector<std::pair<int64_t, QPushButton*>> payChips; // by payment type id
    QString shownChipKey;
    int chipRoom = 0; // the widest a payment chip is drawn: the totals' width
    QWidget* changeRow = nullptr;
    QLabel* changeValue = nullptr;
    QWidget* dueRow = nullptr;
    QLabel* dueLabel = nullptr;
    QLabel* dueValue = nullptr;
    QPushButton* completeButton = nullptr;
};

} // namespace tillora
