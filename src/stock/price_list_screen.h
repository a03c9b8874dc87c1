#pragma once

#include "desk/screen.h"
#include "stock/price_list.h"

#include <QPointer>

#include <memory>

class QProgressBar;
class QVBoxLayout;

namespace tillora {

class TlButton;

// The Price List page: the number of medicines and of those still without a
// price (read on a worker), a help card, and the workbook's export and
// import. Both run on a worker with a connection of its own while a progress
// bar runs (the import's file is read and parsed there too), so a large
// catalogue never holds up the window.
//
// Parts by object name: "priceListMedicines", "priceListUnpriced" (the
// tiles), "priceListExport", "priceListImport", "priceListProgress".
class PriceListScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PriceListScreen(QWidget* parent = nullptr);

    const PriceListCounts& counts() const { return loaded; }
    bool busy() const { return working; }

    void exportList();
    void importList();

protected:
    void load() override;
    void render() override;

private:
    void setBusy(bool on);
    // Sends a checked (and, where asked, confirmed) workbook to the store.
    void sendList(const std::shared_ptr<QByteArray>& bytes, const QString& name);
    // After an import: the program's connection plans with fresh statistics.
    static void takeUpStatistics();

    PriceListCounts loaded;
    bool working = false;
    QVBoxLayout* holder = nullptr;
    QWidget* page = nullptr;
    TlButton* exportButton = nullptr;
    TlButton* importButton = nullptr;
    QProgressBar* progress = nullptr;
    // The button that had the keyboard when the work began, and where the
    // keyboard went when it was disabled.
    QPointer<QWidget> focusOwner;
    QPointer<QWidget> focusGivenTo;
};

} // namespace tillora
