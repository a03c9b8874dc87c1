#include "desk/navigation/alerts.h"

#include "desk/formats.h"
#include "desk/kit/theme.h"
#include "desk/product/upkeep.h"
#include "desk/session/session.h"
#include "desk/state.h"
#include "platform/prefs.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/formats.h"
#include "store/offline_db.h"
#include "store/stock_queries.h"
#include "store/translatable.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// The horizon of the expiring-soon check.
constexpr qint64 kHorizonSeconds = 30LL * 24 * 60 * 60;

// A count's title: the singular template for exactly 1, else the plural one,
// filled with the count so the window finds it in its own language.
QString counted(int64_t n, const QString& one, const QString& many) {
    return tlFill(n == 1 ? one : many, {QString::number(n)});
}

// The maker's download site; a setting, so another distributor can point it elsewhere.
QString downloadSite() {
    static const QString fallback = QStringLiteral("https://quorvel.co.ke/tillora");
    try {
        const QString site = Prefs::instance().getString(QString::fromLatin1(kUpdateDownloadSiteKey)).trimmed();
        return site.isEmpty() ? fallback : site;
    } catch (...) {
        return fallback;
    }
}

} // namespace

DeskAlertCounts readAlertCounts(Db& db, int64_t businessId, const QDateTime& now) {
    const Json biz = businessId;
    const std::string today = sqlDay(now).toStdString();
    const std::string horizon = sqlDay(now.addSecs(kHorizonSeconds)).toStdString();
    DeskAlertCounts n;
    n.expired = expiredBatchCount(db, businessId, today);
    n.expiring = expiringBatchCount(db, businessId, today, horizon);
    // Batches below zero add nothing; a medicine without batches has 0.
    n.low = lowStockCount(db, businessId);
    // A refill without a due date is not due.
    n.refills = db.count("SELECT COUNT(*) FROM refills WHERE business_id = ? AND status = 'Active' "
                         "AND next_due IS NOT NULL AND next_due <> '' AND next_due <= ?",
                         {biz, today});
    // A sale older than 60 days: its day (the first 10 characters of
    // saleDate) before the day 60 days ago, read as a range of saleDate on the
    // index of sales still owed.
    const std::string cutoff = sqlDay(now.date().addDays(-60)).toStdString();
    n.debtors = db.count("SELECT COUNT(DISTINCT party_id) FROM sales WHERE business_id = ? "
                         "AND dueAmount > 0 AND party_id IS NOT NULL AND saleDate > '' AND saleDate < ?",
                         {biz, cutoff});
    n.fridgeToday = db.count("SELECT COUNT(*) FROM fridge_log WHERE business_id = ? AND substr(log_date, 1, 10) = ?",
                             {biz, today});
    n.fridgeEver = db.count("SELECT COUNT(*) FROM fridge_log WHERE business_id = ?", {biz});
    // Through the index of the rows still to send (ensureDeskSchema): the
    // planner would otherwise walk every row the business ever queued.
    n.unsent = db.count(
        "SELECT COUNT(*) FROM etims_queue INDEXED BY etims_queue_waiting WHERE business_id = ? AND status IS NOT 'Sent'",
        {biz});
    return n;
}

std::vector<DeskAlert> loadAlerts() {
    const TlSession session = signedIn();
    const QDateTime now = Clock::now();
    return alertsFrom(readAlertCounts(*session.db, session.businessId, now), now);
}

std::vector<DeskAlert> alertsFrom(const DeskAlertCounts& counts, const QDateTime& now) {
    const std::string today = sqlDay(now).toStdString();
    std::vector<DeskAlert> alerts;

    // The day's copy of the database failed its check: the file itself is
    // likely damaged, and every day it stays so is a day of sales at risk.
    if (const std::optional<QString> damaged = OfflineDb::damagedSnapshot()) {
        const QString day = QFileInfo(*damaged).completeBaseName().mid(QStringLiteral("tillora-").size());
        alerts.push_back({TLT("The database needs attention"),
                          tlFill(TLT("The daily copy of %1 failed its check, so it was kept apart. Restore a backup or "
                                     "an earlier daily copy."),
                                 {day}),
                          DeskIcon::warning, hue::red, QStringLiteral("backup"), true});
    }

    if (const int64_t expired = counts.expired; expired > 0)
        alerts.push_back({counted(expired, TLT("%1 expired batch still in stock"), TLT("%1 expired batches still in stock")),
                          TLT("Take them off the shelf, then return or write them off."), DeskIcon::warning, hue::red,
                          QStringLiteral("suppreturn"), true});

    if (const int64_t expiring = counts.expiring; expiring > 0)
        alerts.push_back({counted(expiring, TLT("%1 batch expire within 30 days"), TLT("%1 batches expire within 30 days")),
                          TLT("Sell these first or arrange returns with suppliers."), DeskIcon::calendarOff, hue::amber,
                          QStringLiteral("expiry"), false});

    if (const int64_t low = counts.low; low > 0)
        alerts.push_back({counted(low, TLT("%1 medicine is at or below the reorder level"),
                                  TLT("%1 medicines are at or below the reorder level")),
                          TLT("Smart Reorder suggests how much to order from whom."), DeskIcon::box, hue::amber,
                          QStringLiteral("smartreorder"), false});

    if (const int64_t refills = counts.refills; refills > 0)
        alerts.push_back({counted(refills, TLT("%1 refill due or overdue"), TLT("%1 refills due or overdue")),
                          TLT("Call or SMS the patients."), DeskIcon::repeat, hue::brandBlue, QStringLiteral("refills"),
                          false});

    if (const int64_t debtors = counts.debtors; debtors > 0)
        alerts.push_back({counted(debtors, TLT("%1 customer owes for more than 60 days"),
                                  TLT("%1 customers owe for more than 60 days")),
                          TLT("Send reminders from Debts & Payments."), DeskIcon::wallet, hue::red, QStringLiteral("debts"),
                          false});

    if (counts.fridgeToday == 0 && counts.fridgeEver > 0)
        alerts.push_back({TLT("Fridge temperature not logged today"), TLT("Vaccines and insulin need two readings a day."),
                          DeskIcon::snowflake, hue::brandBlue, QStringLiteral("fridge"), false});

    const std::optional<QString> backup = DeskUpkeep::current().lastBackup();
    // Why the automatic backup failed, so the owner can mend it (a drive
    // unplugged, a full disk) instead of guessing.
    const std::optional<QString> backupError = DeskUpkeep::current().lastBackupError();
    if (!backup)
        alerts.push_back({TLT("No backup yet"),
                          backupError ? tlFill(TLT("The last try failed: %1"), {*backupError})
                                      : TLT("Set a backup folder on a USB drive or OneDrive."),
                          DeskIcon::backup, hue::amber, QStringLiteral("backup"), false});
    else if (backupDatedAhead(*backup, storedDayOf(QString::fromStdString(today))))
        alerts.push_back({TLT("The last backup is dated after today"),
                          backupError ? tlFill(TLT("Last backup %1: the computer's clock was or is wrong. Set it right "
                                                   "and make a backup now. The last try failed: %2"),
                                               {*backup, *backupError})
                                      : tlFill(TLT("Last backup %1: the computer's clock was or is wrong. Set it right "
                                                   "and make a backup now."),
                                               {*backup}),
                          DeskIcon::backup, hue::red, QStringLiteral("backup"), false});
    else if (!backup->startsWith(QString::fromStdString(today)))
        alerts.push_back({TLT("No backup today"),
                          backupError ? tlFill(TLT("Last backup %1. The last try failed: %2"), {*backup, *backupError})
                                      : tlFill(TLT("Last backup %1."), {*backup}),
                          DeskIcon::backup, hue::amber, QStringLiteral("backup"), false});

    // A backup that left attached files out (names no archive can hold,
    // links) is not the whole pharmacy: the owner hears which, until a
    // backup holds everything again.
    if (const std::optional<BackupLeftOut> left = DeskUpkeep::current().lastBackupLeftOut(); left && left->total > 0)
        alerts.push_back({left->total == 1 ? TLT("The last backup left 1 attached file out")
                                           : tlFill(TLT("The last backup left %1 attached files out"),
                                                    {QLocale(QLocale::English).toString(left->total)}),
                          tlFill(TLT("Not in it: %1. Rename or move them, then back up again."),
                                 {leftOutSummary(*left, 2)}),
                          DeskIcon::backup, hue::amber, QStringLiteral("backup"), false});

    if (const int64_t unsent = counts.unsent; unsent > 0)
        alerts.push_back({counted(unsent, TLT("%1 sale not yet sent to KRA eTIMS"), TLT("%1 sales not yet sent to KRA eTIMS")),
                          TLT("They are sent automatically when the internet is back."), DeskIcon::receipt, hue::amber,
                          QStringLiteral("etims"), false});

    if (const std::optional<Json> file = DeskUpkeep::current().newerVersion()) {
        const auto field = [&file](const char* key) -> QString {
            if (!file->is_object()) return {};
            const auto it = file->find(key);
            return it == file->end() || it->is_null() ? QString() : QString::fromStdString(asText(*it)).trimmed();
        };
        const QString notes = field("notes");
        alerts.push_back({tlFill(TLT("Tillora %1 is available"), {field("version")}),
                          notes.isEmpty() ? tlFill(TLT("Download it from %1."), {downloadSite()}) : notes,
                          DeskIcon::update, hue::green, QStringLiteral("about"), false});
    }

    std::stable_partition(alerts.begin(), alerts.end(), [](const DeskAlert& a) { return a.urgent; });
    return alerts;
}

} // namespace tillora
