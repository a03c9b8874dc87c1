/*
 * Shows purchase orders or quotations in one grid, the kind being fixed by the type given to the
 * constructor. A load reads the rows on a worker, take() adds the display texts to them, and
 * render() puts the rows into the kept grid and builds a new page around it. Double-clicks and row
 * buttons lead to edit, share or receive, and the title button to create. After create, edit or
 * receive, the list is read again only when the dialog reports success.
 */
#include "purchasing/documents_screen.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/files.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/icons.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "purchasing/documents_data.h"
#include "purchasing/documents_dialogs.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

DocumentsScreen::DocumentsScreen(const QString& docType, QWidget* parent) : DeskScreen(parent), type(docType) {
    setObjectName(isPo() ? QStringLiteral("purchaseOrdersScreen") : QStringLiteral("quotationsScreen"));
    holder = setContentColumn();
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("docsGrid"));
    table->setRowHeight(40);
    // The type is part of the key, giving "documents_PO" and "documents_QT", so the two kinds of
    // screen do not share one key.
    table->setKey(QStringLiteral("documents_") + type);
    table->setOnOpen([this](const Json& row) { guard([&] { edit(row); }); });
}

// Expects the stored status, not its translation. Whatever is not one of the three words, an empty
// status included, gets amber.
QColor DocumentsScreen::statusColour(const QString& status) {
    if (status == QLatin1String("Received")) return hue::green;
    if (status == QLatin1String("Sent")) return hue::brandBlue;
    if (status == QLatin1String("Cancelled")) return hue::red;
    return hue::amber;
}

std::vector<DeskCol> DocumentsScreen::columns() {
    std::vector<DeskCol> cols;
    DeskCol number = DeskCol::text(tlTr(this, TLT("Number")), "doc_no");
    number.width = 120;
    cols.push_back(number);
    cols.push_back(DeskCol::text(tlTr(this, isPo() ? TLT("Supplier") : TLT("Customer or insurer")),
                                 "party_name", 4));
    DeskCol day = DeskCol::text(tlTr(this, TLT("Date")), "doc_date");
    day.width = 110;
    cols.push_back(day);
    DeskCol items = DeskCol::text(tlTr(this, TLT("Items")), "items_text");
    items.width = 90;
    items.numeric = true;
    cols.push_back(items);
    if (!isPo()) {
        DeskCol total = DeskCol::num(tlTr(this, TLT("Total")), "total");
        total.width = 130;
        cols.push_back(total);
    }
    // The pill shows the translated text, but its colour comes from the stored status, because
    // statusColour compares with the stored English words.
    DeskCol status = DeskCol::pill(tlTr(this, TLT("Status")), "status_text", [](const Json& row) {
        return statusColour(textOf(row.value("status", Json())));
    });
    status.width = 120;
    cols.push_back(status);
    const bool po = isPo();
    cols.push_back(buttonsColumn(
        po ? 80 : 44,
        [po](const Json& row) {
            // The click handler knows the buttons by position: Share is always 0 and Receive, when
            // present, is 1. A button added before them would shift those numbers.
            std::vector<DeskCellButton> b = {{DeskIcon::copy, TLT("Share"), std::nullopt}};
            if (po && !docIsClosed(textOf(row.value("status", Json()))))
                b.push_back({DeskIcon::truck, TLT("Receive"), hue::green});
            return b;
        },
        [this](const Json& row, int button) {
            guard([&] {
                if (button == 0)
                    share(row);
                else
                    receive(row);
            });
        }));
    return cols;
}

void DocumentsScreen::load() {
    const TlSession session = signedIn();
    // The orders or quotations with their lines: read on a worker; their
    // texts are put in the screen's language here, on the UI thread.
    const int64_t business = session.businessId;
    // The type and business id are copied into locals, so the worker's function reads no member of
    // the screen.
    const QString asked = type;
    loadOnWorker<std::vector<Json>>([business, asked](Db& db) { return loadDocuments(db, business, asked); },
                                    [this](std::vector<Json> rows) { take(std::move(rows)); });
}

void DocumentsScreen::take(std::vector<Json> rows) {
    loaded = std::move(rows);
    for (Json& row : loaded) {
        // Lines that cannot be read give a dash instead of a count, and the row stays in the list.
        // "status" keeps its stored value beside the new "status_text", since the colour and the
        // closed check still need it.
        const auto lines = docLinesOf(row.value("lines", Json()));
        row["items_text"] = lines ? sstr(tlCount(this, static_cast<qint64>(lines->size()), QStringLiteral("item"), QStringLiteral("items"))) : "—";
        const QString status = textOf(row.value("status", Json()));
        row["status_text"] = sstr(status.isEmpty() ? tlTr(this, TLT("Draft")) : tlStatus(this, status));
    }
}

void DocumentsScreen::render() {
    table->setColumns(columns());
    table->setEmptyText(tlTr(this, TLT("Nothing recorded yet")) + QStringLiteral(". ") +
                        tlTr(this, isPo() ? TLT("Order from your reorder list, send it to the supplier, "
                                                           "then receive it into stock.")
                                          : TLT("Price a list of medicines and send it to a customer.")));
    table->setRows(loaded);
    // The grid is taken out of the old page before that page is dropped, otherwise it would go
    // with its parent. On the first render there is no page yet.
    if (page) {
        table->setParent(nullptr);
        deskDropPage(holder, page);
    }
    // The button says what it makes: an order here, a quotation there.
    auto* add = new QPushButton(tlTr(this, isPo() ? TLT("New order") : TLT("New quotation")));
    add->setObjectName(QStringLiteral("docsNew"));
    add->setProperty("kind", "filled");
    add->setIcon(deskIcon(DeskIcon::plus, QColor(Qt::white), 18));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, guarded([this] { create(); }));
    page = new DeskPage(tlTr(this, isPo() ? TLT("Purchase Orders") : TLT("Quotations")), table,
                        tlTr(this, isPo() ? TLT("Double-click an open order to edit it. Receive it when the goods arrive.")
                                          : TLT("Double-click an open quotation to edit it.")),
                        {add});
    holder->addWidget(page);
}

void DocumentsScreen::create() {
    if (editDocument(this, type, Json())) reload();
}

void DocumentsScreen::edit(const Json& doc) {
    // The grid's open handler passes on every row, so closed documents are stopped here, without a
    // message.
    if (docIsClosed(textOf(doc.value("status", Json())))) return;
    if (editDocument(this, type, doc)) reload();
}

void DocumentsScreen::share(const Json& doc) {
    deskCopyText(shareText(doc, tlPharmacyName(signedIn())));
}

void DocumentsScreen::receive(const Json& doc) {
    // Checks again what the Receive button already depends on, because this method is public and
    // can be called without the button.
    if (!isPo() || docIsClosed(textOf(doc.value("status", Json())))) return;
    if (receiveOrder(this, doc)) reload();
}

} // namespace tillora
