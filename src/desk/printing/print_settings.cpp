/*
 * Keeps a business's receipt settings as one JSON text in app_kv and turns the chosen paper size
 * into a page and a text size. load and save meet on the row named by key, so they must agree on
 * the member names. load reads through the connection it is given, while save hands its write to
 * DbWriter under that database's path. baseSize and format both go through effectiveSize, so an
 * unknown size gets the 80 mm text and page together.
 */
#include "desk/printing/print_settings.h"

#include "store/db_writer.h"
#include "store/db.h"
#include "store/json.h"

#include <QPageSize>
#include <QSizeF>

namespace tillora {

namespace {

std::optional<QString> optionalText(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return std::nullopt;
}

Json optionalJson(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }

} // namespace

std::string PrintSettings::key(int64_t businessId) { return "desk_print_" + std::to_string(businessId); }

PrintSettings PrintSettings::load(Db& db, int64_t businessId) {
    PrintSettings s;
    const auto row = db.queryOne("SELECT v FROM app_kv WHERE k = ?", {key(businessId)});
    if (!row) return s;
    const Json& v = (*row)["v"];
    // The false turns parse exceptions off: malformed text becomes a discarded value, which is no
    // object, so the check below returns the defaults.
    const Json stored = v.is_string() ? Json::parse(v.get<std::string>(), nullptr, false) : Json();
    if (!stored.is_object()) return s;
    // A row exists: a missing footer means the owner cleared it.
    s.footer.clear();
    if (const auto it = stored.find("size"); it != stored.end()) {
        if (it->is_string()) s.size = QString::fromStdString(it->get<std::string>());
        else if (it->is_number_integer()) s.size = QString::number(it->get<int64_t>());
    }
    // Only a JSON true turns this on; 1 or "true" leaves it off. showLogoText below works the
    // other way round: only a JSON false hides the line.
    s.autoPrint = stored.value("auto", Json()) == Json(true);
    s.printerUrl = optionalText(stored.value("printerUrl", Json()));
    s.printerName = optionalText(stored.value("printerName", Json()));
    if (const auto it = stored.find("footer"); it != stored.end() && it->is_string())
        s.footer = QString::fromStdString(it->get<std::string>());
    s.showLogoText = stored.value("showLogoText", Json()) != Json(false);
    return s;
}

void PrintSettings::save(Db& db, int64_t businessId) const {
    Json v = Json::object();
    v["size"] = size.toStdString();
    v["auto"] = autoPrint;
    v["printerUrl"] = optionalJson(printerUrl);
    v["printerName"] = optionalJson(printerName);
    v["footer"] = footer.toStdString();
    v["showLogoText"] = showLogoText;
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default
    // handler would throw and lose the save.
    const std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    DbWriter::write(db.path(),
                    [&](Db& w) { w.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {key(businessId), text}); });
}

QString PrintSettings::effectiveSize(const QString& size) {
    if (size == QLatin1String("58") || size == QLatin1String("A4")) return size;
    return QStringLiteral("80");
}

double PrintSettings::baseSize(const QString& size) {
    const QString s = effectiveSize(size);
    if (s == QLatin1String("A4")) return 9.5;
    if (s == QLatin1String("58")) return 6.6;
    return 7.6;
}

QPageLayout PrintSettings::format() const {
    const QString s = effectiveSize(size);
    if (s == QLatin1String("A4"))
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    const double widthMm = s == QLatin1String("58") ? 58 : 80;
    // In points, unlike the width: 7.09 pt is about 2.5 mm and 11.34 pt about 4 mm. The 100 mm
    // height below is provisional, as paintReceipt sets a roll's length from its content.
    const double margin = s == QLatin1String("58") ? 7.09 : 11.34;
    const QPageSize page(QSizeF(widthMm, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(page, QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

} // namespace tillora
