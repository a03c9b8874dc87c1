// The editor of purchase orders and quotations.
#include "purchasing/documents_dialogs.h"

#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/focus.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/grid_buttons.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/pickers.h"
#include "desk/kit/prompts.h"
#include "desk/kit/swahili.h"
#include "desk/session/session.h"
#include "purchasing/documents_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace tillora {

namespace {

// Builds and runs the editor for one purchase order or quotation. editDocument fills a shared
// EditorState, sets the header fields, the buttons and the grid around it, and gives deskDialog a
// save function that gathers a DocDraft for saveDocument. The state's `lines` are what counts:
// typing in the grid, removing and adding all change that vector and then call refresh(), which
// rebuilds the grid's rows and a quotation's total from it. When the stored lines cannot be read,
// the same window opens with its line controls off and its save refusing.
const QStringList kStatuses = {TLT("Draft"), TLT("Sent"), TLT("Cancelled")};

// What the editor holds while it is open.
struct EditorState {
    QString docType;
    Json doc;
    std::vector<DocLine> lines;
    // Set when a stored document's lines could not be read. `lines` is then empty, which must not
    // be taken for a document without lines: saving it would overwrite the stored text.
    bool unreadable = false;
    std::vector<Json> parties;
    DeskGrid* grid = nullptr;
    // Stays null for an order, which shows no total; refresh() tests for it.
    QLabel* total = nullptr;

    bool po() const { return docType == QLatin1String("PO"); }

    // Call after every change to `lines`. A row's "id" is the line's index in the vector, not the
    // product's id, and the grid's callbacks use it to find the line, so rows left from before a
    // change could point at the wrong one.
    void refresh() {
        std::vector<Json> rows;
        rows.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            rows.push_back(Json{{"id", static_cast<int64_t>(i)},
                                {"name", sstr(lines[i].name)},
                                {"qty", lines[i].qty},
                                {"price", lines[i].price},
                                {"amount", lines[i].qty * lines[i].price}});
        grid->setRows(std::move(rows));
        if (total) total->setText(tlCaption(total, TLT("Total: %1")).arg(kes(docTotal(lines))));
    }
};

QPushButton* plainButton(const QString& text, const char* name) {
    // Made without a parent; the layout it is added to gives it to the widget that layout belongs
    // to.
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The fields over the lines.
struct DocHeader {
    // One of `party` and `to` is set and the other stays null; the save function tells by `party`
    // which one to read.
    QComboBox* party = nullptr; // an order's supplier
    DeskField* to = nullptr;    // a quotation's customer or insurer
    QComboBox* status = nullptr;
    DeskField* notes = nullptr;
    // Kept for a status that is not among the three offered, so that saving can write it back
    // unchanged.
    QString storedStatus;
};

// Who the document is for, its status and its notes, added to `column`.
DocHeader addDocHeader(QWidget* context, QVBoxLayout* column, const EditorState& state, const Json& doc, bool stored) {
    DocHeader out;
    QWidget* partyField = nullptr;
    const int64_t partyId = stored ? wholeNumberOf(doc.value("party_id", Json())) : 0;
    if (state.po()) {
        auto* party = new QComboBox();
        out.party = party;
        party->setObjectName(QStringLiteral("docParty"));
        party->setMinimumContentsLength(12);
        // The box is sized for about 12 characters instead of its longest name, so one long
        // supplier name cannot widen the window; the tooltip shows the name in full.
        party->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        for (const Json& p : state.parties) {
            const QString name = textOf(p["name"]);
            party->addItem(name, QVariant::fromValue<qlonglong>(asInt(p["id"])));
            party->setItemData(party->count() - 1, name, Qt::ToolTipRole);
        }
        // findData gives -1 for a new order, or when the stored supplier is no longer in the list.
        // That clears the box, which would otherwise show the first supplier as if it had been
        // chosen.
        party->setCurrentIndex(party->findData(QVariant::fromValue<qlonglong>(partyId)));
        partyField = labelledField(tlTr(context, TLT("Supplier")), party);
    } else {
        DeskField* to = field(tlTr(context, TLT("Customer or insurer")));
        out.to = to;
        to->setObjectName(QStringLiteral("docTo"));
        if (stored) to->setText(textOf(doc.value("party_name", Json())));
        partyField = to;
    }
    auto* status = new QComboBox();
    out.status = status;
    status->setObjectName(QStringLiteral("docStatus"));
    // The translated text is shown and the untranslated one kept as the item's data, so what is
    // stored does not depend on the language of the screen.
    for (const QString& s : kStatuses) status->addItem(tlTr(context, s), s);
    out.storedStatus = stored ? textOf(doc.value("status", Json())) : QString();
    // A new document, or one stored without a status, starts at the first entry, Draft. For a
    // status outside the list indexOf gives -1 and the box stays blank; saving then falls back on
    // storedStatus.
    status->setCurrentIndex(stored && !out.storedStatus.isEmpty() ? kStatuses.indexOf(out.storedStatus) : 0);
    // The party takes most of the row: its names run long, the statuses are short.
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    top->addWidget(partyField, 3, Qt::AlignTop);
    top->addWidget(labelledField(tlTr(context, TLT("Status")), status), 1, Qt::AlignTop);
    column->addLayout(top);
    DeskField* notes = field(tlTr(context, TLT("Notes")));
    out.notes = notes;
    notes->setObjectName(QStringLiteral("docNotes"));
    if (stored) notes->setText(textOf(doc.value("notes", Json())));
    column->addWidget(notes);

    return out;
}

// The lines' columns: quantities (and a quotation's prices) typed in the
// grid, a remove button; none of it editable when the lines are unreadable.
std::vector<DeskCol> docLineColumns(QWidget* context, const std::shared_ptr<EditorState>& state) {
    // The grid's callbacks hold the state weakly, so they do not keep it alive, and one that runs
    // after the state is gone does nothing.
    std::weak_ptr<EditorState> weak = state;
    std::vector<DeskCol> cols;
    cols.push_back(DeskCol::text(tlTr(context, TLT("Medicine")), "name", 4));
    const bool editable = !state->unreadable;
    auto qtyCol = DeskCol::editableNum(tlTr(context, TLT("Quantity")), "qty", [weak](const Json& row, double v) {
        auto s = weak.lock();
        if (!s || !(v > 0)) return; // 0 or less changes nothing
        s->lines[asInt(row["id"])].qty = v;
        s->refresh();
    });
    qtyCol.width = 110;
    // Without its edit callback the column only shows its values.
    if (!editable) qtyCol.onEdit = nullptr;
    cols.push_back(qtyCol);
    if (!state->po()) {
        auto priceCol = DeskCol::editableNum(tlTr(context, TLT("Price")), "price", [weak](const Json& row, double v) {
            auto s = weak.lock();
            // Unlike a quantity, a price of 0 is accepted. Upper limits are not tested while
            // typing; checkDraft tests them when the document is saved.
            if (!s || v < 0) return;
            s->lines[asInt(row["id"])].price = v;
            s->refresh();
        }, true);
        priceCol.width = 120;
        if (!editable) priceCol.onEdit = nullptr;
        cols.push_back(priceCol);
        // Price and amount are columns of a quotation only. An order's lines carry a price too,
        // the medicine's cost, and it is saved without being shown here.
        DeskCol amount = DeskCol::num(tlTr(context, TLT("Amount")), "amount");
        amount.width = 130;
        cols.push_back(amount);
    }
    if (editable)
        cols.push_back(buttonsColumn(
            44, [](const Json&) { return std::vector<DeskCellButton>{{DeskIcon::trash, TLT("Remove"), hue::red}}; },
            [weak](const Json& row, int) {
                auto s = weak.lock();
                if (!s) return;
                s->lines.erase(s->lines.begin() + asInt(row["id"]));
                s->refresh();
            }));
    return cols;
}

// Picks a medicine and asks its quantity; true when its line was added.
bool addPickedMedicine(QWidget* body, const TlSession& session, EditorState& state) {
    const auto picked = tlPickMedicine(body, session);
    // Each false returned here ends the run of additions in addDocButtons; lines added before it
    // stay.
    if (!picked) return false;
    const QString name = textOf((*picked)["productName"]);
    const auto qty = tlAskNumber(body, name, tlTr(body, TLT("Quantity")), 1.0);
    if (!qty || !(*qty > 0)) return false;
    if (*qty > kMaxDocQty) {
        tlToast(body, tlTr(body, TLT("Enter a quantity up to 10,000,000.")), true);
        return false;
    }
    // An order is priced at what the medicine costs, a quotation at its selling price.
    const double price = asNum((*picked).value(state.po() ? "cost" : "price", Json()));
    // The line goes to the end without a look at the ones already there, so a medicine picked
    // twice has two lines.
    state.lines.push_back(DocLine{asInt((*picked)["id"]), name, *qty, price});
    state.refresh();
    return true;
}

// The row over the lines: "Add medicine", an order's "Add low stock" and a
// quotation's total, added to `column`.
void addDocButtons(QWidget* context, QWidget* body, QVBoxLayout* column, const std::shared_ptr<EditorState>& state,
                   const TlSession& session) {
    const DeskColors& c = deskColors();
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    QPushButton* add = plainButton(tlTr(context, TLT("Add medicine")), "docAdd");
    buttons->addWidget(add);
    QPushButton* addLow = nullptr;
    if (state->po()) {
        addLow = plainButton(tlTr(context, TLT("Add low stock")), "docAddLow");
        buttons->addWidget(addLow);
    }
    buttons->addStretch(1);
    if (!state->po()) {
        // The label has to exist before editDocument's first refresh(), which fills in its text.
        state->total = plainLabel(QString(), deskFont(14, 600), c.ink, body);
        buttons->addWidget(state->total);
    }
    column->addLayout(buttons);

    const bool editable = !state->unreadable;
    add->setEnabled(editable);
    if (addLow) addLow->setEnabled(editable);
    // Medicines are added one after another: a quantity entered adds its
    // line and the picker opens again for the next one, until it or the
    // quantity is left with Esc. The keyboard then goes to the lines, where
    // Enter saves, rather than back to "Add medicine".
    QObject::connect(add, &QPushButton::clicked, body, [state, session, body] {
        bool added = false;
        while (addPickedMedicine(body, session, *state)) added = true;
        // The grid does not exist yet when this handler is connected; editDocument creates it
        // before the dialog opens, so it is read through the state at the time of the click.
        if (added && deskCanFocus(state->grid->view())) state->grid->view()->setFocus(Qt::OtherFocusReason);
    });
    if (addLow)
        QObject::connect(addLow, &QPushButton::clicked, body, [state, session] {
            // lowStockLines returns a list of its own before the loop starts, so adding to
            // state->lines inside the loop does not disturb what is being walked.
            for (DocLine& l : lowStockLines(*session.db, session.businessId, state->lines)) state->lines.push_back(std::move(l));
            state->refresh();
        });
}

} // namespace

bool editDocument(QWidget* context, const QString& docType, const Json& doc) {
    const TlSession session = signedIn();
    Db& db = *session.db;
    auto state = std::make_shared<EditorState>();
    state->docType = docType;
    state->doc = doc;
    // Anything but an object with an "id", a null for instance, opens an empty editor for a new
    // document. The fields of `doc` are read only when this is true.
    const bool stored = doc.is_object() && doc.contains("id");
    if (stored) {
        const auto lines = docLinesOf(doc.value("lines", Json()));
        // No result means unreadable, while an empty list is a document that can be edited. This
        // must be set before the buttons and columns are built, as both look at it to decide what
        // is enabled.
        state->unreadable = !lines;
        state->lines = lines.value_or(std::vector<DocLine>{});
    }
    state->parties = loadDocParties(db, session.businessId, docType);

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (state->unreadable) {
        QLabel* warning = plainLabel(
            tlTr(context, TLT("The lines of this document cannot be read. It is shown read-only so that "
                                         "nothing stored is lost.")),
            deskFont(13, 600), hue::red, body);
        warning->setObjectName(QStringLiteral("docUnreadable"));
        warning->setWordWrap(true);
        column->addWidget(warning);
    }
    const DocHeader head = addDocHeader(context, column, *state, doc, stored);
    addDocButtons(context, body, column, state, session);
    state->grid = new DeskGrid();
    state->grid->setObjectName(QStringLiteral("docLines"));
    state->grid->setRowHeight(36);
    state->grid->setMinimumHeight(260);
    state->grid->setEmptyText(tlTr(context, TLT("Add the medicines to order.")));
    state->grid->setColumns(docLineColumns(context, state));
    column->addWidget(state->grid, 1);
    // The first filling, possible only now that the grid, its columns and the total label are in
    // place.
    state->refresh();

    DeskDialogOptions options;
    options.title = tlTr(context, state->po() ? TLT("Purchase Order") : TLT("Quotation"));
    if (stored) options.title += QStringLiteral("  ") + textOf(doc.value("doc_no", Json()));
    options.width = 720;
    // Captures this function's locals by reference, so it may run only while deskDialog below is
    // still at work.
    auto save = [&] {
        // The header fields can still be typed in for an unreadable document, so the refusal is
        // made here, before a draft is built.
        if (state->unreadable)
            throw FormatError(tlTr(context, TLT("The lines of this document cannot be read, so it cannot be changed.")));
        DocDraft d;
        d.docType = docType;
        if (stored) d.id = asInt(doc["id"]);
        if (head.party) {
            // With no supplier chosen the id is 0, which checkDraft refuses, so the order is not
            // saved until one is picked.
            d.partyId = head.party->currentIndex() >= 0 ? head.party->currentData().toLongLong() : 0;
            d.partyName = head.party->currentIndex() >= 0 ? head.party->currentText()
                          : stored                        ? textOf(doc.value("party_name", Json()))
                                                          : QString();
        } else {
            d.partyName = head.to->text().trimmed();
        }
        // A blank box means a stored status outside the list; it is written back as it was unless
        // the user picks another.
        d.status = head.status->currentIndex() >= 0 ? head.status->currentData().toString() : head.storedStatus;
        d.lines = state->lines;
        d.notes = head.notes->text();
        try {
            saveDocument(db, session, d);
        } catch (const FormatError&) {
            // Passed on as it is, so that its text is not translated a second time.
            throw;
        } catch (const UserError& e) {
            // saveDocument refuses with untranslated text. It is translated here and thrown as a
            // FormatError, the same kind of error as the refusal at the top of this function.
            throw FormatError(tlTr(context, e.message()));
        }
    };
    if (state->unreadable) options.saveLabel = tlTr(context, TLT("Read-only"));
    return deskDialog(context, body, save, options);
}

} // namespace tillora
