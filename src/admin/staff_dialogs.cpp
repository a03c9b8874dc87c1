/*
 * Builds the two staff dialogs, one for a member's sign-in and rights and one for a manager PIN.
 * StaffEditorView owns a StaffEditor as the single source of its ticks: a click goes through
 * change(), which edits that state, and refresh() then paints the widgets from it. refresh() finds
 * chips and boxes by object name, so the names given while building must match the ones it looks
 * up. The text fields stay outside that cycle and are read in save(). Both dialogs report refused
 * input by throwing FormatError from the save callback they hand to deskDialog().
 */
#include "admin/staff_dialogs.h"
#include "desk/kit/chips.h"
#include "desk/kit/column_page.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"

#include "desk/session/keys_ahead.h"
#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/session/manager_pin.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A role chip matches both the chip rule and the roleChip rule. They weigh the same, so the later
// one wins and sets the taller height and zero padding; keep it last. The padding is zero because
// roleChip() gives its layout margins of its own.
QString chipSheet() {
    const DeskColors& c = deskColors();
    return QStringLiteral(
               "QPushButton[chip=\"true\"] { min-height: 0; border: 1px solid %1; border-radius: 8px; "
               "padding: 4px 10px; background: transparent; color: %2; font-size: 9.5pt; }"
               "QPushButton[chip=\"true\"]:hover { background: %3; }"
               "QPushButton[chip=\"true\"]:checked { background: %4; border: 1px solid %5; }"
               "QPushButton[roleChip=\"true\"] { min-height: 50px; padding: 0; }")
        .arg(css(c.border), css(c.ink), css(withAlpha(c.accent, 0.08)), css(withAlpha(c.accent, 0.18)),
             css(c.accent));
}

QPushButton* chip(const QString& text, const QString& name, QWidget* parent) {
    // "&" would mark a shortcut letter ("Medicines & Stock").
    auto* b = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    b->setObjectName(name);
    b->setProperty("chip", true);
    // A click flips the chip's own check before the handler runs. refresh() then sets it from the
    // state, so clicking the role already chosen leaves it checked.
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A role chip: the name in bold and the description in small grey under it.
QPushButton* roleChip(const QString& english, const QString& englishDescription, QWidget* parent) {
    // The object name keeps the stored English role; what shows is in the window's language.
    QPushButton* b = chip(QString(), QStringLiteral("staffRole_") + english, parent);
    const QString title = tlCaption(parent, english);
    const QString description = englishDescription.isEmpty() ? QString() : tlCaption(parent, englishDescription);
    // The button's own text is empty, as the words sit in child labels, so the name for screen
    // readers has to be set separately.
    deskSetAccessibleName(b, title);
    b->setProperty("roleChip", true);
    auto* lines = new QVBoxLayout(b);
    lines->setContentsMargins(10, 6, 10, 6);
    lines->setSpacing(1);
    QLabel* name = plainLabel(title, deskFont(13, 700), deskColors().ink, b);
    lines->addWidget(name);
    if (!description.isEmpty()) {
        auto* more = new ElidedLabel(description, 1, b);
        more->setFont(deskFont(11.5));
        setTextColor(more, deskColors().muted);
        more->setToolTip(description);
        lines->addWidget(more);
    }
    // The labels lie over the button, and this lets presses and hover reach the button itself. It
    // has to come after the last label is added, because it covers only the children that exist by
    // now.
    for (QWidget* w : b->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

// The scroll area takes ownership of `inside` but has no parent itself, so the caller must place
// it in one. The content follows the area's width, so chips wrap to further lines instead of
// running off sideways where no scroll bar would show.
QWidget* scrolling(QWidget* inside, int height) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: Tab goes through the boxes inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(inside);
    scroll->setFixedHeight(height);
    return scroll;
}

} // namespace

// Takes the editor by value. From here on the view's copy is the one that changes, and it is the
// one save() sends.
StaffEditorView::StaffEditorView(StaffEditor editor, QWidget* parent) : QWidget(parent), state(std::move(editor)) {
    setStyleSheet(chipSheet());
    const DeskColors& c = deskColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    addSignInFields(column);
    addRoleChips(column);

    // 3. Screens and actions, side by side.
    auto* panels = new QHBoxLayout();
    panels->setSpacing(12);
    panels->addWidget(buildScreensPanel(), 1);
    panels->addWidget(buildActionsPanel(), 1);
    column->addLayout(panels);

    // 4. What the boxes do not cover.
    QLabel* note = plainLabel(tlCaption(this, TLT("Anything not ticked can still be done once when a manager types their "
                                                  "PIN. Every approval goes into the Activity Log.")),
                              deskFont(12.5), c.muted, this);
    note->setObjectName(QStringLiteral("staffNote"));
    note->setWordWrap(true);
    column->addWidget(note);

    // Must come last: it uses the screens panel, the All/None button, the limit heading and the
    // slider without null checks, and those are created by the two panel builders. It also gives
    // the widgets their first ticks and texts.
    refresh();
}

void StaffEditorView::addSignInFields(QVBoxLayout* column) {
    // 1. Who signs in.
    name = field(TLT("Name"), {.autofocus = true});
    name->setObjectName(QStringLiteral("staffName"));
    email = field(TLT("Email (used to sign in)"));
    email->setObjectName(QStringLiteral("staffEmail"));
    // The two labels follow refusal(): a new member must have a password, while for an existing
    // one an empty field is accepted. The stored name and email are filled in below, but the
    // password field always starts empty.
    password = field(state.isNew() ? TLT("Password (6+ characters)")
                                   : TLT("New password (optional)"),
                     {.obscure = true});
    password->setObjectName(QStringLiteral("staffPassword"));
    if (!state.isNew()) {
        name->setText(textOf(state.staffRow().value("name", Json())));
        email->setText(textOf(state.staffRow().value("email", Json())));
    }
    column->addWidget(fieldRow({name, email, password}));
}

void StaffEditorView::addRoleChips(QVBoxLayout* column) {
    // 2. The role to start from.
    column->addWidget(plainLabel(tlCaption(this, TLT("Start from a role")), deskFont(13, 600), deskColors().ink, this));
    auto* roles = new QWidget(this);
    auto* roleGrid = new QGridLayout(roles);
    roleGrid->setContentsMargins(0, 0, 0, 0);
    roleGrid->setSpacing(8);
    int place = 0;
    for (const DeskRole& preset : deskRoles()) {
        QPushButton* b = roleChip(preset.name, preset.description, roles);
        // The preset is copied into the handler. Choosing it overwrites the screens, actions and
        // limit, but not the name, email or password fields.
        connect(b, &QPushButton::clicked, this, [this, preset] { change([&] { state.choose(preset); }); });
        // Three chips to a row: place 4 lands in row 1, column 1. After the five presets, "Custom"
        // takes place 5, which is row 1, column 2.
        roleGrid->addWidget(b, place / 3, place % 3);
        ++place;
    }
    // The object name becomes "staffRole_Custom", which refresh() looks up separately because this
    // chip is not among deskRoles().
    QPushButton* custom = roleChip(TLT("Custom"), QString(), roles);
    connect(custom, &QPushButton::clicked, this, [this] { change([&] { state.chooseCustom(); }); });
    roleGrid->addWidget(custom, place / 3, place % 3);
    column->addWidget(roles);
}

// Lays out one box per group with that group's screen chips under it, both taken from the editor
// and so in module table order. Ticks are not set here; refresh() does that.
QWidget* StaffEditorView::buildScreensPanel() {
    auto* screens = new QWidget();
    auto* screenLines = new QVBoxLayout(screens);
    screenLines->setContentsMargins(0, 0, 6, 0);
    screenLines->setSpacing(6);
    for (const QString& group : state.groups()) {
        auto* box = new QCheckBox(tlCaption(this, group), screens);
        box->setObjectName(QStringLiteral("staffGroup_") + group);
        // The third state is there for refresh() to show a partly ticked group. A click moves the
        // box through its own states, but toggleGroup() decides the outcome: a partly ticked group
        // becomes fully ticked, and refresh() corrects the box to match.
        box->setTristate(true);
        box->setFont(deskFont(13, 600));
        connect(box, &QCheckBox::clicked, this, [this, group] { change([&] { state.toggleGroup(group); }); });
        screenLines->addWidget(box);
        auto* chips = new QWidget(screens);
        auto* flow = new DeskFlowLayout(chips, 6, 6);
        for (const DeskModule* m : state.screensOf(group)) {
            QPushButton* b = chip(tlCaption(this, m->title), QStringLiteral("staffScreen_") + m->id, chips);
            const QString id = m->id;
            connect(b, &QPushButton::clicked, this, [this, id] { change([&] { state.toggleScreen(id); }); });
            flow->addWidget(b);
        }
        screenLines->addWidget(chips);
    }
    screenLines->addStretch(1);
    // Created without text, since refresh() writes "All" or "None" from the state. It goes to the
    // panel below along with the title instead of into the scrolling list.
    allNone = new QPushButton(this);
    allNone->setObjectName(QStringLiteral("staffAllNone"));
    allNone->setProperty("kind", "text");
    allNone->setCursor(Qt::PointingHandCursor);
    allNone->setStyleSheet(QStringLiteral("min-height: 0px; padding: 0 8px;"));
    allNone->setFixedHeight(24);
    connect(allNone, &QPushButton::clicked, this, [this] { change([&] { state.allOrNone(); }); });
    auto* screensBox = new DeskPanel(scrolling(screens, 330), tlCaption(this, TLT("Screens they can open")), allNone,
                                     QMargins(12, 8, 6, 8));
    screensBox->setObjectName(QStringLiteral("staffScreensPanel"));
    // Kept so that refresh() can find the panel's title and write the number of ticked screens
    // into it.
    screensPanel = screensBox;
    return screensBox;
}

namespace {

// A click on a right's words ticks (or unticks) its box.
class ClickTicks : public QObject {
public:
    ClickTicks(QCheckBox* box, QObject* parent) : QObject(parent), box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets the event go on to the label as usual. The box is held by a
        // QPointer, which turns null if the box is destroyed before the words.
        if (event->type() != QEvent::MouseButtonRelease || !box || !box->isEnabled()) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // click() rather than setChecked(), because the right is toggled from the box's clicked
        // signal, which setChecked() does not emit.
        box->click();
        return true;
    }

private:
    QPointer<QCheckBox> box;
};

} // namespace

// Makes one line per entry of kDeskActions, with the discount limit below them. The box names are
// built from the action keys, the same keys the editor stores as granted, so refresh() can match
// the two.
QWidget* StaffEditorView::buildActionsPanel() {
    const DeskColors& c = deskColors();
    auto* actions = new QWidget();
    actions->setObjectName(QStringLiteral("staffActions"));
    auto* actionLines = new QVBoxLayout(actions);
    actionLines->setContentsMargins(0, 0, 6, 0);
    actionLines->setSpacing(4);
    for (const DeskAction& a : kDeskActions) {
        const QString key = QString::fromLatin1(a.key);
        // The box and its words apart: the words wrap where the panel is
        // narrower than them (Swahili's run long), and a click on them ticks
        // the box as a click on the box does.
        const QString words = tlCaption(this, QString::fromUtf8(a.label));
        auto* line = new QWidget(actions);
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(6);
        auto* box = new QCheckBox(line);
        box->setObjectName(QStringLiteral("staffAction_") + key);
        // The box carries no text of its own, so its accessible name and tooltip hold the words
        // shown beside it.
        deskSetAccessibleName(box, words);
        box->setToolTip(words);
        connect(box, &QCheckBox::clicked, this, [this, key] { change([&] { state.toggleAction(key); }); });
        auto* text = plainLabel(words, box->font(), c.ink, line);
        text->setObjectName(QStringLiteral("staffActionWords"));
        text->setWordWrap(true);
        text->setCursor(Qt::PointingHandCursor);
        // The filter is a child of the label it watches, so it is destroyed along with it.
        text->installEventFilter(new ClickTicks(box, text));
        lineRow->addWidget(box, 0, Qt::AlignTop);
        lineRow->addWidget(text, 1);
        actionLines->addWidget(line);
    }
    actionLines->addWidget(cardRule(actions));
    heading = plainLabel(QString(), deskFont(13, 600), c.ink, actions);
    heading->setObjectName(QStringLiteral("staffLimitHeading"));
    actionLines->addWidget(heading);
    auto* sliderRow = new QHBoxLayout();
    slider = new QSlider(Qt::Horizontal, actions);
    slider->setObjectName(QStringLiteral("staffLimit"));
    // The same bounds as StaffEditor::setLimit() and sliderValue(). A wider range here would be
    // cut back by both of them.
    slider->setRange(0, 50);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    // Fires for dragging and for keys alike. refresh() blocks the slider's signals when it sets
    // the value, so painting does not come back here as an edit.
    connect(slider, &QSlider::valueChanged, this, [this](int v) { change([&] { state.setLimit(v); }); });
    sliderRow->addWidget(slider, 1);
    sliderValue = plainLabel(QString(), deskFont(13, 600), c.accent, actions);
    sliderValue->setObjectName(QStringLiteral("staffLimitValue"));
    sliderValue->setMinimumWidth(44);
    sliderValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(sliderValue);
    actionLines->addLayout(sliderRow);
    actionLines->addStretch(1);
    // The same height as the screens list, so the two scrolling areas side by side match.
    return new DeskPanel(scrolling(actions, 330), tlCaption(this, TLT("What they are allowed to do")), nullptr,
                         QMargins(12, 8, 6, 8));
}

// Runs the step before returning, which is why the handlers' inner lambdas may capture their
// locals by reference. A step kept for later would be left with dangling references.
void StaffEditorView::change(const std::function<void()>& step) {
    step();
    refresh();
}

// Repaints everything on every change, since one step can alter many widgets: choosing a preset
// changes screens, actions, limit and label together. Signals are blocked around each box, chip
// and slider it sets, so none of them reports the repaint as a change.
void StaffEditorView::refresh() {
    bool presetShown = false;
    for (const DeskRole& preset : deskRoles()) {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("staffRole_") + preset.name)) {
            const QSignalBlocker quiet(b);
            b->setChecked(state.role() == preset.name);
        }
        presetShown = presetShown || state.role() == preset.name;
    }
    if (auto* b = findChild<QPushButton*>(QStringLiteral("staffRole_Custom"))) {
        const QSignalBlocker quiet(b);
        // Any role that is not a preset's name lights "Custom", including a stored label that is
        // neither. Only the chip shows this; the state keeps the stored label, and body() writes
        // it back.
        b->setChecked(!presetShown);
    }

    if (auto* title = screensPanel->findChild<QLabel*>(QStringLiteral("panelTitle")))
        title->setText(tlCaption(this, TLT("Screens they can open (%1)")).arg(state.screens().size()));
    allNone->setText(tlCaption(this, state.allTicked() ? TLT("None") : TLT("All")));
    for (const QString& group : state.groups()) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("staffGroup_") + group);
        if (!box) continue;
        const QSignalBlocker quiet(box);
        // The state comes from counting ticks: 2 of 5 screens shows as partly checked.
        switch (state.groupState(group)) {
        case StaffEditor::GroupState::all: box->setCheckState(Qt::Checked); break;
        case StaffEditor::GroupState::some: box->setCheckState(Qt::PartiallyChecked); break;
        case StaffEditor::GroupState::none: box->setCheckState(Qt::Unchecked); break;
        }
    }
    for (const DeskModule* m : state.offered())
        if (auto* b = findChild<QPushButton*>(QStringLiteral("staffScreen_") + m->id)) {
            const QSignalBlocker quiet(b);
            b->setChecked(state.screens().contains(m->id));
        }
    for (const DeskAction& a : kDeskActions) {
        const QString key = QString::fromLatin1(a.key);
        if (auto* box = findChild<QCheckBox*>(QStringLiteral("staffAction_") + key)) {
            const QSignalBlocker quiet(box);
            box->setChecked(state.actions().contains(key));
        }
    }
    // Shows the limit held in the state, so a stored 80 reads 80% here although the slider ends at
    // 50.
    heading->setText(tlCaption(this, TLT("Largest discount without a manager: %1")).arg(staffLimitText(state.limit())));
    {
        // Showing a stored limit above 50 on the slider must not lower it.
        const QSignalBlocker quiet(slider);
        // With 80 stored this sets 50. Were signals on, the handler would call setLimit(50), and
        // the next save would store 50.
        slider->setValue(state.sliderValue());
    }
    // Without the discount right the slider is greyed out, but the limit stays in the state and is
    // still saved.
    slider->setEnabled(state.mayDiscount());
    sliderValue->setText(QString::number(state.sliderValue()) + QLatin1Char('%'));
}

// A refusal leaves by exception before anything is sent, and an ApiException from saveStaff()
// passes through the same way.
void StaffEditorView::save() {
    const QString refused = state.refusal(name->text(), email->text(), password->text());
    if (!refused.isEmpty()) throw FormatError(refused);
    // Comes after the check, so a password the form refuses is never handed on, and an edit that
    // leaves the field empty skips this step.
    if (!password->text().isEmpty()) deskDerivePasswordAhead(DeskPasswordAhead::hashOf(password->text()));
    saveStaff(state, name->text(), email->text(), password->text());
}

// A null row opens the form for a new member. `modules` must stay in place while the dialog is
// open, because the editor points into it.
bool editStaffMember(QWidget* context, const std::vector<DeskModule>& modules, const Json& row) {
    auto* view = new StaffEditorView(StaffEditor(modules, row));
    DeskDialogOptions options;
    // The edit title is translated before the name goes in, as the lookup needs the text with its
    // %1 still in place.
    options.title = view->editor().isNew() ? TLT("New staff member")
                                           : tlTr(context, TLT("Edit %1")).arg(textOf(row.value("name", Json())));
    options.width = 900;
    options.saveLabel = TLT("Save staff member");
    return deskDialog(context, view, [view] { view->save(); }, options);
}

bool editManagerPin(QWidget* context, int64_t userId, const QString& name) {
    const DeskColors& c = deskColors();
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* text = plainLabel(tlCaption(context, TLT("4 to 6 digits. Used to approve discounts, price changes, refunds and "
                                                     "deletions for staff who are not allowed to do them.")),
                              deskFont(13), c.muted, body);
    text->setWordWrap(true);
    column->addWidget(text);
    DeskField* pin = field(TLT("New PIN"), {.autofocus = true, .obscure = true});
    pin->setObjectName(QStringLiteral("pinNew"));
    DeskField* again = field(TLT("Type it again"), {.obscure = true});
    again->setObjectName(QStringLiteral("pinAgain"));
    for (DeskField* f : {pin, again}) {
        // Typing is held to at most six digits, but shorter entries have to be allowed while the
        // user types. The minimum of 4 is therefore left to managerPinRefusal() at save.
        f->lineEdit()->setMaxLength(6);
        f->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), f->lineEdit()));
        f->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(f);
    }
    DeskDialogOptions options;
    options.title = tlTr(context, TLT("Manager PIN for %1")).arg(name);
    options.width = 380;
    options.saveLabel = TLT("Save");
    // Captures the locals and parameters by reference, so this callback may run only while
    // deskDialog() has not yet returned.
    return deskDialog(context, body, [&] {
        const QString refused = managerPinRefusal(pin->text(), again->text());
        if (!refused.isEmpty()) throw FormatError(refused);
        // The session is read at the moment of saving, not when the dialog opens. The PIN is
        // stored for `userId`, which need not be the signed-in user.
        const TlSession& session = signedIn();
        ManagerPin::setPin(*session.db, userId, pin->text());
    }, options);
}

} // namespace tillora
