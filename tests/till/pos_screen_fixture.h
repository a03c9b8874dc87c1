/*
 * Sets up a till test in which printer bytes land in a static string and the invoice link can be
 * swapped for one that throws. SetUp empties that string and installs the spooler factory;
 * TearDown deletes the screen before it takes both replacements out. The data helpers insert rows
 * straight into the test database and return their ids, and the dialog helpers fill in or close
 * what the till opens. A dialog's answer has to be queued with answerNext before the action that
 * opens it.
 */
#pragma once

// The till over the real store with a drawer printer that keeps its bytes and
// the helpers its sale tests share: medicines and batches, typing over a
// field, filling the prescription form, the next customer after a sale.
#include "desk/devices/customer_display.h"
#include "desk/selling/invoices.h"
#include "desk/devices/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/segmented.h"
#include "desk/kit/states.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "till_fixture.h"
#include "desk/printing/print_settings.h"
#include "platform/raw_print.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/register_rows.h"
#include "till/pos_screen.h"
#include "till/till_complete.h"
#include "till/till_guard.h"
#include "support/waits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace tillora::test {

// The drawer's printer: keeps the bytes of every job.
class RecordingSpooler final : public RawSpooler {
public:
    // Static because the factory makes a new spooler on each call: the bytes outlive the object
    // that wrote them and add up over jobs until SetUp clears them.
    static inline std::string bytes;
    bool open(const std::string&) override { return true; }
    bool startDocument(const std::string&) override { return true; }
    void startPage() override {}
    bool write(std::string_view data) override {
        bytes += std::string(data);
        return true;
    }
    void endPage() override {}
    void endDocument() override {}
    void close() override {}
};

// An eTIMS link whose queue is broken.
class BrokenInvoices final : public DeskInvoices {
public:
    // Throws rather than returning false, so a test sees what the till does with an exception from
    // the link.
    bool queueSale(int64_t) const override { throw UserError(QStringLiteral("database is locked")); }
    std::optional<Json> receiptInfo(int64_t) const override { return std::nullopt; }
};

class PosScreenTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        RecordingSpooler::bytes.clear();
        RawPrint::setSpoolerForTests([] { return std::make_unique<RecordingSpooler>(); });
    }
    void TearDown() override {
        // The screen goes first, while the link and the spooler it may use are still installed.
        delete screen;
        screen = nullptr;
        DeskInvoices::install(nullptr);
        RawPrint::setSpoolerForTests({});
        TillTest::TearDown();
    }

    int64_t product(const std::string& name, const std::string& code, const std::string& schedule = "OTC") {
        // OTC is stored as an empty object, while POM gives {"schedule":"POM"}. The text is joined
        // without escaping, so pass plain words.
        const std::string meta = schedule == "OTC" ? "{}" : R"({"schedule":")" + schedule + "\"}";
        db().run("INSERT INTO products (business_id, productName, productCode, meta, tax_type) VALUES (?, ?, ?, ?, "
                 "'exclusive')",
                 {biz, name, code, meta});
        return db().lastInsertId();
    }
    int64_t batch(int64_t productId, double stock, const std::string& expiry, double price, double cost = 60,
                  const std::string& number = {}) {
        // An empty expiry or batch number is stored as null, not as an empty string. The wholesale
        // price is fixed at 0, so a test of price levels inserts its own row.
        db().run("INSERT INTO stocks (business_id, product_id, productStock, expire_date, sales_price, "
                 "purchase_with_tax, wholesale_price, batch_no) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                 {biz, productId, stock, expiry.empty() ? Json() : Json(expiry), price, cost,
                  number.empty() ? Json() : Json(number)});
        return db().lastInsertId();
    }
    // Types over a field's text, as a cashier who tabbed into it does.
    static void typeOver(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void fillPrescription(QDialog& d, bool controlled) {
        auto set = [&](const char* name, const QString& text) {
            auto* f = d.findChild<DeskField*>(QLatin1String(name));
            ASSERT_TRUE(f) << name;
            f->setText(text);
        };
        set("rxPatient", "Achieng Otieno");
        set("rxPrescriber", "Kamau");
        set("rxRegNo", "A1234");
        if (controlled) set("rxIdNo", "23456789");
        dynamic_cast<DeskFormDialog&>(d).saveButton()->click();
    }
    void nextCustomer(QString* title = nullptr) {
        // The title is written when the dialog opens, during a later action, so the caller's
        // string must still exist then.
        answerNext([title](QDialog& d) {
            EXPECT_EQ(d.objectName(), "saleSaved");
            if (title) *title = d.windowTitle();
            d.findChild<QPushButton*>("savedNext")->click();
        });
    }
};

} // namespace tillora::test
