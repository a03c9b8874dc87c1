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
// ("deskFailedRetry") that runs `onRetry`.
class DeskFailed : public QWidget {
    Q_OBJECT
public:
    explicit DeskFailed(std::function<void()> onRetry, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* retryButton() const { return retry; }

private:
    QLabel* reason;
    QPushButton* retry;
};

} // namespace tillora
