#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"
#include "store/json.h"

#include <vector>

class QVBoxLayout;

namespace tillora {

class DeskPage;
class MedicinePickerField;

// Supplier Prices: for the medicine picked, what each supplier charged for it
// (last, lowest and highest price, how often and how much was bought, when
// last), the cheapest last price first and named on a card above the list.
// Read on a worker: one medicine's purchase lines through their index.
//
// Parts by object name: "pricesPicker", "pricesChoose" (the line shown before
// a medicine is picked), "pricesCheapest" (the card), "pricesGrid".
class SupplierPricesScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit SupplierPricesScreen(QWidget* parent = nullptr);

    // Shows the medicine (a row with id and productName) and reads its prices.
    void choose(const Json& medicine);
    const Json& medicine() const { return chosen; }
    const std::vector<Json>& rows() const { return prices; }
    DeskGrid* grid() const { return table; }
    MedicinePickerField* pickerField() const { return picker; }

protected:
    void load() override;
    void render() override;

private:
    Json chosen;
    std::vector<Json> prices;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    MedicinePickerField* picker = nullptr;
};

} // namespace tillora
