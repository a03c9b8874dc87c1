#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tillora {

// What a screen shows while its first load runs: a thin moving bar in the
// middle of the page ("deskLoadingBar").
class DeskLoading : public QWidget {
    Q_OBJECT
public:
    explicit DeskLoading(QWidget* parent = nullptr);
};

// What a screen shows when its load failed: a muted icon, "This screen could
// not be loaded.", the reason ("deskFailedMessage") and a "Retry" button
// ("deskFailedRetry") that runs `onRetry`. When the reason is a damaged
// database (damagedDatabaseMessage) the heading says so and an "Open Backup &
// Restore" button ("deskFailedRestore") runs `onRestore`: retrying cannot
// mend the file, a restore can.
class DeskFailed : public QWidget {
    Q_OBJECT
public:
    explicit DeskFailed(std::function<void()> onRetry, QWidget* parent = nullptr,
                        std::function<void()> onRestore = {});

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* retryButton() const { return retry; }
    QPushButton* restoreButton() const { return restore; }
    bool damaged() const { return damagedDb; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* head;
    QLabel* reason;
    QPushButton* retry;
    QPushButton* restore;
    QString text;
    bool damagedDb = false;
};

} // namespace tillora
