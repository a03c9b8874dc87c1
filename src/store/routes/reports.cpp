// Reports: sales, purchases, debt payments, profit and loss, other income,
// expenses and both kinds of returns, each a filtered list paged newest first
// with totals over everything the filters keep; and the one-day summary.
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/offline_api.h"

#include <QDate>

#include <map>
#include <optional>

namespace tillora {

namespace {

const char* const kFetched = "Data fetched successfully.";

// The rows a report covers: everything after FROM (the table under the alias
// s, any joins, the WHERE condition) and the values bound to it. Conditions
// are added in the report filters' order.
struct Base {
    std::string from;
    Args args;
};

// `businessTerm` is "s.business_id", or "+s.business_id" to keep SQLite off
// the business index where a date index serves a date range better.
Base baseOf(const Req& req, const std::string& tablesAndJoins, const std::string& businessTerm = "s.business_id") {
    return Base{tablesAndJoins + " WHERE " + businessTerm + "=?", {req.businessId}};
}

// Sales carry a date index. For a short date range it finds the period's few
// sales directly, where the business index would walk every sale the
// business ever made; for a long one the business index wins, as it also
// gives the newest-first order of the page without sorting the period. A
// range that cannot be read as days, or has an open side, counts as long.
constexpr qint64 kShortRangeDays = 62;

std::string salesBusinessTerm(const Req& req) {
    const auto from = req.qv("from_date");
    const auto to = req.qv("to_date");
    if (!from || !to) return "s.business_id";
    const auto day = [](const std::string& text) {
        return storedDayOf(qstr(dayOnly(Json(text)).value_or(text)));
    };
    const QDate first = day(*from);
    const QDate last = day(*to);
    const bool isShort = first.isValid() && last.isValid() && first.daysTo(last) <= kShortRangeDays;
    return isShort ? "+s.business_id" : "s.business_id";
}

// The rows of a sales report's page, and their count. The sums of a long
// range read the period index (business, date and amounts) alone; the page
// must not: it would read and sort every sale of the range to show ten. With
// the date kept off the indexes ("+") the page walks the business's sales
// newest first and stops at the page. Same rows, same order. A short range
// already goes by the date index, and a search has its matches picked once
// (`pickedOnce`), which the page then reads by id.
template <typename Filtered>
Base salesPageBase(const Req& req, const Base& base, const Filtered& filtered) {
    if (salesBusinessTerm(req) != "s.business_id" || (!req.qv("from_date") && !req.qv("to_date")) ||
        !req.search().empty())
        return base;
    return filtered("+s.saleDate");
}

// Columns of a row linked through an id column, for the search: the party
// of a sale, say. Matching ids are picked once by a subquery, so the search
// needs no join per row; a row without a link, or whose link is gone, never
// matches, as with a left join.
struct Linked {
    std::string idColumn;
    std::string table;
    std::vector<std::string> columns;
};

// Keeps rows where at least one of the columns, or of the linked columns,
// contains the search text.
void addSearch(const Req& req, Base& base, const std::vector<std::string>& columns,
               const std::optional<Linked>& linked = std::nullopt) {
    const std::string text = req.search();
    if (text.empty()) return;
    std::string any;
    int n = 0;
    for (const std::string& c : columns) {
        any += (any.empty() ? "" : " OR ") + c + " LIKE ?";
        ++n;
    }
    if (linked) {
        std::string inner;
        for (const std::string& c : linked->columns) {
            inner += (inner.empty() ? "" : " OR ") + c + " LIKE ?";
            ++n;
        }
        any += " OR " + linked->idColumn + " IN (SELECT id FROM " + linked->table + " WHERE " + inner + ")";
    }
    base.from += " AND (" + any + ")";
    for (Json& a : OfflineApi::likeArgs(text, n)) base.args.push_back(std::move(a));
}

const Linked kPartyOfRow{"s.party_id", "parties", {"name", "phone"}};

// A text search has to read every sale row of the range, its notes included,
// which costs far more than the sums and the page. The sales the filters keep
// are therefore picked in one pass, as a JSON array of their ids bound as a
// single value; the report's passes (sums, payment totals, count, page) then
// read just those sales by id. Same rows as the filters give, so the same
// answer. With no search the filters themselves are cheap: base is kept.
Base pickedOnce(OfflineApi& api, const Req& req, const Base& base) {
    if (req.search().empty()) return base;
    const Json ids = api.x().scalar("SELECT json_group_array(s.id) FROM " + base.from, base.args);
    return Base{"sales s WHERE s.id IN (SELECT value FROM json_each(?))", {ids.is_string() ? ids : Json("[]")}};
}

// "paid": nothing left to pay; "unpaid": something is; anything else: all.
void addPaymentStatus(const Req& req, Base& base) {
    const auto status = req.qv("payment_status");
    if (status == "paid")
        base.from += " AND s.dueAmount<=0";
    else if (status == "unpaid")
        base.from += " AND s.dueAmount>0";
}

// An id from the query: a whole number when it reads as one, else the text
// as typed (which then matches no row).
Json idArg(const std::string& text) {
    bool ok = false;
    const qlonglong id = qstr(text).trimmed().toLongLong(&ok);
    return ok ? Json(static_cast<int64_t>(id)) : Json(text);
}

void addParty(const Req& req, Base& base) {
    if (const auto party = req.qv("party_id")) {
        base.from += " AND s.party_id=?";
        base.args.push_back(idArg(*party));
    }
}

// Sales that took part of their payment by the given payment type. The
// subquery does not depend on the sale, so it is read once, not per sale.
void addPaymentType(const Req& req, Base& base) {
    if (const auto type = req.qv("payment_type_id")) {
        base.from += " AND s.id IN (SELECT sale_id FROM sale_payment_types WHERE payment_type_id=?)";
        base.args.push_back(idArg(*type));
    }
}

// Several sums over the base in one pass, each 0 when nothing matches.
std::vector<double> sumsOf(OfflineApi& api, const std::vector<std::string>& amounts, const Base& base) {
    // Each sum is named v0, v1, ... so the row can be read by name.
    std::vector<std::string> names;
    std::string select;
    for (size_t i = 0; i < amounts.size(); ++i) {
        names.emplace_back(1, 'v');
        names.back() += std::to_string(i);
        if (i) select += ", ";
        select += "COALESCE(SUM(" + amounts[i] + "),0) " + names.back();
    }
    const auto row = api.x().queryOne("SELECT " + select + " FROM " + base.from, base.args);
    std::vector<double> out;
    for (const std::string& name : names) out.push_back(row ? num(row->value(name, Json())) : 0.0);
    return out;
}

// The party of a row as the reports show it, or null.
Json partyOf(OfflineApi& api, const Json& partyId, bool withPhone = true) {
    const auto party = api.x().queryOne(withPhone ? "SELECT id, name, phone FROM parties WHERE id=?"
                                                  : "SELECT id, name FROM parties WHERE id=?",
                                        {partyId});
    return party ? *party : Json();
}

} // namespace

Json OfflineApi::salesReport(Req& req) {
    const auto filtered = [&](const std::string& dateColumn) {
        Base b = baseOf(req, "sales s", salesBusinessTerm(req));
        addSearch(req, b, {"s.paymentType", "s.invoiceNumber", "s.meta"}, kPartyOfRow);
        range(req, dateColumn, b.from, b.args);
        addPaymentStatus(req, b);
        addParty(req, b);
        addPaymentType(req, b);
        return b;
    };
    const Base base = pickedOnce(*this, req, filtered("s.saleDate"));
    const Base listed = salesPageBase(req, base, filtered);

    const auto totals = sumsOf(*this, {"s.paidAmount", "s.dueAmount"}, base);

    // What each payment type took of the reported sales; a split sale adds
    // each part to its own type, whatever type the filter asked for.
    std::map<int64_t, double> byType;
    for (const Json& r : x().query("SELECT x.payment_type_id t, SUM(x.amount) a FROM sale_payment_types x JOIN " +
                                       base.from + " AND s.id=x.sale_id GROUP BY x.payment_type_id",
                                   base.args))
        byType[asInt(r["t"])] += num(r["a"]);
    Json summaries = Json::array();
    for (const Json& t : x().query("SELECT id, name FROM payment_types WHERE business_id=? AND status=1 ORDER BY id",
                                   {req.businessId})) {
        const auto it = byType.find(asInt(t["id"]));
        summaries.push_back(Json{{"id", t["id"]}, {"name", t["name"]}, {"total_raw", it == byType.end() ? 0.0 : it->second}});
    }

    Json list = page(req, "sales", listed.from, listed.args, "s.id DESC",
                     "s.id, s.party_id, s.invoiceNumber, s.saleDate, s.totalAmount, s.dueAmount, s.paidAmount, "
                     "s.paymentType, s.payment_type_id",
                     [&](Json& row) {
                         row["party"] = partyOf(*this, row["party_id"]);
                         const auto type =
                             x().queryOne("SELECT id, name FROM payment_types WHERE id=?", {row["payment_type_id"]});
                         row["payment_type"] = type ? *type : Json();
                         row["sale_returns_count"] =
                             count("SELECT COUNT(*) FROM sale_returns WHERE sale_id=?", {row["id"]});
                     });
    return Json{{"message", kFetched},
                {"total_paid", totals[0]},
                {"total_due", totals[1]},
                {"payment_summaries", summaries},
                {"data", list}};
}

Json OfflineApi::purchaseReport(Req& req) {
    Base base = baseOf(req, "purchases s");
    addSearch(req, base, {"s.paymentType", "s.invoiceNumber", "s.note"}, kPartyOfRow);
    range(req, "s.purchaseDate", base.from, base.args);
    addPaymentStatus(req, base);
    addParty(req, base);

    const auto totals = sumsOf(*this, {"s.paidAmount", "s.dueAmount"}, base);
    Json list = page(req, "purchases", base.from, base.args, "s.id DESC",
                     "s.id, s.party_id, s.invoiceNumber, s.purchaseDate, s.totalAmount, s.dueAmount, s.paidAmount, "
                     "s.paymentType, s.note",
                     [&](Json& row) {
                         row["party"] = partyOf(*this, row["party_id"]);
                         row["purchase_returns_count"] =
                             count("SELECT COUNT(*) FROM purchase_returns WHERE purchase_id=?", {row["id"]});
                     });
    return Json{{"message", kFetched}, {"total_paid", totals[0]}, {"total_due", totals[1]}, {"data", list}};
}

Json OfflineApi::dueReport(Req& req) {
    Base base = baseOf(req, "due_collects s");
    addSearch(req, base, {"s.paymentType", "s.invoiceNumber"}, kPartyOfRow);
    range(req, "s.paymentDate", base.from, base.args);

    // Paid: what the payments took; due: what was owed before each payment.
    const auto totals = sumsOf(*this, {"s.payDueAmount", "s.totalDue"}, base);
    Json list = page(req, "due_collects", base.from, base.args, "s.id DESC",
                     "s.id, s.party_id, s.invoiceNumber, s.totalDue, s.dueAmountAfterPay, s.payDueAmount, "
                     "s.paymentType, s.paymentDate",
                     [&](Json& row) { row["party"] = partyOf(*this, row["party_id"]); });
    return Json{{"message", kFetched}, {"total_paid", totals[0]}, {"total_due", totals[1]}, {"data", list}};
}

Json OfflineApi::lossProfitReport(Req& req) {
    const auto filtered = [&](const std::string& dateColumn) {
        Base b = baseOf(req, "sales s", salesBusinessTerm(req));
        addSearch(req, b, {"s.invoiceNumber", "s.meta"}, kPartyOfRow);
        range(req, dateColumn, b.from, b.args);
        addPaymentStatus(req, b);
        return b;
    };
    const Base base = pickedOnce(*this, req, filtered("s.saleDate"));
    const Base listed = salesPageBase(req, base, filtered);

    // A sale that made nothing counts with the losses, so the loss is never
    // above 0.
    const auto totals = sumsOf(
        *this, {"CASE WHEN s.lossProfit>0 THEN s.lossProfit END", "CASE WHEN s.lossProfit<=0 THEN s.lossProfit END"},
        base);
    Json list = page(req, "sales", listed.from, listed.args, "s.id DESC",
                     "s.id, s.party_id, s.invoiceNumber, s.saleDate, s.dueAmount, s.lossProfit, s.totalAmount",
                     [&](Json& row) { row["party"] = partyOf(*this, row["party_id"]); });
    return Json{{"message", kFetched}, {"total_profit", totals[0]}, {"total_loss", totals[1]}, {"data", list}};
}

Json OfflineApi::moneyReport(Req& req, const std::string& table, const std::string& categoryTable,
                             const std::string& categoryColumn, const std::string& dateColumn,
                             const std::string& textColumn, const std::string& totalKey) {
    Base base = baseOf(req, table + " s");
    addSearch(req, base, {"s.amount", "s." + textColumn, "s.paymentType", "s.referenceNo", "s.note"},
              Linked{"s." + categoryColumn, categoryTable, {"categoryName"}});
    range(req, "s." + dateColumn, base.from, base.args);

    const auto totals = sumsOf(*this, {"s.amount"}, base);
    Json list = page(req, table, base.from, base.args, "s.id DESC", "s.*", [&](Json& row) {
        const auto category =
            x().queryOne("SELECT id, categoryName FROM " + categoryTable + " WHERE id=?", {row[categoryColumn]});
        row["category"] = category ? *category : Json();
    });
    return Json{{"message", kFetched}, {totalKey, totals[0]}, {"data", list}};
}

Json OfflineApi::returnReport(Req& req, const std::string& returnsTable, const std::string& detailsTable,
                              const std::string& detailsFk, const std::string& docTable, const std::string& docFk,
                              const std::string& docKey) {
    // The party is the document's: searched through the document's party id.
    Base base = baseOf(req, returnsTable + " s LEFT JOIN " + docTable + " o ON o.id=s." + docFk);
    addSearch(req, base, {"s.invoice_no"}, Linked{"o.party_id", "parties", {"name", "phone"}});
    range(req, "s.return_date", base.from, base.args);

    // The lines of every reported return; the returns are picked once.
    const auto line = x().queryOne("SELECT COALESCE(SUM(return_amount),0) amount, COALESCE(SUM(return_qty),0) qty FROM " +
                                       detailsTable + " WHERE " + detailsFk + " IN (SELECT s.id FROM " + base.from + ")",
                                   base.args);
    const double totalReturn = line ? num(line->value("amount", Json())) : 0.0;
    const double totalQty = line ? num(line->value("qty", Json())) : 0.0;

    Json list = page(req, returnsTable, base.from, base.args, "s.id DESC",
                     "s.id, s." + docFk + ", s.return_date, s.invoice_no", [&](Json& row) {
                         row["details"] = Json(all(detailsTable,
                                                   "SELECT id, " + detailsFk + ", return_qty, return_amount FROM " +
                                                       detailsTable + " WHERE " + detailsFk + "=? ORDER BY id",
                                                   {row["id"]}));
                         auto doc = x().queryOne(
                             "SELECT id, party_id, invoiceNumber, totalAmount FROM " + docTable + " WHERE id=?",
                             {row[docFk]});
                         if (doc) (*doc)["party"] = partyOf(*this, (*doc)["party_id"], false);
                         row[docKey] = doc ? *doc : Json();
                     });
    return Json{{"message", kFetched}, {"total_return", totalReturn}, {"total_qty", totalQty}, {"data", list}};
}

Json OfflineApi::summary(Req& req) {
    // The day's first ten characters are compared with those of the stored
    // dates; a date that does not read as one is used as typed.
    const auto asked = req.qv("date");
    const std::string day = asked ? dayOnly(Json(*asked)).value_or(*asked) : today();
    const int64_t b = req.businessId;

    // A document without its own date counts on the day it was entered.
    const auto onDay = [](const std::string& column) {
        return " AND substr(CASE WHEN " + column + " IS NULL OR " + column + "='' THEN created_at ELSE " + column +
               " END,1,10)=?";
    };
    // Sales are many: the dated ones are found through the date index. A
    // text whose first ten characters are the day lies between the day and
    // the day with its last character raised, so those bounds only narrow
    // the search; the exact test stays (a day text ending in anything but
    // plain ASCII is only tested exactly). The undated sales are looked up
    // apart.
    double salesTotal = 0, salesProfit = 0;
    const auto addSales = [&](const std::string& where, const Args& args) {
        const auto row = x().queryOne("SELECT COALESCE(SUM(totalAmount),0) total, COALESCE(SUM(lossProfit),0) profit "
                                      "FROM sales WHERE +business_id=?" + where,
                                      args);
        salesTotal += row ? num(row->value("total", Json())) : 0.0;
        salesProfit += row ? num(row->value("profit", Json())) : 0.0;
    };
    std::string dayEnd = day;
    if (!dayEnd.empty() && static_cast<unsigned char>(dayEnd.back()) < 0x7E) {
        dayEnd.back() = static_cast<char>(static_cast<unsigned char>(dayEnd.back()) + 1);
        addSales(" AND saleDate>=? AND saleDate<? AND substr(saleDate,1,10)=?", {b, day, dayEnd, day});
    } else {
        addSales(" AND saleDate<>'' AND substr(saleDate,1,10)=?", {b, day});
    }
    addSales(" AND (saleDate IS NULL OR saleDate='') AND substr(created_at,1,10)=?", {b, day});
    const double purchase =
        sum("SELECT COALESCE(SUM(totalAmount),0) FROM purchases WHERE business_id=?" + onDay("purchaseDate"), {b, day});
    const double income =
        sum("SELECT COALESCE(SUM(amount),0) FROM incomes WHERE business_id=? AND substr(incomeDate,1,10)=?", {b, day});

    // Profit is what the day's sales made plus other income; expenses are
    // not taken off.
    return Json{{"message", kFetched},
                {"data", Json{{"sales", salesTotal}, {"purchase", purchase}, {"profit", salesProfit + income}}}};
}

} // namespace tillora
