/*
 * Turns a stored medicine into the editor's text fields and the typed fields back into saved rows.
 * loadMedicineStart reads the product and its batches and keeps the four opening price texts;
 * startingMedicineForm copies them into a MedicineForm. On saving, the typed text is checked and
 * converted before anything is written. A new medicine is posted to the products route, while
 * saveMedicineChanges compares the typed price texts with those in the MedicineStart to choose the
 * batch columns to update, so that same start must be held from opening until the save.
 */
#include "stock/medicine_data.h"

#include "desk/guard.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "store/api.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

// The stored meta as an object; none when it is not one.
std::optional<Json> metaObject(const Json& stored) {
    // Meta arrives either as an object or as JSON text, so both are taken. Null counts as an empty
    // object, while empty text, broken JSON or JSON of another kind such as [1] gives none;
    // parsing is told not to throw, hence the is_discarded test.
    if (stored.is_object()) return stored;
    if (stored.is_null()) return Json::object();
    if (!stored.is_string()) return std::nullopt;
    const std::string& text = stored.get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A value's text: a string as it is, anything else as JSON writes it.
QString jsonText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return qstr(value.get<std::string>());
    return qstr(value.dump());
}

std::vector<Json> list(Db& db, const std::string& sql, int64_t businessId) { return db.query(sql, {businessId}); }

// The whole and the share of the four price texts.
QString priceText(const Json& batch, const char* key) {
    // The medicine may have no batch, and value() throws on a null Json. A price of zero gives
    // empty text, so its field opens blank, and typedPrices later lets a blank wholesale or dealer
    // field fall back to another price.
    if (batch.is_null()) return {};
    const double v = asNum(batch.value(key, Json()));
    return v > 0 ? plain(Json(v)) : QString();
}

} // namespace

QString plain(const Json& value) {
    return moneyField(asNum(value));
}

MetaView readMeta(const Json& stored) {
    MetaView view;
    const auto object = metaObject(stored);
    if (!object) return view;
    view.generic = genericOf(*object);
    if (auto it = object->find("shelf"); it != object->end() && !it->is_null()) view.shelf = jsonText(*it);
    if (auto it = object->find("schedule"); it != object->end() && it->is_string()) {
        const QString s = qstr(it->get<std::string>());
        // Only these three exact texts pass; a value such as otc leaves OTC in place, so the
        // schedule read here has an entry in scheduleChoices.
        if (s == QLatin1String("POM") || s == QLatin1String("DDA") || s == QLatin1String("OTC")) view.schedule = s;
    }
    return view;
}

Json productMeta(const Json& stored, const QString& generic, const QString& shelf, const QString& schedule) {
    // Starting from the stored object keeps the keys the editor does not show; building a new one
    // here would drop them on saving.
    Json meta = metaObject(stored).value_or(Json::object());
    const std::string g = sstr(generic.trimmed());
    meta["generic_name"] = g;
    // The end test must come first, since the iterator may be read only when the key exists. A
    // description that already has text stays as it is, even when the generic name changes.
    const auto details = meta.find("medicine_details");
    if (details == meta.end() || details->is_null() || (details->is_string() && details->get<std::string>().empty()))
        meta["medicine_details"] = g;
    meta["shelf"] = sstr(shelf.trimmed());
    meta["schedule"] = sstr(schedule);
    return meta;
}

// The default error handler throws on bytes that are not valid UTF-8; replace puts U+FFFD in their
// place instead.
std::string compactMeta(const Json& meta) { return meta.dump(-1, ' ', false, Json::error_handler_t::replace); }

const std::vector<std::pair<QString, QString>>& scheduleChoices() {
    static const std::vector<std::pair<QString, QString>> choices = {
        {QStringLiteral("OTC"), TLT("Over the counter (OTC)")},
        {QStringLiteral("POM"), TLT("Prescription only (POM) - needs prescriber details at the till")},
        {QStringLiteral("DDA"), TLT("Controlled (DDA) - prescriber, patient ID and DDA register")}};
    return choices;
}

MedicineLists loadMedicineLists(Db& db, int64_t businessId) {
    MedicineLists l;
    // Rows without a business are listed beside the business's own. The sort uses the name alias,
    // so SELECTs on another column rename it.
    const std::string shared = " WHERE business_id = ? OR business_id IS NULL ORDER BY name COLLATE NOCASE";
    l.categories = list(db, "SELECT id, categoryName AS name FROM categories" + shared, businessId);
    l.units = list(db, "SELECT id, unitName AS name FROM units" + shared, businessId);
    l.forms = list(db, "SELECT id, name FROM medicine_types" + shared, businessId);
    l.manufacturers = list(db, "SELECT id, name FROM manufacturers" + shared, businessId);
    l.taxes = list(db,
                   "SELECT id, name || ' (' || rate || '%)' AS name FROM taxes WHERE business_id = ? "
                   "ORDER BY name",
                   businessId);
    return l;
}

std::vector<Json> editorBatches(Db& db, int64_t productId) {
    // The first row supplies the editor's opening prices, so this order matters beyond display. A
    // comparison yields 1 or 0 in SQLite: with A out of stock, B holding 5 undated and C holding 3
    // that expire 2026-03-01, the order is C, B, A.
    return db.query("SELECT * FROM stocks WHERE product_id = ? ORDER BY (productStock > 0) DESC, "
                    "(expire_date IS NULL OR expire_date = '') ASC, expire_date ASC, id ASC",
                    {productId});
}

std::optional<MedicineStart> loadMedicineStart(Db& db, int64_t businessId, int64_t id) {
    auto product = db.queryOne("SELECT * FROM products WHERE id = ? AND business_id = ?", {id, businessId});
    if (!product) return std::nullopt;
    MedicineStart start;
    start.id = id;
    start.product = *product;
    start.batches = editorBatches(db, id);
    // A medicine without batches gets a null Json here, which priceText turns into blank prices.
    // Otherwise all four texts come from the first batch, whatever the others hold.
    const Json first = start.batches.empty() ? Json() : start.batches.front();
    start.retail = priceText(first, "sales_price");
    start.wholesale = priceText(first, "wholesale_price");
    start.dealer = priceText(first, "dealer_price");
    start.cost = priceText(first, "purchase_with_tax");
    return start;
}

MedicineForm startingMedicineForm(const std::optional<MedicineStart>& start) {
    MedicineForm f;
    if (!start) return f;
    const Json& p = start->product;
    f.name = jsonText(p.value("productName", Json()));
    f.code = jsonText(p.value("productCode", Json()));
    // p is const, and operator[] on a const Json must not be used for an absent key, so the null
    // test through value() comes first.
    f.alert = p.value("alert_qty", Json()).is_null() ? QStringLiteral("0") : plain(p["alert_qty"]);
    const MetaView meta = readMeta(p.value("meta", Json()));
    f.generic = meta.generic;
    f.shelf = meta.shelf;
    f.schedule = meta.schedule;
    f.categoryId = p.value("category_id", Json());
    f.unitId = p.value("unit_id", Json());
    f.typeId = p.value("type_id", Json());
    f.manufacturerId = p.value("manufacturer_id", Json());
    f.taxId = p.value("tax_id", Json());
    const QString taxType = jsonText(p.value("tax_type", Json()));
    f.taxType = taxType.isEmpty() ? QStringLiteral("exclusive") : taxType;
    f.retail = start->retail;
    f.wholesale = start->wholesale;
    f.dealer = start->dealer;
    f.cost = start->cost;
    return f;
}

bool pricesDiffer(const std::vector<Json>& batches) {
    std::optional<std::tuple<double, double, double>> first;
    for (const Json& b : batches) {
        // Cost is left out of the key, so batches bought at different costs but sold at the same
        // prices count as alike. An empty list or a single batch gives false.
        const auto key = std::make_tuple(asNum(b.value("sales_price", Json())), asNum(b.value("wholesale_price", Json())),
                                         asNum(b.value("dealer_price", Json())));
        if (!first) first = key;
        else if (*first != key) return true;
    }
    return false;
}

std::optional<double> typedNumber(const QString& text, const QString& field, NumberKind kind) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const auto v = readNumber(t);
    if (!v) throw FormatError(tlFill(TLT("The %1 \"%2\" is not a number."), {field, t.left(40)}));
    if (const auto refusal = limitRefusal(kind, *v, field)) throw FormatError(*refusal);
    return v;
}

namespace {

// The medicine fields both saves write.
Json medicineFields(const MedicineForm& f) {
    const QString code = f.code.trimmed();
    return Json{{"productName", sstr(f.name.trimmed())},
                {"productCode", code.isEmpty() ? Json() : Json(sstr(code))},
                {"category_id", f.categoryId},
                {"unit_id", f.unitId},
                {"type_id", f.typeId},
                {"manufacturer_id", f.manufacturerId},
                {"tax_id", f.taxId},
                {"tax_type", sstr(f.taxType)},
                {"alert_qty",
                  typedNumber(f.alert, QStringLiteral("reorder level"), NumberKind::Quantity).value_or(0)}};
}

void needName(const MedicineForm& f) {
    if (f.name.trimmed().isEmpty()) throw FormatError(TLT("Type the medicine name."));
}

// The four prices typed into the form: an empty wholesale price takes the
// retail one and an empty dealer price the wholesale one.
struct TypedPrices {
    // The order of these members is relied on: both saves unpack them by position, and since all
    // four are doubles a swap would still compile.
    double cost, retail, wholesale, dealer;
};

TypedPrices typedPrices(const MedicineForm& f) {
    TypedPrices p{};
    p.cost = typedNumber(f.cost, QStringLiteral("cost price"), NumberKind::Price).value_or(0);
    p.retail = typedNumber(f.retail, QStringLiteral("retail price"), NumberKind::Price).value_or(0);
    // Retail must be read before wholesale, and wholesale before dealer, for the fallbacks to
    // work. Retail 100, wholesale 90 and a blank dealer give a dealer price of 90. A typed 0 is a
    // value and does not fall back.
    p.wholesale = typedNumber(f.wholesale, QStringLiteral("wholesale price"), NumberKind::Price).value_or(p.retail);
    p.dealer = typedNumber(f.dealer, QStringLiteral("dealer price"), NumberKind::Price).value_or(p.wholesale);
    return p;
}

} // namespace

void saveNewMedicine(const MedicineForm& f) {
    needName(f);
    Json body = medicineFields(f);
    const auto [cost, retail, wholesale, dealer] = typedPrices(f);
    const double quantity = typedNumber(f.quantity, QStringLiteral("quantity"), NumberKind::Quantity).value_or(0);
    // A retail price of 0 passes, so a medicine can be created before it is priced. The dealer
    // rule has no such exemption: with the other prices blank, wholesale is 0 and a dealer price
    // of 5 is refused.
    if (retail > 0 && retail < wholesale)
        throw FormatError(TLT("The retail price cannot be below the wholesale price."));
    if (dealer > wholesale) throw FormatError(TLT("The dealer price should not be above the wholesale price."));
    body["productCode"] = sstr(f.code.trimmed());
    body["meta"] = productMeta(Json(), f.generic, f.shelf, f.schedule);
    body["product_type"] = "single";
    body["productStock"] = quantity;
    const QString batch = f.batch.trimmed(), expiry = f.expiry.trimmed();
    body["batch_no"] = batch.isEmpty() ? Json() : Json(sstr(batch));
    body["expire_date"] = expiry.isEmpty() ? Json() : Json(sstr(expiry));
    body["purchase_without_tax"] = cost;
    body["purchase_with_tax"] = cost;
    body["sales_price"] = retail;
    body["wholesale_price"] = wholesale;
    body["dealer_price"] = dealer;
    // Markup on cost, so cost 80 and retail 100 give 25. A cost of 0 would divide by zero and
    // gives 0 instead.
    body["profit_percent"] = cost > 0 ? (retail - cost) / cost * 100 : 0.0;
    Api::post(QStringLiteral("products"), body);
    DeskState::instance().touch();
}

void saveMedicineChanges(Db& db, int64_t businessId, const MedicineStart& start, const MedicineForm& f,
                         const std::function<bool(const QString& name)>& approve) {
    needName(f);
    Json fields = medicineFields(f);
    const QString name = f.name.trimmed();
    const QString code = f.code.trimmed();
    // Checked before the approval, so a clash is reported before anyone is asked to approve. The
    // medicine's own row is excluded, and a blank code is stored as null, so it needs no check.
    if (!code.isEmpty()) {
        if (auto other = db.queryOne("SELECT productName FROM products WHERE business_id = ? AND productCode = ? "
                                     "AND id <> ? LIMIT 1",
                                     {businessId, sstr(code), start.id}))
            throw FormatError(tlFill(TLT("%1 already uses code %2."), {jsonText((*other)["productName"]), code}));
    }
    const QStringList opened = {start.retail, start.wholesale, start.dealer, start.cost};
    const QStringList now = {f.retail, f.wholesale, f.dealer, f.cost};
    // The texts are compared, not the numbers, so retyping 12 as 12.00 counts as a price change
    // and needs approval.
    const bool changed = opened.join(QLatin1Char('|')) != now.join(QLatin1Char('|'));
    const auto [cost, retail, wholesale, dealer] = typedPrices(f);
    const QString R = money(Json(retail)), W = money(Json(wholesale)), D = money(Json(dealer));
    if (changed) {
        if (retail <= 0) throw FormatError(TLT("Type the retail price."));
        if (retail < wholesale)
            throw FormatError(tlFill(TLT("The retail price (%1) cannot be below the wholesale price (%2)."), {R, W}));
        if (dealer > wholesale)
            throw FormatError(tlFill(TLT("The dealer price (%1) should not be above the wholesale price (%2)."), {D, W}));
        // Asked last, after the typed values have passed their checks. A missing callback counts
        // as a refusal.
        if (!approve || !approve(name)) throw FormatError(TLT("Price change not approved."));
    }
    // Each price is written only when its own field changed: the fields are
    // filled from the first batch, and writing them all would copy that
    // batch's cost (or untouched wholesale price) onto every other batch.
    // A wholesale or dealer field that falls back to another price changes
    // with it.
    const bool retailChanged = f.retail != start.retail;
    // With wholesale and dealer blank, a retail moved from 100 to 120 makes both count as changed,
    // so 120 goes into all three columns. If retail is untouched, a field that was blank on
    // opening leaves the stored values alone.
    const bool wholesaleChanged = f.wholesale != start.wholesale || (f.wholesale.trimmed().isEmpty() && retailChanged);
    const bool dealerChanged =
        f.dealer != start.dealer || (f.dealer.trimmed().isEmpty() && (wholesaleChanged || retailChanged));
    // Clearing the cost or typing 0 does not count, so the batches keep the costs they have.
    const bool costChanged = f.cost != start.cost && cost > 0;
    const QString action = changed ? TLT("Changed medicine prices") : TLT("Changed medicine");
    const QString detail =
        changed ? name + QStringLiteral(": retail ") + R + QStringLiteral(", wholesale ") + W +
                      QStringLiteral(", dealer ") + D
                : name;
    const Json meta = productMeta(start.product.value("meta", Json()), f.generic, f.shelf, f.schedule);
    guardedWrite(action, detail, [&](Db& w) {
        const std::string now = stamp();
        w.run("UPDATE products SET productName = ?, productCode = ?, category_id = ?, unit_id = ?, type_id = ?, "
              "manufacturer_id = ?, tax_id = ?, tax_type = ?, alert_qty = ?, meta = ?, updated_at = ? "
              "WHERE id = ? AND business_id = ?",
              {fields["productName"], fields["productCode"], fields["category_id"], fields["unit_id"],
               fields["type_id"], fields["manufacturer_id"], fields["tax_id"], fields["tax_type"],
               fields["alert_qty"], compactMeta(meta), now, start.id, businessId});
        if (!changed) return;
        // Prices live on stock rows, so a medicine that opened with no batch gets one with a stock
        // of 0 to carry them.
        if (start.batches.empty()) {
            w.run("INSERT INTO stocks (business_id, product_id, productStock, sales_price, wholesale_price, "
                  "dealer_price, purchase_with_tax, purchase_without_tax, profit_percent, created_at, updated_at) "
                  "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {businessId, start.id, retail, wholesale, dealer, cost, cost,
                   cost > 0 ? roundTo((retail - cost) / cost * 100, 2) : 0.0, now, now});
            return;
        }
        // A null bound to COALESCE(?, column) keeps the column's own value, so one UPDATE serves
        // any mix of changed and unchanged prices.
        const Json none;
        const Json r = retailChanged ? Json(retail) : none;
        const Json ws = wholesaleChanged ? Json(wholesale) : none;
        const Json d = dealerChanged ? Json(dealer) : none;
        const Json c = costChanged ? Json(cost) : none;
        // The rows are read again inside the write, so the markup uses current values. With only
        // retail changed to 120, a batch costing 80 gets 50 and one costing 100 gets 20. A batch
        // without a cost keeps its stored profit_percent.
        for (const Json& b : w.query("SELECT id, sales_price, purchase_with_tax, profit_percent FROM stocks "
                                     "WHERE product_id = ?",
                                     {start.id})) {
            const double newRetail = retailChanged ? retail : asNum(b.value("sales_price", Json()));
            const double newCost = costChanged ? cost : asNum(b.value("purchase_with_tax", Json()));
            const Json profit = newCost > 0 ? Json(roundTo((newRetail - newCost) / newCost * 100, 2))
                                            : b.value("profit_percent", Json());
            w.run("UPDATE stocks SET sales_price = COALESCE(?, sales_price), "
                  "wholesale_price = COALESCE(?, wholesale_price), dealer_price = COALESCE(?, dealer_price), "
                  "purchase_with_tax = COALESCE(?, purchase_with_tax), "
                  "purchase_without_tax = COALESCE(?, purchase_without_tax), profit_percent = ?, updated_at = ? "
                  "WHERE id = ?",
                  {r, ws, d, c, c, profit, now, b["id"]});
        }
    });
}

} // namespace tillora
