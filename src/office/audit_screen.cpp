#include "office/audit_screen.h"

#include "desk/desk_state.h"
#include "desk/desk_worker.h"
#include "desk/kit/desk_export_job.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_files.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_icons.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "desk/kit/tl_ui.h"
#include "office/audit_data.h"
#include "store/errors.h"

#include <QAbstractListModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace audit_detail {

// One shown entry, in the texts its card paints.
struct Entry {
    qlonglong id = 0;
    QString action;
    QString detail;
    QString meta; // "at  |  staff name"
    QColor colour;
};

QString textOf(const Json& row, const char* key) {
    const Json v = row.value(key, Json());
    return v.is_null() ? QString() : qstr(asText(v));
}

// The card of an entry as the kit's cards look (a surface with a border and
// a soft shadow, 14 inside, 10 below): the bar in the entry's colour, then
// the action in bold, the detail on at most two lines and the muted time and
// staff name, each cut with an ellipsis.
struct CardFonts {
    QFont title = deskFont(14, 700);
    QFont detail = deskFont(12.5);
    QFont meta = deskFont(11.5);
    int titleHeight = QFontMetrics(title).height();
    int detailHeight = QFontMetrics(detail).height();
    int metaHeight = QFontMetrics(meta).height();
};

constexpr int kBorder = 1, kPadding = 14, kGap = 10, kBarWidth = 4, kBarHeight = 38, kBarSpace = 12, kLineGap = 2;

// Line breaks in a text count as spaces: the card has its own lines.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Where the parts of a card go in a row of the list.
struct CardPlaces {
    QRect card, bar, title, detail, meta;
    int detailLines = 0;
};

// The detail's lines at a width: one when it fits, else two (the second cut).
int detailLinesAt(const Entry& e, const CardFonts& f, int width) {
    if (e.detail.isEmpty()) return 0;
    return QFontMetrics(f.detail).horizontalAdvance(oneLine(e.detail)) <= width ? 1 : 2;
}

int textsHeight(const CardFonts& f, int detailLines) {
    return f.titleHeight + kLineGap + (detailLines > 0 ? detailLines * f.detailHeight + kLineGap : 0) + f.metaHeight;
}

int textLeft() { return kBorder + kPadding + kBarWidth + kBarSpace; }

int rowHeight(const Entry& e, const CardFonts& f, int width) {
    const int lines = detailLinesAt(e, f, width - textLeft() - kBorder - kPadding);
    return 2 * (kBorder + kPadding) + std::max(kBarHeight, textsHeight(f, lines)) + kGap;
}

CardPlaces placeCard(const Entry& e, const CardFonts& f, const QRect& row) {
    CardPlaces at;
    at.card = row.adjusted(0, 0, -1, -kGap - 1);
    const int textX = row.left() + textLeft();
    const int textWidth = std::max(0, row.right() - kBorder - kPadding - textX + 1);
    at.detailLines = detailLinesAt(e, f, textWidth);
    const int inner = at.card.height() + 1 - 2 * (kBorder + kPadding);
    const int innerTop = row.top() + kBorder + kPadding;
    const int texts = textsHeight(f, at.detailLines);
    at.bar = QRect(row.left() + kBorder + kPadding, innerTop + (inner - kBarHeight) / 2, kBarWidth, kBarHeight);
    int y = innerTop + (inner - texts) / 2;
    at.title = QRect(textX, y, textWidth, f.titleHeight);
    y += f.titleHeight + kLineGap;
    if (at.detailLines > 0) {
        at.detail = QRect(textX, y, textWidth, at.detailLines * f.detailHeight);
        y += at.detail.height() + kLineGap;
    }
    at.meta = QRect(textX, y, textWidth, f.metaHeight);
    return at;
}

// The detail as drawn: its first line as the text wraps, then all the rest
// cut with an ellipsis on the second.
QStringList detailLines(const QString& detail, const QFont& font, int width, int lines) {
    const QString text = oneLine(detail);
    const QFontMetrics fm(font);
    if (lines <= 1) return {fm.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    return {text.left(rest).trimmed(), fm.elidedText(text.mid(rest), Qt::ElideRight, width)};
}

class EntryModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<Entry> next) {
        beginResetModel();
        entries = std::move(next);
        endResetModel();
    }
    const Entry& at(int row) const { return entries.at(static_cast<size_t>(row)); }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Entry& e = at(index.row());
        if (role == Qt::DisplayRole) return e.action;
        if (role == AuditLogScreen::kEntryIdRole) return e.id;
        if (role == AuditLogScreen::kColourRole) return e.colour.name();
        return {};
    }

private:
    std::vector<Entry> entries;
};

class CardDelegate final : public QStyledItemDelegate {
public:
    CardDelegate(EntryModel* model, QListView* view) : QStyledItemDelegate(view), model(model), view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = view->viewport()->width();
        return {width, rowHeight(model->at(index.row()), fonts, width)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const DeskColors& c = deskColors();
        const Entry& e = model->at(index.row());
        const CardPlaces at = placeCard(e, fonts, option.rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The shadow: layers 1 to 4 below the card, darkest nearest it.
        const int shadowAlpha = deskDark() ? 70 : 22;
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 0, 0, shadowAlpha / 3));
        for (int i = 1; i <= 4; ++i) p->drawRoundedRect(QRectF(at.card).translated(0.5, i + 0.5), 12, 12);
        p->setPen(QPen(c.border, kBorder));
        p->setBrush(c.surface);
        p->drawRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, 0.5, 0.5), 12, 12);
        p->setPen(Qt::NoPen);
        p->setBrush(e.colour);
        p->drawRoundedRect(QRectF(at.bar), 2, 2);
        p->restore();

        p->save();
        p->setPen(c.ink);
        p->setFont(fonts.title);
        p->drawText(at.title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(fonts.title).elidedText(oneLine(e.action), Qt::ElideRight, at.title.width()));
        if (at.detailLines > 0) {
            p->setFont(fonts.detail);
            int y = at.detail.top();
            for (const QString& line : detailLines(e.detail, fonts.detail, at.detail.width(), at.detailLines)) {
                p->drawText(QRect(at.detail.left(), y, at.detail.width(), fonts.detailHeight),
                            Qt::AlignLeft | Qt::AlignVCenter, line);
                y += fonts.detailHeight;
            }
        }
        p->setPen(c.muted);
        p->setFont(fonts.meta);
        p->drawText(at.meta, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(fonts.meta).elidedText(oneLine(e.meta), Qt::ElideRight, at.meta.width()));
        p->restore();
    }

    // The whole action over the title, the whole detail over the detail.
    QString tipAt(const QModelIndex& index, const QRect& row, const QPoint& pos) const {
        const Entry& e = model->at(index.row());
        const CardPlaces at = placeCard(e, fonts, row);
        if (at.title.contains(pos)) return e.action;
        if (at.detailLines > 0 && at.detail.contains(pos)) return e.detail;
        return {};
    }

    // New fonts after a theme or language change.
    void refresh() { fonts = CardFonts(); }

private:
    EntryModel* model;
    QListView* view;
    CardFonts fonts;
};

// The list: no selection and nothing happens on a click (the cards were
// never buttons); a click gives it the focus, the arrow keys, the page keys,
// Home and End scroll it.
class EntryList final : public QListView {
public:
    explicit EntryList(QWidget* parent) : QListView(parent) {
        setObjectName(QStringLiteral("auditList"));
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setResizeMode(QListView::Adjust);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setCards(CardDelegate* d) {
        cards = d;
        setItemDelegate(d);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QScrollBar* bar = verticalScrollBar();
        switch (event->key()) {
        case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
        case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
        default: event->ignore(); return; // left to the screen and the window
        }
        event->accept();
    }
    void mousePressEvent(QMouseEvent*) override { setFocus(Qt::MouseFocusReason); }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip && cards) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            const QString tip = index.isValid() ? cards->tipAt(index, visualRect(index), help->pos()) : QString();
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
        return QListView::viewportEvent(event);
    }
    void updateGeometries() override {
        QListView::updateGeometries();
        verticalScrollBar()->setSingleStep(24);
    }

private:
    CardDelegate* cards = nullptr;
};

} // namespace audit_detail

using audit_detail::Entry;

AuditLogScreen::AuditLogScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("auditScreen"));
    auto* content = new QWidget(this);
    auto* holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);

    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 0);
    outer->setSpacing(12);
    search = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                            tlCaption(this, QStringLiteral("Search")), false, body);
    search->setObjectName(QStringLiteral("auditSearch"));
    outer->addWidget(search);
    auto* entries = new audit_detail::EntryList(body);
    model = new audit_detail::EntryModel(entries);
    entries->setModel(model);
    entries->setCards(new audit_detail::CardDelegate(model, entries));
    list = entries;
    outer->addWidget(list, 1);

    exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("auditExport"));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, Qt::white, 22));
    exportButton->setToolTip(tlCaption(this, QStringLiteral("Export to Excel")));
    exportButton->setAutoRaise(true);
    exportButton->setEnabled(false);
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportAll(); }));
    holder->addWidget(new TlPage(QStringLiteral("Activity Log"), body, {exportButton}));
}

AuditLogScreen::~AuditLogScreen() = default;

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
    if (note) {
        outer->removeWidget(note);
        note->hide();
        note->deleteLater();
        note = nullptr;
    }
    exportButton->setEnabled(!loaded.empty() && !exporting);
    // The cards are painted from these texts; only those on screen are drawn.
    std::vector<Entry> entries;
    entries.reserve(loaded.size());
    for (const Json& row : loaded) {
        Entry e;
        e.id = asInt(row.value("id", Json()));
        e.action = audit_detail::textOf(row, "action");
        e.detail = audit_detail::textOf(row, "detail");
        e.meta = audit_detail::textOf(row, "at") + QStringLiteral("  |  ") + audit_detail::textOf(row, "user_name");
        e.colour = auditColour(e.action);
        entries.push_back(std::move(e));
    }
    static_cast<audit_detail::CardDelegate*>(list->itemDelegate())->refresh();
    // The list stays where it was scrolled to (a data tick reads again).
    const int scrolled = list->verticalScrollBar()->value();
    model->setEntries(std::move(entries));
    list->setVisible(!loaded.empty());
    if (!loaded.empty()) {
        list->doItemsLayout();
        list->verticalScrollBar()->setValue(scrolled);
    }
    if (loaded.empty()) {
        auto* empty = new TlEmpty(DeskIcon::search, tlCaption(this, QStringLiteral("Nothing recorded yet")));
        empty->setObjectName(QStringLiteral("auditEmpty"));
        note = empty;
        outer->addWidget(note, 1);
        return;
    }
    if (hasMore) {
        QLabel* more = plainLabel(QStringLiteral("Showing the newest %1 entries. Search to find the others; the "
                                                 "export holds every matching entry.")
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
    if (!deskMayExport()) return;
    const int64_t business = session->businessId;
    const QString text = searchText;
    exporting = true;
    exportButton->setEnabled(false);
    // Every matching entry, read and written on a worker.
    deskExportOnWorker(
        this, session->db->path(), exportFileName(kAuditExportTitle),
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
