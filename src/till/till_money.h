#pragma once

// The till's money model: the cart line, the payment row, the number text the
// till writes into its fields, the price levels and their floors, and the
// open sale with its totals and its cash row. Plain logic: the till screen
// binds its fields to the texts held here and rebuilds itself after a change.
//
// All amounts are shillings held as real numbers. Totals are not rounded; the
// cash row and the posted sale round to the cent with the shared helper.

#include "store/json.h"
#include "store/product_meta.h"
#include "desk/selling/promos.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QObject;

namespace tillora {

// The longest text a till number field takes: more figures than that are no
// amount a pharmacy sells at, and a double would silently drop them.
inline constexpr int kTillNumberLength = 15;

// A number as the cashier typed it (plain figures, or with the program
// language's thousands separators: "1,200" is 1200); none for text that is
// not wholly one number ("-", "1..5", "1e3") or is longer than the field.
std::optional<double> tillNumber(const QString& text);

// x as the till writes it into a field: no decimals when it is a whole number
// to the cent, else exactly 2 decimals ("12", "12.50"; 1.005 gives "1.01").
QString fmt(double x);

// A pack line's unit price as its field shows it: 4 decimals, then stripped of
// trailing zeros and a trailing point (6.5, 12, 0.3333).
QString packPriceText(double unitPrice);

// The price of a level from a medicine's three prices: the wholesale price for
// "Wholesaler" and the dealer price for "Dealer" when above 0, else retail.
double levelPrice(const QString& level, double retail, double wholesale, double dealer);
// The lowest unit price a line may be sold at without being refused.
double priceFloor(const QString& level, double cost, double retail, double wholesale, double dealer);
// The price of a batch row ("sales_price", "wholesale_price", "dealer_price")
// at a level: the level's own price when above 0, else the sales price.
double tierPrice(const Json& batch, const QString& level);

// The schedule of a medicine from its meta text: "POM" or "DDA" as stored,
// "OTC" for anything else (none, another value, text that is not an object).
QString scheduleOf(const Json& meta);
// genericOf (the generic name stored in a medicine's meta text) is the
// store's, shared with the medicines page.

// What a new line is made of.
struct TillLineFields {
    int64_t productId = 0;
    QString name;
    QString generic;
    double stock = 0;
    double cost = 0;
    double taxRate = 0;
    QString taxType = QStringLiteral("exclusive");
    double retail = 0;
    double wholesale = 0;
    double dealer = 0;
    QString level = QStringLiteral("Retailer");
    QString schedule = QStringLiteral("OTC");
    std::optional<QString> nearExpiry;
    double price = 0;
    std::optional<int64_t> categoryId;
    std::optional<QString> pack;
    double qty = 1;
    std::optional<double> origPrice; // none: the price
};

// One cart line. Its three number fields are texts, as typed; the getters read
// them again at every use, so a total never disagrees with what is shown.
struct TillLine {
    int64_t productId = 0;
    QString name;
    QString generic;
    double stock = 0;
    double cost = 0;
    double taxRate = 0;
    QString taxType;
    std::optional<QString> pack; // "pack" once sold by a pack: qty in smallest units
    std::optional<int64_t> categoryId;
    double origPrice = 0;
    double retail = 0;
    double wholesale = 0;
    double dealer = 0;
    QString level;
    std::optional<QString> nearExpiry;
    QString schedule;
    double promoPercent = 0;
    std::optional<QString> promoName;
    bool discEdited = false;
    QString qtyText;
    QString priceText;
    QString discText = QStringLiteral("0");

    explicit TillLine(const TillLineFields& fields);

    double qty() const;
    double price() const;
    double disc() const;
    double net() const { return qty() * price() - disc(); }
    double tax() const;
    double floor() const;
    bool belowFloor() const { return price() < floor() - 0.001; }
    // The fields whose text is not a number ("qty", "price", "disc"), so the
    // screen can mark them and completion refuse them: such a field counts as
    // 0 in the totals, never silently. An empty field is no number typed.
    QStringList unreadable() const;

    // Sets the price field to the price as it is: the exact value stays behind
    // the field's text (a pack's 10/3 is written 3.3333 but sells at 10/3)
    // until the cashier types another price.
    void setPrice(double exact);
    // A level and its price: the level's price becomes the saved price.
    void setLevel(const QString& newLevel);
    // Sold by a pack: `units` smallest units at `unitPrice` each, the pack's
    // price its saved price.
    void makePack(double units, double unitPrice);

    // The held-sale form: 18 keys; qty, price and disc as read.
    Json toJson() const;
    // None when "productId" is not a whole number.
    static std::optional<TillLine> fromJson(const Json& map);

private:
    std::optional<double> exactPrice; // behind priceText while it reads exactText
    QString exactText;
};

// One payment row; the first row of a sale is the cash row.
struct TillPay {
    int64_t typeId = 0;
    QString typeName;
    QString amountText;
    QString refText;
    bool edited = false; // typed into: the cash row then stops following the total

    TillPay(int64_t id, const QString& name, double amount) : typeId(id), typeName(name), amountText(fmt(amount)) {}
    double amount() const;
    bool readable() const;
};

// The payment rows of a sale, to read. Only the sale changes them, so that
// the cash row follows every change of the others whatever made it.
class TillPays {
public:
    using const_iterator = std::vector<TillPay>::const_iterator;
    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    const TillPay& operator[](size_t i) const { return rows[i]; }
    const TillPay& front() const { return rows.front(); }
    const TillPay& back() const { return rows.back(); }
    const_iterator begin() const { return rows.begin(); }
    const_iterator end() const { return rows.end(); }

private:
    friend class TillSale;
    std::vector<TillPay> rows;
};

// The open sale of the till: its lines, payment rows, bill discount, customer
// and price level, with the totals the screen shows and completion posts.
class TillSale {
public:
    std::vector<TillLine> lines;
    TillPays pays; // changed only by the payment steps below
    std::vector<Json> payTypes; // {"id", "name"} of the active payment types
    QString billDiscText = QStringLiteral("0");
    bool billPercent = false;
    std::optional<Json> customer; // parties row: id, name, phone, type, ...
    QString level = QStringLiteral("Retailer");
    std::vector<Promo> promos;

    double gross() const;
    double lineDisc() const;
    double tax() const;
    double billDisc() const;
    double total() const;
    double tendered() const;
    // What the rows of type "Cash" hold.
    double cashTendered() const;
    // The cash handed back: cash tendered less the part of the total the
    // other rows leave to cash, never more than the cash itself; 0 without
    // cash. Money paid over the total another way is no change.
    double change() const;
    double due() const;
    // Whether the bill discount field holds text that is not a number.
    bool billDiscUnreadable() const;

    // Promotions on the lines, then the cash row follows the total unless it
    // was typed into. `day` is today, "yyyy-MM-dd".
    void syncCash(const QString& day);
    // The cash row, unless typed into, takes what the other rows leave of
    // the total. Every payment step below ends with it.
    void followCash();
    // Sets or clears each line's promotion discount (typed discounts stay).
    void applyPromos(const QString& day);
    // One cash row at 0: the type named "Cash", else the first, else id 0.
    void resetPays();

    // The payment steps. A row out of range is left alone.
    // The cashier typed a row's amount; typed into, the cash row stops
    // following the total.
    void typePay(size_t row, const QString& text);
    // A row of a payment type for the amount given, else what is still due,
    // to the cent, counted as typed.
    void addPay(int64_t typeId, const QString& typeName, std::optional<double> amount = std::nullopt);
    // Takes away a row after the cash row; false when there is none such.
    bool removePay(size_t row);
    // The M-Pesa reference of a row.
    void setPayRef(size_t row, const QString& ref);
    // The last row of a payment type paid as asked (the M-Pesa prompt's
    // answer): its amount and reference. False when no row has that type.
    bool settlePay(int64_t typeId, double amount, const QString& ref);
    // "Exact": the cash row pays exactly what the other rows leave of the
    // total, as typed; so it gives no change.
    void payExact();

    // The customer's price type: "Retailer" without a customer or a type.
    QString customerType() const;
    // Every unit line to the level (pack lines keep theirs), then syncCash.
    void applyLevel(const QString& newLevel, const QString& day);
    // The level for the whole sale (no line) or one line, asking for the
    // "price_level" right where the customer's type does not give it. False
    // when refused: nothing changed.
    bool switchLevel(const QObject* context, const QString& newLevel, std::optional<size_t> line,
                     const QString& day);
};

} // namespace tillora
