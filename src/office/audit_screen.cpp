#include "office/audit_screen.h"

#include "desk/state.h"
#include "desk/worker.h"
#include "desk/kit/card_list.h"
#include "desk/kit/export_job.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "office/audit_data.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The entries' cards: the bar in the entry's colour, the action in bold, the
// detail on at most two lines and the muted time and staff name.
DeskCardLook entryLook() {
    DeskCardLook look;
    look.titleWeight = 700;
    look.noteSize = 11.5;
    look.padY = 14;
    look.lineGap = 2;
    look.gap = 10;
    return look;
}

} // namespace

AuditLogScreen::AuditLogScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("auditScreen"));
    auto* holder = setContentColumn();

    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 0);
    outer->setSpacing(12);
    search = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                            tlCaption(this, TLT("Search")), false, body);
    search->setObjectName(QStringLiteral("auditSearch"));
    outer->addWidget(search);
    list = new DeskCardList(entryLook(), body);
    list->setObjectName(QStringLiteral("auditList"));
    outer->addWidget(list, 1);

    exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("auditExport"));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, Qt::white, 22));
    exportButton->setToolTip(tlCaption(this, TLT("Export to Excel")));
    exportButton->setAutoRaise(true);
    exportButton->setEnabled(false);
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportAll(); }));
    holder->addWidget(tlPage(TLT("Activity Log"), body, {exportButton}));
}

AuditLogScreen::~AuditLogScreen() = default;

void AuditLogScreen::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == searchText) return;
    searchText = trimmed;
    if (status() == Status::unread) return; // the first load reads it
    reload();
}

void AuditLogScreen::load() {
    if (!session) session = signedIn();
    // On a worker, with the list showing what it had until the newest read
    // lands (an older one, overtaken, never does). Without a search: the
    // newest entries, one walk down the index; a search reads every entry
    // of the business. One more than is shown tells whether there are
    // others, without counting every entry.
    const int64_t business = session->businessId;
    const QString text = searchText;
    loadOnWorker<std::vector<Json>>(
        [business, text](Db& db) {
            if (text.isEmpty()) return auditEntries(db, business, text, kAuditShown + 1);
            try {
                return auditEntries(db, business, text, kAuditShown + 1);
            } catch (const std::exception& e) {
                throw UserError(tlFill(TLT("The search could not be run: %1"), {deskFailureText(e)}));
            }
        },
        [this](std::vector<Json> found) {
            loaded = std::move(found);
            hasMore = loaded.size() > static_cast<size_t>(kAuditShown);
            if (hasMore) loaded.pop_back();
        });
}

void AuditLogScreen::render() {
    const DeskColors& c = deskColors();
    if (note) {
        outer->removeWidget(note);
        note->hide();
        note->deleteLater();
        note = nullptr;
    }
    exportButton->setEnabled(!loaded.empty() && !exporting);
    // The cards are painted from these texts; only those on screen are drawn.
    std::vector<DeskCardItem> entries;
    entries.reserve(loaded.size());
    for (const Json& row : loaded) {
        DeskCardItem e;
        e.key = static_cast<qlonglong>(asInt(row.value("id", Json())));
        const QString action = textOf(row, "action");
        e.title = auditShownAction(this, action);
        e.detail = textOf(row, "detail");
        e.note = textOf(row, "at") + QStringLiteral("  |  ") + textOf(row, "user_name");
        e.bar = auditColour(action);
        entries.push_back(std::move(e));
    }
    // The list stays where it was scrolled to (a data tick reads again).
    list->setCards(std::move(entries));
    list->setVisible(!loaded.empty());
    if (loaded.empty()) {
        auto* empty = new TlEmpty(DeskIcon::search, tlCaption(this, TLT("Nothing recorded yet")));
        empty->setObjectName(QStringLiteral("auditEmpty"));
        note = empty;
        outer->addWidget(note, 1);
        return;
    }
    if (hasMore) {
        QLabel* more = plainLabel(tlCaption(this, TLT("Showing the newest %1 entries. Search to find the others; the "
                                                      "export holds every matching entry."))
                                      .arg(kAuditShown),
                                  deskFont(12.5), c.muted);
        more->setObjectName(QStringLiteral("auditMore"));
        more->setWordWrap(true);
        note = more;
        outer->insertWidget(1, note);
    }
}

void AuditLogScreen::exportAll() {
    if (!session || loaded.empty() || exporting) return;
    const auto pass = deskMayExport(this, exportFileName(kAuditExportTitle));
    if (!pass) return;
    const int64_t business = session->businessId;
    const QString text = searchText;
    exporting = true;
    exportButton->setEnabled(false);
    // Every matching entry, read and written on a worker.
    deskExportOnWorker(
        *pass, this, session->db->path(), exportFileName(kAuditExportTitle),
        [business, text](Db& db, const QString& file) {
            writeWorkbook(file, std::nullopt, auditExportHeader(),
                          auditExportRows(auditEntries(db, business, text, std::nullopt)));
        },
        [this] {
            exporting = false;
            exportButton->setEnabled(!loaded.empty());
        });
}

} // namespace tillora
