// Medicines, their batches, the product form settings and the stock views.
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/offline_api.h"
#include "store/routes/route_helpers.h"
#include "store/offline_seed.h"
#include "store/translatable.h"

#include <cmath>
#include <set>

namespace tillora {

namespace {

using routes::fetched;
using routes::ownRow;

// Everything that varies by batch, in the order the routes handle it.
const std::vector<std::string> kBatchFields = {"productStock",    "purchase_without_tax", "purchase_with_tax",
                                               "profit_percent",  "sales_price",          "wholesale_price",
                                               "dealer_price",    "mfg_date",             "expire_date"};

// The columns of a medicine a request may write. Prices live on the batches,
// and the business, images and time stamps are the routes' own to set.
const std::vector<std::string> kProductColumns = {"productName",     "category_id", "unit_id",     "type_id",
                                                  "manufacturer_id", "box_size_id", "productCode", "tax_id",
                                                  "tax_type",        "product_type", "tax_amount", "meta"};

// The lists a medicine links to by id: a link must name a row the business
// may read (its own or a shared one).
struct Link {
    const char* key;
    // Joined into the SQL of checkLinks as text, so it must stay a constant.
    const char* table;
    // Fills the message shown when the id is refused.
    const char* label;
};
// A link column added to kProductColumns needs an entry here as well, or its id would be stored
// without a check.
const std::vector<Link> kLinks = {{"category_id", "categories", "category"},
                                  {"unit_id", "units", "unit"},
                                  {"type_id", "medicine_types", "medicine type"},
                                  {"manufacturer_id", "manufacturers", "manufacturer"},
                                  {"box_size_id", "box_sizes", "box size"},
                                  {"tax_id", "taxes", "VAT rate"}};

// A batch row of the business; shared batch rows (no business) are read too.
const std::string kOwnBatch = " AND (business_id=? OR business_id IS NULL)";


// A batch number as stored: none for null, empty and "null".
Json batchNumber(const Json& v) {
    // Numbers are turned into their text, so 12 and "12" name the same batch. Null is a real
    // answer: it stands for the batch without a number, and lookups and inserts both rely on this
    // one form.
    if (v.is_null()) return nullptr;
    const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
    if (text.empty() || text == "null") return nullptr;
    return text;
}

// A JSON value as the compact text a JSON column keeps; bytes that are not
// UTF-8 are replaced rather than failing the request.
std::string compact(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A stored value and one about to be stored say the same.
bool sameValue(const Json& a, const Json& b) {
    // Null equals only null, so going from no value to 0 counts as a change. Two numbers are
    // compared by value, which makes 5 and 5.0 the same; other pairs are compared as text.
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    return asText(a) == asText(b);
}

// The medicine columns the body gives. A new medicine always gets a reorder
// level (0 when none is sent); a change keeps the stored one unless the body
// names it.
Json productFields(const Req& req, bool creating) {
    Json out = Json::object();
    for (const auto& c : kProductColumns)
        if (req.body.contains(c)) out[c] = req.body[c];
    // Only an object or a list is turned into text. Metadata that already arrives as text is kept
    // as it came, since dumping it again would wrap it in a second pair of quotes.
    if (out.contains("meta") && (out["meta"].is_object() || out["meta"].is_array())) out["meta"] = compact(out["meta"]);
    if (creating || req.body.contains("alert_qty")) out["alert_qty"] = req.d("alert_qty");
    return out;
}

// Stops at the first link that fails. A link the body does not give is passed over, so a partial
// change need not repeat the others.
void checkLinks(OfflineApi& api, const Req& req) {
    for (const Link& l : kLinks) {
        const auto id = req.s(l.key);
        if (!id) continue;
        bool ok = false;
        const qlonglong n = QString::fromStdString(*id).trimmed().toLongLong(&ok);
        // Text that is not a whole number, such as "12abc", gets the same refusal as an unknown
        // id, and the query is not run for it.
        if (!ok || api.count(std::string("SELECT COUNT(*) FROM ") + l.table +
                                 " WHERE id=? AND (business_id=? OR business_id IS NULL)",
                             {n, req.businessId}) == 0)
            throw ApiError(422, tlFill(TLT("The chosen %1 was not found."), {QLatin1String(l.label)}));
    }
}

// The id in except is left out of the count, so a medicine can be saved again with its own code; a
// new one passes -1. Codes are compared within one business only.
void checkUniqueCode(OfflineApi& api, const Req& req, int64_t except) {
    const auto code = req.s("productCode");
    if (!code) return;
    if (api.count("SELECT COUNT(*) FROM products WHERE business_id=? AND productCode=? AND id<>?",
                  {req.businessId, *code, except}) > 0)
        throw ApiError(422, QStringLiteral("The product code has already been taken."));
}

// Files are written as the loop runs, so callers must finish their checks first.
Json savedImages(OfflineApi& api, const Req& req) {
    Json paths = Json::array();
    for (const Upload* u : req.uploads("images")) paths.push_back(api.saveUpload(*u));
    return paths;
}

// Records a change of a batch's quantity made outside the documents, the
// way a stock take records its corrections, so the stock card still adds up.
void recordQuantityChange(OfflineApi& api, const Req& req, const Json& batch, const Json& productName, double before,
                          double after, const char* reason) {
    // An unchanged quantity leaves no record, so callers may call this without comparing first.
    if (before == after) return;
    // The difference is signed: 10 changed to 7 is recorded as -3. For a batch that existed
    // before, callers pass the row as read before the update, so the cost is the one that held
    // until then.
    api.ins("stock_adjustments", Json{{"business_id", req.businessId},
                                      {"stock_id", batch.value("id", Json())},
                                      {"product_id", batch.value("product_id", Json())},
                                      {"product_name", productName},
                                      {"batch_no", batch.value("batch_no", Json())},
                                      {"system_qty", before},
                                      {"counted_qty", after},
                                      {"difference", after - before},
                                      {"unit_cost", costForValue(num(batch.value("purchase_with_tax", Json())))},
                                      {"reason", reason},
                                      {"adjusted_by", req.user.value("name", Json())},
                                      {"adjust_date", today()}});
}

// The batch rows of a new medicine: one per batch number of a variant, else
// exactly one. Fields the body leaves out are stored as null.
void writeNewBatches(OfflineApi& api, const Req& req, int64_t productId) {
    // The three keys are set last and replace whatever the row held, so a new batch always belongs
    // to this product and business.
    auto insert = [&](Json row, const Json& batchNo) {
        row["batch_no"] = batchNumber(batchNo);
        row["business_id"] = req.businessId;
        row["product_id"] = productId;
        api.ins("stocks", row);
    };
    if (req.s("product_type") == "variant") {
        // The lists run side by side: the value at position i belongs to batch number i. With
        // numbers A and B and a single sales price of 10, A gets 10 and B gets null. A variant
        // without batch numbers gets no batch row.
        const Json numbers = req.list("batch_no");
        for (size_t i = 0; i < numbers.size(); ++i) {
            Json row = Json::object();
            for (const auto& f : kBatchFields) {
                const Json v = req.body.value(f, Json());
                row[f] = v.is_array() && i < v.size() ? v[i] : Json();
            }
            insert(std::move(row), numbers[i]);
        }
        return;
    }
    Json row = Json::object();
    for (const auto& f : kBatchFields) row[f] = req.body.value(f, Json());
    insert(std::move(row), req.body.value("batch_no", Json()));
}

// One batch the body of a change speaks of: its number and the fields it gives.
struct BatchChange {
    // Already in the form batchNumber gives, so null means the batch without a number.
    Json batchNo;
    // A key that is absent leaves the stored value alone; a key holding null clears it.
    Json fields;
};

std::vector<BatchChange> batchChanges(const Req& req, const std::string& productType) {
    std::vector<BatchChange> out;
    // One batch field or a batch number is enough to make the body speak of batches. Without this
    // test a plain rename would yield an empty change for the batch without a number, and
    // changeBatches could add such a batch.
    bool named = req.body.contains("batch_no");
    for (const auto& f : kBatchFields) named = named || req.body.contains(f);
    if (!named) return out; // a body without batch fields leaves the stock as it is
    if (productType == "variant") {
        const Json numbers = req.list("batch_no");
        for (size_t i = 0; i < numbers.size(); ++i) {
            Json fields = Json::object();
            for (const auto& f : kBatchFields) {
                const Json v = req.body.value(f, Json());
                // A list that is too short leaves the key out, where writeNewBatches stores null:
                // on a change, a missing value must not wipe the one on record.
                if (v.is_array() && i < v.size()) fields[f] = v[i];
            }
            out.push_back({batchNumber(numbers[i]), std::move(fields)});
        }
        return out;
    }
    Json fields = Json::object();
    for (const auto& f : kBatchFields)
        if (req.body.contains(f)) fields[f] = req.body[f];
    // A product that is not a variant yields exactly one change, with a null number when the body
    // gives none.
    out.push_back({batchNumber(req.body.value("batch_no", Json())), std::move(fields)});
    return out;
}

// Applies a change to the product's batches: a batch found by its number keeps
// its id and gets only the fields that differ; a batch not found is added.
// Batches the body does not name stay as they are.
void changeBatches(OfflineApi& api, const Req& req, const Json& product, const std::vector<BatchChange>& changes) {
    const Json productId = product["id"];
    const Json name = product.value("productName", Json());
    for (const BatchChange& c : changes) {
        if (auto stored = api.stockFor(productId, c.batchNo)) {
            const Json cleaned = api.clean("stocks", c.fields);
            // Collects only what differs. With a stored price of 10 and stock of 5, sending 10 and
            // 8 leaves just the stock of 8, and one record from 5 to 8 is written.
            Json diff = Json::object();
            for (const auto& [k, v] : cleaned.items())
                if (!sameValue(v, stored->value(k, Json()))) diff[k] = v;
            // Nothing differs, so the batch is not written and no record is made; a form that
            // sends the whole row back has no effect here.
            if (diff.empty()) continue;
            api.upd("stocks", asInt((*stored)["id"]), diff);
            // stored was read before the update and so still holds the old quantity, which the
            // record needs as its starting point.
            if (diff.contains("productStock"))
                recordQuantityChange(api, req, *stored, name, num(stored->value("productStock", Json())),
                                     num(diff["productStock"]), "Medicine edit");
            continue;
        }
        Json row = c.fields;
        row["batch_no"] = c.batchNo;
        row["business_id"] = req.businessId;
        row["product_id"] = productId;
        const int64_t id = api.ins("stocks", row);
        // Read back so that the record takes the id and the values the table now holds. The batch
        // starts from 0, so one added without stock leaves no record.
        const Json added = api.x().queryOne("SELECT * FROM stocks WHERE id=?", {id}).value_or(Json::object());
        recordQuantityChange(api, req, added, name, 0, num(added.value("productStock", Json())), "Medicine edit");
    }
}

// The numbers a medicine's body may send, held to the limits every form
// holds to: nothing negative, nothing beyond a sane ceiling (a stock of 1e15
// or a price of 2e13 would value the shelf at nonsense).
void checkNumbers(const Req& req) {
    using routes::requireBodyWithinLimits;
    // The routes that store these numbers call this ahead of their first write, so a refused
    // number leaves nothing half saved.
    const Json& b = req.body;
    requireBodyWithinLimits(b, "alert_qty", NumberKind::Quantity, QStringLiteral("reorder level"));
    requireBodyWithinLimits(b, "qty", NumberKind::Quantity, QStringLiteral("quantity"));
    requireBodyWithinLimits(b, "productStock", NumberKind::Quantity, QStringLiteral("quantity"));
    requireBodyWithinLimits(b, "purchase_without_tax", NumberKind::Price, QStringLiteral("cost price"));
    requireBodyWithinLimits(b, "purchase_with_tax", NumberKind::Price, QStringLiteral("cost price"));
    requireBodyWithinLimits(b, "sales_price", NumberKind::Price, QStringLiteral("sale price"));
    requireBodyWithinLimits(b, "wholesale_price", NumberKind::Price, QStringLiteral("wholesale price"));
    requireBodyWithinLimits(b, "dealer_price", NumberKind::Price, QStringLiteral("dealer price"));
}

// Gives null both for a missing id and for a row that is gone, so the answer always has the key.
// The table and column are joined in as text and must be constants.
Json lookup(OfflineApi& api, const char* table, const char* nameColumn, const Json& id) {
    if (id.is_null()) return nullptr;
    auto row = api.x().queryOne(std::string("SELECT id, ") + nameColumn + " FROM " + table + " WHERE id=?", {id});
    return row ? *row : Json();
}


Json productIndex(OfflineApi& api, const Req& req) {
    // The condition text and args grow together: placeholders are filled by position, so each
    // added condition must append its values in the same order.
    std::string where = "(p.business_id=? OR p.business_id IS NULL)";
    Args args{req.businessId};
    if (const std::string search = req.search(); !search.empty()) {
        where += " AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?)";
        for (Json& a : OfflineApi::likeArgs(search, 3)) args.push_back(std::move(a));
    }
    // An unfinished condition: each use adds the comparison and the closing bracket, and supplies
    // the business id before its dates. Comparing with '' also drops batches whose date is null,
    // as a comparison with null is not true.
    const std::string inStock =
        " AND EXISTS (SELECT 1 FROM stocks s WHERE s.product_id=p.id AND s.productStock>0"
        " AND (s.business_id=? OR s.business_id IS NULL) AND s.expire_date<>'' AND s.expire_date ";
    // Keeps medicines with stock that expires between today and the given day, both included. A
    // value dayOnly cannot read is bound as it came.
    if (const auto until = req.qv("expire_date")) {
        where += inStock + "BETWEEN ? AND ?)";
        args.insert(args.end(), {req.businessId, today(), dayOnly(Json(*until)).value_or(*until)});
    }
    // Strictly before today, so a batch that expires today is not yet expired. Given together with
    // expire_date, both conditions must hold, but different batches may meet them.
    if (req.qv("expired") == "true") {
        where += inStock + "<?)";
        args.insert(args.end(), {req.businessId, today()});
    }
    const Json business = req.businessId;
    // The id settles the order of medicines with equal names, so a row does not move between pages
    // from one request to the next.
    Json page = api.page(req, "products", "products p WHERE " + where, args, "p.productName COLLATE NOCASE, p.id",
                         "p.id, p.business_id, p.productName, p.productCode, p.product_type", [&](Json& row) {
                             api.attachProductStock(row);
                             // The earliest date among batches still in stock, which may already
                             // have passed.
                             const auto expiring = api.x().queryOne(
                                 "SELECT id, product_id, expire_date FROM stocks WHERE product_id=? AND productStock>0 "
                                 "AND expire_date IS NOT NULL AND expire_date<>''" + kOwnBatch +
                                     " ORDER BY expire_date, id LIMIT 1",
                                 {row["id"], business});
                             row["expiring_item"] = expiring ? *expiring : Json();
                             // The prices come from the batch added last, even when it is sold
                             // out; a medicine without batches shows null prices.
                             const auto newest = api.x().queryOne(
                                 "SELECT purchase_with_tax, sales_price FROM stocks WHERE product_id=?" + kOwnBatch +
                                     " ORDER BY id DESC LIMIT 1",
                                 {row["id"], business});
                             row["purchase_with_tax"] = newest ? (*newest)["purchase_with_tax"] : Json();
                             row["sales_price"] = newest ? (*newest)["sales_price"] : Json();
                         });
    return fetched(std::move(page));
}

Json productShow(OfflineApi& api, const Req& req) {
    const int64_t id = req.idInt();
    auto product = api.one("products", id);
    // Shared medicines may be read as well. One that belongs to another business gets the same 404
    // as an unknown id.
    if (!product || !(product->value("business_id", Json()).is_null() ||
                      asInt((*product)["business_id"]) == req.businessId))
        throw ApiError(404, QStringLiteral("Record not found."));
    Json& p = *product;
    p["unit"] = lookup(api, "units", "unitName", p.value("unit_id", Json()));
    p["medicine_type"] = lookup(api, "medicine_types", "name", p.value("type_id", Json()));
    p["manufacterer"] = lookup(api, "manufacturers", "name", p.value("manufacturer_id", Json()));
    p["box_size"] = lookup(api, "box_sizes", "name", p.value("box_size_id", Json()));
    p["category"] = lookup(api, "categories", "categoryName", p.value("category_id", Json()));
    p["tax"] = lookup(api, "taxes", "rate", p.value("tax_id", Json()));
    // The first sort key is 0 for dated batches and 1 for undated ones, so the earliest expiry
    // leads and undated batches come last. Sold-out batches are included.
    p["all_stocks"] = Json(api.all("stocks",
                                   "SELECT * FROM stocks WHERE product_id=?" + kOwnBatch +
                                       " ORDER BY (expire_date IS NULL OR expire_date=''), expire_date, id",
                                   {id, req.businessId}));
    api.attachProductStock(p);
    return fetched(std::move(p));
}

// The order matters: the checks come before savedImages, the first step that leaves something
// behind, and the batches come after the insert because they need the new id.
Json productStore(OfflineApi& api, Req& req) {
    if (!req.s("productName")) throw ApiError(422, QStringLiteral("The medicine name is required."));
    checkNumbers(req);
    checkUniqueCode(api, req, -1);
    checkLinks(api, req);
    Json row = productFields(req, true);
    const Json images = savedImages(api, req);
    row["business_id"] = req.businessId;
    row["images"] = images.empty() ? Json() : images;
    const int64_t id = api.ins("products", row);
    writeNewBatches(api, req, id);
    return Json{{"message", "Data saved successfully."}, {"data", api.must("products", id)}};
}

Json productUpdate(OfflineApi& api, Req& req) {
    const int64_t id = req.idInt();
    const auto found = ownRow(api, "products", id, req.businessId);
    if (!found) throw ApiError(404, QStringLiteral("Record not found."));
    const Json& product = *found;
    // A change may leave the name out, but it may not blank it.
    if (req.body.contains("productName") && !req.s("productName"))
        throw ApiError(422, QStringLiteral("The medicine name is required."));
    checkNumbers(req);
    checkUniqueCode(api, req, id);
    checkLinks(api, req);

    // The type decides whether batch fields are read as lists or as single values. When the body
    // does not name it, the stored type must be used, or a variant's lists would be taken for one
    // batch.
    const std::string type = req.s("product_type").value_or(asText(product.value("product_type", Json())));
    const std::vector<BatchChange> changes = batchChanges(req, type);

    // The audit note of a price change on the batch the body names.
    const Json sent = req.body.value("sales_price", Json());
    // A note is made only when one batch and one plain price are sent; a list of prices gives
    // none. This must run before changeBatches, while the old price can still be read.
    if (changes.size() == 1 && req.body.contains("sales_price") && !sent.is_array())
        if (auto batch = api.stockFor(id, changes.front().batchNo)) {
            const double before = num(batch->value("sales_price", Json()));
            const double after = num(sent);
            // Prices are compared in whole cents: 10.001 to 10.004 makes no note, 10.00 to 10.50
            // does.
            if (std::llround(before * 100) != std::llround(after * 100))
                req.auditDetail = "price " + sstr(moneyText(before)) + " to " + sstr(moneyText(after));
        }

    std::set<std::string> removed;
    for (const Json& r : req.list("removed_images")) removed.insert(asText(r));
    Json images = Json::array();
    // The kept pictures stay in their order and new ones follow. A removed picture only leaves the
    // list; its file is not deleted here. Stored images that are not a list count as none.
    if (const Json stored = product.value("images", Json()); stored.is_array())
        for (const Json& path : stored)
            if (!removed.count(asText(path))) images.push_back(asText(path));
    for (const Json& path : savedImages(api, req)) images.push_back(path);

    Json fields = productFields(req, false);
    fields["images"] = images;
    api.upd("products", id, fields);
    // The product is read again after its update, so the stock records carry the new name when the
    // same request renames the medicine.
    changeBatches(api, req, api.must("products", id), changes);
    return Json{{"message", "Data updated successfully."}, {"data", api.must("products", id)}};
}

Json productDelete(OfflineApi& api, const Req& req) {
    const int64_t id = req.idInt();
    // An id that is not the business's own deletes nothing, yet gets the same answer as a
    // successful delete.
    if (ownRow(api, "products", id, req.businessId)) {
        if (api.count("SELECT (SELECT COUNT(*) FROM sale_details WHERE product_id=?) + "
                      "(SELECT COUNT(*) FROM purchase_details WHERE product_id=?)",
                      {id, id}) > 0)
            throw ApiError(406,
                           QStringLiteral("This medicine has sales or purchases on record and cannot be deleted."));
        // The batches go first, so no batch row is left pointing at a medicine that is gone.
        api.x().run("DELETE FROM stocks WHERE product_id=?", {id});
        api.x().run("DELETE FROM products WHERE id=?", {id});
    }
    return Json{{"message", "Data deleted successfully."}};
}

Json batchDelete(OfflineApi& api, const Req& req) {
    // This id names a batch, whereas in stockUpdate the id in the request names a medicine.
    const int64_t id = req.idInt();
    if (ownRow(api, "stocks", id, req.businessId)) {
        // Sale and purchase lines keep the batch's id: their batch must stay.
        if (api.count("SELECT (SELECT COUNT(*) FROM sale_details WHERE stock_id=?) + "
                      "(SELECT COUNT(*) FROM purchase_details WHERE stock_id=?)",
                      {id, id}) > 0)
            throw ApiError(406, QStringLiteral("This batch has sales or purchases on record and cannot be deleted."));
        api.x().run("DELETE FROM stocks WHERE id=?", {id});
    }
    return Json{{"message", "Data deleted successfully."}};
}

} // namespace

Json OfflineApi::products(Req& req) {
    // A path with fewer than two segments asks for the list, a longer one for a single medicine.
    // Methods other than GET, POST and PUT fall through to the delete.
    if (req.method == "GET") return req.segments.size() < 2 ? productIndex(*this, req) : productShow(*this, req);
    if (req.method == "POST") return productStore(*this, req);
    if (req.method == "PUT") return productUpdate(*this, req);
    return productDelete(*this, req);
}

Json OfflineApi::productSettings(Req& req) {
    // The row with the lowest id is the one in force, for reading and saving alike, so both work
    // on the same row even if a business has several.
    const auto row = x().queryOne("SELECT id FROM product_settings WHERE business_id=? ORDER BY id LIMIT 1",
                                  {req.businessId});
    if (req.method == "GET") {
        if (row) return fetched(must("product_settings", (*row)["id"]));
        // A business that has saved nothing yet gets the seed's modules; reading them does not
        // store them.
        return fetched(Json{{"business_id", req.businessId}, {"modules", OfflineSeed::productModules()}});
    }
    // The whole body becomes the new settings text and replaces the old one without merging, so a
    // client must send the modules it wants to keep as well.
    const std::string modules = compact(req.body);
    if (row)
        upd("product_settings", asInt((*row)["id"]), Json{{"modules", modules}});
    else
        ins("product_settings", Json{{"business_id", req.businessId}, {"modules", modules}});
    return Json{{"message", "Data saved successfully."}};
}

Json OfflineApi::stocks(Req& req) {
    if (req.method == "DELETE") return batchDelete(*this, req);

    std::string where = "(p.business_id=? OR p.business_id IS NULL)";
    Args args{req.businessId};
    // Batch numbers are searched through EXISTS, since a join would list a medicine once for each
    // matching batch. The four patterns fill the four placeholders.
    if (const std::string search = req.search(); !search.empty()) {
        where += " AND (p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ? OR EXISTS (SELECT 1 FROM stocks s "
                 "WHERE s.product_id=p.id AND s.batch_no LIKE ?))";
        for (Json& a : likeArgs(search, 4)) args.push_back(std::move(a));
    }
    const Json business = req.businessId;
    Json list = page(req, "products", "products p WHERE " + where, args, "p.productName COLLATE NOCASE, p.id",
                     "p.id, p.productName, p.product_type", [&](Json& row) {
                         attachProductStock(row);
                         // Only batches with stock left are listed, newest first. The prices below
                         // are therefore those of the newest batch in stock, or 0 without one,
                         // whereas productIndex also takes them from sold-out batches.
                         const auto batches = all("stocks",
                                                  "SELECT id, business_id, product_id, batch_no, expire_date, "
                                                  "productStock, purchase_without_tax, purchase_with_tax, sales_price "
                                                  "FROM stocks WHERE product_id=? AND productStock>0" +
                                                      kOwnBatch + " ORDER BY id DESC",
                                                  {row["id"], business});
                         row["stocks"] = Json(batches);
                         row["purchase_with_tax"] = batches.empty() ? Json(0) : batches.front()["purchase_with_tax"];
                         row["sales_price"] = batches.empty() ? Json(0) : batches.front()["sales_price"];
                     });

    Json answer = {{"message", "Data fetched successfully."}};
    // The three totals cover the business's own rows as a whole: the search, the page and shared
    // medicines do not affect them.
    answer["total_products"] = count("SELECT COUNT(*) FROM products WHERE business_id=?", {req.businessId});
    // IFNULL turns a medicine without batches into a stock of 0, so it counts as low as soon as
    // its level is above 0. The test is strict: 10 left at a level of 10 is not low.
    answer["low_stock_count"] =
        count("SELECT COUNT(*) FROM products p WHERE p.business_id=? AND "
              "IFNULL((SELECT SUM(s.productStock) FROM stocks s WHERE s.product_id=p.id), 0) < p.alert_qty",
              {req.businessId});
    answer["total_stock_value"] =
        sum("SELECT SUM(productStock * purchase_without_tax) FROM stocks WHERE business_id=?", {req.businessId});
    answer["stocks"] = std::move(list);
    return answer;
}

Json OfflineApi::stocksWithProduct(Req& req) {
    // One row per batch here, not per medicine, and only the business's own batches.
    std::string where = "s.business_id=?";
    Args args{req.businessId};
    if (const std::string search = req.search(); !search.empty()) {
        where += " AND (s.batch_no LIKE ? OR p.productName LIKE ? OR p.productCode LIKE ? OR p.meta LIKE ?)";
        for (Json& a : likeArgs(search, 4)) args.push_back(std::move(a));
    }
    // Leaves out sold-out batches and those on hold. IFNULL on both sides lets a hold without a
    // batch number match the batch without one, because null never equals null in SQL.
    if (req.qv("check_stock") == "true")
        where += " AND s.productStock>0 AND NOT EXISTS (SELECT 1 FROM batch_holds h WHERE h.product_id=s.product_id "
                 "AND IFNULL(h.batch_no, '')=IFNULL(s.batch_no, '') "
                 "AND (h.business_id=s.business_id OR h.business_id IS NULL))";
    // A batch that expires today still passes, and so does one without a date.
    if (req.qv("check_expire") == "true") {
        where += " AND (s.expire_date>=? OR s.expire_date IS NULL OR s.expire_date='')";
        args.push_back(today());
    }
    // The joined product columns get p_ names to keep them apart from the batch's own; the
    // callback moves them into a nested product. Undated batches sort after dated ones within a
    // medicine.
    Json list = page(
        req, "stocks", "stocks s JOIN products p ON p.id=s.product_id WHERE " + where, args,
        "p.productName COLLATE NOCASE, (s.expire_date IS NULL OR s.expire_date=''), s.expire_date, s.id",
        "s.id, s.product_id, s.batch_no, s.productStock, s.purchase_without_tax, s.purchase_with_tax, "
        "s.profit_percent, s.sales_price, s.wholesale_price, s.dealer_price, s.mfg_date, s.expire_date, "
        "p.productName AS p_name, p.tax_id AS p_tax, p.tax_type AS p_tax_type, p.productCode AS p_code, "
        "p.product_type AS p_type",
        [&](Json& row) {
            Json product = {{"id", row["product_id"]},      {"productName", row["p_name"]},
                            {"tax_id", row["p_tax"]},       {"tax_type", row["p_tax_type"]},
                            {"productCode", row["p_code"]}, {"product_type", row["p_type"]}};
            const auto tax = row["p_tax"].is_null()
                                 ? std::nullopt
                                 : x().queryOne("SELECT id, rate, name FROM taxes WHERE id=?", {row["p_tax"]});
            product["tax"] = tax ? *tax : Json();
            // The helper columns may go only now, after the product and its VAT lookup have read
            // them.
            for (const char* k : {"p_name", "p_tax", "p_tax_type", "p_code", "p_type"}) row.erase(k);
            row["product"] = std::move(product);
        });
    return fetched(std::move(list));
}

Json OfflineApi::stockUpdate(Req& req) {
    const int64_t id = req.idInt();
    const auto product = ownRow(*this, "products", id, req.businessId);
    if (!product) throw ApiError(404, QStringLiteral("Record not found."));
    checkNumbers(req); // a top-up adds stock: never a negative quantity
    // qty wins when both are sent. Either way the number is an amount to add and not the new
    // total.
    const double qty = req.body.contains("qty") ? req.d("qty") : req.d("productStock");

    Json changes = Json::object();
    for (const char* k : {"tax_id", "tax_type"})
        if (req.body.contains(k)) changes[k] = req.body[k];
    // Runs before the first write, so a bad VAT rate stops the request with nothing changed.
    if (changes.contains("tax_id")) checkLinks(*this, req);
    upd("products", id, changes); // refreshes updated_at in any case

    // productStock is held back here because the body's value must not replace the stored total;
    // it is set below from the sum.
    Json fields = Json::object();
    for (const auto& f : kBatchFields)
        if (f != "productStock" && req.body.contains(f)) fields[f] = req.body[f];
    const Json batchNo = batchNumber(req.body.value("batch_no", Json()));
    const Json name = product->value("productName", Json());
    if (auto stored = stockFor(id, batchNo)) {
        const double before = num(stored->value("productStock", Json()));
        // With 20 on record and a top-up of 5 the batch gets 25, and the record runs from 20 to
        // 25.
        fields["productStock"] = before + qty;
        upd("stocks", asInt((*stored)["id"]), fields);
        recordQuantityChange(*this, req, *stored, name, before, before + qty, "Stock top-up");
    } else {
        // No batch has this number yet, so the top-up becomes its whole stock and is recorded as
        // starting from 0.
        fields["productStock"] = qty;
        fields["batch_no"] = batchNo;
        fields["product_id"] = id;
        fields["business_id"] = req.businessId;
        const int64_t batch = ins("stocks", fields);
        const Json added = x().queryOne("SELECT * FROM stocks WHERE id=?", {batch}).value_or(Json::object());
        recordQuantityChange(*this, req, added, name, 0, qty, "Stock top-up");
    }
    return Json{{"message", "Stock updated successfully."}, {"data", must("products", id)}};
}

} // namespace tillora
