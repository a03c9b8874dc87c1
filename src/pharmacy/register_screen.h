#pragma once

#include "desk/screen.h"
#include "desk/kit/icons.h"
#include "desk/session/session.h"
#include "pharmacy/register_data.h"

#include <QColor>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskCardList;
class DeskDateField;
class DeskField;
class DeskPage;

// A button on every entry of a register: its icon (in `color`), its tooltip
// and what it does; `run` answers whether the list must read again.
struct RegisterAction {
    DeskIcon icon;
    QString label;
    QColor color;
    std::function<bool(QWidget* view, const TlSession& session, const Json& entry)> run;
};

// The figure at the right of an entry: its text in its colour, with a small
// muted note under it when not empty (a status, a balance).
struct RegisterFigure {
    QString text = {};
    QColor colour = {};
    QString note = {};
};

// What a register shows beyond its data: the figure at the right of an
// entry, the figure tiles above the list (from the rows shown) and the
// per-entry buttons.
struct RegisterLook {
    std::function<RegisterFigure(const Json& entry)> figure = {};
    std::function<QWidget*(const std::vector<Json>& rows)> summary = {};
    std::vector<RegisterAction> actions = {};
};

// One register's list: a search box (every change reads again, trimmed), the
// summary tiles, one card per entry (title, subtitle, figure, action
// buttons; at most 300, with a note when more match), "New entry" and the
// export of every matching entry. The cards are painted in the kit's card
// list (no widgets per card); a card opens the entry form when the register
// is editable, by a click or by Enter on the current card.
//
// Parts by object name: "registerSearch", "registerExport", "registerNew",
// "registerSummary", "registerMore", "registerCards" (the card list: a card's
// key is its entry's id, its actions follow the look's), "registerEmpty".
class RegisterScreen : public DeskScreen {
    Q_OBJECT
public:
    RegisterScreen(RegisterSpec spec, RegisterLook look = {}, QWidget* parent = nullptr);

    const RegisterSpec& spec() const { return description; }
    const RegisterPage& shown() const { return loaded; }
    QLineEdit* searchBox() const { return search; }
    DeskCardList* cards() const { return list; }

    void setSearch(const QString& text);
    // The form over a stored entry (an object) or a new one (null); reads the
    // list again when it was saved.
    void open(const Json& entry);
    // Reads every matching entry and writes the workbook on a worker thread
    // (a connection of its own), then offers the file; the export button
    // rests meanwhile.
    void exportAll();
    bool exportRunning() const { return exporting; }
    void runAction(const RegisterAction& action, const Json& entry);

protected:
    void load() override;
    void render() override;

private:
    void cardChosen(int row);
    void actionChosen(int row, int action);

    RegisterSpec description;
    RegisterLook look;
    std::optional<TlSession> session;
    QString searchText;
    RegisterPage loaded;
    DeskPage* page = nullptr;
    QLineEdit* search = nullptr;
    QToolButton* exportButton = nullptr;
    // Above the cards: the summary tiles and the note of more entries, or the
    // empty state in place of the cards.
    QWidget* headHolder = nullptr;
    QVBoxLayout* head = nullptr;
    QVBoxLayout* outer = nullptr;
    DeskCardList* list = nullptr;
    bool exporting = false;
};

// The entry form's body: the customer button (with the allergy line) when
// the register links patients, then one input per field, each with its
// check message under it.
//
// Parts by object name: "registerCustomer", "registerAllergies", and per
// field its key (a DeskField, DeskDateField or QComboBox) and key + "Error".
class RegisterFormBody : public QWidget {
    Q_OBJECT
public:
    RegisterFormBody(const RegisterSpec& spec, const TlSession& session, const RegisterValues& start,
                     QWidget* parent = nullptr);

    RegisterValues values() const;
    // Shows the check messages; false when one failed, and then the first
    // field that failed is scrolled into view and has the keyboard.
    bool check();
    // Puts a chosen customer's details into the form.
    void chooseCustomer(const Json& customer);

private:
    void fill(const RegisterValues& v);

    const RegisterSpec& spec;
    TlSession session;
    std::optional<int64_t> partyId;
    QPushButton* customerButton = nullptr;
    QLabel* allergies = nullptr;
};

// Shows the entry form until saved (true) or left (false).
bool editRegisterEntry(QWidget* context, const RegisterSpec& spec, const TlSession& session, const Json& entry);

} // namespace tillora
