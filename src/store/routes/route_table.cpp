#include "store/offline_api.h"

namespace tillora {

// Every route of the store: its first path segment, the noun of its activity
// row, its handler and whether it only writes. A route whose handler is not
// built yet answers like an unknown route.
const std::vector<OfflineApi::Route>& OfflineApi::routeTable() {
    using A = OfflineApi;
    // The name lists share one handler, given the table and its name column.
    auto crudOn = [](const char* table, const char* column) -> Handler {
        return [table, column](OfflineApi& api, Req& req) { return api.crud(req, table, column); };
    };
    static const std::vector<Route> table = {
        {"sign-in", nullptr, &A::signIn, true},
        {"sign-up", nullptr, &A::signUp, true},
        {"sign-out", nullptr, &A::signOut, true},
        {"offline-reset", nullptr, &A::offlineReset, true},
        {"otp-settings", nullptr, &A::otpSettings, false},
        {"summary", nullptr, &A::summary, false},
        {"dashboard", nullptr, &A::dashboard, false},
        {"business", "pharmacy details", &A::business, false},
        {"business-categories", nullptr, &A::businessCategories, false},
        {"business-settings", nullptr, &A::businessSettingsRoute, false},
        {"business-delete", nullptr, &A::businessDelete, true},
        {"banners", nullptr, &A::banners, false},
        {"currencies", nullptr, &A::currencies, false},
        {"lang", nullptr, &A::lang, false},
        {"profile", nullptr, &A::profile, false},
        {"change-password", "password", &A::changePassword, true},
        {"users", "staff member", &A::users, false},
        {"parties", "customer or supplier", &A::parties, false},
        {"units", nullptr, crudOn("units", "unitName"), false},
        {"categories", nullptr, crudOn("categories", "categoryName"), false},
        {"manufacturer", nullptr, crudOn("manufacturers", "name"), false},
        {"box-sizes", nullptr, crudOn("box_sizes", "name"), false},
        {"medicine-types", nullptr, crudOn("medicine_types", "name"), false},
        {"payment-types", "payment type", crudOn("payment_types", "name"), false},
        {"expense-categories", nullptr, crudOn("expense_categories", "categoryName"), false},
        {"income-categories", nullptr, crudOn("income_categories", "categoryName"), false},
        {"taxes", "tax", &A::taxes, false},
        {"product-settings", nullptr, &A::productSettings, false},
        {"products", "medicine", &A::products, false},
        {"stocks-with-product", nullptr, &A::stocksWithProduct, false},
        {"stocks", "stock batch", &A::stocks, false},
        {"stock-update", "stock", &A::stockUpdate, true},
        {"bulk-uploads", "Excel import", &A::bulkUpload, true},
        {"sales", "sale", &A::sales, false},
        {"sales-return", "sale return", &A::salesReturn, false},
        {"purchase", "purchase", &A::purchases, false},
        {"purchases-return", "purchase return", &A::purchaseReturn, false},
        {"new-invoice", nullptr, &A::newInvoice, false},
        {"invoices", nullptr, &A::invoices, false},
        {"dues", "debt payment", &A::dues, false},
        {"party-payment", "debt payment", &A::partyPayment, true},
        {"dues-list", nullptr, &A::duesList, false},
        {"invoice-wise-dues", nullptr, &A::invoiceWiseDues, false},
        {"collect-invoice-due", "debt payment", &A::collectInvoiceDue, true},
        {"expenses", "expense",
         [](OfflineApi& api, Req& req) { return api.money(req, "expenses", "expense_categories", "expense_category_id", -1); },
         false},
        {"incomes", "income",
         [](OfflineApi& api, Req& req) { return api.money(req, "incomes", "income_categories", "income_category_id", 1); },
         false},
        {"purchase-report", nullptr, &A::purchaseReport, false},
        {"sales-report", nullptr, &A::salesReport, false},
        {"due-collects-report", nullptr, &A::dueReport, false},
        {"loss-profit-report", nullptr, &A::lossProfitReport, false},
        {"income-report", nullptr,
         [](OfflineApi& api, Req& req) {
             return api.moneyReport(req, "incomes", "income_categories", "income_category_id", "incomeDate", "incomeFor",
                                    "total_income");
         },
         false},
        {"expense-report", nullptr,
         [](OfflineApi& api, Req& req) {
             return api.moneyReport(req, "expenses", "expense_categories", "expense_category_id", "expenseDate",
                                    "expanseFor", "total_expense");
         },
         false},
        {"sales-return-report", nullptr,
         [](OfflineApi& api, Req& req) {
             return api.returnReport(req, "sale_returns", "sale_return_details", "sale_return_id", "sales", "sale_id",
                                     "sale");
         },
         false},
        {"purchase-return-report", nullptr,
         [](OfflineApi& api, Req& req) {
             return api.returnReport(req, "purchase_returns", "purchase_return_details", "purchase_return_id",
                                     "purchases", "purchase_id", "purchase");
         },
         false},
    };
    return table;
}

} // namespace tillora
