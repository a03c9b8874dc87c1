/*
 * Shows the people to remind beside the log of recent messages, and sends the filled-in template
 * to the ticked ones. A load reads both lists on a worker and ticks the rows; render then puts
 * them into widgets built once in the constructor. A run copies the ticked rows into a queue and
 * sends them one after another, each status callback starting the next send. While busy is set, a
 * second run and a change of list are refused; finishRun clears it and reloads.
 */
#include "admin/sms_reminders_screen.h"
#include "desk/kit/swahili.h"

#include "admin/net_client.h"
#include "admin/sms.h"
#include "admin/sms_reminders_data.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/segmented.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tillora {

namespace {

// Ticks are kept by this id and not by row position, so setting the rows again does not move them.
int64_t idOf(const Json& row) { return asInt(row.value("id", Json())); }

} // namespace

SmsRemindersScreen::SmsRemindersScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("smsRemindersScreen"));
    holder = setContentColumn();

    // The widgets live as long as the screen, so the template typed and the
    // ticks survive every redraw.
    segments = keepAcrossPages(new DeskSegmented({QStringLiteral("Refills due"), QStringLiteral("Customers owing")}, 0,
                                 [this](int i) {
                                     guard([&] { setList(i == 1 ? QStringLiteral("debts") : QStringLiteral("refills")); });
                                 }));
    segments->setObjectName(QStringLiteral("smsList"));
    sendBtn = keepAcrossPages(new QPushButton());
    sendBtn->setObjectName(QStringLiteral("smsSend"));
    sendBtn->setProperty("kind", "filled");
    sendBtn->setIcon(deskIcon(DeskIcon::message, QColor(Qt::white), 18));
    sendBtn->setCursor(Qt::PointingHandCursor);
    connect(sendBtn, &QPushButton::clicked, this, guarded([this] { send(); }));

    body = keepAcrossPages(new QWidget());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* noticeInside = new QWidget();
    auto* noticeRow = new QHBoxLayout(noticeInside);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(noticeInside);
    icon->setPixmap(deskIcon(DeskIcon::info, hue::amber, 22).pixmap(22, 22));
    noticeRow->addWidget(icon, 0, Qt::AlignTop);
    auto* noticeTexts = new QVBoxLayout();
    noticeTexts->addWidget(
        plainLabel(tlCaption(this, QStringLiteral("SMS is not set up yet")), deskFont(14, 600), deskColors().ink, noticeInside));
    QLabel* how = plainLabel(tlCaption(this, QStringLiteral("Enter your Africa's Talking username and API key in Settings > "
                                                            "Online Services.")),
                             deskFont(13), deskColors().muted, noticeInside);
    how->setWordWrap(true);
    noticeTexts->addWidget(how);
    noticeRow->addLayout(noticeTexts, 1);
    notice = new DeskPanel(noticeInside);
    notice->setObjectName(QStringLiteral("smsNotice"));
    // Stays hidden until render knows from smsReady whether the settings are complete.
    notice->hide();
    column->addWidget(notice);

    templateField = field(TLT("Message ({name}, {medicine}, {date}, {amount}, {pharmacy}, {phone} are filled in)"),
                          FieldOptions{.lines = 2});
    templateField->setObjectName(QStringLiteral("smsTemplate"));
    // Set before textChanged is connected, so this first text does not run the handler below.
    templateField->setText(reminderTemplate(list));
    // Two lines that wrap at the field's width, not one that scrolls sideways.
    if (QPlainTextEdit* edit = templateField->textEdit()) {
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Setting the same rows again is enough, because the message column reads the template field
    // whenever it makes a cell.
    connect(templateField, &DeskField::textChanged, this, [this] {
        // The previews follow the template at once.
        if (table) table->setRows(loaded);
    });
    column->addWidget(templateField);

    table = new DeskGrid();
    table->setObjectName(QStringLiteral("smsGrid"));
    table->setRowHeight(36);
    table->setEmptyText(QStringLiteral("Nobody to remind right now."));
    // The grid holds no ticks of its own: it asks the ticked set for the state and reports a click
    // through setTicked.
    const DeskCol tick = DeskCol::tick([this](int64_t id) { return ticked.contains(id); },
                                       [this](int64_t id, bool on) { setTicked(id, on); });
    DeskCol messageCol;
    messageCol.label = QStringLiteral("Message");
    messageCol.flex = 5;
    messageCol.cell = [this](const Json& row) {
        DeskCell cell(message(row));
        cell.color = deskColors().muted;
        return cell;
    };
    messageCol.exportValue = [this](const Json& row) { return Json(sstr(message(row))); };
    DeskCol phone = DeskCol::phone(QStringLiteral("Phone"), "phone");
    messageCol.flex = 4;
    table->setColumns({tick, DeskCol::text(QStringLiteral("Name"), "name", 3), phone, messageCol});

    logTable = new DeskGrid();
    logTable->setObjectName(QStringLiteral("smsLogGrid"));
    logTable->setRowHeight(36);
    logTable->setEmptyText(QStringLiteral("No messages sent yet."));
    DeskCol sent;
    sent.label = QStringLiteral("Sent");
    sent.width = 172; // "09 Mar 2026, 10:00" whole
    sent.cell = [](const Json& row) { return DeskCell(dayTimeOf(row.value("created_at", Json()))); };
    DeskCol status;
    status.label = QStringLiteral("Status");
    status.flex = 3;
    status.cell = [](const Json& row) {
        // Coloured by the same test that counts accepted messages in a run, so the log and the
        // summary agree.
        const QString s = textOf(row, "status");
        return DeskCell(s, Sms::accepted(s) ? hue::green : hue::red);
    };
    logTable->setColumns({sent, DeskCol::text(QStringLiteral("To"), "name", 2), status});

    auto* grids = new QHBoxLayout();
    grids->setSpacing(12);
    grids->addWidget(table, 3);
    grids->addWidget(logTable, 2);
    column->addLayout(grids, 1);
    // Gives the button its first caption and leaves it disabled, since no rows are loaded yet.
    refreshSend();
}

QString SmsRemindersScreen::templateText() const { return templateField->text(); }

// The preview, the export, the example in the confirmation and the message sent all come from
// here, so they follow the same template and values. It reads the active list, so a row must
// belong to that list to be filled correctly.
QString SmsRemindersScreen::message(const Json& row) const {
    const DeskState& state = DeskState::instance();
    return fillTemplate(templateText(), reminderValues(row, list, state.pharmacyName(),
                                                       textOf(state.business(), "phoneNumber")));
}

void SmsRemindersScreen::setList(const QString& key) {
    // The list must not change during a run, because message() reads it for each queued row. A
    // customer's row filled as a refill would lose its amount.
    if (busy) return;
    list = key == QLatin1String("debts") ? QStringLiteral("debts") : QStringLiteral("refills");
    // Without the blocker the new text would fire textChanged and draw the old list's rows with
    // the new list's template until the reload lands. The new list's default text replaces
    // whatever was typed.
    const QSignalBlocker quiet(templateField);
    templateField->setText(reminderTemplate(list));
    reload();
}

void SmsRemindersScreen::setTicked(int64_t id, bool on) {
    if (on)
        ticked.insert(id);
    else
        ticked.remove(id);
    // Setting the rows again redraws the tick from the set, and refreshSend then updates the count
    // on the button.
    table->setRows(loaded);
    refreshSend();
}

void SmsRemindersScreen::load() {
    const TlSession& s = signedIn();
    smsReady = SmsConfig::load().ready();
    // The list and the log: read on a worker.
    const int64_t business = s.businessId;
    // Copied for the worker, which must not read members of the screen while this thread can
    // change them.
    const QString asked = list;
    const QDate today = Clock::now().date();
    loadOnWorker<std::pair<std::vector<Json>, std::vector<Json>>>(
        [business, asked, today](Db& db) {
            return std::make_pair(loadReminderRows(db, business, asked, today), loadSmsLog(db, business));
        },
        [this](std::pair<std::vector<Json>, std::vector<Json>> read) {
            loaded = std::move(read.first);
            logRows = std::move(read.second);
            // Each answer ticks all its rows afresh, so a row unticked before a reload comes back
            // ticked. Clearing first matters when the list is switched: refills and parties come
            // from different tables, and an old id could match an unrelated row.
            ticked.clear();
            for (const Json& r : loaded) ticked.insert(idOf(r));
        });
}

void SmsRemindersScreen::render() {
    notice->setVisible(!smsReady);
    table->setRows(loaded);
    logTable->setRows(logRows);
    refreshSend();
    if (page) return; // the frame holds the same widgets
    page = new DeskPage(QStringLiteral("SMS Reminders"), body,
                        QStringLiteral("Refill and payment reminders by SMS through Africa's Talking."),
                        {segments, sendBtn});
    holder->addWidget(page);
}

void SmsRemindersScreen::refreshSend() {
    int count = 0;
    // Counts the loaded rows that are ticked, the same rows send() will pick. With three loaded
    // and one unticked the button reads "Send (2)".
    for (const Json& r : loaded) count += ticked.contains(idOf(r)) ? 1 : 0;
    sendBtn->setText(busy ? tlCaption(this, QStringLiteral("Sending\u2026")) : tlCaption(this, QStringLiteral("Send (%1)")).arg(count));
    // Disabled without usable settings, during a run, or with nothing ticked.
    sendBtn->setEnabled(smsReady && !busy && count > 0);
    segments->setEnabled(!busy);
}

void SmsRemindersScreen::send() {
    if (busy) return;
    if (!DeskPerms::check(this, DeskRight::sendSms)) return;
    // Picked before the confirmation opens, so the number confirmed is the number sent even if a
    // load lands meanwhile.
    std::vector<Json> chosen;
    for (const Json& r : loaded)
        if (ticked.contains(idOf(r))) chosen.push_back(r);
    const int n = static_cast<int>(chosen.size());
    if (!deskConfirm(this, tlTr(this, QStringLiteral("Send %1 SMS?")).arg(n),
                     tlTr(this, QStringLiteral("Example: %1")).arg(chosen.empty() ? QString() : message(chosen.front())),
                     QStringLiteral("Send")))
        return;
    // An empty queue would go straight to finishRun and report 0 of 0 messages.
    if (chosen.empty()) return;
    // The run works on its own copy, so a load that replaces loaded and ticked does not change who
    // is sent to.
    queue = std::move(chosen);
    next = 0;
    accepted = 0;
    // Set before refreshSend, which reads it to lock the button and the list switch, and before
    // the first message goes out.
    busy = true;
    refreshSend();
    sendNext();
}

// Sends the row at next and returns; the callback moves on and calls this again, so one message is
// under way at a time. With three rows and the second number invalid, the run ends with next at 3
// and accepted at 2.
void SmsRemindersScreen::sendNext() {
    if (next >= queue.size()) {
        finishRun(QString());
        return;
    }
    const Json row = queue[next];
    QPointer<SmsRemindersScreen> self(this);
    // Catches what Sms::send raises at the call itself. A failed delivery arrives as a status
    // instead, and the run goes on to the next row unless the connection is missing.
    try {
        Sms::send(this, textOf(row, "phone"), message(row), textOf(row, "name"), [self](const QString& status) {
            if (!self) return;
            // Moved on before anything else is started, or sendNext would send the same row again.
            ++self->next;
            if (Sms::accepted(status)) ++self->accepted;
            // Without a connection every later message fails the same way,
            // each after its own wait: the run stops here.
            if (status == Sms::noConnection()) {
                self->finishRun(status);
                return;
            }
            self->sendNext();
        });
    } catch (const UserError& e) {
        // Switched off (or signed out) since the list was read.
        finishRun(e.message());
    }
}

// Ends a run. An empty stoppedBy means the queue was worked through; otherwise it holds the reason
// the run stopped early.
void SmsRemindersScreen::finishRun(const QString& stoppedBy) {
    busy = false;
    // Made before the queue is cleared, because the total is its size.
    const QString summary = tlFill(TLT("%1 of %2 messages accepted by the SMS provider."),
                                   {QString::number(accepted), QString::number(queue.size())});
    queue.clear();
    if (stoppedBy.isEmpty()) {
        deskToast(summary);
    } else {
        // The reason opens the sentence and needs its full stop: "No internet connection. Sending
        // stopped: 1 of 4 messages accepted by the SMS provider." Both texts go into one arg call,
        // so a "%2" inside the first is not taken for a place to fill.
        const QString why = stoppedBy.endsWith(QLatin1Char('.')) ? stoppedBy : stoppedBy + QLatin1Char('.');
        deskToast(tlTr(this, QStringLiteral("%1 Sending stopped: %2")).arg(tlTr(this, why), tlTr(this, summary)), true);
    }
    refreshSend();
    // Reads the log again so that the rows just written show up; busy is already cleared, so the
    // button is usable once rows are ticked.
    reload();
}

} // namespace tillora
