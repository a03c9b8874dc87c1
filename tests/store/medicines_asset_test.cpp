#include "store/assets.h"
#include "store/json.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tillora {
namespace {

// The medicine types every new pharmacy is seeded with; the catalogue names its
// items' types by these exact names.
const std::set<std::string> kSeededTypes = {
    "Tablet", "Capsule", "Syrup",       "Injection",     "Ointment",
    "Inhaler", "Powder", "Drops", "Suppository", "Medical Device",
};

bool isNonEmptyText(const Json& v) {
    return v.is_string() && !QString::fromStdString(v.get<std::string>()).trimmed().isEmpty();
}

// Two names that differ only in letter case or spacing name the same product.
std::string nameKey(const std::string& name) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString::fromStdString(name).toCaseFolded().remove(space).toStdString();
}

TEST(MedicineCatalogue, holds_3500_distinct_medicines_of_the_seeded_forms) {
    Assets::setRoot({}); // the program's own copy
    QFile file(Assets::path(QStringLiteral("seed/medicines.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const Json catalogue = Json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_FALSE(catalogue.is_discarded()) << "the catalogue is not valid JSON";
    ASSERT_TRUE(catalogue.is_array());
    EXPECT_GE(catalogue.size(), 3500u);

    std::map<std::string, size_t> firstWithName;
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const Json& item = catalogue[i];
        const std::string where = "item " + std::to_string(i) + " " + item.dump();
        if (!item.is_array() || item.size() != 6) {
            ADD_FAILURE() << where << ": not a list of 6 values";
            continue;
        }
        EXPECT_TRUE(isNonEmptyText(item[0])) << where << ": product name";
        EXPECT_TRUE(isNonEmptyText(item[1])) << where << ": generic name";
        EXPECT_TRUE(item[3].is_string() && kSeededTypes.count(item[3].get<std::string>()))
            << where << ": type is not one of the seeded medicine types";
        // A real pharmacy starts with none of it: stock comes in by purchase,
        // order or price list, with its batch, expiry and prices.
        EXPECT_TRUE(item[4].is_number() && item[4].get<double>() == 0) << where << ": opening stock";
        EXPECT_TRUE(item[5].is_number() && item[5].get<double>() != 1) << where << ": low-stock mark";

        if (!item[0].is_string()) continue;
        const auto [earlier, fresh] = firstWithName.emplace(nameKey(item[0].get<std::string>()), i);
        EXPECT_TRUE(fresh) << where << ": same product name as item " << earlier->second << " "
                           << catalogue[earlier->second][0].dump();
    }
}

} // namespace
} // namespace tillora
