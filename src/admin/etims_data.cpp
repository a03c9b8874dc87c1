/*
 * Gathers what the invoice queue page shows and words its texts. One function reads a limited list
 * of rows and two counts that cover the whole business; the others turn those figures into English
 * text without touching the database.
 */
#include "admin/etims_data.h"

#include "admin/etims_config.h"
#include "store/db.h"

#include <QLocale>

namespace tillora {

EtimsQueuePage loadEtimsQueue(Db& db, int64_t businessId, const EtimsConfig& config) {
    EtimsQueuePage page;
    page.ready = config.ready();
    page.notReady = config.notReadyReason();
    page.rows = db.query("SELECT id, business_id, sale_id, invoice, status, attempts, last_error, receipt_no, "
                         "signature, internal_data, sdc_id, sdc_time, created_at, sent_at FROM etims_queue "
                         "WHERE business_id = ? ORDER BY id DESC LIMIT ?",
                         {businessId, EtimsQueuePage::kShown});
    // IS NOT also counts a row whose status is null, which <> would skip. INDEXED BY makes SQLite
    // refuse the query when it cannot use that index, so the condition and the index must be
    // changed together.
    page.waiting =
        db.count("SELECT COUNT(*) FROM etims_queue INDEXED BY etims_queue_waiting "
                 "WHERE business_id = ? AND status IS NOT 'Sent'",
                 {businessId});
    // A list shorter than the limit is already the whole queue, so its size is the total. Only a
    // full list of 2000 needs the extra count.
    page.total = static_cast<int64_t>(page.rows.size()) < EtimsQueuePage::kShown
                     ? static_cast<int64_t>(page.rows.size())
                     : db.count("SELECT COUNT(*) FROM etims_queue WHERE business_id = ?", {businessId});
    return page;
}

QString etimsSubtitle(const EtimsQueuePage& page) {
    const QLocale english(QLocale::English);
    QString text = page.ready ? english.toString(static_cast<qlonglong>(page.waiting)) +
                                    QStringLiteral(" waiting to send \u00B7 sent automatically every 2 minutes when online")
                              : page.notReady;
    // With 2500 rows in the queue this adds "newest 2,000 of 2,500 listed".
    if (page.total > static_cast<int64_t>(page.rows.size()))
        text += QStringLiteral(" \u00B7 newest %1 of %2 listed")
                    .arg(english.toString(static_cast<qlonglong>(page.rows.size())),
                         english.toString(static_cast<qlonglong>(page.total)));
    return text;
}

QString etimsSentText(int count) { return QString::number(count) + QStringLiteral(" sent to KRA."); }

} // namespace tillora
