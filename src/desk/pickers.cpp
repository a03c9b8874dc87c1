/*
 * Lets the user find a customer or a medicine by typing, with the SQL run on a worker so that the
 * keyboard does not wait for it. A change of text goes through PickerReads::start, which numbers
 * the read, runs the search on a read-only connection and passes the answer on only if no newer
 * read or cancel has come since. PickerSheet and MedicinePickerField keep the rows in `found` in
 * the order shown, so a row number on screen is an index into it, and choose() relies on that.
 */
#include "desk/pickers.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/stock_queries.h"
#include "store/translatable.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace tillora {

namespace {

// An empty text gives "%%", which matches any value but NULL; this is how the sheet lists rows
// before anything is typed.
std::string like(const QString& q) { return "%" + q.toStdString() + "%"; }

// Stops a search without a database before it builds a query; the reference is the session's own
// connection, not a copy.
Db& dbOf(const TlSession& session) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    return *session.db;
}

// A value's text; "-" when it is missing or empty.
QString orDash(const Json& value) {
    const QString text = value.is_null() ? QString() : textOf(value);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Format 'f' with no decimals rounds to a whole number and keeps large ones out of exponent form:
// 12.6 reads "13" and 1000000 reads "1000000".
QString whole(const Json& value) { return QString::number(asNum(value), 'f', 0); }

} // namespace

// The values are bound in the order of the question marks: business, name, phone. The search text
// is bound too, so a quote in it cannot end the SQL string.
std::vector<Json> customerRows(const TlSession& session, const QString& q) {
    return dbOf(session).query(
        "SELECT * FROM parties WHERE business_id = ? AND type <> 'Supplier' AND (name LIKE ? OR phone LIKE ?) "
        "ORDER BY name COLLATE NOCASE LIMIT 60",
        {session.businessId, like(q.trimmed()), like(q.trimmed())});
}

std::vector<Json> medicineRows(const TlSession& session, const QString& q, bool batches) {
    return pickerMedicines(dbOf(session), session.businessId, q.trimmed().toStdString(), batches);
}

// The length is taken after trimming, so " a " counts as one character and gives no rows without
// touching the database.
std::vector<Json> medicineFieldRows(const TlSession& session, const QString& text) {
    const QString q = text.trimmed();
    if (q.size() < 2) return {};
    return pickerMedicineNames(dbOf(session), session.businessId, q.toStdString());
}

// Allergies that are only spaces count as none. Otherwise they follow the phone and set `warns`,
// which makes showRows paint the whole second line red, phone included.
PickerLine customerLine(const Json& row) {
    PickerLine line;
    line.title = textOf(row.value("name", Json()));
    line.detail = textOf(row.value("phone", Json()));
    const QString allergies = textOf(row.value("allergies", Json())).trimmed();
    if (!allergies.isEmpty()) {
        line.detail += QStringLiteral("  |  ") + allergies;
        line.warns = true;
    }
    return line;
}

// `batches` must be the value the rows were read with, since it decides which columns are looked
// up. A batch B7 without an expiry day and with 12 in stock reads "Batch B7  |  Exp -  |  Qty 12".
// All values go into one arg() call, so a "%2" inside a batch number is not taken for a
// placeholder.
PickerLine medicineLine(const Json& row, bool batches) {
    PickerLine line;
    line.title = textOf(row.value("productName", Json()));
    if (batches)
        line.detail = tlCaption(nullptr, TLT("Batch %1  |  Exp %2  |  Qty %3"))
                          .arg(orDash(row.value("batch_no", Json())), orDash(row.value("expire_date", Json())),
                               whole(row.value("qty", Json())));
    else
        line.detail = tlCaption(nullptr, TLT("In stock %1  |  %2"))
                          .arg(whole(row.value("qty", Json())), kes(asNum(row.value("price", Json()))));
    return line;
}

// ---- PickerReads ----

// The worker's connection, opened by the first read and closed with the last
// holder; `newest` is the run the UI thread started last.
struct PickerReads::Connection {
    // Set before the first worker gets the connection and not changed after, so it is read without
    // a lock elsewhere; another path means a new Connection.
    QString path;
    // Guards `db`, both its opening and its use.
    std::mutex lock;
    std::unique_ptr<Db> db;
    // Atomic because the UI thread writes it without taking `lock`, which a running read may hold
    // for long.
    std::atomic<int> newest{0};
};

// The answers use `this`, so `context` must not outlive the PickerReads; both pickers pass the
// widget that holds it. If "am" is run 7 and "amo" run 8, run 7 skips its SQL when 8 was stored
// before it got the lock; if it was already searching, its rows are dropped on the UI thread.
void PickerReads::start(QObject* context, const TlSession& session, Search search,
                        std::function<void(std::vector<Json>)> landed, std::function<void(const QString&)> failed) {
    const QString path = session.db ? session.db->path() : QString();
    // A session on another database gets a fresh connection. Reads still running share ownership
    // of the old one, which closes when the last of them ends.
    if (!connection || connection->path != path) {
        connection = std::make_shared<Connection>();
        connection->path = path;
    }
    const int run = runs.start();
    // Must be stored before the work is handed over, or the worker could find an older number and
    // skip the read that is wanted.
    connection->newest.store(run);
    waiting = true;
    using Found = std::optional<std::vector<Json>>;
    deskOnWorker<Found>(
        context,
        [shared = connection, run, session, search = std::move(search)]() -> Found {
            // Held through the check, the opening and the search. The check comes after the wait
            // for the lock, so a read that queued behind a slow one sees the numbers given out
            // meanwhile.
            const std::lock_guard<std::mutex> hold(shared->lock);
            // A newer text is already on its way: this one need not be read.
            if (shared->newest.load() != run) return std::nullopt;
            // Raised on the worker, so a missing database reaches the caller through `failed` and
            // not as an exception out of start().
            if (shared->path.isEmpty()) throw UserError(TLT("Not signed in"));
            // Opened on first use; if opening raises, `db` stays empty and the next read tries
            // again.
            if (!shared->db) shared->db = deskReadOnly(shared->path);
            // The copy keeps business and user but points to the worker's connection, so the
            // search does not use the UI thread's one.
            TlSession onWorker = session;
            onWorker.db = shared->db.get();
            return search(onWorker);
        },
        [this, run, landed = std::move(landed)](Found rows) {
            // An outdated answer leaves `waiting` alone, because that flag now belongs to the
            // newer read. For the current one it is cleared first, so pending() is already false
            // inside `landed`.
            if (!runs.current(run)) return;
            waiting = false;
            landed(rows ? std::move(*rows) : std::vector<Json>());
        },
        [this, run, failed = std::move(failed)](const QString& reason) {
            // The failure of an outdated read is dropped as well, so no toast appears for a text
            // already replaced.
            if (!runs.current(run)) return;
            waiting = false;
            failed(reason);
        });
}

// Takes a new run number without starting a read: earlier answers become outdated, and reads still
// queued skip their SQL. `waiting` is cleared here because no answer will come to clear it.
void PickerReads::cancel() {
    runs.start();
    if (connection) connection->newest.store(runs.last());
    waiting = false;
}

// ---- PickerSheet ----

PickerSheet::PickerSheet(QWidget* parent, const TlSession& signedIn, const QString& hint, DeskIcon icon,
                         Search searchRows, Line lineOf, QWidget* empty)
    : DeskSheet(parent, Qt::Dialog | Qt::FramelessWindowHint), session(signedIn), search(std::move(searchRows)),
      line(std::move(lineOf)), emptyBlock(empty) {
    // The style sheet below selects the sheet by this name, so the two must change together.
    setObjectName(QStringLiteral("pickerSheet"));
    setModal(true);
    const DeskColors& c = deskColors();
    setStyleSheet(QStringLiteral("QDialog#pickerSheet { background: %1; border: 1px solid %2;"
                                 " border-top-left-radius: 16px; border-top-right-radius: 16px; }"
                                 "QListWidget { background: transparent; border: none; }"
                                 "QListWidget::item { border-bottom: 1px solid %2; }"
                                 "QListWidget::item:hover { background: %3; }")
                      .arg(css(c.surface), css(c.border), css(withAlpha(c.accent, 0.10))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->setSpacing(10);
    auto* grip = new QFrame(this);
    grip->setFixedSize(44, 5);
    grip->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(css(c.border)));
    layout->addWidget(grip, 0, Qt::AlignHCenter);

    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("pickerSearch"));
    field->setPlaceholderText(hint);
    tlKeepAccessibleName(field, hint);
    field->addAction(deskIcon(icon, c.muted, 18), QLineEdit::LeadingPosition);
    field->setClearButtonEnabled(true);
    layout->addWidget(field);

    stack = new QStackedWidget(this);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    stack->addWidget(list);
    // The stack becomes the parent of the block and deletes it with the sheet; without a block the
    // list is the only page.
    if (emptyBlock) stack->addWidget(emptyBlock);
    layout->addWidget(stack, 1);

    // Up, Down and Enter act on the rows wherever the keyboard is in the sheet.
    field->installEventFilter(this);
    list->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &PickerSheet::refresh);
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list->row(item)); });
    connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list->row(item)); });
    field->setFocus(Qt::OtherFocusReason);
    // Comes last, since it needs the field and its answer fills the list and the stack; it reads
    // the rows for the empty text.
    refresh();
}

void PickerSheet::showEvent(QShowEvent* event) {
    // Across the window's width, 72 % of its height, at its bottom.
    if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect frame = w->geometry();
        const int height = frame.height() * 72 / 100;
        // QRect::bottom() is top + height - 1, hence the + 1. A window 1000 high with its top at 0
        // has bottom 999; the sheet is 720 high, starts at 280 and ends at 999 too.
        setGeometry(frame.left(), frame.bottom() - height + 1, frame.width(), height);
    } else {
        resize(720, 560);
    }
    DeskSheet::showEvent(event);
    field->setFocus(Qt::OtherFocusReason);
}

void PickerSheet::refresh() {
    const QString q = field->text().trimmed();
    // The worker gets its own copies of the search and the text, as it may still be running when
    // the sheet is gone.
    reads.start(
        this, session, [search = search, q](const TlSession& onWorker) { return search(onWorker, q); },
        [this](std::vector<Json> rows) { showRows(std::move(rows)); },
        [this](const QString& reason) {
            // Clears the rows of the older text, so they cannot be chosen under the new one, and
            // also drops an Enter that was waiting.
            showRows({});
            tlToast(this, reason, true);
        });
}

void PickerSheet::showRows(std::vector<Json> rows) {
    // Replaced together with the list, one item for each row in the same order, which keeps list
    // row numbers valid as indexes into `found`.
    found = std::move(rows);
    list->clear();
    const DeskColors& c = deskColors();
    for (const Json& row : found) {
        const PickerLine text = line(row);
        auto* holder = new QWidget(list);
        auto* rows = new QVBoxLayout(holder);
        rows->setContentsMargins(8, 8, 8, 8);
        rows->setSpacing(2);
        rows->addWidget(plainLabel(text.title, deskFont(14, 700), c.ink, holder));
        rows->addWidget(plainLabel(text.detail, deskFont(12.5), text.warns ? hue::red : c.muted, holder));
        auto* item = new QListWidgetItem(list);
        // The item does not take its height from the widget set on it, so the size is passed on
        // here.
        item->setSizeHint(holder->sizeHint());
        list->setItemWidget(item, holder);
    }
    if (emptyBlock) stack->setCurrentWidget(found.empty() ? emptyBlock : static_cast<QWidget*>(list));
    // The first row stands ready for Enter.
    if (!found.empty()) list->setCurrentRow(0);
    // An Enter pressed before these rows came chooses now (nothing when none
    // was found: the sheet stays open).
    if (chooseWhenFound) {
        chooseWhenFound = false;
        choose(list->currentRow());
    }
}

int PickerSheet::highlighted() const { return list->currentRow(); }

void PickerSheet::moveHighlight(int step) {
    const int count = list->count();
    if (count == 0) return;
    const int from = list->currentRow();
    // The highlight stops at both ends: with 5 rows, Down on row 4 gives clamp(5, 0, 4) = 4. With
    // no row highlighted, either key goes to the first.
    const int next = from < 0 ? 0 : std::clamp(from + step, 0, count - 1);
    list->setCurrentRow(next);
    list->scrollToItem(list->item(next));
}

// Returning true keeps the key from the field, the list and the dialog's own handling of Enter.
// Other keys, Esc among them, and arrows with Control or Alt go on as usual.
bool PickerSheet::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == field || watched == list) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
            moveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The rows of the text typed last are on their way: Enter
            // chooses among them, not among those of an older text.
            if (reads.pending()) {
                chooseWhenFound = true;
                return true;
            }
            // No row: nothing to choose, and the sheet stays open.
            choose(list->currentRow());
            return true;
        default: break;
        }
    }
    return DeskSheet::eventFilter(watched, event);
}

PickerLine PickerSheet::lineAt(int index) const {
    if (index < 0 || index >= static_cast<int>(found.size())) return {};
    return line(found[static_cast<size_t>(index)]);
}

bool PickerSheet::showsEmptyBlock() const { return emptyBlock && stack->currentWidget() == emptyBlock; }

// An index out of range, such as the -1 of a list without a highlight, does nothing. The row is
// stored before accept(), because the caller reads chosen() once the modal loop ends.
void PickerSheet::choose(int index) {
    if (index < 0 || index >= static_cast<int>(found.size())) return;
    picked = found[static_cast<size_t>(index)];
    accept();
}

std::optional<Json> tlPickCustomer(QWidget* context, const TlSession& session) {
    QWidget* parent = context ? context->window() : nullptr;
    // Made without a parent; the sheet's stack takes ownership of it.
    auto* empty = new TlEmpty(DeskIcon::personOff, TLT("No matching customer"));
    PickerSheet sheet(
        parent, session, tlCaption(context, TLT("Search customer by name or phone")),
        DeskIcon::personSearch, [](const TlSession& s, const QString& q) { return customerRows(s, q); }, customerLine,
        empty);
    if (DeskModal::exec(sheet) != QDialog::Accepted) return std::nullopt;
    // Returned by value, so the row outlives the sheet, which is destroyed on return.
    return sheet.chosen();
}

std::optional<Json> tlPickMedicine(QWidget* context, const TlSession& session, bool batches) {
    QWidget* parent = context ? context->window() : nullptr;
    PickerSheet sheet(
        parent, session, tlCaption(context, TLT("Search medicine, code or batch")), DeskIcon::search,
        [batches](const TlSession& s, const QString& q) { return medicineRows(s, q, batches); },
        [batches](const Json& row) { return medicineLine(row, batches); });
    if (DeskModal::exec(sheet) != QDialog::Accepted) return std::nullopt;
    return sheet.chosen();
}

// ---- MedicinePickerField ----

MedicinePickerField::MedicinePickerField(std::function<void(const Json&)> onSelected, const QString& hint,
                                         QWidget* parent)
    : QLineEdit(parent), selected(std::move(onSelected)) {
    setPlaceholderText(tlCaption(this, hint));
    tlKeepAccessibleName(this, hint);
    addAction(deskIcon(DeskIcon::medicine, deskColors().muted, 18), QLineEdit::LeadingPosition);
    names = new QStandardItemModel(this);
    completer = new QCompleter(names, this);
    // Rows can match by code or meta as well as by name, so filtering them again by name would
    // hide some. Unfiltered, the popup's row numbers are also those of `found`, which choose()
    // needs.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The completer is attached with setWidget and not setCompleter, so the line edit does not
    // open it while typing; offer() does so when the rows are in.
    completer->setWidget(this);
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& index) { choose(index.row()); });
    // textEdited comes only from the user's typing, so the setText in choose() starts no new
    // search.
    connect(this, &QLineEdit::textEdited, this, &MedicinePickerField::refresh);
}

void MedicinePickerField::refresh(const QString& text) {
    const auto& session = DeskState::instance().session();
    if (!session || text.trimmed().size() < 2) {
        // Nothing to read; an answer still on its way for an older text is
        // dropped.
        reads.cancel();
        offer({});
        return;
    }
    reads.start(
        this, *session, [text](const TlSession& onWorker) { return medicineFieldRows(onWorker, text); },
        [this](std::vector<Json> rows) { offer(std::move(rows)); },
        [this](const QString& reason) {
            offer({});
            tlToast(this, reason, true);
        });
}

// Model and `found` are filled in the same order. The popup opens only while the field is visible,
// as an answer can land after its page was hidden.
void MedicinePickerField::offer(std::vector<Json> rows) {
    found = std::move(rows);
    names->clear();
    for (const Json& row : found) names->appendRow(new QStandardItem(textOf(row.value("productName", Json()))));
    if (found.empty())
        completer->popup()->hide();
    else if (isVisible())
        completer->complete();
}

void MedicinePickerField::choose(int index) {
    if (index < 0 || index >= static_cast<int>(found.size())) return;
    // A copy, so the row stays valid for the callback even if `found` is replaced while it runs.
    const Json row = found[static_cast<size_t>(index)];
    setText(textOf(row.value("productName", Json())));
    if (completer->popup()) completer->popup()->hide();
    if (selected) selected(row);
}

} // namespace tillora
