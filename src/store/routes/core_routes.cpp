// The routes the router answers itself.
#include "store/errors.h"
#include "store/offline_api.h"
#include "store/routes/route_helpers.h"

namespace tillora {

using routes::fetched;

// Answers small requests with little logic of their own: sign-out, lookup lists, the invoice logo
// and the user's language, with fixed replies for one-time codes and banners.
Json OfflineApi::signOut(Req& req) {
    // Every sign-in of the user on this computer ends.
    x().run("DELETE FROM api_tokens WHERE user_id=?", {req.userId});
    return Json{{"message", "Sign out successfully"}};
}

Json OfflineApi::otpSettings(Req&) { return fetched(Json{{"otp_status", "off"}}); }

Json OfflineApi::businessCategories(Req&) {
    return fetched(Json(all("business_categories", "SELECT * FROM business_categories WHERE status=1 ORDER BY id")));
}

Json OfflineApi::businessSettingsRoute(Req& req) {
    const Json settings = businessSettings(req.businessId);
    // Only an absent key is refused; a logo stored as null is returned as null.
    if (!settings.contains("invoice_logo")) throw ApiError(404, QStringLiteral("No matching record found."));
    return fetched(settings["invoice_logo"]);
}

Json OfflineApi::banners(Req&) { return fetched(Json::array()); }

Json OfflineApi::currencies(Req&) {
    return fetched(Json(all("currencies", "SELECT * FROM currencies ORDER BY is_default DESC, name")));
}

Json OfflineApi::lang(Req& req) {
    if (req.method == "POST") {
        // A POST without a language stores null, clearing the earlier choice. Other methods change
        // nothing and get an empty list.
        upd("users", req.userId, Json{{"lang", req.s("lang") ? Json(*req.s("lang")) : Json()}});
        return Json{{"message", "Language updated successfully."}};
    }
    return fetched(Json::array());
}

} // namespace tillora
