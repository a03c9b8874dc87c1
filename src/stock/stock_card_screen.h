#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "desk/kit/grid.h"
#include "store/json.h"

#include <QStringList>

#include <vector>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskPage;
class MedicinePickerField;

// Stock Card: every movement of one medicine (all batches, or one) with the
// running balance, opened by the implied opening stock; its export and its
// A4 PDF (the header on every page, written on a worker with its progress
// on the button). The ledger is read on a worker, so the busiest medicine
// never holds the window. Opened with {"product_id"} (the medicines page's
// "Stock card") it shows that medicine.
//
// Parts by object name: "cardPicker", "cardBatch", "cardExport", "cardPrint",
// "cardGrid", "cardChoose" (the line shown before a medicine is chosen).
class StockCardScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit StockCardScreen(QWidget* parent = nullptr);

    // Shows the medicine (a row with id and productName), all batches.
    void choose(const Json& medicine);
    // Narrows to a batch ("" for all).
    void setBatch(const QString& batch);
    const Json& medicine() const { return chosen; }
    const QString& batch() const { return chosenBatch; }
    const std::vector<Json>& rows() const { return movements; }
    const QStringList& batches() const { return batchList; }
    DeskGrid* grid() const { return table; }
    bool printing() const { return printRunning; }

    void exportCard();
    void print();

    void navigated(const DeskNavArgs& args) override;

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The ledger's columns as shown at the screen's width; `all` keeps every
    // column on its own (the export).
    std::vector<DeskCol> columns(bool all = false) const;
    // Folds the reference under the date, or back, as the width crosses
    // kNarrowWidth.
    void fitToWidth();
    void read();

    // Narrower than this (the smallest window), the reference reads under
    // the date, so the batch and every figure read whole.
    static constexpr int kNarrowWidth = 1000;
    int fitted = -1;

    Json chosen;
    QString chosenBatch;
    std::vector<Json> movements;
    QStringList batchList;
    bool pending = false;
    bool cardLanded = false;
    bool printRunning = false;
    QString printProgress;
    DeskRuns runs;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    MedicinePickerField* picker = nullptr;
};

// The stock card of one given medicine (a row with id and productName).
StockCardScreen* stockCardFor(const Json& medicine, QWidget* parent = nullptr);

} // namespace tillora
