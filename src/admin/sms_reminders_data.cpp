/*
 * Supplies the reminder lists, their default message texts, the values for the place holders and
 * the newest log entries. The list key "debts" selects customers owing money and any other key
 * means refills. reminderValues reads the columns by the names the two queries give them, so both
 * must change together.
 */
#include "admin/sms_reminders_data.h"

#include "desk/formats.h"
#include "store/db.h"
#include "store/helpers.h"

namespace tillora {

QString reminderTemplate(const QString& listKey) {
    if (listKey == QLatin1String("debts"))
        return QStringLiteral("Hello {name}, a friendly reminder from {pharmacy}: your balance is {amount}. Pay by "
                              "M-Pesa or at the counter. Thank you.");
    return QStringLiteral("Hello {name}, your {medicine} refill is due on {date}. Visit {pharmacy} or call {phone}. "
                          "Get well soon.");
}

std::vector<Json> loadReminderRows(Db& db, int64_t businessId, const QString& listKey, const QDate& today) {
    // COALESCE keeps parties without a type in the list; a bare NULL would fail the comparison and
    // drop them.
    if (listKey == QLatin1String("debts"))
        return db.query("SELECT id, name, phone, due FROM parties WHERE business_id = ? AND "
                        "COALESCE(type, '') <> 'Supplier' AND due > 0 AND phone IS NOT NULL AND phone <> '' "
                        "ORDER BY due DESC, id",
                        {businessId});
    // patient_name is returned as name so that both lists share that column. With today on 9 March
    // the limit is 12 March.
    return db.query("SELECT id, patient_name AS name, phone, medicine, next_due FROM refills WHERE business_id = ? "
                    "AND status = 'Active' AND next_due <= ? AND phone IS NOT NULL AND phone <> '' "
                    "ORDER BY next_due, id",
                    {businessId, sstr(sqlDay(today.addDays(3)))});
}

QMap<QString, QString> reminderValues(const Json& row, const QString& listKey, const QString& pharmacy,
                                      const QString& pharmacyPhone) {
    const bool debts = listKey == QLatin1String("debts");
    const Json name = row.value("name", Json());
    const QString full = name.is_null() ? QString() : textOf(name);
    const Json due = row.value("next_due", Json());
    // All six words get an entry for either list. One that does not fit, such as the date of a
    // debt, becomes empty text, where a missing entry would leave "{date}" standing in the
    // message.
    QMap<QString, QString> values;
    // Only the first word is used: "Jane Doe" is greeted as "Jane".
    values[QStringLiteral("name")] = full.section(QLatin1Char(' '), 0, 0);
    values[QStringLiteral("medicine")] = debts ? QString() : textOf(row.value("medicine", Json()));
    values[QStringLiteral("date")] = debts || due.is_null() || asText(due).empty() ? QString() : dayOf(due);
    values[QStringLiteral("amount")] = kes(debts ? asNum(row.value("due", Json())) : 0.0);
    values[QStringLiteral("pharmacy")] = pharmacy;
    values[QStringLiteral("phone")] = pharmacyPhone;
    return values;
}

std::vector<Json> loadSmsLog(Db& db, int64_t businessId) {
    return db.query("SELECT * FROM sms_log WHERE business_id = ? ORDER BY id DESC LIMIT 100", {businessId});
}

} // namespace tillora
