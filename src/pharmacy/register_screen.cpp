/*
 * Shows any register as a list of cards with search, export and a form for one entry. load takes
 * the signed-in session and reads a page of entries on a worker into loaded, then render redraws
 * the head and the cards from it. Clicks report a row number, which is an index into loaded. open
 * runs editRegisterEntry, where RegisterFormBody turns the entry into fields and back into texts
 * and saveRegisterEntry stores them; a save brings the list back through reload. Opening,
 * exporting and row actions do nothing until load has set the session.
 */
#include "pharmacy/register_screen.h"

#include "desk/state.h"
#include "desk/kit/card_list.h"
#include "desk/kit/date_field.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/export_job.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/pickers.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QUuid>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace tillora {

namespace {

const QColor kNewEntryBlue(0x0B, 0x5C, 0xAB);
// Room under the last card for the floating "New entry" button.
constexpr int kRoomForButton = 84;

// The card list scrolled a little past its last card, so the floating
// button never covers it.
class RegisterCardList final : public DeskCardList {
public:
    using DeskCardList::DeskCardList;

protected:
    void updateGeometries() override {
        // The base class works out the scroll range anew on each layout, so the extra room has to
        // be added after it every time. With 1000 px of cards in a 600 px view the maximum becomes
        // 1000 + 84 - 600 = 484; when the cards and the extra room fit the view it is 0 and
        // nothing scrolls.
        DeskCardList::updateGeometries();
        if (count() == 0) return;
        QScrollBar* bar = verticalScrollBar();
        bar->setMaximum(std::max(0, contentsSize().height() + kRoomForButton - viewport()->height()));
    }
};

} // namespace

// ---- the list ----

RegisterScreen::RegisterScreen(RegisterSpec spec, RegisterLook registerLook, QWidget* parent)
    : DeskScreen(parent), description(std::move(spec)), look(std::move(registerLook)) {
    setObjectName(QStringLiteral("registerScreen"));
    auto* holder = setContentColumn();

    auto* body = new QWidget();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 0);
    outer->setSpacing(12);
    search = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                            tlCaption(this, TLT("Search")), false, body);
    search->setObjectName(QStringLiteral("registerSearch"));
    outer->addWidget(search);
    // Takes what stands above the cards: the summary, the note about entries not shown, or the
    // empty state. render clears and refills it each time.
    headHolder = new QWidget(body);
    head = new QVBoxLayout(headHolder);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    outer->addWidget(headHolder);
    // Painted cards, not a widget per entry: the 300 shown build at once.
    list = new RegisterCardList(DeskCardLook{}, body);
    list->setObjectName(QStringLiteral("registerCards"));
    if (description.editable) list->setCursor(Qt::PointingHandCursor);
    connect(list, &DeskCardList::cardClicked, this, [this](int row) { guard([&] { cardChosen(row); }); });
    connect(list, &DeskCardList::actionClicked, this,
            [this](int row, int action) { guard([&] { actionChosen(row, action); }); });
    outer->addWidget(list, 1);

    exportButton = new QToolButton();
    exportButton->setObjectName(QStringLiteral("registerExport"));
    exportButton->setIcon(deskIcon(DeskIcon::spreadsheet, Qt::white, 22));
    exportButton->setToolTip(tlCaption(this, TLT("Export to Excel")));
    exportButton->setAutoRaise(true);
    exportButton->setEnabled(false);
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportAll(); }));

    auto* fab = new QPushButton(tlCaption(this, TLT("New entry")));
    fab->setObjectName(QStringLiteral("registerNew"));
    fab->setIcon(deskIcon(DeskIcon::plus, Qt::white, 20));
    fab->setCursor(Qt::PointingHandCursor);
    fab->setMinimumHeight(48);
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; "
                                      "padding: 0 20px; font-weight: 600; }")
                           .arg(css(kNewEntryBlue)));
    // A null entry is what makes open, and the form behind it, start a new one.
    connect(fab, &QPushButton::clicked, this, guarded([this] { open(Json()); }));

    page = tlPage(description.title, body, {exportButton}, fab);
    holder->addWidget(page);
}

void RegisterScreen::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // The trimmed texts are compared, so typing a space after a word does not read the register
    // again.
    if (trimmed == searchText) return;
    searchText = trimmed;
    reload();
}

void RegisterScreen::load() {
    // Kept from the first load on; the form, the export and the row actions all use this session.
    if (!session) session = signedIn();
    // Up to 300 entries and the count of every match (a search walks the
    // whole register): read on a worker. Only what the read needs of the
    // description goes along, no function of the screen's.
    RegisterSpec query;
    query.table = description.table;
    query.searchColumns = description.searchColumns;
    query.orderBy = description.orderBy;
    const int64_t business = session->businessId;
    // A copy, as searchText may change while the worker is still reading.
    const QString text = searchText;
    // No limit is passed, so loadRegister keeps to its default of 300 entries.
    loadOnWorker<RegisterPage>(
        [business, query = std::move(query), text](Db& db) { return loadRegister(db, business, query, text); },
        [this](RegisterPage page) { loaded = std::move(page); });
}

void RegisterScreen::render() {
    const DeskColors& c = deskColors();
    deskClearLayout(head);
    exportButton->setEnabled(!loaded.rows.empty());
    if (loaded.rows.empty()) {
        // The old cards are removed as well as hidden, so no row number stays behind that points
        // past the empty list.
        list->setCards({});
        list->hide();
        auto* empty = new TlEmpty(DeskIcon::inbox, TLT("Nothing recorded yet"),
                                  tlCaption(this, description.emptyHint));
        empty->setObjectName(QStringLiteral("registerEmpty"));
        head->addWidget(empty);
        head->addStretch(1);
        // With the list hidden the holder takes the free height; the next render that has entries
        // gives it back by setting the factor to 0.
        outer->setStretchFactor(headHolder, 1);
        headHolder->show();
        return;
    }
    outer->setStretchFactor(headHolder, 0);
    if (look.summary) {
        QWidget* summary = look.summary(loaded.rows);
        summary->setObjectName(QStringLiteral("registerSummary"));
        head->addWidget(summary);
    }
    // Only a page cut off at the limit has more matches than rows. With 300 of 1250 entries the
    // note reads 300 of 1,250, with English digit grouping whatever the system's locale.
    if (loaded.total > static_cast<int64_t>(loaded.rows.size())) {
        const QLocale english(QLocale::English);
        QLabel* more = plainLabel(tlCaption(this, TLT("Showing the first %1 of %2 entries. Search to find the others; the "
                                                      "export holds them all."))
                                      .arg(english.toString(static_cast<qlonglong>(loaded.rows.size())),
                                           english.toString(static_cast<qlonglong>(loaded.total))),
                                  deskFont(12.5), c.muted);
        more->setObjectName(QStringLiteral("registerMore"));
        more->setWordWrap(true);
        if (look.summary) head->addSpacing(12);
        head->addWidget(more);
    }
    // Hidden when neither summary nor note was added, so it leaves no extra gap between search and
    // cards.
    headHolder->setVisible(head->count() > 0);

    std::vector<DeskCardAction> actions;
    actions.reserve(look.actions.size());
    // The order must stay that of look.actions, because a click reports only the position of its
    // action and actionChosen looks it up there.
    for (const RegisterAction& a : look.actions) actions.push_back({a.icon, a.color, tlCaption(this, a.label)});
    std::vector<DeskCardItem> cards(loaded.rows.size());
    for (size_t i = 0; i < loaded.rows.size(); ++i) {
        const Json& entry = loaded.rows[i];
        DeskCardItem& card = cards[i];
        card.title = description.titleOf(entry);
        // The second line may hold a break (the medicines under the date): its
        // first part on the detail's lines, the rest on the note's.
        const QString sub = description.subtitleOf(entry);
        // Only the first break splits the text; further ones stay in the note. Without a break cut
        // is -1 and the whole text is the detail.
        const qsizetype cut = sub.indexOf(QLatin1Char('\n'));
        // Each line is made whole from a template (tlFill), found again here in the desk's language.
        card.detail = tlTr(this, cut < 0 ? sub : sub.left(cut));
        card.detailColour = c.muted;
        if (cut >= 0) card.note = tlTr(this, sub.mid(cut + 1));
        if (look.figure) {
            const RegisterFigure figure = look.figure(entry);
            // A status is stored in English and read in the desk's language.
            card.figure = tlStatus(this, figure.text);
            card.figureColour = figure.colour;
            card.figureNote = tlTr(this, figure.note);
        }
        card.key = QVariant::fromValue<qlonglong>(asInt(entry.value("id", Json())));
        card.actions = actions;
    }
    list->setCards(std::move(cards));
    list->show();
}

void RegisterScreen::cardChosen(int row) {
    if (!description.editable || row < 0 || row >= static_cast<int>(loaded.rows.size())) return;
    // A copy: the form's save reads the list again.
    const Json entry = loaded.rows[static_cast<size_t>(row)];
    open(entry);
}

void RegisterScreen::actionChosen(int row, int action) {
    if (row < 0 || row >= static_cast<int>(loaded.rows.size())) return;
    if (action < 0 || action >= static_cast<int>(look.actions.size())) return;
    const RegisterAction chosen = look.actions[static_cast<size_t>(action)];
    // A copy, because a read that finishes while the action is busy replaces loaded.
    const Json entry = loaded.rows[static_cast<size_t>(row)];
    runAction(chosen, entry);
}

void RegisterScreen::open(const Json& entry) {
    if (!session) return;
    // A register that takes no changes still takes new entries, so only a stored entry is turned
    // away. saveRegisterEntry refuses the same case.
    if (entry.is_object() && !description.editable) return;
    if (editRegisterEntry(this, description, *session, entry)) reload();
}

void RegisterScreen::exportAll() {
    // The flag is what stops a second export: render turns the button on again whenever a read
    // brings entries, even while an export is running.
    if (!session || loaded.rows.empty() || exporting) return;
    const auto pass = deskMayExport(this, registerFileName(description));
    if (!pass) return;
    // The worker works on copies, so a new search typed meanwhile does not change what is
    // exported. The whole description goes along because registerSheet needs the fields for header
    // and cells.
    const int64_t business = session->businessId;
    const RegisterSpec spec = description;
    const QString text = searchText;
    exporting = true;
    exportButton->setEnabled(false);
    deskExportOnWorker(
        *pass, this, session->db->path(), registerFileName(description),
        [business, spec, text](Db& db, const QString& path) {
            const RegisterSheet sheet = registerSheet(db, business, spec, text);
            std::vector<ExportRow> rows;
            rows.reserve(sheet.rows.size());
            for (const auto& cells : sheet.rows) {
                ExportRow r;
                r.reserve(cells.size());
                // Each cell is written as text, in the form entryText gives it, numbers and dates
                // included.
                for (const QString& cell : cells) r.push_back(Json(sstr(cell)));
                rows.push_back(std::move(r));
            }
            writeWorkbook(path, std::nullopt, sheet.header, rows);
        },
        [this] {
            // The list may have changed during the export, so the button follows the rows held
            // now.
            exporting = false;
            exportButton->setEnabled(!loaded.rows.empty());
        });
}

void RegisterScreen::runAction(const RegisterAction& action, const Json& entry) {
    if (!session) return;
    // The action says whether it changed anything; only then is the list read again.
    if (action.run(this, *session, entry)) reload();
}

// ---- the form ----

RegisterFormBody::RegisterFormBody(const RegisterSpec& registerSpec, const TlSession& formSession,
                                   const RegisterValues& start, QWidget* parent)
    : QWidget(parent), spec(registerSpec), session(formSession), partyId(start.partyId) {
    // Builds one input per field in two columns and names each after its field's key. fill, values
    // and check find the inputs again by that name, so the keys of a register must differ from
    // each other. The customer button and the allergies line exist only for a register with a
    // patient link, which is why chooseCustomer tests both for null.
    const DeskColors& c = deskColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(440);
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);

    if (spec.patientLink) {
        customerButton = new QPushButton(tlCaption(this, TLT("Choose customer")), inner);
        customerButton->setObjectName(QStringLiteral("registerCustomer"));
        customerButton->setIcon(deskIcon(DeskIcon::personSearch, c.accent, 18));
        customerButton->setCursor(Qt::PointingHandCursor);
        connect(customerButton, &QPushButton::clicked, this, [this] {
            if (const auto picked = tlPickCustomer(this, session)) chooseCustomer(*picked);
        });
        column->addWidget(customerButton, 0, Qt::AlignLeft);
        allergies = plainLabel(QString(), deskFont(13.5, 600), QColor(0xE5, 0x48, 0x4D), inner);
        allergies->setObjectName(QStringLiteral("registerAllergies"));
        allergies->setWordWrap(true);
        allergies->hide();
        column->addWidget(allergies);
    }

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // row and col are the next free cell. Ordinary fields go left, then right; a multiline field
    // takes a whole row. Two texts, a multiline and a text land at (0,0), (0,1), (1,0) and (2,0).
    int row = 0, col = 0;
    for (const RegisterField& f : spec.fields) {
        const QString label = tlCaption(this, f.label);
        QWidget* input = nullptr;
        if (f.kind == FieldKind::choice) {
            auto* box = new QWidget(inner);
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(5);
            QLabel* title = plainLabel(label, deskFont(13.5), c.muted, box);
            title->setObjectName(QStringLiteral("fieldLabel"));
            lines->addWidget(title);
            auto* combo = new QComboBox(box);
            combo->setObjectName(f.key);
            combo->setMinimumHeight(40);
            // The list shows the caption in the desk's language, while the data keeps the option
            // as the register stores it; fill and values work with the data.
            for (const QString& o : f.options) combo->addItem(tlCaption(this, o), o);
            lines->addWidget(combo);
            input = box;
        } else if (f.kind == FieldKind::date) {
            auto* date = new DeskDateField(label, inner);
            date->setObjectName(f.key);
            input = date;
        } else {
            FieldOptions options;
            options.number = f.kind == FieldKind::number;
            options.lines = f.kind == FieldKind::multiline ? 3 : 1;
            auto* typed = new DeskField(label, options, inner);
            typed->setObjectName(f.key);
            // The length cap is for one-line texts; numbers and multiline fields go without.
            if (options.lines == 1 && !options.number)
                if (QLineEdit* l = typed->lineEdit()) l->setMaxLength(500);
            input = typed;
        }
        auto* cell = new QWidget(inner);
        auto* lines = new QVBoxLayout(cell);
        lines->setContentsMargins(0, 0, 0, 6);
        lines->setSpacing(2);
        lines->addWidget(input);
        QLabel* error = plainLabel(QString(), deskFont(12), QColor(0xE5, 0x48, 0x4D), cell);
        error->setObjectName(f.key + QStringLiteral("Error"));
        error->setWordWrap(true);
        error->hide();
        lines->addWidget(error);
        const bool wide = f.kind == FieldKind::multiline;
        // A multiline field met in the right half starts on the next row and leaves that half
        // empty.
        if (wide && col == 1) {
            ++row;
            col = 0;
        }
        grid->addWidget(cell, row, col, 1, wide ? 2 : 1, Qt::AlignTop);
        if (wide || col == 1) {
            ++row;
            col = 0;
        } else {
            col = 1;
        }
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // Has to come after setWidget: until then inner has no parent, and findChild, which searches
    // below this widget, would find none of the inputs.
    fill(start);
}

void RegisterFormBody::fill(const RegisterValues& v) {
    for (const RegisterField& f : spec.fields) {
        const QString text = v.text.value(f.key);
        if (auto* combo = findChild<QComboBox*>(f.key)) {
            int at = combo->findData(text);
            if (at < 0 && !text.isEmpty()) {
                // A stored value that is no longer an option stays as it was.
                combo->addItem(text, text);
                at = combo->count() - 1;
            }
            if (at < 0) {
                // Nobody filled it: nothing is chosen until someone does.
                combo->setCurrentIndex(-1);
            } else {
                combo->setCurrentIndex(at);
            }
        } else if (auto* date = findChild<DeskDateField*>(f.key)) {
            date->setText(text);
        } else if (auto* typed = findChild<DeskField*>(f.key)) {
            typed->setText(text);
            // Long texts show from their start.
            if (QLineEdit* line = typed->lineEdit()) line->setCursorPosition(0);
        }
    }
}

RegisterValues RegisterFormBody::values() const {
    // The texts come back as entered, untrimmed; checkValues and registerRow trim them. A choice
    // with nothing chosen gives an empty text, which is saved as null.
    RegisterValues v;
    v.partyId = partyId;
    for (const RegisterField& f : spec.fields) {
        QString text;
        if (auto* combo = findChild<QComboBox*>(f.key))
            text = combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
        else if (auto* date = findChild<DeskDateField*>(f.key))
            text = date->text();
        else if (auto* typed = findChild<DeskField*>(f.key))
            text = typed->text();
        v.text.insert(f.key, text);
    }
    return v;
}

bool RegisterFormBody::check() {
    const QMap<QString, QString> failed = checkValues(spec, values());
    QLabel* firstError = nullptr;
    QWidget* firstInput = nullptr;
    for (const RegisterField& f : spec.fields) {
        auto* error = findChild<QLabel*>(f.key + QStringLiteral("Error"));
        if (!error) continue;
        // A field that passes has no entry in the map, so it gets an empty text and a message from
        // an earlier try disappears.
        const QString message = failed.value(f.key);
        error->setText(tlCaption(this, message));
        error->setVisible(!message.isEmpty());
        // Fields are walked in the form's order, so this keeps the first failure and ignores later
        // ones.
        if (!message.isEmpty() && !firstError) {
            firstError = error;
            firstInput = findChild<QWidget*>(f.key);
        }
    }
    if (firstError) {
        // The form may be scrolled away from the field that failed: it is
        // brought into view with its message (once the messages just shown
        // are laid out) and takes the keyboard.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Every scroll area around it, the form's own first (a dialog on a
        // low screen scrolls the whole form too).
        QWidget* cell = firstError->parentWidget();
        for (QWidget* around = cell->parentWidget(); around; around = around->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(around)) area->ensureWidgetVisible(cell, 0, 8);
        // A drop-down and a date field carry the key themselves; a typed
        // field gives the keyboard to its editor.
        if (auto* typed = qobject_cast<DeskField*>(firstInput)) firstInput = typed->editor();
        if (firstInput) firstInput->setFocus(Qt::OtherFocusReason);
    }
    return failed.isEmpty();
}

void RegisterFormBody::chooseCustomer(const Json& customer) {
    // Everything in the form is read first, so what was typed in fields outside the customer's
    // details survives the refill. fill does not touch the link, so partyId is set beside it.
    RegisterValues v = values();
    applyCustomer(spec, v, customer);
    partyId = v.partyId;
    fill(v);
    if (customerButton) customerButton->setText(entryText(customer, QStringLiteral("name")));
    if (allergies) {
        const QString text = entryText(customer, QStringLiteral("allergies")).trimmed();
        // allergyLine only decides here whether there is anything to show; the line itself is put
        // together again with the heading in the desk's language.
        const QString lineText = allergyLine(text);
        allergies->setText(lineText.isEmpty() ? QString()
                                              : tlCaption(this, TLT("Allergies")) + QStringLiteral(": ") + text);
        allergies->setVisible(!lineText.isEmpty());
    }
}

bool editRegisterEntry(QWidget* context, const RegisterSpec& spec, const TlSession& session, const Json& entry) {
    // A null entry gives the values of a new one, with the clock's current day for required dates.
    auto* body = new RegisterFormBody(spec, session, startingValues(spec, entry, Clock::now().date()));
    DeskDialogOptions options;
    options.title = tlCaption(context, entry.is_object() ? TLT("Edit entry") : TLT("New entry"));
    options.width = 680;
    return deskDialog(
        context, body,
        [&] {
            // The fields are checked here first so each one can show its own message;
            // saveRegisterEntry checks again but throws for the first failure alone.
            if (!body->check()) throw FormatError(tlCaption(context, TLT("Fill in the fields marked in red.")));
            try {
                saveRegisterEntry(*session.db, session.businessId, session.userId, session.userName, spec, entry,
                                  body->values());
            } catch (const FormatError&) {
                // Passed on as it is, so its text is not run through tlCaption like that of other
                // refusals.
                throw;
            } catch (const UserError& e) {
                // The register's own refusals are shown in the screen's language.
                throw FormatError(tlCaption(context, e.message()));
            }
        },
        options);
}

} // namespace tillora
