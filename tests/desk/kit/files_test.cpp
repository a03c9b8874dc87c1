/*
 * Runs the desk's link, file, export, clipboard and toast helpers against a fake save dialog, fake
 * prompts and a recorded launcher, so a test can queue answers beforehand and read afterwards what
 * was asked, written or started. An export first checks the right to export, then writes a
 * workbook into the temporary folder, asks where to save it, copies it there, removes the
 * temporary file and reports through a toast. Tests that expect an export to reach the save dialog
 * sign in first and queue the dialog's answer before the call. The saved workbooks are read back
 * cell by cell, so the checks rest on the file itself and not on the writer's own view of it.
 */
#include "desk/kit/files.h"
#include "desk/kit/prompts.h"
#include "desk/session/manager_pin.h"
#include "kit_fixture.h"
#include "platform/app_folders.h"
#include "store/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tillora::test {

namespace {

// A failure to open is recorded with EXPECT because GoogleTest's ASSERT macros need a function
// that returns void. The helper therefore carries on after a failure, and callers check the row
// count before they index into the result.
std::vector<XlsxRow> readBack(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    XlsxReader reader(file.readAll());
    EXPECT_EQ(reader.sheetNames(), QStringList{"Sheet1"});
    return reader.rows(0);
}

// Exports are built here before they are copied to the chosen place, so the tests look in this
// folder to prove that nothing stays behind.
QString tempDir() { return AppFolders::temporary(); }

// Links open only as web or text-message addresses, handed to the opener as
// they are; a path or another scheme never starts anything.
TEST_F(KitTest, only_https_sms_and_loopback_display_links_are_opened) {
    EXPECT_TRUE(Files::openLink("https://wa.me/254712000001?text=Habari"));
    EXPECT_TRUE(Files::openLink("sms:0712000001?body=Habari"));
    EXPECT_TRUE(Files::openLink("http://127.0.0.1:8765"));
    // Plain http passes just for the loopback host written exactly, with a port and with nothing
    // before it. A longer host name that merely begins with the loopback address, a user name in
    // front of it, a missing port and an address on the local network are each turned down.
    for (const char* link : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "http://example.com", "",
                             "http://127.0.0.1.evil.example:8765", "http://user@127.0.0.1:8765", "http://127.0.0.1",
                             "http://192.168.1.5:8765"})
        EXPECT_FALSE(Files::openLink(QString::fromUtf8(link))) << link;
    // Three launches after all the calls means the refused links started nothing. It is an ASSERT
    // because the next lines index into the list.
    ASSERT_EQ(launched.size(), 3u);
    EXPECT_EQ(launched[0].arguments, QStringList{"https://wa.me/254712000001?text=Habari"});
    EXPECT_EQ(launched[1].arguments, QStringList{"sms:0712000001?body=Habari"});
}

} // namespace

// Each run of characters other than plain ASCII letters and digits becomes one underscore. In
// "Medicines - All" the space, dash and space give a single "_", and in "Sales (March)" the
// closing bracket leaves one at the end. Accented letters count as such characters too, so the
// last word of the Swahili title shrinks to "t" between two underscores.
TEST(ExportNames, titles_become_file_names) {
    struct Case {
        const char* title;
        const char* file;
    };
    const Case cases[] = {
        {"Medicines - All", "Medicines_All.xlsx"}, {"Sales (March)", "Sales_March_.xlsx"},
        {"Stock Runway", "Stock_Runway.xlsx"},     {"Z-report 2026/03/10", "Z_report_2026_03_10.xlsx"},
        {"Dawa za wagonjwa \u2013 \u00E9t\u00E9", "Dawa_za_wagonjwa_t_.xlsx"}, {"", "Export.xlsx"},
        {"../../etc", "_etc.xlsx"},
    };
    // The titles hold characters beyond ASCII, so they are decoded as UTF-8 before the call.
    for (const Case& c : cases) EXPECT_EQ(exportFileName(QString::fromUtf8(c.title)), c.file) << c.title;
}

TEST_F(KitTest, save_file_adds_the_extension_and_confirms_with_a_toast) {
    signIn();
    // The pass is what deskSaveFile takes as proof that the right was checked. It comes as an
    // optional, so it must be tested before it is dereferenced below.
    const auto pass = deskMayExport();
    ASSERT_TRUE(pass);
    const QString made = QDir(tempDir()).filePath("Sales_March_.xlsx");
    writeFile(made, "workbook");
    const QString folder = QDir(root()).filePath("chosen");
    QDir().mkpath(folder);
    // This older file makes the second case a real replacement: its content must turn from "older"
    // into "workbook".
    writeFile(QDir(folder).filePath("REPORT.XLSX"), "older");
    struct Case {
        const char* typed;
        const char* saved;
    };
    // The extension is added unless the typed name already ends in it, whatever the case of the
    // letters. "REPORT.XLSX" therefore stays as typed, while "report.xlsx.bak" ends in another
    // extension and becomes "report.xlsx.bak.xlsx".
    for (const Case& c : {Case{"report", "report.xlsx"}, Case{"REPORT.XLSX", "REPORT.XLSX"},
                          Case{"report.xlsx.bak", "report.xlsx.bak.xlsx"}}) {
        SCOPED_TRACE(c.typed);
        // One answer is queued for each save, since the fake dialog replies from this list instead
        // of showing a window.
        saveDialog->answers.push_back({SaveChoice::Kind::chosen, QDir(folder).filePath(c.typed)});
        const auto saved = deskSaveFile(*pass, made);
        ASSERT_TRUE(saved);
        EXPECT_EQ(QFileInfo(*saved).fileName(), c.saved);
        EXPECT_EQ(readFile(*saved), "workbook") << "copied, replacing a file that was there";
        ASSERT_TRUE(toast());
        EXPECT_EQ(toast()->message(), QString("Saved ") + c.saved);
        EXPECT_FALSE(toast()->isError());
    }
    // The dialog is told the extension without its dot, and it proposes the made file's own name.
    ASSERT_EQ(saveDialog->asked.size(), 3u);
    EXPECT_EQ(saveDialog->asked[0].caption, "Save Sales_March_.xlsx");
    EXPECT_EQ(saveDialog->asked[0].extension, "xlsx");
    EXPECT_EQ(QFileInfo(saveDialog->asked[0].proposed).fileName(), "Sales_March_.xlsx");
    EXPECT_TRUE(QFileInfo::exists(made)) << "the made file stays where it was";

    // "Show in folder" shows the saved file.
    EXPECT_EQ(toast()->actionLabel(), "Show in folder");
    toast()->press();
    ASSERT_EQ(launched.size(), 1u);
    // The third save was the last one, so the toast on show belongs to "report.xlsx.bak.xlsx". The
    // expected command comes from the same function the program uses, which keeps this check
    // independent of the platform.
    const LaunchCommand expected = Files::revealCommand(QDir(folder).filePath("report.xlsx.bak.xlsx"));
    EXPECT_EQ(launched[0].program, expected.program);
    EXPECT_EQ(launched[0].arguments, expected.arguments);
    // Using the action also closes the toast.
    EXPECT_FALSE(toast());
}

TEST_F(KitTest, save_file_cancelled_is_silent_and_without_a_dialog_goes_to_documents) {
    signIn();
    const auto pass = deskMayExport();
    ASSERT_TRUE(pass);
    const QString made = QDir(tempDir()).filePath("label.pdf");
    writeFile(made, "pdf");
    // No answer is queued here, and the fake dialog then counts as cancelled: no path comes back
    // and no toast appears, though the question itself is still recorded.
    EXPECT_FALSE(deskSaveFile(*pass, made));
    EXPECT_FALSE(toast());
    EXPECT_EQ(saveDialog->asked.back().extension, "pdf");

    const QString folder = QDir(AppFolders::documents()).filePath("Tillora");
    // When no dialog can be shown, the file goes to a folder under Documents without a question. A
    // taken name gets a number starting at 2, so three saves of the same file give "label.pdf",
    // "label (2).pdf" and "label (3).pdf".
    for (const char* expected : {"label.pdf", "label (2).pdf", "label (3).pdf"}) {
        saveDialog->answers.push_back({SaveChoice::Kind::unavailable, {}});
        const auto saved = deskSaveFile(*pass, made);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, QDir(folder).filePath(expected)) << "an earlier copy is never overwritten";
        EXPECT_EQ(toast()->message(), QString("Saved ") + expected);
    }
    // Three files for four calls: the cancelled one left nothing here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);

    // A made file without an extension gives the dialog an empty one, and the typed name is then
    // kept as it is.
    writeFile(QDir(tempDir()).filePath("notes"), "x");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, QDir(root()).filePath("notes-copy")});
    const auto plain = deskSaveFile(*pass, QDir(tempDir()).filePath("notes"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(QFileInfo(*plain).fileName(), "notes-copy") << "no extension: nothing added";
    EXPECT_EQ(saveDialog->asked.back().extension, "");
}

// deskSaveFile lets the error out instead of showing it, unlike the export functions, which turn a
// failure into a red toast. A caller that uses it directly has to handle UserError. The missing
// source must not leave an empty target behind either.
TEST_F(KitTest, save_file_failures_raise_to_the_caller) {
    signIn();
    const auto pass = deskMayExport();
    ASSERT_TRUE(pass);
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, QDir(root()).filePath("out.xlsx")});
    EXPECT_THROW(deskSaveFile(*pass, QDir(tempDir()).filePath("missing.xlsx")), UserError);
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath("out.xlsx")));
}

TEST_F(KitTest, grid_export_writes_title_header_and_typed_cells) {
    signIn();
    // A column hidden in the grid is still exported, in its place among the others.
    DeskCol supplier = DeskCol::text("Supplier", "supplier");
    supplier.visible = false;
    DeskCol plain; // neither export nor sort value: an empty cell
    plain.label = "Actions";
    const std::vector<DeskCol> columns = {DeskCol::text("Name", "name"), DeskCol::num("Price", "price"),
                                          DeskCol::date("Expiry", "expiry"), supplier, DeskCol::text("Code", "code"),
                                          plain};
    // The rows mix value types on purpose: a price as a number, as text and as null, a code as a
    // number and as text, and keys that are absent altogether.
    const std::vector<Json> rows = {
        Json{{"name", "Panadol"}, {"price", 1234.5}, {"expiry", "2026-03-05 14:30:00"}, {"supplier", "Dawa Ltd"},
             {"code", 6001}},
        Json{{"name", "amoxil"}, {"price", "12"}, {"code", "A-1"}},
        Json{{"price", Json()}},
    };
    const QString target = QDir(root()).filePath("saved/medicines.xlsx");
    QDir().mkpath(QFileInfo(target).absolutePath());
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, target});
    const auto saved = exportGrid("Medicines - All", columns, rows);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, target);
    EXPECT_EQ(saveDialog->asked[0].caption, "Save Medicines_All.xlsx");
    EXPECT_FALSE(QFileInfo::exists(QDir(tempDir()).filePath("Medicines_All.xlsx"))) << "the temporary file is gone";

    // Five rows are the title, the header and the three data rows, so the data starts at index 2.
    const auto back = readBack(target);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0][0].kind, XlsxCell::Kind::Text);
    EXPECT_EQ(back[0][0].text, "Medicines - All");
    QStringList header;
    for (const XlsxCell& c : back[1]) header << c.text;
    EXPECT_EQ(header, (QStringList{"Name", "Price", "Expiry", "Supplier", "Code", "Actions"}))
        << "the export-only column is in the header row";

    const XlsxRow& first = back[2];
    EXPECT_EQ(first[0].text, "Panadol");
    EXPECT_EQ(first[1].kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(first[1].number, 1234.5);
    EXPECT_EQ(first[2].kind, XlsxCell::Kind::Text);
    EXPECT_EQ(first[2].text, "05 Mar 2026") << "the day as the grid shows it";
    EXPECT_EQ(first[3].text, "Dawa Ltd");
    EXPECT_EQ(first[4].kind, XlsxCell::Kind::Number) << "a text column holding a number exports a number";
    // The reader may leave out empty cells at the end of a row, so a row shorter than the six
    // columns is as good as an explicit empty cell.
    EXPECT_TRUE(first.size() < 6 || first[5].kind == XlsxCell::Kind::Empty);

    const XlsxRow& second = back[3];
    EXPECT_EQ(second[0].text, "amoxil") << "the rows in the order given, raw text";
    EXPECT_EQ(second[1].kind, XlsxCell::Kind::Number);
    // The price was the text "12", and the number column turns it into a number cell, so a
    // spreadsheet can add it up.
    EXPECT_DOUBLE_EQ(second[1].number, 12);
    // This row has no expiry, and the date column leaves the cell empty where a number column
    // would write 0.
    EXPECT_EQ(second[2].kind, XlsxCell::Kind::Empty);
    EXPECT_EQ(second[4].text, "A-1");

    const XlsxRow& third = back[4];
    EXPECT_EQ(third[0].kind, XlsxCell::Kind::Empty) << "a missing text is an empty cell";
    EXPECT_EQ(third[1].kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(third[1].number, 0) << "a missing number exports 0";
}

// The three ways to export are run through one list, so each has to refuse with the same message.
// A new export function belongs in this list.
TEST_F(KitTest, every_export_needs_the_export_right) {
    signIn("staff"); // the staff defaults do not include "export"
    const QString refusal = "Your account is not allowed to export. Ask the owner.";
    const std::function<std::optional<QString>()> exports[] = {
        [] { return exportGrid("Medicines", {DeskCol::text("Name", "name")}, {Json{{"name", "a"}}}); },
        [] { return deskExportExcel("Medicines", {"Name"}, {{Json("a")}}); },
        [] { return tlShareExcel("Margin Check", {"Name"}, {{Json("a")}}); },
    };
    for (const auto& run : exports) {
        // The previous refusal is cleared first, otherwise its toast would satisfy the check for
        // the next function.
        if (toast()) toast()->dismiss();
        EXPECT_FALSE(run());
        ASSERT_TRUE(toast());
        EXPECT_EQ(toast()->message(), refusal);
        EXPECT_TRUE(toast()->isError());
    }
    // The right is checked before any work starts, so a refusal leaves neither a question nor a
    // temporary file.
    EXPECT_TRUE(saveDialog->asked.empty()) << "no dialog";
    EXPECT_TRUE(QDir(tempDir()).entryList(QDir::Files).isEmpty()) << "nothing written";
}

// Without the right a manager's PIN lets one export go: the question names
// the file, the approval is in the activity log, and the next export asks
// again.
TEST_F(KitTest, a_managers_pin_lets_one_export_go) {
    const int64_t biz = signIn();
    // The PIN is set while the first user is still signed in, because it is stored for the
    // session's user. After the next line the session belongs to the staff member, and the PIN
    // would land on the wrong account.
    ManagerPin::setPin(db(), state().session()->userId, "4321");
    signInAndStart(user(biz, "Wanjiru", "staff"));
    // The rights are loaded again for the new session, so the export is judged by the staff
    // member's rights.
    DeskPerms::instance().load();
    // The order of the cases matters: the run without a PIN comes after the approved one, which
    // proves that the approval was spent on a single export.
    struct Case {
        const char* what;
        std::vector<QString> pins;
        bool saved;
    } cases[] = {{"a wrong PIN", {"1111"}, false}, {"the manager's PIN", {"4321"}, true}, {"no PIN", {}, false}};
    size_t saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->answers.push_back(c.pins);
        const QString target = QDir(root()).filePath("stock.xlsx");
        // A save answer is queued just for the run that should reach the dialog. One left unused
        // would stay in the list and could answer a later question.
        if (c.saved) saveDialog->answers.push_back({SaveChoice::Kind::chosen, target});
        EXPECT_EQ(deskExportExcel("Stock", {"Name"}, {{Json("a")}}).has_value(), c.saved);
        if (c.saved) ++saves;
        // The running count stays at 0, then 1, then 1, so the refused runs never got as far as
        // the save dialog.
        EXPECT_EQ(saveDialog->asked.size(), saves) << "the save dialog only after an approval";
        EXPECT_EQ(dialogs->asked.back().text, "Export lists to Excel is not allowed for your account. Stock.xlsx");
    }
    EXPECT_EQ(dialogs->asked.size(), 3u);
    EXPECT_TRUE(QFileInfo::exists(QDir(root()).filePath("stock.xlsx")));
    // Exactly one log row for three attempts: the wrong PIN and the missing PIN do not count as
    // approvals. The row names the right, the file, the person who asked and the person who
    // approved.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM audit_log WHERE action = 'Manager approved' AND detail = ?",
                         {"Export lists to Excel (Stock.xlsx) for Wanjiru, approved by Otieno"}),
              1);
}

TEST_F(KitTest, staff_with_the_export_right_may_export) {
    // The same role as in the refusal test, but this account's own settings grant the export
    // action, so the dialog opens without a manager.
    signIn("staff", Json{{"desk", {{"actions", {"export"}}}}});
    saveDialog->answers.push_back({SaveChoice::Kind::cancelled, {}});
    EXPECT_FALSE(deskExportExcel("Stock", {"Name"}, {{Json("a")}}));
    EXPECT_EQ(saveDialog->asked.size(), 1u);
    EXPECT_FALSE(toast()) << "cancelling is silent";
    EXPECT_TRUE(QDir(tempDir()).entryList(QDir::Files).isEmpty()) << "the temporary file is gone after a cancel too";
}

// tlShareExcel puts the headers in the first row, where deskExportExcel puts the title, so here
// the data starts at index 1. The title still gives the proposed file name.
TEST_F(KitTest, share_excel_writes_the_headers_first_without_a_title_row) {
    signIn();
    const QString target = QDir(root()).filePath("Margin_Check.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, target});
    const auto saved = tlShareExcel("Margin Check", {"Medicine", "Margin %", "Note"},
                                    {{Json("Panadol"), Json(12.5), Json()}, {Json("Zinc"), Json(-3), Json(true)}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(QFileInfo(saveDialog->asked[0].proposed).fileName(), "Margin_Check.xlsx");
    const auto back = readBack(target);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0][0].text, "Medicine");
    EXPECT_EQ(back[0][1].kind, XlsxCell::Kind::Text);
    EXPECT_EQ(back[1][1].kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(back[1][1].number, 12.5);
    // A null value is an empty cell, which the reader may drop at the end of the row.
    EXPECT_TRUE(back[1].size() < 3 || back[1][2].kind == XlsxCell::Kind::Empty);
    EXPECT_DOUBLE_EQ(back[2][1].number, -3);
    // A boolean has no cell type of its own here and is written as the text "true".
    EXPECT_EQ(back[2][2].kind, XlsxCell::Kind::Text);
    EXPECT_EQ(back[2][2].text, "true");
}

TEST_F(KitTest, a_failed_export_is_shown_in_red_and_nothing_is_left_behind) {
    signIn();
    // The temporary folder cannot be made: a file stands where it should be.
    writeFile(tempDir(), "in the way");
    // The failure comes before the save dialog: the workbook cannot be written, so there is
    // nothing to ask about. The export returns no path and does not throw.
    EXPECT_FALSE(deskExportExcel("Stock", {"Name"}, {{Json("a")}}));
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_TRUE(saveDialog->asked.empty());

    // A cell longer than a spreadsheet holds is cut, not refused.
    QFile::remove(tempDir());
    // The blocking file has to go first, so that the export can make the folder under that name.
    const QString target = QDir(root()).filePath("long.xlsx");
    saveDialog->answers.push_back({SaveChoice::Kind::chosen, target});
    ASSERT_TRUE(deskExportExcel("Long", {"Text"}, {{Json(std::string(40000, 'x'))}}));
    // Of the 40000 characters 32767 remain, the most a spreadsheet cell can hold. Index 2 is the
    // first data row, after the title and the header.
    EXPECT_EQ(readBack(target)[2][0].text.size(), 32767);
}

// The text reaches the clipboard unchanged, and the toast is the sole sign to the user that
// something happened.
TEST_F(KitTest, copy_text_fills_the_clipboard_and_says_so) {
    deskCopyText("Receipt S-00012: KSh 1,200.00");
    EXPECT_EQ(QApplication::clipboard()->text(), "Receipt S-00012: KSh 1,200.00");
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Copied. Paste it into WhatsApp, email or a document.");
}

TEST_F(KitTest, toasts_replace_each_other_and_close_unless_they_carry_an_action) {
    deskToast("First");
    // The pointer is read again after the second toast has replaced this one, so a replaced toast
    // is hidden at once but its object must still exist at that point.
    DeskToast* first = toast();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->closeTimer());
    EXPECT_TRUE(first->closeTimer()->isActive());
    EXPECT_TRUE(first->closeTimer()->isSingleShot());
    // Four seconds, in milliseconds. The timer is single-shot, so it closes the toast once and
    // does not fire again.
    EXPECT_EQ(first->closeTimer()->interval(), 4000);
    EXPECT_EQ(first->width(), 520);

    int runs = 0;
    deskToast("Second", DeskToastAction{"Undo", [&] { ++runs; }}, true);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message(), "Second") << "only the newest shows";
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(toast()->isError());
    EXPECT_EQ(toast()->closeTimer(), nullptr) << "an action keeps the toast until it is used or replaced";
    toast()->press();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(toast());

    auto* label = [] {
        deskToast("<b>bold</b>");
        return DeskToast::current(deskToastHost())->findChild<QLabel*>("toastMessage");
    }();
    // Messages can contain names typed by users, so the label shows markup as plain characters and
    // "<b>" appears as written.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    tlToast(window.get(), "Saved");
    EXPECT_EQ(toast()->tone(), DeskToast::Tone::neutral) << "one toast, whichever screen shows it";
    tlToast(nullptr, "nowhere"); // no view: nothing, and no crash
    // Without a host deskToast does nothing, and the toast already on the window stays as it was.
    setDeskToastHost(nullptr);
    deskToast("nobody sees this");
    EXPECT_EQ(toast()->message(), "Saved");
}

// A toast never covers a button or a field: it shows just above the
// controls at the bottom of the window, and at the bottom where none is.
TEST_F(KitTest, toasts_stay_clear_of_buttons_and_fields) {
    window->resize(1180, 720);
    auto* addPack = new QPushButton("Add pack", window.get());
    addPack->setGeometry(500, 660, 140, 36);
    auto* field = new QLineEdit(window.get());
    field->setGeometry(420, 600, 300, 34);
    auto* aside = new QPushButton("Export", window.get());
    aside->setGeometry(20, 660, 100, 36);
    // The window is shown and its events are run before the toast, so the controls are visible and
    // have their final geometry when the toast looks for a place.
    window->show();
    QApplication::processEvents();

    deskToast("That pack size is already on this medicine.", true);
    ASSERT_TRUE(toast());
    const QRect placed = toast()->geometry();
    for (QWidget* control : std::initializer_list<QWidget*>{addPack, field, aside})
        EXPECT_FALSE(placed.intersects(control->geometry())) << control->metaObject()->className();
    // The field starts at y 600, so the toast's last row is 592. QRect::bottom() is the last row
    // inside the rectangle, not the one after it.
    EXPECT_EQ(placed.bottom(), field->geometry().top() - 8) << "right above the field, not further up";

    // Nothing clickable below: at the bottom as always.
    addPack->hide();
    field->hide();
    deskToast("Saved");
    // In a window 720 high the last row is 695, which leaves 24 rows free below. The Export button
    // still stands at that height, but far enough to the left that it does not push the toast up.
    EXPECT_EQ(toast()->geometry().bottom(), window->height() - 25);
    // The window shrinks: the toast keeps clear of the controls still shown.
    addPack->show();
    window->resize(1180, 700);
    addPack->move(500, 640);
    // The second resize comes after the button has moved, so the toast is placed once more with
    // the button where it finally stands.
    window->resize(1180, 701);
    QApplication::processEvents();
    EXPECT_FALSE(toast()->geometry().intersects(addPack->geometry()));
}

// A column of controls from the top of the window to its bottom (the till's
// payment side) leaves no room above them: the toast goes to a side that has
// room, never over a button.
TEST_F(KitTest, a_toast_goes_to_a_side_when_the_middle_is_controls_to_the_top) {
    window->resize(1180, 720);
    std::vector<QPushButton*> column;
    // Sixteen buttons from y 8 to y 668, each 40 high with gaps of 4 between them, far too narrow
    // for a toast. They span x 640 to 1159, which leaves 20 pixels on the right, so the room is on
    // the left, above the cart field.
    for (int y = 8; y < 700; y += 44) {
        column.push_back(new QPushButton("Pay", window.get()));
        column.back()->setGeometry(640, y, 520, 40);
    }
    auto* cart = new QLineEdit(window.get());
    cart->setGeometry(16, 640, 300, 34);
    window->show();
    QApplication::processEvents();

    deskToast("Give the customer KSh 50.00 back.");
    ASSERT_TRUE(toast());
    const QRect placed = toast()->geometry();
    for (QWidget* control : column) EXPECT_FALSE(placed.intersects(control->geometry()));
    EXPECT_FALSE(placed.intersects(cart->geometry()));
    // Sliding partly out of the window would also avoid the buttons, so the toast has to lie
    // wholly inside it.
    EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(placed));
}

TEST_F(KitTest, reveal_and_open_start_the_platforms_programs) {
    // The file is never created: the launcher just records the commands, and building them does
    // not need the file to exist.
    const QString file = QDir(root()).filePath("docs/report.xlsx");
    deskReveal(file);
    deskOpenFile(file);
    ASSERT_EQ(launched.size(), 2u);
#ifdef Q_OS_WIN
    EXPECT_EQ(launched[0].program, "explorer.exe");
    EXPECT_EQ(launched[0].arguments, (QStringList{"/select,", QDir::toNativeSeparators(file)}));
#else
    EXPECT_EQ(launched[0].program, "xdg-open");
    // xdg-open has no way to select a file, so revealing one opens the folder that holds it.
    EXPECT_EQ(launched[0].arguments, QStringList{QDir(root()).filePath("docs")});
    EXPECT_EQ(launched[1].arguments, QStringList{file});
#endif
}

} // namespace tillora::test
