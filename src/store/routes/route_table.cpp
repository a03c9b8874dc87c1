/*
 * Ties the first path segment of a request to the code that answers it. Entries point either
 * straight at an OfflineApi method or at a small lambda that calls a shared method with fixed
 * table, column and reply key names, so several lists and reports run through the same code. Those
 * names are plain strings, so a wrong one still compiles. In the report methods they become part
 * of the SQL text, while values from the request are bound separately.
 */
#include "store/offline_api.h"
#include "store/translatable.h"

namespace tillora {

// Every route of the store: its first path segment, the noun of its activity
// row (stored in English, marked so the activity log can show it in the
// window's language), its handler and whether it only writes. A route whose handler is not
// built yet answers like an unknown route.
const std::vector<OfflineApi::Route>& OfflineApi::routeTable() {
    using A = OfflineApi;
    // The name lists share one handler, given the table and its name column.
    auto crudOn = [](const char* table, const char* column) -> Handler {
        // The returned lambda outlives this call and keeps only the two pointers, not copies of
        // the text. That works because the callers pass string literals, which last as long as the
        // program; a pointer into a temporary string would dangle.
        return [table, column](OfflineApi& api, Req& req) { return api.crud(req, table, column); };
    };
    // Built once, on the first call, and shared by later calls. Entries are filled by position, so
    // a new one must keep the order of the four values. QT_TRID_NOOP only marks the noun for
    // translation and leaves the text as it is.
    static const std::vector<Route> table = {
        {"sign-in", nullptr, &A::signIn, true},
        {"sign-up", nullptr, &A::signUp, true},
        {"sign-out", nullptr, &A::signOut, true},
        {"offline-reset", nullptr, &A::offlineReset, true},
        {"otp-settings", nullptr, &A::otpSettings, false},
        {"summary", nullptr, &A::summary, false},
        {"dashboard", nullptr, &A::dashboard, false},
        {"business", QT_TRID_NOOP("pharmacy details"), &A::business, false},
        {"business-categories", nullptr, &A::businessCategories, false},
        {"business-settings", nullptr, &A::businessSettingsRoute, false},
        {"business-delete", nullptr, &A::businessDelete, true},
        {"banners", nullptr, &A::banners, false},
        {"currencies", nullptr, &A::currencies, false},
        {"lang", nullptr, &A::lang, false},
        {"profile", nullptr, &A::profile, false},
        {"change-password", QT_TRID_NOOP("password"), &A::changePassword, true},
        {"users", QT_TRID_NOOP("staff member"), &A::users, false},
        {"parties", QT_TRID_NOOP("customer or supplier"), &A::parties, false},
        {"units", nullptr, crudOn("units", "unitName"), false},
        {"categories", nullptr, crudOn("categories", "categoryName"), false},
        {"manufacturer", nullptr, crudOn("manufacturers", "name"), false},
        {"box-sizes", nullptr, crudOn("box_sizes", "name"), false},
        {"medicine-types", nullptr, crudOn("medicine_types", "name"), false},
        {"payment-types", QT_TRID_NOOP("payment type"), crudOn("payment_types", "name"), false},
        {"expense-categories", nullptr, crudOn("expense_categories", "categoryName"), false},
        {"income-categories", nullptr, crudOn("income_categories", "categoryName"), false},
        {"taxes", QT_TRID_NOOP("tax"), &A::taxes, false},
        {"product-settings", nullptr, &A::productSettings, false},
        {"products", QT_TRID_NOOP("medicine"), &A::products, false},
        {"stocks-with-product", nullptr, &A::stocksWithProduct, false},
        {"stocks", QT_TRID_NOOP("stock batch"), &A::stocks, false},
        {"stock-update", QT_TRID_NOOP("stock"), &A::stockUpdate, true},
        {"bulk-uploads", QT_TRID_NOOP("Excel import"), &A::bulkUpload, true},
        {"sales", QT_TRID_NOOP("sale"), &A::sales, false},
        {"sales-return", QT_TRID_NOOP("sale return"), &A::salesReturn, false},
        {"purchase", QT_TRID_NOOP("purchase"), &A::purchases, false},
        {"purchases-return", QT_TRID_NOOP("purchase return"), &A::purchaseReturn, false},
        {"new-invoice", nullptr, &A::newInvoice, false},
        {"invoices", nullptr, &A::invoices, false},
        {"dues", QT_TRID_NOOP("debt payment"), &A::dues, false},
        {"party-payment", QT_TRID_NOOP("debt payment"), &A::partyPayment, true},
        {"dues-list", nullptr, &A::duesList, false},
        {"invoice-wise-dues", nullptr, &A::invoiceWiseDues, false},
        {"collect-invoice-due", QT_TRID_NOOP("debt payment"), &A::collectInvoiceDue, true},
        {"expenses", QT_TRID_NOOP("expense"),
         [](OfflineApi& api, Req& req) { return api.money(req, "expenses", "expense_categories", "expense_category_id", -1); },
         false},
        {"incomes", QT_TRID_NOOP("income"),
         [](OfflineApi& api, Req& req) { return api.money(req, "incomes", "income_categories", "income_category_id", 1); },
         false},
        {"purchase-report", nullptr, &A::purchaseReport, false},
        {"sales-report", nullptr, &A::salesReport, false},
        {"due-collects-report", nullptr, &A::dueReport, false},
        {"loss-profit-report", nullptr, &A::lossProfitReport, false},
        {"income-report", nullptr,
         [](OfflineApi& api, Req& req) {
             // Column names go in bare, as moneyReport puts the "s." alias in front itself.
             // Incomes of 40 and 60 that pass the filters give a total_income of 100, even when
             // the page shows just one of them.
             return api.moneyReport(req, "incomes", "income_categories", "income_category_id", "incomeDate", "incomeFor",
                                    "total_income");
         },
         false},
        {"expense-report", nullptr,
         [](OfflineApi& api, Req& req) {
             // expanseFor must match the column letter for letter. It enters the SQL only when
             // there is a search text, so a wrong spelling would go unnoticed in an unfiltered
             // report.
             return api.moneyReport(req, "expenses", "expense_categories", "expense_category_id", "expenseDate",
                                    "expanseFor", "total_expense");
         },
         false},
        {"sales-return-report", nullptr,
         [](OfflineApi& api, Req& req) {
             // sale_return_id sits on the detail lines and names their return; sale_id sits on the
             // return and names its sale. A return whose sale is gone is still listed, with "sale"
             // as null, because the sale is left-joined.
             return api.returnReport(req, "sale_returns", "sale_return_details", "sale_return_id", "sales", "sale_id",
                                     "sale");
         },
         false},
        {"purchase-return-report", nullptr,
         [](OfflineApi& api, Req& req) {
             // The same report over purchases. The last name is the reply key that holds each
             // return's purchase and its party.
             return api.returnReport(req, "purchase_returns", "purchase_return_details", "purchase_return_id",
                                     "purchases", "purchase_id", "purchase");
         },
         false},
    };
    // The reference stays valid after the call because the table is static.
    return table;
}

} // namespace tillora
