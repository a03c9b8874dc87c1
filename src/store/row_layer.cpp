/*
 * Converts rows between JSON and the SQLite tables. Writes go through ins and upd, which hand
 * their values to clean, where the table's own column list decides what is kept and how it is
 * converted. Reads through one, must, all and page pass each row to hydrate, which decodes JSON
 * text, flags and whole quantities. The column lists are read from the database on first use and
 * kept in colCache. Beside this, helpers build date filters and LIKE arguments for queries, and
 * uploads are written under the data folder.
 */
#include "store/offline_api.h"

#include "store/api_config.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <set>

namespace tillora {

namespace {

// Columns that clean stores as JSON text and hydrate parses back. A TEXT column missing here would
// still have its objects stored as JSON text, but reads would return that text undecoded.
const std::map<std::string, std::set<std::string>>& jsonColumns() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"businesses", {"meta"}},      {"products", {"meta", "images"}}, {"sales", {"meta", "sale_data"}},
        {"purchases", {"purchase_data"}}, {"users", {"visibility"}},     {"taxes", {"sub_tax"}},
        {"product_settings", {"modules"}},
    };
    return m;
}

// Integer columns that hydrate returns as booleans. They are listed by table because the same name
// differs elsewhere: status in box_sizes stays a number, and in sales it is text.
const std::map<std::string, std::set<std::string>>& flagColumns() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"sales", {"isPaid"}},
        {"purchases", {"isPaid"}},
        {"taxes", {"status"}},
        {"expense_categories", {"status"}},
        {"income_categories", {"status"}},
        {"currencies", {"status", "is_default"}},
    };
    return m;
}

bool inTable(const std::map<std::string, std::set<std::string>>& m, const std::string& table,
             const std::string& col) {
    auto it = m.find(table);
    return it != m.end() && it->second.count(col) > 0;
}

// Matched by column name alone, in whichever table the name occurs. expire_date is absent because
// clean cuts it to the day.
const std::set<std::string> kDateColumns = {"saleDate",   "purchaseDate", "paymentDate", "expenseDate",
                                            "incomeDate", "return_date",  "sold_at"};
const std::set<std::string> kQuantityColumns = {"quantities", "return_qty", "productStock"};

// A quote inside the name is doubled, as SQL identifiers require: a"b becomes "a""b".
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A text offered to a numeric column: true/false, empty and "null" have their
// meaning; a number is read (blanks around it allowed); anything else is kept
// as it came.
Json numericFromText(const std::string& raw) {
    if (raw == "true") return 1;
    if (raw == "false") return 0;
    if (raw.empty() || raw == "null") return nullptr;
    const QString t = QString::fromStdString(raw).trimmed();
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    // Whole numbers are read as integers first, since a double would round large ones. One too
    // long for 64 bits falls through to the double below.
    if (integer.match(t).hasMatch()) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok) return static_cast<int64_t>(n);
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Qt also reads "inf" and "nan" as doubles; the finite check leaves such text as it came.
    if (ok && std::isfinite(d)) return d;
    return raw;
}

// The page the address asks for: 1 when missing or no whole number. Held
// within what the page arithmetic can take (offset, "to", the next page's
// number), so a page number of any size gives an empty page, never an
// overflow; a number too long to read keeps its sign.
int64_t pageAsked(const Req& req) {
    // At this page the offset is still at least two pages short of the 64-bit maximum, which
    // leaves room for adding the row count.
    constexpr int64_t kLastReadablePage = std::numeric_limits<int64_t>::max() / OfflineApi::kPerPage - 1;
    const auto p = req.query.find("page");
    if (p == req.query.end()) return 1;
    const QString text = QString::fromStdString(p->second).trimmed();
    bool ok = false;
    qlonglong n = text.toLongLong(&ok);
    if (!ok) {
        static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
        if (!integer.match(text).hasMatch()) return 1;
        // page turns the negative extreme into page 1.
        n = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<int64_t>::min() : kLastReadablePage;
    }
    return std::min<int64_t>(n, kLastReadablePage);
}

} // namespace

// An entry is not refreshed here, so a column added after the first read stays unknown to clean
// while the entry lasts. An unknown table gives an empty list, which is cached too.
const Columns& OfflineApi::cols(const std::string& table) {
    if (auto it = colCache.find(table); it != colCache.end()) return it->second;
    Columns c;
    for (const Json& row : x().query("PRAGMA table_info(" + quoted(table) + ")")) {
        const std::string name = asText(row["name"]);
        const std::string type = asText(row["type"]);
        c.list.emplace_back(name, type);
        c.types[name] = type;
    }
    return colCache.emplace(table, std::move(c)).first->second;
}

Json OfflineApi::clean(const std::string& table, const Json& values) {
    Json out = Json::object();
    if (!values.is_object()) return out;
    const Columns& c = cols(table);
    for (const auto& [key, value] : values.items()) {
        // Unknown keys are dropped silently. The id is never taken from the values: SQLite assigns
        // it on insert, and upd receives it as an argument.
        if (key == "id" || !c.has(key)) continue;
        if (inTable(jsonColumns(), table, key)) {
            // A string is taken as JSON already encoded and stored unchanged; encoding it again
            // would make hydrate return a string instead of the object. Invalid UTF-8 is replaced
            // rather than making dump throw.
            out[key] = value.is_null() || value.is_string() ? value : Json(value.dump(-1, ' ', false, Json::error_handler_t::replace));
        } else if (kDateColumns.count(key)) {
            // A date that normDate cannot read is stored as NULL, not as the text received.
            auto d = normDate(value);
            out[key] = d ? Json(*d) : Json();
        } else if (key == "expire_date") {
            auto d = normDate(value);
            if (!d)
                out[key] = nullptr;
            else {
                // Only the day is kept: "2025-03-31 00:00:00" is stored as "2025-03-31".
                const QString t = qstr(*d);
                out[key] = t.size() >= 10 ? sstr(t.left(10)) : *d;
            }
        } else if (c.types.at(key) == "TEXT") {
            // An empty string stays empty in a TEXT column, whereas numericFromText turns it into
            // NULL for the other types.
            if (value.is_object() || value.is_array())
                out[key] = value.dump(-1, ' ', false, Json::error_handler_t::replace);
            else if (value.is_boolean())
                out[key] = value.get<bool>() ? "1" : "0";
            else if (value.is_string() && value.get<std::string>() == "null")
                out[key] = nullptr;
            else
                out[key] = value;
        } else {
            if (value.is_boolean())
                out[key] = value.get<bool>() ? 1 : 0;
            else if (value.is_string())
                out[key] = numericFromText(value.get<std::string>());
            else
                out[key] = value;
        }
    }
    return out;
}

// Columns are recognised by name under the given table, so a joined column in the row is treated
// as if it belonged to that table.
Json OfflineApi::hydrate(const std::string& table, Json row) {
    if (!row.is_object()) return row;
    for (auto& [key, value] : row.items()) {
        if (inTable(jsonColumns(), table, key) && value.is_string() && !value.get<std::string>().empty()) {
            // Parsing runs without exceptions; text that is not valid JSON is returned as stored.
            Json decoded = Json::parse(value.get<std::string>(), nullptr, false);
            if (!decoded.is_discarded()) value = std::move(decoded);
        } else if (inTable(flagColumns(), table, key) && value.is_number_integer()) {
            // Only 1 is true, any other integer is false, and NULL stays null.
            value = value.get<int64_t>() == 1;
        } else if (kQuantityColumns.count(key) && value.is_number_float()) {
            const double d = value.get<double>();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) value = static_cast<int64_t>(d);
        }
    }
    return row;
}

// The stamps are set after clean, so they replace any created_at or updated_at the caller passed.
// Returns the new row's id.
int64_t OfflineApi::ins(const std::string& table, const Json& values) {
    const Columns& c = cols(table);
    Json cleaned = clean(table, values);
    const std::string now = stamp();
    if (c.has("created_at")) cleaned["created_at"] = now;
    if (c.has("updated_at")) cleaned["updated_at"] = now;
    // SQL has no INSERT with an empty column list, so a row with nothing to set takes the table's
    // defaults.
    if (cleaned.empty()) {
        x().run("INSERT INTO " + quoted(table) + " DEFAULT VALUES");
        return x().lastInsertId();
    }
    std::string names, marks;
    Args args;
    args.reserve(cleaned.size());
    // Names, marks and arguments grow in one loop, so each mark lines up with its column.
    for (auto& [k, v] : cleaned.items()) {
        names += (names.empty() ? "" : ", ") + quoted(k);
        marks += marks.empty() ? "?" : ", ?";
        args.push_back(v);
    }
    x().run("INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")", args);
    return x().lastInsertId();
}

// Changes only the columns present in values. Unlike ins, it writes a created_at found among them
// as given.
void OfflineApi::upd(const std::string& table, int64_t id, const Json& values) {
    const Columns& c = cols(table);
    Json cleaned = clean(table, values);
    if (c.has("updated_at")) cleaned["updated_at"] = stamp();
    // Reached only when no key survived and the table has no updated_at; otherwise the stamp alone
    // is written.
    if (cleaned.empty()) return;
    std::string sets;
    Args args;
    for (auto& [k, v] : cleaned.items()) {
        sets += (sets.empty() ? "" : ", ") + quoted(k) + "=?";
        args.push_back(v);
    }
    // The id goes last because its mark follows those of the SET list.
    args.push_back(id);
    x().run("UPDATE " + quoted(table) + " SET " + sets + " WHERE id=?", args);
}

// select goes into the statement unquoted so that it can hold expressions; it must therefore be
// SQL written in code, never request text.
std::optional<Json> OfflineApi::one(const std::string& table, const Json& id, const std::string& select) {
    if (id.is_null()) return std::nullopt;
    auto row = x().queryOne("SELECT " + select + " FROM " + quoted(table) + " WHERE id=?", {id});
    if (!row) return std::nullopt;
    return hydrate(table, std::move(*row));
}

// A null id and a missing row both end in the 404, so callers can use the result unchecked.
Json OfflineApi::must(const std::string& table, const Json& id) {
    auto row = one(table, id);
    if (!row) throw ApiError(404, QStringLiteral("Record not found."));
    return std::move(*row);
}

// table only picks the conversion rules for hydrate; the query itself is entirely in sql.
std::vector<Json> OfflineApi::all(const std::string& table, const std::string& sql, const Args& args) {
    auto rows = x().query(sql, args);
    for (Json& r : rows) r = hydrate(table, std::move(r));
    return rows;
}

int64_t OfflineApi::count(const std::string& sql, const Args& args) { return asInt(x().scalar(sql, args)); }

double OfflineApi::sum(const std::string& sql, const Args& args) { return num(x().scalar(sql, args)); }

// from carries the tables and the WHERE clause. Its args are bound twice, to the count and to the
// select, so order and select must not contain marks of their own.
Json OfflineApi::page(const Req& req, const std::string& table, const std::string& from, const Args& args,
                      const std::string& order, const std::string& select,
                      const std::function<void(Json&)>& each) {
    const int64_t total = count("SELECT COUNT(*) FROM " + from, args);
    const int64_t asked = pageAsked(req);
    const int64_t current = asked < 1 ? 1 : asked;
    const int64_t offset = (current - 1) * kPerPage;
    auto rows = all(table,
                    "SELECT " + select + " FROM " + from + " ORDER BY " + order + " LIMIT " +
                        std::to_string(kPerPage) + " OFFSET " + std::to_string(offset),
                    args);
    // Runs after hydrate, so each sees decoded values and can add fields to the row.
    if (each)
        for (Json& r : rows) each(r);

    std::string path = APIConfig::url();
    for (const auto& seg : req.segments) path += "/" + seg;
    // Rounds up, with at least one page: at 10 rows a page, 41 rows give (41 + 9) / 10 = 5, and
    // none give 1.
    const int64_t lastPage = std::max<int64_t>(1, (total + kPerPage - 1) / kPerPage);
    // The size is read before rows is moved into env below.
    const bool empty = rows.empty();
    const auto n = static_cast<int64_t>(rows.size());

    Json env = Json::object();
    env["current_page"] = current;
    env["data"] = Json(std::move(rows));
    env["first_page_url"] = path + "?page=1";
    env["from"] = empty ? Json() : Json(offset + 1);
    env["last_page"] = lastPage;
    env["last_page_url"] = path + "?page=" + std::to_string(lastPage);
    env["links"] = Json::array();
    env["next_page_url"] = current < lastPage ? Json(path + "?page=" + std::to_string(current + 1)) : Json();
    env["path"] = path;
    env["per_page"] = kPerPage;
    // Past the last page this still points one page back, while next_page_url is null.
    env["prev_page_url"] = asked >= 2 ? Json(path + "?page=" + std::to_string(current - 1)) : Json();
    env["to"] = empty ? Json() : Json(offset + n);
    env["total"] = total;
    return env;
}

// Appends to where and args together, so args must already hold the values of every earlier mark.
// A missing or unreadable bound becomes the far default: from_date 2025-03-01 alone gives
// 2025-03-01 00:00:00 to 2999-12-31 23:59:59. The comparison is between texts, so the column must
// hold date and time in that form.
void OfflineApi::range(const Req& req, const std::string& column, std::string& where, Args& args) {
    const auto from = req.qv("from_date");
    const auto to = req.qv("to_date");
    if (!from && !to) return;
    where += " AND " + column + " BETWEEN ? AND ?";
    args.push_back(dayOnly(Json(from.value_or("2000-01-01"))).value_or("2000-01-01") + " 00:00:00");
    args.push_back(dayOnly(Json(to.value_or("2999-12-31"))).value_or("2999-12-31") + " 23:59:59");
}

// One copy for each of the n marks that search the same text; a negative n gives none.
Args OfflineApi::likeArgs(const std::string& text, int n) {
    return Args(static_cast<size_t>(std::max(0, n)), Json("%" + text + "%"));
}

// Returns the path relative to the data folder, not the full path on disk.
std::string OfflineApi::saveUpload(const Upload& upload) {
    // Only a short alphanumeric extension is kept: the name the client gave is
    // outside input and must not carry path parts or odd characters to disk.
    QString ext = QFileInfo(QString::fromStdString(upload.filename)).suffix().toLower();
    static const QRegularExpression shortExt(QStringLiteral("^[a-z0-9]{1,8}$"));
    ext = shortExt.match(ext).hasMatch() ? QStringLiteral(".") + ext : QString();

    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const QString name = QStringLiteral("uploads/%1-%2%3")
                             .arg(micros)
                             .arg(QRandomGenerator::global()->bounded(9999))
                             .arg(ext);
    QString dataDir = OfflineDb::dataDir();
    // An empty folder name means the database must be opened first; the folder is then asked for
    // again.
    if (dataDir.isEmpty()) {
        OfflineDb::open();
        dataDir = OfflineDb::dataDir();
    }
    // QFile creates no folders, so uploads must already exist here. A write shorter than the
    // upload counts as a failure too.
    QFile file(QDir(dataDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(upload.bytes) != upload.bytes.size())
        throw UserError(tlFill(TLT("The file could not be saved in \"%1\"."), {file.fileName()}));
    file.close();
    return sstr(name);
}

} // namespace tillora
