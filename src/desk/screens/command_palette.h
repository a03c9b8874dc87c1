#pragma once

#include "desk/navigation/nav.h"
#include "store/json.h"

#include "desk/kit/sheet.h"

#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

// Ctrl+K: finds a screen the user may open, or a medicine by name, code or
// description.
class CommandPalette : public DeskSheet {
    Q_OBJECT
public:
    // `modules`: the rows the user may open, in table order. `medicinesBuilt`:
    // whether a medicine hit can open the medicines screen; without it the
    // hits are listed disabled, not part of this version.
    explicit CommandPalette(std::vector<const DeskModule*> modules, QWidget* parent = nullptr,
                            bool medicinesBuilt = true);

    // What the palette closed with: a module, a medicine name, or neither.
    struct Choice {
        const DeskModule* module = nullptr;
        QString medicine;
    };
    const Choice& choice() const { return chosen; }

    // Shows the palette modally (through DeskModal) and gives its choice.
    static Choice ask(QWidget* parent, std::vector<const DeskModule*> modules, bool medicinesBuilt = true);

    static constexpr int kWidth = 620;
    static constexpr int kListHeight = 460;
    static constexpr int kMaxMedicines = 6;

    QLineEdit* searchField() const { return field; }
    const QString& query() const { return typed; }
    int selected() const { return selection; }
    // The last medicine rows: id, productName, stock, price.
    const std::vector<Json>& medicines() const { return found; }
    // The screen hits for the query: the first 9 modules while it is empty,
    // else the first 8 whose title, group and words hold it, those whose
    // title starts with it first, then those with a title word that does.
    std::vector<const DeskModule*> hits() const;
    // The rows on screen, screens first and then medicines, in selection
    // order; headers are not counted.
    int rowCount() const { return static_cast<int>(rows.size()); }
    QWidget* row(int index) const;

    // Runs at every change of the field: the new query, the selection back
    // to the first row and, from two characters on, the medicine search.
    void search(const QString& text);
    // Enter: closes with the selected screen or medicine; an unavailable
    // screen or no row at all does nothing.
    void go();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKey(int key);
    void moveSelection(int step);
    void redraw();
    void closeWithModule(const DeskModule* module);
    void closeWithMedicine(const QString& name);

    std::vector<const DeskModule*> allowed;
    bool medicinesOpen = true;
    Choice chosen;
    QString typed;
    int selection = 0;
    std::vector<Json> found;

    QLineEdit* field;
    QScrollArea* scroll;
    QWidget* list;
    QVBoxLayout* listLayout;
    std::vector<QWidget*> rows;
};

// The products of the session's business whose name or description holds
// `text` (matched literally, any ASCII case) or whose code is exactly `text`:
// id, productName, stock (the positive batches summed, else 0) and price (the
// highest batch price, none without batches); by name, at most `limit`.
std::vector<Json> paletteMedicines(const QString& text, int limit = CommandPalette::kMaxMedicines);

} // namespace tillora
