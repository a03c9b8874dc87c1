/*
 * Turns one sale, as the store's route answers it, into the JSON request for KRA. Small helpers
 * settle the tax letter, invoice number, payment code and sale time, each with a fallback for
 * missing data. The builder then walks the sale's lines once, writing an item for each and adding
 * its amounts to running totals by tax letter, and fills the header from those totals. Database
 * values such as tax rates and the business row are handed in by the caller.
 */
#include "admin/etims_sale.h"

#include "admin/etims_config.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/helpers.h"

#include <array>

namespace tillora {

namespace {

// Gives null for a missing member and for a parent that is not an object, so lookups can be
// nested, as with a line's product and its name, without a check at each level.
Json field(const Json& object, const char* key) {
    if (!object.is_object()) return Json();
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}

double two(double v) { return roundTo(v, 2); }

// Gives an invalid time for anything that cannot be read, which etimsSaleTime takes as the sign to
// try its next source.
QDateTime readTime(const Json& value) {
    const std::optional<std::string> text = normDate(value);
    if (!text) return QDateTime();
    const QDateTime t = storedTimeOf(qstr(*text));
    return t.isValid() ? t : QDateTime();
}

} // namespace

// The narrow bands allow for rates stored as inexact decimals: 15.95 still counts as 16. Every
// rate outside both bands, zero included, gets A.
QString etimsTaxType(double rate) {
    if (rate >= 15.9 && rate <= 16.1) return QStringLiteral("B");
    if (rate >= 7.9 && rate <= 8.1) return QStringLiteral("E");
    return QStringLiteral("A");
}

// Joins all the digits of the invoice text, so "INV-2024-0007" gives 20240007. With no digits, or
// more than 64 bits can hold, the conversion fails and the sale's id is used.
int64_t etimsInvoiceNumber(const QString& invoice, int64_t saleId) {
    QString digits;
    for (const QChar c : invoice)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    return ok ? n : saleId;
}

// Only the first payment type is looked at, and a match on its name wins over an open balance. The
// amount due decides only when that name matches neither word or there is no payment type.
QString etimsPaymentCode(const Json& sale) {
    const Json types = field(sale, "payment_types");
    if (types.is_array() && !types.empty()) {
        const QString name = textOf(field(types.front(), "name")).toLower();
        if (name.contains(QLatin1String("pesa"))) return QStringLiteral("05");
        if (name.contains(QLatin1String("card"))) return QStringLiteral("06");
    }
    return num(field(sale, "dueAmount")) > 0 ? QStringLiteral("02") : QStringLiteral("01");
}

// The first source that can be read wins: the sale's moment, then its date, then its creation
// time. The fallback is returned unchecked, so the result is valid only if one of the four is.
QDateTime etimsSaleTime(const Json& sale, const QDateTime& fallback) {
    QDateTime t = readTime(saleMoment(sale));
    if (!t.isValid()) t = readTime(field(sale, "saleDate"));
    if (!t.isValid()) t = readTime(field(sale, "created_at"));
    return t.isValid() ? t : fallback;
}

Json buildEtimsSale(const Json& sale, const EtimsConfig& config, const Json& business, const QString& userName,
                    const std::map<int64_t, double>& rates, const QDateTime& fallbackTime) {
    const QDateTime when = etimsSaleTime(sale, fallbackTime);
    const std::string stampText = sstr(when.toString(QStringLiteral("yyyyMMddHHmmss")));
    const std::string dayText = sstr(when.toString(QStringLiteral("yyyyMMdd")));
    const int64_t saleId = asInt(field(sale, "id"));
    const Json invoiceValue = field(sale, "invoiceNumber");
    const std::string invoice = asText(invoiceValue);
    const int64_t number = etimsInvoiceNumber(qstr(invoice), saleId);

    // Running totals by tax type A to E, unrounded.
    std::array<double, 5> net{};
    // Indexed by letter, 0 for A to 4 for E. Since etimsTaxType gives only A, B or E, slots 2 and
    // 3 stay zero.
    std::array<double, 5> tax{};
    const std::string classCode = sstr(config.itemClass());
    Json items = Json::array();
    const Json details = field(sale, "details");
    if (details.is_array()) {
        for (const Json& line : details) {
            const int64_t productId = asInt(field(line, "product_id"));
            const auto found = rates.find(productId);
            // A product without an entry in the rates counts as untaxed and so falls under A.
            const double r = found == rates.end() ? 0.0 : found->second;
            const QString type = etimsTaxType(r);
            const double q = num(field(line, "quantities"));
            const double p = num(field(line, "price"));
            const double d = num(field(line, "discount"));
            const double gross = q * p;
            const double lineNet = gross - d;
            // Prices include the tax, so it is taken out of the amount rather than added on top.
            // Two units at 580 with no discount make 1160, and at 16 the tax is 1160 * 16 / 116 =
            // 160. The discount is an amount for the whole line, not per unit.
            const double lineTax = r > 0 ? lineNet * r / (r + 100) : 0.0;
            // The letter is the index, so a tax type beyond E would write past the arrays unless
            // they grow with it.
            const int slot = type.at(0).unicode() - 'A';
            net[slot] += lineNet;
            tax[slot] += lineTax;

            QString code = QString::number(productId);
            // Pads short ids only: product 42 becomes "KE2NTU0000042", while an id of eight digits
            // is kept whole.
            if (code.size() < 7) code = code.rightJustified(7, QLatin1Char('0'));
            const Json nameValue = field(field(line, "product"), "productName");
            Json item;
            // The size is read before this item is added, so numbering starts at 1.
            item["itemSeq"] = static_cast<int64_t>(items.size() + 1);
            item["itemCd"] = "KE2NTU" + sstr(code);
            item["itemClsCd"] = classCode;
            item["itemNm"] = nameValue.is_null() ? std::string("Item") : asText(nameValue);
            item["bcd"] = nullptr;
            item["pkgUnitCd"] = "NT";
            item["pkg"] = 1;
            item["qtyUnitCd"] = "U";
            item["qty"] = q;
            item["prc"] = p;
            item["splyAmt"] = two(gross);
            // The test keeps a line with zero quantity or price from dividing by zero. A discount
            // of 116 on 1160 gives 10.
            item["dcRt"] = gross > 0 ? two(d / gross * 100) : 0.0;
            item["dcAmt"] = two(d);
            item["isrccCd"] = nullptr;
            item["isrccNm"] = nullptr;
            item["isrcRt"] = nullptr;
            item["isrcAmt"] = nullptr;
            item["taxTyCd"] = sstr(type);
            item["taxblAmt"] = two(lineNet);
            item["taxAmt"] = two(lineTax);
            item["totAmt"] = two(lineNet);
            items.push_back(std::move(item));
        }
    }

    const Json party = field(sale, "party");
    const bool hasParty = party.is_object();
    const Json partyName = field(party, "name");
    const std::string user = sstr(userName);
    double totalNet = 0;
    double totalTax = 0;
    // Sums the unrounded amounts, which are rounded once when written. Three lines with a tax of
    // 0.0138 each show 0.01 apiece but total 0.04, so the header can differ from the sum of the
    // printed lines.
    for (int i = 0; i < 5; ++i) {
        totalNet += net[i];
        totalTax += tax[i];
    }

    Json out;
    out["tin"] = sstr(config.tin());
    out["bhfId"] = sstr(config.branch());
    out["trdInvcNo"] = invoice;
    out["invcNo"] = number;
    out["orgInvcNo"] = 0;
    out["custTin"] = nullptr;
    out["custNm"] = hasParty && !partyName.is_null() ? Json(asText(partyName)) : Json();
    out["salesTyCd"] = "N";
    out["rcptTyCd"] = "S";
    out["pmtTyCd"] = sstr(etimsPaymentCode(sale));
    out["salesSttsCd"] = "02";
    out["cfmDt"] = stampText;
    out["salesDt"] = dayText;
    out["stockRlsDt"] = stampText;
    out["cnclReqDt"] = nullptr;
    out["cnclDt"] = nullptr;
    out["rfdDt"] = nullptr;
    out["rfdRsnCd"] = nullptr;
    // Has to be read before the items are moved into the request at the end.
    out["totItemCnt"] = static_cast<int64_t>(items.size());
    static const char* const letters[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) out[std::string("taxblAmt") + letters[i]] = two(net[i]);
    out["taxRtA"] = 0;
    out["taxRtB"] = 16;
    out["taxRtC"] = 0;
    out["taxRtD"] = 0;
    out["taxRtE"] = 8;
    for (int i = 0; i < 5; ++i) out[std::string("taxAmt") + letters[i]] = two(tax[i]);
    out["totTaxblAmt"] = two(totalNet);
    out["totTaxAmt"] = two(totalTax);
    out["totAmt"] = two(totalNet);
    out["prchrAcptcYn"] = "N";
    out["remark"] = nullptr;
    out["regrId"] = user;
    out["regrNm"] = user;
    out["modrId"] = user;
    out["modrNm"] = user;
    Json receipt;
    receipt["custTin"] = nullptr;
    const Json phone = field(party, "phone");
    receipt["custMblNo"] = hasParty && !phone.is_null() ? Json(asText(phone)) : Json();
    // The same number as invcNo above, so the receipt and the invoice agree.
    receipt["rptNo"] = number;
    receipt["trdeNm"] = field(business, "companyName");
    receipt["adrs"] = field(business, "address");
    receipt["topMsg"] = field(business, "companyName");
    receipt["btmMsg"] = "Thank you";
    receipt["prchrAcptcYn"] = "N";
    out["receipt"] = std::move(receipt);
    out["itemList"] = std::move(items);
    return out;
}

} // namespace tillora
