/*
 * Turns a stored sale into the rows of a receipt or an invoice. readSaleReceipt gathers the sale,
 * the business row, the note, the print settings and the eTIMS answer into one source;
 * layoutSaleReceipt then works from that source alone, without touching the store. The small
 * readers at the top give an empty text, a zero or an empty list for a missing member, so the
 * layout can leave out optional rows with plain checks. Row order is print order, and the painter
 * relies on the table rows following their header directly.
 */
#include "desk/printing/sale_receipt.h"

#include "desk/product/maker_contact.h"
#include "desk/selling/invoices.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QLocale>

namespace tillora {

namespace {

// A fixed locale, so quantities look alike whatever the computer's own language: 1234.5 prints as
// "1,234.5".
const QLocale& numberLocale() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Text of a member: strings as they are, numbers as written, none as "".
QString receiptText(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return qstr(it->get<std::string>());
    if (it->is_number() || it->is_boolean()) return qstr(it->dump());
    return {};
}

// A missing member counts as 0, so the sums in the layout need no checks of their own.
double numberOf(const Json& object, const char* key) {
    if (!object.is_object()) return 0;
    const auto it = object.find(key);
    return it == object.end() ? 0 : num(*it);
}

// Tries the stored forms in turn, cutting the text to the length of each: a text with seconds
// keeps 19 characters, so fractions or a zone after them are dropped. If none fits, the first 10
// characters are read as a day and shown from its start; failing that too, the stored text is
// printed unchanged.
QString saleTime(const QString& stored) {
    for (const StoredTime form : {StoredTime::seconds, StoredTime::isoSeconds, StoredTime::minutes}) {
        const qsizetype length = form == StoredTime::minutes ? 16 : 19;
        const QDateTime t = storedTimeOf(stored.left(length), form);
        if (t.isValid()) return shownDate(t, ShownDate::receiptTime);
    }
    const QDate day = storedDayOf(stored.left(10));
    return day.isValid() ? shownDate(day.startOfDay(), ShownDate::receiptTime) : stored;
}

ReceiptRow text(const QString& t, double scale, bool bold, bool centred) {
    ReceiptRow r;
    r.text = t;
    r.scale = scale;
    r.bold = bold;
    r.centred = centred;
    return r;
}

ReceiptRow pair(const QString& label, const QString& value, double scale = 1, bool bold = false) {
    ReceiptRow r;
    r.kind = ReceiptRow::Kind::pair;
    r.text = label;
    r.value = value;
    r.scale = scale;
    r.bold = bold;
    return r;
}

ReceiptRow space(double points) {
    ReceiptRow r;
    r.kind = ReceiptRow::Kind::space;
    r.space = points;
    return r;
}

ReceiptRow rule() {
    ReceiptRow r;
    r.kind = ReceiptRow::Kind::rule;
    return r;
}

// The painter reads the cells by position against five fixed column widths, so header and rows
// must both give medicine, batch, quantity, price and amount in that order.
ReceiptRow cells(ReceiptRow::Kind kind, QStringList values) {
    ReceiptRow r;
    r.kind = kind;
    r.cells = std::move(values);
    r.bold = kind == ReceiptRow::Kind::tableHeader;
    return r;
}

// Answers a reference, either into the object or to the static empty list. The object must outlive
// its use, so don't pass a temporary here.
const Json& listOf(const Json& object, const char* key) {
    static const Json empty = Json::array();
    if (!object.is_object()) return empty;
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

} // namespace

QString receiptQuantity(double quantity) {
    double v = roundTo(quantity, 2);
    // Turns a negative zero into a plain one: -0.001 rounds to -0, which would otherwise print
    // with a minus sign.
    if (v == 0) v = 0;
    QString s = numberLocale().toString(v, 'f', 2);
    // Two decimals are printed first and the spare zeros cut after: "2.50" becomes "2.5", and
    // "100.00" becomes "100." and then "100". The loop stops at the point, so the zeros of the
    // whole number stay.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QStringList ReceiptDoc::lines() const {
    QStringList out;
    for (const ReceiptRow& r : rows) {
        // Spaces add no line, so the result can be shorter than rows and its indexes don't match
        // theirs.
        switch (r.kind) {
        case ReceiptRow::Kind::text: out << r.text; break;
        case ReceiptRow::Kind::pair: out << r.text + QStringLiteral(" | ") + r.value; break;
        case ReceiptRow::Kind::tableHeader:
        case ReceiptRow::Kind::tableRow: out << r.cells.join(QStringLiteral(" | ")); break;
        case ReceiptRow::Kind::rule: out << QStringLiteral("----"); break;
        case ReceiptRow::Kind::space: break;
        }
    }
    return out;
}

ReceiptDoc layoutSaleReceipt(const SaleReceiptSource& source, const std::optional<QString>& size,
                             const QString& title, bool copy) {
    const Json& sale = source.sale;
    const Json& biz = source.business;
    ReceiptDoc doc;
    // A size given by the caller wins over the saved one. Storing the effective size means that
    // a4(), the base text size and the painter's page all follow the same choice.
    doc.size = PrintSettings::effectiveSize(size ? *size : source.settings.size);
    doc.base = PrintSettings::baseSize(doc.size);
    const QString invoice = receiptText(sale, "invoiceNumber");
    doc.docTitle = QStringLiteral("Receipt ") + invoice;
    doc.author = receiptText(biz, "companyName");
    auto& rows = doc.rows;

    // Summed before any row is made, because the totals need them. Two at 50 less 10 and one at 30
    // give a gross of 130 and line discounts of 10, so the subtotal prints 120, the sum of the
    // line amounts.
    double gross = 0, lineDiscounts = 0, paid = 0;
    for (const Json& line : listOf(sale, "details")) {
        gross += numberOf(line, "price") * numberOf(line, "quantities");
        lineDiscounts += numberOf(line, "discount");
    }
    const Json& payments = listOf(sale, "payment_types");
    // value() throws on anything but an object, hence the check; a payment of another shape adds
    // 0. The sum only decides whether the change row may appear.
    for (const Json& p : payments) paid += numberOf(p.is_object() ? p.value("pivot", Json()) : Json(), "amount");

    // Header
    rows.push_back(text(doc.author, doc.a4() ? 2 : 1.5, true, true));
    if (const QString a = receiptText(biz, "address"); !a.isEmpty()) rows.push_back(text(a, 1, false, true));
    if (const QString p = receiptText(biz, "phoneNumber"); !p.isEmpty())
        rows.push_back(text(QStringLiteral("Tel: ") + p, 1, false, true));
    if (const QString pin = receiptText(biz, "tax_no"); !pin.isEmpty())
        rows.push_back(text(QStringLiteral("KRA PIN: ") + pin, 1, true, true));
    if (const QString note = source.invoiceNote.trimmed(); !note.isEmpty()) rows.push_back(text(note, 0.9, false, true));
    rows.push_back(space(4));
    rows.push_back(text(title, 1.15, true, true));
    if (copy) rows.push_back(text(QStringLiteral("COPY"), 1.15, true, true));
    rows.push_back(rule());

    // Sale
    // The moment the sale was made, which a sale after the day's Z report
    // keeps beside the next day's date it counts on.
    const Json soldAt = saleMoment(sale);
    rows.push_back(pair(QStringLiteral("Receipt: ") + invoice,
                        saleTime(soldAt.is_string() ? qstr(soldAt.get<std::string>()) : QString())));
    // A sale without a customer has no party object and gets no customer row; the same holds for
    // the user below.
    const Json party = sale.is_object() ? sale.value("party", Json()) : Json();
    if (party.is_object()) rows.push_back(pair(QStringLiteral("Customer: ") + receiptText(party, "name"), receiptText(party, "phone")));
    const Json user = sale.is_object() ? sale.value("user", Json()) : Json();
    if (user.is_object()) rows.push_back(text(QStringLiteral("Served by: ") + receiptText(user, "name"), 1, false, false));
    rows.push_back(rule());

    // Lines
    if (doc.a4())
        rows.push_back(cells(ReceiptRow::Kind::tableHeader, {TLT("Medicine"), QStringLiteral("Batch / Expiry"),
                                                             TLT("Qty"), TLT("Price"),
                                                             TLT("Amount")}));
    for (const Json& line : listOf(sale, "details")) {
        const Json product = line.is_object() ? line.value("product", Json()) : Json();
        const QString name = receiptText(product, "productName");
        const double qty = numberOf(line, "quantities");
        const double price = numberOf(line, "price");
        const double discount = numberOf(line, "discount");
        // The amount is net of the line's discount: 3 at 20 less 5 gives 55. A roll spells the
        // discount out in the label, while on A4 only this amount reflects it.
        const QString amount = receiptMoney(price * qty - discount);
        if (doc.a4()) {
            QStringList batch;
            // Either part may be missing; joining only those present keeps a lone separator out of
            // the cell.
            for (const char* key : {"batch_no", "expire_date"})
                if (const QString t = receiptText(line, key); !t.isEmpty()) batch << t;
            rows.push_back(cells(ReceiptRow::Kind::tableRow, {name, batch.join(QStringLiteral(" · ")),
                                                              receiptQuantity(qty), receiptMoney(price), amount}));
        } else {
            rows.push_back(text(name, 1, true, false));
            QString label = QStringLiteral("  ") + receiptQuantity(qty) + QStringLiteral(" x ") + receiptMoney(price);
            if (discount > 0) label += QStringLiteral("  less ") + receiptMoney(discount);
            rows.push_back(pair(label, amount));
        }
    }
    rows.push_back(rule());

    // Totals
    rows.push_back(pair(QStringLiteral("Subtotal"), receiptMoney(gross - lineDiscounts)));
    if (const double d = numberOf(sale, "discountAmount"); d > 0)
        rows.push_back(pair(TLT("Discount"), QStringLiteral("-") + receiptMoney(d)));
    if (const double vat = numberOf(sale, "tax_amount"); vat > 0) rows.push_back(pair(QStringLiteral("VAT"), receiptMoney(vat)));
    // Taken from the stored sale rather than added up from the rows above, so the receipt shows
    // the total the sale was recorded with.
    rows.push_back(pair(QStringLiteral("TOTAL (KSh)"), receiptMoney(numberOf(sale, "totalAmount")), 1.3, true));
    for (const Json& p : payments)
        rows.push_back(pair(QStringLiteral("  ") + receiptText(p, "name"),
                            receiptMoney(numberOf(p.is_object() ? p.value("pivot", Json()) : Json(), "amount"))));
    // Change needs a recorded payment as well: a sale with no amount paid shows none, even if it
    // carries a change figure.
    if (const double change = numberOf(sale, "change_amount"); paid > 0 && change > 0)
        rows.push_back(pair(TLT("Change"), receiptMoney(change)));
    if (const double due = numberOf(sale, "dueAmount"); due > 0)
        rows.push_back(pair(QStringLiteral("Balance on account"), receiptMoney(due), 1, true));
    const Json meta = sale.is_object() ? sale.value("meta", Json()) : Json();
    if (const QString notes = receiptText(meta, "notes"); !notes.trimmed().isEmpty()) rows.push_back(text(notes, 0.9, false, false));
    rows.push_back(rule());

    // Footer
    if (source.etims) {
        // Each part prints only when KRA's answer has it. The SCU id shares the receipt number's
        // row, so without a number it is not shown.
        const Json& e = *source.etims;
        rows.push_back(text(QStringLiteral("KRA eTIMS"), 0.95, true, true));
        if (const QString no = receiptText(e, "receipt_no"); !no.isEmpty())
            rows.push_back(text(QStringLiteral("Receipt no: ") + no + QStringLiteral("  SCU: ") + receiptText(e, "sdc_id"), 0.8,
                                false, true));
        if (const QString d = receiptText(e, "internal_data"); !d.isEmpty())
            rows.push_back(text(QStringLiteral("Internal data: ") + d, 0.75, false, true));
        if (const QString s = receiptText(e, "signature"); !s.isEmpty())
            rows.push_back(text(QStringLiteral("Signature: ") + s, 0.75, false, true));
        rows.push_back(space(3));
    }
    // A footer that is empty or only blanks leaves no row, which is how an owner's cleared footer
    // disappears from the print.
    if (const QString footer = source.settings.footer.trimmed(); !footer.isEmpty()) rows.push_back(text(footer, 1, true, true));
    rows.push_back(text(QStringLiteral("Goods once sold are not returnable except as allowed by law."), 0.8, false, true));
    rows.push_back(space(3));
    if (source.settings.showLogoText)
        rows.push_back(text(QStringLiteral("Tillora Desktop POS · Powered by %1 · %2")
                                .arg(QLatin1String(kMakerName), QLatin1String(kMakerWebAddress)),
                            0.75, false, true));
    return doc;
}

SaleReceiptSource readSaleReceipt(int64_t saleId) {
    const TlSession s = signedIn();
    SaleReceiptSource source;
    // Settings, business row and note are all looked up by the session's business id, so they
    // belong to the business signed in now.
    source.settings = PrintSettings::load(*s.db, s.businessId);
    const Json answer = Api::get(QStringLiteral("sales/%1").arg(saleId));
    // Without a data object the sale stays an empty object, which the readers above accept.
    if (answer.is_object() && answer.contains("data") && answer["data"].is_object()) source.sale = answer["data"];
    if (const auto biz = s.db->queryOne("SELECT * FROM businesses WHERE id = ?", {s.businessId})) source.business = *biz;
    const Json stored = s.db->scalar("SELECT v FROM app_kv WHERE k = ?", {"biz_settings_" + std::to_string(s.businessId)});
    if (stored.is_string()) {
        // Malformed text becomes a discarded value instead of an exception; receiptText sees no
        // object in it and the note stays empty.
        const Json settings = Json::parse(stored.get<std::string>(), nullptr, false);
        source.invoiceNote = receiptText(settings, "invoice_note");
    }
    // Only an answer KRA signed is printed; the queue row before that is not.
    if (auto info = DeskInvoices::current().receiptInfo(saleId)) {
        // A missing or empty status passes just like "Sent". With any other status etims stays
        // unset, and the layout prints no eTIMS block.
        const QString status = receiptText(*info, "status");
        if (status.isEmpty() || status == QLatin1String("Sent")) source.etims = std::move(info);
    }
    return source;
}

} // namespace tillora
