#pragma once

#include "desk/screen.h"
#include "store/json.h"

#include <QSet>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class DeskField;
class DeskGrid;
class DeskPage;
class DeskSegmented;

// SMS Reminders: refills falling due within three days, or customers who
// owe, ticked for a message made from an editable template, sent one after
// the other through the SMS link; the newest log entries beside the list.
// A run stops at the first message that cannot go (SMS switched off since
// the list was read, or no connection) instead of failing every one in turn.
//
// Parts by object name: "smsList" (the segments), "smsSend", "smsNotice",
// "smsTemplate", "smsGrid", "smsLogGrid".
class SmsRemindersScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit SmsRemindersScreen(QWidget* parent = nullptr);

    const QString& listKey() const { return list; }
    void setList(const QString& key);
    const std::vector<Json>& rows() const { return loaded; }
    const QSet<int64_t>& selected() const { return ticked; }
    void setTicked(int64_t id, bool on);
    bool ready() const { return smsReady; }
    bool sending() const { return busy; }
    QString templateText() const;
    // The message for one row.
    QString message(const Json& row) const;
    // Sends to every ticked row, as the send button does.
    void send();

    DeskGrid* grid() const { return table; }
    DeskGrid* logGrid() const { return logTable; }
    QPushButton* sendButton() const { return sendBtn; }

protected:
    void load() override;
    void render() override;

private:
    void refreshSend();
    void sendNext();
    void finishRun(const QString& stoppedBy);

    QString list = QStringLiteral("refills");
    std::vector<Json> loaded;
    std::vector<Json> logRows;
    QSet<int64_t> ticked;
    bool smsReady = false;
    bool busy = false;
    // The run in progress.
    std::vector<Json> queue;
    size_t next = 0;
    int accepted = 0;

    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QWidget* body = nullptr;
    QWidget* notice = nullptr;
    DeskField* templateField = nullptr;
    DeskGrid* table = nullptr;
    DeskGrid* logTable = nullptr;
    DeskSegmented* segments = nullptr;
    QPushButton* sendBtn = nullptr;
};

} // namespace tillora
