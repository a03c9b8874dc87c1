/*
 * Reads the reorder list on a worker and shows it as cards, with an export of the same rows. The
 * worker's answer lands in one member, which both the page and the workbook are made from, so the
 * export matches the rows last read and runs no query of its own. A separate flag tells a list
 * that is still awaited from one that came back empty.
 */
#include "stock/reorder_list_screen.h"

#include "desk/state.h"
#include "desk/kit/card_list.h"
#include "desk/kit/files.h"
#include "desk/kit/icons.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/column_page.h"
#include "desk/kit/page.h"
#include "desk/kit/ui.h"
#include "stock/reorder_list_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tillora {

namespace {

// A stock or level with no decimals.
QString whole(const Json& v) { return QString::number(std::llround(num(v))); }

} // namespace

ReorderListScreen::ReorderListScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("reorderListScreen"));
    holder = setContentColumn();
}

void ReorderListScreen::load() {
    const TlSession& s = signedIn();
    // Only the newest read may replace the list.
    const QString path = s.db->path();
    // The business and the day are taken here and captured by value, so the worker touches neither
    // the session nor this screen, and one read keeps to one day even across midnight.
    const int64_t business = s.businessId;
    const std::string today = sstr(storedDay(Clock::now().date()));
    readOnWorker<std::vector<Json>>(
        runs, readRunning, read,
        [path, business, today] {
            // The worker opens its own read-only connection from the path instead of using the
            // session's.
            const auto db = deskReadOnly(path);
            return reorderList(*db, business, today);
        },
        [this](std::vector<Json> rows) { loaded = std::move(rows); });
}

void ReorderListScreen::exportList() {
    // The button is disabled for an empty list, but this method is public and can be called
    // without it.
    if (loaded.empty()) return;
    deskExportWorkbook(QStringLiteral("Tillora Reorder List"), std::nullopt, reorderListHeader(),
                       reorderListExport(loaded));
}

void ReorderListScreen::render() {
    auto* exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("reorderListExport"));
    exportButton->setToolTip(tlCaption(this, TLT("Export to Excel")));
    // The button has only an icon, so its name has to be given for screen readers.
    deskSetAccessibleName(exportButton, tlCaption(this, TLT("Export to Excel")));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, QColor(Qt::white), 22));
    exportButton->setIconSize(QSize(22, 22));
    exportButton->setAutoRaise(true);
    exportButton->setCursor(Qt::PointingHandCursor);
    // This is also off before the first read answers, as the list is still empty then.
    exportButton->setEnabled(!loaded.empty());
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportList(); }));

    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);
    const QString title =
        tlCaption(this, TLT("Reorder List")) + QStringLiteral(" (%1)").arg(static_cast<qint64>(loaded.size()));
    auto* next = tlPage(title, body, {exportButton});

    // The flag is tested before the list: an empty list means that nothing is short only once a
    // read has answered.
    if (!read) {
        auto* waiting = new TlEmpty(DeskIcon::box, tlCaption(this, TLT("Loading\u2026")));
        waiting->setObjectName(QStringLiteral("reorderListLoading"));
        column->addWidget(waiting);
    } else if (loaded.empty()) {
        auto* empty = new TlEmpty(DeskIcon::box, TLT("Nothing is below its reorder level"));
        empty->setObjectName(QStringLiteral("reorderListEmpty"));
        column->addWidget(empty);
    } else {
        const QString min = tlCaption(this, QStringLiteral("min"));
        std::vector<DeskCardItem> cards(loaded.size());
        for (size_t i = 0; i < loaded.size(); ++i) {
            const Json& r = loaded[i];
            DeskCardItem& card = cards[i];
            const Json name = r.value("productName", Json());
            card.title = name.is_null() ? QString() : textOf(name);
            const Json stock = r.value("qty", Json(0));
            card.figure = whole(stock);
            // The colour follows the unrounded stock, so 0.4 on hand shows as 0 but stays amber.
            card.figureColour = num(stock) > 0 ? hue::amber : hue::red;
            card.figureNote = min + QLatin1Char(' ') + whole(r.value("alert_qty", Json(0)));
            // The key is the medicine's id and not its position, which can change with the next
            // read.
            card.key = QVariant::fromValue(static_cast<qint64>(asInt(r.value("id", Json(0)))));
        }
        auto* list = new DeskCardList();
        list->setObjectName(QStringLiteral("reorderListCards"));
        // Every card has one line of title and the same figure block, so one
        // card's height serves all: thousands are laid out at once.
        list->setUniformItemSizes(true);
        list->setCards(std::move(cards));
        column->addWidget(list, 1);
    }
    // The new page goes in last, when its body is complete.
    deskSwapPage(holder, page, next);
}

} // namespace tillora
