#pragma once

#include "desk/kit/icons.h"
#include "store/translatable.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace tillora {

// A function key, with the Control and Shift flags, that opens a module.
struct DeskShortcut {
    int key = 0; // a Qt::Key
    bool control = false;
    bool shift = false;
};

// One screen the main window can open in a tab: its id, title, sidebar group,
// key, rights and the words the command palette finds it by.
struct DeskModule {
    QString id;
    QString title;
    DeskIcon icon = DeskIcon::dashboard;
    QString group;
    // Builds a new screen for a tab. Empty while the screen is not part of
    // this build: the module is then listed but shown disabled, and opening it
    // does nothing.
    std::function<QWidget*()> builder;
    bool ownerOnly = false;
    std::optional<DeskShortcut> shortcut;
    QString words;
    bool single = true;

    bool available() const { return static_cast<bool>(builder); }
    // "", or "Ctrl+" / "Shift+" as flagged and the key's own label ("F2").
    QString keyLabel() const;
};

// The first row of `modules` whose id is exactly `id`; none for any other text.
const DeskModule* findModule(const std::vector<DeskModule>& modules, const QString& id);

// What is wrong with a module table, one sentence each; empty when nothing:
// a row without an id or a title, an id in capitals or the ad-hoc pages'
// one, an id on two rows, a row without a screen (it would be greyed out),
// two rows on one key. The program checks its table as it starts.
std::vector<QString> deskModuleTableProblems(const std::vector<DeskModule>& modules);

// The words shown on every road to a module whose screen is not part of this
// build (its sidebar row, palette entry, alert, button or link), which is
// shown disabled.
inline const QString kNotInThisVersion = TLT("Not part of this version yet");

// Arguments of a navigation, read by the screen that opens: for example
// {"search", "amox"} for the medicines screen, or {"action", "new"} to start
// with its new-record form.
using DeskNavArgs = QVariantMap;

// The id of ad-hoc pages (a screen built by its caller); no table row uses it.
inline const QString kDeskPageId = QStringLiteral("page");

// A screen that can hold typed input not yet saved; the main window asks
// before closing its tab while hasUnsavedInput() is true.
class DeskUnsavedInput {
public:
    virtual ~DeskUnsavedInput() = default;
    virtual bool hasUnsavedInput() const = 0;
};

// What the live main window offers to other screens.
class DeskNavTarget {
public:
    virtual ~DeskNavTarget() = default;
    // Opens the module and hands it `args` (DeskScreen::navigated).
    virtual void openModule(const QString& id, const DeskNavArgs& args) = 0;
    // Whether the module is in the table and its screen is part of this build.
    virtual bool built(const QString& id) const = 0;
    // Whether the signed-in user may open the module (a refused one answers
    // with the access toast). A target that keeps no rights lets every one
    // through.
    virtual bool mayOpen(const QString& id) const {
        (void)id;
        return true;
    }
    // `belongsTo` is the module whose rights the page needs and whose row the
    // sidebar marks while the page is shown; empty for none.
    virtual void openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo) = 0;
};

// The bridge through which any screen asks the main window to open a module
// or a page. Requests made while no main window is shown (splash, sign-in,
// set-up) are dropped.
class DeskNav {
public:
    static DeskNav& instance();

    DeskNavTarget* shell() const { return target; }
    void attach(DeskNavTarget* shell) { target = shell; }
    // Clears the shell only when it is still `shell`, so an older shell never
    // unregisters a newer one.
    void detach(const DeskNavTarget* shell) {
        if (target == shell) target = nullptr;
    }

    // An unknown id is ignored; a module the user may not open is refused
    // with the access toast; a one-tab module already open comes forward.
    // `args` go to the screen (DeskScreen::navigated), new or already open.
    void open(const QString& id, const DeskNavArgs& args = {});
    // Whether open(id) can show the module: a main window is shown and the
    // module's screen is part of this build (rights aside: a refused module
    // answers with the access toast).
    bool built(const QString& id) const;
    // Whether the user's rights let open(id) show the module: a screen offers
    // no road to a module that would only answer with a refusal. True while
    // no main window is shown.
    bool mayOpen(const QString& id) const;
    // What a link or tile to the module runs: open(id, args); none when the
    // module is not built, so the caller shows it disabled.
    std::function<void()> opener(const QString& id, const DeskNavArgs& args = {}) const;
    // Makes `button` open the module; while the module is not built the
    // button is disabled and says kNotInThisVersion.
    void wire(QAbstractButton* button, const QString& id, const DeskNavArgs& args = {}) const;
    // Always a new tab showing exactly `screen`. Without a main window the
    // screen is deleted and nothing happens.
    void openPage(const QString& title, DeskIcon icon, QWidget* screen, const QString& belongsTo = {});

private:
    DeskNav() = default;
    DeskNavTarget* target = nullptr;
};

} // namespace tillora
