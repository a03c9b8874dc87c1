#include "office/audit_screen.h"

#include "desk/desk_worker.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_files.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_icons.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/tl_ui.h"
#include "office/audit_data.h"
#include "platform/app_folders.h"
#include "store/errors.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The narrow bar at the left of an entry, in its colour.
class EntryBar : public QWidget {
public:
    EntryBar(QColor colour, QWidget* parent) : QWidget(parent), colour(colour) { setFixedSize(4, 38); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor colour;
};

QString textOf(const Json& row, const char* key) {
    const Json v = row.value(key, Json());
    return v.is_null() ? QString() : qstr(asText(v));
}

} // namespace

AuditLogScreen::AuditLogScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("auditScreen"));
    auto* content = new QWidget(this);
    auto* holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);

    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 0);
    outer->setSpacing(12);
    search = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                            tlCaption(this, QStringLiteral("Search")), false, body);
    search->setObjectName(QStringLiteral("auditSearch"));
    outer->addWidget(search);
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 16);
    list->setSpacing(0);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("auditExport"));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, Qt::white, 22));
    exportButton->setToolTip(tlCaption(this, QStringLiteral("Export to Excel")));
    exportButton->setAutoRaise(true);
    exportButton->setEnabled(false);
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportAll(); }));
    holder->addWidget(new TlPage(QStringLiteral("Activity Log"), body, {exportButton}));
}

void AuditLogScreen::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == searchText) return;
    searchText = trimmed;
    if (status() == Status::unread) return; // the first load reads it
    if (searchText.isEmpty()) reload();
    else startSearch();
}

void AuditLogScreen::load() {
    if (!session) session = TlSession::current();
    if (!searchText.isEmpty()) {
        // A search reads every entry of the business; it runs on a worker
        // while the list shows what it had.
        startSearch();
        return;
    }
    // No search: the newest entries, one walk down the index. A search still
    // running is dropped. One more than is shown tells whether there are
    // others, without counting every entry.
    runs.start();
    searchRunning = false;
    loaded = auditEntries(*session->db, session->businessId, searchText, kAuditShown + 1);
    hasMore = loaded.size() > static_cast<size_t>(kAuditShown);
    if (hasMore) loaded.pop_back();
}

void AuditLogScreen::startSearch() {
    if (!session) session = TlSession::current();
    const int run = runs.start();
    searchRunning = true;
    const QString path = session->db->path();
    const int64_t business = session->businessId;
    const QString text = searchText;
    deskOnWorker<std::vector<Json>>(
        this,
        [path, business, text] {
            const auto db = deskReadOnly(path);
            return auditEntries(*db, business, text, kAuditShown + 1);
        },
        [this, run](std::vector<Json> found) {
            if (!runs.current(run)) return; // a newer search or load came after it
            searchRunning = false;
            loaded = std::move(found);
            hasMore = loaded.size() > static_cast<size_t>(kAuditShown);
            if (hasMore) loaded.pop_back();
            if (status() == Status::shown) guard([this] { render(); });
        },
        [this, run](const QString& reason) {
            if (!runs.current(run)) return;
            searchRunning = false;
            tlToast(this, QStringLiteral("The search could not be run: %1").arg(reason), true);
        });
}

void AuditLogScreen::render() {
    const DeskColors& c = deskColors();
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    exportButton->setEnabled(!loaded.empty() && !exporting);
    if (loaded.empty()) {
        auto* empty = new TlEmpty(DeskIcon::search, tlCaption(this, QStringLiteral("Nothing recorded yet")));
        empty->setObjectName(QStringLiteral("auditEmpty"));
        list->addWidget(empty);
        list->addStretch(1);
        return;
    }
    if (hasMore) {
        QLabel* more = plainLabel(QStringLiteral("Showing the newest %1 entries. Search to find the others; the "
                                                 "export holds every matching entry.")
                                      .arg(kAuditShown),
                                  deskFont(12.5), c.muted);
        more->setObjectName(QStringLiteral("auditMore"));
        more->setWordWrap(true);
        list->addWidget(more);
        list->addSpacing(8);
    }
    for (const Json& row : loaded) list->addWidget(card(row));
    list->addStretch(1);
}

QWidget* AuditLogScreen::card(const Json& entry) {
    const DeskColors& c = deskColors();
    const QString action = textOf(entry, "action");
    const QColor colour = auditColour(action);
    auto* inside = new QWidget();
    auto* line = new QHBoxLayout(inside);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new EntryBar(colour, inside), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new ElidedLabel(action, 1, inside);
    title->setFont(deskFont(14, 700));
    title->setWholeTextTip(true);
    setTextColor(title, c.ink);
    texts->addWidget(title);
    const QString detail = textOf(entry, "detail");
    if (!detail.isEmpty()) {
        auto* d = new ElidedLabel(detail, 2, inside);
        d->setObjectName(QStringLiteral("auditDetail"));
        d->setFont(deskFont(12.5));
        d->setWholeTextTip(true);
        setTextColor(d, c.ink);
        texts->addWidget(d);
    }
    auto* meta = new ElidedLabel(textOf(entry, "at") + QStringLiteral("  |  ") + textOf(entry, "user_name"), 1, inside);
    meta->setFont(deskFont(11.5));
    setTextColor(meta, c.muted);
    texts->addWidget(meta);
    line->addLayout(texts, 1);
    auto* framed = new TlCard(inside);
    framed->setObjectName(QStringLiteral("auditEntry"));
    framed->setProperty("entryId", QVariant::fromValue<qlonglong>(asInt(entry.value("id", Json()))));
    framed->setProperty("colour", colour.name());
    return framed;
}

void AuditLogScreen::exportAll() {
    if (!session || loaded.empty() || exporting) return;
    if (!deskMayExport()) return;
    const QString folder = QDir(AppFolders::temporary())
                               .filePath(QStringLiteral("tillora-export-") +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("Could not export: the temporary folder is not writable."));
    const QString file = QDir(folder).filePath(exportFileName(kAuditExportTitle));
    const QString path = session->db->path();
    const int64_t business = session->businessId;
    const QString text = searchText;
    exporting = true;
    exportButton->setEnabled(false);
    // Every matching entry, read on a connection of its own.
    deskOnWorker<QString>(
        this,
        [path, business, text, file] {
            const auto db = deskReadOnly(path);
            writeWorkbook(file, std::nullopt, auditExportHeader(),
                          auditExportRows(auditEntries(*db, business, text, std::nullopt)));
            return QString();
        },
        [this, folder, file](const QString&) { exportDone(folder, file, {}); },
        [this, folder, file](const QString& reason) {
            exportDone(folder, file, QStringLiteral("Could not export: %1").arg(reason));
        });
}

void AuditLogScreen::exportDone(const QString& folder, const QString& file, const QString& failure) {
    exporting = false;
    exportButton->setEnabled(!loaded.empty());
    struct Tidy {
        QString folder;
        ~Tidy() { QDir(folder).removeRecursively(); }
    } tidy{folder};
    if (!failure.isEmpty()) {
        tlToast(this, failure, true);
        return;
    }
    guard([&] { deskSaveFile(file); });
}

} // namespace tillora
