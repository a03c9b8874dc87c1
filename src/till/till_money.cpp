/*
 * Works out what a sale costs and how it is paid, reading the amounts from the text typed in the
 * fields. Quantities, prices, line discounts and tax make up a base, the bill discount comes off
 * it, and total() rounds the result to the cent. The first payment row takes what the other rows
 * leave until it is edited. After a change to the lines or the level, syncCash refreshes the
 * promotions first and then lets that row follow the new total.
 */
#include "till/till_money.h"

#include "desk/session/perms.h"
#include "desk/formats.h"
#include "desk/selling/payment_kinds.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

const QString kRetailer = QStringLiteral("Retailer");
const QString kWholesaler = TLT("Wholesaler");
const QString kDealer = TLT("Dealer");

// Unreadable text counts as 0 in the sums, so a caller has to ask unreadable(), readable() or
// billDiscUnreadable() to tell a typing mistake from a real 0.
double readOr0(const QString& text) { return tillNumber(text).value_or(0.0); }

// Typed text that is no number; an empty field is none typed.
bool unreadableText(const QString& text) { return !text.trimmed().isEmpty() && !tillNumber(text); }

std::optional<QString> optionalText(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    // A value that is not text comes back as its JSON form, so the number 5 gives "5".
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QString textOr(const Json& map, const char* key, const QString& fallback) {
    return optionalText(map, key).value_or(fallback);
}

Json optionalJson(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

// The meta text as an object; none when it is no JSON object.
std::optional<Json> metaObject(const Json& meta) {
    std::string text = meta.is_string() ? meta.get<std::string>() : std::string();
    if (meta.is_object()) return meta;
    // Empty text, null and other values that are neither text nor object count as an empty object;
    // only text that is not a JSON object gives none.
    if (text.empty()) text = "{}";
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// What the rows after the cash row leave of the total, to the cent, never
// below 0.
QString cashLeft(double total, const std::vector<TillPay>& rows) {
    double others = 0;
    // Starts at 1 to leave out the cash row itself. With a total of 1000 and other rows of 300 and
    // 200 it returns 500; with others of 1200 it returns 0.
    for (size_t i = 1; i < rows.size(); ++i) others += rows[i].amount();
    const double left = total - others;
    return left >= 0 ? fmt(roundTo(left, 2)) : fmt(0);
}

} // namespace

std::optional<double> tillNumber(const QString& text) {
    // Longer text is refused before it is parsed, so it counts as unreadable, not as a huge
    // amount.
    if (text.trimmed().size() > kTillNumberLength) return std::nullopt;
    return readNumber(text);
}

QString fmt(double x) { return moneyField(x); }

QString packPriceText(double unitPrice) {
    // Four fixed decimals guarantee a point, where the trimming of zeros stops: 12.5 goes from
    // "12.5000" to "12.5", and 10 from "10.0000" through "10." to "10".
    QString text = QString::number(roundTo(unitPrice, 4), 'f', 4);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

double levelPrice(const QString& level, double retail, double wholesale, double dealer) {
    // A level without a price of its own, stored as 0, sells at retail, and so does a level name
    // not known here.
    if (level == kWholesaler && wholesale > 0) return wholesale;
    if (level == kDealer && dealer > 0) return dealer;
    return retail;
}

// The base is the dealer price at dealer level, else the wholesale price, else the cost. A level
// price below that base becomes the floor itself, so the regular price is never under its own
// floor. At retail level with wholesale 100, a retail price of 120 gives 100 and one of 90 gives
// 90.
double priceFloor(const QString& level, double cost, double retail, double wholesale, double dealer) {
    double base = cost;
    if (level == kDealer && dealer > 0) base = dealer;
    else if (wholesale > 0) base = wholesale;
    const double p = levelPrice(level, retail, wholesale, dealer);
    return p > 0 && p < base ? p : base;
}

double tierPrice(const Json& batch, const QString& level) {
    const double s = asNum(batch.value("sales_price", Json()));
    double t = s;
    if (level == kWholesaler) t = asNum(batch.value("wholesale_price", Json()));
    else if (level == kDealer) t = asNum(batch.value("dealer_price", Json()));
    return t > 0 ? t : s;
}

QString scheduleOf(const Json& meta) {
    const auto object = metaObject(meta);
    // Unreadable meta, a missing schedule and any value other than the two exact codes below all
    // end as OTC.
    if (!object) return QStringLiteral("OTC");
    const auto schedule = optionalText(*object, "schedule");
    if (schedule && (*schedule == QLatin1String("POM") || *schedule == QLatin1String("DDA"))) return *schedule;
    return QStringLiteral("OTC");
}

// --- the line ---

TillLine::TillLine(const TillLineFields& fields)
    : productId(fields.productId), name(fields.name), generic(fields.generic), stock(fields.stock), cost(fields.cost),
      taxRate(fields.taxRate), taxType(fields.taxType), pack(fields.pack), categoryId(fields.categoryId),
      origPrice(fields.origPrice.value_or(fields.price)), retail(fields.retail), wholesale(fields.wholesale),
      dealer(fields.dealer), level(fields.level), nearExpiry(fields.nearExpiry), schedule(fields.schedule),
      qtyText(fmt(fields.qty)) {
    // Runs in the body, once pack is set, because setPrice chooses the text format by it.
    setPrice(fields.price);
}

double TillLine::qty() const { return readOr0(qtyText); }

double TillLine::price() const {
    // While the field still shows the text the program put there, the unrounded price counts. A
    // pack unit price of 0.33333 shows as 0.3333, and 3000 units then cost 999.99 instead of
    // 999.90. Typing a different text switches to the typed figure.
    if (exactPrice && priceText == exactText) return *exactPrice;
    return readOr0(priceText);
}

double TillLine::disc() const { return readOr0(discText); }

double TillLine::tax() const {
    // Only "exclusive" tax is added on top: a net of 200 at 18 percent adds 36. For other tax
    // types this returns 0.
    if (taxType == QLatin1String("exclusive") && taxRate > 0) return net() * taxRate / 100.0;
    return 0;
}

double TillLine::floor() const { return pack ? 0.0 : priceFloor(level, cost, retail, wholesale, dealer); }

QStringList TillLine::unreadable() const {
    QStringList out;
    if (unreadableText(qtyText)) out << QStringLiteral("qty");
    // A price text set by the program is not tested, since price() does not parse it either.
    if (!(exactPrice && priceText == exactText) && unreadableText(priceText)) out << QStringLiteral("price");
    if (unreadableText(discText)) out << QStringLiteral("disc");
    return out;
}

void TillLine::setPrice(double exact) {
    // A price that is infinite or not a number becomes 0, so it cannot spread into the totals.
    exactPrice = std::isfinite(exact) ? exact : 0.0;
    exactText = pack ? packPriceText(*exactPrice) : fmt(*exactPrice);
    priceText = exactText;
}

void TillLine::setLevel(const QString& newLevel) {
    level = newLevel;
    const double p = levelPrice(newLevel, retail, wholesale, dealer);
    // With no price above 0 the line takes the new level but keeps its current price. Otherwise
    // origPrice moves along, so the level's price becomes the one that later edits are compared
    // with.
    if (p > 0) {
        origPrice = p;
        setPrice(p);
    }
}

void TillLine::makePack(double units, double unitPrice) {
    // Set before setPrice, which then shows up to four decimals. It also exempts the line from
    // floor() and from the repricing in applyLevel.
    pack = QStringLiteral("pack");
    qtyText = fmt(units);
    setPrice(unitPrice);
    // The pack's own price, set in the medicine's packs, is the saved price
    // of the pack: selling at it is no price change.
    origPrice = unitPrice;
}

Json TillLine::toJson() const {
    Json j = Json::object();
    j["productId"] = productId;
    j["name"] = name.toStdString();
    j["generic"] = generic.toStdString();
    j["stock"] = stock;
    j["cost"] = cost;
    j["taxRate"] = taxRate;
    j["taxType"] = taxType.toStdString();
    // The parsed numbers are stored, not the typed text, so an unreadable quantity, price or
    // discount is saved as 0.
    j["qty"] = qty();
    j["price"] = price();
    j["disc"] = disc();
    j["pack"] = optionalJson(pack);
    j["retail"] = retail;
    j["wholesale"] = wholesale;
    j["dealer"] = dealer;
    j["level"] = level.toStdString();
    j["origPrice"] = origPrice;
    j["schedule"] = schedule.toStdString();
    j["nearExpiry"] = optionalJson(nearExpiry);
    return j;
}

std::optional<TillLine> TillLine::fromJson(const Json& map) {
    if (!map.is_object()) return std::nullopt;
    const auto id = map.find("productId");
    // The integer product id is the one field a line cannot do without; the others fall back to
    // defaults.
    if (id == map.end() || !id->is_number_integer()) return std::nullopt;
    TillLineFields fields;
    fields.productId = id->get<int64_t>();
    fields.name = textOr(map, "name", QString());
    fields.generic = textOr(map, "generic", QString());
    const auto numberOf = [&](const char* key) { return asNum(map.value(key, Json())); };
    fields.stock = numberOf("stock");
    fields.cost = numberOf("cost");
    fields.taxRate = numberOf("taxRate");
    fields.qty = numberOf("qty");
    fields.price = numberOf("price");
    fields.retail = numberOf("retail");
    fields.wholesale = numberOf("wholesale");
    fields.dealer = numberOf("dealer");
    fields.taxType = textOr(map, "taxType", QStringLiteral("exclusive"));
    fields.pack = optionalText(map, "pack");
    fields.level = textOr(map, "level", kRetailer);
    // Set only when the key is there; otherwise the constructor takes the line's price as the
    // original one.
    if (map.contains("origPrice")) fields.origPrice = numberOf("origPrice");
    fields.schedule = textOr(map, "schedule", QStringLiteral("OTC"));
    fields.nearExpiry = optionalText(map, "nearExpiry");
    TillLine line(fields);
    line.discText = fmt(numberOf("disc"));
    return line;
}

// --- payment rows ---

double TillPay::amount() const { return readOr0(amountText); }
bool TillPay::readable() const { return !unreadableText(amountText); }

// --- the sale ---

double TillSale::gross() const {
    double sum = 0;
    for (const TillLine& l : lines) sum += l.qty() * l.price();
    return sum;
}

double TillSale::lineDisc() const {
    double sum = 0;
    for (const TillLine& l : lines) sum += l.disc();
    return sum;
}

double TillSale::tax() const {
    double sum = 0;
    for (const TillLine& l : lines) sum += l.tax();
    return sum;
}

double TillSale::billDisc() const {
    const double r = readOr0(billDiscText);
    // The discount applies after line discounts and tax. Gross 1000, line discounts 100 and tax 90
    // give a base of 990, so 10 percent takes off 99. The clamp limits a typed 2000 to 990 and a
    // negative entry to 0.
    const double base = std::max(0.0, gross() - lineDisc() + tax());
    const double d = billPercent ? r * base / 100.0 : r;
    return std::clamp(d, 0.0, base);
}

// To the cent: the sale records this figure, so the change and the cash row
// must be worked out from it, not from the unrounded sum of the lines.
double TillSale::total() const { return roundTo(std::max(0.0, gross() - lineDisc() + tax() - billDisc()), 2); }

double TillSale::tendered() const {
    double sum = 0;
    for (const TillPay& p : pays) sum += p.amount();
    return sum;
}

double TillSale::cashTendered() const {
    double sum = 0;
    for (const TillPay& p : pays)
        if (isCashPayment(p.typeName)) sum += p.amount();
    return sum;
}

double TillSale::change() const {
    // Change comes only out of cash. For a total of 1000, card 800 and cash 500 give back 300,
    // while a card payment of 1200 without cash gives back 0.
    return roundTo(std::max(0.0, std::min(cashTendered(), tendered() - total())), 2);
}
double TillSale::due() const { return std::max(0.0, total() - tendered()); }

bool TillSale::billDiscUnreadable() const { return unreadableText(billDiscText); }

void TillSale::applyPromos(const QString& day) {
    for (TillLine& line : lines) {
        // A discount typed by hand wins over promotions.
        if (line.discEdited) continue;
        const auto p = bestPromo(promos, line.categoryId, day, line.productId, line.qty());
        if (!p) {
            // Clears only a discount that a promotion had put there; the line's other discounts
            // stay.
            if (line.promoPercent > 0) {
                line.promoPercent = 0;
                line.promoName.reset();
                line.discText = QStringLiteral("0");
            }
            continue;
        }
        line.promoPercent = p->percent;
        line.promoName = p->name;
        // Worked out anew on each call, since quantity and price may have changed: 3 at 250 with
        // 10 percent gives 75.
        line.discText = fmt(roundTo(line.qty() * line.price() * p->percent / 100.0, 2));
    }
}

void TillSale::syncCash(const QString& day) {
    // Comes first because a promotion changes the total that the cash row is filled from.
    applyPromos(day);
    followCash();
}

void TillSale::followCash() {
    std::vector<TillPay>& rows = pays.rows;
    // Once the first row is edited, its amount is left alone.
    if (rows.empty() || rows.front().edited) return;
    rows.front().amountText = cashLeft(total(), rows);
}

// Leaves exactly one row, the one that follows the total: the type named "Cash", else the first
// type, else a "Cash" row with id 0. It starts at 0 and is not filled here.
void TillSale::resetPays() {
    std::vector<TillPay>& rows = pays.rows;
    rows.clear();
    for (const Json& t : payTypes) {
        if (asText(t.value("name", Json())) == "Cash") {
            rows.emplace_back(asInt(t.value("id", Json())), QStringLiteral("Cash"), 0);
            return;
        }
    }
    if (!payTypes.empty()) {
        const Json& first = payTypes.front();
        rows.emplace_back(asInt(first.value("id", Json())), textOf(first.value("name", Json())), 0);
        return;
    }
    rows.emplace_back(0, QStringLiteral("Cash"), 0);
}

void TillSale::typePay(size_t row, const QString& text) {
    if (row >= pays.rows.size()) return;
    pays.rows[row].amountText = text;
    // Set before followCash, so an amount typed in the first row is kept; typing in another row
    // rebalances the first.
    pays.rows[row].edited = true;
    followCash();
}

void TillSale::addPay(int64_t typeId, const QString& typeName, std::optional<double> amount) {
    // Without an amount the row takes what is still due, which is 0 while the cash row covers the
    // whole total. Adding 400 to a sale of 1000 with untouched cash lowers the cash row to 600.
    TillPay pay(typeId, typeName, roundTo(amount.value_or(due()), 2));
    pay.edited = true;
    pays.rows.push_back(pay);
    followCash();
}

bool TillSale::removePay(size_t row) {
    // The first row cannot be removed, because followCash and payExact treat it as the cash row.
    if (row == 0 || row >= pays.rows.size()) return false;
    pays.rows.erase(pays.rows.begin() + static_cast<std::ptrdiff_t>(row));
    followCash();
    return true;
}

void TillSale::setPayRef(size_t row, const QString& ref) {
    if (row < pays.rows.size()) pays.rows[row].refText = ref;
}

bool TillSale::settlePay(int64_t typeId, double amount, const QString& ref) {
    // Searches from the end, so with several rows of one type the latest gets the amount and
    // reference. Without a match nothing changes and the result is false.
    for (auto it = pays.rows.rbegin(); it != pays.rows.rend(); ++it) {
        if (it->typeId != typeId) continue;
        it->amountText = fmt(amount);
        it->edited = true;
        it->refText = ref;
        followCash();
        return true;
    }
    return false;
}

void TillSale::payExact() {
    std::vector<TillPay>& rows = pays.rows;
    if (rows.empty()) return;
    rows.front().amountText = cashLeft(total(), rows);
    // Fixes the amount: later changes to the cart no longer move it, unlike a row filled by
    // followCash.
    rows.front().edited = true;
}

QString TillSale::customerType() const {
    if (!customer) return kRetailer;
    const QString type = textOf(customer->value("type", Json()));
    return type.isEmpty() ? kRetailer : type;
}

void TillSale::applyLevel(const QString& newLevel, const QString& day) {
    level = newLevel;
    for (TillLine& line : lines)
        if (!line.pack) line.setLevel(newLevel);
    syncCash(day);
}

bool TillSale::switchLevel(const QObject* context, const QString& newLevel, std::optional<size_t> line,
                           const QString& day) {
    // Retail and the customer's own type need no right: a wholesale customer can switch between
    // those two freely, but dealer prices call for the check. A refusal returns before anything is
    // changed.
    if (newLevel != kRetailer && newLevel != customerType()) {
        // Each level's words whole, so the manager-PIN question finds them in Swahili.
        const QString prices = newLevel == kWholesaler ? TLT("Wholesale prices")
                               : newLevel == kDealer   ? TLT("Dealer prices")
                                                       : TLT("Retail prices");
        if (!DeskPerms::check(context, DeskRight::priceLevel, prices)) return false;
    }
    if (!line) {
        applyLevel(newLevel, day);
        return true;
    }
    if (*line >= lines.size()) return false;
    // Only this line changes; the sale's own level stays as it was.
    lines[*line].setLevel(newLevel);
    syncCash(day);
    return true;
}

} // namespace tillora
