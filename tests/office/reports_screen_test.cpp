// The Reports Centre as a person uses it: the list an owner and a staff
// member see, runs on a worker where only the newest run is shown, a run
// that fails, the workbook read back by a second reader, the A4 landscape PDF
// read back by pdftotext and pdfinfo, and pictures in both palettes.
#include "desk/kit/labels.h"
#include "desk/worker.h"
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/print/print_support.h"
#include "office/reports_screen.h"
#include "store/api.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Runs the reports screen against a small seeded shop and checks what it shows, saves and prints.
// The usual order is to sign in, seed with shop(), open the screen with shown(), choose a report
// and call settle(), because results come from the worker pool and reach the screen only when
// events are processed. State set just before settle() is the busy state; state after it is the
// finished result. The sales seeded by shop() are the source of most expected figures, so changing
// them changes numbers throughout the tests. The save and print dialogs are replaced by test ones
// that answer without a person.
class ReportsScreenTest : public KitTest {
protected:
    // The raw pointer is taken before the dialog is moved into DeskPrintDialog, which then owns
    // it. The tests may read and set its fields but must not delete it. The output file goes under
    // the fixture's root folder.
    void SetUp() override {
        KitTest::SetUp();
        auto dialog = std::make_unique<PdfPrintDialog>();
        printDialog = dialog.get();
        printDialog->file = QDir(root()).filePath(QStringLiteral("report.pdf"));
        DeskPrintDialog::set(std::move(dialog));
    }
    // The order matters: first the workers finish, then what they queued is handled, and only then
    // do the dialog and the base fixture go. Otherwise a late job could still reach for them.
    void TearDown() override {
        deskWorkerPool()->waitForDone();
        QApplication::processEvents();
        DeskPrintDialog::set(nullptr);
        KitTest::TearDown();
    }
    // Seeds one medicine bought at 5 and sold at 10. The two sales of 4 and 2 give a quantity of
    // 6, sales of 60, cost of 30, profit of 30 and a margin of 0.5, on two different days. The
    // payment type and the product come first because sell() needs both ids.
    void shop() {
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        panadol = addProduct("Panadol Extra 500mg tablets, blister of ten, for adults and children over twelve",
                             {{"P1", 500, "2026-05-01", 5, 10}});
        sell(4, "2026-03-02T09:15:00");
        sell(2, "2026-03-05T14:40:00");
    }
    // Posts a sale paid in full in cash, with nothing due and no discount. Profit is q times 5,
    // the price of 10 less the cost of 5: for q = 4 the total is 40 and the profit 20. Call shop()
    // first, or the ids are still 0.
    void sell(double q, const std::string& when) {
        Api::post("sales", Json{{"products", Json::array({{{"product_id", panadol}, {"batch_no", "P1"},
                                                           {"quantities", q}, {"price", 10}, {"purchase_price", 5},
                                                           {"lossProfit", q * 5}}})},
                                {"saleDate", when},
                                {"totalAmount", q * 10},
                                {"paidAmount", q * 10},
                                {"dueAmount", 0},
                                {"discountAmount", 0},
                                {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", q * 10}}})}});
    }
    // The screen shown, with its first run finished.
    ReportsScreen* shown() {
        // The window is the parent, yet each test deletes the screen itself while the window is
        // still alive; Qt then takes it off the parent's list, so it is not deleted twice.
        auto* screen = new ReportsScreen(window.get());
        // A window of 1180x720 less 256 across and 122 down leaves 924x598 for the screen; the
        // screenshots test takes off the same amounts.
        screen->resize(1180 - 256, 720 - 122);
        window->show();
        screen->show();
        QApplication::processEvents();
        settle();
        return screen;
    }
    // Waits for the jobs now in the pool, then handles the events they queued; the second pass
    // picks up events posted during the first. It waits for the pool only once, so work that
    // starts another job while its result is handled needs a second settle().
    static void settle() {
        deskWorkerPool()->waitForDone();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Reads the title property of each entry and not the text painted on it.
    static QStringList entryTitles(const QWidget& screen) {
        QStringList out;
        for (const QWidget* w : screen.findChildren<QWidget*>("reportEntry")) out << w->property("title").toString();
        return out;
    }
    static QStringList tiles(const QWidget& screen) {
        QStringList out;
        for (const QWidget* w : screen.findChildren<QWidget*>("reportTile")) out << w->property("label").toString();
        return out;
    }
    // Returns standard output followed by standard error, so that a script's error message shows
    // up in the failed check. A program that can't be started, or that runs longer than kHungMs,
    // gives an empty string.
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(kHungMs)) return {};
        return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    }

    // Not owned: DeskPrintDialog holds the dialog from SetUp() until TearDown() clears it.
    PdfPrintDialog* printDialog = nullptr;
    // Both ids are 0 until shop() fills them in.
    int64_t cash = 0;
    int64_t panadol = 0;
};

TEST_F(ReportsScreenTest, an_owner_opens_on_profit_and_loss_and_staff_on_sales_by_day) {
    // The business id is kept so that the staff member can be added to the same shop and see the
    // same sales.
    const int64_t biz = signIn();
    shop();
    ReportsScreen* owner = shown();
    EXPECT_EQ(owner->entries().size(), 14u);
    ASSERT_TRUE(owner->resultEntry());
    EXPECT_EQ(owner->resultEntry()->title, "Profit & Loss");
    // The tiles are compared in order as well as by name.
    EXPECT_EQ(tiles(*owner), (QStringList{"Sales", "Gross margin", "Net profit"}));
    EXPECT_FALSE(owner->busy());
    EXPECT_TRUE(owner->readOffUiThread());
    // A data tick reads nothing: the figures stay until a report is run again.
    DeskState::instance().touch();
    // Gives anything that listens for the tick its chance to start a run, which the next check
    // would then see as busy.
    QApplication::processEvents();
    EXPECT_FALSE(owner->busy());
    EXPECT_TRUE(owner->readOffUiThread());
    delete owner;

    signInAndStart(user(biz, "Wanjiru", "staff"));
    // The rights are loaded after the staff member signs in and before the screen is built, so
    // that the new screen starts from their rights and not the owner's.
    DeskPerms::instance().load();
    ReportsScreen* staff = shown();
    EXPECT_EQ(entryTitles(*staff).size(), 9);
    EXPECT_EQ(staff->resultEntry()->title, "Sales by day");
    // One row for each day with a sale, 2 March and 5 March.
    EXPECT_EQ(staff->grid()->rowCount(), 2);
    // Without the right to see profit the profit column stays away.
    for (int i = 0; i < staff->grid()->visibleCount(); ++i)
        EXPECT_NE(staff->grid()->visibleColumn(i).label, "Profit");
    delete staff;
}

// Chosen from far down the list, a report leaves the list where it stood:
// the entry under the pointer is still the one clicked, so the next click
// opens what it shows.
TEST_F(ReportsScreenTest, the_list_keeps_its_scroll_position_after_a_report_is_chosen) {
    signIn();
    shop();
    ReportsScreen* screen = shown();
    screen->resize(screen->width(), 420); // shorter than the list
    QApplication::processEvents();
    auto* scroll = screen->findChild<QWidget*>("reportsList")->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without this the test would pass for nothing: a list that fits has a scroll position of 0
    // before and after.
    ASSERT_GT(bar->maximum(), 0) << "the list must scroll for this test";
    bar->setValue(bar->maximum());
    const int before = bar->value();
    const QStringList titles = entryTitles(*screen);
    const QString last = titles.last();
    QWidget* lastEntry = nullptr;
    for (QWidget* w : screen->findChildren<QWidget*>("reportEntry"))
        if (w->property("title").toString() == last) lastEntry = w;
    ASSERT_TRUE(lastEntry);
    // Measured against the viewport and not the list's contents, so it is the place a person sees,
    // scrolling included.
    const QPoint seenAt = lastEntry->mapTo(scroll->viewport(), QPoint(0, 0));
    QTest::mouseClick(lastEntry, Qt::LeftButton);
    settle();
    // processEvents() alone leaves deleteLater() requests waiting here. Were the old list still a
    // child of the screen, the lookups below could find it in place of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old list goes
    QApplication::processEvents();
    ASSERT_EQ(screen->resultEntry()->title, last);
    // Looked up again because the list was rebuilt; the earlier scroll and lastEntry pointers must
    // not be used from here on.
    auto* scrollNow = screen->findChild<QWidget*>("reportsList")->findChild<QScrollArea*>();
    ASSERT_TRUE(scrollNow);
    EXPECT_EQ(scrollNow->verticalScrollBar()->value(), before);
    QWidget* chosen = nullptr;
    for (QWidget* w : screen->findChildren<QWidget*>("reportEntry"))
        if (w->property("title").toString() == last) chosen = w;
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->mapTo(scrollNow->viewport(), QPoint(0, 0)), seenAt) << "the entry stays under the pointer";
    delete screen;
}

TEST_F(ReportsScreenTest, only_the_newest_run_is_shown_and_a_failed_run_clears_the_busy_state) {
    signIn();
    shop();
    ReportsScreen* screen = shown();
    // Two runs started one after the other: whichever ends last, the second one's result stays.
    screen->choose("Dead stock");
    // Checked with no events handled since choose(), so the busy state has to be set by choose()
    // itself and not by a later event.
    EXPECT_TRUE(screen->busy());
    EXPECT_TRUE(screen->findChild<QWidget*>("reportsBusy"));
    screen->choose("Sales by day");
    // Both runs end within this one call, and the results of both are handled before anything is
    // checked.
    settle();
    ASSERT_TRUE(screen->resultEntry());
    EXPECT_EQ(screen->resultEntry()->title, "Sales by day");
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(screen->grid()->rowCount(), 2);

    // A damaged file: the report's table is gone. The toast says why, the
    // busy state ends and the last result stays.
    db().exec("DROP TABLE stock_adjustments");
    screen->choose("Stock losses");
    settle();
    EXPECT_FALSE(screen->busy());
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->message().startsWith("The report could not be run")) << toast()->message().toStdString();
    EXPECT_EQ(screen->resultEntry()->title, "Sales by day");
    EXPECT_FALSE(screen->findChild<QWidget*>("reportsBusy"));
    // The sales by day are still on screen, so there is still a result to export.
    EXPECT_TRUE(screen->findChild<QPushButton*>("reportsExcel")->isEnabled());
    delete screen;
}

TEST_F(ReportsScreenTest, the_workbook_holds_the_title_row_numbers_and_the_margin_as_shown) {
    signIn();
    shop();
    ReportsScreen* screen = shown();
    screen->choose("Sales by medicine");
    settle();
    const QString path = QDir(root()).filePath(QStringLiteral("medicines.xlsx"));
    // The answer is queued before the export starts, since the dialog is asked while settle() is
    // handling events and the test can't step in then.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->exportResult();
    // The workbook is written on a worker; meanwhile a second press adds nothing.
    EXPECT_TRUE(screen->exporting());
    EXPECT_FALSE(screen->findChild<QPushButton*>("reportsExcel")->isEnabled());
    screen->exportResult();
    settle(); // written, then the place asked for
    settle(); // and the copy there, on a worker too
    EXPECT_FALSE(screen->exporting());
    EXPECT_TRUE(screen->findChild<QPushButton*>("reportsExcel")->isEnabled());
    // Exactly one question was asked, though exportResult() was called twice: the second call
    // during the export was ignored.
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_TRUE(saveDialog->asked[0].proposed.endsWith("Sales_by_medicine_1_Mar_10_Mar_2026.xlsx"))
        << saveDialog->asked[0].proposed.toStdString();
    // Prints one line per row, with the cells joined by a bar and empty cells left out. Each value
    // is in Python's repr form, so text has quotes and numbers have none, and a cell formatted as
    // 0% gets a percent sign after its raw value.
    const QString read = run(python(),
                             {QStringLiteral("-c"),
                              QStringLiteral("import openpyxl,sys\n"
                                             "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                             "for r in ws.iter_rows():\n"
                                             " print('|'.join(repr(c.value)+('%' if c.number_format=='0%' else '') "
                                             "for c in r if c.value is not None))\n"),
                              path});
    const QStringList lines = read.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << read.toStdString();
    EXPECT_EQ(lines[0], QString::fromUtf8("'Sales by medicine 1 Mar \u2013 10 Mar 2026'")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "'Medicine'|'Qty'|'Sales'|'Cost'|'Profit'|'Margin'");
    // Quantity 4 + 2 = 6, sales 6 x 10 = 60, cost 6 x 5 = 30, profit 30 and margin 30 / 60 = 0.5.
    // The margin is stored as a fraction with a percent format, so it stays a number that can be
    // calculated with.
    EXPECT_TRUE(lines[2].endsWith("|6|60|30|30|0.5%")) << lines[2].toStdString();
    delete screen;
}

TEST_F(ReportsScreenTest, a_long_list_shows_its_first_rows_with_the_whole_totals_and_the_rest_on_demand_and_in_excel) {
    signIn();
    shop();
    // Written straight to the table, 150 rows more than the grid shows at first. The business id
    // is the literal 1, so the test relies on the signed-in shop having that id.
    for (int i = 0; i < 2150; ++i)
        db().run("INSERT INTO due_collects (business_id, invoiceNumber, payDueAmount, payment_type_id, paymentDate) "
                 "VALUES (1, ?, 1.5, ?, '2026-03-04 10:00:00')",
                 {"S-" + std::to_string(i), cash});
    ReportsScreen* screen = shown();
    screen->choose("Debt collections");
    settle();
    EXPECT_EQ(screen->grid()->rowCount(), 2000);
    ASSERT_EQ(screen->result()->totals.size(), 2u);
    // 2,150 x 1.5 = 3,225. A total taken from the 2,000 rows shown would be 3,000, so this tells
    // the two apart.
    EXPECT_EQ(screen->result()->totals[0].second, "KSh 3,225.00");
    const auto* line = screen->findChild<QLabel*>("reportsShown");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Showing the first 2,000 of 2,150 rows; Excel and Print / PDF cover them all.");

    // The workbook holds every row, those not shown too.
    const QString path = QDir(root()).filePath(QStringLiteral("debts.xlsx"));
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, path});
    screen->exportResult();
    settle();
    settle();
    const QString rows = run(python(), {QStringLiteral("-c"),
                                        QStringLiteral("import openpyxl,sys\n"
                                                       "print(openpyxl.load_workbook(sys.argv[1]).active.max_row)\n"),
                                        path});
    EXPECT_EQ(rows.trimmed(), "2152") << rows.toStdString(); // the title, the header and 2,150 rows

    auto* more = screen->findChild<QPushButton*>("reportsMore");
    ASSERT_TRUE(more);
    more->click();
    // The remaining rows are also fetched on a worker, so the state lasts until settle().
    EXPECT_TRUE(screen->showingMore());
    settle();
    // Clears widgets waiting for deletion, so that the check for the "reportsShown" line below
    // can't find one that has already been replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen->showingMore());
    EXPECT_EQ(screen->grid()->rowCount(), 2150);
    EXPECT_FALSE(screen->result()->partial());
    EXPECT_FALSE(screen->findChild<QLabel*>("reportsShown"));
    EXPECT_EQ(screen->result()->totals[0].second, "KSh 3,225.00");
    delete screen;
}

TEST_F(ReportsScreenTest, the_pdf_is_a4_landscape_with_header_and_page_n_of_m_on_every_page) {
    signIn();
    shop();
    // Each row is a loss of one unit at 2.5, so the net value is 2,000 x -2.5 = -5,000, the figure
    // looked for on each page below.
    for (int i = 0; i < 2000; ++i)
        db().run("INSERT INTO stock_adjustments (business_id, product_name, batch_no, system_qty, counted_qty, "
                 "difference, unit_cost, reason, adjusted_by, adjust_date) VALUES (1, ?, 'B1', 10, 9, -1, 2.5, "
                 "'Count', 'Otieno', '2026-03-04 10:00:00')",
                 {"Medicine number " + std::to_string(i)});
    ReportsScreen* screen = shown();
    screen->choose("Stock losses");
    settle();
    // 2,000 rows is just what the grid shows at first, so the result is whole without asking for
    // more.
    ASSERT_EQ(screen->result()->rows.size(), 2000u);
    screen->print();
    EXPECT_TRUE(screen->printing());
    settle();
    EXPECT_FALSE(screen->printing());
    QFile f(printDialog->file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    const auto sizes = pdfPageSizes(pdf);
    // Makes sure the report is long enough to test page breaks, and that sizes[0] below exists.
    ASSERT_GT(sizes.size(), 30u);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(),
              QStringLiteral("Saved %1 (%2 pages)").arg(QFileInfo(printDialog->file).fileName()).arg(sizes.size()));
    // A4 landscape in points, 72 to the inch: 297 mm / 25.4 x 72 = 841.89 wide and 210 mm / 25.4 x
    // 72 = 595.28 high.
    EXPECT_NEAR(sizes[0].first, 841.89, 0.5);
    EXPECT_NEAR(sizes[0].second, 595.28, 0.5);
    const QString info = run(QStringLiteral("pdfinfo"), {printDialog->file});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(sizes.size()))) << info.toStdString();
    EXPECT_TRUE(info.contains("842 x 595 pts") || info.contains("841.89 x 595.28 pts")) << info.toStdString();
    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed; skipping empty parts drops the piece after the
    // last one. A page with no text at all would be dropped too and shift the ones after it, which
    // the page number check would show.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    const int count = static_cast<int>(sizes.size());
    for (int n = 1; n <= count; ++n) {
        // value() gives an empty string when there are fewer pages than expected, so the checks
        // fail with the page number and the test does not crash.
        const QString& page = pages.value(n - 1);
        EXPECT_TRUE(page.contains("Afya Chemist")) << n;
        EXPECT_TRUE(page.contains(QString::fromUtf8("Stock losses \u00B7 1 Mar \u2013 10 Mar 2026"))) << n;
        EXPECT_TRUE(page.contains("Net value: KSh -5,000.00")) << n;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(n).arg(count))) << n;
    }
    // The rows are numbered from 0, so this is the last one inserted.
    EXPECT_TRUE(text.contains("Medicine number 1999"));
    delete screen;
}

TEST_F(ReportsScreenTest, busy_hours_show_a_bar_per_hour_against_the_busiest_and_sort_by_the_hour) {
    signIn();
    shop();
    // Joins the 14:40 sale of another day in the same hour, so 14:00 has two customers and 09:00
    // has one.
    sell(1, "2026-03-06T14:05:00");
    ReportsScreen* screen = shown();
    screen->choose("Busy hours");
    settle();
    DeskGrid* grid = screen->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cellAt(0, 1).bar, 0.5); // 09:00, one customer of the two at 14:00
    EXPECT_EQ(grid->cellAt(1, 1).bar, 1.0);
    EXPECT_EQ(grid->cellAt(1, 1).text, "2");
    // The 09:00 row comes first to begin with; two clicks on the same heading end with the latest
    // hour on top.
    grid->clickHeader(0);
    grid->clickHeader(0);
    EXPECT_EQ(grid->cellAt(0, 0).text, QString::fromUtf8("14:00 \u2013 14:59"));
    // No totals: the grid stands right under the actions.
    EXPECT_TRUE(screen->findChildren<QWidget*>("reportTile").isEmpty());
    delete screen;
}

TEST_F(ReportsScreenTest, the_expiry_report_over_this_month_is_printed_as_the_next_ninety_days) {
    signIn();
    shop();
    ReportsScreen* screen = shown();
    screen->choose("Expiry report");
    settle();
    EXPECT_EQ(screen->period().label, "This month"); // the range button keeps the chosen preset
    const DeskTableDoc doc = screen->document();
    // The report looks ahead from 10 March whatever the chosen period: 21 days to the end of
    // March, 30 in April, 31 in May and 8 in June make 90.
    EXPECT_EQ(doc.title, QString::fromUtf8("Expiry report \u00B7 Next 90 days, 10 Mar \u2013 8 Jun 2026"));
    // The single batch from shop(), which expires on 1 May and so falls inside the ninety days.
    ASSERT_EQ(doc.rows.size(), 1u);
    delete screen;
}

// Pictures of the list, the tiles and the grid in both palettes, at the body
// sizes of a window of 1180x720 and 1440x900, with long names.
// In Swahili the list of reports, the grid's headings and the words of the
// profit and loss lines show in Swahili; a name (the expense category) and
// the figures stay as they are. Switching back to English shows English at
// once, without running the report again.
TEST_F(ReportsScreenTest, the_profit_and_loss_reads_in_the_desk_language) {
    const int64_t biz = signIn();
    shop();
    db().run("INSERT INTO expense_categories (business_id, categoryName) VALUES (?, 'Rent')", {biz});
    db().run("INSERT INTO expenses (business_id, amount, expenseDate, expense_category_id) VALUES "
             "(?, 25, '2026-03-04 10:00:00', (SELECT id FROM expense_categories WHERE categoryName = 'Rent'))",
             {biz});
    // Both the desk's language and the window's locale are set before the screen is made. Qt hands
    // a widget's locale down to its children, so the screen starts with the right one.
    DeskState::instance().setLocale("sw");
    window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    ReportsScreen* screen = shown();
    ASSERT_TRUE(screen->resultEntry());
    // The entry keeps its English title in any desk language, which is why choose() and these
    // checks can use it; only the text on screen is translated.
    EXPECT_EQ(screen->resultEntry()->title, "Profit & Loss");
    // Reads the grid afresh at each call, so the same helper serves before and after the language
    // is switched.
    const auto lines = [&] {
        QStringList out;
        for (int r = 0; r < screen->grid()->rowCount(); ++r) out << screen->grid()->cellAt(r, 0).text;
        return out;
    };
    EXPECT_EQ(lines(), (QStringList{"Mauzo", "Gharama ya dawa zilizouzwa", "Faida ghafi", "Mapato mengine",
                                    "Matumizi: Rent", "FAIDA HALISI"}));
    EXPECT_EQ(screen->grid()->headerText(0), "Kipengele");
    EXPECT_EQ(screen->grid()->cellAt(0, 1).text, "60.00");
    const auto* first = screen->findChild<QWidget*>("reportEntry");
    ASSERT_TRUE(first);
    QStringList texts;
    for (const ElidedLabel* l : first->findChildren<ElidedLabel*>()) texts << l->text();
    EXPECT_EQ(texts, (QStringList{"Faida na Hasara", "Mauzo, gharama ya dawa, matumizi na faida halisi"}));
    EXPECT_EQ(screen->findChild<QPushButton*>("reportsPrint")->text(), "Chapisha / PDF");
    EXPECT_TRUE(screen->findChild<QToolButton*>("reportsRange")->text().startsWith("Mwezi huu: "));

    DeskState::instance().setLocale("en");
    window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
    // No report is chosen between the switch and the checks below, so the English words must come
    // from the result already held.
    settle();
    EXPECT_EQ(lines(), (QStringList{"Sales", "Cost of medicines sold", "Gross profit", "Other income", "Expense: Rent",
                                    "NET PROFIT"}));
    EXPECT_EQ(screen->grid()->headerText(0), "Line");
    EXPECT_EQ(screen->findChild<QPushButton*>("reportsPrint")->text(), "Print / PDF");
    EXPECT_TRUE(screen->findChild<QToolButton*>("reportsRange")->text().startsWith("This month: "));
    delete screen;
}

TEST_F(ReportsScreenTest, screenshots_in_both_palettes_with_long_names) {
    signIn();
    shop();
    Api::post("categories", Json{{"categoryName", "Analgesics, antipyretics and anti-inflammatory medicines"}});
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        // With the same margins taken off, 1440x900 leaves a screen of 1184x778.
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            for (const char* report : {"Profit & Loss", "Sales by medicine", "Busy hours"}) {
                ReportsScreen* screen = shown();
                screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
                screen->choose(report);
                settle();
                // Each run of characters other than letters becomes one underscore, so "Profit &
                // Loss" in the light palette gives reports-Profit_Loss-light-1180x720.png. The
                // name must differ for each palette, size and report, or one picture would
                // overwrite another.
                const QString name = QStringLiteral("reports-%1-%2-%3x%4")
                                         .arg(QString(report).replace(QRegularExpression("[^A-Za-z]+"), "_"),
                                              dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height());
                EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(name + ".png"))) << name.toStdString();
                delete screen;
            }
        }
    }
    // The palette belongs to the whole application and outlives this test, so it is set back to
    // light for the tests that run after it in the same process.
    DeskState::instance().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
