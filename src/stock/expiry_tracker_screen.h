#pragma once

#include "desk/screen.h"
#include "desk/session/session.h"
#include "stock/expiry_tracker_data.h"
#include "store/json.h"
#include "store/translatable.h"

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskChips;
class DeskGrid;
class TlEmpty;
class DeskPage;

// Expiry Tracker: the batches in stock whose expiry falls in a chosen band
// (already expired, or within 30, 90 or 180 days), with every band's count
// on its chip and the band's stock value at cost. An expired batch can be
// written off; one still in date can be marked down or held for a return to
// its supplier. The list shows the first 300 of a band (saying so when there
// are more); the value and the return list workbook cover the whole band.
// After a write-off the page reads again; a mark-down or a hold leaves the
// list as it is (it shows no price and a held batch stays listed).
//
// Parts by object name: "expiryBands" (chips), "expiryValue", "expiryMore",
// "expiryGrid", "expiryEmpty", "expiryShare".
class ExpiryTrackerScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit ExpiryTrackerScreen(QWidget* parent = nullptr);

    const QString& band() const { return chosen; }
    const std::vector<Json>& rows() const { return view.rows; }
    const ExpiryView& shown() const { return view; }
    DeskGrid* grid() const { return table; }

    // Chooses a band as its chip does and reads again.
    void setBand(const QString& band);
    // The three actions on one listed batch, as their buttons run them.
    void writeOff(const Json& row);
    void markDown(const Json& row);
    void hold(const Json& row);
    // The return list workbook of the whole band.
    void shareReturnList();

protected:
    void load() override;
    void render() override;

private:
    void build();
    void fill();

    std::optional<TlSession> user;
    QString chosen = TLT("Expired");
    ExpiryView view;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    bool refillOnly = false;
    QToolButton* share = nullptr;
    QHBoxLayout* chipsRow = nullptr;
    DeskChips* chips = nullptr;
    QLabel* valueLine = nullptr;
    QLabel* moreLine = nullptr;
    TlEmpty* empty = nullptr;
};

} // namespace tillora
