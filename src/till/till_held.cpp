/*
 * Turns an open cart into a JSON entry and back, and keeps the entries of a business as one list
 * in a single app_kv row. HeldSale::of writes an entry and HeldSale::cart reads it strictly, while
 * title and subtitle fall back on bad values so that a damaged entry can still be listed. hold and
 * take read the list, change it and write it back whole inside one write, so they rely on held()
 * to throw on text it cannot parse.
 */
#include "till/till_held.h"
#include "desk/kit/swahili.h"

#include "desk/formats.h"
#include "store/db_writer.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

// The text of a plain value; "" for null, an object or a list.
QString scalarText(const Json& value) {
    if (value.is_null() || value.is_object() || value.is_array()) return QString();
    return textOf(value);
}

// A number, or numeric text; else 0.
double numberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double v = qstr(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0;
    }
    return 0;
}


} // namespace

Json HeldSale::of(const TillSale& sale, const QString& by, const QDateTime& at, double redeemed) {
    // Works on a copy, because the bill discount is lowered for storage while the open sale must
    // keep its own.
    TillSale held = sale;
    // A typed discount of 150 with 50 redeemed is held as 100, and the total stored below rises to
    // match. A percentage or an unreadable discount is kept as typed.
    if (redeemed > 0 && !held.billPercent)
        if (const std::optional<double> typed = tillNumber(held.billDiscText))
            held.billDiscText = fmt(std::max(0.0, *typed - redeemed));
    Json lines = Json::array();
    for (const TillLine& l : held.lines) {
        Json line = l.toJson();
        // toJson leaves out these two fields. Without them a recalled line could not tell a typed
        // discount from a promotion's, nor match promotions by category.
        line["discEdited"] = l.discEdited;
        line["categoryId"] = l.categoryId ? Json(*l.categoryId) : Json();
        lines.push_back(line);
    }
    const Json id = held.customer ? jsonMember(*held.customer, "id") : Json();
    const QString name = held.customer ? scalarText(jsonMember(*held.customer, "name")) : QString();
    Json entry = Json::object();
    entry["at"] = sstr(storedTime(at, StoredTime::iso));
    entry["by"] = sstr(by);
    entry["customer"] = id.is_null() ? Json() : Json(asInt(id));
    entry["label"] = sstr(name.isEmpty() ? TLT("Walk-in") : name);
    entry["level"] = sstr(held.level);
    entry["billDisc"] = sstr(held.billDiscText);
    entry["billPercent"] = held.billPercent;
    entry["total"] = held.total();
    entry["lines"] = lines;
    return entry;
}

QString HeldSale::title(const Json& entry, double total) {
    QString label = scalarText(jsonMember(entry, "label"));
    if (label.isEmpty()) label = TLT("Walk-in");
    return label + QStringLiteral(" · ") + kes(total);
}

QString HeldSale::subtitle(const Json& entry) {
    const Json lines = jsonMember(entry, "lines");
    const size_t n = lines.is_array() ? lines.size() : 0;
    const QString at = scalarText(jsonMember(entry, "at"));
    // Tries the time with milliseconds first, then without; text that fits neither form is shown
    // as it was stored.
    QDateTime when = QDateTime::fromString(at, Qt::ISODateWithMs);
    if (!when.isValid()) when = QDateTime::fromString(at, Qt::ISODate);
    const QString time = when.isValid() ? shownDate(when) : at;
    return QStringLiteral("%1 · %2 · %3")
        .arg(tlCount(nullptr, static_cast<qint64>(n), QStringLiteral("item"), QStringLiteral("items")), time,
             scalarText(jsonMember(entry, "by")));
}

// An empty list of lines is accepted and gives an empty cart; a single line without an integer
// productId refuses the whole entry.
HeldCart HeldSale::cart(const Json& entry) {
    const Json stored = jsonMember(entry, "lines");
    if (!entry.is_object() || !stored.is_array())
        throw UserError(TLT("This held sale cannot be brought back: its items cannot be read. It stays held."));
    HeldCart out;
    out.lines.reserve(stored.size());
    for (const Json& l : stored) {
        std::optional<TillLine> line = l.is_object() ? TillLine::fromJson(l) : std::nullopt;
        if (!line)
            throw UserError(
                TLT("This held sale cannot be brought back: an item in it cannot be read. It stays held."));
        // A typed discount stays as typed: no promotion takes its place.
        line->discEdited = jsonMember(l, "discEdited") == Json(true);
        const Json category = jsonMember(l, "categoryId");
        if (category.is_number_integer()) line->categoryId = category.get<int64_t>();
        out.lines.push_back(std::move(*line));
    }
    const Json disc = jsonMember(entry, "billDisc");
    // Text is taken over unchanged, so a discount that was unreadable when held is still reported
    // as unreadable after the recall.
    if (disc.is_string()) out.billDiscText = qstr(disc.get<std::string>());
    else if (disc.is_number()) out.billDiscText = fmt(disc.get<double>());
    out.billPercent = jsonMember(entry, "billPercent") == Json(true);
    const QString level = scalarText(jsonMember(entry, "level"));
    if (!level.isEmpty()) out.level = level;
    return out;
}

std::optional<int64_t> HeldSale::customer(const Json& entry) {
    const Json id = jsonMember(entry, "customer");
    if (id.is_number_integer()) return id.get<int64_t>();
    // A fraction is cut off, so 12.0 gives customer 12; an id stored as text gives none.
    if (id.is_number()) return static_cast<int64_t>(id.get<double>());
    return std::nullopt;
}

// Builds a temporary sale with no customer or payments, since neither enters total(). The lines
// keep their stored prices; what can move the figure is a promotion that has started, ended or
// changed since the cart was held.
double HeldSale::charge(const Json& entry, const std::vector<Promo>& promos, const QString& day) {
    TillSale sale;
    try {
        HeldCart held = cart(entry);
        sale.lines = std::move(held.lines);
        sale.billDiscText = held.billDiscText;
        sale.billPercent = held.billPercent;
    } catch (const UserError&) {
        return numberOf(jsonMember(entry, "total"));
    }
    sale.promos = promos;
    sale.applyPromos(day);
    return sale.total();
}

QString TillHeld::heldKey(int64_t businessId) { return QStringLiteral("desk_held_") + QString::number(businessId); }

std::vector<Json> TillHeld::held(Db& db, int64_t businessId) {
    const std::optional<Json> row =
        db.queryOne("SELECT v FROM app_kv WHERE k = ?", {sstr(heldKey(businessId))});
    if (!row) return {};
    const Json value = jsonMember(*row, "v");
    if (value.is_null()) return {};
    const std::string text = asText(value);
    const Json list = Json::parse(text, nullptr, false);
    // Throwing here protects the row: hold and take write the whole list back, so an empty list in
    // place of unreadable text would erase the carts still in it.
    if (list.is_discarded())
        throw UserError(TLT("The held sales could not be read, so they were left as they are. The stored text is not JSON."));
    if (!list.is_array())
        throw UserError(
            TLT("The held sales could not be read, so they were left as they are. The stored value is not a list."));
    return std::vector<Json>(list.begin(), list.end());
}

void TillHeld::saveHeld(Db& db, int64_t businessId, const std::vector<Json>& list) {
    Json array = Json::array();
    for (const Json& e : list) array.push_back(e);
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw and the cart could not be held.
    const std::string text = array.dump(-1, ' ', false, Json::error_handler_t::replace);
    DbWriter::write(db.path(), [&](Db& w) {
        w.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {sstr(heldKey(businessId)), text});
    });
}

void TillHeld::hold(Db& db, int64_t businessId, const Json& entry) {
    DbWriter::write(db.path(), [&](Db& w) {
        // Read through the writer's own connection, so the list that is extended is the one this
        // transaction sees.
        std::vector<Json> list = held(w, businessId);
        list.push_back(entry);
        saveHeld(w, businessId, list);
    });
}

TillHeld::Recalled TillHeld::take(Db& db, int64_t businessId, size_t index, const Json& expected,
                                  const std::optional<Json>& current) {
    std::optional<Recalled> out;
    DbWriter::write(db.path(), [&](Db& w) {
        std::vector<Json> list = held(w, businessId);
        // The index alone is not enough: after another till takes an entry, the same position can
        // hold a different cart. Comparing the whole entry catches that.
        if (index >= list.size() || list[index] != expected)
            throw UserError(TLT("The held sales changed meanwhile. Open Recall again."));
        out.emplace(Recalled{list[index], HeldSale::cart(list[index])});
        // Appending at the end leaves index valid for the erase. Taking 0 from A, B with C open
        // gives A, B, C and then B, C.
        if (current) list.push_back(*current);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        saveHeld(w, businessId, list);
    });
    return std::move(*out);
}

} // namespace tillora
