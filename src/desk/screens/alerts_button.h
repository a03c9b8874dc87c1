#pragma once

#include "desk/navigation/alerts.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <vector>



namespace tillora {

// The bell in the top bar: a badge with the number of alerts (red when one
// is urgent, else amber) and, on a click, the panel that lists them.
class AlertsButton : public QToolButton {
    Q_OBJECT
public:
    explicit AlertsButton(QWidget* parent = nullptr);

    void setAlerts(std::vector<DeskAlert> alerts);
    const std::vector<DeskAlert>& alerts() const { return list; }

    // The badge as drawn: shown only while the list is not empty.
    bool badgeShown() const { return !list.empty(); }
    QString badgeText() const { return QString::number(list.size()); }
    QColor badgeColor() const;

    // The drop-down panel for the current list, not yet shown: a first line
    // that cannot be chosen, then one entry a alert in list order. Triggering
    // an entry's action closes the panel and emits chosen(). The button owns
    // the panel; it is deleted when it closes.
    QMenu* buildPanel();
    // Which modules an entry can open; an alert whose module cannot be opened
    // is listed disabled, saying it is not part of this version. None: all can.
    void setOpenable(std::function<bool(const QString&)> openable) { canOpen = std::move(openable); }

    // The panel currently built (none once it is gone).
    QMenu* panel() const { return open; }
    // Builds the panel and shows it just below the button.
    void showPanel();

signals:
    // An entry of the panel was chosen: the module of its alert.
    void chosen(const QString& module);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    std::vector<DeskAlert> list;
    QPointer<QMenu> open;
    std::function<bool(const QString&)> canOpen;
};

} // namespace tillora
