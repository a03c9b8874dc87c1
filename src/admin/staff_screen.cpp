/*
 * Shows the staff in one grid and runs the add, edit, PIN and remove steps on them. load() reads
 * the rows on a worker and, when they land, works out who has a PIN; render() then builds a new
 * page round the same grid, with the buttons under it. Three members tie the steps together:
 * `loaded` feeds the cells and the notice, `me` says whose PIN the notice and title button are
 * about, and `selectedRow` is what the row buttons act on. render() must move the grid out of the
 * old page before dropping it, and create the row buttons before showSelected() sets their state.
 */
#include "admin/staff_screen.h"
#include "desk/kit/swahili.h"

#include "admin/staff_dialogs.h"
#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/api.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The row must be a JSON object, which setPin() and remove() check before they call this; a
// missing name becomes a null Json for textOf().
QString nameOf(const Json& row) { return textOf(row.value("name", Json())); }

// The amber notice shown while the signed-in user has no manager PIN.
QWidget* pinNotice() {
    // Made without a parent: the page body takes it over when render() adds it to the column.
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("staffPinNotice"));
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border round the labels inside the card too.
    card->setStyleSheet(QStringLiteral("QFrame#staffPinNotice { background: %1; border: 1px solid %2; "
                                       "border-radius: 10px; }")
                            .arg(css(withAlpha(hue::amber, 0.12)), css(withAlpha(hue::amber, 0.55))));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setPixmap(deskIconPixmap(DeskIcon::warning, hue::amber, 22));
    // Kept at the top so the icon stays level with the title when the text beside it wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    lines->addWidget(plainLabel(tlCaption(card, TLT("Set a manager PIN")), deskFont(13.5, 600), deskColors().ink, card));
    QLabel* text = plainLabel(tlCaption(card, TLT("Without one, staff cannot get approval for discounts, refunds "
                                                             "or price changes beyond their permissions.")),
                              deskFont(12.5), deskColors().muted, card);
    text->setWordWrap(true);
    lines->addWidget(text);
    row->addLayout(lines, 1);
    return card;
}

} // namespace

StaffScreen::StaffScreen(const std::vector<DeskModule>& moduleTable, QWidget* parent)
    : DeskScreen(parent), modules(moduleTable) {
    setObjectName(QStringLiteral("staffScreen"));
    holder = setContentColumn();

    // The grid lives as long as the screen, so its sort, selection and scroll
    // survive every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("staffGrid"));
    table->setKey(QStringLiteral("staff"));
    table->setRowHeight(40);
    table->setEmptyText(TLT("No staff yet. Add each cashier so every sale shows who made it."));
    table->setOnOpen([this](const Json& row) { guard([&] { edit(row); }); });
    // Selecting only records the row and sets the buttons; showSelected() copes with a call that
    // comes before the buttons exist.
    table->setOnSelect([this](const Json& row) { showSelected(row); });
}

// The cell functions that capture `this` read `loaded`, `modules` and the language when a cell is
// asked for, not when the column is made, so they must not be used after the screen is gone.
std::vector<DeskCol> StaffScreen::columns() const {
    std::vector<DeskCol> cols;

    DeskCol name = DeskCol::twoLines(TLT("Name"), "name", "email", 4);
    // The two-line cell is copied out before it is replaced. The wrapper holds that copy by value,
    // because `name` is a local and its own `cell` becomes the wrapper itself.
    const auto plainCell = name.cell;
    name.cell = [plainCell](const Json& row) {
        DeskCell cell = plainCell(row);
        cell.bold = true;
        return cell;
    };
    cols.push_back(name);

    DeskCol role;
    role.label = TLT("Role");
    role.width = 128; // the longest preset's pill whole ("Store keeper")
    // The role's name in the shown language; the stored role keeps its own.
    role.cell = [this](const Json& row) {
        // In light mode the factor of 100 leaves the blue as it is; in dark mode 160 brightens it
        // to stand out.
        DeskCell cell(tlCaption(this, staffRights(row).role), hue::brandBlue.lighter(deskDark() ? 160 : 100));
        // A row with no role gets no pill, rather than an empty coloured shape.
        cell.pill = !cell.text.isEmpty();
        return cell;
    };
    // Sorts by the stored role in lower case, so the order is the same in each language and
    // "Cashier" falls together with "cashier".
    role.sortKey = [](const Json& row) { return Json(sstr(staffRights(row).role.toLower())); };
    cols.push_back(role);

    DeskCol screens;
    screens.label = TLT("Screens");
    screens.width = 84;
    screens.numeric = true;
    screens.cell = [this](const Json& row) {
        return DeskCell(QString::number(staffScreenCount(staffRights(row), modules)));
    };
    cols.push_back(screens);

    DeskCol actions;
    actions.label = TLT("Actions");
    actions.flex = 6;
    actions.cell = [this](const Json& row) {
        return DeskCell(staffActionsSummary(staffRights(row).actions, locale().name()));
    };
    cols.push_back(actions);

    DeskCol limit;
    limit.label = TLT("Max discount");
    limit.width = 118;
    limit.numeric = true;
    limit.cell = [](const Json& row) { return DeskCell(staffLimitText(staffRights(row).maxDiscount)); };
    cols.push_back(limit);

    DeskCol pin;
    pin.label = QStringLiteral("PIN");
    pin.width = 60;
    pin.cell = [this](const Json& row) {
        if (loaded.pins.contains(asInt(row.value("id", Json())))) return DeskCell(QString::fromUtf8("\u2713"), hue::green, true);
        return DeskCell(QString::fromUtf8("\u2014"), deskColors().muted);
    };
    cols.push_back(pin);
    return cols;
}

void StaffScreen::load() {
    const TlSession* session = &signedIn();
    // Set before the worker starts: the PIN lookup below and the notice in render() both go by
    // this id.
    me = session->userId;
    // The list through the users route, on a worker; who has a PIN is a
    // setting by key per person, looked at when the list lands.
    const Headers headers = Api::headers();
    // The worker's step captures only the headers, by value, and uses the connection it is handed;
    // it touches no member of the screen.
    loadOnWorker<std::vector<Json>>([headers](Db& db) { return loadStaffRows(db, headers); },
                                    [this](std::vector<Json> rows) {
                                        // The session is asked for again instead of keeping the
                                        // pointer from above, since time has passed on the worker.
                                        const TlSession* now = &signedIn();
                                        // Must come before the move on the next line, which would
                                        // leave `rows` without its people for the lookup.
                                        loaded.pins = staffWithPins(*now->db, rows, me);
                                        loaded.rows = std::move(rows);
                                    });
}

// Makes new buttons for each page and points the members at them, so showSelected() has to run
// afterwards: a new button starts out enabled. The click steps read `selectedRow` when pressed, so
// a change of selection needs no new connection.
QWidget* StaffScreen::rowActions() {
    actionsBar = new QWidget();
    auto* row = new QHBoxLayout(actionsBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    editButton = new QPushButton(tlCaption(this, TLT("Edit")), actionsBar);
    editButton->setObjectName(QStringLiteral("staffEdit"));
    connect(editButton, &QPushButton::clicked, this, guarded([this] { edit(selectedRow); }));
    pinButton = new QPushButton(tlCaption(this, TLT("Set manager PIN")), actionsBar);
    pinButton->setObjectName(QStringLiteral("staffSetPin"));
    connect(pinButton, &QPushButton::clicked, this, guarded([this] { setPin(selectedRow); }));
    removeButton = new QPushButton(tlCaption(this, TLT("Remove")), actionsBar);
    removeButton->setObjectName(QStringLiteral("staffRemove"));
    removeButton->setStyleSheet(QStringLiteral("color: %1;").arg(css(hue::red)));
    connect(removeButton, &QPushButton::clicked, this, guarded([this] { remove(selectedRow); }));
    for (QPushButton* b : {editButton, pinButton, removeButton}) {
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    return actionsBar;
}

// The buttons under the list act on the selected person; "Set manager PIN"
// only for one who may approve.
void StaffScreen::showSelected(const Json& row) {
    // Anything but an object is stored as a null Json, the one sign for "nobody selected" that the
    // buttons and render() test for.
    selectedRow = row.is_object() ? row : Json();
    // Before the first render() there are no buttons to set, but the selection above is still
    // remembered.
    if (!editButton) return;
    const bool any = selectedRow.is_object();
    editButton->setEnabled(any);
    removeButton->setEnabled(any);
    pinButton->setVisible(any && staffRights(selectedRow).actions.contains(deskRightKey(DeskRight::approve)));
}

void StaffScreen::render() {
    table->setColumns(columns());
    table->setRows(loaded.rows);
    // The selected person again, as reloaded (or none when removed).
    Json still;
    // Matches by id and takes the reloaded copy, so after a change of role, for example, the
    // buttons work from the new rights. With no match `still` stays null and the buttons switch
    // off.
    if (selectedRow.is_object())
        for (const Json& r : loaded.rows)
            if (r.value("id", Json()) == selectedRow.value("id", Json())) still = r;

    if (page) {
        // A Qt parent deletes its children, so the grid leaves the old page first; otherwise it
        // would go down with it.
        table->setParent(nullptr);

        deskDropPage(holder, page);
    }
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const bool hasPin = loaded.pins.contains(me);
    if (!hasPin) column->addWidget(pinNotice());
    column->addWidget(table, 1);
    column->addWidget(rowActions());
    // Comes after rowActions(), whose new buttons it sets, and replaces the old copy of the
    // selected row.
    showSelected(still);

    QPushButton* mine = deskTitleButton(
        tlCaption(nullptr, hasPin ? TLT("Change my manager PIN") : TLT("Set my manager PIN")),
        DeskIcon::key, "staffMyPin", false);
    connect(mine, &QPushButton::clicked, this, guarded([this] { setMyPin(); }));
    QPushButton* add = deskTitleButton(tlCaption(nullptr, TLT("New staff member")), DeskIcon::personAdd, "staffNew", true);
    connect(add, &QPushButton::clicked, this, guarded([this] { addMember(); }));
    page = new DeskPage(TLT("Staff & Permissions"), body,
                        TLT("Each person signs in with their own email, so the Activity Log shows exactly "
                                       "who did what."),
                        {mine, add});
    holder->addWidget(page);
}

// The null row is what asks the editor for a new member instead of a change.
void StaffScreen::addMember() { editStaffMember(this, modules, Json()); }

void StaffScreen::edit(const Json& row) {
    // The Edit button passes `selectedRow` as it stands, which is null when nobody is selected.
    if (!row.is_object()) return;
    editStaffMember(this, modules, row);
}

void StaffScreen::setPin(const Json& row) {
    if (!row.is_object()) return;
    if (editManagerPin(this, asInt(row.value("id", Json())), nameOf(row))) deskToast(QStringLiteral("PIN saved."));
}

void StaffScreen::setMyPin() {
    // `me` is the user noted by the last load(), so this works whoever is selected in the grid.
    if (editManagerPin(this, me, QStringLiteral("yourself"))) deskToast(QStringLiteral("PIN saved."));
}

void StaffScreen::remove(const Json& row) {
    if (!row.is_object()) return;
    if (!deskConfirm(this, tlTr(this, TLT("Remove %1?")).arg(nameOf(row)),
                     TLT("They will no longer be able to sign in. Their past sales stay on record."),
                     TLT("Remove"), true))
        return;
    // Reached only after the question was answered with yes; the id comes from the row that was
    // named in it.
    removeStaff(asInt(row.value("id", Json())));
}

} // namespace tillora
