#pragma once

#include "store/db.h"
#include "store/errors.h"
#include "store/http.h"
#include "store/request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tillora {

// The columns of one table in their order, with their declared types.
struct Columns {
    std::vector<std::pair<std::string, std::string>> list;
    std::unordered_map<std::string, std::string> types;
    bool has(const std::string& name) const { return types.count(name) > 0; }
};

// The in-process server that answers the store's routes over the local
// database. This part holds the row layer every handler writes and reads
// through: only columns of the table are kept, request values are turned into
// stored values, time columns are stamped, and stored rows come back as the
// JSON the screens expect.
class OfflineApi {
public:
    static OfflineApi& instance();
    // A fresh instance (tests; the column cache goes with it).
    static void reset();

    // Answers one request of the app's default client. Requests run one at a
    // time, each to its end; a request made while another is still running
    // (from inside a handler) is refused rather than run inside it.
    HttpResponse dispatch(const HttpRequest& request);
    // Answers one request on a connection of its own, for work that runs on
    // a worker thread (a large price-list import) while the UI thread keeps
    // the program's connection. The write still runs as one transaction;
    // SQLite's locks keep it apart from the other connection's writes.
    static HttpResponse dispatchOn(Db& db, const HttpRequest& request);
    // An instance that answers on `db` alone (the database writer's
    // connection), keeping its column cache from one request to the next.
    static std::unique_ptr<OfflineApi> on(Db& db);
    // Answers one request on the connection this instance was made on.
    HttpResponse answer(const HttpRequest& request);
    // The answer to a request the database refused: a full or read-only
    // disk named as it is, anything else "try again".
    static HttpResponse refused(const DbError& e, const HttpRequest& request);
    // Whether the e-mail and password match this installation's review
    // sign-in settings: a sign-in with them makes the review account when no
    // account has the e-mail yet.
    static bool isReviewSignIn(const std::string& email, const std::string& password);

    // --- request shaping, exposed for the tests ---
    // The parsed request; `segments` are those after "api/v1".
    static Req parse(const HttpRequest& request, const std::vector<std::string>& segments);
    // Stores a value under a bracketed form key: a[b][0] nests, a[] appends.
    static void setNested(Json& map, const std::string& key, Json value);
    // Maps whose keys are all integers become lists, deepest first.
    static void listify(Json& map);

    // One route of the table: its first path segment, the noun of its audit
    // row (none: no row), its handler (none yet: answered as an unknown route)
    // and whether it only writes (a GET to it is refused).
    using Handler = std::function<Json(OfflineApi&, Req&)>;
    struct Route {
        const char* name;
        const char* noun;
        Handler handler;
        bool writeOnly;
    };
    static const std::vector<Route>& routeTable();
    static const Route* findRoute(const std::string& name);
    // The routes that need no token.
    static bool isOpenRoute(const std::string& name);

    // The receipt and invoice settings of a business (an empty object when
    // none are stored).
    Json businessSettings(int64_t businessId);
    void saveBusinessSettings(int64_t businessId, const Json& settings);

    // The executor of the row layer: the database handle, or the open
    // transaction of a write request (the same connection).
    Db& x();
    void setExecutor(Db* db) { executor = db; }
    // Drops what it knows of the open database (its handle and columns), when
    // the database is closed.
    void forgetDatabase() {
        colCache.clear();
        executor = nullptr;
    }

    // --- row layer ---
    const Columns& cols(const std::string& table);
    // The map that would be stored: columns of the table only, never "id",
    // each value converted.
    Json clean(const std::string& table, const Json& values);
    // A stored row as the routes answer it: JSON columns decoded, flag columns
    // as true/false, whole quantities as integers.
    static Json hydrate(const std::string& table, Json row);
    int64_t ins(const std::string& table, const Json& values);
    void upd(const std::string& table, int64_t id, const Json& values);
    std::optional<Json> one(const std::string& table, const Json& id, const std::string& select = "*");
    // As one, but 404 "Record not found." when there is no row.
    Json must(const std::string& table, const Json& id);
    std::vector<Json> all(const std::string& table, const std::string& sql, const Args& args = {});
    int64_t count(const std::string& sql, const Args& args = {});
    double sum(const std::string& sql, const Args& args = {});
    // The paged answer of a list query, 10 rows a page; `from` is everything
    // after FROM, `each` runs on every row of the page.
    Json page(const Req& req, const std::string& table, const std::string& from, const Args& args,
              const std::string& order, const std::string& select = "*",
              const std::function<void(Json&)>& each = {});
    // The date-range condition of "from_date" and "to_date": appends
    // " AND column BETWEEN ? AND ?" to `where` and its two values to `args`.
    void range(const Req& req, const std::string& column, std::string& where, Args& args);
    static Args likeArgs(const std::string& text, int n);
    // Writes an upload into the uploads folder; answers the path to store.
    std::string saveUpload(const Upload& upload);

    static constexpr int kPerPage = 10;

    // --- helpers the document routes share ---
    // A medicine's batch row by batch number (null, empty and "null" mean the
    // row without a number); with `fallback`, the product's first row when no
    // row has that number.
    std::optional<Json> stockFor(const Json& productId, const Json& batchNo, bool fallback = false);
    // Sets "stocks_sum_product_stock" on a product map: its stock above zero.
    void attachProductStock(Json& product);
    // Moves the shop's cash position of a business by the amount.
    void shop(int64_t businessId, double amount);
    // Adds the amount (may be negative) to a party's balance; none: nothing.
    void partyDue(const Json& partyId, double amount);
    // The next document number of a business: prefix and at least 5 digits.
    std::string nextInvoice(const std::string& table, const std::string& column, const std::string& prefix,
                            int64_t businessId);
    // Replaces the payment rows of a sale or purchase from the body's "payment_types".
    void syncPayments(const Req& req, const std::string& table, const std::string& fk, int64_t docId);
    // Adds party, payment_type, payment_types and the returns count to a document row.
    void attachPartyPay(Json& row, const std::string& payTable, const std::string& payFk,
                        const std::string& returnsTable, const std::string& returnsFk, const std::string& countKey);
    // A sale as the store answers it.
    Json saleFull(int64_t id);
    // A purchase as the store answers it.
    Json purchaseFull(int64_t id);

private:
    OfflineApi() = default;

    HttpResponse handle(const HttpRequest& request);
    void auth(Req& req, const HttpRequest& request);
    Json route(Req& req);
    void audit(const Req& req, const Json& result);
    static HttpResponse json(int status, const Json& value);
    HttpResponse serveFile(const std::vector<std::string>& segments);

    // Routes the router answers itself.
    Json signOut(Req& req);
    Json otpSettings(Req& req);
    Json businessCategories(Req& req);
    Json businessSettingsRoute(Req& req);
    Json banners(Req& req);
    Json currencies(Req& req);
    Json lang(Req& req);

    // Business, settings and the business delete.
    Json business(Req& req);
    Json businessGet(Req& req);
    Json businessStore(Req& req);
    Json businessUpdate(Req& req);
    Json businessDelete(Req& req);
    Json businessAnswer(int64_t businessId);

    // Taxes, name lists and parties.
    Json taxes(Req& req);
    Json crud(Req& req, const std::string& table, const std::string& nameColumn);
    Json parties(Req& req);
    bool phoneTaken(int64_t businessId, const std::string& phone, const std::string& type, int64_t except = -1);

    // Catalogue: medicines, their batches and the price-list import.
    Json products(Req& req);
    Json productSettings(Req& req);
    Json stocks(Req& req);
    Json stocksWithProduct(Req& req);
    Json stockUpdate(Req& req);
    Json bulkUpload(Req& req);

    // Sales, returns and the shop's money.
    Json sales(Req& req);
    // A sale entered or edited (`old`, the row it replaces) in one
    // transaction: checks, the old sale undone, amounts, lines, points and
    // the manager approvals.
    Json saleSave(Req& req, const std::optional<Json>& old);
    // The body's checks before any write; gives the customer (or null).
    Json checkSaleBody(Req& req);
    // Puts an edited sale's lines back in stock and takes its amounts off
    // the customer and the cash.
    void undoSale(const Json& old, int64_t businessId);
    void requireWithinCreditLimit(const Json& party, double due);
    // The sale's lines out of their batches; a new sale (not `edit`) is
    // refused an expired batch or one on hold.
    void addSaleLines(const Json& lines, int64_t saleId, bool edit);
    void writeSaleLines(const Json& lines, int64_t saleId, bool edit);
    void earnLoyalty(Req& req, int64_t saleId, const Json& party, double paid);
    void recordApprovals(Req& req);
    Json saleDelete(Req& req);
    Json salesReturn(Req& req);
    // The customer returns of the business (GET), or the one the address names.
    Json salesReturnRead(Req& req);
    // The lines of the sale a return names, each checked before anything
    // moves; refused with the reason at the first that cannot come back.
    std::vector<Json> checkReturnedLines(int64_t saleId, const Json& ids, const Json& qtys);
    // Takes back the loyalty points the returned value earned, when the sale
    // earned any.
    void takeBackReturnPoints(Req& req, int64_t saleId, const Json& party, double total);
    // The returned quantities back into their batches and off the sale's
    // lines, each with its return line (`pieces`: what each gives back), and
    // every line's profit as the form sends it.
    void putReturnedLinesBack(int64_t businessId, int64_t returnId, const std::vector<Json>& lines, const Json& qtys,
                              const Json& profits, const std::vector<int64_t>& pieces);
    Json invoices(Req& req);
    Json newInvoice(Req& req);
    Json money(Req& req, const std::string& table, const std::string& categoryTable,
               const std::string& categoryColumn, int sign);

    // Purchases, supplier returns, debts, dashboard figures and reports.
    Json purchases(Req& req);
    Json purchaseList(Req& req);
    // A purchase entered or edited (`old`, the row it replaces), with its
    // lines, its batches, the controlled-drug receipts and the order it
    // receives, in one transaction.
    Json purchaseSave(Req& req, const std::optional<Json>& old);
    Json purchaseDelete(Req& req);
    // The body's checks before any write; gives the supplier's id.
    Json checkPurchaseBody(Req& req);
    // The open purchase order the body receives, if it names one.
    std::optional<int64_t> purchaseOrderToReceive(Req& req);
    // Takes an edited purchase's lines back out of stock and its amounts off
    // the supplier and the cash; `received` gets minus what it brought in.
    // Takes what a purchase brought in back out of its batches; refused
    // ("... so it cannot be <done>.") when some of it was sold since.
    void takePurchaseOutOfStock(int64_t purchaseId, const QString& done);
    void undoPurchase(const Json& old, int64_t businessId, std::vector<std::pair<int64_t, double>>& received);
    void addPurchaseLines(const Json& lines, int64_t purchaseId, int64_t businessId,
                          std::vector<std::pair<int64_t, double>>& received);
    void recordPurchaseControlled(Req& req, int64_t purchaseId, const std::vector<std::pair<int64_t, double>>& received);
    // A new open order for what came short of `orderId`; its number.
    std::optional<std::string> reorderWhatCameShort(Req& req, int64_t orderId);
    Json purchaseReturn(Req& req);
    Json dues(Req& req);
    Json partyPayment(Req& req);
    Json duesList(Req& req);
    Json invoiceWiseDues(Req& req);
    Json collectInvoiceDue(Req& req);
    Json dashboard(Req& req);
    Json summary(Req& req);
    Json purchaseReport(Req& req);
    Json salesReport(Req& req);
    Json dueReport(Req& req);
    Json lossProfitReport(Req& req);
    Json moneyReport(Req& req, const std::string& table, const std::string& categoryTable,
                     const std::string& categoryColumn, const std::string& dateColumn, const std::string& textColumn,
                     const std::string& totalKey);
    Json returnReport(Req& req, const std::string& returnsTable, const std::string& detailsTable,
                      const std::string& detailsFk, const std::string& docTable, const std::string& docFk,
                      const std::string& docKey);

    // Accounts, sign-in and tokens.
    Json signIn(Req& req);
    Json signUp(Req& req);
    Json offlineReset(Req& req);
    Json profile(Req& req);
    Json changePassword(Req& req);
    Json users(Req& req);
    // Accounts helpers
    // Makes a session token for the user, stores its digest and answers the token.
    std::string newToken(int64_t userId);
    // The first account whose e-mail matches the trimmed text (letter case of
    // A to Z aside), or none.
    std::optional<Json> userByEmail(const std::string& email);
    // Digest of a text for the review sign-in settings: lower-case hex SHA-256
    // of the fixed review prefix followed by the text.
    static std::string reviewHash(const std::string& text);
    // The review account with its business, made when the e-mail and password
    // match the review sign-in settings; none otherwise.
    std::optional<Json> createReviewAccount(const std::string& email, const std::string& password);
    // End of Accounts helpers

    bool busy = false;

    Db* executor = nullptr;
    Db* connection = nullptr; // set by dispatchOn: the worker's own connection
    std::unordered_map<std::string, Columns> colCache;
};

} // namespace tillora
