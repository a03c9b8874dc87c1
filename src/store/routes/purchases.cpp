// Purchases from suppliers and returns to them.
#include "store/documents.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/register_rows.h"
#include "store/routes/document_helpers.h"
#include "store/routes/route_helpers.h"
#include "store/translatable.h"

#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>

namespace tillora {

namespace {

// Serves the requests that record, list, edit and delete stock bought in, and those that send part
// of it back. One purchase touches several balances: batch stock, the supplier's due, the shop's
// cash and the controlled-drug register. Saving checks the body first, for an edit then undoes the
// old purchase, and writes the new amounts and lines as if they were fresh. Deleting and editing
// share the step that takes stock back out, which needs the detail rows to be still there. Checks
// sit between writes in several places, so a save, delete or return has to run in one transaction
// that an ApiError rolls back.
const std::vector<std::string> kPurchaseBatchFields = {"mfg_date",          "expire_date",       "profit_percent",
                                               "sales_price",       "dealer_price",      "purchase_with_tax",
                                               "purchase_without_tax", "wholesale_price"};

// Columns of a purchase the body may not choose.
const std::set<std::string> kPurchaseKeysKept = {"id",           "business_id", "user_id",  "invoiceNumber",
                                                 "purchase_data", "created_at", "updated_at"};

// Looks the row up by id and business together, so a purchase of another business gives the same
// 404 as one that does not exist. The routes that take an id call this before they read or change
// anything by id alone.
Json purchaseOfBusiness(OfflineApi& api, int64_t id, int64_t businessId) {
    auto row = api.x().queryOne("SELECT * FROM purchases WHERE id=? AND business_id=?", {id, businessId});
    if (!row) throw ApiError(404, QStringLiteral("Record not found."));
    return *row;
}

// Used to name a medicine inside error messages; a missing, null or empty name becomes "This
// item", so the sentence still reads.
std::string nameOf(OfflineApi& api, const Json& productId) {
    const Json name = api.x().scalar("SELECT productName FROM products WHERE id=?", {productId});
    return name.is_null() || asText(name).empty() ? "This item" : asText(name);
}

} // namespace

// Builds the nested answer by looking up each related row separately. The purchase is found by id
// alone, so callers must have settled already that it belongs to the business. The same structure
// is what purchaseReturn stores in purchase_data.
Json OfflineApi::purchaseFull(int64_t id) {
    Json p = must("purchases", id);
    attachPartyPay(p, "purchase_payment_types", "purchase_id", "purchase_returns", "purchase_id", "purchase_returns_count");
    const auto tax = one("taxes", p.value("tax_id", Json()));
    p["tax"] = tax ? *tax : Json();
    const auto user = x().queryOne("SELECT id, name FROM users WHERE id=?", {p.value("user_id", Json())});
    p["user"] = user ? *user : Json();
    Json details = Json(all("purchase_details", "SELECT * FROM purchase_details WHERE purchase_id=?", {id}));
    for (Json& d : details) {
        // Looked up line by line, so a line whose product row is gone stays in the answer with a
        // null product.
        const auto product = x().queryOne("SELECT id, productName, tax_type, product_type FROM products WHERE id=?",
                                          {d.value("product_id", Json())});
        d["product"] = product ? *product : Json();
    }
    p["details"] = details;
    Json returns = Json(all("purchase_returns", "SELECT * FROM purchase_returns WHERE purchase_id=?", {id}));
    for (Json& r : returns)
        r["details"] = Json(all("purchase_return_details",
                                "SELECT * FROM purchase_return_details WHERE purchase_return_id=?", {r.value("id", Json())}));
    p["purchase_returns"] = returns;
    return p;
}

// A second path segment means the request names one purchase. Whatever is not GET, POST or PUT
// ends in purchaseDelete. PUT loads the stored row here, which both proves ownership and gives
// purchaseSave the old figures it must undo.
Json OfflineApi::purchases(Req& req) {
    const bool withId = req.segments.size() > 1;
    if (req.method == "GET" && !withId) return purchaseList(req);
    if (req.method == "GET") {
        // Called only for its 404: purchaseFull does not look at the business.
        purchaseOfBusiness(*this, req.idInt(), req.businessId);
        return Json{{"message", "Data fetched successfully."}, {"data", purchaseFull(req.idInt())}};
    }
    if (req.method == "POST") return purchaseSave(req, std::nullopt);
    if (req.method == "PUT") return purchaseSave(req, purchaseOfBusiness(*this, req.idInt(), req.businessId));
    return purchaseDelete(req);
}

Json OfflineApi::purchaseList(Req& req) {
    const int64_t b = req.businessId;
    std::string from = "purchases s WHERE s.business_id=?";
    Args args{b};
    // The party table is joined only for a search, as its name and phone are then searched too.
    // The LEFT JOIN keeps purchases whose party row is missing, which can still match on invoice
    // number, payment type or note.
    if (!req.search().empty()) {
        from = "purchases s LEFT JOIN parties p ON p.id=s.party_id WHERE s.business_id=?";
        from += " AND (s.paymentType LIKE ? OR s.invoiceNumber LIKE ? OR s.note LIKE ? OR p.name LIKE ? OR p.phone LIKE ?)";
        // One argument for each of the five LIKE marks above; they follow the business id because
        // its mark comes first in the SQL.
        for (const Json& a : likeArgs(req.search(), 5)) args.push_back(a);
    }
    Json env = page(req, "purchases", from, args, "s.id DESC",
                    "s.id,s.party_id,s.invoiceNumber,s.purchaseDate,s.totalAmount,s.dueAmount,s.paidAmount,"
                    "s.paymentType,s.note,s.payment_type_id",
                    [&](Json& row) {
                        attachPartyPay(row, "purchase_payment_types", "purchase_id", "purchase_returns",
                                       "purchase_id", "purchase_returns_count");
                    });
    // With a page parameter the caller gets the whole page envelope, without it only the rows.
    return Json{{"message", "Data fetched successfully."}, {"data", req.query.count("page") ? env : env["data"]}};
}

// Runs before purchaseSave writes anything and returns the supplier's id as a number, already
// matched to this business. The per-line checks stop at the first line that fails.
Json OfflineApi::checkPurchaseBody(Req& req) {
    const int64_t b = req.businessId;
    const Json lines = req.list("products");
    if (lines.empty()) throw ApiError(422, QStringLiteral("Add at least one medicine to the purchase."));
    const auto date = req.s("purchaseDate");
    if (!date) throw ApiError(422, QStringLiteral("The purchase date is required."));
    if (!docs::readableDate(*date))
        throw ApiError(422, QStringLiteral("The purchase date is not a valid date."));
    bool ok = false;
    // An absent party_id becomes an empty string, which does not parse, so it is refused with the
    // same message as text that is no number or an id of another business.
    const qlonglong supplierId = QString::fromStdString(req.s("party_id").value_or("")).trimmed().toLongLong(&ok);
    if (!ok || count("SELECT COUNT(*) FROM parties WHERE id=? AND business_id=?", {supplierId, b}) == 0)
        throw ApiError(422, QStringLiteral("Select a supplier for this purchase."));
    routes::requireUsableLink(*this, req, "purchases", "tax_id", "taxes", QStringLiteral("VAT rate"));
    routes::requireUsableLink(*this, req, "purchases", "payment_type_id", "payment_types",
                              QStringLiteral("payment method"));
    for (const Json& line : lines) {
        if (!line.is_object()) throw ApiError(422, QStringLiteral("A line of this purchase could not be read."));
        // Only negative quantities are refused here; zero passes this check.
        if (num(line.value("quantities", Json())) < 0)
            throw ApiError(422, QStringLiteral("A purchase line can't have a negative quantity."));
        // A product without a business_id is accepted for any business, one with a business_id
        // only for its own.
        if (count("SELECT COUNT(*) FROM products WHERE id=? AND (business_id=? OR business_id IS NULL)",
                  {wholeNumberOf(line.value("product_id", Json())), b}) == 0)
            throw ApiError(422, QStringLiteral("A medicine of this purchase was not found."));
        // The limits every form holds to, the medicine named.
        const QString of = QStringLiteral(" of ") + qstr(nameOf(*this, line.value("product_id", Json())));
        routes::requireBodyWithinLimits(line, "quantities", NumberKind::Quantity, QStringLiteral("quantity") + of);
        // Both cost keys carry the same label, so a message about either speaks of the "cost
        // price".
        for (const auto& [key, label] : {std::pair{"purchase_without_tax", "cost price"},
                                         std::pair{"purchase_with_tax", "cost price"},
                                         std::pair{"sales_price", "sale price"},
                                         std::pair{"wholesale_price", "wholesale price"},
                                         std::pair{"dealer_price", "dealer price"}})
            routes::requireBodyWithinLimits(line, key, NumberKind::Price, QLatin1String(label) + of);
    }
    routes::requireBodyWithinLimits(req.body, "paidAmount", NumberKind::Amount, QStringLiteral("amount paid"));
    routes::requireBodyWithinLimits(req.body, "discountAmount", NumberKind::Amount, QStringLiteral("discount"));
    return static_cast<int64_t>(supplierId);
}

// This only looks the order up and checks its status; purchaseSave makes the change to Received
// after the lines are in. A body without order_id gives an empty result, meaning a purchase tied
// to no order.
std::optional<int64_t> OfflineApi::purchaseOrderToReceive(Req& req) {
    // A purchase order received into stock: the purchase and the order's
    // new status are written together, so an order is received once or
    // not at all, and a second receipt (another tab, a retry) is refused.
    if (!req.body.contains("order_id")) return std::nullopt;
    const int64_t orderId = wholeNumberOf(req.body["order_id"]);
    const auto order = x().queryOne("SELECT status FROM documents WHERE id=? AND business_id=? AND doc_type='PO'",
                                    {orderId, req.businessId});
    if (!order) throw ApiError(404, QStringLiteral("This purchase order was not found."));
    const std::string status = asText((*order)["status"]);
    if (status == "Received") throw ApiError(406, QStringLiteral("This order has already been received."));
    if (status == "Cancelled") throw ApiError(406, QStringLiteral("This order is cancelled."));
    return orderId;
}

// Takes each line's quantity off the batch it was booked into. Lines are checked and lowered one
// after another, so two lines on one batch share its stock: with 10 left and two lines of 6, the
// first leaves 4 and the second is refused. The throw then comes after an update, which the
// transaction has to roll back. The word in done finishes the message. Lines lowered by an earlier
// return give up only what they still hold.
void OfflineApi::takePurchaseOutOfStock(int64_t purchaseId, const QString& done) {
    for (const Json& line : x().query("SELECT * FROM purchase_details WHERE purchase_id=?", {purchaseId})) {
        // Stock already sold from what this purchase brought in can't be taken back out.
        const auto batch = x().queryOne("SELECT productStock FROM stocks WHERE id=?", {line["stock_id"]});
        const double qty = num(line["quantities"]);
        // The epsilon lets through a stock that falls short only by floating-point residue. A
        // batch row that no longer exists is refused with the same message.
        if (!batch || num((*batch)["productStock"]) + docs::kQtyEpsilon < qty)
            throw ApiError(406, QStringLiteral("Some of this purchase has already been sold, so it cannot be ") + done +
                                    QLatin1Char('.'));
        x().run("UPDATE stocks SET productStock=productStock-? WHERE id=?", {qty, line["stock_id"]});
    }
}

// Reverses a purchase before purchaseSave writes its edited form. The refusals come before the
// first write. Old quantities go into received as negatives and addPurchaseLines later appends the
// new ones as positives: a line changed from 10 to 15 leaves -10 and 15, which sum to 5.
void OfflineApi::undoPurchase(const Json& old, int64_t businessId, std::vector<std::pair<int64_t, double>>& received) {
    // What came in of each medicine before an edit: the controlled-drug
    // register takes only what the edit adds.
    const int64_t oldId = asInt(old["id"]);
    for (const Json& line : x().query("SELECT product_id, quantities FROM purchase_details WHERE purchase_id=?", {oldId}))
        received.emplace_back(asInt(line["product_id"]), -num(line["quantities"]));
    // Its returns name its lines: replacing the lines would cut them loose.
    if (count("SELECT COUNT(*) FROM purchase_returns WHERE purchase_id=?", {oldId}) > 0)
        throw ApiError(406, QStringLiteral("This purchase has returns and cannot be changed."));
    // Payments to the supplier lowered its due: redoing it from the form
    // would owe that money again while the payments and their cash stay.
    if (count("SELECT COUNT(*) FROM due_collects WHERE purchase_id=?", {oldId}) > 0)
        throw ApiError(406, QStringLiteral("This purchase has debt payments on record and cannot be changed."));
    // Has to come before the delete below, since it reads the stock to take back from those detail
    // rows.
    takePurchaseOutOfStock(oldId, QStringLiteral("changed"));
    x().run("DELETE FROM purchase_details WHERE purchase_id=?", {oldId});
    // Uses the stored supplier, not the one in the form. If the edit moves the purchase to another
    // supplier, the old one loses the debt here and the new one takes it on in purchaseSave.
    partyDue(old.value("party_id", Json()), -num(old.value("dueAmount", Json())));
    // Puts the old payment back in the shop's cash; purchaseSave then takes the new one out. With
    // 80 paid before and 100 now, the net change is -20.
    shop(businessId, num(old.value("paidAmount", Json())));
}

// Books each line twice: into the batch it adds stock to, and as a detail row that remembers that
// batch. Two field sets are kept because the batch may hold on to an expiry date that the line
// leaves blank.
void OfflineApi::addPurchaseLines(const Json& lines, int64_t purchaseId, int64_t businessId,
                                  std::vector<std::pair<int64_t, double>>& received) {
    for (const Json& line : lines) {
        const Json product = wholeNumberOf(line.value("product_id", Json()));
        const Json rawBatch = line.value("batch_no", Json());
        const std::string batchText = rawBatch.is_null() ? std::string() : asText(rawBatch);
        // An empty batch number and the literal text "null" both become a real null, so they lead
        // to the same lookup as a line with no batch number.
        const Json batchNo = batchText.empty() || batchText == "null" ? Json() : Json(batchText);
        const double qty = num(line.value("quantities", Json()));
        Json fields = Json::object();
        for (const auto& f : kPurchaseBatchFields) {
            const Json v = line.value(f, Json());
            // The two dates are kept as they were sent; the other fields are prices or percentages
            // and are turned into numbers.
            if (f == "mfg_date" || f == "expire_date")
                fields[f] = v;
            else
                fields[f] = num(v);
        }
        // A line without an expiry keeps the batch's: an undated batch
        // counts as sellable, so clearing the date would let expired
        // stock be sold again.
        Json batchFields = fields;
        const Json expiry = fields["expire_date"];
        if (expiry.is_null() || (expiry.is_string() && QString::fromStdString(expiry.get<std::string>()).trimmed().isEmpty()))
            batchFields.erase("expire_date");

        int64_t stockId;
        // A batch already known for this product and number is topped up, not duplicated: 5 in
        // stock and a line of 10 give 15. Its prices are overwritten with those of this line, so
        // the latest purchase sets them.
        if (auto batch = stockFor(product, batchNo)) {
            stockId = asInt((*batch)["id"]);
            batchFields["productStock"] = num((*batch)["productStock"]) + qty;
            upd("stocks", stockId, batchFields);
        } else {
            batchFields["productStock"] = qty;
            batchFields["batch_no"] = batchNo;
            batchFields["business_id"] = businessId;
            batchFields["product_id"] = product;
            stockId = ins("stocks", batchFields);
        }
        // This link is how takePurchaseOutOfStock finds the batch again when the purchase is
        // changed or deleted.
        fields["stock_id"] = stockId;
        fields["batch_no"] = batchNo;
        fields["purchase_id"] = purchaseId;
        fields["product_id"] = product;
        fields["quantities"] = qty;
        ins("purchase_details", fields);
        received.emplace_back(asInt(product), qty);
    }
}

// Hands over the signed quantities collected during the save, so it must run after
// addPurchaseLines. For an edit the list also holds the negative entries from undoPurchase.
void OfflineApi::recordPurchaseControlled(Req& req, int64_t purchaseId,
                                          const std::vector<std::pair<int64_t, double>>& received) {
    // A controlled medicine bought in is a receipt on its register, in this
    // same transaction: the till can sell it at once.
    const QString number = textOf(x().scalar("SELECT invoiceNumber FROM purchases WHERE id=?", {purchaseId}));
    const QString note = req.s("note") ? qstr(*req.s("note")).trimmed() : QString();
    ControlledReceipt how;
    how.businessId = req.businessId;
    how.stamp = qstr(stamp());
    how.pharmacist = textOf(req.user.value("name", Json()));
    const QString invoiceMark = QStringLiteral("Supplier invoice ");
    // A note that starts with the mark carries the supplier's own number: "Supplier invoice 123"
    // gives "123". With any other note the purchase's own number stands in. The match is
    // case-sensitive.
    how.supplierInvoice = note.startsWith(invoiceMark) ? note.mid(invoiceMark.size()) : number;
    how.notes = QStringLiteral("Purchase ") + number + (note.isEmpty() ? QString() : QStringLiteral(", ") + note);
    recordControlledReceipts(x(), how, received);
}

// No order_rest, or an empty list, means nothing is outstanding and no order is made; a list that
// can't be read is an error. Otherwise the result is the number of the new order, which
// purchaseSave adds to its answer.
std::optional<std::string> OfflineApi::reorderWhatCameShort(Req& req, int64_t orderId) {
    // What came short goes on a new open order to the same supplier, in the
    // same transaction as the receipt.
    if (!req.body.contains("order_rest")) return std::nullopt;
    const auto rest = docLinesOf(req.body["order_rest"]);
    if (!rest) throw ApiError(422, QStringLiteral("The outstanding lines could not be read."));
    if (rest->empty()) return std::nullopt;
    // Dereferenced below without a check: the caller passes an id that purchaseOrderToReceive has
    // already found.
    const auto order = x().queryOne("SELECT doc_no, party_id, party_name FROM documents WHERE id=?", {orderId});
    NewDocument d;
    d.businessId = req.businessId;
    d.docType = QStringLiteral("PO");
    d.partyId = wholeNumberOf((*order)["party_id"]);
    d.partyName = textOf((*order)["party_name"]);
    d.docDate = qstr(today());
    d.status = TLT("Open");
    d.lines = *rest;
    d.notes = QStringLiteral("Outstanding from ") + textOf((*order)["doc_no"]);
    d.createdBy = textOf(x().scalar("SELECT name FROM users WHERE id=?", {req.userId}));
    d.createdAt = qstr(stamp());
    d.updatedAt = d.createdAt;
    return sstr(insertDocument(x(), d).docNo);
}

// Writes a new purchase when old is empty and otherwise replaces that one. The order matters:
// checks first, then the undo, then the balances and the purchase row, whose id the payments and
// lines need, and last the register and the order.
Json OfflineApi::purchaseSave(Req& req, const std::optional<Json>& old) {
    const int64_t b = req.businessId;
    const Json supplier = checkPurchaseBody(req);
    // An edit never receives an order, so order_id in its body has no effect on any order.
    const std::optional<int64_t> orderId = old ? std::nullopt : purchaseOrderToReceive(req);
    std::vector<std::pair<int64_t, double>> received;
    if (old) undoPurchase(*old, b, received);

    const double due = roundTo(req.d("dueAmount"));
    const double paid = roundTo(req.d("paidAmount"));
    // What is left unpaid goes onto the supplier's balance and what was paid leaves the shop's
    // cash. undoPurchase and purchaseDelete apply the same two amounts with opposite signs, so a
    // change to one needs the others changed too.
    partyDue(supplier, due);
    shop(b, -paid);

    Json row = Json::object();
    // The body is copied first and the values settled here are written over it, so a user_id,
    // business_id or raw party_id from the form can't win.
    for (const auto& [k, v] : req.body.items())
        if (!kPurchaseKeysKept.count(k)) row[k] = v;
    row["party_id"] = supplier;
    row["user_id"] = req.userId;
    row["business_id"] = b;
    // The amounts of the purchase, each to the cent.
    for (const char* k : {"totalAmount", "discountAmount", "tax_amount"})
        if (row.contains(k)) row[k] = roundTo(num(row[k]));
    row["dueAmount"] = due;
    row["paidAmount"] = paid;
    // Compared in whole cents, so a due of 0.01 leaves the purchase unpaid, while zero or a
    // negative due counts as paid.
    row["isPaid"] = docs::cents(due) > 0 ? 0 : 1;
    int64_t id;
    // Only a new purchase draws an invoice number; an edit updates the row without touching the
    // one it has.
    if (old) {
        id = asInt((*old)["id"]);
        upd("purchases", id, row);
    } else {
        row["invoiceNumber"] = nextInvoice("purchases", "invoiceNumber", "P-", b);
        id = ins("purchases", row);
    }
    syncPayments(req, "purchase_payment_types", "purchase_id", id);
    addPurchaseLines(req.list("products"), id, b, received);
    recordPurchaseControlled(req, id, received);
    // The status condition makes the update itself the test. Only one save can move the order to
    // Received and see one changed row; a later one changes none and is refused, even if its
    // earlier status check had passed.
    if (orderId &&
        x().run("UPDATE documents SET status='Received', updated_at=? WHERE id=? AND status<>'Received'",
                {stamp(), *orderId}) != 1)
        throw ApiError(406, QStringLiteral("This order has already been received."));
    Json answer = purchaseFull(id);
    // The outstanding lines are reordered only once the old order is closed.
    if (orderId)
        if (const std::optional<std::string> restNo = reorderWhatCameShort(req, *orderId)) answer["order_rest_no"] = *restNo;
    return Json{{"message", "Data saved successfully."}, {"data", answer}};
}

// Undoes stock, due and cash, then removes the rows from the children up. Unlike an edit, a
// purchase with returns may be deleted: a return has already lowered the line quantities,
// dueAmount and paidAmount, so only the remainder is reversed here. Debt payments block it before
// anything is changed.
Json OfflineApi::purchaseDelete(Req& req) {
    const int64_t b = req.businessId;
    const int64_t id = req.idInt();
    const Json purchase = purchaseOfBusiness(*this, id, b);
    if (count("SELECT COUNT(*) FROM due_collects WHERE purchase_id=?", {id}) > 0)
        throw ApiError(406, QStringLiteral("This purchase has debt payments on record and cannot be deleted."));
    // Must precede the removal of the detail rows, which say how much to take from which batch.
    takePurchaseOutOfStock(id, QStringLiteral("deleted"));
    partyDue(purchase["party_id"], -num(purchase["dueAmount"]));
    shop(b, num(purchase["paidAmount"]));
    x().run("DELETE FROM purchase_details WHERE purchase_id=?", {id});
    x().run("DELETE FROM purchase_payment_types WHERE purchase_id=?", {id});
    // Goes before the returns themselves, because the subquery finds these rows through them.
    x().run("DELETE FROM purchase_return_details WHERE purchase_return_id IN (SELECT id FROM purchase_returns WHERE "
            "purchase_id=?)",
            {id});
    x().run("DELETE FROM purchase_returns WHERE purchase_id=?", {id});
    x().run("DELETE FROM purchases WHERE id=?", {id});
    return Json{{"message", "Data deleted successfully."}};
}

// GET reads one return or the business's list, newest first; other methods record a return. That
// part first checks all lines, then works out the money, and only then writes the return, the
// balances, the purchase and the stock.
Json OfflineApi::purchaseReturn(Req& req) {
    const int64_t b = req.businessId;
    if (req.method == "GET") {
        if (req.segments.size() > 1) {
            const auto row = x().queryOne("SELECT * FROM purchase_returns WHERE id=? AND business_id=?", {req.idInt(), b});
            if (!row) throw ApiError(404, QStringLiteral("Record not found."));
            return Json{{"message", "Data fetched successfully."}, {"data", hydrate("purchase_returns", *row)}};
        }
        return Json{{"message", "Data fetched successfully."},
                    {"data", Json(all("purchase_returns",
                                      "SELECT * FROM purchase_returns WHERE business_id=? ORDER BY id DESC", {b}))}};
    }

    const int64_t purchaseId = wholeNumberOf(Json(req.s("purchase_id").value_or("")));
    const auto found = x().queryOne("SELECT * FROM purchases WHERE id=? AND business_id=?", {purchaseId, b});
    if (!found) throw ApiError(404, QStringLiteral("Record not found."));
    const Json purchase = *found;
    // Three parallel lists: entry i of each belongs to the same line. Quantities and amounts may
    // be longer than the ids, and the surplus is ignored, but not shorter.
    const Json ids = req.list("purchase_detail_id");
    const Json qtys = req.list("return_qty");
    const Json amounts = req.list("return_amount");
    if (ids.empty()) throw ApiError(422, QStringLiteral("Select at least one item to return."));
    if (qtys.size() < ids.size() || amounts.size() < ids.size())
        throw ApiError(422, QStringLiteral("Each line of the return needs its quantity and amount."));

    // Each line must be one of this purchase, and no more can go back than
    // the line still holds (a line named twice counts once with both quantities).
    std::vector<Json> lines;
    // Running total for each detail row. If a line holds 5 and is named twice with 3 each, the
    // first 3 passes and the total of 6 is refused.
    std::map<int64_t, double> asked;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto line = x().queryOne("SELECT * FROM purchase_details WHERE id=? AND purchase_id=?",
                                 {wholeNumberOf(ids[i]), purchaseId});
        if (!line) throw ApiError(404, QStringLiteral("Record not found."));
        const double q = num(qtys[i]);
        if (q < 0) throw ApiError(422, QStringLiteral("A returned quantity can't be negative."));
        if ((asked[asInt((*line)["id"])] += q) > num((*line)["quantities"]) + docs::kQtyEpsilon)
            throw ApiError(422, tlFill(TLT("%1: only %2 can still be returned."), {qstr(nameOf(*this, (*line)["product_id"])), docs::qtyText(num((*line)["quantities"]))}));
        // One entry is added for each id, repeats included, so the index still matches qtys here
        // and pieces further down.
        lines.push_back(std::move(*line));
    }

    // What the return is worth and how it settles are worked out here from the
    // stored purchase, in cents; the amounts the form sends are not used.
    const docs::ReturnFigures f = docs::workOutReturn(x(), docs::kPurchaseLines, purchaseId, purchase, lines, qtys);
    const std::vector<int64_t>& pieces = f.pieces;
    const docs::ReturnSettlement& settled = f.settled;
    const double newDue = f.newDue, newPaid = f.newPaid, newTotal = f.newTotal, discount = f.discount;
    // The activity row tells what was stored.
    req.body["totalAmount"] = newTotal;
    req.body["paidAmount"] = newPaid;
    req.body["dueAmount"] = newDue;
    req.body["discountAmount"] = discount;

    const int64_t returnId = ins("purchase_returns", Json{{"business_id", b},
                                                          {"purchase_id", purchaseId},
                                                          {"return_date", req.body.value("return_date", Json())},
                                                          {"invoice_no", nextInvoice("purchase_returns", "invoice_no", "PR-", b)}});
    // The return first clears what is still owed to the supplier; the rest
    // comes back to the drawer, never more than the shop paid for it.
    x().run("UPDATE parties SET due=MAX(0," + docs::plusCents("due") + ") WHERE id=?",
            {-settled.dueCut, purchase["party_id"]});
    // Positive, where a purchase passes a negative amount: the refund puts cash back into the
    // shop.
    if (settled.refund > 0) shop(b, docs::fromCents(settled.refund));

    // The copy is made at the first return only; later ones find purchase_data filled and keep it.
    // It is taken before the update below and before the lines are lowered, so it holds the
    // amounts and quantities from before the first return.
    Json copy = purchase.value("purchase_data", Json());
    if (copy.is_null() || (copy.is_string() && copy.get<std::string>().empty())) copy = purchaseFull(purchaseId);
    upd("purchases", purchaseId, Json{{"purchase_data", copy},
                                      {"dueAmount", newDue},
                                      {"paidAmount", newPaid},
                                      {"totalAmount", newTotal},
                                      {"discountAmount", discount}});

    for (size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        const double q = num(qtys[i]);
        // Read afresh on each pass, so a second line on the same batch sees the stock the first
        // one left.
        const auto batch = docs::batchOfLine(*this, line);
        if (!batch) throw ApiError(404, QStringLiteral("Batch not found."), "error");
        // The line may still allow the quantity while the batch does not, because goods sold since
        // then lower the batch and not the purchase line.
        if (num((*batch)["productStock"]) + docs::kQtyEpsilon < q)
            throw ApiError(406, QStringLiteral("Not enough stock left to return that quantity."));
        x().run("UPDATE stocks SET productStock=productStock-? WHERE id=?", {q, (*batch)["id"]});
        // A line named twice in one form takes both quantities off.
        x().run("UPDATE purchase_details SET quantities=quantities-? WHERE id=?", {q, line["id"]});
        // Stores the share worked out for this entry, turned back from cents, and not the amount
        // the form sent.
        ins("purchase_return_details", Json{{"business_id", b},
                                            {"purchase_detail_id", line["id"]},
                                            {"return_qty", q},
                                            {"purchase_return_id", returnId},
                                            {"return_amount", docs::fromCents(pieces[i])}});
    }
    return Json{{"message", "Data saved successfully."}, {"data", must("purchase_returns", returnId)}};
}

} // namespace tillora
