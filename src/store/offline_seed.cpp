#include "store/offline_seed.h"

#include "store/assets.h"
#include "store/controlled_medicines.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QFile>

#include <map>

namespace tillora {

namespace {

struct SeedList {
    const char* table;
    const char* column;
    std::vector<const char*> names;
};

const std::vector<SeedList>& nameLists() {
    static const std::vector<SeedList> lists = {
        {"payment_types", "name", {QT_TRID_NOOP("Cash"), "M-Pesa", QT_TRID_NOOP("Card"), QT_TRID_NOOP("Bank Transfer"), QT_TRID_NOOP("Insurance"), QT_TRID_NOOP("Cheque")}},
        {"units", "unitName",
         {"Pcs", "Tablet", "Capsule", "Strip", "Bottle", "Box", "Tube", "Sachet", "Vial", "Ampoule", "Packet",
          "Carton"}},
        {"medicine_types", "name",
         {"Tablet", "Capsule", "Syrup", "Injection", "Ointment", "Inhaler", "Powder", "Drops", "Suppository",
          "Medical Device"}},
        {"categories", "categoryName",
         {"General Medicines", "Prescription Only (POM)", "Over The Counter (OTC)", "Controlled / DDA",
          "Medical Supplies", "Cosmetics & Wellness"}},
        {"box_sizes", "name", {"Single", "10s", "14s", "28s", "30s", "100s"}},
        {"expense_categories", "categoryName",
         {"Rent", "Salaries & Wages", "Electricity & Water", "Licences (PPB / County)", "KRA Taxes",
          "NSSF / SHIF / Housing Levy", "Transport", "Airtime & Internet", "Repairs", "Stationery"}},
        {"income_categories", "categoryName",
         {"Consultation", "Nebulization", "Blood Pressure Check", "Blood Sugar Test", "Injection Service",
          QT_TRID_NOOP("Other Income")}},
    };
    return lists;
}

} // namespace

// The options of the product form, in their order: every "show_" key on, the
// defaults empty.
Json OfflineSeed::productModules() {
    Json m = Json::object();
    for (const char* k :
         {"show_product_price", "show_product_code", "show_product_stock", "show_product_unit", "show_product_brand",
          "show_model_no", "show_product_category", "show_product_medicine_type", "show_product_medicine_details",
          "show_product_box_size", "show_product_manufacturer", "show_product_strength", "show_product_generic_name",
          "show_product_shelf", "show_product_image", "show_alert_qty", "show_tax_id", "show_tax_type",
          "show_exclusive_price", "show_inclusive_price", "show_profit_percent", "show_action",
          "show_product_sale_price", "default_sale_price", "show_product_wholesale_price", "default_wholesale_price",
          "show_product_dealer_price", "default_dealer_price", "show_batch_no", "default_batch_no",
          "show_expire_date", "expire_date_type", "show_mfg_date", "mfg_date_type", "show_product_type_single",
          "show_product_type_variant", "show_product_batch_no", "show_product_expire_date", "default_expired_date",
          "default_mfg_date"}) {
        const std::string key = k;
        m[key] = key.rfind("show_", 0) == 0 ? Json("1") : Json();
    }
    return m;
}

namespace {

Json readCatalogue() {
    const QString path = Assets::path(QStringLiteral("seed/medicines.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(tlFill(TLT("The medicine catalogue \"%1\" could not be read."), {path}));
    Json list = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array())
        throw UserError(tlFill(TLT("The medicine catalogue \"%1\" is not a JSON list."), {path}));
    return list;
}

Json at(const Json& item, size_t i) { return item.is_array() && item.size() > i ? item[i] : Json(); }

} // namespace

void OfflineSeed::seedNewBusiness(Db& x, int64_t businessId) {
    const std::string now = stamp();
    const Json catalogue = readCatalogue(); // before any write: a bad file changes nothing

    if (auto kes = x.queryOne("SELECT id, name, country_name, code, rate FROM currencies WHERE code='KES' LIMIT 1"))
        x.run("INSERT INTO user_currencies (business_id, currency_id, name, country_name, code, rate, symbol, position, "
              "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'KSh', 'left', ?, ?)",
              {businessId, (*kes)["id"], (*kes)["name"], (*kes)["country_name"], (*kes)["code"], (*kes)["rate"], now,
               now});

    std::map<std::string, std::map<std::string, int64_t>> ids; // table -> name -> id
    auto list = [&](const SeedList& l) {
        const std::string sql = std::string("INSERT INTO ") + l.table + " (business_id, " + l.column +
                                ", status, created_at, updated_at) VALUES (?, ?, 1, ?, ?)";
        for (const char* name : l.names) {
            x.run(sql, {businessId, name, now, now});
            ids[l.table][name] = x.lastInsertId();
        }
    };
    list(nameLists()[0]); // payment types first, then the taxes
    for (const auto& [name, rate] : std::vector<std::pair<const char*, int>>{
             {"VAT 16%", 16}, {"VAT Zero-Rated", 0}, {"VAT Exempt", 0}})
        x.run("INSERT INTO taxes (business_id, name, rate, status, created_at, updated_at) VALUES (?, ?, ?, 1, ?, ?)",
              {businessId, name, rate, now, now});
    for (size_t i = 1; i < nameLists().size(); ++i) list(nameLists()[i]);

    x.run("INSERT INTO product_settings (business_id, modules, created_at, updated_at) VALUES (?, ?, ?, ?)",
          {businessId, productModules().dump(), now, now});

    const int64_t category = ids["categories"]["General Medicines"];
    const int64_t unit = ids["units"]["Pcs"];
    const auto& types = ids["medicine_types"];
    int n = 0;
    for (const Json& item : catalogue) {
        ++n;
        const Json typeName = at(item, 3);
        Json typeId;
        if (typeName.is_string())
            if (auto t = types.find(typeName.get<std::string>()); t != types.end()) typeId = t->second;
        const double stock = num(at(item, 4));
        const Json mark = at(item, 5);
        const bool low = mark.is_number() && mark.get<double>() == 1.0;
        // A reorder level only for what the pharmacy holds: a new pharmacy
        // has none of the catalogue yet, and thousands of "low" alerts on
        // its first day would bury the real ones. It sets its own levels in
        // the medicine editor.
        const double alert = !(stock > 0) ? 0.0 : low ? std::max(stock + 1, 5.0) : 5.0;
        const Json generic = at(item, 1);
        Json meta = {{"generic_name", generic}, {"strength", ""}, {"shelf", ""}, {"medicine_details", generic}};
        // A controlled medicine is one from the first sale: the till asks
        // for the prescription and the DDA details and the register counts
        // it. Every other medicine starts without a schedule (over the
        // counter) until the owner chooses one.
        const Json name = at(item, 0);
        if (!controlledIngredient(name.is_string() ? qstr(name.get<std::string>()) : QString(),
                                  generic.is_string() ? qstr(generic.get<std::string>()) : QString())
                 .isEmpty())
            meta["schedule"] = "DDA";
        x.run("INSERT INTO products (productName, business_id, category_id, unit_id, type_id, productCode, alert_qty, "
              "tax_type, product_type, meta, created_at, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, 'exclusive', 'single', ?, ?, ?)",
              {at(item, 0), businessId, category, unit, typeId,
               QStringLiteral("TL%1").arg(n, 5, 10, QLatin1Char('0')).toStdString(), alert,
               meta.dump(-1, ' ', false, Json::error_handler_t::replace), now, now});
        // A medicine the pharmacy has none of has no batch either: a batch
        // without stock, dates or prices would be offered at the till and
        // counted in the stock figures as if it were real.
        if (!(stock > 0)) continue;
        const int64_t product = x.lastInsertId();
        x.run("INSERT INTO stocks (business_id, product_id, productStock, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
              {businessId, product, stock, now, now});
    }
}

} // namespace tillora
