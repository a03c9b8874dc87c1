#pragma once

// The two years of the benchmark pharmacy, lived day by day: what the
// generator keeps in memory between the days (medicines and their batches,
// parties, sales and purchases that something happens to later) and the
// writes of each kind of event. Internal to the benchmark pharmacy.
#include "pharmacy_builder.h"

#include "store/clock.h"
#include "store/helpers.h"
#include "store/offline_api.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tillora::bench {

// The same numbers from the same seed on every platform: only the
// generator's raw output is used, never a library distribution.
class Rng {
public:
    explicit Rng(uint32_t seed) : g(seed) {}
    int pick(int lo, int hi) {
        return lo + static_cast<int>((static_cast<uint64_t>(g()) * static_cast<uint64_t>(hi - lo + 1)) >> 32);
    }
    bool chance(double p) { return static_cast<double>(g()) < p * 4294967296.0; }
    double real(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(g()) / 4294967296.0); }

private:
    std::mt19937 g;
};

inline std::string dayText(const QDate& d) { return sstr(d.toString(QStringLiteral("yyyy-MM-dd"))); }
inline std::string twoPlaces(double v) { return sstr(QString::number(roundTo(v), 'f', 2)); }
inline std::string numbered(const char* prefix, int64_t n) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%05lld", prefix, static_cast<long long>(n));
    return t;
}
inline double whole(double v) { return std::round(v); }

struct Batch {
    int64_t id = 0;
    int product = 0;
    Json batchNo;        // null for the opening batch of a seeded medicine
    std::string expiry;  // "" when undated
    double stock = 0;
    double cost = 0;     // purchase_with_tax
    double price = 0;    // sales_price
    double wholesale = 0;
    bool held = false;
};

struct Product {
    int64_t id = 0;
    std::string name;
    std::string generic;
    double cost = 0;     // the usual unit cost
    bool taxed = false;
    bool strips = false; // sold by the tablet, in strips
    bool queued = false; // waiting in the reorder list
    std::vector<int> batches;
};

struct Party {
    int64_t id = 0;
    std::string name;
    std::string phone;
    std::string type;
    double creditLimit = 0;
    double due = 0;
    int addedDay = 0;
};

struct SoldLine {
    int64_t detailId;
    int batch;
    double qty;
    double price;
    double lossProfit;
};

// A sale that something will happen to later: a return or a debt payment.
struct SaleMemo {
    int64_t id = 0;
    std::string invoice;
    int party = -1;
    double total = 0, paid = 0, due = 0, discount = 0;
    bool earned = false;
    bool returned = false;
    std::vector<SoldLine> lines;
};

struct BoughtLine {
    int64_t detailId;
    int batch;
    double qty;
    double cost;
};

struct PurchaseMemo {
    int64_t id = 0;
    std::string invoice;
    int supplier = 0;
    double total = 0, paid = 0, due = 0;
    std::vector<BoughtLine> lines;
};

enum class Later { Return, SaleDebt, PurchaseReturn, SupplierPayment };
struct Event {
    Later kind;
    size_t memo;
};

struct User {
    int64_t id;
    const char* name;
};

class PharmacyHistory {
public:
    PharmacyHistory(const PharmacyShape& shape, uint32_t seed, const std::function<void(const std::string&)>& progress);

    BuildCounts run();

private:
    // --- time and audit ---
    void at(const QDate& day, int seconds) {
        Clock::set(QDateTime(day, QTime(0, 0).addSecs(std::clamp(seconds, 0, 86399))));
    }
    void audit(const User& who, const std::string& action, const std::string& detail) {
        db.run("INSERT INTO audit_log (business_id, at, user_id, user_name, action, detail) VALUES (?, ?, ?, ?, ?, ?)",
               {kBusiness, stamp(), who.id, who.name, action, detail});
    }
    static std::string amounts(const std::string& first, std::initializer_list<std::pair<const char*, double>> list) {
        std::string out = first;
        for (const auto& [label, v] : list)
            if (v > 0) out += (out.empty() ? "" : ", ") + std::string(label) + " " + twoPlaces(v);
        return out;
    }
    void shop(double amount) { api.shop(kBusiness, amount); }
    void partyDue(const Party& p, double amount) { api.partyDue(p.id, amount); }
    const User& cashier() { return kUsers[static_cast<size_t>(rng.pick(0, 2))]; }

    // --- set-up ---
    void business();
    void seededCatalogue();
    void addProduct(int index, int day);
    void addParty(Party& p, const QDate& day);
    double unitCost();
    void buildPopularity();
    int popularProduct();

    // --- the days (pharmacy_trade.cpp) ---
    void liveDay(int dayIndex);
    void sale(const QDate& day, int seconds, int dayIndex);
    void purchase(const QDate& day, int seconds, int dayIndex);
    void saleReturn(SaleMemo& m, const QDate& day);
    void saleDebt(SaleMemo& m, const QDate& day, bool whole);
    void purchaseReturn(PurchaseMemo& m, const QDate& day);
    void supplierPayment(PurchaseMemo& m, const QDate& day);
    void money(const QDate& day, int dayIndex);
    void holds(int count);
    void stockTakes(int count);
    void packs(int count);
    void documents(int count);
    int sellableBatch(int product, double qty, const std::string& day);
    int64_t newBatch(int product, const QDate& day, double qty, Json batchNo, bool opening);
    void later(int day, Later kind, size_t memo) {
        if (day < days) events.emplace(day, Event{kind, memo});
    }

    static constexpr int64_t kBusiness = 1;
    const std::vector<User> kUsers = {{1, "Owner"}, {2, "Faith Wanjiku"}, {3, "Brian Otieno"}};

    const PharmacyShape& shape;
    Rng rng;
    std::function<void(const std::string&)> progress;
    Db& db;
    OfflineApi& api;
    BuildCounts counts;

    int days = 0;
    std::map<std::string, int64_t> paymentType; // name -> id
    int64_t vat = 0;
    std::vector<int64_t> categories, units, boxSizes, makers, incomeCategories, expenseCategories;
    std::map<std::string, int64_t> medicineTypes;

    Json catalogue;
    std::vector<Product> products;
    std::vector<int> productDay; // the day each medicine is added
    std::vector<Batch> batches;
    std::vector<double> popularity; // running sum over products in a shuffled order
    std::vector<int> popularityOrder;
    std::vector<int> reorder;       // products to buy again, oldest first
    std::vector<Party> customers, suppliers;
    size_t customersIn = 0, suppliersIn = 0;
    std::vector<SaleMemo> saleMemos;
    std::vector<PurchaseMemo> purchaseMemos;
    std::multimap<int, Event> events;
    std::vector<int> salesOnDay, purchasesOnDay;
    double newBatchShare = 0.9;
    int64_t saleNo = 0, saleReturnNo = 0, purchaseNo = 0, purchaseReturnNo = 0;
};

} // namespace tillora::bench
