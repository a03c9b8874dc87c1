#pragma once

#include "store/db.h"
#include "store/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

// The stock reads that screens of every subsystem share (the till, the stock
// screens, the dashboard, the alerts), written once and tuned once. Days are
// "yyyy-MM-dd" texts; every value is bound.

// A batch is sellable while it holds stock above 0, has not expired (no
// expiry, or an expiry on or after `today`) and is not on hold.

// The sellable stock of one medicine.
double sellableStock(Db& db, int64_t productId, const std::string& today);
// The sellable stock of every medicine of a business that has any, by id.
std::vector<std::pair<int64_t, double>> sellableStockByProduct(Db& db, int64_t businessId, const std::string& today);
// The stock on hand of one medicine: its batches above 0, expired and held
// ones included.
double stockOnHand(Db& db, int64_t productId);

// The medicines of a business at or below their reorder level (a level above
// 0; stock on hand summed over the batches above 0): id, productName,
// alert_qty, stock; lowest stock first, then by name; at most `limit`.
struct LowStock {
    std::vector<Json> rows;
    int64_t total = 0; // all of them, not only those listed
};
LowStock lowStock(Db& db, int64_t businessId, int limit);
// Only how many there are.
int64_t lowStockCount(Db& db, int64_t businessId);

// The medicines of a business whose sellable stock on `today` is below their
// reorder level (a level above 0): id, productName, productCode, alert_qty
// and qty (the sellable stock, 0 when none); by id. Read from indexes (the
// business's medicines, the batches in stock by medicine), no row limit.
std::vector<Json> belowReorderLevel(Db& db, int64_t businessId, const std::string& today);

// Batches with stock above 0 and an expiry: those already expired (expiry
// day before `today`) and those whose expiry day lies from `from` to `to`.
int64_t expiredBatchCount(Db& db, int64_t businessId, const std::string& today);
int64_t expiringBatchCount(Db& db, int64_t businessId, const std::string& from, const std::string& to);
// Batches in stock expiring on or before `lastDay` (expired ones included):
// productName, batch_no, expire_date, productStock; soonest first.
std::vector<Json> expiringBatches(Db& db, int64_t businessId, const std::string& lastDay, int limit);

// The till's medicine search over the business's catalogue: with `typed`
// empty, the first 80 medicines in sellable stock by name; otherwise the
// medicines whose name or generic name contains it (the generic name stored
// in the details, never their key names) or whose code begins with it, the
// exact code first, then names that begin with it, then those in stock, then
// by name, at most 80. The typed text is matched literally ("%" and "_" are
// no wildcards); letters A-Z match either case. Each row: id, productName,
// productCode, meta, tax_type, category_id, taxRate, stock (sellable),
// nearest (earliest expiry among the sellable batches). Answered from the
// code index and the names that begin with the text (the business's
// case-blind name index), then, when those are fewer than 80, from the
// trigram table (three characters or more) or the whole catalogue; always
// with the same rows as tillSearchPlain.
std::vector<Json> tillSearch(Db& db, int64_t businessId, const std::string& typed, const std::string& today);
// The same search as one plain scan of the catalogue: what tillSearch is
// checked against.
std::vector<Json> tillSearchPlain(Db& db, int64_t businessId, const std::string& typed, const std::string& today);
// The medicine whose code is exactly `code`, as a search row; none when no
// medicine of the business has it.
std::optional<Json> tillCodeMatch(Db& db, int64_t businessId, const std::string& code, const std::string& today);

// The till's search index: a trigram table over each medicine's name, generic
// name, code and details text, kept in step with the catalogue by triggers.
// Made (and filled from the catalogue) when missing or older; runs at every
// open.
void ensureSearchIndex(Db& db);

// The sellable batches of a medicine in selling order: dated ones first by
// expiry, undated after them, ties by row.
std::vector<Json> sellableBatches(Db& db, int64_t productId, const std::string& today);

// The business's best sellers of the days from `since`: search rows (without
// nearest) with "sold", the units sold; only medicines with sellable stock
// (held and expired batches count for nothing); at most 12, most sold first.
std::vector<Json> tillBestSellers(Db& db, int64_t businessId, const std::string& since, const std::string& today);

// Other medicines of the business whose generic name contains `word`, with
// sellable stock; search rows, most stock first, at most 8.
std::vector<Json> tillAlternatives(Db& db, int64_t businessId, int64_t productId, const std::string& word,
                                   const std::string& today);

// The customers the till chooses from (every party but suppliers): id, name,
// phone, type, due, credit_limit, allergies; by name.
std::vector<Json> tillCustomers(Db& db, int64_t businessId);

// The medicine picker: the business's medicines whose name, code or details
// contain `text` (as LIKE reads it), by name, letter case aside (ties by
// id), at most 40: id, productName, meta, qty (the stock of all its
// batches), cost and price (the highest of its batches). With `batches`,
// the batches of the business's medicines whose name, code or details, or
// the batch number, contain it, in the same order (ties by batch row, at
// most 40): stock_id, id, batch_no, expire_date, qty, cost, price,
// productName. The medicines are walked in name order on the business's name
// index and the batches read only for those kept, so opening the picker
// reads 40 medicines; a text of three characters or more (no LIKE wildcard)
// that the first few hundred medicines do not answer is looked up in the
// till's trigram table (which holds names, codes and the details text), so a
// rare text does not read every medicine.
std::vector<Json> pickerMedicines(Db& db, int64_t businessId, const std::string& text, bool batches);
// The medicine field's suggestions: the business's medicines whose name or
// details contain `text` or whose code is exactly it, by name (ties by id),
// at most 15: id, productName, productCode, meta. Read the same way.
std::vector<Json> pickerMedicineNames(Db& db, int64_t businessId, const std::string& text);

// The sale packs of a medicine: id, name, units, sell_price; fewest units first.
std::vector<Json> productPacks(Db& db, int64_t productId);

// The text just above every text that starts with `day`: "yyyy-MM-dd" with
// its last character raised. Values whose first ten characters lie from one
// day to another lie from the first day to pastDay of the last, so a range
// of the stored text (which an index serves) selects them exactly.
std::string pastDay(std::string day);

} // namespace tillora
