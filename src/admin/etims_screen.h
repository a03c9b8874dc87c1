#pragma once

#include "admin/etims_data.h"
#include "desk/screen.h"

class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskGrid;
class DeskPage;

// KRA eTIMS Invoices: the sales queued for KRA with their state and KRA's
// answer, how many still wait, and "Send now" to start a send run at once
// rather than at the next 2-minute tick. On the screen base.
//
// Parts by object name: "etimsGrid", "etimsSendNow".
class EtimsScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit EtimsScreen(QWidget* parent = nullptr);

    const EtimsQueuePage& data() const { return loaded; }
    DeskGrid* grid() const { return table; }
    bool sending() const { return sendingFlag; }

    // The "Send now" button's work.
    void sendNow();

protected:
    void load() override;
    void render() override;

private:
    void sendEnded(const QString& toast, bool error);

    EtimsQueuePage loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
    bool sendingFlag = false;
};

} // namespace tillora
