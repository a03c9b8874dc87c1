// The till stopped between a stored sale and its sale-saved window, and the
// till that opens after it.
//
//   till_crash_driver <folder> setup   make a pharmacy with one medicine (250 a
//                                      packet) and a signed-in owner; stop
//   till_crash_driver <folder> sell [tick | paint]
//                                      open the till, sell the medicine with F10
//                                      and wait to be killed: with "tick" (the
//                                      default) at the sale's first data tick,
//                                      saying "stored" (the sale committed, its
//                                      rows written, no sale-saved window yet);
//                                      with "paint" at the sale-saved window's
//                                      first paint, before it is done, saying
//                                      "unpainted" (the window made and shown
//                                      to the system, never on the screen)
//   till_crash_driver <folder> open    open the till again; says "notice
//                                      <title>" and "button <text>" of the
//                                      first question it asks, or "toast
//                                      <text>", or "nothing", and stops
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "platform/app_folders.h"
#include "platform/secrets.h"
#include "store/api.h"
#include "store/offline_db.h"
#include "till/pos_screen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <thread>

using namespace tillora;

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void setup() {
    const Json up = Api::publicPost("sign-up", {{"name", "Owner"}, {"email", "owner@till.ke"}, {"password", "secret1"}});
    SignInToken::save(QString::fromStdString(asText(up["token"])));
    Api::form("business", {{"companyName", "Till Chemist"}, {"shopOpeningBalance", "0"}});
    Db& db = OfflineDb::open();
    const int64_t b = asInt(db.scalar("SELECT business_id FROM users WHERE email='owner@till.ke'"));
    if (db.scalar("SELECT COUNT(*) FROM payment_types WHERE business_id=? AND name='Cash'", {b}) == 0)
        Api::post("payment-types", Json{{"name", "Cash"}});
    db.run("INSERT INTO products (business_id, productName, productCode, meta, tax_type) VALUES (?, 'Panadol 500mg', "
           "'6161000001', '{}', 'exclusive')",
           {b});
    db.run("INSERT INTO stocks (business_id, product_id, productStock, expire_date, sales_price, purchase_with_tax, "
           "wholesale_price) VALUES (?, ?, 100, '2030-01-31', 250, 100, 0)",
           {b, db.lastInsertId()});
}

// Holds the program for good.
[[noreturn]] void waitForTheKill() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Stops the program at the first paint of the sale-saved window, before the
// paint reaches the window: the application's filters see an event first.
class StopAtSavedWindowPaint final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || widget->window()->objectName() != QLatin1String("saleSaved")) return false;
        say(QStringLiteral("unpainted"));
        waitForTheKill();
    }
};

PosScreen* openTill(QWidget& window) {
    DeskState::instance().start();
    DeskPerms::instance().load();
    auto* screen = new PosScreen(&window);
    screen->resize(1000, 700);
    window.show();
    screen->show();
    while (!screen->ready()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    return screen;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDeskTheme(app);
    if (argc < 3) {
        std::fprintf(stderr, "usage: till_crash_driver <folder> setup | sell [tick | paint] | open\n");
        return 2;
    }
    AppFolders::setRoot(QString::fromLocal8Bit(argv[1]));
    const std::string mode = argv[2];
    if (mode == "setup") {
        setup();
        return 0;
    }
    QWidget window;
    window.resize(1200, 800);
    setDeskToastHost(&window);
    if (mode == "sell") {
        const std::string stop = argc > 3 ? argv[3] : "tick";
        if (stop != "tick" && stop != "paint") return 2;
        PosScreen* screen = openTill(window);
        auto* box = screen->findChild<QLineEdit*>(QStringLiteral("posSearch"));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("6161000001"));
        QTest::keyClick(box, Qt::Key_Return);
        StopAtSavedWindowPaint atPaint;
        if (stop == "paint") {
            app.installEventFilter(&atPaint);
        } else {
            // The first data tick of the completion: the sale is committed,
            // the sale-saved window not yet shown.
            QObject::connect(&DeskState::instance(), &DeskState::dataTickChanged, [] {
                say(QStringLiteral("stored"));
                waitForTheKill();
            });
        }
        say(QStringLiteral("selling"));
        screen->complete();
        say(QStringLiteral("the sale ended before its stop"));
        return 1;
    }
    if (mode == "open") {
        bool asked = false;
        DeskModal::setDriver([&](QDialog& d) {
            asked = true;
            say(QStringLiteral("notice ") + d.windowTitle());
            for (const QPushButton* b : d.findChildren<QPushButton*>()) say(QStringLiteral("button ") + b->text());
            d.reject();
        });
        PosScreen* screen = openTill(window);
        // The notice follows the till's first read on the next turn of events.
        QApplication::processEvents();
        QApplication::processEvents();
        if (const DeskToast* t = DeskToast::current(&window); t && !asked) say(QStringLiteral("toast ") + t->message());
        else if (!asked) say(QStringLiteral("nothing"));
        say(QStringLiteral("last ") + (screen->lastSaleId() ? QString::number(*screen->lastSaleId()) : QStringLiteral("none")));
        return 0;
    }
    return 2;
}
