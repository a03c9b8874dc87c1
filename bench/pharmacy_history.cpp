// The benchmark pharmacy's set-up: the business seeded as a new one is, its
// catalogue grown to the shape's size, its customers and suppliers, the
// holds of its last weeks; and the run over the two years.
#include "pharmacy_history.h"

#include "store/documents.h"
#include "store/offline_db.h"
#include "store/offline_seed.h"
#include "store/passwords.h"
#include "store/pharmacy_logic.h"

#include <cmath>
#include <set>

namespace tillora::bench {

std::optional<PharmacyShape> shapeNamed(const std::string& name) {
    if (name == "small") return PharmacyShape{"small", 4000, 8000, 200, 20, 15000, 300, 20, 300, 400, 100};
    if (name == "large") return PharmacyShape{"large", 20000, 40000, 2000, 100, 300000, 2600, 150, 3000, 2000, 1000};
    // Three times the large one's trade over the same catalogue and years.
    if (name == "x3") return PharmacyShape{"x3", 20000, 120000, 6000, 100, 900000, 7800, 150, 3000, 2000, 1000};
    // Ten years of a busy pharmacy: x3's trade a year kept up for ten years,
    // with customers and batches grown in step.
    if (name == "decade")
        return PharmacyShape{"decade", 20000, 400000, 20000, 100, 3000000, 26000, 150, 3000, 2000, 1000, 10};
    return std::nullopt;
}

QDate benchToday() { return QDate(2026, 12, 14); }
QDate historyStart(int years) { return benchToday().addYears(-years).addDays(1); }

namespace {

const char* const kMakers[] = {"Cosmos",     "Dawa",        "Universal",  "Elys",       "Regal",    "Beta Healthcare",
                               "Laboratory & Allied", "Biodeal", "Medivet", "Sphinx", "GSK",  "Sanofi",
                               "Pfizer",     "Novartis",    "Bayer",      "Cipla",      "Ranbaxy",  "Sun Pharma",
                               "Dr. Reddy's", "Lupin",      "Aurobindo",  "Zydus",      "Glenmark", "Micro Labs",
                               "Mylan",      "Strides",     "Macleods",   "Hetero",     "Alkem",    "Torrent",
                               "Abbott",     "Merck",       "Roche",      "AstraZeneca", "Teva",    "Sandoz",
                               "Shelys",     "Surgipharm",  "Harleys",    "Highchem"};
constexpr int kMakerCount = static_cast<int>(sizeof kMakers / sizeof kMakers[0]);

const char* const kFirstNames[] = {"Wanjiru", "Otieno", "Achieng", "Kamau",  "Njeri",  "Mwangi", "Akinyi", "Kiprop",
                                   "Chebet",  "Mutua",  "Wambui",  "Omondi", "Nyambura", "Kariuki", "Atieno", "Kiptoo",
                                   "Mumbi",   "Onyango", "Wanjiku", "Ruto",  "Auma",   "Njoroge", "Moraa",  "Barasa"};
const char* const kLastNames[] = {"Maina",  "Ochieng", "Kipchumba", "Mutiso", "Wafula", "Kimani", "Odhiambo", "Koech",
                                  "Nduta",  "Karanja", "Owino",     "Langat", "Muriuki", "Okoth", "Jeptoo",   "Gitau"};

// An EAN-13 code of the Kenyan prefix for made-up products.
std::string barcode(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "6161%08d", static_cast<int>((static_cast<int64_t>(n) * 7919 + 12345678) % 100000000));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    return std::string(digits, 12) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

} // namespace

// A unit cost in shillings: tablets by the piece are cheap, creams and
// syrups dearer, a few specialist items dear.
double PharmacyHistory::unitCost() {
    const int tier = rng.pick(1, 100);
    return whole(tier <= 45 ? rng.real(2, 15) : tier <= 80 ? rng.real(15, 200) : tier <= 97 ? rng.real(200, 800)
                                                                                           : rng.real(800, 3000));
}

PharmacyHistory::PharmacyHistory(const PharmacyShape& shape, uint32_t seed,
                                 const std::function<void(const std::string&)>& progress)
    : shape(shape), rng(seed), progress(progress), db(OfflineDb::open()), api(OfflineApi::instance()) {}

// --- set-up ---

void PharmacyHistory::business() {
    at(historyStart(shape.years), 7 * 3600);
    const std::string now = stamp();
    db.run("INSERT INTO businesses (business_category_id, companyName, address, phoneNumber, remainingShopBalance, "
           "shopOpeningBalance, created_at, updated_at) VALUES (1, 'Bench Chemist', 'Moi Avenue, Nairobi', "
           "'0722000111', 50000, 50000, ?, ?)",
           {now, now});
    db.run("INSERT INTO users (business_id, email, name, role, phone, lang, status, password, created_at, updated_at) "
           "VALUES (1, 'owner@bench.ke', 'Owner', 'shop-owner', '0722000111', 'en', 'active', ?, ?, ?)",
           {sstr(hashPassword(QStringLiteral("bench-password"), QStringLiteral("YmVuY2gtc2FsdC0wMDAwMQ=="))), now, now});
    for (size_t i = 1; i < kUsers.size(); ++i)
        db.run("INSERT INTO users (business_id, email, name, role, lang, status, visibility, created_at, updated_at) "
               "VALUES (1, ?, ?, 'staff', 'en', 'active', ?, ?, ?)",
               {"cashier" + std::to_string(i) + "@bench.ke", kUsers[i].name,
                Json{{"sales", true}, {"purchases", false}}.dump(), now, now});
    db.run("INSERT INTO api_tokens (token, user_id, created_at) VALUES (?, 1, ?)", {tokenDigest(kBenchToken), now});
    OfflineSeed::seedNewBusiness(db, kBusiness);
    LoyaltySettings{true, 100, 1}.save(db, kBusiness);

    for (const Json& r : db.query("SELECT id, name FROM payment_types WHERE business_id=1"))
        paymentType[asText(r["name"])] = asInt(r["id"]);
    vat = asInt(db.scalar("SELECT id FROM taxes WHERE business_id=1 AND rate=16"));
    const auto ids = [&](const std::string& sql) {
        std::vector<int64_t> out;
        for (const Json& r : db.query(sql)) out.push_back(asInt(r["id"]));
        return out;
    };
    categories = ids("SELECT id FROM categories WHERE business_id=1 ORDER BY id");
    units = ids("SELECT id FROM units WHERE business_id=1 ORDER BY id");
    boxSizes = ids("SELECT id FROM box_sizes WHERE business_id=1 ORDER BY id");
    incomeCategories = ids("SELECT id FROM income_categories WHERE business_id=1 ORDER BY id");
    expenseCategories = ids("SELECT id FROM expense_categories WHERE business_id=1 ORDER BY id");
    for (const Json& r : db.query("SELECT id, name FROM medicine_types WHERE business_id=1"))
        medicineTypes[asText(r["name"])] = asInt(r["id"]);
    for (const char* maker : kMakers)
        makers.push_back(api.ins("manufacturers", Json{{"business_id", kBusiness}, {"name", maker}, {"status", 1}}));
}

// The medicines a new business starts with: the seed writes them without
// stock; the pharmacist brought in the opening stock, one undated batch each,
// and priced it on day one.
void PharmacyHistory::seededCatalogue() {
    int i = 0;
    for (Json r : db.query("SELECT p.id, p.productName, p.meta FROM products p WHERE p.business_id=1 ORDER BY p.id")) {
        db.run("INSERT INTO stocks (business_id, product_id, productStock, created_at, updated_at) VALUES (1, ?, ?, ?, ?)",
               {r["id"], static_cast<double>(rng.pick(0, 120)), stamp(), stamp()});
        r["stock_id"] = db.lastInsertId();
        r["productStock"] = db.scalar("SELECT productStock FROM stocks WHERE id=?", {r["stock_id"]});
        Product p;
        p.id = asInt(r["id"]);
        p.name = asText(r["productName"]);
        const Json meta = Json::parse(asText(r["meta"]), nullptr, false);
        p.generic = meta.is_object() ? asText(meta.value("generic_name", Json())) : std::string();
        p.cost = unitCost();
        p.strips = p.cost < 16;
        p.taxed = rng.chance(0.25);
        Batch b;
        b.id = asInt(r["stock_id"]);
        b.product = i;
        b.stock = num(r["productStock"]) * (p.strips ? 10 : 1);
        b.cost = p.taxed ? whole(p.cost * 1.16) : p.cost;
        b.price = whole(b.cost * rng.real(1.25, 1.6));
        b.wholesale = whole(b.price * 0.92);
        db.run("UPDATE stocks SET productStock=?, purchase_without_tax=?, purchase_with_tax=?, profit_percent=?, "
               "sales_price=?, wholesale_price=?, dealer_price=?, updated_at=? WHERE id=?",
               {b.stock, p.cost, b.cost, roundTo((b.price - b.cost) / b.cost * 100), b.price, b.wholesale,
                whole(b.price * 0.88), stamp(), b.id});
        if (p.taxed) db.run("UPDATE products SET tax_id=?, updated_at=? WHERE id=?", {vat, stamp(), p.id});
        p.batches.push_back(static_cast<int>(batches.size()));
        batches.push_back(b);
        products.push_back(p);
        productDay.push_back(0);
        ++i;
    }
    catalogue = db.query("SELECT productName, meta, type_id FROM products WHERE business_id=1 ORDER BY id");
}

// A medicine added through the medicine editor ("products"), with its
// opening batch: one of the seeded medicines from another maker.
void PharmacyHistory::addProduct(int index, int day) {
    const size_t seeded = catalogue.size();
    const Json& base = catalogue[static_cast<size_t>(index) % seeded];
    const int maker = static_cast<int>((static_cast<size_t>(index) / seeded + static_cast<size_t>(index) % seeded) %
                                       static_cast<size_t>(kMakerCount));
    Product p;
    p.name = asText(base["productName"]) + " (" + kMakers[maker] + ")";
    const Json baseMeta = Json::parse(asText(base["meta"]), nullptr, false);
    p.generic = baseMeta.is_object() ? asText(baseMeta.value("generic_name", Json())) : std::string();
    p.cost = unitCost();
    p.strips = p.cost < 16;
    p.taxed = rng.chance(0.25);
    const int schedule = rng.pick(1, 100);
    Json meta = Json::object();
    meta["generic_name"] = p.generic;
    meta["medicine_details"] = baseMeta.is_object() ? baseMeta.value("strength", Json("")) : Json("");
    meta["shelf"] = std::string(1, static_cast<char>('A' + rng.pick(0, 7))) + std::to_string(rng.pick(1, 40));
    meta["schedule"] = schedule <= 55 ? "OTC" : schedule <= 97 ? "POM" : "DDA";
    Json row = Json::object();
    row["productName"] = p.name;
    row["category_id"] = categories[static_cast<size_t>(schedule <= 55 ? 2 : schedule <= 97 ? 1 : 3)];
    row["unit_id"] = units[static_cast<size_t>(p.strips ? 1 : 0)];
    row["type_id"] = base["type_id"];
    row["manufacturer_id"] = makers[static_cast<size_t>(maker)];
    row["box_size_id"] = boxSizes[static_cast<size_t>(rng.pick(0, static_cast<int>(boxSizes.size()) - 1))];
    row["productCode"] = barcode(index);
    row["tax_id"] = p.taxed ? Json(vat) : Json();
    row["tax_type"] = "exclusive";
    row["product_type"] = "single";
    row["meta"] = meta.dump();
    row["alert_qty"] = p.strips ? 100 : 5;
    row["business_id"] = kBusiness;
    row["images"] = Json();
    p.id = api.ins("products", row);
    products.push_back(p);
    productDay.push_back(day);
    const int at = static_cast<int>(products.size()) - 1;
    newBatch(at, historyStart(shape.years).addDays(day), p.strips ? rng.pick(20, 100) * 10 : rng.pick(10, 120),
             "OB" + std::to_string(rng.pick(10000, 99999)), true);
    audit(kUsers[0], "Added medicine", p.name);
    ++counts.medicines;
}

// A new batch row, written as the medicine editor (opening batch) or a
// purchase line writes it; answers its id.
int64_t PharmacyHistory::newBatch(int product, const QDate& day, double qty, Json batchNo, bool opening) {
    Product& p = products[static_cast<size_t>(product)];
    Batch b;
    b.product = product;
    b.batchNo = batchNo;
    const int shelfLife = rng.chance(0.06) ? rng.pick(45, 150) : rng.pick(240, 1100);
    b.expiry = opening && rng.chance(0.05) ? std::string() : dayText(day.addDays(shelfLife));
    b.stock = qty;
    const double cost = whole(p.cost * rng.real(0.95, 1.08));
    b.cost = p.taxed ? whole(cost * 1.16) : cost;
    b.price = whole(b.cost * rng.real(1.25, 1.6));
    b.wholesale = whole(b.price * 0.92);
    Json row = Json::object();
    row["productStock"] = qty;
    row["purchase_without_tax"] = cost;
    row["purchase_with_tax"] = b.cost;
    row["profit_percent"] = roundTo((b.price - b.cost) / b.cost * 100);
    row["sales_price"] = b.price;
    row["wholesale_price"] = b.wholesale;
    row["dealer_price"] = whole(b.price * 0.88);
    row["mfg_date"] = opening ? Json() : Json(dayText(day.addDays(-rng.pick(30, 300))));
    row["expire_date"] = b.expiry.empty() ? Json() : Json(b.expiry);
    row["batch_no"] = batchNo;
    row["business_id"] = kBusiness;
    row["product_id"] = p.id;
    b.id = api.ins("stocks", row);
    p.batches.push_back(static_cast<int>(batches.size()));
    batches.push_back(b);
    ++counts.batches;
    return b.id;
}

void PharmacyHistory::addParty(Party& p, const QDate& day) {
    at(day, 9 * 3600 + rng.pick(0, 9 * 3600));
    Json row = Json::object();
    row["name"] = p.name;
    row["email"] = p.type == "Supplier" ? Json(QString::fromStdString(p.name).toLower().remove(' ').toStdString() + "@orders.ke")
                                        : Json();
    row["type"] = p.type;
    row["phone"] = p.phone;
    row["address"] = p.type == "Supplier" ? "Industrial Area, Nairobi" : "Nairobi";
    row["status"] = 1;
    row["credit_limit"] = p.creditLimit;
    row["image"] = Json();
    row["due"] = 0;
    row["opening_balance"] = 0;
    row["business_id"] = kBusiness;
    p.id = api.ins("parties", row);
    audit(kUsers[0], "Added customer or supplier", p.name);
}

// A few medicines sell every day, most now and then: the weight of the
// medicine at rank r is 1/(r+25).
void PharmacyHistory::buildPopularity() {
    popularityOrder.resize(static_cast<size_t>(shape.medicines < static_cast<int>(products.size())
                                                   ? static_cast<int>(products.size())
                                                   : shape.medicines));
    for (size_t i = 0; i < popularityOrder.size(); ++i) popularityOrder[i] = static_cast<int>(i);
    for (size_t i = popularityOrder.size(); i > 1; --i)
        std::swap(popularityOrder[i - 1], popularityOrder[static_cast<size_t>(rng.pick(0, static_cast<int>(i) - 1))]);
    double sum = 0;
    for (size_t r = 0; r < popularityOrder.size(); ++r) {
        sum += 1.0 / (static_cast<double>(r) + 25.0);
        popularity.push_back(sum);
    }
}

int PharmacyHistory::popularProduct() {
    for (;;) {
        const double u = rng.real(0, popularity.back());
        const auto r = static_cast<size_t>(std::upper_bound(popularity.begin(), popularity.end(), u) - popularity.begin());
        const int product = popularityOrder[std::min(r, popularityOrder.size() - 1)];
        if (product < static_cast<int>(products.size())) return product;
    }
}

// The till's choice: of the product's batches that hold the quantity, are
// not expired and not held, the dated one that expires first, else the first
// undated one. -1 when none can sell it.
int PharmacyHistory::sellableBatch(int product, double qty, const std::string& day) {
    int best = -1;
    for (int bi : products[static_cast<size_t>(product)].batches) {
        const Batch& b = batches[static_cast<size_t>(bi)];
        if (b.held || b.stock < qty || (!b.expiry.empty() && b.expiry < day)) continue;
        if (best < 0) {
            best = bi;
            continue;
        }
        const Batch& c = batches[static_cast<size_t>(best)];
        if (c.expiry.empty() ? !b.expiry.empty() : (!b.expiry.empty() && b.expiry < c.expiry)) best = bi;
    }
    return best;
}

// Batches put on hold after a recall notice, in the last weeks.
void PharmacyHistory::holds(int count) {
    for (int placed = 0, tries = 0; placed < count && tries < count * 50; ++tries) {
        const int bi = rng.pick(0, static_cast<int>(batches.size()) - 1);
        Batch& b = batches[static_cast<size_t>(bi)];
        if (b.held || b.batchNo.is_null()) continue;
        const Product& p = products[static_cast<size_t>(b.product)];
        at(benchToday().addDays(-rng.pick(1, 40)), 8 * 3600 + rng.pick(0, 8 * 3600));
        placeBatchHold(db, QString::fromStdString(asText(b.batchNo)), kBusiness, QStringLiteral("Owner"), p.id,
                       QString::fromStdString(p.name), QStringLiteral("Recall"),
                       QStringLiteral("PPB recall notice %1").arg(rng.pick(100, 999)));
        b.held = true;
        ++placed;
        ++counts.holds;
    }
}

// Shelf counts of the last two months: each sets a batch in stock to what was
// counted (mostly a few units short) and keeps the correction, as the stock
// take writes it.
void PharmacyHistory::stockTakes(int count) {
    static const char* const reasons[] = {"Count correction", "Count correction", "Count correction", "Damaged",
                                          "Theft or loss", "Expired"};
    for (int made = 0, tries = 0; made < count && tries < count * 50; ++tries) {
        const int bi = rng.pick(0, static_cast<int>(batches.size()) - 1);
        Batch& b = batches[static_cast<size_t>(bi)];
        if (b.stock <= 0) continue;
        const Product& p = products[static_cast<size_t>(b.product)];
        const QDate day = benchToday().addDays(-rng.pick(1, 60));
        at(day, 18 * 3600 + rng.pick(0, 3 * 3600));
        const double counted = std::max(0.0, b.stock + rng.pick(-3, 1));
        const std::string now = stamp();
        db.run("UPDATE stocks SET productStock = ?, updated_at = ? WHERE id = ?", {counted, now, b.id});
        db.run("INSERT INTO stock_adjustments (business_id, stock_id, product_id, product_name, batch_no, system_qty, "
               "counted_qty, difference, unit_cost, reason, adjusted_by, adjust_date, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {kBusiness, b.id, p.id, p.name, b.batchNo, b.stock, counted, counted - b.stock, b.cost,
                reasons[rng.pick(0, 5)], kUsers[0].name, dayText(day), now});
        audit(kUsers[0], "Stock adjusted", p.name);
        b.stock = counted;
        ++made;
        ++counts.adjustments;
    }
}

// Packs of the medicines sold by the strip or the box as well: a strip of
// ten and a box of a hundred at the unit price less a little.
void PharmacyHistory::packs(int count) {
    std::vector<bool> taken(products.size(), false);
    for (int made = 0, tries = 0; made < count && tries < count * 20; ++tries) {
        const size_t pi = static_cast<size_t>(rng.pick(0, static_cast<int>(products.size()) - 1));
        if (taken[pi]) continue;
        taken[pi] = true;
        const Product& p = products[pi];
        const double unit = roundTo(p.cost * 1.4);
        for (const auto& [name, units] : {std::pair<const char*, double>{"Strip", 10}, {"Box", 100}})
            db.run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {kBusiness, p.id, name, units, roundTo(unit * units * 0.95), stamp()});
        ++made;
        ++counts.packs;
    }
}

// Purchase orders (most received, the rest open) and quotations of the last
// six months, 3 to 40 lines each, numbered one after another as the editor
// numbers them.
void PharmacyHistory::documents(int count) {
    static const char* const orderStatus[] = {"Received", "Received", "Received", "Sent", "Draft", "Open", "Cancelled"};
    for (int made = 0; made < count; ++made) {
        const bool quote = made % 4 == 3;
        const QDate day = benchToday().addDays(-rng.pick(1, 180));
        at(day, 9 * 3600 + rng.pick(0, 8 * 3600));
        std::vector<DocLine> lines;
        const int n = rng.pick(3, 40);
        for (int i = 0; i < n; ++i) {
            const Product& p = products[static_cast<size_t>(rng.pick(0, static_cast<int>(products.size()) - 1))];
            lines.push_back(DocLine{p.id, QString::fromStdString(p.name), static_cast<double>(rng.pick(1, 200)),
                                    quote ? roundTo(p.cost * 1.4) : p.cost});
        }
        NewDocument d;
        d.businessId = kBusiness;
        d.docType = quote ? QStringLiteral("QT") : QStringLiteral("PO");
        if (quote) {
            d.partyName = QString::fromStdString(customers[static_cast<size_t>(rng.pick(0, static_cast<int>(customers.size()) - 1))].name);
            d.status = rng.chance(0.5) ? QStringLiteral("Sent") : QStringLiteral("Draft");
        } else {
            const Party& s = suppliers[static_cast<size_t>(rng.pick(0, static_cast<int>(suppliers.size()) - 1))];
            d.partyId = s.id;
            d.partyName = QString::fromStdString(s.name);
            d.status = QLatin1String(orderStatus[rng.pick(0, 6)]);
        }
        d.docDate = QString::fromStdString(dayText(day));
        d.lines = std::move(lines);
        d.createdBy = QLatin1String(kUsers[0].name);
        d.createdAt = QString::fromStdString(stamp());
        d.updatedAt = d.createdAt;
        insertDocument(db, d);
        ++counts.documents;
    }
}

BuildCounts PharmacyHistory::run() {
    days = static_cast<int>(historyStart(shape.years).daysTo(benchToday()));
    // Faster writes while the file is made; the program's own settings
    // return with the next open.
    db.exec("PRAGMA synchronous=OFF");
    db.exec("PRAGMA cache_size=-262144");
    // Look-ups the copies of a sale or purchase at its first return need,
    // only while the file is made: the finished file has the store's own
    // indexes and nothing else.
    const std::vector<std::pair<std::string, std::string>> helpers = {
        {"gen_sale_payments", "sale_payment_types(sale_id)"},   {"gen_sale_returns", "sale_returns(sale_id)"},
        {"gen_sale_return_lines", "sale_return_details(sale_return_id)"},
        {"gen_purchase_payments", "purchase_payment_types(purchase_id)"},
        {"gen_purchase_returns", "purchase_returns(purchase_id)"},
        {"gen_purchase_return_lines", "purchase_return_details(purchase_return_id)"}};
    for (const auto& [name, on] : helpers) db.exec("CREATE INDEX IF NOT EXISTS " + name + " ON " + on);
    // The store's other indexes on the tables every day writes are set aside
    // while the history is written and made again after it, each in one
    // sort instead of a seek per row: the same file, made in a fraction of
    // the time. Kept are the look-ups of a document's own rows, which the
    // copies at a first return read.
    std::vector<std::string> deferred;
    {
        const std::set<std::string> kept = {"idx_sale_details", "idx_sale_payments", "idx_sale_returns_sale",
                                            "idx_purchase_details", "idx_purchase_returns_purchase",
                                            "idx_purchase_return_details_return", "idx_sale_return_details_return"};
        const std::vector<Json> indexes = db.query(
            "SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND sql NOT LIKE '%UNIQUE%' "
            "AND tbl_name IN ('sales', 'sale_details', 'stocks', 'audit_log', 'loyalty_ledger', 'sale_payment_types', "
            "'purchases', 'purchase_details', 'due_collects')");
        for (const Json& ix : indexes) {
            const std::string name = asText(ix["name"]);
            if (kept.count(name)) continue;
            deferred.push_back(asText(ix["sql"]));
            db.exec("DROP INDEX " + name);
        }
    }

    {
        Db::Transaction tx(db);
        business();
        seededCatalogue();
        tx.commit();
    }
    counts.medicines = static_cast<int64_t>(products.size());
    counts.batches = static_cast<int64_t>(batches.size());
    if (progress) progress("business seeded with " + std::to_string(products.size()) + " medicines");

    // The rest of the catalogue: most in the first week (the price list the
    // pharmacy brought along), the others over the two years.
    const int extra = std::max(0, shape.medicines - static_cast<int>(products.size()));
    std::vector<int> addDay(static_cast<size_t>(extra));
    for (int& d : addDay) d = rng.chance(0.8) ? rng.pick(0, 6) : rng.pick(7, days - 1);
    std::sort(addDay.begin(), addDay.end());
    buildPopularity();

    // The people: customers join over time (a third in the first month),
    // suppliers in the first two months.
    for (int i = 0; i < shape.customers; ++i) {
        Party p;
        p.name = std::string(kFirstNames[rng.pick(0, 23)]) + " " + kLastNames[rng.pick(0, 15)] + " " + std::to_string(i + 1);
        p.phone = "07" + std::to_string(10000000 + i * 37 + rng.pick(0, 36));
        const int t = rng.pick(1, 100);
        p.type = t <= 90 ? "Retailer" : t <= 98 ? "Wholesaler" : "Dealer";
        p.creditLimit = rng.chance(0.1) ? 20000 : 0;
        p.addedDay = rng.chance(0.33) ? rng.pick(0, 30) : rng.pick(0, days - 1);
        customers.push_back(p);
    }
    std::sort(customers.begin(), customers.end(), [](const Party& a, const Party& b) { return a.addedDay < b.addedDay; });
    for (int i = 0; i < shape.suppliers; ++i) {
        Party p;
        p.name = std::string(kMakers[i % kMakerCount]) + " Distributors " + std::to_string(i + 1);
        p.phone = "0733" + std::to_string(100000 + i);
        p.type = "Supplier";
        p.addedDay = i < 5 ? 0 : rng.pick(0, 60);
        suppliers.push_back(p);
    }
    std::sort(suppliers.begin(), suppliers.end(), [](const Party& a, const Party& b) { return a.addedDay < b.addedDay; });

    // Sales per day: trade grows over the two years, Saturdays are busy and
    // Sundays quiet; the total is the shape's exactly.
    std::vector<double> weight(static_cast<size_t>(days));
    double all = 0;
    for (int d = 0; d < days; ++d) {
        const int dow = historyStart(shape.years).addDays(d).dayOfWeek();
        weight[static_cast<size_t>(d)] = (0.75 + 0.5 * d / days) * (dow == 6 ? 1.3 : dow == 7 ? 0.6 : 1.0);
        all += weight[static_cast<size_t>(d)];
    }
    double acc = 0;
    int given = 0;
    for (int d = 0; d < days; ++d) {
        acc += weight[static_cast<size_t>(d)];
        const int upto = static_cast<int>(std::llround(acc / all * shape.sales));
        salesOnDay.push_back(upto - given);
        given = upto;
    }
    // Deliveries on working days, the shape's number in all.
    purchasesOnDay.assign(static_cast<size_t>(days), 0);
    for (int i = 0; i < shape.purchases; ++i) {
        int d;
        do d = rng.pick(0, days - 1);
        while (historyStart(shape.years).addDays(d).dayOfWeek() == 7);
        ++purchasesOnDay[static_cast<size_t>(d)];
    }
    // New batches from deliveries make up the shape's batches, about.
    const double lines = shape.purchases * 9.5;
    newBatchShare = std::clamp((shape.batches - shape.medicines) / std::max(1.0, lines), 0.3, 0.97);

    size_t nextProduct = 0;
    for (int d = 0; d < days; ++d) {
        if (nextProduct < addDay.size() && addDay[nextProduct] <= d) {
            Db::Transaction tx(db);
            while (nextProduct < addDay.size() && addDay[nextProduct] <= d) {
                at(historyStart(shape.years).addDays(d), 7 * 3600 + static_cast<int>(nextProduct % 3600));
                addProduct(static_cast<int>(catalogue.size() + nextProduct), d);
                ++nextProduct;
            }
            tx.commit();
        }
        liveDay(d);
        if (progress && (d + 1) % 73 == 0)
            progress(dayText(historyStart(shape.years).addDays(d)) + ": " + std::to_string(counts.sales) + " sales, " +
                     std::to_string(counts.saleLines) + " lines");
    }
    if (progress) progress("making " + std::to_string(deferred.size()) + " indexes again");
    for (const std::string& sql : deferred) db.exec(sql);
    {
        Db::Transaction tx(db);
        holds(shape.holds);
        stockTakes(shape.counts);
        packs(shape.packs);
        documents(shape.documents);
        tx.commit();
    }
    for (const auto& [name, on] : helpers) db.exec("DROP INDEX IF EXISTS " + name);
    Clock::reset();
    return counts;
}


BuildCounts buildPharmacy(const PharmacyShape& shape, uint32_t seed,
                          const std::function<void(const std::string&)>& progress) {
    PharmacyHistory history(shape, seed, progress);
    return history.run();
}

} // namespace tillora::bench
