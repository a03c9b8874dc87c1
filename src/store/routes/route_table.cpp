#include "store/offline_api.h"

namespace tillora {

// Every route of the store: its first path segment, the noun of its activity
// row, its handler and whether it only writes. A route whose handler is not
// built yet answers like an unknown route.
const std::vector<OfflineApi::Route>& OfflineApi::routeTable() {
    using A = OfflineApi;
    static const std::vector<Route> table = {
        {"sign-in", nullptr, &A::signIn, true},
        {"sign-up", nullptr, &A::signUp, true},
        {"sign-out", nullptr, &A::signOut, true},
        {"offline-reset", nullptr, &A::offlineReset, true},
        {"otp-settings", nullptr, &A::otpSettings, false},
        {"summary", nullptr, nullptr, false},
        {"dashboard", nullptr, nullptr, false},
        {"business", "pharmacy details", nullptr, false},
        {"business-categories", nullptr, &A::businessCategories, false},
        {"business-settings", nullptr, &A::businessSettingsRoute, false},
        {"business-delete", nullptr, nullptr, true},
        {"banners", nullptr, &A::banners, false},
        {"currencies", nullptr, &A::currencies, false},
        {"lang", nullptr, &A::lang, false},
        {"profile", nullptr, &A::profile, false},
        {"change-password", "password", &A::changePassword, true},
        {"users", "staff member", &A::users, false},
        {"parties", "customer or supplier", nullptr, false},
        {"units", nullptr, nullptr, false},
        {"categories", nullptr, nullptr, false},
        {"manufacturer", nullptr, nullptr, false},
        {"box-sizes", nullptr, nullptr, false},
        {"medicine-types", nullptr, nullptr, false},
        {"payment-types", "payment type", nullptr, false},
        {"expense-categories", nullptr, nullptr, false},
        {"income-categories", nullptr, nullptr, false},
        {"taxes", "tax", nullptr, false},
        {"product-settings", nullptr, nullptr, false},
        {"products", "medicine", nullptr, false},
        {"stocks-with-product", nullptr, nullptr, false},
        {"stocks", "stock batch", nullptr, false},
        {"stock-update", "stock", nullptr, true},
        {"bulk-uploads", "Excel import", nullptr, true},
        {"sales", "sale", nullptr, false},
        {"sales-return", "sale return", nullptr, false},
        {"purchase", "purchase", nullptr, false},
        {"purchases-return", "purchase return", nullptr, false},
        {"new-invoice", nullptr, nullptr, false},
        {"invoices", nullptr, nullptr, false},
        {"dues", "debt payment", nullptr, false},
        {"dues-list", nullptr, nullptr, false},
        {"invoice-wise-dues", nullptr, nullptr, false},
        {"collect-invoice-due", "debt payment", nullptr, true},
        {"expenses", "expense", nullptr, false},
        {"incomes", "income", nullptr, false},
        {"purchase-report", nullptr, nullptr, false},
        {"sales-report", nullptr, nullptr, false},
        {"due-collects-report", nullptr, nullptr, false},
        {"loss-profit-report", nullptr, nullptr, false},
        {"income-report", nullptr, nullptr, false},
        {"expense-report", nullptr, nullptr, false},
        {"sales-return-report", nullptr, nullptr, false},
        {"purchase-return-report", nullptr, nullptr, false},
    };
    return table;
}

} // namespace tillora
