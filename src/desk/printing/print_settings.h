#pragma once

#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace tillora {

class Db;

// The receipt settings of one business, kept as one JSON row of app_kv under
// "desk_print_" + the business id. A new value carries the defaults.
struct PrintSettings {
    QString size = QStringLiteral("80"); // "80", "58" or "A4"; any other text prints as "80"
    bool autoPrint = false;              // print after every sale
    std::optional<QString> printerUrl;   // none or empty: ask through the print dialog
    std::optional<QString> printerName;
    QString footer = QStringLiteral("Thank you. Get well soon!");
    bool showLogoText = true;            // the credit line at the very bottom

    // The settings stored for the business; the defaults when there is no
    // row. A row that is not a JSON object, or a key of the wrong type, reads
    // as the default of that field (a broken row must not stop every print).
    static PrintSettings load(Db& db, int64_t businessId);
    // Writes the row (insert or replace), keys in a fixed order.
    void save(Db& db, int64_t businessId) const;
    static std::string key(int64_t businessId);

    // The page of this paper size (rolls: 1 pt high here; the painter
    // grows them to their content).
    QPageLayout format() const;
    // The paper size as laid out: "58", "A4" or "80".
    static QString effectiveSize(const QString& size);
    // The base text size in points: 9.5 for A4, 6.6 for 58 mm, 7.6 otherwise.
    static double baseSize(const QString& size);
};

} // namespace tillora
