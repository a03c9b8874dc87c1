/*
 * Shows a pop-up search over screens and medicines and gives back at most one choice. Each edit of
 * the field runs search(), which stores the text, refreshes the medicine hits and has redraw()
 * rebuild the rows. The rows are the screens from hits() followed by the medicines in found, and
 * selection is an index into that joint order, so redraw() and go() must keep to the same order. A
 * click or Enter ends in closeWithModule() or closeWithMedicine(), which record the choice and
 * accept the dialog; ask() then returns it.
 */
#include "desk/screens/command_palette.h"

#include "desk/state.h"
#include "desk/kit/swahili.h"
#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/session/session.h"
#include "store/db.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace tillora {

namespace {

constexpr int kEmptyQueryHits = 9;
constexpr int kQueryHits = 8;

const QString kHint = TLT("Type a screen (e.g. \"expiry\") or a medicine name");

// Typed text inside a LIKE pattern, its wildcards made literal (ESCAPE '\').
std::string likeContaining(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled first; done later, this would also double the ones put before % and
    // _. For example, 5%_a becomes %5\%\_a% with the outer wildcards.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return (QLatin1Char('%') + escaped + QLatin1Char('%')).toStdString();
}

// One row of the list: highlighted while selected or under the mouse; a
// click runs its action. A disabled row (a screen not in this build) takes
// no clicks.
class PaletteRow : public QWidget {
public:
    PaletteRow(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick(std::move(onClick)) {
        // Needed for the hover events that event() below answers with a repaint.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
    }
    void setSelected(bool on) {
        // Set before the early return, so a row that was never selected still carries the
        // property, as false.
        setProperty("selected", on);
        if (on == selected) return;
        selected = on;
        update();
    }
    bool isSelected() const { return selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool hover = underMouse() && isEnabled();
        if (!selected && !hover) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Selection wins over hover and is drawn stronger: 0.16 against 0.08 in the light theme,
        // 0.35 against 0.14 in the dark one.
        const double opacity = selected ? (deskDark() ? 0.35 : 0.16) : (deskDark() ? 0.14 : 0.08);
        p.setBrush(withAlpha(deskColors().accent, opacity));
        p.drawRoundedRect(rect().adjusted(0, 1, 0, -1), 10, 10);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Counts only a left release that ends inside the row, so dragging off it cancels; an
        // empty onClick falls through to the base class.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) {
            // The action closes the dialog; keep nothing of this row afterwards.
            const auto run = onClick;
            run();
            return;
        }
        QWidget::mouseReleaseEvent(e);
    }

private:
    std::function<void()> onClick;
    bool selected = false;
};

QLabel* iconLabel(DeskIcon icon, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(deskIconPixmap(icon, color, 20));
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Icon, a bold first line with a muted second line under it, and text at the right.
void fillRow(QWidget* row, DeskIcon icon, const QString& title, const QString& under, const QString& right,
             bool dim) {
    const DeskColors& c = deskColors();
    // A dim row uses the muted colour at lower opacity for all its parts, with the title slightly
    // stronger than the rest.
    const QColor ink = dim ? withAlpha(c.muted, 0.55) : c.ink;
    const QColor muted = dim ? withAlpha(c.muted, 0.45) : c.muted;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(icon, dim ? muted : c.muted, row));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    // Long names are cut at their end; the text at the right (a price) is
    // always whole, and the row never grows wider than the list.
    auto* first = new ElidedLabel(title, 1, row);
    first->setObjectName(QStringLiteral("rowTitle"));
    first->setWholeTextTip(true);
    first->setFont(deskFont(14, 700));
    setTextColor(first, ink);
    // Ignored leaves the label's own width hint out of the layout, so a long title gets just the
    // space that remains and is elided there.
    first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* second = new ElidedLabel(under, 1, row);
    second->setObjectName(QStringLiteral("rowDetail"));
    second->setFont(deskFont(12.5));
    setTextColor(second, muted);
    second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(first);
    texts->addWidget(second);
    layout->addLayout(texts, 1);
    QLabel* end = plainLabel(right, deskFont(13, 600), muted, row);
    end->setObjectName(QStringLiteral("rowRight"));
    // Minimum makes the size hint the smallest width allowed, so the layout takes space from the
    // names and not from this text.
    end->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(end, 0, Qt::AlignVCenter | Qt::AlignRight);
}

QLabel* header(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, deskFont(11.5, 700), deskColors().muted, parent);
    label->setObjectName(QStringLiteral("paletteHeader"));
    label->setContentsMargins(12, 10, 12, 4);
    return label;
}

} // namespace

// Finds products of the signed-in business whose name or meta contains the text or whose code
// equals it. Blank text would give the pattern %% and match every name; search() avoids that by
// asking only from two characters on.
std::vector<Json> paletteMedicines(const QString& text, int limit) {
    const QString t = text.trimmed();
    const TlSession session = signedIn();
    const std::string pattern = likeContaining(t);
    // The LEFT JOIN keeps products without stock rows, with stock 0 and a null price. Only
    // positive stock rows are summed, so rows of 10, -3 and 5 give 15, while the price is the
    // highest over all the rows, including empty ones. The values at the end are bound by
    // position, so the pattern appears twice, around the exact code.
    return session.db->query(
        "SELECT p.id, p.productName, "
        "COALESCE(SUM(CASE WHEN s.productStock > 0 THEN s.productStock END), 0) AS stock, "
        "MAX(s.sales_price) AS price "
        "FROM products p LEFT JOIN stocks s ON s.product_id = p.id "
        "WHERE p.business_id = ? AND (p.productName LIKE ? ESCAPE '\\' OR p.productCode = ? "
        "OR p.meta LIKE ? ESCAPE '\\') "
        "GROUP BY p.id ORDER BY p.productName COLLATE NOCASE LIMIT ?",
        {session.businessId, pattern, t.toStdString(), pattern, limit});
}

// The modules are borrowed pointers: they must outlive the palette and also the Choice it returns,
// which can hold one of them. medicinesBuilt decides whether medicine hits can be chosen or are
// merely listed.
CommandPalette::CommandPalette(std::vector<const DeskModule*> modules, QWidget* parent, bool medicinesBuilt)
    : DeskSheet(parent, Qt::Popup | Qt::FramelessWindowHint), allowed(std::move(modules)), medicinesOpen(medicinesBuilt) {
    setObjectName(QStringLiteral("commandPalette"));
    setWindowTitle(tlCaption(this, TLT("Find a screen or medicine")));
    setFixedWidth(kWidth);
    const DeskColors& c = deskColors();
    setStyleSheet(QStringLiteral("QDialog#commandPalette { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(css(c.surface), css(c.border)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("paletteSearch"));
    field->setPlaceholderText(tlCaption(this, kHint));
    field->addAction(deskIcon(DeskIcon::search, c.muted, 18), QLineEdit::LeadingPosition);
    field->setMinimumHeight(44);
    // The field has the focus, so keys reach it first. The filter lets handleKey() take the
    // arrows, Enter and Escape before the line edit sees them; other keys go on as typing.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &CommandPalette::search);
    layout->addWidget(field);

    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kListHeight);
    list = new QWidget(scroll);
    listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    scroll->setWidget(list);
    layout->addWidget(scroll);

    // Focus given to the dialog itself is passed on to the field.
    setFocusProxy(field);
    field->setFocus(Qt::OtherFocusReason);
    // Comes last because it fills the list and sizes the scroll area made above. With nothing
    // typed yet it shows the first allowed screens.
    redraw();
}

// Blocks until the palette closes. Dismissing it gives a default Choice; otherwise the choice is
// returned by value, so it outlives the palette on this stack.
CommandPalette::Choice CommandPalette::ask(QWidget* parent, std::vector<const DeskModule*> modules,
                                           bool medicinesBuilt) {
    CommandPalette palette(std::move(modules), parent, medicinesBuilt);
    if (DeskModal::exec(palette) != QDialog::Accepted) return {};
    return palette.choice();
}

// Worked out afresh from typed and allowed at each call and free of side effects. This is why go()
// gets the same screens, in the same order, as redraw() put on show.
std::vector<const DeskModule*> CommandPalette::hits() const {
    const QString q = typed.trimmed().toLower();
    std::vector<const DeskModule*> out;
    if (q.isEmpty()) {
        for (const DeskModule* m : allowed) {
            if (static_cast<int>(out.size()) == kEmptyQueryHits) break;
            out.push_back(m);
        }
        return out;
    }
    // Screens whose title starts with the query first, then those with a
    // word of the title that does, then every other match (inside a title
    // word, the group or the search words); table order within each.
    auto rankIn = [&q](const QString& shown) {
        const QString title = shown.toLower();
        if (title.startsWith(q)) return 0;
        // Checks each later occurrence for a word start; at > 0 ends the loop when nothing more is
        // found, and position 0 was handled above. For "re", "Reports" ranks 0, "Sales returns"
        // ranks 1 because a space comes before the match, and "Stores" ranks 2.
        for (qsizetype at = title.indexOf(q); at > 0; at = title.indexOf(q, at + 1))
            if (!title.at(at - 1).isLetterOrNumber()) return 1;
        return 2;
    };
    // A title in either language counts.
    auto rank = [&](const DeskModule* m) {
        // The better of the two ranks counts, so a title that starts with the query in one
        // language is not held back by the other.
        return std::min(rankIn(m->title), rankIn(tlTrFor(QStringLiteral("sw"), m->title)));
    };
    std::vector<std::pair<int, const DeskModule*>> found;
    for (const DeskModule* m : allowed) {
        // A screen is found by its English and its Swahili name and group,
        // whichever language the desk shows.
        const QString sw = QStringLiteral("sw");
        const QString haystack = (m->title + QLatin1Char(' ') + m->group + QLatin1Char(' ') + m->words + QLatin1Char(' ') +
                                  tlTrFor(sw, m->title) + QLatin1Char(' ') + tlTrFor(sw, m->group))
                                     .toLower();
        // The query has to occur as one unbroken piece. A screen matched just by its group or
        // search words gets rank 2.
        if (haystack.contains(q)) found.emplace_back(rank(m), m);
    }
    // Compares ranks alone and sorts stably, which keeps the table order among equals; comparing
    // whole pairs would order equals by pointer value.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [tier, m] : found) {
        // The cut comes after the sort, so a good match late in the table is not lost to weaker
        // ones before it.
        if (static_cast<int>(out.size()) == kQueryHits) break;
        out.push_back(m);
    }
    return out;
}

// Gives nullptr for an index outside the rows, which callers use as the test for having nothing to
// scroll to.
QWidget* CommandPalette::row(int index) const {
    if (index < 0 || index >= rowCount()) return nullptr;
    return rows[static_cast<size_t>(index)];
}

void CommandPalette::search(const QString& text) {
    typed = text;
    // The rows are about to change, so the old index would point at an unrelated one; the best hit
    // comes first.
    selection = 0;
    const QString t = text.trimmed();
    // Counted without surrounding spaces: " a " is one character and clears the medicines, though
    // screens are still matched by it.
    if (t.size() < 2) {
        found.clear();
    } else {
        try {
            std::vector<Json> answer = paletteMedicines(t);
            // Only the answer for the text still in the field is kept.
            if (typed == text) found = std::move(answer);
        } catch (...) {
            // A failing search leaves the rows of the last one on screen.
        }
    }
    redraw();
}

// Runs the selected row, as a click would. With no rows, selection is 0 and neither branch finds
// anything, so the palette stays open.
void CommandPalette::go() {
    const auto screens = hits();
    const int n = static_cast<int>(screens.size());
    if (selection < n) {
        const DeskModule* module = screens[static_cast<size_t>(selection)];
        // Enter on an unavailable screen does nothing. The return below also keeps the index from
        // being read as a medicine.
        if (module->available()) closeWithModule(module);
        return;
    }
    // Medicines follow the screens: with 3 screens and 2 medicines, selection 4 gives m = 1, the
    // second medicine.
    const int m = selection - n;
    if (medicinesOpen && m < static_cast<int>(found.size()))
        closeWithMedicine(QString::fromStdString(asText(found[static_cast<size_t>(m)].value("productName", Json()))));
}

void CommandPalette::closeWithModule(const DeskModule* module) {
    // Stored before accept(), which ends the wait in ask(), where the choice is read.
    chosen = {module, {}};
    accept();
}

void CommandPalette::closeWithMedicine(const QString& name) {
    // A null module tells the caller that a medicine was chosen; just its name is handed over, not
    // its id.
    chosen = {nullptr, name};
    accept();
}

void CommandPalette::moveSelection(int step) {
    const int total = rowCount();
    if (total == 0) {
        selection = 0;
    } else {
        // Wraps at both ends. The remainder of a negative number is negative in C++, hence the
        // added total: from row 0 of 5, a step of -1 gives -1, then 4, the last row; from row 4, a
        // step of +1 gives 0.
        selection = ((selection + step) % total + total) % total;
    }
    // The cast holds because redraw() puts nothing but PaletteRow objects into rows. Disabled rows
    // can be selected too; go() is what refuses them.
    for (int i = 0; i < total; ++i) static_cast<PaletteRow*>(rows[static_cast<size_t>(i)])->setSelected(i == selection);
    if (QWidget* current = row(selection)) scroll->ensureWidgetVisible(current, 0, 4);
}

// Returns whether the key was used, so that both callers know whether to stop the event or pass it
// on.
bool CommandPalette::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down:
        moveSelection(+1);
        return true;
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        go();
        return true;
    case Qt::Key_Escape:
        // Ends ask() with the default Choice.
        reject();
        return true;
    default:
        return false;
    }
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key->key())) {
            key->accept();
            // Returning true stops the event here, so the line edit never receives the key.
            return true;
        }
    }
    return DeskSheet::eventFilter(watched, event);
}

// Covers keys that arrive at the dialog itself, for example because the field did not accept them.
void CommandPalette::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event->key())) {
        event->accept();
        return;
    }
    DeskSheet::keyPressEvent(event);
}

void CommandPalette::showEvent(QShowEvent* event) {
    DeskSheet::showEvent(event);
    // In the upper part of the window, centred across it.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        // Positions are taken from the host window's geometry. A window 800 high puts the palette
        // 800 / 8 = 100 below its top; one 240 high would give 30, so the minimum of 40 applies.
        const QRect area = host->geometry();
        // Sized before the move, because centring reads width().
        adjustSize();
        move(area.x() + (area.width() - width()) / 2, area.y() + std::max(40, area.height() / 8));
    }
    field->setFocus(Qt::PopupFocusReason);
}

void CommandPalette::redraw() {
    // The old rows go at once: a row being clicked has already run its action.
    deskClearLayout(listLayout);
    // These pointers belong to the rows just removed, so they are dropped before new ones are
    // added.
    rows.clear();

    const auto screens = hits();
    if (!screens.empty()) {
        listLayout->addWidget(header(tlCaption(this, TLT("Screens")).toUpper(), list));
        for (const DeskModule* module : screens) {
            auto* r = new PaletteRow([this, module] { closeWithModule(module); }, list);
            const QString& language = DeskState::instance().locale();
            fillRow(r, module->icon, tlTrFor(language, module->title), tlTrFor(language, module->group),
                    module->keyLabel(), !module->available());
            // A screen not in this build is listed, greyed, and cannot be chosen.
            r->setEnabled(module->available());
            if (!module->available()) r->setToolTip(tlCaption(r, kNotInThisVersion));
            r->setObjectName(QStringLiteral("screenRow"));
            listLayout->addWidget(r);
            // Pushed in the order of hits(), with the medicines after them; go() relies on this to
            // turn selection back into an entry.
            rows.push_back(r);
        }
    }
    if (!found.empty()) {
        listLayout->addWidget(header(tlCaption(this, TLT("Medicines")).toUpper(), list));
        for (const Json& medicine : found) {
            const QString name = QString::fromStdString(asText(medicine.value("productName", Json())));
            // A price that is not above zero is shown as "No price".
            const double price = asNum(medicine.value("price", Json()));
            // The name is captured by value, so the click does not depend on found, which the next
            // search replaces.
            auto* r = new PaletteRow([this, name] { closeWithMedicine(name); }, list);
            fillRow(r, DeskIcon::medicine, name, tlCaption(this, TLT("In stock: %1")).arg(qty(medicine.value("stock", Json()))),
                    price > 0 ? kes(price) : tlCaption(this, TLT("No price")), !medicinesOpen);
            // The medicines screen opens the hit; without it the hit is only listed.
            r->setEnabled(medicinesOpen);
            if (!medicinesOpen) r->setToolTip(tlCaption(r, kNotInThisVersion));
            r->setObjectName(QStringLiteral("medicineRow"));
            listLayout->addWidget(r);
            rows.push_back(r);
        }
    }
    // Takes up spare height below the rows, so they stay together at the top.
    listLayout->addStretch(1);
    // Shown now (not at the next turn of the event loop) so the height below counts them.
    for (int i = 0; i < listLayout->count(); ++i)
        if (QWidget* w = listLayout->itemAt(i)->widget()) w->show();
    // New rows start unselected, so the current selection is applied to them again.
    for (int i = 0; i < rowCount(); ++i) static_cast<PaletteRow*>(rows[static_cast<size_t>(i)])->setSelected(i == selection);

    // The list is as high as its rows, up to the limit; it scrolls beyond.
    list->adjustSize();
    const int wanted = list->sizeHint().height();
    // A fixed height makes the area shrink as well as grow with the hits; max() keeps a negative
    // hint from getting through.
    scroll->setFixedHeight(std::min(kListHeight, std::max(0, wanted)));
    // Without rows the area is hidden and the dialog shrinks to the search field.
    scroll->setVisible(wanted > 0 && !rows.empty());
    if (QWidget* current = row(selection)) scroll->ensureWidgetVisible(current, 0, 4);
    // Done last, since the dialog's height follows from the scroll area's height and visibility
    // set above.
    adjustSize();
}

} // namespace tillora
