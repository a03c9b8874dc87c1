#pragma once

// What the SMS Reminders screen reads and sends, without widgets: the two
// lists, the message of a row, the newest log entries.

#include "store/json.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// "refills" or "debts".
QString reminderTemplate(const QString& listKey);
// Refills "Active", due on or before today + 3 days (overdue ones too), with
// a phone, earliest first; or customers (not suppliers) owing more than 0
// with a phone, largest first. Each row: id, name, phone, and medicine and
// next_due (refills) or due (debts).
std::vector<Json> loadReminderRows(Db& db, int64_t businessId, const QString& listKey, const QDate& today);
// The place holders' values for one row.
QMap<QString, QString> reminderValues(const Json& row, const QString& listKey, const QString& pharmacy,
                                      const QString& pharmacyPhone);
// The 100 newest sms_log rows of the business, newest first.
std::vector<Json> loadSmsLog(Db& db, int64_t businessId);

} // namespace tillora
