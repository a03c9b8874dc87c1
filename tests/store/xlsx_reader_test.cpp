/*
 * Checks XlsxReader against workbooks written by libxlsxwriter, one stored fixture, and packages
 * assembled by hand from raw XML. For the hand-made ones, row markup passes through sheetXml into
 * the parts list of workbook, zipOf packs that list, and the resulting bytes go straight to the
 * reader. Tests of good input compare cell kinds and texts, often through texts(); tests of bad
 * input go through expectXlsxError, which compares the whole message shown to the user. Temporary
 * files serve only because the two writing libraries are given a path, and the reader itself is
 * always handed bytes. The tests share no mutable state and can run in any order.
 */
#include "store/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tillora {
namespace {

using Kind = XlsxCell::Kind;

// TILLORA_STORE_FIXTURES has to be a macro holding a string literal, because it is joined to the
// slash at compile time inside QStringLiteral.
QString fixture(const QString& name) {
    return QStringLiteral(TILLORA_STORE_FIXTURES "/") + name;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so
// cannot stand in a function that returns one. If the file does not open, the failure is recorded
// with its path and the test goes on with the bytes of an unopened file, that is, none.
QByteArray readExistingFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A zip of the given parts, as a workbook package is one.
QByteArray zipOf(const std::vector<std::pair<std::string, QByteArray>>& parts) {
    // The directory and the zip in it are deleted when the function returns, so the bytes must be
    // read back before that.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("w.zip")).toStdString();
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The last argument, 0, leaves the buffer with the caller, and libzip does not copy it.
        // The data is read only at zip_close, so the byte arrays in parts must stay alive and
        // unchanged until then.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
        EXPECT_GE(i, 0);
        // Deflate is what makes the repetitive parts of the limit tests tiny on disk. Level 1 is
        // the fastest, which matters for parts of many megabytes.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
    }
    // libzip writes the archive only on closing, so reading the file any earlier would find
    // nothing of it.
    EXPECT_EQ(zip_close(z), 0);
    return readExistingFile(QString::fromStdString(path));
}

// A plain char pointer cannot be added to a string literal, which is why the places that use it
// first wrap the literal before it in a QByteArray.
const char* kRelsNs = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The rows are put in as they are, without escaping or checking, so a caller can also pass
// comments, blanks or broken markup. Namespace and header are fixed; a test that needs another
// prolog, such as one with a DOCTYPE, has to replace the whole sheet part.
QByteArray sheetXml(const QByteArray& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// A hand-made workbook of one sheet (more parts may be added or replaced).
QByteArray workbook(const QByteArray& rows, const QByteArray& shared = {}, const QByteArray& styles = {},
                    std::vector<std::pair<std::string, QByteArray>> extra = {}) {
    // The parts form a chain: the package relationships lead to xl/workbook.xml, its sheet names
    // rId1, and the workbook relationships turn rId1 into worksheets/sheet1.xml. A test that
    // replaces one link must keep the ids and targets of the others in step. There is no content
    // types part, and the tests expect the reader to manage without it.
    std::vector<std::pair<std::string, QByteArray>> parts = {
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ") +
                                kRelsNs + "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml(rows)},
    };
    // An empty argument leaves the part out altogether instead of writing an empty list, so most
    // tests here also cover a workbook without shared texts. The same goes for the styles.
    if (!shared.isEmpty())
        parts.push_back({"xl/sharedStrings.xml",
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + shared + "</sst>"});
    if (!styles.isEmpty())
        parts.push_back({"xl/styles.xml",
                         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + styles +
                             "</styleSheet>"});
    // An extra part takes the place of a default one only if the names match exactly; otherwise it
    // is appended, after the sheet. Thus a test can swap in its own xl/workbook.xml, or add a
    // second sheet part next to sheet1.xml.
    for (auto& p : extra) {
        bool replaced = false;
        for (auto& q : parts)
            if (q.first == p.first) {
                // Overwriting the bytes in place keeps the part at its old position in the list
                // and leaves one entry for each name.
                q.second = p.second;
                replaced = true;
            }
        if (!replaced) parts.push_back(std::move(p));
    }
    return zipOf(parts);
}

// The cell texts of every row, "" for empty cells, for short comparisons.
std::vector<std::vector<std::string>> texts(XlsxReader& reader, int sheet = 0) {
    // Rows keep the length the reader gives them, with no padding to a common width, so a
    // comparison also checks where each row ends. The sheet is read afresh on each call, so
    // calling this after rows() on the same reader also shows that a reader can be used more than
    // once.
    std::vector<std::vector<std::string>> out;
    for (const XlsxRow& row : reader.rows(sheet)) {
        std::vector<std::string> r;
        for (const XlsxCell& c : row) r.push_back(c.text.toStdString());
        out.push_back(r);
    }
    return out;
}

// Passes only if the call throws XlsxError with exactly this message. Any other type of exception
// is not caught here and fails the test through gtest. The reader is usually built inside the
// call, so a refusal counts whether it comes from the constructor or from reading the rows.
template <typename F>
void expectXlsxError(F&& call, const QString& message) {
    try {
        call();
        // Reached only when nothing was thrown. It records a failure without ending the test, so
        // the remaining cases of a table still run.
        ADD_FAILURE() << "not refused; expected: " << message.toStdString();
    } catch (const XlsxError& e) {
        EXPECT_EQ(e.message(), message);
    }
}

// A workbook written by libxlsxwriter, by default keeping its texts in the
// shared list; with constant memory it writes them inline.
QByteArray libxlsxwriterBook(bool constantMemory) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("book.xlsx")).toStdString();
    lxw_workbook_options options = {};
    // In constant memory mode libxlsxwriter flushes a row once a later one is begun, so the writes
    // below must go down the sheet row by row. A cell added later for an earlier row would be lost
    // in that mode.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* stampFormat = workbook_add_format(wb);
    // The letters mm mean the month in the first half of this format and minutes in the second, so
    // the format is a date with a time, unlike the plain hh:mm further down.
    format_set_num_format(stampFormat, "dd/mm/yyyy hh:mm");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format* clock = workbook_add_format(wb);
    format_set_num_format(clock, "hh:mm");
    lxw_format* builtinDay = workbook_add_format(wb);
    // Sets the format by its built-in number, with no format code given, so the reader has to know
    // that 14 is a date.
    format_set_num_format_index(builtinDay, 14);

    lxw_worksheet* prices = workbook_add_worksheet(wb, "Prices");
    // Rows and columns count from 0 here, so row 1, column 1 is the cell B2 that the formula below
    // refers to.
    worksheet_write_string(prices, 0, 0, "Name", nullptr);
    worksheet_write_string(prices, 0, 1, "Qty", nullptr);
    worksheet_write_string(prices, 1, 0, "Dawa ya kikohozi – 100ml", nullptr);
    worksheet_write_number(prices, 1, 1, 12, nullptr);
    worksheet_write_number(prices, 1, 2, 1234.5, money);
    lxw_datetime expiry = {2026, 6, 30, 0, 0, 0};
    worksheet_write_datetime(prices, 1, 3, &expiry, day);
    // A tenth of a second before midnight gives a serial number of about 45672.999999. Rounding it
    // to whole seconds or days would turn 15 January into the 16th.
    lxw_datetime made = {2025, 1, 15, 23, 59, 59.9};
    worksheet_write_datetime(prices, 1, 4, &made, stampFormat);
    worksheet_write_number(prices, 1, 5, 0.5, clock);
    worksheet_write_boolean(prices, 1, 6, 1, nullptr);
    // libxlsxwriter does not calculate; 24 is the result stored beside the formula, chosen to
    // agree with B2 being 12.
    worksheet_write_formula_num(prices, 1, 7, "=B2*2", nullptr, 24);
    // The format is needed: libxlsxwriter ignores a blank cell that has none, and then no cell at
    // all would be written for column I.
    worksheet_write_blank(prices, 1, 8, money); // styled but empty
    // The first day of the 1900 date system, serial number 1. It lies before the 29 February 1900
    // that spreadsheets count although it never existed, so the conversion differs from that of
    // later dates.
    lxw_datetime old = {1900, 1, 1, 0, 0, 0};
    worksheet_write_datetime(prices, 1, 9, &old, builtinDay);
    // Row 3 left out; row 4 starts further right.
    worksheet_write_string(prices, 3, 2, "  padded  ", nullptr);
    // As a double this sum is 0.30000000000000004, while the test expects the cell to read as 0.3.
    worksheet_write_number(prices, 3, 3, 0.1 + 0.2, nullptr);

    lxw_worksheet* other = workbook_add_worksheet(wb, "Other");
    worksheet_write_string(other, 0, 0, "second sheet", nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of these
    // pointers may be used afterwards.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return readExistingFile(QString::fromStdString(path));
}

TEST(XlsxReader, reads_the_values_libxlsxwriter_writes_with_shared_or_inline_texts) {
    // Both ways of storing texts are held to one set of expectations, so how a text is stored must
    // make no difference to the caller.
    for (const bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline texts" : "shared texts");
        XlsxReader reader(libxlsxwriterBook(constantMemory));
        EXPECT_EQ(reader.sheetNames(), (QStringList{"Prices", "Other"}));
        const auto rows = reader.rows();
        // Four rows although only three were written: the row left out appears as an empty one, so
        // an index into rows is always the sheet's row number less one. ASSERT is used because the
        // lines below index into the result.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(texts(reader)[0], (std::vector<std::string>{"Name", "Qty"}));

        const XlsxRow& r = rows[1];
        ASSERT_EQ(r.size(), 10u);
        const std::vector<std::pair<Kind, std::string>> want = {
            {Kind::Text, "Dawa ya kikohozi – 100ml"},
            {Kind::Number, "12"},
            {Kind::Number, "1234.5"},       // a money format is no date
            {Kind::Date, "2026-06-30"},
            {Kind::Date, "2025-01-15"},     // the time is dropped, never rounded into the next day
            {Kind::Number, "0.5"},          // a time-only format is no date
            {Kind::Boolean, "TRUE"},
            {Kind::Number, "24"},           // a formula gives its stored result
            {Kind::Empty, ""},              // styled but empty
            {Kind::Date, "1900-01-01"},     // built-in date format
        };
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(r[i].kind, want[i].first) << "column " << i;
            EXPECT_EQ(r[i].text.toStdString(), want[i].second) << "column " << i;
        }
        EXPECT_DOUBLE_EQ(r[2].number, 1234.5);

        EXPECT_TRUE(rows[2].empty());
        // Only C4 and D4 were written. The two cells before them are filled in as empty, so the
        // index of a cell is its column number counted from 0.
        ASSERT_EQ(rows[3].size(), 4u);
        EXPECT_EQ(rows[3][2].text, "  padded  "); // the reader keeps texts as stored
        EXPECT_EQ(rows[3][3].text, "0.3");        // the digits a spreadsheet shows
        EXPECT_EQ(texts(reader, 1), (std::vector<std::vector<std::string>>{{"second sheet"}}));
    }
}

TEST(XlsxReader, reads_a_workbook_saved_by_another_spreadsheet_program) {
    XlsxReader reader(readExistingFile(fixture("price_list_openpyxl.xlsx")));
    EXPECT_EQ(reader.sheetNames(), (QStringList{"Price list", "Notes"}));
    const auto rows = texts(reader);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].size(), 19u);
    EXPECT_EQ(rows[0][16], "Expire Date (YYYY-MM-DD)");
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Paracetamol 500mg", "Analgesics", "Tablet", "Tablet", "Dawa Ltd",
                                                 "Box of 100", "120", "PCM500", "2.5", "5", "4.5", "4", "VAT 16%", "16",
                                                 "Exclusive", "50", "2026-06-30", "2025-01-15", "B-101"}));
    EXPECT_EQ(rows[2][0], "  Amoxil 250mg Syrup ");
    EXPECT_EQ(rows[2][16], "2027-01-31");
    EXPECT_EQ(rows[2][18], "2024");
    // Column P would be the sixteenth cell, but the row ends at its fourteenth. Empty cells after
    // the last one with a value are dropped, whereas those between values stay as Kind::Empty.
    EXPECT_EQ(rows[4].size(), 14u); // an inline text cell without text (column P) is empty

    const auto notes = reader.rows(1);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0][1].kind, Kind::Boolean);
    EXPECT_EQ(notes[0][2].kind, Kind::Number); // "hh:mm" shows a time, not a day
    EXPECT_EQ(notes[0].size(), 3u);           // a formula without a stored result is empty
    EXPECT_EQ(notes[2][1].text, "1234567.891");
}

TEST(XlsxReader, reads_every_form_of_cell_the_format_allows) {
    // The second text joins its two runs and leaves out the phonetic reading in rPh. In the third,
    // _x000D_ stands for a carriage return and _x005F_ for an underscore, so
    // line_x000D_break_x005F_x reads as "line", a return, then "break_x".
    const QByteArray shared =
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">text</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>reading aid</t></rPh></si>"
        "<si><t>line_x000D_break_x005F_x</t></si>";
    // Covers each cell type along with some oddities: E1 must give the stored value and not the
    // formula, H1 loses its time, K1 holds only blanks and counts as empty, and L1 mixes a
    // character reference with a plain digit, which must be joined into 12. The last row has a
    // lower-case reference and skips rows 3 and 4.
    const QByteArray rows =
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
        "<c r=\"E1\" t=\"str\"><f>CONCAT(\"a\",\"b\")</f><v>ab</v></c>"
        "<c r=\"F1\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"G1\" t=\"b\"><v>0</v></c>"
        "<c r=\"H1\" t=\"d\"><v>2026-06-30T10:00:00</v></c>"
        "<c r=\"I1\"><v>1.5E3</v></c>"
        "<c r=\"J1\"><v>-0.25</v></c>"
        "<c r=\"K1\"><v>  </v></c>"
        "<c r=\"L1\"><v>&#x31;2</v></c>"
        "</row>"
        // No references at all: rows and cells follow on from the one before.
        "<row><c><v>1</v></c><c/><c><v>3</v></c></row>"
        "<row r=\"5\"><c r=\"b5\"><v>7</v></c></row>";
    XlsxReader reader(workbook(rows, shared));
    const auto got = reader.rows();
    ASSERT_EQ(got.size(), 5u);
    const std::vector<std::pair<Kind, std::string>> want = {
        {Kind::Text, "plain"},     {Kind::Text, "rich text"}, {Kind::Text, "line\rbreak_x"},
        {Kind::Text, "inline"},    {Kind::Text, "ab"},        {Kind::Error, "#N/A"},
        {Kind::Boolean, "FALSE"},  {Kind::Date, "2026-06-30"}, {Kind::Number, "1500"},
        {Kind::Number, "-0.25"},   {Kind::Empty, ""},          {Kind::Number, "12"},
    };
    // Checked with ASSERT first, since the loop indexes got[0] by the length of want.
    ASSERT_EQ(got[0].size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[0][i].kind, want[i].first) << "column " << i;
        EXPECT_EQ(got[0][i].text.toStdString(), want[i].second) << "column " << i;
    }
    EXPECT_EQ(texts(reader)[1], (std::vector<std::string>{"1", "", "3"}));
    EXPECT_TRUE(got[2].empty() && got[3].empty());
    // The lower-case b5 is taken as column B, so an empty A5 comes before it.
    EXPECT_EQ(texts(reader)[4], (std::vector<std::string>{"", "7"}));
}

TEST(XlsxReader, tells_dates_by_their_number_format) {
    struct Case {
        const char* code; // a custom format; none: the built-in id alone
        int id;
        double value;
        bool date1904;
        const char* text;
    };
    // Serial 46203 is 30 June 2026. Serials 59 and 61 lie on both sides of the unreal 29 February
    // 1900, so 59 is 28 February and 61 is 1 March. In the 1904 system day 0 is 1 January 1904, so
    // 1 gives the 2nd. The cases that stay numbers have letters that look like date codes but are
    // not: d in [Red], y in quoted text, and mm meaning minutes next to hours.
    const std::vector<Case> cases = {
        {"yyyy-mm-dd", 164, 46203, false, "2026-06-30"},
        {"dd/mm/yyyy hh:mm", 164, 46203.99, false, "2026-06-30"},
        {"[$-409]mmmm d, yyyy;@", 164, 61, false, "1900-03-01"},
        {"d-mmm", 164, 59, false, "1900-02-28"},
        {"yyyy-mm-dd", 164, 1, true, "1904-01-02"},
        {nullptr, 14, 46203, false, "2026-06-30"},
        {nullptr, 22, 46203.5, false, "2026-06-30"},
        {"h:mm:ss", 164, 46203, false, "46203"},
        {"[h]:mm", 164, 1.5, false, "1.5"},
        {"0.00", 164, 46203, false, "46203"},
        {"\"Day \"0", 164, 3, false, "3"},
        {"#,##0 \"yrs\"", 164, 4, false, "4"},
        {"[Red]0.00;[Blue]-0.00", 164, 5, false, "5"},
        {nullptr, 20, 0.5, false, "0.5"},
        {nullptr, 2, 46203, false, "46203"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : std::to_string(c.id));
        QByteArray styles;
        if (c.code)
            styles += "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" +
                      QByteArray(c.code).replace("\"", "&quot;") + "\"/></numFmts>";
        // Formats of other kinds of style must not count: only the cell styles do.
        styles += "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                  "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"" + QByteArray::number(c.id) +
                  "\" applyNumberFormat=\"1\"/></cellXfs>"
                  "<dxfs><dxf><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/></dxf></dxfs>";
        // The date system is a setting of the whole workbook, not of a style, so the 1904 case
        // needs a replacement for xl/workbook.xml.
        const QByteArray book = c.date1904
                                    ? QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ") +
                                          kRelsNs + "><workbookPr date1904=\"1\"/><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"
                                    : QByteArray();
        std::vector<std::pair<std::string, QByteArray>> extra;
        if (!book.isEmpty()) extra.push_back({"xl/workbook.xml", book});
        // The s attribute counts from 0 into cellXfs, so A1 has the format under test and B1 the
        // plain one. Seventeen digits are enough to carry a double such as 46203.99 through text
        // unchanged.
        XlsxReader reader(workbook("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>" + QByteArray::number(c.value, 'g', 17) +
                                       "</v></c><c r=\"B1\" s=\"0\"><v>46203</v></c></row>",
                                   {}, styles, extra));
        const auto rows = reader.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].text.toStdString(), c.text);
        // The same serial without a date format must stay a number, which shows that the format
        // decides and not the size of the value.
        EXPECT_EQ(rows[0][1].kind, Kind::Number);
    }
}

TEST(XlsxReader, the_first_sheet_is_the_workbooks_first_wherever_its_part_lies) {
    // Prices comes first here although it has the higher sheetId and its part is added last to the
    // zip. Only the order of the sheet elements may count.
    const QByteArray book = QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ") +
                            kRelsNs +
                            "><sheets><sheet name=\"Prices\" sheetId=\"2\" r:id=\"rId7\"/>"
                            "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The target of rId7 starts at the package root and holds a step up, so it must be resolved to
    // xl/worksheets/prices.xml. The hyperlink points outside the package, and its presence must
    // not disturb the reading.
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"/xl/worksheets/../worksheets/prices.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"https://example.org\" TargetMode=\"External\"/></Relationships>";
    XlsxReader reader(workbook("<row r=\"1\"><c t=\"inlineStr\"><is><t>second</t></is></c></row>", {}, {},
                               {{"xl/workbook.xml", book},
                                {"xl/_rels/workbook.xml.rels", rels},
                                {"xl/worksheets/prices.xml",
                                 sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>first</t></is></c></row>")}}));
    EXPECT_EQ(reader.sheetNames(), (QStringList{"Prices", "Sheet1"}));
    EXPECT_EQ(texts(reader, 0), (std::vector<std::vector<std::string>>{{"first"}}));
    EXPECT_EQ(texts(reader, 1), (std::vector<std::vector<std::string>>{{"second"}}));
}

TEST(XlsxReader, keeps_to_its_limits) {
    XlsxLimits limits;
    limits.maxRows = 3;
    limits.maxColumns = 2;
    // Empty rows far down (formatting only) never count against the limit.
    XlsxReader reader(workbook("<row r=\"1\"><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row>"
                               "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                               "<row r=\"1048576\" ht=\"20\"><c r=\"XFD1048576\" s=\"0\"/></row>"),
                      limits);
    const auto rows = texts(reader);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "2"})); // cells right of the limit are not read

    const QString tooMany = "The sheet has more than 3 rows. Split it into smaller workbooks.";
    XlsxReader deep(workbook("<row r=\"1\"><c><v>1</v></c></row><row r=\"4\"><c><v>4</v></c></row>"), limits);
    // Counts the rows handed over before the refusal. Row 1 arrives, the gap at rows 2 and 3
    // causes no calls, and row 4 throws. A caller of forEachRow must therefore be ready for an
    // error after it has already taken some rows.
    int delivered = 0;
    expectXlsxError([&] { deep.forEachRow(0, [&](int, const XlsxRow&) { ++delivered; }); }, tooMany);
    EXPECT_EQ(delivered, 1);
}

TEST(XlsxReader, texts_as_long_as_a_cell_holds_are_read_whole) {
    const QByteArray longest(32767, 'x');
    // The same length written with escapes takes seven times the characters.
    QByteArray escaped;
    // Each escape is 7 characters long and decodes to one letter A, so 229,369 characters in the
    // file make a text of exactly 32,767. The length limit has to apply to the decoded text.
    for (int i = 0; i < 32767; ++i) escaped += "_x0041_";
    // The same longest text comes once from the shared list and once in two runs of 100 and 32,667
    // characters, so the limit is met exactly after joining.
    XlsxReader reader(workbook("<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><r><t>" + longest.left(100) +
                                   "</t></r><r><t>" + longest.mid(100) + "</t></r></is></c>"
                                   "<c t=\"inlineStr\"><is><t>" + escaped + "</t></is></c></row>",
                               "<si><t>" + longest + "</t></si>"));
    const auto rows = texts(reader);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][0], longest.toStdString());
    EXPECT_EQ(rows[0][1], longest.toStdString());
    EXPECT_EQ(rows[0][2], std::string(32767, 'A'));
}

TEST(XlsxReader, refuses_texts_that_unpack_far_beyond_what_a_workbook_holds) {
    const QString tooLong =
        "The workbook holds a text of more than 32,767 characters, more than a spreadsheet cell can hold.";
    const QByteArray oneRow = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>";
    auto inlineCell = [](const QByteArray& inner) {
        return "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is>" + inner + "</is></c></row>";
    };
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        QString message;
    };
    // The shared list's limits made small, so the cases stay quick; the
    // import's test meets the limit of a million texts itself.
    XlsxLimits limits;
    limits.maxSharedTexts = 1000;
    // Four texts of 30,000 characters are each short enough for a cell, but their sum of 120,000
    // passes this limit.
    limits.maxSharedChars = 100000;
    // Each file is built only when its turn comes, so the large inputs are not all held at once.
    // The lambdas capture by reference, so oneRow and inlineCell must outlive the loop. A text in
    // runs is judged by its sum: 300 runs of 1,000 characters are too long though each run is
    // short. The comment and the blanks between rows belong to no cell, yet are refused with the
    // same message.
    const std::vector<Case> cases = {
        {"a thousand and one empty shared texts", [&] { return workbook(oneRow, QByteArray("<si/>").repeated(1001)); },
         "The workbook holds more than 1,000 different texts. Split it into smaller workbooks."},
        {"shared texts of 120,000 characters in all",
         [&] { return workbook(oneRow, ("<si><t>" + QByteArray(30000, 'a') + "</t></si>").repeated(4)); },
         "The texts of the workbook come to more than 100,000 characters. Split it into smaller workbooks."},
        {"one shared text of 8 MiB", [&] { return workbook(oneRow, "<si><t>" + QByteArray(8 << 20, 'a') + "</t></si>"); },
         tooLong},
        {"one shared text a character too long",
         [&] { return workbook(oneRow, "<si><t>" + QByteArray(32768, 'a') + "</t></si>"); }, tooLong},
        {"one shared text of many runs",
         [&] { return workbook(oneRow, "<si>" + ("<r><t>" + QByteArray(1000, 'a') + "</t></r>").repeated(300) + "</si>"); },
         tooLong},
        {"an inline cell of 8 MiB", [&] { return workbook(inlineCell("<t>" + QByteArray(8 << 20, 'a') + "</t>")); },
         tooLong},
        {"an inline cell a character too long", [&] { return workbook(inlineCell("<t>" + QByteArray(32768, 'a') + "</t>")); },
         tooLong},
        {"an inline cell of many runs",
         [&] { return workbook(inlineCell(("<r><t>" + QByteArray(1000, 'a') + "</t></r>").repeated(300))); }, tooLong},
        {"a formula text a character too long",
         [&] { return workbook("<row r=\"1\"><c t=\"str\"><v>" + QByteArray(32768, 'a') + "</v></c></row>"); }, tooLong},
        {"a number of 8 MiB digits",
         [&] { return workbook("<row r=\"1\"><c><v>" + QByteArray(8 << 20, '7') + "</v></c></row>"); }, tooLong},
        {"a text of 8 MiB kept in CDATA with markup inside",
         [&] { return workbook(inlineCell("<t><![CDATA[" + QByteArray("<b>a</b>").repeated(1 << 20) + "]]></t>")); },
         tooLong},
        {"a comment of 8 MiB with markup inside",
         [&] { return workbook("<!--" + QByteArray("<b>a</b>").repeated(1 << 20) + "-->"); },
         tooLong},
        {"8 MiB of blanks between two rows",
         [&] { return workbook("<row r=\"1\"><c><v>1</v></c></row>" + QByteArray(8 << 20, ' ') + "<row r=\"2\"/>"); },
         tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = c.make();
        EXPECT_LT(file.size(), 100 * 1024); // small on disk, huge when read
        expectXlsxError([&] { XlsxReader(file, limits).rows(); }, c.message);
    }

    // Parts each within their limit that together unpack past the limit of all.
    limits = XlsxLimits();
    // The shared texts take about 61,000 bytes. With 600 rows of 32 bytes the total is some
    // 80,000, under the 131,072 allowed. With 2,500 rows the sheet has 80,000 bytes, still under
    // the 98,304 for one part, but the total of about 141,000 is too much.
    limits.maxPartBytes = 96 * 1024;
    limits.maxUnpackedBytes = 128 * 1024;
    // This variable hides the helper function texts() for the rest of the test.
    const QByteArray texts = ("<si><t>" + QByteArray(1000, 'a') + "</t></si>").repeated(60); // 61 KB
    auto rows = [](int n) { return QByteArray("<row><c t=\"s\"><v>1</v></c></row>").repeated(n); }; // 32 bytes each
    EXPECT_EQ(XlsxReader(workbook(rows(600), texts), limits).rows().size(), 600u);
    // The message gives the limit in whole megabytes, so 128 KB shows as 0.
    expectXlsxError([&] { XlsxReader(workbook(rows(2500), texts), limits).rows(); },
                    "The workbook is too large to read: it unpacks to more than 0 MB.");
}

TEST(XlsxReader, refuses_what_it_cannot_or_must_not_read) {
    const QString notWorkbook = "This file is not an Excel workbook (.xlsx). Open it in your spreadsheet program and "
                                "save it as an Excel Workbook, then try again.";
    const QString dtd = "The workbook holds a document type declaration, which this program does not read.";
    XlsxLimits small;
    // Less than the smallest package that workbook() makes, so the file is refused for its size
    // alone.
    small.maxFileBytes = 200;
    // The 100 KB of blanks exceed the 64 KB set for one part in the case that uses this, although
    // the row itself is ordinary.
    const QByteArray bigPart = sheetXml("<row r=\"1\"><c><v>1</v></c></row>" + QByteArray(100 * 1024, ' '));
    // Expanded, the entity would come to only twelve letters, so it is the declaration itself that
    // must be refused and not the size of the result.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>";
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&x;</t></si></sst>";
    const QByteArray noSheets = QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ") +
                                kRelsNs + "><sheets/></workbook>";

    struct Case {
        const char* name;
        std::function<void()> read;
        QString message;
    };
    // The closure holds its own copies of the bytes and limits, because it runs in the loop
    // further down, when the temporaries passed in are long gone.
    auto first = [](QByteArray bytes, XlsxLimits limits = {}) {
        return [bytes, limits] { XlsxReader(bytes, limits).rows(); };
    };
    // The limits given in braces are matched by position, so reordering the fields of XlsxLimits
    // would change that case. Some packages here have no _rels/.rels and no main namespace, yet
    // the reader must get as far as the sheet to give the expected message. The last column is XFD
    // and the last row 1,048,576, so XFE1 and 1048577 are each one step too far. The serial
    // 9999999 lies well past 2958465, the last day of 9999.
    const std::vector<Case> cases = {
        {"empty file", first({}), notWorkbook},
        {"a CSV text", first("Product Name,Stock Qty\nPanadol,5\n"), notWorkbook},
        {"an old binary workbook", first(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0')), notWorkbook},
        {"a zip of something else", first(zipOf({{"readme.txt", "hello"}})), notWorkbook},
        {"a file past the size limit", first(workbook("<row r=\"1\"><c><v>1</v></c></row>"), small),
         "The workbook is larger than 0 MB. Split it into smaller workbooks."},
        {"a part that unpacks past the limit", first(zipOf({{"xl/workbook.xml", QByteArray("<workbook ") + kRelsNs + "><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
                                                            {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"s.xml\"/></Relationships>"},
                                                            {"xl/s.xml", bigPart}}),
                                                     XlsxLimits{1 << 20, 64 * 1024, 100, 256}),
         "The workbook is too large to read: a part of it unpacks to more than 0 MB."},
        {"entities declared in the sheet", first(workbook({}, {}, {}, {{"xl/worksheets/sheet1.xml", laughs}})), dtd},
        {"an external entity in the texts", first(workbook("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>", "x", {},
                                                           {{"xl/sharedStrings.xml", external}})),
         dtd},
        {"a workbook without sheets", first(workbook({}, {}, {}, {{"xl/workbook.xml", noSheets}})),
         "The workbook has no sheet."},
        {"a sheet the workbook names but lacks",
         first(zipOf({{"xl/workbook.xml", QByteArray("<workbook ") + kRelsNs + "><sheets><sheet name=\"Gone\" r:id=\"rId1\"/></sheets></workbook>"}})),
         "The workbook is damaged and cannot be read (the sheet \"Gone\" is missing)."},
        {"a text that is not there", first(workbook("<row r=\"1\"><c r=\"C1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>")),
         "The workbook is damaged and cannot be read (cell C1 names a text that is not there)."},
        {"a date cell holding text", first(workbook("<row r=\"2\"><c r=\"Q2\" t=\"d\"><v>31/12/2026</v></c></row>")),
         "Cell Q2 is marked as a date but holds \"31/12/2026\", which is not a date."},
        {"a date past the year 9999", first(workbook("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>9999999</v></c></row>", {},
                                                     "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>")),
         "Cell A1 holds a date this program cannot read."},
        {"a number cell holding letters", first(workbook("<row r=\"1\"><c r=\"B1\"><v>twelve</v></c></row>")),
         "The workbook is damaged and cannot be read (cell B1 holds \"twelve\" where a number belongs)."},
        {"a cell past the last column", first(workbook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
         "The workbook is damaged and cannot be read (a cell is named \"XFE1\")."},
        {"a row past the last row", first(workbook("<row r=\"1048577\"><c><v>1</v></c></row>")),
         "The workbook is damaged and cannot be read (a row is numbered \"1048577\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectXlsxError(c.read, c.message);
    }

    // Damaged XML names the part and the line.
    try {
        // The cell is never closed, so the XML breaks at the end tag of the row. Only the start of
        // the message is compared; the rest of its wording is left open.
        XlsxReader(workbook("<row r=\"1\"><c><v>1</v></row>")).rows();
        ADD_FAILURE() << "not refused";
    } catch (const XlsxError& e) {
        EXPECT_TRUE(e.message().startsWith("The workbook is damaged and cannot be read (xl/worksheets/sheet1.xml, line 1"))
            << e.message().toStdString();
    }
}

TEST(XlsxReader, refuses_a_zip_bomb_without_unpacking_it) {
    // 200 MB of blanks pack into a few hundred kilobytes.
    QByteArray blanks(200 * 1024 * 1024, ' ');
    const QByteArray bomb = workbook({}, {}, {}, {{"xl/worksheets/sheet1.xml", sheetXml(blanks)}});
    // Gives back the 200 MB before the reader runs; the packed file does not refer to them.
    blanks.clear();
    EXPECT_LT(bomb.size(), 2 * 1024 * 1024);
    // No limits are passed, so this also fixes the default of 128 MB for a single part.
    expectXlsxError([&] { XlsxReader(bomb).rows(); },
                    "The workbook is too large to read: a part of it unpacks to more than 128 MB.");
}

} // namespace
} // namespace tillora
