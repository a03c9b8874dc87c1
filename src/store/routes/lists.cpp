// VAT rates, the name lists and the parties (customers and suppliers).
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_api.h"
#include "store/routes/document_helpers.h"
#include "store/routes/route_helpers.h"

#include <cmath>

namespace tillora {

namespace {

using routes::fetched;
using routes::ownRow;


// The columns a party's form may write.
const std::vector<std::string> kPartyColumns = {"name",     "email",      "type",       "phone",        "address",
                                                "status",   "credit_limit", "dob",      "sex",          "id_no",
                                                "allergies", "conditions", "current_meds", "insurer", "member_no",
                                                "medical_notes"};

// A column missing from the body stays out of the result, while one sent as null is copied as
// null, so the caller can tell "not sent" from "clear this". Keys outside the list are dropped
// without an error, which is why the routes set business_id and similar columns themselves after
// this call.
Json pick(const Json& body, const std::vector<std::string>& columns) {
    Json out = Json::object();
    for (const auto& c : columns)
        if (body.contains(c)) out[c] = body[c];
    return out;
}

bool sameCents(double a, double b) { return std::llround(roundTo(a) * 100) == std::llround(roundTo(b) * 100); }

} // namespace

// --- VAT rates ---

Json OfflineApi::taxes(Req& req) {
    if (req.method == "GET") {
        std::string where = "business_id=?";
        Args args{req.businessId};
        const auto type = req.qv("type");
        // A filled sub_tax is what makes a row a group. Another value of type, or none, keeps both
        // kinds in the list.
        if (type == "single") where += " AND sub_tax IS NULL";
        if (type == "group") where += " AND sub_tax IS NOT NULL";
        // Without a status no filter is added; a status other than "active" selects the
        // switched-off rates.
        if (const auto status = req.qv("status")) where += *status == "active" ? " AND status=1" : " AND status=0";
        return fetched(Json(all("taxes", "SELECT * FROM taxes WHERE " + where + " ORDER BY id DESC", args)));
    }
    // Whatever is not GET, POST or PUT is handled as a delete. The answer is the same whether or
    // not a row was removed, so a repeated delete does not fail.
    if (req.method != "POST" && req.method != "PUT") {
        const int64_t id = req.idInt();
        if (ownRow(*this, "taxes", id, req.businessId)) x().run("DELETE FROM taxes WHERE id=?", {id});
        return Json{{"message", "Data deleted successfully"}};
    }

    Json row = {{"name", req.s("name") ? Json(*req.s("name")) : Json()}};
    // A list of member ids turns the row into a group, and its rate is then worked out from the
    // members; a rate sent beside tax_ids is not read.
    const Json ids = req.list("tax_ids");
    if (!ids.empty()) {
        // A group keeps a copy of its members as they are now.
        Json members = Json::array();
        double rate = 0;
        for (const Json& id : ids) {
            auto m = x().queryOne(
                "SELECT id, name, rate FROM taxes WHERE id=? AND (business_id=? OR business_id IS NULL)",
                {asInt(id), req.businessId});
            // An id that names no rate this business may read adds nothing to the sum or to the
            // copy, so the two stay in step.
            if (!m) continue;
            rate += num((*m)["rate"]);
            members.push_back(*m);
        }
        // The group's rate is the plain sum of its members: 5 and 2.5 give 7.5. Rounding to four
        // places removes binary residue, so 0.1 + 0.2 is not stored as 0.30000000000000004.
        row["rate"] = roundTo(rate, 4);
        row["sub_tax"] = members;
    } else {
        const auto text = req.s("rate");
        // Text has to parse as a number in full: " 12.5 " passes after trimming, "12 %" is
        // refused. A JSON number needs no such check.
        if (text && !req.body["rate"].is_number()) {
            bool ok = false;
            QString::fromStdString(*text).trimmed().toDouble(&ok);
            if (!ok) throw ApiError(422, QStringLiteral("The rate must be a number."));
        }
        routes::requireWithinLimits(NumberKind::Percent, req.d("rate"), QStringLiteral("rate"));
        row["rate"] = req.d("rate");
    }
    if (req.body.contains("status")) row["status"] = req.body["status"];

    if (req.method == "POST") {
        row["business_id"] = req.businessId;
        const int64_t id = ins("taxes", row);
        return Json{{"message", "Data created successfully."}, {"data", must("taxes", id)}};
    }
    const int64_t id = req.idInt();
    // The update below goes by id alone, so ownership has to be settled first. A row that fails
    // the check is left untouched and the answer carries null data instead of an error.
    if (!ownRow(*this, "taxes", id, req.businessId)) return Json{{"message", "Data updated successfully."}, {"data", nullptr}};
    upd("taxes", id, row);
    return Json{{"message", "Data updated successfully."}, {"data", must("taxes", id)}};
}

// --- the name lists ---

Json OfflineApi::crud(Req& req, const std::string& table, const std::string& nameColumn) {
    // Table and column names cannot be bound as SQL parameters, so table and nameColumn are joined
    // into the statements as text. Callers must pass fixed names, never text from a request.
    if (req.method == "GET") {
        const std::string order = table == "payment_types" ? "id ASC" : "id DESC";
        return fetched(Json(all(table, "SELECT * FROM " + table + " WHERE business_id=? OR business_id IS NULL ORDER BY " + order,
                                {req.businessId})));
    }
    // The columns a list row may take: its name, its switch and its description.
    std::vector<std::string> writable = {nameColumn, "status"};
    // Not every list table has these columns, so each is allowed only where the table really has
    // it.
    for (const char* c : {"description", "categoryDescription"})
        if (cols(table).has(c)) writable.emplace_back(c);

    // The comparison is done here and not in SQL because SQLite's own case folding covers ASCII
    // only, while QString also matches "É" with "é". Only the business's own rows are compared, so
    // a name may repeat that of a shared row. The row with the id in except is skipped.
    auto nameTaken = [&](const std::string& name, int64_t except) {
        const QString wanted = QString::fromStdString(name).toLower();
        for (const Json& r : x().query("SELECT id, \"" + nameColumn + "\" AS n FROM " + table + " WHERE business_id=?",
                                       {req.businessId}))
            if (asInt(r["id"]) != except && QString::fromStdString(asText(r["n"])).toLower() == wanted) return true;
        return false;
    };

    if (req.method == "POST") {
        const auto name = req.s(nameColumn);
        if (!name) throw ApiError(422, QStringLiteral("The name is required."));
        if (nameTaken(*name, -1)) throw ApiError(422, QStringLiteral("The name has already been taken."));
        Json row = pick(req.body, writable);
        row["business_id"] = req.businessId;
        const int64_t id = ins(table, row);
        return Json{{"message", "Data saved successfully."}, {"data", must(table, id)}};
    }
    const int64_t id = req.idInt();
    if (req.method == "PUT") {
        if (!ownRow(*this, table, id, req.businessId)) return Json{{"message", "Data saved successfully."}, {"data", nullptr}};
        // A change that leaves the name out, such as one that only flips the status, skips both
        // name checks. Passing the row's own id lets it be saved again under the name it already
        // has.
        if (req.body.contains(nameColumn)) {
            const auto name = req.s(nameColumn);
            if (!name) throw ApiError(422, QStringLiteral("The name is required."));
            if (nameTaken(*name, id)) throw ApiError(422, QStringLiteral("The name has already been taken."));
        }
        upd(table, id, pick(req.body, writable));
        return Json{{"message", "Data saved successfully."}, {"data", must(table, id)}};
    }
    if (ownRow(*this, table, id, req.businessId)) x().run("DELETE FROM " + table + " WHERE id=?", {id});
    return Json{{"message", "Data deleted successfully."}};
}

// --- parties ---

bool OfflineApi::phoneTaken(int64_t businessId, const std::string& phone, const std::string& type, int64_t except) {
    // With a nine-character key, a stored phone that ends in those digits counts as the same
    // number, whatever prefix it has: 123456789 matches both 0123456789 and +44123456789. With a
    // key of another length only identical text matches.
    const QString key = phoneKey(QString::fromStdString(phone));
    std::string sql = "SELECT COUNT(*) FROM parties WHERE business_id=? AND id<>?";
    Args args{businessId, except};
    if (key.size() == 9) {
        sql += " AND phone LIKE ?"; // the key is digits only: nothing in it is a pattern
        args.push_back("%" + key.toStdString());
    } else {
        sql += " AND phone=?";
        args.push_back(phone);
    }
    // Suppliers and customers are checked apart, so one phone may belong to one of each. A missing
    // type, or one other than "Supplier", counts as a customer; IFNULL is needed because a
    // comparison with null would leave such rows out.
    sql += type == "Supplier" ? " AND type='Supplier'" : " AND IFNULL(type, '') <> 'Supplier'";
    return count(sql, args) > 0;
}

// The limit checks stand before the split by method, so creating and changing a party share them.
// What is neither GET, POST nor PUT ends in the delete at the bottom.
Json OfflineApi::parties(Req& req) {
    if (req.method == "GET")
        return fetched(Json(all("parties", "SELECT * FROM parties WHERE business_id=? ORDER BY id DESC", {req.businessId})));

    // A limit below nothing would put every customer over it.
    if (req.body.is_object() && req.body.contains("credit_limit") && docs::cents(req.d("credit_limit")) < 0)
        throw ApiError(422, QStringLiteral("The credit limit cannot be below 0."));
    routes::requireBodyWithinLimits(req.body, "credit_limit", NumberKind::Amount, QStringLiteral("credit limit"));
    // An opening balance may be owed either way.
    routes::requireBodyWithinLimits(req.body, "due", NumberKind::Amount, QStringLiteral("balance"), true);
    const QString taken = QStringLiteral("A customer or supplier with this phone number already exists.");
    // Kept as a lambda so that each branch stores the file only after its own checks have passed;
    // a request refused by them leaves no file behind. Only the first upload is used.
    auto savedImage = [&]() -> std::optional<std::string> {
        const auto files = req.uploads("image");
        if (files.empty()) return std::nullopt;
        return saveUpload(*files.front());
    };

    if (req.method == "POST") {
        const auto phone = req.s("phone");
        if (!phone) throw ApiError(422, QStringLiteral("The phone number is required."));
        if (phoneTaken(req.businessId, *phone, req.s("type").value_or(""))) throw ApiError(422, taken);
        Json row = pick(req.body, kPartyColumns);
        const auto image = savedImage();
        row["image"] = image ? Json(*image) : Json();
        // A new party has no documents yet, so its balance and its opening balance start out
        // equal.
        row["due"] = roundTo(req.d("due"));
        row["opening_balance"] = roundTo(req.d("due"));
        row["business_id"] = req.businessId;
        const int64_t id = ins("parties", row);
        return Json{{"message", "Data saved successfully."}, {"data", must("parties", id)}};
    }

    const int64_t id = req.idInt();
    // Asking for the business as well makes another business's party look like a missing one; both
    // changing and deleting then answer 404.
    const auto party = x().queryOne("SELECT * FROM parties WHERE id=? AND business_id=?", {id, req.businessId});
    if (req.method == "PUT") {
        if (!party) throw ApiError(404, QStringLiteral("Record not found."));
        if (const auto phone = req.s("phone")) {
            // When the body gives no type the stored one decides, so the phone is compared within
            // the right group, and the party's own row is left out.
            const std::string type = req.s("type").value_or(asText(party->value("type", Json())));
            if (phoneTaken(req.businessId, *phone, type, id)) throw ApiError(422, taken);
        }
        // kPartyColumns holds neither due nor opening_balance, so pick cannot carry them over;
        // they enter the row only through the check below.
        Json row = pick(req.body, kPartyColumns);
        // The balance is the opening balance plus the unpaid documents. A due
        // sent unchanged (a form that sends the whole row back) changes
        // nothing: copying it into the opening balance would count the
        // documents twice. A new one is refused while documents are unpaid;
        // without any, it is the opening balance too.
        if (req.body.contains("due") && !sameCents(req.d("due"), num(party->value("due", Json())))) {
            const double due = roundTo(req.d("due"));
            // 0.005 is half a cent: a smaller remainder left by floating point arithmetic counts
            // as paid.
            if (count("SELECT (SELECT COUNT(*) FROM sales WHERE party_id=? AND dueAmount>=0.005) + "
                      "(SELECT COUNT(*) FROM purchases WHERE party_id=? AND dueAmount>=0.005)",
                      {id, id}) > 0)
                throw ApiError(400, QStringLiteral("Cannot update due while there are pending sales or purchases."));
            row["due"] = due;
            row["opening_balance"] = due;
        }
        // Without a new upload the key stays out of the row, so the picture is not overwritten
        // with null.
        if (const auto image = savedImage()) row["image"] = *image;
        upd("parties", id, row);
        return Json{{"message", "Data saved successfully."}, {"data", must("parties", id)}};
    }

    if (!party) throw ApiError(404, QStringLiteral("Record not found."));
    // Here a fully paid document counts too, unlike in the balance check above, because its row
    // still refers to the party by id.
    if (count("SELECT (SELECT COUNT(*) FROM sales WHERE party_id=?) + (SELECT COUNT(*) FROM purchases WHERE party_id=?)",
              {id, id}) > 0)
        throw ApiError(406, QStringLiteral("This party has sales or purchases and cannot be deleted."));
    x().run("DELETE FROM parties WHERE id=?", {id});
    return Json{{"message", "Data deleted successfully."}};
}

} // namespace tillora
