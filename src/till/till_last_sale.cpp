#include "till/till_last_sale.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/offline_db.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace tillora {

QString TillLastSale::path() { return QDir(OfflineDb::dataDir()).filePath(QStringLiteral("till-completing.json")); }

bool TillLastSale::mark(Db& db, int64_t businessId, int64_t userId, double total, const QString& saleDate) {
    const int64_t newest = asInt(db.scalar("SELECT COALESCE(MAX(id), 0) FROM sales WHERE business_id=?", {businessId}));
    const Json mark{{"business_id", businessId}, {"user_id", userId}, {"newest_before", newest},
                    {"total", total},            {"saleDate", sstr(saleDate)}};
    // QSaveFile writes beside and renames, syncing the file first: the mark
    // is either whole on the disk or not there.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(mark.dump())) < 0 || !file.commit()) {
        qWarning("till: the mark of the sale being completed was not written: %s", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

void TillLastSale::clear() {
    if (QFile::exists(path()) && !QFile::remove(path()))
        qWarning("till: the mark of the completed sale was not removed: %s", qPrintable(path()));
}

std::optional<TillLastSale::Mark> TillLastSale::pending() {
    QFile file(path());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const Json j = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Mark m;
    m.businessId = asInt(j.value("business_id", Json()));
    m.userId = asInt(j.value("user_id", Json()));
    m.newestBefore = asInt(j.value("newest_before", Json()));
    m.total = asDouble(j.value("total", Json()));
    m.saleDate = textOf(j.value("saleDate", Json()));
    return m;
}

std::optional<Json> TillLastSale::interrupted(Db& db, int64_t businessId) {
    const auto m = pending();
    if (!m || m->businessId != businessId) return std::nullopt;
    // The sale posted under the mark: stored after the newest one before it,
    // by the same cashier, for the same amount on the same date and time.
    // The amount and the date together tell it from a sale stored later.
    for (const Json& s : db.query("SELECT id, invoiceNumber, totalAmount, saleDate, sold_at FROM sales WHERE business_id=? AND "
                                  "id>? AND user_id=? ORDER BY id LIMIT 20",
                                  {businessId, m->newestBefore, m->userId})) {
        if (std::abs(asDouble(s["totalAmount"]) - m->total) > 0.005) continue;
        // The store keeps the date to the second, with a space for the "T".
        const auto seconds = [](QString date) { return date.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')); };
        if (!m->saleDate.isEmpty() && seconds(textOf(s["saleDate"])) != seconds(m->saleDate)) continue;
        return s;
    }
    return Json();
}

} // namespace tillora
