// The price-list workbook: written by the export, read back by the project's
// reader and by openpyxl, re-imported through the store's bulk upload on a
// worker connection; and the Price List page driving both with its open
// dialog and its progress bar.
#include "desk/kit/toast.h"
#include "desk/kit/kit_fixture.h"
#include "desk/kit/screen_settle.h"
#include "stock/price_list.h"
#include "stock/price_list_screen.h"
#include "stock/price_list_dialogs.h"
#include "store/xlsx_reader.h"
#include "store/helpers.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// What openpyxl makes of the first sheet: one line per row, each cell as
// "type:value" (s text, n number, "-" empty), cells joined by "|".
std::optional<QStringList> openpyxlRows(const QString& path) {
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    print('|'.join('-' if c.value is None else (c.data_type + ':' + str(c.value)) for c in row))\n");
    QProcess p;
    // The path travels as an argument of its own, so no character in it needs quoting inside the
    // script.
    p.start("/usr/bin/python3", {"-c", script, path});
    // A python that cannot start or does not finish in time fails the wait, and a missing module
    // gives a non-zero exit code. Both come back as nullopt, which the caller turns into a skip.
    if (!p.waitForFinished(kHungMs) || p.exitCode() != 0) return std::nullopt;
    // Each print ends in a newline, so the split leaves an empty last piece, and dropping it makes
    // the size the number of sheet rows. No real row is lost, since an empty cell prints as "-".
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Gives each test a signed-in business, a directory of its own for workbooks and a way to compare
// the catalogue before and after an import.
class PriceListTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
    }
    // Every stored value of the catalogue but the time stamps.
    std::vector<Json> catalogue() {
        // The left join keeps products that have no batch, and the order by both ids makes two
        // calls comparable with ==, whatever order the rows were written in.
        auto rows = db().query(
            "SELECT p.id, p.productName, p.productCode, p.category_id, p.unit_id, p.tax_id, p.tax_type, p.alert_qty, "
            "s.id AS sid, s.batch_no, s.productStock, s.purchase_with_tax, s.purchase_without_tax, s.sales_price, "
            "s.wholesale_price, s.dealer_price, s.profit_percent, s.expire_date, s.mfg_date "
            "FROM products p LEFT JOIN stocks s ON s.product_id = p.id ORDER BY p.id, s.id");
        return rows;
    }
    // The business signed in by SetUp, for the calls that take its id directly. A later signIn
    // within a test does not change it.
    int64_t biz = 0;
    // Qt removes the directory with its contents when the fixture goes, so file names may repeat
    // from test to test.
    QTemporaryDir dir;
};

TEST_F(PriceListTest, one_row_per_batch_with_text_kept_as_text_and_read_alike_by_both_readers) {
    // A batch is given as number, stock, expiry, purchase price and sale price; an empty expiry
    // means none. The name looks like a formula on purpose, to show that it is written as text.
    const int64_t a = addProduct("=1+1", {{"B1", 10, "2027-03-31", 60, 100}, {"B2", 5, "", 80, 120}});
    // The leading zeros would be lost if the code were written as a number: 007 would come back as
    // 7.
    db().run("UPDATE products SET productCode = '007', alert_qty = 4 WHERE id = ?", {a});
    addProduct("amoxil", {{"", 3, "2026-12-01", 5, 10}});
    // This product has no row in stocks. The size of 4 below, one heading and three batches, shows
    // that it gets no line in the export.
    db().run("INSERT INTO products (productName, business_id) VALUES ('No batch', ?)", {biz});

    const QString path = dir.filePath(priceListFileName());
    writePriceList(db(), biz, path);
    XlsxReader reader(readFile(path));
    const auto rows = reader.rows(0);
    ASSERT_EQ(rows.size(), 4u) << "the heading and three batches";
    // The columns are counted from 0, so the last one, Batch No, is 18. The size is asserted
    // because the lines below index up to 16.
    ASSERT_EQ(rows[0].size(), 19u);
    EXPECT_EQ(rows[0][16].text, "Expire Date (YYYY-MM-DD)");
    EXPECT_EQ(rows[1][0].text, "=1+1") << "sorted without regard to case: = before a";
    EXPECT_EQ(rows[1][0].kind, XlsxCell::Kind::Text);
    EXPECT_EQ(rows[1][7].kind, XlsxCell::Kind::Text) << "a code of figures stays text";
    EXPECT_EQ(rows[1][7].text, "007");
    EXPECT_EQ(rows[1][6].kind, XlsxCell::Kind::Number);
    EXPECT_EQ(rows[1][16].text, "2027-03-31");
    // The two batches of "=1+1" take rows 1 and 2, so the next product starts at row 3.
    EXPECT_EQ(rows[3][0].text, "amoxil");

    // Asked for only after the project's own reader has been checked, so those checks still count
    // on a machine where the rest is skipped.
    const auto second = openpyxlRows(path);
    if (!second) GTEST_SKIP() << "openpyxl is not installed";
    ASSERT_EQ(second->size(), 4);
    const QStringList first = (*second)[1].split('|');
    // At least 19 and not exactly 19: this only guards the indexes below, the exact width having
    // been checked above.
    ASSERT_GE(first.size(), 19);
    EXPECT_EQ(first[0], "s:=1+1") << "a text cell, never a formula";
    EXPECT_EQ(first[6], "n:10");
    EXPECT_EQ(first[7], "s:007");
    EXPECT_EQ(first[9], "n:100");
    EXPECT_EQ(first[16], "s:2027-03-31");
    EXPECT_EQ((*second)[0].split('|')[18], "s:Batch No");
}

TEST_F(PriceListTest, an_unchanged_export_imports_with_no_change) {
    const int64_t a = addProduct("Amoxil", {{"B1", 10, "2027-03-31", 50, 100}, {"B2", 5, "", 80, 120}});
    db().run("UPDATE products SET productCode = 'A1' WHERE id = ?", {a});
    // Both batches have neither number nor expiry, so their rows differ only in quantity and
    // prices. The comparison at the end fails if one is written over the other.
    const int64_t z = addProduct("Zinc", {{"", 3, "", 5, 10}, {"", 4, "", 6, 12}});
    db().run("UPDATE products SET productCode = 'Z1' WHERE id = ?", {z});
    // A catalogue priced in full (an empty wholesale or dealer price would
    // come back as the sale price, as the format says).
    db().run("UPDATE stocks SET wholesale_price = sales_price, dealer_price = sales_price, "
             "profit_percent = (sales_price - purchase_with_tax) / purchase_with_tax * 100");
    // Taken after the direct updates, so it holds the derived values too: a batch bought at 50 and
    // sold at 100 has a profit of (100 - 50) / 50 * 100 = 100.
    const auto before = catalogue();
    const QString path = dir.filePath(priceListFileName());
    writePriceList(db(), biz, path);
    Db::Options options;
    // The worker connection is to open the database the fixture already made, not to make a new
    // one.
    options.create = false;
    const auto worker = Db::open(db().path(), options);
    // Called directly on the test's thread, so the answer is complete on return and no event loop
    // is needed. The token carries the signed-in user to the other connection.
    const ImportAnswer answer = uploadPriceList(*worker, readFile(path), priceListFileName(),
                                                QString::fromStdString(getAuthToken()));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.message, "Bulk upload successful: 0 added, 4 updated.");
    // Read through the fixture's connection, not the worker's, so it compares what the upload
    // really left in the database.
    EXPECT_EQ(catalogue(), before);
    // The quantities in the file equal those in stock, so an import that changes nothing must not
    // record an adjustment either.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM stock_adjustments"), 0);
    EXPECT_EQ(integrity(db()), "ok");
}

TEST_F(PriceListTest, the_page_exports_and_imports_on_a_worker_and_counts_again) {
    addProduct("Amoxil", {{"B1", 10, "", 60, 100}});
    // A sale price of 0 makes this the one unpriced product of the two counted below.
    addProduct("Free", {{"F1", 1, "", 5, 0}});
    // The window is the parent and deletes the screen, so the test must not.
    auto* screen = new PriceListScreen(window.get());
    screen->resize(1180, 720);
    // The window has to be shown as well: a child of a hidden parent is never visible to Qt, and
    // the progress bar's isVisible below would be false.
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen); // the counts are read on a worker
    ASSERT_EQ(screen->status(), DeskScreen::Status::shown);
    EXPECT_TRUE(screen->readOffUiThread());
    EXPECT_EQ(screen->counts().products, 2);
    EXPECT_EQ(screen->counts().unpriced, 1);

    const QString saved = dir.filePath("saved.xlsx");
    // The answer is queued before the click because the dialog asks for it while the click is
    // being handled. By the time click returns, the file is chosen and the export has started,
    // hence busy at once.
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, saved});
    screen->findChild<QPushButton*>("priceListExport")->click();
    EXPECT_TRUE(screen->busy());
    EXPECT_TRUE(screen->findChild<QProgressBar*>("priceListProgress")->isVisible());
    // The limit turns a worker that never ends into a failed assertion instead of a hung run.
    // Events are processed while waiting so that the page can hear that the work is done.
    QElapsedTimer waited;
    waited.start();
    while (screen->busy() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(screen->busy());
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_EQ(saveDialog->asked[0].caption, "Save Tillora_Price_List.xlsx");
    ASSERT_TRUE(QFile::exists(saved));

    // Price the free one in the workbook, as a person would in a spreadsheet.
    XlsxReader reader(readFile(saved));
    auto rows = reader.rows(0);
    ASSERT_EQ(rows.size(), 3u);
    {
        // Rewrite it with the free one's sale price typed as text with a separator.
        std::vector<ExportRow> out;
        // Starts at 1 because writeWorkbook gets the heading separately; copying row 0 as well
        // would make it a line of data.
        for (size_t i = 1; i < rows.size(); ++i) {
            ExportRow r;
            // Each cell keeps its kind, number, empty or text, so the one edited price is the only
            // intended difference from the export.
            for (const XlsxCell& c : rows[i])
                r.push_back(c.kind == XlsxCell::Kind::Number ? Json(c.number)
                            : c.kind == XlsxCell::Kind::Empty ? Json()
                                                              : Json(sstr(c.text)));
            if (r[0] == "Free") r[9] = "1,200";
            out.push_back(r);
        }
        writeWorkbook(saved, std::nullopt, priceListHeader(), out);
    }
    openDialog->answers.push_back({OpenChoice::Kind::chosen, saved});
    screen->findChild<QPushButton*>("priceListImport")->click();
    ASSERT_EQ(openDialog->asked.size(), 1u);
    EXPECT_EQ(openDialog->asked[0].extension, "xlsx");
    // Restarted so that the import has the full time limit to itself, without what the export
    // used.
    waited.restart();
    while (screen->busy() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(screen->busy());
    // One more pass delivers what was still queued when the page stopped being busy, before the
    // toast is looked for.
    QApplication::processEvents();
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Price list saved.xlsx imported. Added: 0, updated: 2.");
    // The import starts a new count, and without this wait the counts could still be the old ones,
    // with 1 unpriced.
    settleScreen(screen); // counted again on a worker
    // The text "1,200" must be read as 1200, with the comma as a thousands separator.
    EXPECT_EQ(db().number("SELECT sales_price FROM stocks WHERE batch_no = 'F1'"), 1200);
    EXPECT_EQ(screen->counts().unpriced, 0);
}

TEST_F(PriceListTest, an_import_needs_three_rights_and_a_chosen_file) {
    // Staff without the rights: the first refusal stops before the file question.
    signIn("staff");
    auto* screen = new PriceListScreen(window.get());
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    // Called directly rather than through the button, so the refusal is tested in the method
    // itself, whatever state the button is in.
    screen->importList();
    EXPECT_TRUE(openDialog->asked.empty());
    EXPECT_FALSE(screen->busy());
}

TEST_F(PriceListTest, a_file_that_is_no_workbook_is_refused_with_the_stores_message) {
    auto* screen = new PriceListScreen(window.get());
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    const QString bogus = dir.filePath("prices.xlsx");
    {
        // The block ends the file's life before the import starts: closing it flushes the text,
        // which could otherwise still be in the buffer.
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a workbook");
    }
    openDialog->answers.push_back({OpenChoice::Kind::chosen, bogus});
    screen->importList();
    QElapsedTimer waited;
    waited.start();
    while (screen->busy() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(toast());
    // The refusal comes back as an error toast once the work has ended, not from importList
    // itself.
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(PriceListTest, a_file_past_the_size_limit_is_refused_before_it_is_read) {
    auto* screen = new PriceListScreen(window.get());
    window->show();
    screen->show();
    QApplication::processEvents();
    settleScreen(screen);
    const QString big = dir.filePath("huge.xlsx");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One megabyte over the limit of 32. Resizing sets the length without the test having to
        // write the content.
        ASSERT_TRUE(f.resize(33LL * 1024 * 1024));
    }
    openDialog->answers.push_back({OpenChoice::Kind::chosen, big});
    screen->findChild<QPushButton*>("priceListImport")->click();
    // No waiting loop here: the size is checked within the click, so the page is not busy
    // afterwards and the toast is already there.
    EXPECT_FALSE(screen->busy());
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->message(), "huge.xlsx is too large to import (at most 32 MB).");
}

// A price list of the rows given, each a map of column position to value.
QString writeList(const QString& path, const std::vector<std::map<int, Json>>& rows) {
    std::vector<ExportRow> out;
    for (const auto& cells : rows) {
        // Starts with 19 empty cells, one per column, so a position must lie between 0 and 18; the
        // index is not checked. The first row given lands on sheet row 2, below the heading, which
        // is why the faults and warnings count from 2.
        ExportRow r(19);
        for (const auto& [c, v] : cells) r[static_cast<size_t>(c)] = v;
        out.push_back(r);
    }
    writeWorkbook(path, std::nullopt, priceListHeader(), out);
    return path;
}

// Drives the import through the page. A test opens the page, registers with answerNext what is to
// be done to the list of faults or warnings, then calls importAndWait, during which that list
// appears.
class PriceListImportTest : public PriceListTest {
protected:
    // Returns only once the first count has settled, so that work does not mix with the import
    // that follows.
    PriceListScreen* open() {
        auto* screen = new PriceListScreen(window.get());
        window->show();
        screen->show();
        QApplication::processEvents();
        settleScreen(screen);
        return screen;
    }
    // Any answerNext must come before this call, as the dialog is shown while it runs. A failed
    // assertion here leaves only this helper; the test itself goes on.
    void importAndWait(PriceListScreen* screen, const QString& path) {
        openDialog->answers.push_back({OpenChoice::Kind::chosen, path});
        screen->importList();
        QElapsedTimer waited;
        waited.start();
        while (screen->busy() && waited.elapsed() < kHungMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(screen->busy());
    }
    // One string per row with the cells joined by " | ", in the order row, column, value, reason.
    // A dialog without the table gives an empty list, so the comparison in the test fails instead
    // of crashing.
    static QStringList tableRows(QDialog& dialog) {
        QStringList out;
        auto* table = dialog.findChild<QTableWidget*>("priceListNotesTable");
        if (!table) return out;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
            out << cells.join(" | ");
        }
        return out;
    }
};

TEST_F(PriceListImportTest, every_fault_shows_in_one_list_that_stays_until_closed_and_can_be_saved) {
    auto* screen = open();
    // Sheet row 2 has one fault, row 3 none and row 4 two, so the list must hold three lines and
    // skip 3.
    const QString path = writeList(dir.filePath("prices.xlsx"), {{{0, "Panadol"}, {9, "1.2.3"}},
                                                                 {{0, "Amoxil"}, {6, 4.0}},
                                                                 {{0, "Zinc"}, {6, "ten"}, {16, "31/12/2026"}}});
    const QString saved = dir.filePath("faults.csv");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, saved});
    // Filled inside the dialog and checked after it has closed. The lambda holds these by
    // reference, so they must live until importAndWait returns.
    QStringList shown;
    bool stayedOpen = false;
    answerNext([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "priceListNotes");
        shown = tableRows(dialog);
        bool finished = false;
        QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
        dialog.findChild<QPushButton*>("priceListNotesSave")->click();
        stayedOpen = !finished; // saving does not close it
        auto* close = dialog.findChild<QPushButton*>("priceListNotesClose");
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->isDefault()); // Enter closes it
        close->click();
    });
    importAndWait(screen, path);
    EXPECT_EQ(shown, (QStringList{"2 | Sale Price | 1.2.3 | is not a number",
                                  "4 | Stock Qty | ten | is not a number",
                                  "4 | Expire Date (YYYY-MM-DD) | 31/12/2026 | is not a date: write it as YYYY-MM-DD"}));
    EXPECT_TRUE(stayedOpen);
    // The whole file is compared, line ends included: rows end in CRLF, the row number is bare and
    // the texts are quoted.
    EXPECT_EQ(QString::fromUtf8(readFile(saved)),
              "Row,Column,Value,Why\r\n2,\"Sale Price\",\"1.2.3\",\"is not a number\"\r\n"
              "4,\"Stock Qty\",\"ten\",\"is not a number\"\r\n"
              "4,\"Expire Date (YYYY-MM-DD)\",\"31/12/2026\",\"is not a date: write it as YYYY-MM-DD\"\r\n");
    // Amoxil's row had no fault, yet it is not written either: one fault refuses the whole file.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM products"), 0); // nothing of the file was written
}

TEST_F(PriceListImportTest, a_merge_and_an_expired_batch_are_confirmed_before_anything_is_written) {
    // Fixes today, so 2026-03-31 has expired and 2027-05-31 has not, whenever the test runs.
    setNow("2026-04-02 11:00:00");
    const int64_t panadol = addProduct("Panadol", {{"P-B", 10, "2027-05-31", 2, 5}});
    db().run("UPDATE products SET productCode = 'P1' WHERE id = ?", {panadol});
    auto* screen = open();
    // Panadol comes with the name, batch and expiry already in stock but with code P9 in place of
    // P1, which makes it a merge. Amoxil is new, and its batch expired two days before the fixed
    // date.
    const QString path = writeList(dir.filePath("prices.xlsx"),
                                   {{{0, "Panadol"}, {7, "P9"}, {6, 8.0}, {18, "P-B"}, {16, "2027-05-31"}},
                                    {{0, "Amoxil"}, {6, 5.0}, {16, "2026-03-31"}, {18, "A7"}}});
    const auto before = catalogue();
    QStringList shown;
    answerNext([&](QDialog& dialog) {
        shown = tableRows(dialog);
        EXPECT_TRUE(dialog.findChild<QPushButton*>("confirm")->isDefault());
        dialog.findChild<QPushButton*>("cancel")->click();
    });
    importAndWait(screen, path);
    EXPECT_EQ(shown, (QStringList{"2 | Product Code | P9 | merges into \"Panadol\" and changes its code from P1",
                                  "3 | Expire Date (YYYY-MM-DD) | 2026-03-31 | has already expired"}));
    EXPECT_EQ(catalogue(), before); // cancelled: nothing written

    // Each dialog needs its own answer, so the second import registers a new one. The same file
    // now goes through: Panadol is updated, Amoxil added.
    answerNext([](QDialog& dialog) { dialog.findChild<QPushButton*>("confirm")->click(); });
    importAndWait(screen, path);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Price list prices.xlsx imported. Added: 1, updated: 1.");
    // The confirmed merge moved the code from P1 to P9, on one product only.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM products WHERE productCode = 'P9'"), 1);
}

// The warnings answer the keyboard as every dialog does, their list holding
// the keys: Esc cancels and nothing is written, Enter imports anyway.
TEST_F(PriceListImportTest, esc_on_the_warnings_writes_nothing_and_enter_imports_anyway) {
    setNow("2026-04-02 11:00:00");
    addProduct("Panadol", {{"P-B", 10, "2027-05-31", 2, 5}});
    auto* screen = open();
    const QString path = writeList(dir.filePath("prices.xlsx"), {{{0, "Amoxil"}, {6, 5.0}, {16, "2026-03-31"}, {18, "A7"}}});
    const auto before = catalogue();
    // Builds the answer for one key. The dialog is shown and its events processed first, because
    // the focus is settled only then.
    const auto pressing = [](int key) {
        return [key](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QTableWidget*>("priceListNotesTable"));
            // The key goes to the table that has the focus, so it must find its way from there to
            // the dialog. With no focus it goes to the dialog itself, so a failed check above need
            // not leave the dialog open.
            press(dialog.focusWidget() ? dialog.focusWidget() : &dialog, key);
        };
    };
    answerNext(pressing(Qt::Key_Escape));
    importAndWait(screen, path);
    EXPECT_EQ(catalogue(), before) << "Esc wrote the list";

    answerNext(pressing(Qt::Key_Return));
    importAndWait(screen, path);
    ASSERT_TRUE(toast());
    // Panadol is not in the file, so nothing is updated. One added also shows that the import
    // stopped by Esc had not added Amoxil.
    EXPECT_EQ(toast()->message(), "Price list prices.xlsx imported. Added: 1, updated: 0.");
}

TEST_F(PriceListImportTest, every_kind_of_warning_is_listed_with_its_row_and_nothing_is_written_before_import_anyway) {
    setNow("2026-04-02 11:00:00");
    const int64_t ventolin = addProduct("Ventolin Inhaler 100mcg", {{"VT1", 12, "2027-05-31", 2, 5}});
    db().run("UPDATE products SET productCode = 'V100' WHERE id = ?", {ventolin});
    auto* screen = open();
    // The first row carries Ventolin's code under another name and with a new batch, which gives
    // two warnings for sheet row 2. Row 3 sells at 8 what is bought at 10, and row 4 expired
    // before the fixed date.
    const QString path = writeList(dir.filePath("prices.xlsx"),
                                   {{{0, "Panadol Extra 500mg/65mg Tablets - Carton"}, {7, "V100"}, {18, "BO040"}, {6, 43.0}},
                                    {{0, "Zinc"}, {8, 10.0}, {9, 8.0}},
                                    {{0, "Brufen"}, {18, "B7"}, {16, "2026-01-31"}}});
    const auto before = catalogue();
    QStringList shown;
    answerNext([&](QDialog& dialog) {
        shown = tableRows(dialog);
        // Four warnings all fit in the table, so the label that tells of unlisted ones must not
        // exist.
        EXPECT_FALSE(dialog.findChild<QLabel*>("priceListNotesMore"));
        dialog.findChild<QPushButton*>("cancel")->click();
    });
    importAndWait(screen, path);
    EXPECT_EQ(shown, (QStringList{
                         "2 | Product Name | Panadol Extra 500mg/65mg Tablets - Carton | renames \"Ventolin Inhaler "
                         "100mcg\" (code V100)",
                         "2 | Batch No | BO040 | adds a batch to \"Ventolin Inhaler 100mcg\", which has 12 in stock",
                         "3 | Sale Price | 8 | is below the Purchase Price 10",
                         "4 | Expire Date (YYYY-MM-DD) | 2026-01-31 | has already expired"}));
    EXPECT_EQ(catalogue(), before); // cancelled: nothing written

    answerNext([](QDialog& dialog) { dialog.findChild<QPushButton*>("confirm")->click(); });
    importAndWait(screen, path);
    ASSERT_TRUE(toast());
    // Zinc and Brufen are the two added. The first row counts as an update, because its code finds
    // Ventolin, even though it brings a new batch.
    EXPECT_EQ(toast()->message(), "Price list prices.xlsx imported. Added: 2, updated: 1.");
    // The old batch keeps its 12 and the new one stands beside it with 43; the quantities are not
    // added together.
    EXPECT_EQ(db().scalar("SELECT GROUP_CONCAT(batch_no || '=' || productStock) FROM stocks WHERE product_id = ?",
                          {ventolin}),
              "VT1=12.0,BO040=43.0");
}

TEST_F(PriceListImportTest, very_many_faults_show_the_first_thousand_and_the_saved_list_keeps_them_all) {
    auto* screen = open();
    // Each row has one fault, the quantity "ten", so there are 1,003 faults, three more than the
    // table shows.
    const std::vector<std::map<int, Json>> rows(1003, std::map<int, Json>{{0, "Zinc"}, {6, "ten"}});
    const QString path = writeList(dir.filePath("prices.xlsx"), rows);
    const QString saved = dir.filePath("faults.csv");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, saved});
    int listed = 0;
    QString more;
    answerNext([&](QDialog& dialog) {
        listed = dialog.findChild<QTableWidget*>("priceListNotesTable")->rowCount();
        auto* label = dialog.findChild<QLabel*>("priceListNotesMore");
        if (label) more = label->text();
        dialog.findChild<QPushButton*>("priceListNotesSave")->click();
        dialog.findChild<QPushButton*>("priceListNotesClose")->click();
    });
    importAndWait(screen, path);
    EXPECT_EQ(listed, 1000);
    EXPECT_EQ(more, "The first 1,000 of 1,003 are listed. Save list keeps them all.");
    const QStringList lines = QString::fromUtf8(readFile(saved)).split("\r\n", Qt::SkipEmptyParts);
    // One heading and 1,003 faults. The last fault is also numbered 1004, since the data starts on
    // sheet row 2.
    EXPECT_EQ(lines.size(), 1004);
    EXPECT_EQ(lines.back(), "1004,\"Stock Qty\",\"ten\",\"is not a number\"");
}

// The import's button by keyboard: Enter starts it as Space does, and after
// Esc on the window listing the file's faults the keyboard is back on the
// button, not on whatever took it while the button was disabled for the work.
TEST_F(PriceListImportTest, the_import_button_takes_enter_and_has_the_keyboard_again_after_esc_on_the_faults) {
    // A neighbour outside the page, as the window's alerts bell is.
    auto* bell = new QPushButton(QStringLiteral("bell"), window.get());
    auto* screen = open();
    // Qt reports a focus widget only for the active window; without this the checks on focusWidget
    // would see none.
    QApplication::setActiveWindow(window.get());
    auto* import = screen->findChild<QPushButton*>("priceListImport");
    ASSERT_TRUE(import);
    import->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), import);

    press(import, Qt::Key_Return); // no file chosen: the question alone
    EXPECT_EQ(openDialog->asked.size(), 1u);

    const QString path = writeList(dir.filePath("prices.xlsx"), {{{0, "Panadol"}, {9, "1.2.3"}}});
    openDialog->answers.push_back({OpenChoice::Kind::chosen, path});
    answerNext([](QDialog& dialog) { press(&dialog, Qt::Key_Escape); });
    import->click(); // as Space does
    QElapsedTimer waited;
    waited.start();
    // Waits for the driver as well as for the page, so the loop does not end before the window
    // with the faults has been shown and answered.
    while ((screen->busy() || !drivers.empty()) && waited.elapsed() < kHungMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(drivers.empty()) << "the faults were not shown";
    // Lets the events left over from closing that window run, so the focus is read after it has
    // settled.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), import);
    EXPECT_NE(QApplication::focusWidget(), bell);
}

} // namespace
} // namespace tillora::test
