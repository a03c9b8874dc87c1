/*
 * Drives the till's search box and turns a chosen medicine into a cart line. Typing waits for a
 * pause and is then searched on a worker; Enter tries the code index at once, then the list
 * already shown, then a worker of its own. Each kind of worker read has a run counter, and an
 * answer whose run is no longer current is dropped, so a slow read can't overwrite a newer one.
 * Whichever way a medicine is picked, it goes through add, which changes the sale, lets syncCash
 * bring promotions and the cash row up to date, and then signals the change.
 */
#include "till/till_search.h"

#include "desk/formats.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/stock_queries.h"
#include "store/translatable.h"
#include "till/till_guard.h"

#include <QRegularExpression>

namespace tillora {

namespace {

// One check for the whole program, created empty at first use. It is returned by reference so that
// setInteractionCheck can replace it.
InteractionCheck& interactionCheck() {
    static InteractionCheck check;
    return check;
}

// A row as the till keeps it: with its generic name.
Json withGeneric(Json row) {
    row["generic"] = genericOf(row.value("meta", Json())).toStdString();
    return row;
}

// The batch's expiry when it lies at most 90 whole days ahead.
std::optional<QString> nearExpiryOf(const Json& batch) {
    // The first 10 characters are the day, so a stored time after it does no harm; the text is
    // returned whole.
    const QString text = textOf(batch, "expire_date");
    const QDate date = storedDayOf(text.left(10));
    if (!date.isValid()) return std::nullopt;
    const qint64 seconds = Clock::now().secsTo(QDateTime(date, QTime(0, 0)));
    // The division drops the part day: 90 days and 23 hours still count as 90, and 91 full days do
    // not. A day already past gives a negative number and counts as near.
    if (seconds / 86400 <= 90) return text;
    return std::nullopt;
}

} // namespace

std::vector<Json> withGenerics(std::vector<Json> rows) {
    for (Json& r : rows) r = withGeneric(std::move(r));
    return rows;
}

// An empty check turns the cart alerts off.
void setInteractionCheck(InteractionCheck check) { interactionCheck() = std::move(check); }

const InteractionCheck& installedInteractionCheck() { return interactionCheck(); }

TillSearch::TillSearch(TillSale& s, TillAsk& a, QObject* parent) : QObject(parent), sale(s), ask(a) {
    // Each keystroke restarts the timer, so only the last text of a burst is searched; `pending`
    // is read when the pause ends, not when it starts.
    debounce.setSingleShot(true);
    debounce.setInterval(kPauseMs);
    connect(&debounce, &QTimer::timeout, this, [this] { searchOnWorker(pending); });
}

// Asked afresh at every use, so a till left open past midnight counts stock for the new day.
QString TillSearch::day() const { return sqlDay(Clock::now()); }

void TillSearch::onSearchChanged(const QString& text) {
    boxText = text;
    // An Enter whose search is still on its way is for the text before.
    submitRuns.start();
    // Cleared here because the dropped answer returns before it would clear the flag itself.
    submitting = false;
    debounce.stop();
    pending = text;
    debounce.start();
}

void TillSearch::runSearch(const QString& query) { search(query); }

void TillSearch::searchNow(const QString& text) {
    boxText = text;
    // The pause is over too, or the text typed before would be searched after this one.
    debounce.stop();
    searchOnWorker(text);
}

void TillSearch::searchOnWorker(const QString& query) {
    const QString q = query.trimmed();
    auto read = searchRead(q);
    if (!read) return;
    const int run = runs.start();
    searching = true;
    deskOnWorker<std::vector<Json>>(
        this, std::move(read),
        [this, run, q](std::vector<Json> rows) {
            // Returns without touching `searching`: the flag now belongs to the newer run.
            if (!runs.current(run)) return;
            searching = false;
            // The run number alone is not enough. With "para" on its way and "parac" just typed,
            // no new run starts until the pause ends, so only the text shows that these rows are
            // late.
            if (!ask.shown() || boxText.trimmed() != q) return; // a later change has its own search
            results = std::move(rows);
            // Kept trimmed, so onSearchSubmit can tell whether the list belongs to the text
            // entered.
            answered = q;
            emit changed();
        },
        [this, run](const QString& reason) {
            if (!runs.current(run)) return;
            searching = false;
            if (ask.shown()) ask.toast(reason, true);
        });
}

// Reads on the calling thread, which waits for it. The rows are returned even when the box has
// moved on; only the shown list is then left alone.
std::vector<Json> TillSearch::search(const QString& query) {
    // A search read here answers for the box: one still on its way is dropped.
    runs.start();
    searching = false;
    const QString q = query.trimmed();
    const TlSession s = signedIn();
    auto rows = withGenerics(tillSearch(*s.db, s.businessId, q.toStdString(), day().toStdString()));
    if (!ask.shown() || boxText.trimmed() != q) return rows; // a later change has its own search
    results = rows;
    answered = q;
    emit changed();
    return rows;
}

void TillSearch::onSearchSubmit(const QString& text) {
    const QString q = text.trimmed();
    if (q.isEmpty()) return;
    const TlSession s = signedIn();
    // A scanned code is one look-up on the code index, here, so a scanner's
    // code and Enter add the medicine at once.
    if (std::optional<Json> row = tillCodeMatch(*s.db, s.businessId, q.toStdString(), day().toStdString())) {
        // An earlier Enter still being read must not add its medicine after this one.
        submitRuns.start();
        submitting = false;
        addSubmitted(withGeneric(std::move(*row)));
        return;
    }
    // A name: the answer the list shows for it when it has one, else the
    // search read on a worker.
    if (!pausePending() && answered == q && boxText.trimmed() == q) {
        if (const auto row = bestOf(results)) addSubmitted(*row);
        return;
    }
    submitOnWorker(q);
}

std::function<std::vector<Json>()> TillSearch::searchRead(const QString& q) const {
    const TlSession s = signedIn();
    // Values only: the read runs on a worker with a connection of its own.
    return [path = s.db->path(), business = s.businessId, typed = q.toStdString(), today = day().toStdString()] {
        const auto db = deskReadOnly(path);
        return withGenerics(tillSearch(*db, business, typed, today));
    };
}

void TillSearch::submitOnWorker(const QString& q) {
    auto read = searchRead(q);
    if (!read) return;
    // Counted apart from the list's searches, so a list search started meanwhile does not cancel
    // the Enter.
    const int run = submitRuns.start();
    submitting = true;
    deskOnWorker<std::vector<Json>>(
        this, std::move(read),
        [this, run, q](std::vector<Json> rows) {
            // Typing after the Enter drops it.
            if (!submitRuns.current(run)) return;
            submitting = false;
            if (!ask.shown()) return;
            if (boxText.trimmed() == q) {
                // These rows serve the list too, so a list search still on its way is dropped.
                runs.start();
                searching = false;
                // Copied, not moved: bestOf still needs the rows below.
                results = rows;
                answered = q;
                emit changed();
            }
            // Answered from the event loop: nothing raised here may leave it.
            try {
                if (const auto row = bestOf(rows)) addSubmitted(*row);
            } catch (const std::exception& e) {
                qWarning("till: the medicine was not added: %s", e.what());
                ask.toast(deskFailureText(e), true);
            }
        },
        [this, run](const QString& reason) {
            if (!submitRuns.current(run)) return;
            submitting = false;
            if (ask.shown()) ask.toast(reason, true);
        });
}

std::optional<Json> TillSearch::bestOf(const std::vector<Json>& rows) {
    // The only match, or the first when it has stock.
    if (rows.size() == 1) return rows.front();
    if (!rows.empty() && asDouble(rows.front().value("stock", Json())) > 0) return rows.front();
    return std::nullopt;
}

void TillSearch::addSubmitted(const Json& row) {
    add(row);
    // The box is emptied whether or not add put a line in the cart, and before the signal, so
    // listeners already find it empty.
    boxText.clear();
    emit boxCleared();
    // The in-stock list again, read on a worker.
    searchNow(QString());
}

void TillSearch::loadQuick() {
    const TlSession s = signedIn();
    // 2592000 seconds are 30 days of 86400.
    const QString since = sqlDay(Clock::now().addSecs(-2592000));
    quick = withGenerics(tillBestSellers(*s.db, s.businessId, since.toStdString(), day().toStdString()));
}

void TillSearch::loadCustomers() {
    const TlSession s = signedIn();
    customers = tillCustomers(*s.db, s.businessId);
}

void TillSearch::add(const Json& row) {
    const int64_t productId = asInt(row.value("id", Json()));
    const double stock = asDouble(row.value("stock", Json()));
    // Written as "not above 0" so that a stock that is no number is refused as well.
    if (!(stock > 0)) {
        offerAlternatives(row);
        return;
    }
    for (size_t i = 0; i < sale.lines.size(); ++i) {
        TillLine& line = sale.lines[i];
        // A pack line counts its quantity by the pack's units, so adding one to it would be wrong;
        // the medicine gets a unit line beside it.
        if (line.productId != productId || line.pack) continue;
        // Counted on from the field as read: "2" becomes "3", "1.5" becomes "2.50", and a text
        // that is no number counts as 0 and becomes "1".
        line.qtyText = fmt(line.qty() + 1);
        selected = static_cast<int>(i);
        sale.syncCash(day());
        emit changed();
        return;
    }
    if (!TillGuard::confirmMedicine(ask, sale.customer, typedPhone, productId)) return;
    saleDone = false;

    const TlSession s = signedIn();
    const auto batches = sellableBatches(*s.db, productId, day().toStdString());
    if (batches.empty()) {
        // The row's stock was counted elsewhere (held or expired since): no
        // batch can be sold, so a price typed now would only fail the sale.
        offerAlternatives(Json{{"id", productId},
                               {"productName", row.value("productName", Json())},
                               {"meta", row.value("meta", Json())}});
        return;
    }
    // The first batch with a price at the sale's level is taken, else the first of all. Cost,
    // prices and expiry then come from that same batch. The pointer looks into `batches`, which
    // must stay unchanged until the line is made.
    const Json* batch = &batches.front();
    for (const Json& b : batches)
        if (tierPrice(b, sale.level) > 0) {
            batch = &b;
            break;
        }
    const QString name = textOf(row, "productName");
    double price = tierPrice(*batch, sale.level);
    if (!(price > 0)) {
        if (!ask.shown()) return;
        const auto typed = ask.askPrice(tlFill(TLT("Selling price for %1"), {name}),
                                        TLT("No price saved yet. It will be kept for next time."));
        if (!typed || !(*typed > 0)) return;
        price = *typed;
    }
    // Asked again after the price prompt: a till closed meanwhile must not get a new line.
    if (!ask.shown()) return;

    TillLineFields fields;
    fields.productId = productId;
    fields.name = name;
    fields.generic = textOf(row, "generic");
    fields.level = sale.level;
    fields.nearExpiry = nearExpiryOf(*batch);
    fields.cost = asDouble(batch->value("purchase_with_tax", Json()));
    fields.dealer = asDouble(batch->value("dealer_price", Json()));
    fields.wholesale = asDouble(batch->value("wholesale_price", Json()));
    const double salesPrice = asDouble(batch->value("sales_price", Json()));
    // Without a sales price, the price in use stands in: 120 typed by the cashier becomes the
    // retail price too, so a later change of level has something to fall back on.
    fields.retail = salesPrice > 0 ? salesPrice : price;
    fields.price = price;
    fields.stock = stock;
    fields.taxRate = asDouble(row.value("taxRate", Json()));
    const Json taxType = row.value("tax_type", Json());
    fields.taxType = taxType.is_null() ? QStringLiteral("exclusive") : textOf(taxType);
    fields.schedule = scheduleOf(row.value("meta", Json()));
    const Json category = row.value("category_id", Json());
    if (!category.is_null()) fields.categoryId = asInt(category);
    sale.lines.emplace_back(fields);
    selected = static_cast<int>(sale.lines.size()) - 1;
    sale.syncCash(day());
    emit changed();

    // The unit line is already in the cart, so a cashier who cancels the pack choice keeps it as a
    // single unit.
    if (!productPacks(*s.db, productId).empty() && ask.shown()) choosePack(sale.lines.size() - 1);
}

void TillSearch::choosePack(size_t lineIndex) {
    if (lineIndex >= sale.lines.size()) return;
    const TlSession s = signedIn();
    const auto packs = productPacks(*s.db, sale.lines[lineIndex].productId);
    const auto choice = ask.choosePack(sale.lines[lineIndex], packs);
    // The index is checked again, because the cart may have become shorter while the choice was
    // open.
    if (!choice || !(choice->units > 0) || lineIndex >= sale.lines.size()) return;
    sale.lines[lineIndex].makePack(choice->units, choice->unitPrice);
    sale.syncCash(day());
    emit changed();
}

void TillSearch::offerAlternatives(const Json& row) {
    const QString name = textOf(row, "productName");
    const QString g = genericOf(row.value("meta", Json())).trimmed();
    // A generic name of one or two letters, or none, is too short to look others up by.
    if (g.size() <= 2) {
        ask.toast(tlFill(TLT("%1 is out of stock (or only expired or held batches are left). Receive stock in New "
                             "Purchase (F6)."),
                         {name}),
                  true);
        return;
    }
    static const QRegularExpression cut(QStringLiteral("[ ,(]"));
    QString word;
    // The first piece that isn't empty is searched: "Amoxicillin (trihydrate)" gives
    // "Amoxicillin", and "(Amoxicillin)" skips the empty piece before the bracket and gives the
    // name without its closing bracket only if a separator follows it.
    for (const QString& piece : g.split(cut))
        if (!piece.isEmpty()) {
            word = piece;
            break;
        }
    const TlSession s = signedIn();
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    const int64_t productId = asInt(row.value("id", Json()));
    const std::string generic = word.toStdString();
    const std::string today = day().toStdString();
    // Every medicine's generic name is looked through: on a worker.
    const int run = alternativeRuns.start();
    findingAlternatives = true;
    deskOnWorker<std::vector<Json>>(
        this,
        [path, business, productId, generic, today] {
            const auto db = deskReadOnly(path);
            return withGenerics(tillAlternatives(*db, business, productId, generic, today));
        },
        [this, run, name, g](std::vector<Json> rows) {
            if (!alternativeRuns.current(run)) return;
            findingAlternatives = false;
            if (!ask.shown()) return;
            if (rows.empty()) {
                ask.toast(tlFill(TLT("%1 is out of stock and no other %2 is in stock."), {name, g}), true);
                return;
            }
            // Answered from the event loop: nothing raised here may leave it.
            try {
                const auto chosen = ask.chooseAlternative(tlFill(TLT("%1 is out of stock"), {name}),
                                                          tlFill(TLT("Same generic (%1) in stock:"), {g}), rows);
                // Through add again, so the alternative gets the same stock, customer and price
                // steps as a medicine picked from the list.
                if (chosen) add(*chosen);
            } catch (const std::exception& e) {
                qWarning("till: the alternative was not added: %s", e.what());
                ask.toast(deskFailureText(e), true);
            }
        },
        [this, run](const QString& reason) {
            if (!alternativeRuns.current(run)) return;
            findingAlternatives = false;
            if (ask.shown()) ask.toast(reason, true);
        });
}

std::vector<CartAlert> TillSearch::alerts() const {
    // An interaction takes at least two lines.
    if (sale.lines.size() < 2 || !interactionCheck()) return {};
    std::vector<std::pair<QString, QString>> medicines;
    // Each line gives its name, and the name with the generic behind it, so a check can match on
    // either.
    for (const TillLine& l : sale.lines) medicines.emplace_back(l.name, l.name + QLatin1Char(' ') + l.generic);
    return interactionCheck()(medicines);
}

} // namespace tillora
