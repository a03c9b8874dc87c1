// Expenses, other income and the shop's cash position.
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/routes/document_helpers.h"
#include "store/routes/route_helpers.h"

namespace tillora {

// The amount is signed: a positive one raises the balance and a negative one lowers it. Callers
// change the entry's row in the same request, and both changes must succeed or fail together.
void OfflineApi::shop(int64_t businessId, double amount) {
    // Relative to the stored value, inside the request's transaction: never a
    // read, add and write back; kept on the cent.
    x().run("UPDATE businesses SET remainingShopBalance = " + docs::plusCents("remainingShopBalance") + " WHERE id=?",
            {docs::cents(amount), businessId});
}

// Serves incomes and the expense table alike; sign gives the direction in which an entry moves the
// shop's cash. The table and column names are joined into the SQL as text, so they must be
// constants of the caller.
Json OfflineApi::money(Req& req, const std::string& table, const std::string& categoryTable,
                       const std::string& categoryColumn, int sign) {
    if (req.method == "GET") {
        return Json{{"message", "Data fetched successfully."},
                    {"data", page(req, table, table + " WHERE business_id=?", {req.businessId}, "id DESC", "*",
                                  [&](Json& row) {
                                      const auto category = x().queryOne(
                                          "SELECT id, categoryName FROM " + categoryTable + " WHERE id=?",
                                          {row.value(categoryColumn, Json())});
                                      // An entry whose category no longer exists is still listed,
                                      // with a null category.
                                      row["category"] = category ? *category : Json();
                                  })}};
    }
    // The fields an entry may take from its form; who made it and for which
    // business are the request's own.
    const bool income = table == "incomes";
    const std::vector<std::string> writable = {"amount",      categoryColumn, income ? "incomeFor" : "expanseFor",
                                               "paymentType", "payment_type_id", "referenceNo",
                                               "note",        income ? "incomeDate" : "expenseDate"};
    Json fields = Json::object();
    for (const auto& c : writable)
        if (req.body.contains(c)) fields[c] = req.body[c];
    const double amount = roundTo(req.d("amount"));
    // A delete takes its amount from the stored row, so the one in the request is not checked.
    if (req.method != "DELETE") routes::requireWithinLimits(NumberKind::Amount, amount, QStringLiteral("amount"));
    // The row gets the same rounded amount that moves the balance; otherwise the two could drift
    // apart.
    if (fields.contains("amount")) fields["amount"] = amount;
    const auto checkLinks = [&] {
        routes::requireUsableLink(*this, req, table, categoryColumn, categoryTable, QStringLiteral("category"));
        routes::requireUsableLink(*this, req, table, "payment_type_id", "payment_types", QStringLiteral("payment method"));
    };

    if (req.method == "POST") {
        if (!req.s(categoryColumn)) throw ApiError(422, QStringLiteral("Select a category."));
        checkLinks();
        // With sign -1 an amount of 40 lowers the balance by 40. The links are checked before
        // this, so a bad category moves no cash.
        shop(req.businessId, sign * amount);
        fields["user_id"] = req.userId;
        fields["business_id"] = req.businessId;
        const int64_t id = ins(table, fields);
        return Json{{"message", "Saved successfully."}, {"data", must(table, id)}};
    }
    const int64_t id = req.idInt();
    const auto entry = x().queryOne("SELECT * FROM " + table + " WHERE id=? AND business_id=?", {id, req.businessId});
    if (!entry) throw ApiError(404, QStringLiteral("Record not found."));
    const double stored = num(entry->value("amount", Json()));
    if (req.method == "PUT") {
        checkLinks();
        // Only the difference moves, taken in whole cents: 40.00 changed to 55.50 gives 5550 -
        // 4000 = 1550, so 15.50 times sign. Without an amount in the body the balance must stay
        // put.
        if (req.body.contains("amount"))
            shop(req.businessId, sign * docs::fromCents(docs::cents(amount) - docs::cents(stored)));
        fields["user_id"] = req.userId;
        upd(table, id, fields);
        return Json{{"message", "Updated successfully."}, {"data", must(table, id)}};
    }
    // Undoes the entry's effect using the amount on record, which must be read before the row is
    // deleted.
    shop(req.businessId, -sign * stored);
    x().run("DELETE FROM " + table + " WHERE id=?", {id});
    return Json{{"message", "Deleted successfully."}};
}

} // namespace tillora
