#pragma once

#include "desk/screen.h"
#include "store/json.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace tillora {

struct DeskCol;
class DeskField;
class DeskGrid;
class DeskPage;
class ToggleSwitch;

// Packs & Units: the sale packs of a chosen medicine (added with a name, the
// units in a pack and the pack's price; deleted at once) and the one-time
// conversion of stock counted in packs into single units.
//
// Parts by object name: "packsChoose", "packsGrid", "packsName", "packsUnits",
// "packsPrice", "packsAdd", "packsChip" (each), "packsConvert".
class PackSetupScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PackSetupScreen(QWidget* parent = nullptr);

    void choose(const Json& medicine);
    const Json& medicine() const { return chosen; }
    const std::vector<Json>& packs() const { return loaded; }
    void add();
    void convert();

protected:
    void load() override;
    void render() override;

private:
    // The page's parts once a medicine is chosen: the grid's columns (a row's
    // delete button deletes its pack at once), the pack's name with its chips
    // and its units and price (given what was typed before the redraw), and
    // the buttons under them (gives the add button).
    std::vector<DeskCol> packColumns();
    void addPackFields(QWidget* body, QVBoxLayout* column, const QString& typedName, const QString& typedUnits,
                       const QString& typedPrice);
    QPushButton* addPackButtons(QWidget* body, QVBoxLayout* column);

    Json chosen;
    std::vector<Json> loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskField* name = nullptr;
    DeskField* units = nullptr;
    DeskField* price = nullptr;
};

// Bulk Pricing: the retail price of many batches set to cost plus a markup,
// rounded up to a step; the count of the batches it touches and the write
// run on a worker.
//
// Parts by object name: "bulkMarkup", "bulkOnlyUnpriced", "bulkStep", "bulkApply".
class BulkPriceScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit BulkPriceScreen(QWidget* parent = nullptr);
    // A form; the count of the batches it touches is read when it applies.
    bool followsData() const override { return false; }

    void apply();
    bool working() const { return busy; }

protected:
    // Reads nothing until a price update asks how many batches it touches.
    void load() override { readsNoData(); }
    void render() override;

private:
    // After the count: asks, then writes on a worker.
    void confirmAndApply(int64_t count, double markup, bool onlyUnpriced, double roundTo);

    bool busy = false;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskField* markup = nullptr;
    ToggleSwitch* onlyUnpriced = nullptr;
    QComboBox* step = nullptr;
    QPushButton* button = nullptr;
};

// Batch Recall: the batches on hold, newest first; a batch placed on hold
// (picked, with a reason and a reference) and released.
//
// Parts by object name: "holdsGrid", "holdsAdd".
class BatchHoldScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit BatchHoldScreen(QWidget* parent = nullptr);

    const std::vector<Json>& holds() const { return loaded; }
    DeskGrid* grid() const { return table; }
    void add();
    void release(const Json& hold);

protected:
    void load() override;
    void render() override;
    bool isEmpty() const override { return false; }

private:
    std::vector<Json> loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
};

} // namespace tillora
