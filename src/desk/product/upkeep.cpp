/*
 * One process-wide pointer holds the installed upkeep answer; readers reach it through current(),
 * and two helpers judge a backup's date and word its left-out files.
 */
#include "desk/product/upkeep.h"

#include "store/formats.h"

#include <algorithm>

namespace tillora {

namespace {

class NoUpkeep final : public DeskUpkeep {
public:
    std::optional<QString> lastBackup() const override { return std::nullopt; }
    std::optional<Json> newerVersion() const override { return std::nullopt; }
};

const DeskUpkeep*& installedUpkeep() {
    static const DeskUpkeep* upkeep = nullptr;
    return upkeep;
}

} // namespace

const DeskUpkeep& DeskUpkeep::current() {
    static const NoUpkeep none;
    const DeskUpkeep* upkeep = installedUpkeep();
    // `none` is static, so the returned reference outlives this call.
    return upkeep ? *upkeep : none;
}

// Nothing here deletes `upkeep`: it must outlive its last use through current().
void DeskUpkeep::install(const DeskUpkeep* upkeep) { installedUpkeep() = upkeep; }

bool backupDatedAhead(const QString& lastBackup, const QDate& today) {
    const QDate day = storedDayOf(lastBackup.trimmed().left(10));
    // An unreadable date on either side answers false.
    return day.isValid() && today.isValid() && day > today;
}

QString leftOutSummary(const BackupLeftOut& leftOut, int shown) {
    const QStringList named = leftOut.first.mid(0, std::max(0, shown));
    QString text = named.join(QStringLiteral("; "));
    // Total 5 with 2 named gives "a; b and 3 more"; with `shown` 0, just "5 more".
    const int more = std::max<int>(0, leftOut.total - static_cast<int>(named.size()));
    if (more > 0) text += (text.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("%L1 more").arg(more);
    return text;
}

} // namespace tillora
