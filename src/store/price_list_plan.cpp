#include "store/price_list_plan.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace tillora {

namespace {

QString figure(double value) { return QString::number(value, 'g', 15); }

// Medicines in the order they were made: the stored ones by id, then the
// ones the file adds (numbered -1, -2, ...), which will have the next ids.
struct FirstMade {
    bool operator()(int64_t a, int64_t b) const { return std::pair(a < 0, a < 0 ? -a : a) < std::pair(b < 0, b < 0 ? -b : b); }
};

// The business's medicines by exact code and by name without regard to case;
// the first made wins, as a search in the table would find it. Rows of the
// file move names and codes as they are applied.
class Catalogue {
public:
    Catalogue(Db& db, int64_t businessId) {
        for (const Json& r :
             db.query("SELECT id, productName, productCode FROM products WHERE business_id=? ORDER BY id", {businessId}))
            put(asInt(r["id"]), textOf(r["productName"]), r["productCode"].is_null() ? "" : asText(r["productCode"]));
    }

    std::optional<int64_t> find(const std::string& code, const QString& name) const {
        if (!code.empty())
            if (auto it = byCode.find(code); it != byCode.end() && !it->second.empty()) return *it->second.begin();
        if (auto it = byName.find(name.toCaseFolded()); it != byName.end() && !it->second.empty())
            return *it->second.begin();
        return std::nullopt;
    }

    // A medicine added, or renamed and given a code by a row.
    void put(int64_t id, const QString& name, const std::string& code) {
        auto& now = current[id];
        if (!now.name.isNull()) byName[now.name.toCaseFolded()].erase(id);
        if (!code.empty() && !now.code.empty()) byCode[now.code].erase(id);
        now.name = name;
        byName[name.toCaseFolded()].insert(id);
        if (!code.empty()) {
            now.code = code;
            byCode[code].insert(id);
        }
    }

    std::string codeOf(int64_t id) const {
        const auto it = current.find(id);
        return it == current.end() ? std::string() : it->second.code;
    }
    QString nameOf(int64_t id) const {
        const auto it = current.find(id);
        return it == current.end() ? QString() : it->second.name;
    }

private:
    struct Names {
        QString name;
        std::string code;
    };
    std::unordered_map<int64_t, Names> current;
    std::unordered_map<std::string, std::set<int64_t, FirstMade>> byCode;
    std::unordered_map<QString, std::set<int64_t, FirstMade>> byName;
};

// The batches of the business's medicines in the order of their ids, with
// their stock, as the file's earlier rows leave them. Rows without a batch
// number of one medicine take its batches without number in turn, so an
// exported list comes back onto the batches it came from; extra rows fall on
// the first such batch.
class Shelf {
public:
    Shelf(Db& db, int64_t businessId) {
        for (const Json& r : db.query("SELECT id, product_id, batch_no, productStock FROM stocks WHERE product_id IN "
                                      "(SELECT id FROM products WHERE business_id=?) ORDER BY id",
                                      {businessId}))
            batches[asInt(r["product_id"])].push_back(
                {asInt(r["id"]), r["batch_no"].is_null() ? QString() : textOf(r["batch_no"]), num(r["productStock"])});
    }

    struct Batch {
        int64_t id;
        QString number;
        double stock;
    };

    // The batch the line falls on, or none when it adds one.
    Batch* find(int64_t medicine, const QString& number) {
        auto& list = batches[medicine];
        if (!number.isEmpty()) {
            const auto it = std::find_if(list.begin(), list.end(), [&](const Batch& b) { return b.number == number; });
            return it == list.end() ? nullptr : &*it;
        }
        const int64_t seen = unnumbered[medicine]++;
        int64_t at = 0;
        Batch* first = nullptr;
        for (Batch& b : list) {
            if (!b.number.isEmpty()) continue;
            if (!first) first = &b;
            if (at++ == seen) return &b;
        }
        return seen > 0 ? first : nullptr;
    }

    Batch& add(int64_t medicine, const QString& number, double stock) {
        auto& list = batches[medicine];
        list.push_back({nextNew--, number, stock});
        return list.back();
    }

    // The stock on the shelf of a medicine: its batches above 0 together.
    double stockOf(int64_t medicine) {
        double sum = 0;
        for (const Batch& b : batches[medicine]) sum += std::max(0.0, b.stock);
        return sum;
    }

private:
    std::unordered_map<int64_t, std::vector<Batch>> batches;
    std::unordered_map<int64_t, int64_t> unnumbered; // rows seen per medicine for batches without number
    int64_t nextNew = -1;
};

class Planner {
public:
    Planner(Db& db, int64_t businessId, PriceListReading& reading)
        : reading(reading), catalogue(db, businessId), shelf(db, businessId), now(today()) {}

    // A line's medicine and batch, with what a person confirms first. False
    // when the line gives a medicine of the file a second name.
    bool plan(PriceListLine& line) {
        const QString row = QString::number(line.sheetRow);
        const auto found = catalogue.find(line.code, line.name);
        // A medicine an earlier row renamed through its code: this row would
        // make a second medicine of it, or fall on another one.
        if (const auto away = renamedAway.find(line.name.toCaseFolded());
            away != renamedAway.end() && found != away->second.medicine) {
            const Renamed& was = away->second;
            fault(line, kListName, line.name,
                  tlFill(TLT("its code %1 is given to \"%2\" on row %3"), {was.code, was.to, QString::number(was.row)}),
                  tlFill(TLT("Row %1: the code %2 of \"%3\" is given to \"%4\" on row %5. Give each medicine its own code."),
                         {row, was.code, line.name, was.to, QString::number(was.row)}));
            return false;
        }
        if (found) {
            const QString known = catalogue.nameOf(*found);
            const auto earlier = namedOn.find(*found);
            // Only a code finds a medicine under another name.
            if (known.toCaseFolded() != line.name.toCaseFolded()) {
                if (earlier != namedOn.end()) {
                    fault(line, kListCode, qstr(line.code),
                          tlFill(TLT("already names \"%1\" on row %2"), {known, QString::number(earlier->second)}),
                          tlFill(TLT("Row %1: the Product Code %2 already names \"%3\" on row %4. Give \"%5\" a code of its own."),
                                 {row, qstr(line.code), known, QString::number(earlier->second), line.name}));
                    return false;
                }
                warn(line, kListName, line.name, tlFill(TLT("renames \"%1\" (code %2)"), {known, qstr(line.code)}),
                     tlFill(TLT("Row %1: the medicine \"%2\" with the code %3 is renamed \"%4\"."),
                            {row, known, qstr(line.code), line.name}));
                renamedAway[known.toCaseFolded()] = {*found, line.sheetRow, qstr(line.code), line.name};
            }
            const std::string had = catalogue.codeOf(*found);
            if (!line.code.empty() && !had.empty() && had != line.code)
                warn(line, kListCode, qstr(line.code),
                     tlFill(TLT("merges into \"%1\" and changes its code from %2"), {known, qstr(had)}),
                     tlFill(TLT("Row %1: \"%2\" is added to the medicine \"%3\" and its code %4 becomes %5."),
                            {row, line.name, known, qstr(had), qstr(line.code)}));
        }
        line.medicine = found ? *found : nextNew--;
        namedOn.emplace(line.medicine, line.sheetRow);
        const QString storedName = found ? catalogue.nameOf(*found) : line.name;
        catalogue.put(line.medicine, line.name, line.code);

        if (line.sale > 0 && line.sale < line.cost)
            warn(line, kListSale, figure(line.sale), tlFill(TLT("is below the Purchase Price %1"), {figure(line.cost)}),
                 tlFill(TLT("Row %1: the Sale Price %2 of %3 is below its Purchase Price %4."),
                        {row, figure(line.sale), line.name, figure(line.cost)}));
        if (line.expiry.is_string() && line.expiry.get<std::string>() <= now) {
            const QString day = qstr(line.expiry.get<std::string>());
            warn(line, kListExpiry, day, TLT("has already expired"),
                 line.batchNo.isEmpty()
                     ? tlFill(TLT("Row %1: %2 has already expired (%3)."), {row, line.name, day})
                     : tlFill(TLT("Row %1: batch %2 of %3 has already expired (%4)."), {row, line.batchNo, line.name, day}));
        }
        planBatch(line, storedName);
        return true;
    }

private:
    // The batch the line falls on; a new one beside stock a stored medicine
    // already has is warned: the shelf would count both.
    void planBatch(PriceListLine& line, const QString& storedName) {
        if (Shelf::Batch* batch = shelf.find(line.medicine, line.batchNo)) {
            line.batch = batch->id;
            if (line.stock) batch->stock = *line.stock;
            return;
        }
        const double had = line.medicine > 0 ? shelf.stockOf(line.medicine) : 0;
        const double adds = line.stock.value_or(0);
        line.batch = shelf.add(line.medicine, line.batchNo, adds).id;
        if (had <= 0) return;
        const QString row = QString::number(line.sheetRow);
        warn(line, kListBatch, line.batchNo,
             tlFill(TLT("adds a batch to \"%1\", which has %2 in stock"), {storedName, figure(had)}),
             line.batchNo.isEmpty()
                 ? tlFill(TLT("Row %1: a batch without number holding %2 is added to \"%3\", which already has %4 in stock."),
                          {row, figure(adds), storedName, figure(had)})
                 : tlFill(TLT("Row %1: the batch %2 holding %3 is added to \"%4\", which already has %5 in stock."),
                          {row, line.batchNo, figure(adds), storedName, figure(had)}));
    }

    void warn(const PriceListLine& line, int column, const QString& value, const QString& why, const QString& message) {
        reading.warnings.push_back(priceListNote(line.sheetRow, column, value, why, message));
    }
    void fault(const PriceListLine& line, int column, const QString& value, const QString& why, const QString& message) {
        reading.faults.push_back(priceListNote(line.sheetRow, column, value, why, message));
    }

    PriceListReading& reading;
    Catalogue catalogue;
    Shelf shelf;
    const std::string now;
    std::unordered_map<int64_t, int> namedOn; // the first row of each medicine the file names
    struct Renamed {
        int64_t medicine;
        int row;
        QString code, to;
    };
    std::unordered_map<QString, Renamed> renamedAway; // by the name a row took from a medicine
    int64_t nextNew = -1;                     // medicines the file adds, before they have an id
};

} // namespace

void planPriceList(Db& db, int64_t businessId, PriceListReading& reading) {
    Planner planner(db, businessId, reading);
    std::vector<PriceListLine> planned;
    planned.reserve(reading.lines.size());
    for (PriceListLine& line : reading.lines)
        if (planner.plan(line)) planned.push_back(std::move(line));
    reading.lines = std::move(planned);
}

} // namespace tillora
