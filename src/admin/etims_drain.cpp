#include "admin/etims_drain.h"

#include "admin/etims_sale.h"
#include "admin/store_reads.h"
#include "store/db_writer.h"
#include "store/api.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"

#include <QDateTime>

#include <map>

namespace tillora {

namespace {

// The sale as the store's "sales/{id}" route answers it, read on `db`;
// ApiException with the store's words when it cannot be read.
Json readSale(Db& db, const EtimsBatchAsk& ask, int64_t saleId) {
    return storeGetOn(db, QStringLiteral("sales/%1").arg(saleId), ask.headers).value("data", Json::object());
}

// The request of a queue row: the one stored when it was first built (a sale
// is sent with the same request every time: KRA may hold a sale whose answer
// never came back, and must see the same invoice again), else a new one.
// `built` tells which.
Json requestFor(Db& db, const EtimsBatchAsk& ask, const Json& business, const Json& row, bool& built) {
    built = false;
    const Json stored = jsonMember(row, "request");
    if (stored.is_string() && !stored.get<std::string>().empty()) {
        Json request = Json::parse(stored.get<std::string>(), nullptr, false);
        if (request.is_object()) return request;
    }
    const Json sale = readSale(db, ask, asInt(jsonMember(row, "sale_id")));
    std::map<int64_t, double> rates;
    const Json details = jsonMember(sale, "details");
    if (details.is_array())
        for (const Json& line : details) {
            const int64_t productId = asInt(jsonMember(line, "product_id"));
            if (rates.count(productId)) continue;
            const auto tax = db.queryOne(
                "SELECT t.rate FROM products p JOIN taxes t ON t.id = p.tax_id WHERE p.id = ?", {productId});
            rates[productId] = tax ? num((*tax)["rate"]) : 0.0;
        }
    const QDateTime queued =
        storedTimeOf(textOf(jsonMember(row, "created_at")));
    built = true;
    return buildEtimsSale(sale, ask.config, business, ask.userName, rates, queued);
}

constexpr const char* kFailRow = "UPDATE etims_queue SET status = 'Failed', attempts = COALESCE(attempts, 0) + 1, "
                                 "last_error = ? WHERE id = ?";

} // namespace

std::vector<EtimsOutgoing> prepareEtimsBatch(Db& db, const EtimsBatchAsk& ask) {
    // Fewest failures first, then the oldest: rows KRA refuses for good sink
    // to the end and never hold up newer sales.
    const std::vector<Json> rows = db.query("SELECT * FROM etims_queue WHERE business_id = ? AND status IS NOT 'Sent' "
                                            "ORDER BY attempts, id LIMIT ?",
                                            {ask.business, ask.limit});
    std::vector<EtimsOutgoing> out;
    if (rows.empty()) return out;
    const auto businessRow = db.queryOne("SELECT * FROM businesses WHERE id = ?", {ask.business});
    const Json business = businessRow ? *businessRow : Json::object();

    // Everything is read and built before the write lock is taken.
    std::vector<std::pair<Json, std::string>> newRequests;
    std::vector<std::pair<Json, QString>> unreadable;
    for (const Json& row : rows) {
        const Json rowId = jsonMember(row, "id");
        try {
            bool built = false;
            Json request = requestFor(db, ask, business, row, built);
            if (built)
                newRequests.emplace_back(rowId, request.dump(-1, ' ', false, Json::error_handler_t::replace));
            out.push_back({rowId, std::move(request)});
        } catch (const ApiException& e) {
            // The sale cannot be read any more (deleted, not this
            // business's): that row fails and the others go on.
            unreadable.emplace_back(rowId, QStringLiteral("The sale could not be read: ") + e.message());
        }
    }
    if (newRequests.empty() && unreadable.empty()) return out;
    // Through the database writer, from the sender's worker.
    DbWriter::write(db.path(), [&](Db& w) {
        for (const auto& [rowId, request] : newRequests)
            w.run("UPDATE etims_queue SET request = ? WHERE id = ?", {request, rowId});
        for (const auto& [rowId, why] : unreadable) w.run(kFailRow, {sstr(why), rowId});
    });
    return out;
}

void recordEtimsOutcome(Db& db, const EtimsOutcome& outcome) {
    if (!outcome.sent) {
        db.run(kFailRow, {sstr(outcome.error), outcome.rowId});
        return;
    }
    Json data = jsonMember(outcome.answer, "data");
    if (!data.is_object()) data = Json::object();
    const auto text = [&data](const char* key) { return asText(jsonMember(data, key)); };
    const Json when = jsonMember(data, "vsdcRcptPbctDate");
    db.run("UPDATE etims_queue SET status = 'Sent', receipt_no = ?, signature = ?, internal_data = ?, "
           "sdc_id = ?, sdc_time = ?, sent_at = ?, last_error = NULL WHERE id = ?",
           {text("rcptNo"), text("rcptSign"), text("intrlData"), text("sdcId"),
            when.is_null() ? text("sdcDateTime") : asText(when), outcome.sentAt, outcome.rowId});
}

EtimsConnection::~EtimsConnection() = default;

Db& EtimsConnection::db() {
    if (!handle) {
        Db::Options options;
        options.create = false;
        options.busyTimeoutMs = busyMs;
        handle = Db::open(file, options);
        // Every answer kept is on disk before the next request goes out.
        handle->exec("PRAGMA synchronous=FULL");
    }
    return *handle;
}

} // namespace tillora
