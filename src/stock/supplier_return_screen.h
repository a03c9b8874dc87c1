#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "desk/kit/grid.h"
#include "store/json.h"

#include <QWidget>

#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskField;
class ElidedLabel;
class DeskPage;

// Expired & Recalled Stock: the batches in stock that expired (or expire
// within 90 days, with the flag) or are held, to tick and either return to
// their supplier against a credit note, lowering what we owe, or write off
// with a disposal record. Each batch goes to 0 with its adjustment row, all
// in one write with one activity row. The list is read on a worker.
//
// Parts by object name: "returnExpiring" (the flag), "returnWriteOff",
// "returnToSupplier", "returnSelected", "returnGrid"; the dialog's
// "returnSummary", "returnSupplier", "returnCredit", "returnCreditWarning",
// "returnMethod", "returnRemarks".
class SupplierReturnScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit SupplierReturnScreen(QWidget* parent = nullptr);

    // The listed batches, as read (the grid holds the only copy of them).
    const std::vector<Json>& rows() const;
    const std::set<int64_t>& ticked() const { return tickedIds; }
    bool expiring() const { return flag; }
    DeskGrid* grid() const { return table; }

    void setExpiring(bool on);
    void setTicked(int64_t id, bool on);
    // "Return to supplier" (true) or "Write off" (false) as the buttons run it.
    void process(bool toSupplier);

protected:
    void load() override;
    void render() override;

private:
    std::vector<DeskCol> columns();

    std::set<int64_t> tickedIds;
    bool flag = false;
    bool read = false;
    bool readRunning = false;
    DeskRuns runs;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
};

// The body of the return and write-off dialog, with its fields by name (see
// SupplierReturnScreen).
class SupplierReturnBody : public QWidget {
    Q_OBJECT
public:
    SupplierReturnBody(bool toSupplier, const std::vector<Json>& chosen, const std::vector<Json>& suppliers,
                       QWidget* parent = nullptr);

    // The supplier chosen (0: none), the typed credit, the method, the remarks.
    int64_t supplierId() const;
    QString creditText() const;
    QString method() const;
    QString remarks() const;
    // The warning shown now ("" when hidden).
    QString warning() const;

private:
    void refreshWarning();

    bool toSupplier;
    std::vector<Json> suppliers;
    QComboBox* supplierBox = nullptr;
    DeskField* credit = nullptr;
    ElidedLabel* warningLabel = nullptr;
    QComboBox* methodBox = nullptr;
    DeskField* remarksField = nullptr;
};

} // namespace tillora
