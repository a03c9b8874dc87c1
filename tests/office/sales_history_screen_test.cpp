// Sales History as a person uses it: the day's list with its figures, the
// filter and search, one sale in the side panel, a customer return priced as
// the sale was paid, a delete, one customer's sales over all time, the
// figures a user without profit rights does not see, and pictures.
#include "desk/kit/dialog.h"
#include "desk/worker.h"
#include "desk/kit/print.h"
#include "desk/print/print_support.h"
#include "desk/kit/fields.h"
#include "desk/kit/grid.h"
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "desk/printing/sale_receipt.h"
#include "desk/selling/return_request.h"
#include "office/sales_history_data.h"
#include "office/parties_screen.h"
#include "office/sales_history_screen.h"
#include "store/api.h"
#include "store/helpers.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// The main window as other screens reach it: it keeps the pages it is asked
// to open.
class PageNav final : public DeskNavTarget {
public:
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> pages;
    QStringList belongsTo;
    void openModule(const QString&, const DeskNavArgs&) override {}
    bool built(const QString&) const override { return true; }
    void openPage(const QString& title, DeskIcon, QWidget* screen, const QString& owner) override {
        pages.emplace_back(title, std::unique_ptr<QWidget>(screen));
        belongsTo << owner;
    }
};

class SalesHistoryScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
        amoxil = addProduct("Amoxil 500", {{"A1", 500, "2028-01-31", 40, 100}});
        wanjiru = addParty("Wanjiru Kamau", "Retailer", "0712345678");
    }
    // A sale of `units` at 100 with a bill discount, paid `paid` (the rest
    // owed by the customer, when one is given).
    int64_t sell(double units, double discount, double paid, int64_t party = 0, const std::string& notes = {},
                 const std::string& when = "2026-03-10T09:30:00") {
        Json sale = {{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", units},
                                               {"price", 100}, {"purchase_price", 40}, {"lossProfit", units * 60}}})},
                     {"saleDate", when},
                     {"totalAmount", units * 100 - discount},
                     {"discountAmount", discount},
                     {"paidAmount", paid},
                     {"dueAmount", units * 100 - discount - paid},
                     {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", paid}}})}};
        if (party) sale["party_id"] = party;
        if (!notes.empty()) sale["notes"] = notes;
        return asInt(Api::post("sales", sale)["data"]["id"]);
    }
    SalesHistoryScreen* shown(std::optional<int64_t> party = std::nullopt, const QString& title = {}) {
        auto* screen = new SalesHistoryScreen(party, title, window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    static QString subtitle(const QWidget& screen) {
        const auto* label = screen.findChild<QLabel*>("pageSubtitle");
        return label ? label->text() : QString();
    }
    static QStringList column(const DeskGrid& grid, int visible) {
        QStringList out;
        for (int i = 0; i < grid.rowCount(); ++i) out << grid.cellAt(i, visible).text;
        return out;
    }
    static QString labelText(const QWidget& w, const char* name) {
        const auto* l = w.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    int64_t cash = 0, mpesa = 0, amoxil = 0, wanjiru = 0;
};

TEST_F(SalesHistoryScreenTest, a_reprint_is_marked_copy) {
    sell(2, 0, 200);
    SalesHistoryScreen* screen = shown();
    ASSERT_EQ(screen->data().rows.size(), 1u);
    screen->open(screen->data().rows.front());
    QTemporaryDir dir;
    auto dialog = std::make_unique<PdfPrintDialog>();
    PdfPrintDialog* printer = dialog.get();
    printer->file = dir.filePath(QStringLiteral("copy.pdf"));
    DeskPrintDialog::set(std::move(dialog));
    screen->findChild<QPushButton*>("saleReprint")->click();
    const QString path = printer->file;
    DeskPrintDialog::set(nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext is missing";
    const QString text = pdfText(file.readAll()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("SALES RECEIPT COPY"))) << text.toStdString();
    delete screen;
}

TEST_F(SalesHistoryScreenTest, an_mpesa_code_is_found_and_shown_from_its_payments_field_and_old_notes_still_found) {
    Json body = {{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", 1},
                                            {"price", 100}, {"purchase_price", 40}, {"lossProfit", 60}}})},
                 {"saleDate", "2026-03-10T10:00:00"}, {"totalAmount", 100}, {"discountAmount", 0},
                 {"paidAmount", 100}, {"dueAmount", 0},
                 {"payment_types", Json::array({{{"payment_type_id", mpesa}, {"amount", 100}, {"mpesa_code", "QFD1234567"}}})}};
    const int64_t coded = asInt(Api::post("sales", body)["data"]["id"]);
    const int64_t old = sell(1, 0, 100, 0, "Ref: QNT7654321"); // an older sale: the code in its notes only
    SalesHistoryScreen* screen = shown();
    screen->setSearch("qfd123");
    settleScreen(screen);
    ASSERT_EQ(screen->data().rows.size(), 1u);
    EXPECT_EQ(asInt(screen->data().rows[0]["id"]), coded);
    EXPECT_EQ(paidByOf(screen->data().rows[0]), "M-Pesa QFD1234567");
    screen->setSearch("QNT765");
    settleScreen(screen);
    ASSERT_EQ(screen->data().rows.size(), 1u);
    EXPECT_EQ(asInt(screen->data().rows[0]["id"]), old);
    delete screen;
}

TEST_F(SalesHistoryScreenTest, lists_the_days_sales_with_figures_filters_and_search) {
    sell(2, 0, 200);                              // walk-in, paid
    sell(5, 0, 300, wanjiru, "Mpesa QWE_12%RTY"); // on credit
    sell(1, 0, 100, 0, {}, "2026-03-09T18:00:00"); // yesterday: not listed
    SalesHistoryScreen* screen = shown();
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_EQ(screen->title(), "Sales History");
    EXPECT_EQ(subtitle(*screen), QString::fromUtf8("2 sales \u00B7 10 Mar 2026"));
    EXPECT_EQ(column(*screen->grid(), 2), (QStringList{"Wanjiru Kamau", "Walk-in"}));
    EXPECT_EQ(screen->data().total, 700);
    EXPECT_EQ(screen->data().due, 200);
    EXPECT_EQ(marginText(screen->data()), "60.0% margin");
    EXPECT_TRUE(screen->findChild<QWidget*>("salesProfit"));

    const struct {
        const char* filter;
        const char* search;
        QStringList customers;
    } cases[] = {
        {"Paid", "", {"Walk-in"}},
        {"On credit", "", {"Wanjiru Kamau"}},
        {"All", "0712345678", {"Wanjiru Kamau"}},
        {"All", "QWE_12%RTY", {"Wanjiru Kamau"}}, // an M-Pesa code in the notes, its own _ and %
        {"All", "QWE%RTY", {}},                   // % is a character here, not "anything"
        {"All", "E_1", {"Wanjiru Kamau"}},
        {"All", "E%1", {}},
        {"All", "S-00001", {"Walk-in"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.search);
        screen->setFilter(QString::fromUtf8(c.filter));
        screen->setSearch(QString::fromUtf8(c.search));
        settleScreen(screen);
        EXPECT_EQ(column(*screen->grid(), 2), c.customers);
    }
    delete screen;
}

TEST_F(SalesHistoryScreenTest, the_list_is_a_range_of_days_capped_with_figures_of_every_matching_sale) {
    sell(1, 0, 100, 0, {}, "2026-03-09T23:59:59");
    sell(2, 0, 200, 0, {}, "2026-03-10T00:00:00");
    sell(3, 0, 300, 0, {}, "2026-03-10T23:59:59");
    sell(4, 0, 400, 0, {}, "2026-03-11T00:00:00");
    const auto& s = *DeskState::instance().session();
    SalesQuery q;
    q.range = DateRange{QDate(2026, 3, 10), QDate(2026, 3, 10), QStringLiteral("Today")};
    const SalesList all = loadSales(db(), s.businessId, q);
    ASSERT_EQ(all.rows.size(), 2u) << "the whole day, nothing of the days beside it";
    EXPECT_EQ(all.total, 500);
    // Past the cap the newest are shown, the figures still count them all.
    const SalesList capped = loadSales(db(), s.businessId, q, 1);
    ASSERT_EQ(capped.rows.size(), 1u);
    EXPECT_EQ(num(capped.rows[0]["totalAmount"]), 300);
    EXPECT_EQ(capped.count, 2);
    EXPECT_EQ(capped.total, 500);
    EXPECT_EQ(salesSubtitle(capped, q.range), QString::fromUtf8("2 sales (first 1 shown) \u00B7 10 Mar 2026"));
}

// A sale after the day's Z report is listed on the next day, the day it
// counts on, with the time it was made, in the list and in its panel.
TEST_F(SalesHistoryScreenTest, a_sale_after_the_z_report_shows_the_time_it_was_made) {
    const int64_t id = sell(2, 0, 200, 0, {}, "2026-03-11T00:00:00.000");
    ASSERT_EQ(db().run("UPDATE sales SET sold_at = '2026-03-10 21:47:05' WHERE id = ?", {id}), 1);
    SalesHistoryScreen* screen = shown();
    screen->setPeriod(DateRange{QDate(2026, 3, 11), QDate(2026, 3, 11), QStringLiteral("11 Mar")});
    settleScreen(screen);
    ASSERT_EQ(screen->data().rows.size(), 1u);
    const QString shownTime = dayTimeOf(QStringLiteral("2026-03-10 21:47:05"));
    EXPECT_EQ(column(*screen->grid(), 1), QStringList{shownTime});
    screen->open(screen->data().rows.front());
    settleScreen(screen);
    EXPECT_TRUE(labelText(*screen, "saleMeta").startsWith(shownTime)) << labelText(*screen, "saleMeta").toStdString();
    delete screen;
}

TEST_F(SalesHistoryScreenTest, the_export_is_written_on_a_worker_with_every_matching_sale) {
    sell(2, 0, 200);
    sell(5, 0, 300, wanjiru);
    sell(1, 0, 100, 0, {}, "2026-03-09T18:00:00"); // yesterday: not in the day's export
    SalesHistoryScreen* screen = shown();
    auto* button = screen->findChild<QPushButton*>("salesExport");
    ASSERT_TRUE(button);
    const QString path = QDir(root()).filePath("sales.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    button->click();
    // The screen stays free while the worker writes; a second click waits.
    EXPECT_TRUE(screen->exportRunning());
    EXPECT_FALSE(screen->findChild<QPushButton*>("salesExport")->isEnabled());
    screen->exportList();
    // The question where to save comes once the file is written; the copy
    // there runs on a worker too, so the export is still on its way.
    deskWorkerPool()->waitForDone();
    QApplication::processEvents();
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_TRUE(screen->exportRunning()) << "the copy to the chosen file runs on a worker";
    QElapsedTimer waited;
    waited.start();
    while (screen->exportRunning() && waited.elapsed() < 30000) {
        deskWorkerPool()->waitForDone();
        QApplication::processEvents();
    }
    EXPECT_FALSE(screen->exportRunning());
    EXPECT_TRUE(screen->findChild<QPushButton*>("salesExport")->isEnabled());
    ASSERT_EQ(saveDialog->asked.size(), 1u);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    XlsxReader book(file.readAll());
    const std::vector<XlsxRow> rows = book.rows(0);
    ASSERT_EQ(rows.size(), 4u); // the title, the header and the day's two sales
    EXPECT_EQ(rows[1][0].text, "Receipt");
    QStringList customers;
    for (size_t r = 2; r < rows.size(); ++r) customers << rows[r][2].text;
    EXPECT_EQ(customers, (QStringList{"Wanjiru Kamau", "Walk-in"}));
    delete screen;
}

TEST_F(SalesHistoryScreenTest, a_return_gives_back_what_was_paid_and_the_panel_shows_it) {
    // 10 at 100 less a bill discount of 100: 900 paid.
    const int64_t id = sell(10, 100, 900, wanjiru);
    SalesHistoryScreen* screen = shown();
    screen->open(Json{{"id", id}});
    ASSERT_TRUE(screen->findChild<QWidget*>("salePanel"));
    EXPECT_EQ(labelText(*screen, "saleCustomer"), "Customer: Wanjiru Kamau");
    EXPECT_EQ(labelText(*screen, "saleTotal"), "Total KSh 900.00");

    // First too many (the dialog stays open), then all ten.
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Customer return \u00B7 S-00001"));
        auto* qty = dialog.findChild<DeskField*>();
        ASSERT_TRUE(qty);
        qty->setText(QStringLiteral("11"));
        dialog.saveButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(DeskToast::current(&dialog));
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "You can return at most 10 of Amoxil 500.");
        qty->setText(QStringLiteral("10"));
        EXPECT_EQ(dialog.findChild<QLabel*>("returnEffect")->text(),
                  QString::fromUtf8("Worth KSh 900.00 \u00B7 give back KSh 900.00"));
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->findChild<QPushButton*>("saleReturn")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Give the customer KSh 900.00 back.");
    EXPECT_EQ(labelText(*screen, "saleReturns"), "1 return(s): SR-00001");
    EXPECT_EQ(labelText(*screen, "saleTotal"), "Total KSh 0.00");
    EXPECT_EQ(db().number("SELECT due FROM parties WHERE id = ?", {wanjiru}), 0);
    settleScreen(screen); // the return's data tick reads the list again
    EXPECT_EQ(column(*screen->grid(), screen->grid()->visibleCount() - 1), QStringList{"Return"});
    delete screen;
}

// A line with a discount of its own, returned in part, shows what it keeps:
// the panel and the reprint give the units left, the discount left with
// them and the amount the return left the line, and the reprint's lines add
// up to its total.
TEST_F(SalesHistoryScreenTest, a_line_returned_in_part_shows_the_discount_and_amount_it_keeps) {
    const Json made = Api::post("sales", Json{{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"},
                                                                         {"quantities", 2}, {"price", 113.34},
                                                                         {"purchase_price", 40}, {"discount", 30},
                                                                         {"lossProfit", 116.68}}})},
                                              {"saleDate", "2026-03-10T09:30:00"}, {"totalAmount", 196.68},
                                              {"discountAmount", 0}, {"paidAmount", 196.68}, {"dueAmount", 0},
                                              {"payment_types", Json::array({{{"payment_type_id", cash},
                                                                              {"amount", 196.68}}})}})["data"];
    const int64_t id = asInt(made["id"]);
    const int64_t lineId = asInt(made["details"][0]["id"]);
    Api::form("sales-return", buildSaleReturn(db(), asInt(made["business_id"]), id, {{lineId, "1"}},
                                              QDateTime(QDate(2026, 3, 10), QTime(11, 0)))
                                  .fields);

    SalesHistoryScreen* screen = shown();
    screen->open(Json{{"id", id}});
    const auto* line = screen->findChild<QWidget*>("saleLine");
    ASSERT_TRUE(line);
    QStringList texts;
    for (const QLabel* l : line->findChildren<QLabel*>()) texts << l->text();
    EXPECT_EQ(texts, (QStringList{"Amoxil 500", "1 \u00D7 113.34 less 15.00 \u00B7 batch A1", "98.34"}));
    EXPECT_EQ(labelText(*screen, "saleTotal"), "Total KSh 98.34");

    const QStringList reprint = layoutSaleReceipt(readSaleReceipt(id), std::nullopt).lines();
    EXPECT_TRUE(reprint.contains("  1 x 113.34  less 15.00 | 98.34")) << reprint.join("\n").toStdString();
    EXPECT_TRUE(reprint.contains("Subtotal | 98.34")) << reprint.join("\n").toStdString();
    EXPECT_TRUE(reprint.contains("TOTAL (KSh) | 98.34")) << reprint.join("\n").toStdString();
    delete screen;
}

// On a Swahili desk the list names how a sale was paid in Swahili, and the
// return dialog's lines and its sum read in Swahili with their figures.
TEST_F(SalesHistoryScreenTest, paid_by_and_the_return_dialog_read_in_swahili) {
    Json body = {{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "BP015"}, {"quantities", 1},
                                            {"price", 1690}, {"purchase_price", 1000}, {"lossProfit", 690}}})},
                 {"saleDate", "2026-03-10T10:00:00"}, {"totalAmount", 1690}, {"discountAmount", 0},
                 {"paidAmount", 1690}, {"dueAmount", 0},
                 {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 690}},
                                                {{"payment_type_id", mpesa}, {"amount", 1000}}})}};
    const int64_t id = asInt(Api::post("sales", body)["data"]["id"]);
    DeskState::instance().setLocale("sw");
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    SalesHistoryScreen* screen = shown();
    ASSERT_EQ(screen->data().rows.size(), 1u);
    EXPECT_EQ(paidByIn(screen->data().rows[0], "sw"), "Taslimu + M-Pesa");
    EXPECT_EQ(paidByIn(screen->data().rows[0], "en"), "Cash + M-Pesa");
    EXPECT_TRUE(column(*screen->grid(), 4).contains("Taslimu + M-Pesa")) << column(*screen->grid(), 4).join(" | ").toStdString();

    screen->open(Json{{"id", id}});
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        QStringList lines;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text().startsWith("Amoxil")) lines << l->text();
        EXPECT_EQ(lines, QStringList{QString::fromUtf8("Amoxil 500 \u00B7 ziliuzwa 1 kwa 1,690.00 \u00B7 batch BP015")});
        dialog.findChild<DeskField*>()->setText(QStringLiteral("1"));
        EXPECT_EQ(dialog.findChild<QLabel*>("returnEffect")->text(),
                  QString::fromUtf8("Thamani KSh 1,690.00 \u00B7 rudisha KSh 1,690.00"));
        dialog.reject();
    });
    screen->findChild<QPushButton*>("saleReturn")->click();
    delete screen;
}

TEST_F(SalesHistoryScreenTest, a_sale_is_found_opened_and_returned_by_keyboard_alone) {
    const int64_t first = sell(2, 0, 200);
    sell(1, 0, 100);
    SalesHistoryScreen* screen = shown();
    window->activateWindow();
    auto* search = screen->findChild<QLineEdit*>("salesSearch");
    ASSERT_TRUE(search);
    search->setFocus();
    QTest::keyClicks(search, "S-00001");
    settleScreen(screen);
    QApplication::processEvents(); // the page rebuilt around the search box gives it the keyboard back
    ASSERT_EQ(QApplication::focusWidget(), search);
    ASSERT_EQ(screen->grid()->rowCount(), 1);
    QWidget* list = screen->grid()->view();

    // Down from the search box: the keyboard is in the list, on its first
    // row, and the sale stands beside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(screen->grid()->selectedIndex(), 0);
    ASSERT_TRUE(screen->sale().is_object());
    EXPECT_EQ(asInt(screen->sale()["id"]), first);
    // Enter opens the current row again once the panel is closed.
    screen->closePanel();
    ASSERT_TRUE(screen->sale().is_null());
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents(); // the panel's widgets show
    ASSERT_TRUE(screen->sale().is_object());
    EXPECT_EQ(asInt(screen->sale()["id"]), first);
    EXPECT_EQ(QApplication::focusWidget(), list);

    // Tab is also a way in: from the search box, over the period, the export
    // and the chips, to the list.
    search->setFocus();
    int tabs = 0;
    while (QApplication::focusWidget() != list && tabs < 10) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++tabs;
    }
    EXPECT_EQ(QApplication::focusWidget(), list) << "Tab never reached the list";

    // Tab goes on from the list to the open sale's buttons, "Return items"
    // among them; Space on it asks for the quantities; typed and saved by keys.
    QStringList stops;
    while (stops.size() < 10) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName();
        if (stops.last() == "saleReturn") break;
    }
    ASSERT_EQ(stops.last(), "saleReturn") << stops.join(", ").toStdString();
    for (const char* before : {"saleReprint", "saleA4", "salePdf"}) EXPECT_TRUE(stops.contains(before)) << before;
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto* qty = dialog.findChild<DeskField*>();
        ASSERT_TRUE(qty && qty->lineEdit());
        qty->lineEdit()->setFocus();
        QTest::keyClick(qty->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(qty->lineEdit(), "1");
        QTest::keyClick(qty->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM sale_returns"), 1);
    EXPECT_EQ(db().number("SELECT quantities FROM sale_details WHERE sale_id = ?", {first}), 1);
    EXPECT_EQ(labelText(*screen, "saleReturns"), "1 return(s): SR-00001");
    delete screen;
}

// A sale whose every item came back has nothing left to return: "Return
// items" says so instead of opening a form of zeros (no dialog is scripted:
// one shown fails the test). A sale with something left still opens it.
TEST_F(SalesHistoryScreenTest, a_sale_returned_whole_is_refused_before_the_form_opens) {
    const int64_t id = sell(2, 0, 200);
    SalesHistoryScreen* screen = shown();
    screen->open(Json{{"id", id}});
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        dialog.findChild<DeskField*>()->setText(QStringLiteral("1"));
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->findChild<QPushButton*>("saleReturn")->click(); // one of two: one left
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        dialog.findChild<DeskField*>()->setText(QStringLiteral("1"));
        dialog.saveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    screen->findChild<QPushButton*>("saleReturn")->click(); // the last one
    ASSERT_EQ(db().number("SELECT quantities FROM sale_details WHERE sale_id = ?", {id}), 0);

    screen->findChild<QPushButton*>("saleReturn")->click();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Nothing left to return: everything on S-00001 has been returned already.");
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM sale_returns"), 2) << "nothing more recorded";
    delete screen;
}

// A sale paid partly in cash and partly by M-Pesa shows both in "Paid by",
// in the order paid; a payment type that took nothing (the cash line of a
// sale on credit) is not named beside one that did.
TEST_F(SalesHistoryScreenTest, a_split_payment_shows_every_way_it_was_paid) {
    const auto sale = [&](double total, const std::vector<std::pair<int64_t, double>>& paid, const char* when) {
        Json split = Json::array();
        double sum = 0;
        for (const auto& [type, amount] : paid) {
            split.push_back({{"payment_type_id", type}, {"amount", amount}});
            sum += amount;
        }
        Api::post("sales", Json{{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"},
                                                          {"quantities", total / 100}, {"price", 100},
                                                          {"purchase_price", 40}, {"lossProfit", total * 0.6}}})},
                                {"saleDate", when},
                                {"totalAmount", total},
                                {"paidAmount", sum},
                                {"dueAmount", total - sum},
                                {"payment_types", split}});
    };
    sale(1000, {{cash, 300}, {mpesa, 700}}, "2026-03-10T09:00:00");
    sale(500, {{mpesa, 500}}, "2026-03-10T09:10:00");
    sale(400, {{cash, 0}, {mpesa, 100}}, "2026-03-10T09:20:00");
    sale(200, {{cash, 200}}, "2026-03-10T09:30:00");
    SalesHistoryScreen* screen = shown();
    ASSERT_EQ(screen->grid()->headerText(4), "Paid by");
    // Newest first.
    EXPECT_EQ(column(*screen->grid(), 4), (QStringList{"Cash", "M-Pesa", "M-Pesa", "Cash + M-Pesa"}));
    delete screen;
}

TEST_F(SalesHistoryScreenTest, a_delete_asks_and_closes_the_panel_and_a_sale_gone_leaves_it) {
    const int64_t id = sell(2, 0, 200);
    const int64_t other = sell(1, 0, 100);
    SalesHistoryScreen* screen = shown();
    screen->open(Json{{"id", id}});
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Delete S-00001?");
        d.findChild<QPushButton*>("confirm")->click();
    });
    screen->findChild<QPushButton*>("saleDelete")->click();
    EXPECT_TRUE(screen->sale().is_null());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM sales"), 1);

    // Deleted elsewhere while its panel is open: a return is refused with the
    // store's words; opening it again leaves the panel as it was.
    screen->open(Json{{"id", other}});
    Api::del("sales/" + QString::number(other));
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        dialog.findChild<DeskField*>()->setText(QStringLiteral("1"));
        dialog.saveButton()->click();
        EXPECT_EQ(DeskToast::current(&dialog)->message(), "Record not found.");
        dialog.reject();
    });
    screen->findChild<QPushButton*>("saleReturn")->click();
    screen->open(Json{{"id", other}});
    EXPECT_EQ(asInt(screen->sale()["id"]), other);
    delete screen;
}

TEST_F(SalesHistoryScreenTest, one_customers_sales_over_all_time_and_no_profit_without_the_right) {
    sell(1, 0, 100, wanjiru, {}, "2019-06-01T10:00:00");
    sell(2, 0, 200);
    SalesHistoryScreen* screen = shown(wanjiru, QStringLiteral("Sales to Wanjiru Kamau"));
    EXPECT_EQ(screen->query().range.label, "All time");
    EXPECT_EQ(screen->title(), "Sales to Wanjiru Kamau");
    EXPECT_EQ(column(*screen->grid(), 2), QStringList{"Wanjiru Kamau"});
    delete screen;

    signIn("staff");
    screen = shown();
    EXPECT_FALSE(screen->findChild<QWidget*>("salesProfit"));
    for (int i = 0; i < screen->grid()->visibleCount(); ++i)
        EXPECT_NE(screen->grid()->visibleColumn(i).label, "Profit");
    delete screen;
}

TEST_F(SalesHistoryScreenTest, the_customers_screen_opens_a_customers_sales_in_a_tab_of_their_own) {
    sell(1, 0, 100, wanjiru, {}, "2024-02-01T10:00:00");
    sell(2, 0, 200);
    PageNav nav;
    DeskNav::instance().attach(&nav);
    auto* customers = new PartiesScreen(false, window.get());
    customers->resize(1180, 720);
    window->show();
    customers->show();
    QApplication::processEvents();
    settleScreen(customers);
    for (const Json& row : customers->rows())
        if (asInt(row["id"]) == wanjiru) customers->select(row);
    ASSERT_TRUE(customers->findChild<QPushButton*>("partySales"));
    customers->findChild<QPushButton*>("partySales")->click();
    DeskNav::instance().detach(&nav);
    ASSERT_EQ(nav.pages.size(), 1u);
    EXPECT_EQ(nav.pages[0].first, "Sales: Wanjiru Kamau");
    EXPECT_EQ(nav.belongsTo, QStringList{"sales"});
    auto* sales = dynamic_cast<SalesHistoryScreen*>(nav.pages[0].second.get());
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->title(), "Sales to Wanjiru Kamau");
    sales->resize(1180, 720);
    sales->show();
    QApplication::processEvents();
    settleScreen(sales);
    EXPECT_EQ(sales->data().count, 1) << "only hers, over all time";
    delete customers;
}

// Pictures in both palettes at the body sizes of a window of 1180x720 and
// 1440x900, with long names and a sale open, left in screenshots/.
TEST_F(SalesHistoryScreenTest, screenshots_in_both_palettes_with_long_names) {
    const int64_t longName = addParty("Wanjiru Kamau Njoroge-Mwangi of Kiambu Road Estate", "Retailer", "0722000111");
    const int64_t longDrug = addProduct("Amoxicillin and Clavulanate Potassium 625mg Film-Coated Tablets",
                                        {{"LONGBATCH-2026-0001", 500, "2028-01-31", 40, 100}});
    for (int i = 0; i < 14; ++i) sell(1 + i % 4, i % 3 ? 0 : 20, 100, i % 2 ? longName : 0);
    const int64_t open = asInt(Api::post("sales", Json{{"products", Json::array({{{"product_id", longDrug}, {"batch_no", "LONGBATCH-2026-0001"},
                                                                                   {"quantities", 3}, {"price", 100}, {"discount", 10},
                                                                                   {"lossProfit", 170}}})},
                                                        {"saleDate", "2026-03-10T11:00:00"}, {"party_id", longName},
                                                        {"totalAmount", 290}, {"paidAmount", 190}, {"dueAmount", 100},
                                                        {"notes", "Paid by M-Pesa QWE12RTY34, balance next week"},
                                                        {"payment_types", Json::array({{{"payment_type_id", mpesa}, {"amount", 190}}})}})["data"]["id"]);
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            SalesHistoryScreen* screen = shown();
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            screen->open(Json{{"id", open}});
            QApplication::processEvents();
            const QString name = QStringLiteral("sales-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png")));
            if (size.width() == 1180) {
                answerNext([&](QDialog& d) {
                    d.adjustSize();
                    EXPECT_TRUE(d.grab().save(QDir(dir).filePath(name + "-return.png")));
                    d.reject();
                });
                screen->returnItems();
            }
            delete screen;
        }
    }
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
