/*
 * Signs in to a shop with two payment types, writes medicines and customers straight into its
 * database, and drives the real till screen with key presses. A test adds its rows, calls shown()
 * to build the screen and wait for its first reads, then scans codes and looks widgets up by
 * object name. The helpers that look into the screen use the pointer shown() sets, so they come
 * after it. The guard, redemption, customer display and device settings live outside the fixture
 * object, and TearDown clears them for the next test.
 */
#pragma once

// The till shown offscreen over the real store, with a shop to sell from:
// shared by the held-sale, keyboard and M-Pesa prompt tests.
#include "desk/devices/customer_display.h"
#include "desk/worker.h"
#include "desk/devices/device_settings.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "store/api.h"
#include "store/helpers.h"
#include "till/pos_screen.h"
#include "till/till_guard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

namespace tillora::test {

class TillTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        setNow(QStringLiteral("2026-12-14 10:00:00"));
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
    }
    // The screen goes first so that it can start no more reads while the pool is drained; the base
    // fixture goes last, the reverse of SetUp.
    void TearDown() override {
        delete screen;
        screen = nullptr;
        // A read the till started after a sale ends before its data folder goes.
        deskWorkerPool()->waitForDone();
        TillGuard::reset();
        TillRedemption::clear();
        CustomerDisplay::reset();
        DeviceSettings::reset();
        KitTest::TearDown();
    }

    // The cost is half the price and the wholesale price is 0: a price of 100 gives a batch bought
    // at 50.
    int64_t product(const std::string& name, const std::string& code, double price, double stock = 50) {
        db().run("INSERT INTO products (business_id, productName, productCode, meta, tax_type) VALUES (?, ?, ?, '{}', "
                 "'exclusive')",
                 {biz, name, code});
        // Read before the stock insert, which would replace it with its own row id.
        const int64_t id = db().lastInsertId();
        db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date, sales_price, "
                 "purchase_with_tax, wholesale_price) VALUES (?, ?, ?, '2028-01-31', ?, ?, 0)",
                 {biz, id, stock, price, price / 2});
        return id;
    }
    int64_t customer(const std::string& name, const std::string& phone, const std::string& type = "Retailer") {
        db().run("INSERT INTO parties (business_id, name, phone, type, allergies) VALUES (?, ?, ?, ?, 'None')",
                 {biz, name, phone, type});
        return db().lastInsertId();
    }
    // The default size is 924 by 598. A second call deletes the first screen, so pointers found in
    // it are dead.
    PosScreen* shown(QSize size = QSize(1180 - 256, 720 - 122)) {
        delete screen;
        screen = new PosScreen(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        QApplication::processEvents();
        // The till reads what it shows on a worker; it shows it once that lands.
        settleScreen(screen);
        return screen;
    }
    template <typename T = QWidget>
    T* find(const char* name) const {
        return screen->findChild<T*>(QLatin1String(name));
    }
    QList<QLineEdit*> fields(const char* name) const { return screen->findChildren<QLineEdit*>(QLatin1String(name)); }
    void scan(const QString& code) {
        QLineEdit* box = find<QLineEdit>("posSearch");
        box->setFocus();
        // Typing replaces the selected text, so a code left in the box does not run into the next
        // one.
        box->selectAll();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString toastText() const { return toast() ? toast()->message() : QString(); }
    bool toastRed() const { return toast() && toast()->isError(); }
    std::string heldText() const { return db().text("SELECT v FROM app_kv WHERE k = ?", {"desk_held_" + std::to_string(biz)}); }

    int64_t biz = 0, cash = 0, mpesa = 0;
    PosScreen* screen = nullptr;
};

} // namespace tillora::test
