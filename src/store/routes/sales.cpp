// Sales: the till's completed sales, their edit and delete, and the helpers
// that sales share with returns, purchases and debt payments.
#include "store/day_sums.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/pharmacy_logic.h"
#include "store/routes/document_helpers.h"
#include "store/routes/route_helpers.h"
#include "store/translatable.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <set>

namespace tillora {

namespace {

// The customer named by a body: a whole number, else none.
Json partyOf(const Req& req) {
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a" fails the conversion
    // and gives none. Text that is no number therefore counts as a sale without a customer and
    // raises no error.
    const auto text = req.s("party_id");
    if (!text) return Json();
    bool ok = false;
    const qlonglong id = QString::fromStdString(*text).trimmed().toLongLong(&ok);
    return ok ? Json(static_cast<int64_t>(id)) : Json();
}

// A missing product, a null name and an empty name all end as "This item", so the refusal messages
// built on this keep a subject.
std::string productName(OfflineApi& api, const Json& productId) {
    const Json name = api.x().scalar("SELECT productName FROM products WHERE id=?", {productId});
    const std::string text = name.is_null() ? std::string() : asText(name);
    return text.empty() ? "This item" : text;
}

// Columns of a sale the till's body may not choose: who, which business, the
// number and the history the store keeps itself.
const std::set<std::string> kSaleKeysKept = {"id", "business_id", "user_id", "invoiceNumber", "sale_data",
                                             "created_at", "updated_at", "till"};

// Change is handed out of the drawer, so it needs cash among the payments.
// The till posts its cash rows less the change they gave back: a sale whose
// cash pays nothing (cash that all went back, or a cash row that was never
// handed over) would show change paid out of nothing. The change is the
// body's, or on an edit that leaves it out the stored one.
void requireCashForChange(OfflineApi& api, const Req& req, const std::optional<Json>& old) {
    // A change_amount in the body wins even when it is 0. The stored sale is consulted just when
    // the key is absent, and a new sale without the key has no change.
    const double change = roundTo(req.body.contains("change_amount") ? req.d("change_amount")
                                  : old ? num(old->value("change_amount", Json()))
                                        : 0.0);
    // Compared in whole cents, so a remainder below a cent does not count as change. With no
    // change to give, the payments are not looked at.
    if (docs::cents(change) <= 0) return;
    double cash = 0;
    for (const Json& entry : req.list("payment_types")) {
        if (!entry.is_object()) continue;
        const Json type = entry.value("payment_type_id", Json());
        if (type.is_null()) continue;
        // Cash is recognised by the method's trimmed name in the database, not by its id. A method
        // stored under another name adds nothing to the cash counted here.
        if (asInt(api.x().scalar("SELECT COUNT(*) FROM payment_types WHERE id=? AND TRIM(name)='Cash'", {type})) > 0)
            cash += roundTo(num(entry.value("amount", Json())));
    }
    // A 30.00 sale paid with a 50.00 note posts 30.00 of cash and 20.00 of change, and passes. The
    // same 20.00 of change beside nothing but a card payment leaves cash at 0 and is refused.
    if (docs::cents(cash) <= 0)
        throw ApiError(422, tlFill(TLT("Change of %1 is more than the cash paid (%2)."), {moneyText(change), moneyText(cash)}));
}

} // namespace

// --- shared helpers ---

void OfflineApi::partyDue(const Json& partyId, double amount) {
    // A sale without a customer has no balance to move. The amount is signed: saving a sale adds
    // its due, while undoing or deleting one passes it negated.
    if (partyId.is_null()) return;
    x().run("UPDATE parties SET due=" + docs::plusCents("due") + " WHERE id=?", {docs::cents(amount), partyId});
}

// Nothing is reserved here: a number is taken once the caller inserts a row holding it, and two
// calls with no insert between them give the same one. The table and column names are pasted into
// the SQL, so they must be fixed names from the code, never request input.
std::string OfflineApi::nextInvoice(const std::string& table, const std::string& column, const std::string& prefix,
                                    int64_t businessId) {
    // The highest number after the prefix among the business's documents
    // (the prefix in either letter case); a number that is not all digits
    // counts as 0. Read afresh every time: any screen may write or renumber
    // these rows. Prefix and number are written exactly as the index on them
    // (idx_<table>_numbering), so the highest is the first row the index gives
    // walking down from the top of the business's documents of that prefix.
    const std::string length = std::to_string(prefix.size());
    // SUBSTR counts from 1, so the digits begin one past the prefix: for "S-" that is position 3,
    // and "S-00041" leaves "00041", read as 41.
    const std::string rest = "SUBSTR(" + column + ", " + std::to_string(prefix.size() + 1) + ")";
    const Json top = x().scalar("SELECT CAST(" + rest + " AS INTEGER) AS n FROM \"" + table +
                                    "\" WHERE business_id=? AND UPPER(SUBSTR(" + column + ", 1, " + length + "))=? AND " +
                                    rest + " <> '' AND " + rest + " NOT GLOB '*[^0-9]*' ORDER BY n DESC LIMIT 1",
                                {businessId, qstr(prefix).toUpper().toStdString()});
    // With no numbered document yet the query gives null, which becomes 0, so the first sale is
    // S-00001.
    const int64_t highest = top.is_null() ? 0 : asInt(top);
    // A number typed past what SQLite counts reads as the largest count: no
    // number after it can be given without repeating one.
    if (highest == std::numeric_limits<int64_t>::max())
        throw ApiError(406, QStringLiteral("The highest document number is too large to count on from. Renumber "
                                           "that document first."));
    const int64_t next = highest < 0 ? 1 : highest + 1;
    // Five digits is a minimum width, not a limit: 42 becomes S-00042, and 100000 is written in
    // full as S-100000. The order stays right past that point because the query sorts by number,
    // not by text.
    return prefix + QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0')).toStdString();
}

// Replaces the document's payment rows as a whole, so a new document and an edited one take the
// same path. The document row must exist already, because its payment method is updated at the
// end.
void OfflineApi::syncPayments(const Req& req, const std::string& table, const std::string& fk, int64_t docId) {
    x().run("DELETE FROM " + table + " WHERE " + fk + "=?", {docId});
    const Json entries = req.list("payment_types");
    int k = 0;
    for (const Json& entry : entries) {
        // requireCashForChange skips an entry that is not an object, but here it stops the save,
        // after the old payment rows were deleted.
        if (!entry.is_object()) throw std::runtime_error("a payment entry is not an object");
        const Json type = entry.value("payment_type_id", Json());
        if (type.is_null()) continue;
        // A payment method of another pharmacy is not one this sale can use.
        if (count("SELECT COUNT(*) FROM payment_types WHERE id=? AND (business_id=? OR business_id IS NULL)",
                  {type, req.businessId}) == 0)
            throw ApiError(422, QStringLiteral("A payment method of this document was not found."));
        // The reference counts up from the document's id over the rows written: document 12 with
        // two payments gets P-12 and P-13. Entries without a method are skipped before the counter
        // moves, so they leave no gap.
        Json row{{fk, docId},
                 {"payment_type_id", type},
                 {"amount", roundTo(num(entry.value("amount", Json())))},
                 {"ref_code", "P-" + std::to_string(docId + k)}};
        // A sale's M-Pesa payment keeps the code it came with in a field of
        // its own (searched and matched from there), trimmed, in capitals.
        if (table == "sale_payment_types")
            if (const Json code = entry.value("mpesa_code", Json()); code.is_string())
                if (const QString c = qstr(code.get<std::string>()).trimmed().toUpper().left(40); !c.isEmpty())
                    row["mpesa_code"] = sstr(c);
        ins(table, row);
        ++k;
    }
    // The document row carries one payment method, taken from the first entry alone. If that entry
    // names no method, or the list is empty, the columns keep what the caller stored, even when a
    // later entry has a method.
    if (entries.empty() || !entries[0].is_object()) return;
    const Json first = entries[0].value("payment_type_id", Json());
    if (first.is_null()) return;
    // The name is copied beside the id because the sales list shows and searches paymentType
    // directly, without joining the payment methods.
    if (auto pt = x().queryOne("SELECT id, name FROM payment_types WHERE id=?", {first})) {
        // Any table other than sale_payment_types is taken to belong to purchases, so a third kind
        // of document needs its own case here.
        const std::string docTable = table == "sale_payment_types" ? "sales" : "purchases";
        x().run("UPDATE " + docTable + " SET payment_type_id=?, paymentType=? WHERE id=?",
                {(*pt)["id"], (*pt)["name"], docId});
    }
}

// Fills the row in place, for a line of the list as well as for a full sale. It reads id, party_id
// and payment_type_id from the row, so a caller with its own column list must select all three.
void OfflineApi::attachPartyPay(Json& row, const std::string& payTable, const std::string& payFk,
                                const std::string& returnsTable, const std::string& returnsFk,
                                const std::string& countKey) {
    // With no party_id the query compares id with NULL, which matches no row in SQL, so party
    // becomes null. The payment type below works the same way.
    const auto party = x().queryOne("SELECT id, name, phone FROM parties WHERE id=?", {row.value("party_id", Json())});
    row["party"] = party ? *party : Json();
    const auto type = x().queryOne("SELECT id, name FROM payment_types WHERE id=?", {row.value("payment_type_id", Json())});
    row["payment_type"] = type ? *type : Json();
    Json list = Json::array();
    const bool sale = payTable == "sale_payment_types";
    // The inner join leaves out a payment whose method no longer exists. The mpesa_code column is
    // asked for just on sale payments, matching syncPayments, which writes it for that table
    // alone.
    for (const Json& p : x().query("SELECT pt.id,pt.name,x." + payFk + ",x.payment_type_id,x.amount,x.ref_code" +
                                       (sale ? ",x.mpesa_code" : "") + " FROM \"" + payTable +
                                       "\" x JOIN payment_types pt ON pt.id=x.payment_type_id WHERE x." + payFk + "=?",
                                   {row.value("id", Json())})) {
        Json pivot{{payFk, p[payFk]},
                   {"payment_type_id", p["payment_type_id"]},
                   {"amount", p["amount"]},
                   {"ref_code", p["ref_code"]}};
        if (sale) pivot["mpesa_code"] = p.value("mpesa_code", Json());
        list.push_back(Json{{"id", p["id"]}, {"name", p["name"]}, {"pivot", pivot}});
    }
    row["payment_types"] = list;
    row[countKey] = count("SELECT COUNT(*) FROM \"" + returnsTable + "\" WHERE " + returnsFk + "=?", {row.value("id", Json())});
}

// Besides answering requests, this result is what a first return stores in sale_data as the copy
// of the sale before it. Changing its shape also changes what later returns leave on record. It
// does not check the business, so callers taking an id from a request must do that first.
Json OfflineApi::saleFull(int64_t id) {
    Json sale = must("sales", id);
    attachPartyPay(sale, "sale_payment_types", "sale_id", "sale_returns", "sale_id", "sale_returns_count");
    // Replaces the short party set by attachPartyPay (id, name, phone) with the whole customer
    // record.
    const auto party = one("parties", sale.value("party_id", Json()));
    sale["party"] = party ? *party : Json();
    const auto tax = one("taxes", sale.value("tax_id", Json()));
    sale["tax"] = tax ? *tax : Json();
    // Just the id and name are selected, so the other columns of the user's row stay out of the
    // answer.
    const auto user = x().queryOne("SELECT id, name FROM users WHERE id=?", {sale.value("user_id", Json())});
    sale["user"] = user ? *user : Json();
    Json details = Json(all("sale_details", "SELECT * FROM sale_details WHERE sale_id=?", {id}));
    for (Json& d : details) {
        auto product = x().queryOne("SELECT id, productName FROM products WHERE id=?", {d.value("product_id", Json())});
        if (product) attachProductStock(*product);
        d["product"] = product ? *product : Json();
    }
    sale["details"] = details;
    Json returns = Json(all("sale_returns", "SELECT * FROM sale_returns WHERE sale_id=?", {id}));
    for (Json& r : returns)
        r["details"] = Json(all("sale_return_details", "SELECT * FROM sale_return_details WHERE sale_return_id=?",
                                {r.value("id", Json())}));
    sale["sale_returns"] = returns;
    return sale;
}

// --- the route ---

namespace {

// Id and business are matched in one query, so a sale of another business gets the same 404 as one
// that does not exist.
Json saleOfBusiness(OfflineApi& api, int64_t id, int64_t businessId) {
    auto sale = api.x().queryOne("SELECT * FROM sales WHERE id=? AND business_id=?", {id, businessId});
    if (!sale) throw ApiError(404, QStringLiteral("Record not found."));
    return *sale;
}

} // namespace

Json OfflineApi::sales(Req& req) {
    const bool withId = req.segments.size() > 1;
    if (req.method == "GET" && !withId) {
        // The customer is joined only for a search: a left join on its key
        // keeps every sale once. Without a search, when every sale is this
        // business's (one pharmacy on the computer, the usual case), the
        // list is the whole table, which SQLite counts from its pages rather
        // than stepping through every sale on each page shown.
        std::string from = "sales s WHERE s.business_id=?";
        Args args{req.businessId};
        // The NULL test is needed because neither range comparison matches a row without a
        // business. One such row is enough to keep the business filter on.
        if (req.search().empty() &&
            count("SELECT EXISTS (SELECT 1 FROM sales WHERE business_id<? OR business_id>? OR business_id IS NULL)",
                  {req.businessId, req.businessId}) == 0) {
            // This form has no placeholder left, so the arguments must be emptied along with it.
            from = "sales s";
            args.clear();
        }
        if (!req.search().empty()) {
            // The parentheses around the OR group keep the business condition binding on every
            // alternative. The 5 given to likeArgs must equal the number of LIKE placeholders, so
            // another searched column means raising both.
            from = "sales s LEFT JOIN parties p ON p.id=s.party_id WHERE s.business_id=?";
            from += " AND (s.paymentType LIKE ? OR s.invoiceNumber LIKE ? OR s.meta LIKE ? OR p.name LIKE ? OR p.phone LIKE ?)";
            for (const Json& a : likeArgs(req.search(), 5)) args.push_back(a);
        }
        Json env = page(req, "sales", from, args, "s.id DESC",
                        "s.id, s.party_id, s.invoiceNumber, s.saleDate, s.totalAmount, s.dueAmount, s.paidAmount, "
                        "s.paymentType, s.payment_type_id",
                        [&](Json& row) {
                            attachPartyPay(row, "sale_payment_types", "sale_id", "sale_returns", "sale_id",
                                           "sale_returns_count");
                        });
        // A request with a page parameter gets the whole paging envelope; without one it gets the
        // bare list of rows.
        return Json{{"message", "Data fetched successfully."},
                    {"data", req.query.count("page") ? env : env["data"]}};
    }
    if (req.method == "GET") {
        // Called for its 404 alone: saleFull loads by id without looking at the business.
        saleOfBusiness(*this, req.idInt(), req.businessId);
        return Json{{"message", "Data fetched successfully."}, {"data", saleFull(req.idInt())}};
    }
    if (req.method == "POST") return saleSave(req, std::nullopt);
    if (req.method == "PUT") return saleSave(req, saleOfBusiness(*this, req.idInt(), req.businessId));
    // Whatever is not GET, POST or PUT ends up here, so a new method must be handled above this
    // line.
    return saleDelete(req);
}

// Reads and refuses but writes nothing, so it must run before saleSave moves any stock or money.
// Later steps lean on it: the date exists, each line is an object, and the customer returned is
// null or one of this business.
Json OfflineApi::checkSaleBody(Req& req) {
    const Json lines = req.list("products");
    if (lines.empty()) throw ApiError(422, QStringLiteral("Add at least one medicine to the sale."));
    const auto saleDate = req.s("saleDate");
    if (!saleDate) throw ApiError(422, QStringLiteral("The sale date is required."));
    if (!docs::readableDate(*saleDate))
        throw ApiError(422, QStringLiteral("The sale date is not a valid date."));

    const Json party = partyOf(req);
    if (!party.is_null() && count("SELECT COUNT(*) FROM parties WHERE id=? AND business_id=?", {party, req.businessId}) == 0)
        throw ApiError(422, QStringLiteral("The customer of this sale was not found."));
    routes::requireUsableLink(*this, req, "sales", "tax_id", "taxes", QStringLiteral("VAT rate"));
    routes::requireUsableLink(*this, req, "sales", "payment_type_id", "payment_types", QStringLiteral("payment method"));
    for (const Json& line : lines) {
        if (!line.is_object()) throw ApiError(422, QStringLiteral("A line of this sale could not be read."));
        // Stock is lowered by subtracting the quantity, so a negative one would add stock. Zero is
        // let through.
        if (num(line.value("quantities", Json())) < 0)
            throw ApiError(422, QStringLiteral("A sale line can't have a negative quantity."));
        const Json product = wholeNumberOf(line.value("product_id", Json()));
        if (count("SELECT COUNT(*) FROM products WHERE id=? AND (business_id=? OR business_id IS NULL)",
                  {product, req.businessId}) == 0)
            throw ApiError(422, QStringLiteral("A medicine of this sale was not found."));
    }
    return party;
}

// Takes the old sale's effect off stock, customer balance and shop balance, so that saleSave can
// apply the new figures as if for a new sale. Both refusals come before the first write. The sale
// row, its payments and its points are left for saleSave to replace.
void OfflineApi::undoSale(const Json& old, int64_t businessId) {
    const int64_t oldId = asInt(old["id"]);
    // Its returns name its lines: replacing the lines would cut them loose.
    if (count("SELECT COUNT(*) FROM sale_returns WHERE sale_id=?", {oldId}) > 0)
        throw ApiError(406, QStringLiteral("This sale has returns and cannot be changed."));
    // Debt payments lowered its due: redoing the sale from the form would
    // owe that money again while the payments and their cash stay.
    if (count("SELECT COUNT(*) FROM due_collects WHERE sale_id=?", {oldId}) > 0)
        throw ApiError(406, QStringLiteral("This sale has debt payments on record and cannot be changed."));
    // Must run before the lines are deleted, since they tell what goes back and where. A line
    // whose batch is not found returns no stock.
    for (const Json& line : x().query("SELECT * FROM sale_details WHERE sale_id=?", {oldId}))
        if (auto batch = docs::batchOfLine(*this, line))
            x().run("UPDATE stocks SET productStock=productStock+? WHERE id=?",
                    {num(line["quantities"]), (*batch)["id"]});
    x().run("DELETE FROM sale_details WHERE sale_id=?", {oldId});
    // For a sale of 100.00 with 70.00 paid and 30.00 owed, the customer's balance drops by 30.00
    // and the shop's by 70.00.
    partyDue(old.value("party_id", Json()), -num(old.value("dueAmount", Json())));
    shop(businessId, -num(old.value("paidAmount", Json())));
}

// Reads the stored balance and does not add the sale's due itself, so it must run after partyDue
// has booked the sale.
void OfflineApi::requireWithinCreditLimit(const Json& party, double due) {
    // A sale that leaves nothing owing passes even when the customer is already above the limit.
    if (!party.is_null() && docs::cents(due) > 0) {
        const Json c = *x().queryOne("SELECT name, due, credit_limit FROM parties WHERE id=?", {party});
        const double limit = num(c["credit_limit"]);
        const double owed = num(c["due"]);
        // A limit of 0 means no limit. With a limit of 500.00 and 480.00 owed before, a sale
        // leaving 30.00 due brings the balance to 510.00 and is refused; one leaving 20.00 reaches
        // exactly 500.00 and passes.
        if (limit > 0 && docs::cents(owed) > docs::cents(limit))
            throw ApiError(406, tlFill(TLT("%1 would owe %2, above the credit limit of %3. Take more payment or "
                                               "raise the limit in Credit Control."), {QString::fromStdString(asText(c["name"])), moneyText(owed), moneyText(limit)}));
    }
}

// The way in for saleSave: the lines are written inside withSaleLinesWritten, so code that adds
// lines should call this and not writeSaleLines directly.
void OfflineApi::addSaleLines(const Json& lines, int64_t saleId, bool edit) {
    withSaleLinesWritten(x(), saleId, [&] { writeSaleLines(lines, saleId, edit); });
}

void OfflineApi::writeSaleLines(const Json& lines, int64_t saleId, bool edit) {
    const std::string today = tillora::today();
    for (const Json& line : lines) {
        const Json product = wholeNumberOf(line.value("product_id", Json()));
        const Json batchText = line.value("batch_no", Json());
        const std::string batchShown = batchText.is_null() ? std::string() : asText(batchText);
        const double qty = num(line.value("quantities", Json()));
        // Looked up per line, after the lines before it were taken off: with 10 in the batch, two
        // lines of 6 fail on the second, which finds 4. On an edit undoSale has already put the
        // old quantities back, so they count as available.
        const auto batch = stockFor(product, batchText, true);
        const double inStock = batch ? num((*batch)["productStock"]) : 0.0;
        if (!batch || inStock + docs::kQtyEpsilon < qty)
            throw ApiError(406, QString::fromStdString(productName(*this, product) + ": only ") +
                                    QString::number(roundTo(inStock, 0), 'f', 0) + QStringLiteral(" left in stock") +
                                    (batchShown.empty() ? QString() : QStringLiteral(" for batch ") + qstr(batchShown)) +
                                    QStringLiteral("."));
        const Json batchNo = (*batch)["batch_no"];
        const QString named = qstr(productName(*this, product)) +
                              (batchNo.is_null() ? QString() : QStringLiteral(" batch ") + textOf(batchNo));
        // An edit skips the expiry and hold checks, so a sale already made can still be saved
        // after its batch expired or was put on hold.
        if (!edit) {
            // The dates are compared as text, which orders them correctly only when both are
            // written year first with padded month and day. A batch expiring today can still be
            // sold.
            const std::string expiry = asText((*batch)["expire_date"]);
            if (!expiry.empty() && expiry < today)
                throw ApiError(406, named + QStringLiteral(" expired on ") + qstr(expiry) +
                                        QStringLiteral(" and cannot be sold."));
            // NULL never equals NULL in SQL, so both sides turn a missing batch number into an
            // empty text; otherwise a hold on stock without a batch number would not match.
            if (count("SELECT COUNT(*) FROM batch_holds WHERE product_id=? AND COALESCE(batch_no,'')=COALESCE(?,'')",
                      {product, batchNo}) > 0)
                throw ApiError(406, named + QStringLiteral(" is on hold and cannot be sold. See Batch Recall."));
        }
        // The batch takes the line's price just when it has none of its own (0 or less); a price
        // already set is kept.
        x().run("UPDATE stocks SET productStock=productStock-?, sales_price=CASE WHEN sales_price<=0 THEN ? ELSE "
                "sales_price END WHERE id=?",
                {qty, num(line.value("price", Json())), (*batch)["id"]});
        const Json type = line.value("discount_type", Json());
        // stock_id records the batch the units really came from, while batch_no keeps what the
        // form named, null if it named none.
        ins("sale_details", Json{{"sale_id", saleId},
                                 {"stock_id", (*batch)["id"]},
                                 {"price", num(line.value("price", Json()))},
                                 {"discount_type", type.is_null() ? Json("flat") : type},
                                 {"discount_percent", num(line.value("discount_percent", Json()))},
                                 {"discount", roundTo(num(line.value("discount", Json())))},
                                 {"batch_no", batchText.is_null() ? Json() : Json(batchShown)},
                                 {"product_id", product},
                                 {"lossProfit", roundTo(num(line.value("lossProfit", Json())))},
                                 {"quantities", qty},
                                 {"expire_date", line.value("expire_date", Json())},
                                 {"purchase_price", num(line.value("purchase_price", Json()))}});
    }
}

void OfflineApi::earnLoyalty(Req& req, int64_t saleId, const Json& party, double paid) {
    const int64_t b = req.businessId;
    // Deleted first and without condition, so an edit does not earn twice, and a sale that lost
    // its customer, or is saved with loyalty off, keeps no earned points. Entries of other kinds,
    // such as those of returns, stay.
    x().run("DELETE FROM loyalty_ledger WHERE sale_id=? AND kind='earn'", {saleId});
    const LoyaltySettings loyalty = LoyaltySettings::load(x(), b);
    // Whole steps of spending count, and just on money paid: with a spend of 100, a payment of
    // 250.00 earns 2 points, and an amount left owing earns none. The test on spend also prevents
    // a division by zero.
    const double points = loyalty.enabled && loyalty.spend > 0 && paid > 0 ? std::floor(paid / loyalty.spend) : 0;
    if (!party.is_null() && points > 0)
        ins("loyalty_ledger", Json{{"business_id", b},
                                   {"party_id", party},
                                   {"sale_id", saleId},
                                   {"points", points},
                                   {"kind", "earn"},
                                   {"created_by", req.user.value("name", Json())},
                                   {"created_at", stamp()}});
}

void OfflineApi::recordApprovals(Req& req) {
    const int64_t b = req.businessId;
    // The manager approvals the till asked for this sale are recorded with
    // it: a sale refused above leaves none behind.
    for (const Json& approval : req.list("approvals"))
        if (approval.is_string() && !approval.get<std::string>().empty())
            auditRecord(x(), TLT("Manager approved"), b, qstr(approval.get<std::string>()), req.userId,
                        textOf(req.user.value("name", Json())),
                        req.till ? std::optional<QString>(qstr(*req.till)) : std::nullopt);
}

// New sales and edits share this path, and the order matters: check the body, undo the old sale,
// book the new balances, then store the row, its payments and its lines. Undoing first lets the
// credit and stock checks see figures without the old sale in them.
Json OfflineApi::saleSave(Req& req, const std::optional<Json>& old) {
    const Json party = checkSaleBody(req);
    requireCashForChange(*this, req, old);
    const int64_t b = req.businessId;
    if (old) undoSale(*old, b);

    const double due = roundTo(req.d("dueAmount"));
    const double paid = roundTo(req.d("paidAmount"));
    partyDue(party, due);
    requireWithinCreditLimit(party, due);
    shop(b, paid);

    const Json lines = req.list("products");
    double profit = 0;
    for (const Json& line : lines) profit += num(line.value("lossProfit", Json()));
    Json row = Json::object();
    for (const auto& [k, v] : req.body.items())
        if (!kSaleKeysKept.count(k)) row[k] = v;
    // Set after the body was copied, so the checked customer and the signed-in user and business
    // replace whatever the body said.
    row["party_id"] = party;
    row["user_id"] = req.userId;
    row["business_id"] = b;
    // The amounts of the sale, each to the cent.
    for (const char* k : {"totalAmount", "actual_total_amount", "discountAmount", "change_amount", "tax_amount"})
        if (row.contains(k)) row[k] = roundTo(num(row[k]));
    row["dueAmount"] = due;
    row["paidAmount"] = paid;
    // The lines bring their own profit and the discount on the whole bill comes off once: lines of
    // 12.00 and 8.00 with a discount of 5.00 give 15.00.
    row["lossProfit"] = roundTo(profit - req.d("discountAmount"));
    row["isPaid"] = docs::cents(due) > 0 ? 0 : 1;
    row["meta"] = Json{{"notes", req.s("notes") ? Json(*req.s("notes")) : Json()},
                       {"customer_phone", req.s("customer_phone") ? Json(*req.s("customer_phone")) : Json()}};
    // The moment the sale was made is the till's, given once: an edit keeps
    // it. A body without a readable one was made at its saleDate.
    row.erase("sold_at");
    // So is the till it was rung up on.
    if (!old) {
        const auto at = req.s("sold_at");
        // saleDate can be read without a test here because checkSaleBody refused a body lacking
        // it.
        row["sold_at"] = at && docs::readableDate(*at) ? *at : *req.s("saleDate");
        row["till"] = req.tillValue();
    }
    int64_t saleId;
    if (old) {
        saleId = asInt((*old)["id"]);
        upd("sales", saleId, row);
    } else {
        // Drawn right before the insert, never from the body: a number shown earlier by newInvoice
        // may have been used by another sale since.
        row["invoiceNumber"] = nextInvoice("sales", "invoiceNumber", "S-", b);
        saleId = ins("sales", row);
    }
    // Payments and lines carry the sale's id, so they wait until the row is stored.
    syncPayments(req, "sale_payment_types", "sale_id", saleId);

    addSaleLines(lines, saleId, old.has_value());
    earnLoyalty(req, saleId, party, paid);
    recordApprovals(req);
    return Json{{"message", "Data saved successfully."}, {"data", saleFull(saleId)}};
}

// Undoes what the sale still holds, then removes it with everything that names it. Unlike an edit,
// returns do not block it.
Json OfflineApi::saleDelete(Req& req) {
    const int64_t id = req.idInt();
    const Json sale = saleOfBusiness(*this, id, req.businessId);
    // Debt payments were made against this sale's balance: deleting it would
    // leave their money and the customer's balance without their sale.
    if (count("SELECT COUNT(*) FROM due_collects WHERE sale_id=?", {id}) > 0)
        throw ApiError(406, QStringLiteral("This sale has debt payments on record and cannot be deleted."));
    // Noted while the sale is at hand, since its number and total are gone from the database
    // afterwards.
    req.auditDetail = asText(sale["invoiceNumber"]) + ", total " + moneyText(num(sale["totalAmount"])).toStdString();
    // All of the sale's points go, those taken back by returns included, whereas an edit clears
    // just the earned ones.
    x().run("DELETE FROM loyalty_ledger WHERE sale_id=?", {id});
    // A return has already put its units back in stock and lowered the line: of 10 sold and 3
    // returned the line holds 7, and 7 go back here.
    for (const Json& line : x().query("SELECT * FROM sale_details WHERE sale_id=?", {id}))
        if (auto batch = docs::batchOfLine(*this, line))
            x().run("UPDATE stocks SET productStock=productStock+? WHERE id=?", {num(line["quantities"]), (*batch)["id"]});
    // Return amounts are already out of the stored due and paid figures, so what remains on the
    // sale is exactly what is reversed.
    partyDue(sale["party_id"], -num(sale["dueAmount"]));
    shop(req.businessId, -num(sale["paidAmount"]));
    x().run("DELETE FROM sale_details WHERE sale_id=?", {id});
    x().run("DELETE FROM sale_payment_types WHERE sale_id=?", {id});
    // These rows are found through sale_returns, so they must be deleted before it.
    x().run("DELETE FROM sale_return_details WHERE sale_return_id IN (SELECT id FROM sale_returns WHERE sale_id=?)", {id});
    x().run("DELETE FROM sale_returns WHERE sale_id=?", {id});
    x().run("DELETE FROM sales WHERE id=?", {id});
    return Json{{"message", "Data deleted successfully."}};
}

Json OfflineApi::invoices(Req& req) {
    bool ok = false;
    // A missing or unreadable party_id is looked up as id 0.
    const qlonglong id = QString::fromStdString(req.qv("party_id").value_or("")).trimmed().toLongLong(&ok);
    auto party = x().queryOne("SELECT * FROM parties WHERE id=? AND business_id=?", {ok ? id : 0, req.businessId});
    if (!party) throw ApiError(404, QStringLiteral("Record not found."));
    Json data = hydrate("parties", *party);
    // Any type other than exactly "Supplier" is treated as a customer. The type decides both the
    // table read and the key the open documents are returned under.
    const bool supplier = asText(data.value("type", Json())) == "Supplier";
    const std::string table = supplier ? "purchases" : "sales";
    data[supplier ? "purchases_dues" : "sales_dues"] =
        Json(x().query("SELECT id,party_id,dueAmount,paidAmount,totalAmount,invoiceNumber FROM " + table +
                           " WHERE party_id=? AND dueAmount" + docs::kOpen + " ORDER BY id DESC",
                       {data["id"]}));
    return Json{{"message", "Data fetched successfully."}, {"data", data}};
}

// A preview for the form, returned as a bare text without the usual message and data. Each prefix
// has its own count within its table.
Json OfflineApi::newInvoice(Req& req) {
    const std::string platform = req.qv("platform").value_or("");
    if (platform == "sales") return nextInvoice("sales", "invoiceNumber", "S-", req.businessId);
    if (platform == "purchases") return nextInvoice("purchases", "invoiceNumber", "P-", req.businessId);
    if (platform == "sales_return") return nextInvoice("sale_returns", "invoice_no", "SR-", req.businessId);
    if (platform == "purchases_return") return nextInvoice("purchase_returns", "invoice_no", "PR-", req.businessId);
    // An unknown or missing platform gets the next debt payment number, so a misspelt name raises
    // no error.
    return nextInvoice("due_collects", "invoiceNumber", "D-", req.businessId);
}

} // namespace tillora
