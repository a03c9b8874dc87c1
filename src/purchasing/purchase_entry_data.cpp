/*
 * Turns the typed boxes of a supplier invoice into numbers, checks them, builds the purchase
 * request, and reads the lists the entry needs. The boxes stay text in PLine and PurchaseForm, and
 * amounts are worked out from that text at each call, so nothing computed can go stale. Run
 * checkForm and checkLine before purchaseRequest: the request refuses nothing itself and counts an
 * unreadable number as 0.
 */
#include "purchasing/purchase_entry_data.h"

#include "desk/formats.h"
#include "desk/kit/typed_day.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/translatable.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace tillora {

QString fieldNumber(double x) {
    return moneyField(x);
}

// Keeps two cases apart that valueOf merges: an empty box is a real 0, while unreadable or
// non-finite text gives none, which the checks turn into a refusal.
std::optional<double> purchaseNumber(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    const std::optional<double> v = readNumber(text.trimmed());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

namespace {

// Unreadable text becomes 0 here, so totals can be shown while someone is still typing. A check
// must therefore ask purchaseNumber first.
double valueOf(const QString& text) { return purchaseNumber(text).value_or(0); }

} // namespace

double PLine::q() const { return valueOf(qty); }
double PLine::fr() const { return valueOf(bonus); }
double PLine::c() const { return valueOf(cost); }
double PLine::s() const { return valueOf(sell); }

// Spreads the price of the paid units over all units received: 10 bought at 120 with 2 bonus gives
// 10 x 120 / 12 = 100. Without any units the typed cost is returned, which avoids dividing by 0.
double PLine::unitCost() const {
    const double units = q() + fr();
    return units > 0 ? q() * c() / units : c();
}

double PLine::amount() const { return q() * c(); }

// Measured on the selling price, not the cost: a unit cost of 100 sold at 125 gives 20 percent.
// Selling below cost gives a negative margin.
std::optional<double> PLine::margin() const {
    const double sp = s(), uc = unitCost();
    if (sp <= 0 || uc <= 0) return std::nullopt;
    return (sp - uc) / sp * 100;
}

// A cost or price of 0 leaves its box empty. sellFilled stays false, so a price taken from the
// search row counts as typed and autoSellText will not replace it.
PLine lineFromSearchRow(const Json& row) {
    PLine line;
    line.productId = asInt(row.value("id", Json()));
    line.name = textOf(row.value("productName", Json()));
    const double cost = asNum(row.value("cost", Json()));
    const double price = asNum(row.value("price", Json()));
    line.cost = cost == 0 ? QString() : fieldNumber(cost);
    line.sell = price == 0 ? QString() : fieldNumber(price);
    return line;
}

// The markup is applied to the unit cost with bonus units counted in: a unit cost of 100.5 with a
// markup of 33 gives 133.665, filled in as 134. The line is not changed, so the caller has to
// store the text and keep sellFilled up to date.
QString autoSellText(const PLine& line, const QString& markup) {
    const double m = valueOf(markup);
    const std::optional<double> typed = purchaseNumber(line.sell);
    // A price that is empty, 0 or unreadable does not count as set, so the markup may replace it
    // even when sellFilled is false.
    const bool hasPrice = !line.sell.trimmed().isEmpty() && typed && *typed > 0;
    if (line.c() <= 0 || (hasPrice && !line.sellFilled)) return line.sell;
    return fieldNumber(roundTo(line.unitCost() * (1 + m / 100), 0));
}

double PurchaseForm::sub() const {
    double sum = 0;
    for (const PLine& l : lines) sum += l.amount();
    return sum;
}

double PurchaseForm::discountAmount() const { return valueOf(discount); }

double PurchaseForm::total() const { return std::max(0.0, sub() - discountAmount()); }

// With a total of 900, a typed 1000 counts as 900, so the amount due never goes negative. total()
// is never below 0, which keeps the clamp's bounds in order.
double PurchaseForm::paidAmount() const { return std::clamp(valueOf(paid), 0.0, total()); }

namespace {

// A box of a line that must hold a number when it holds anything.
std::optional<QString> notANumber(const QString& label, const QString& text, const QString& box) {
    if (purchaseNumber(text)) return std::nullopt;
    return tlFill(TLT("%1: \"%2\" in %3 is not a number."), {label, text.trimmed(), box});
}

LineCheck refused(const QString& message, const char* box = "") {
    LineCheck out;
    out.refusal = message;
    out.box = QLatin1String(box);
    return out;
}

} // namespace

// Stops at the first problem, so each refusal points to one box. The number check must come first,
// because the later steps read the boxes through valueOf, where unreadable text would pass for 0.
LineCheck checkLine(const PLine& line, const QDate& today, const QString& label) {
    const QString name = label.isEmpty() ? line.name : label;
    // Text that is no number would be read as 0 and sent: refused instead.
    for (const auto& [text, box, object] : {std::tuple{line.qty, TLT("Qty"), "lineQty"},
                                            std::tuple{line.bonus, TLT("Bonus"), "lineBonus"},
                                            std::tuple{line.cost, TLT("Cost each"), "lineCost"},
                                            std::tuple{line.sell, TLT("Sell each"), "lineSell"},
                                            std::tuple{line.wholesale, TLT("Wholesale"), "lineWholesale"}}) {
        if (auto r = notANumber(name, text, box)) return refused(*r, object);
    }
    if (line.q() <= 0) return refused(name + QStringLiteral(": enter the quantity."), "lineQty");
    // The limits every form and the store hold to.
    for (const auto& [text, box, object, kind] :
         {std::tuple{line.qty, TLT("Qty"), "lineQty", NumberKind::Quantity},
          std::tuple{line.bonus, TLT("Bonus"), "lineBonus", NumberKind::Quantity},
          std::tuple{line.cost, TLT("Cost each"), "lineCost", NumberKind::Price},
          std::tuple{line.sell, TLT("Sell each"), "lineSell", NumberKind::Price},
          std::tuple{line.wholesale, TLT("Wholesale"), "lineWholesale", NumberKind::Price}}) {
        if (const auto why = outsideLimits(kind, valueOf(text)))
            return refused(name + QStringLiteral(": ") + box + QLatin1Char(' ') + *why + QLatin1Char('.'), object);
    }
    // An empty selling price would be sent as 0 and overwrite the batch's price.
    if (line.s() <= 0) return refused(name + QStringLiteral(": enter the selling price."), "lineSell");
    // An empty wholesale box reads as 0 and skips this comparison. A selling price equal to the
    // wholesale price is accepted.
    const double wholesale = valueOf(line.wholesale);
    if (wholesale > 0 && line.s() < wholesale)
        return refused(name + QStringLiteral(": the selling price cannot be below the wholesale price of ") +
                           money(Json(wholesale)) + QStringLiteral("."),
                       "lineSell");
    if (line.batch.trimmed().isEmpty()) return refused(name + QStringLiteral(": enter the batch number."), "lineBatch");
    const QString expiry = line.expiry.trimmed();
    // YYYY-MM-DD, optionally with a time after it, or a day typed DD/MM/YYYY;
    // the day must exist.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    // deskReadDay is tried first; otherwise the first ten characters are read as a stored day,
    // which leaves out a time after it. The pattern checks only the shape, so 2025-02-30 passes it
    // and has to be caught by the validity test.
    const QDate typed = deskReadDay(expiry);
    const QDate day = typed.isValid() ? typed : storedDayOf(expiry.left(10));
    if (expiry.isEmpty() || (!typed.isValid() && !form.match(expiry).hasMatch()) || !day.isValid())
        return refused(name + QStringLiteral(": type the expiry as YYYY-MM-DD."), "lineExpiry");
    // An expired batch is flagged, not refused: refusal stays empty and the caller decides what to
    // do about it.
    LineCheck out;
    // The till still sells a batch on its expiry day: expired means before today.
    out.expired = day < today;
    return out;
}

QString lineLabel(const PurchaseForm& form, size_t index) {
    if (index >= form.lines.size()) return {};
    const QString& name = form.lines[index].name;
    const auto same = std::count_if(form.lines.begin(), form.lines.end(), [&](const PLine& l) { return l.name == name; });
    return same > 1 ? QStringLiteral("%1 (line %2)").arg(name).arg(index + 1) : name;
}

// The half-cent margin keeps rounding noise in the sum from counting: against items of 100, a
// discount of 100.004 is not above them, but 100.01 is.
bool discountAboveItems(const PurchaseForm& form) {
    return form.discountAmount() - form.sub() > 0.005;
}

// A payment above the total is not refused here, because paidAmount clamps it. A discount above
// the items passes too, and discountAboveItems reports that separately.
std::optional<QString> checkForm(const PurchaseForm& form) {
    // The box shows something other than the chosen supplier: the user typed
    // without choosing, and the debt must not land on the earlier choice.
    if (!form.supplier ||
        form.supplierText.trimmed() != textOf(form.supplier->value("name", Json())).trimmed())
        return TLT("Choose the supplier.");
    if (form.lines.empty()) return TLT("Add at least one medicine.");
    if (!purchaseNumber(form.discount))
        return tlFill(TLT("\"%1\" in Discount is not a number."), {form.discount.trimmed()});
    if (!purchaseNumber(form.paid))
        return tlFill(TLT("\"%1\" in Amount paid now is not a number."), {form.paid.trimmed()});
    // The limits every form and the store hold to, named as the boxes are.
    for (const auto& [text, box] : {std::pair{form.discount, TLT("Discount")},
                                    std::pair{form.paid, TLT("Amount paid now")}})
        if (const auto why = outsideLimits(NumberKind::Amount, valueOf(text)))
            return box + QLatin1Char(' ') + *why + QLatin1Char('.');
    return std::nullopt;
}

Json purchaseRequest(const PurchaseForm& form, const QDateTime& now) {
    const double total = form.total();
    // Paid is rounded before the amount due is taken from it, so the payment row, paidAmount and
    // dueAmount all rest on the same figure.
    const double paid = roundTo(form.paidAmount(), 2);
    // The day comes from the form and the hour and minute from `now`, with seconds at 0, so a
    // back-dated purchase keeps its chosen day.
    const QDateTime when(form.date.date(), QTime(now.time().hour(), now.time().minute()));
    Json products = Json::array();
    for (const PLine& l : form.lines) {
        const double uc = l.unitCost();
        const QString batch = l.batch.trimmed();
        // A day typed DD/MM/YYYY is stored as the store keeps days.
        const QDate typedDay = deskReadDay(l.expiry);
        const QString expiry = typedDay.isValid() ? storedDay(typedDay) : l.expiry.trimmed();
        // An empty wholesale box sends the selling price instead, while a typed 0 is sent as 0.
        const std::optional<double> wholesale =
            l.wholesale.trimmed().isEmpty() ? std::nullopt : purchaseNumber(l.wholesale);
        // Bonus units are added to the quantity and the cost is the spread unit cost, so 12 units
        // at 100 still come to the 1200 invoiced. profit_percent is measured on the cost, unlike
        // margin(): 100 sold at 125 is 25 here and 20 there.
        products.push_back(Json{
            {"product_id", l.productId},
            {"batch_no", batch.isEmpty() ? Json() : Json(sstr(batch))},
            {"expire_date", expiry.isEmpty() ? Json() : Json(sstr(expiry))},
            {"quantities", l.q() + l.fr()},
            {"purchase_without_tax", roundTo(uc, 4)},
            {"purchase_with_tax", roundTo(uc, 4)},
            {"sales_price", l.s()},
            {"wholesale_price", wholesale ? *wholesale : l.s()},
            {"dealer_price", l.s()},
            {"profit_percent", uc > 0 ? roundTo((l.s() - uc) / uc * 100, 2) : 0.0},
        });
    }
    Json payments = Json::array();
    // A purchase wholly on credit gets no payment row, so the list stays empty.
    if (paid > 0 && form.payTypeId) payments.push_back(Json{{"payment_type_id", *form.payTypeId}, {"amount", paid}});
    const QString invoice = form.invoice.trimmed();
    // totalAmount is already net of the discount. isPaid allows a remainder up to 0.009, which
    // absorbs fractions lost in rounding, while a whole cent still owed leaves the purchase
    // unpaid. Products go as an array, but payment_types goes as JSON text.
    return Json{
        {"party_id", form.supplier ? asInt(form.supplier->value("id", Json())) : 0},
        {"purchaseDate", sstr(storedTime(when, StoredTime::iso))},
        {"totalAmount", roundTo(total, 2)},
        {"paidAmount", paid},
        {"dueAmount", roundTo(total - paid, 2)},
        {"discountAmount", form.discountAmount()},
        {"tax_amount", 0},
        {"isPaid", total - paid <= 0.009},
        {"note", invoice.isEmpty() ? Json() : Json(sstr(QStringLiteral("Supplier invoice ") + invoice))},
        {"products", products},
        {"payment_types", payments.dump()},
    };
}

std::vector<Json> loadSuppliers(Db& db, int64_t businessId) {
    return db.query("SELECT id,name,phone,due FROM parties WHERE business_id=? AND type='Supplier' "
                    "ORDER BY name COLLATE NOCASE",
                    {businessId});
}

// Keeps the order of the given list. An empty text matches every supplier, so it yields the first
// 12.
std::vector<Json> supplierOptions(const std::vector<Json>& suppliers, const QString& text) {
    const QString t = text.toLower();
    std::vector<Json> out;
    for (const Json& s : suppliers) {
        const QString hay = (textOf(s.value("name", Json())) + QLatin1Char(' ') +
                             textOf(s.value("phone", Json())))
                                .toLower();
        if (!hay.contains(t)) continue;
        out.push_back(s);
        if (out.size() == 12) break;
    }
    return out;
}

std::vector<Json> loadPayTypes(Db& db, int64_t businessId) {
    return db.query("SELECT * FROM payment_types WHERE business_id=? OR business_id IS NULL ORDER BY id ASC",
                    {businessId});
}

// Cost and price come from the batch with the highest id, even one with no stock left, and are
// null for a medicine that has no batch; its stock then reads 0. The values are bound by position,
// so their order must follow the question marks: business, name, code, meta, then the code again
// for sorting.
std::vector<Json> searchPurchaseMedicines(Db& db, int64_t businessId, const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 2) return {};
    const std::string like = "%" + sstr(t) + "%";
    return db.query(
        "SELECT p.id, p.productName, p.productCode, p.meta, "
        "(SELECT purchase_with_tax FROM stocks WHERE product_id=p.id ORDER BY id DESC LIMIT 1) cost, "
        "(SELECT sales_price FROM stocks WHERE product_id=p.id ORDER BY id DESC LIMIT 1) price, "
        "(SELECT COALESCE(SUM(productStock),0) FROM stocks WHERE product_id=p.id) stock "
        "FROM products p WHERE p.business_id=? AND (p.productName LIKE ? OR p.productCode=? OR p.meta LIKE ?) "
        "ORDER BY (p.productCode=?) DESC, p.productName COLLATE NOCASE LIMIT 15",
        {businessId, like, sstr(t), like, sstr(t)});
}

} // namespace tillora
