#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "pharmacy/runway_data.h"

class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskPage;

// "Stock Runway": for each medicine sold in the chosen period (14, 30, 60 or
// 90 days) how long its stock lasts at that rate, fewest days first, and a
// workbook of the list. The period's sales are read on a worker (the page
// says it is loading until the first read answers; a later read keeps the
// list until it answers).
//
// Parts by object name: "runwayPeriod" (chips), "runwayShare", "runwayLoading", "runwayEmpty",
// "runwayList" (a DeskCardList of the first kShownCards: the name, the stock
// and rate, the days left as the figure in the band's colour), "runwayMore".
class StockRunwayScreen : public DeskScreen {
    Q_OBJECT
public:
    static constexpr int kShownCards = 300;

    explicit StockRunwayScreen(QWidget* parent = nullptr);

    int period() const { return days; }
    void setPeriod(int periodDays);
    const std::vector<RunwayRow>& rows() const { return loaded; }
    void share();

protected:
    void load() override;
    void render() override;

private:
    int days = 30;
    std::vector<RunwayRow> loaded;
    bool read = false; // some read has answered
    bool readRunning = false;
    DeskRuns runs;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
};

// "Margin Check": the batches in stock whose margin on the selling price is
// below the chosen threshold (10, 15, 25 or 35 %), lowest first; how many
// batches have no selling price; a workbook of the list. The threshold
// filters what was read, without a new read. Every batch in stock is read on
// a worker (the page says it is loading until the first read answers; a
// later read keeps the list until it answers).
//
// Parts by object name: "marginThreshold" (chips), "marginShare",
// "marginNoPrice", "marginEmpty", "marginList" (a DeskCardList of the first
// kShownCards: the name, the batch and prices, the margin as the figure),
// "marginMore".
class MarginCheckScreen : public DeskScreen {
    Q_OBJECT
public:
    static constexpr int kShownCards = 300;

    explicit MarginCheckScreen(QWidget* parent = nullptr);

    double threshold() const { return limit; }
    void setThreshold(double percent);
    const MarginData& data() const { return loaded; }
    std::vector<MarginBatch> listed() const { return marginsBelow(loaded, limit); }
    void share();

protected:
    void load() override;
    void render() override;

private:
    double limit = 15;
    MarginData loaded;
    bool read = false; // some read has answered
    bool readRunning = false;
    DeskRuns runs;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
};

} // namespace tillora
