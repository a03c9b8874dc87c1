#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"
#include "stock/smart_reorder_data.h"

#include <map>
#include <set>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskPage;

// How much of each medicine to order and from whom, from what sold in the
// chosen period, the supplier's lead time and the days of stock to keep;
// shortest-lasting first. Every row starts ticked; the ticked rows (with
// their edited quantities) become one open purchase order per supplier,
// after which the ticks clear. The three day choices are kept per business.
// On the screen base.
//
// Parts by object name: "reorderPeriod", "reorderLead", "reorderCover",
// "reorderExport", "reorderCreate", "reorderValue", "reorderGrid".
class SmartReorderScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit SmartReorderScreen(QWidget* parent = nullptr);

    const ReorderSettings& settings() const { return days; }
    void setSettings(const ReorderSettings& settings);
    const std::vector<Json>& rows() const { return loaded; }
    const std::set<int64_t>& ticked() const { return tickedIds; }
    DeskGrid* grid() const { return table; }

    void setTicked(int64_t id, bool on);
    void setQuantity(int64_t id, double qty);
    void exportList();
    void createOrders();

    // Below this width "Lowest cost" leaves the list (the export keeps it),
    // so the names stay readable.
    static constexpr int kCompactWidth = 1000;

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<DeskCol> columns(bool forExport);
    double selectedValue() const;
    QComboBox* dayChoice(const char* name, int value);

    ReorderSettings days;
    bool settingsRead = false;
    bool retick = true;
    bool compact = false;
    std::vector<Json> loaded;
    // What a read gave, with the ticks and edits kept or begun again.
    void take(std::vector<Json> rows);
    std::set<int64_t> tickedIds;
    std::map<int64_t, double> edited;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
};

} // namespace tillora
