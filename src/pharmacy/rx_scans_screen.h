#pragma once

#include "desk/screen.h"
#include "pharmacy/rx_scans_data.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskCardList;
class DeskPage;
class DeskSearch;

// "Prescription Scans": the scans of the business as tiles with a preview
// (decoded lazily, when a tile is first painted), searched by patient, note
// or Rx number, newest first, a page at a time; "Attach scan" copies a file
// in with its links; a click on a tile (or Enter on the current one) opens
// the scan with the system's program, only when its stored path stays
// inside the scans folder. The tiles are painted by the kit's card list (no
// widgets per scan), which lives as long as the screen: a reload keeps its
// place, its current tile and the previews it decoded.
//
// Parts by object name: "scansSearch", "scansAttach", "scansList" (a
// DeskCardList, one tile per scan, its key the scan's id), "scansEmpty",
// "scansMore", "scansCount".
class RxScansScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit RxScansScreen(QWidget* parent = nullptr);

    const ScanPage& data() const { return loaded; }
    DeskCardList* list() const { return tiles; }
    void setSearch(const QString& text);
    // Picks a file, asks for its links and stores it; whether it stored one.
    bool attach();
    // Opens the scan of a row; whether it was handed to the system.
    bool open(const Json& row);
    void showMore();

protected:
    void load() override;
    void render() override;
    bool isEmpty() const override { return false; }

private:
    QString search;
    int shown = kScanPage;
    ScanPage loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskSearch* searchBox = nullptr;
    DeskCardList* tiles = nullptr;
    // The parts of the page shown that a reload changes (owned by it), and
    // what its frame was made for (the theme and the language).
    QLabel* emptyText = nullptr;
    QLabel* countText = nullptr;
    QPushButton* moreButton = nullptr;
    QString pageMadeFor;
};

} // namespace tillora
