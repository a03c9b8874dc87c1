// Debt payments: customers paying what they owe, the pharmacy paying its
// suppliers, and the lists of who owes what.
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/routes/document_helpers.h"
#include "store/routes/route_helpers.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

// A stored amount as the refusals quote it: two decimals, so a leftover of
// floating-point noise never shows as "-5.684341886080802e-14".
QString plain(double v) { return moneyText(v); }

void attachDue(OfflineApi& api, Json& row) {
    const auto user = api.x().queryOne("SELECT id, name FROM users WHERE id=?", {row.value("user_id", Json())});
    row["user"] = user ? *user : Json();
    const auto party =
        api.x().queryOne("SELECT id, name, email, phone, type FROM parties WHERE id=?", {row.value("party_id", Json())});
    row["party"] = party ? *party : Json();
    const auto type = api.x().queryOne("SELECT id, name FROM payment_types WHERE id=?", {row.value("payment_type_id", Json())});
    row["payment_type"] = type ? *type : Json();
}

Json paymentRecord(OfflineApi& api, int64_t id) {
    Json row = api.must("due_collects", id);
    attachDue(api, row);
    return row;
}

// Said beside "+invoiceNumber=?" with the same text bound again: a row with
// that number has this prefix and number part too, so nothing else changes,
// but the documents' numbering index (business, prefix, number) finds the
// row in one step where the number text alone has no index. The "+" keeps
// SQLite from putting the bound text in place of the column in these terms,
// which would leave them nothing to match the index with. (A TEXT column
// holds texts, so the comparison is the same without its affinity.)
constexpr const char* kByNumber = "UPPER(SUBSTR(invoiceNumber, 1, 2))=UPPER(SUBSTR(?, 1, 2)) AND "
                                  "CAST(SUBSTR(invoiceNumber, 3) AS INTEGER)=CAST(SUBSTR(?, 3) AS INTEGER)";

// A payment is money handed over, to the cent: nothing at or below zero
// (less than half a cent is nothing).
double amountPaid(const Req& req) {
    const double pay = roundTo(req.d("payDueAmount"));
    if (docs::cents(pay) <= 0) throw ApiError(422, QStringLiteral("Enter the amount paid."));
    return pay;
}

} // namespace

Json OfflineApi::dues(Req& req) {
    const int64_t b = req.businessId;
    if (req.method == "GET") {
        std::string from = "due_collects WHERE business_id=?";
        Args args{b};
        if (!req.search().empty()) {
            from += " AND (invoiceNumber LIKE ? OR totalDue LIKE ? OR paymentType LIKE ?)";
            for (const Json& a : likeArgs(req.search(), 3)) args.push_back(a);
        }
        return Json{{"message", "Data fetched successfully."},
                    {"data", page(req, "due_collects", from, args, "id DESC", "*", [&](Json& row) { attachDue(*this, row); })}};
    }

    bool ok = false;
    const qlonglong partyId = QString::fromStdString(req.s("party_id").value_or("")).trimmed().toLongLong(&ok);
    const auto found = x().queryOne("SELECT * FROM parties WHERE id=? AND business_id=?", {ok ? partyId : 0, b});
    if (!found) throw ApiError(404, QStringLiteral("Record not found."));
    const Json party = *found;
    const double pay = amountPaid(req);
    routes::requireUsableLink(*this, req, "due_collects", "payment_type_id", "payment_types",
                              QStringLiteral("payment method"));
    const bool supplier = asText(party.value("type", Json())) == "Supplier";
    const auto invoice = req.s("invoiceNumber");

    Json row = Json::object();
    for (const char* k : {"party_id", "invoiceNumber", "payDueAmount", "payment_type_id", "paymentType", "paymentDate"})
        if (req.body.contains(k)) row[k] = req.body[k];
    row["payDueAmount"] = pay;
    row["party_id"] = party["id"];
    row["user_id"] = req.userId;
    row["business_id"] = b;
    row["sale_id"] = nullptr;
    row["purchase_id"] = nullptr;

    std::optional<Json> doc;
    const std::string table = supplier ? "purchases" : "sales";
    if (!invoice) {
        const double opening = num(party.value("opening_balance", Json()));
        if (docs::cents(pay) > docs::cents(opening))
            throw ApiError(400, tlFill(TLT("You can pay only %1, without selecting an invoice."), {plain(opening)}));
        row["totalDue"] = roundTo(num(party.value("due", Json())));
    } else {
        doc = x().queryOne("SELECT * FROM " + table + " WHERE +invoiceNumber=? AND party_id=? AND business_id=? AND " +
                               kByNumber + " LIMIT 1",
                           {*invoice, party["id"], b, *invoice, *invoice});
        if (!doc) throw ApiError(404, QStringLiteral("Invoice Not Found."));
        const double docDue = num((*doc)["dueAmount"]);
        if (docs::cents(pay) > docs::cents(docDue))
            throw ApiError(400, tlFill(TLT("Invoice due is %1. You can not pay more then the invoice due amount."), {plain(docDue)}));
        row["totalDue"] = roundTo(docDue);
        row[supplier ? "purchase_id" : "sale_id"] = (*doc)["id"];
    }
    row["dueAmountAfterPay"] = docs::fromCents(docs::cents(num(row["totalDue"])) - docs::cents(pay));
    const int64_t id = ins("due_collects", row);

    if (doc)
        x().run("UPDATE " + table + " SET dueAmount=" + docs::plusCents("dueAmount") + " WHERE id=?",
                {-docs::cents(pay), (*doc)["id"]});
    shop(b, supplier ? -pay : pay);
    x().run("UPDATE parties SET due=" + docs::plusCents("due") + ", opening_balance=" +
                docs::plusCents("opening_balance") + " WHERE id=?",
            {-docs::cents(pay), doc ? 0 : -docs::cents(pay), party["id"]});
    return Json{{"message", "Data fetched successfully."}, {"data", paymentRecord(*this, id)}};
}

// One payment from (or to) a party spread over several of its invoices and
// its opening balance: "pieces" is a list of {payDueAmount, invoiceNumber
// (none for the opening balance)}, the other fields as "dues" takes them and
// shared by every piece. The request is one transaction, so a piece the
// store refuses leaves none of the others booked: a dialog that shows the
// refusal never hides a half-recorded payment, and a retry cannot pay twice.
// A payment needs a payment method to be counted in.
Json OfflineApi::partyPayment(Req& req) {
    const Json pieces = req.list("pieces");
    if (pieces.empty()) throw ApiError(422, QStringLiteral("Enter the amount paid."));
    if (!req.s("payment_type_id"))
        throw ApiError(422, QStringLiteral("There is no payment method to record this payment in. Add one first."));
    Json rows = Json::array();
    std::string paid;
    int64_t total = 0;
    for (const Json& piece : pieces) {
        if (!piece.is_object()) throw ApiError(422, QStringLiteral("Enter the amount paid."));
        Req one = req;
        one.body = Json::object();
        for (const char* k : {"party_id", "payment_type_id", "paymentType", "paymentDate"})
            if (req.body.contains(k)) one.body[k] = req.body[k];
        for (const char* k : {"payDueAmount", "invoiceNumber"})
            if (piece.contains(k)) one.body[k] = piece[k];
        Json row = dues(one)["data"];
        total += docs::cents(num(row.value("payDueAmount", Json())));
        const Json invoice = row.value("invoiceNumber", Json());
        paid += (paid.empty() ? "" : ", ") + (invoice.is_null() ? std::string("opening balance") : asText(invoice));
        rows.push_back(std::move(row));
    }
    const Json name = rows.front()["party"].is_object() ? rows.front()["party"].value("name", Json()) : Json();
    req.auditDetail = (name.is_null() ? std::string() : asText(name) + ", ") + "paid " +
                      sstr(moneyText(docs::fromCents(total))) + " on " + paid;
    return Json{{"message", "Data fetched successfully."}, {"data", rows}};
}

Json OfflineApi::collectInvoiceDue(Req& req) {
    const int64_t b = req.businessId;
    const auto invoice = req.s("invoiceNumber");
    std::optional<Json> sale;
    if (invoice)
        sale = x().queryOne("SELECT * FROM sales WHERE business_id=? AND +invoiceNumber=? AND party_id IS NULL AND " +
                                std::string(kByNumber) + " LIMIT 1",
                            {b, *invoice, *invoice, *invoice});
    if (!sale) throw ApiError(404, QStringLiteral("Invoice Not Found."));
    const double due = num((*sale)["dueAmount"]);
    const double pay = amountPaid(req);
    routes::requireUsableLink(*this, req, "due_collects", "payment_type_id", "payment_types",
                              QStringLiteral("payment method"));
    if (docs::cents(pay) > docs::cents(due))
        throw ApiError(400, tlFill(TLT("Invoice due is %1. You cannot pay more than the invoice due amount."), {plain(due)}));
    const int64_t id = ins("due_collects", Json{{"user_id", req.userId},
                                                {"business_id", b},
                                                {"sale_id", (*sale)["id"]},
                                                {"invoiceNumber", *invoice},
                                                {"totalDue", roundTo(due)},
                                                {"dueAmountAfterPay", docs::fromCents(docs::cents(due) - docs::cents(pay))},
                                                {"payDueAmount", pay},
                                                {"payment_type_id", req.body.value("payment_type_id", Json())},
                                                {"paymentDate", req.body.value("paymentDate", Json())}});
    x().run("UPDATE sales SET dueAmount=" + docs::plusCents("dueAmount") + " WHERE id=?", {-docs::cents(pay), (*sale)["id"]});
    shop(b, pay);
    return Json{{"message", "Data fetched successfully."}, {"data", paymentRecord(*this, id)}};
}

Json OfflineApi::duesList(Req& req) {
    std::string where = std::string("business_id=? AND due") + docs::kOpen;
    Args args{req.businessId};
    if (!req.search().empty()) {
        where += " AND (name LIKE ? OR phone LIKE ? OR email LIKE ? OR type LIKE ? OR address LIKE ?)";
        for (const Json& a : likeArgs(req.search(), 5)) args.push_back(a);
    }
    if (const auto type = req.qv("type")) {
        where += " AND LOWER(type)=LOWER(?)";
        args.push_back(*type);
    }
    const double receivable = sum("SELECT COALESCE(SUM(due),0) FROM parties WHERE " + where + " AND type<>'Supplier'", args);
    const double payable = sum("SELECT COALESCE(SUM(due),0) FROM parties WHERE " + where + " AND type='Supplier'", args);
    return Json{{"message", "Data fetched successfully."},
                {"total_receivable", receivable},
                {"total_payable", payable},
                {"data", page(req, "parties", "parties WHERE " + where, args, "id DESC", "id,name,type,due,phone")}};
}

Json OfflineApi::invoiceWiseDues(Req& req) {
    // The walk-in sales with a balance, read from their partial index: SQLite
    // uses it only for a query that states the index's own condition word
    // for word ("dueAmount>0"), so that stands beside the rule for an open due
    // (which implies it); without it the page walked every sale.
    Json env = page(req, "sales",
                    std::string("sales WHERE business_id=? AND party_id IS NULL AND dueAmount>0 AND dueAmount") +
                        docs::kOpen,
                    {req.businessId}, "id DESC", "id,dueAmount,paidAmount,totalAmount,invoiceNumber,saleDate,meta");
    double receivable = 0;
    for (const Json& row : env["data"]) receivable += num(row.value("dueAmount", Json()));
    return Json{{"message", "Data fetched successfully."}, {"total_receivable", receivable}, {"data", env}};
}

} // namespace tillora
