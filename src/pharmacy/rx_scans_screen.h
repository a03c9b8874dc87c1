#pragma once

#include "desk/desk_screen.h"
#include "pharmacy/rx_scans_data.h"

class QVBoxLayout;

namespace tillora {

class DeskPage;
class DeskSearch;

// "Prescription Scans": the scans of the business as tiles with a preview
// (decoded lazily, when a tile is first painted), searched by patient, note
// or Rx number, newest first, a page at a time; "Attach scan" copies a file
// in with its links; a click opens the scan with the system's program, only
// when its stored path stays inside the scans folder.
//
// Parts by object name: "scansSearch", "scansAttach", "scanTile" (property
// "scanId", "image" whether it previews), "scansMore", "scansCount".
class RxScansScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit RxScansScreen(QWidget* parent = nullptr);

    const ScanPage& data() const { return loaded; }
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
};

} // namespace tillora
