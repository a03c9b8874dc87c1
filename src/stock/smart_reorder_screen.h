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
    const std::vector<Json>& rows() const;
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
    // Gives the grid its columns when what they show changed (the days,
    // the right to see costs, the width, the theme, the language), or
    // always with `force` (an edited quantity may need a wider column).
    void fitColumns(bool force);
    double selectedValue() const;
    QComboBox* dayChoice(const char* name, int value);
    // The page's frame, made again only when the days, the right to see
    // costs, the theme or the language changed.
    void makePage();
    // The ticks' count, the order value and the ticks on the list, in
    // the page shown.
    void fillPage();

    ReorderSettings days;
    bool settingsRead = false;
    // The day choices as last stored: stored again only when they change.
    Json daysStored;
    bool retick = true;
    bool compact = false;
    // What a read gave, with the ticks and edits kept or begun again; the
    // rows themselves are kept by the grid.
    void take(std::vector<Json> rows);
    std::set<int64_t> tickedIds;
    std::map<int64_t, double> edited;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    QPushButton* createButton = nullptr;
    QLabel* valueLabel = nullptr;
    QString pageMadeFor;
    QString columnsMadeFor;
};

} // namespace tillora
