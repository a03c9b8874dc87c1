#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"
#include "office/expenses_data.h"

class QPushButton;
class QVBoxLayout;

namespace tillora {

class DateRangeButton;
class DeskGrid;
class DeskPage;

// Expenses, or other income (`income`): the entries of a period with their
// total, the period's totals by category beside them, the entry form (new,
// or a row opened by double-click or Enter), new categories, an export of
// the list and "Delete latest" for the newest entry of the period. Reads by
// SQL (expenses_data), writes through the store's routes; on the screen base.
//
// Parts by object name: "moneyRange", "moneyExport", "moneyRecord",
// "moneyGrid", "moneyByCategory" (the panel), "moneyCategoryRow" (each
// total, its bar "moneyCategoryBar"), "moneyNothingYet", "moneyDeleteLatest".
class MoneyScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit MoneyScreen(bool income, QWidget* parent = nullptr);

    const MoneyMode& mode() const { return moneyMode; }
    const DateRange& period() const { return range; }
    void setPeriod(const DateRange& period);
    const MoneyPeriod& data() const { return loaded; }
    DeskGrid* grid() const { return table; }

    // The title-row and panel actions, as their buttons run them.
    void record();
    void open(const Json& entry);
    void exportList();
    void deleteLatest();

    // Below this width the "Reference" and "By" columns leave the list (the
    // export keeps them), so the others stay readable beside the panel.
    static constexpr int kCompactWidth = 1000;

protected:
    void load() override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<DeskCol> columns() const;
    // The page's frame with the grid and an empty "By category" panel,
    // made again only for a new theme or language.
    void makePage();
    // The totals by category, "Delete latest" and the hint, into the panel.
    void fillCategories();

    MoneyMode moneyMode;
    DateRange range;
    MoneyPeriod loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    DateRangeButton* rangeButton = nullptr;
    bool compact = false;
    // Parts of the page shown, and what it and its panel were made for: a
    // reread with the same fills the subtitle and the rows in place and
    // leaves the panel as it is when the totals are the same.
    QWidget* categories = nullptr;
    QString pageMadeFor;
    Json categoriesMadeFor;
};

} // namespace tillora
