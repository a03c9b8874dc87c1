/*
 * Reads an .xlsx workbook held in memory. The constructor opens the bytes as a zip package and at
 * once loads what cells depend on: the sheet list, the date system, the date styles and the shared
 * texts. Sheets are parsed later, on request and one row at a time; both forEachRow and rows go
 * through eachRow, which has readCell turn a cell element into an XlsxCell. All XML passes through
 * Part, which unpacks in chunks and counts the bytes against the limits before the parser gets
 * them. Refusals are thrown as XlsxError with a message in plain words.
 */
#include "store/xlsx_reader.h"

#include "store/formats.h"
#include "store/xlsx_cells.h"

#include <QDate>
#include <QLocale>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <optional>
#include <unordered_map>

namespace tillora {

using namespace xlsx;

namespace {

// Row numbers in the XML count from 1, so 1048576 itself is still accepted and becomes row index
// 1048575.
constexpr int kSheetRows = 1048576;   // the format's own last row
constexpr int64_t kParseChunk = 256 * 1024; // bytes fed to the parser at a time
// The XML reader keeps a whole token (a text, a tag, a comment) in memory
// before it hands it over, so no token may take more packed-out bytes than
// the longest cell text can: 32,767 characters written as escapes or
// character references of up to ten bytes each, with room to spare.
constexpr int64_t kMaxTokenBytes = 512 * 1024;

QString notAWorkbook() {
    return QStringLiteral("This file is not an Excel workbook (.xlsx). Open it in your spreadsheet program and save "
                          "it as an Excel Workbook, then try again.");
}

QString damagedWorkbook(const QString& detail) {
    return QStringLiteral("The workbook is damaged and cannot be read (%1).").arg(detail);
}

// Whole megabytes, rounded down by the integer division: 209,715,200 bytes give "200", and
// anything under 1,048,576 gives "0".
QString megabytes(int64_t bytes) { return QString::number(bytes / (1024 * 1024)); }

// One link from a part to another part of the package. rels() builds these and leaves out external
// targets and targets that do not resolve, so a Rel in hand has a non-empty target.
struct Rel {
    QString id;
    QString type;
    QString target; // a part path inside the package, resolved
};

// A part's folder: "xl/workbook.xml" gives "xl/".
QString folderOf(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // The slash stays on, so folder and file name can be joined without a separator. A part at the
    // package root has the empty folder.
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target made a package path: absolute targets start at the
// package root, relative ones at the source part's folder; "." and ".." are
// resolved and may not climb out of the package.
std::optional<QString> resolveTarget(const QString& base, const QString& target) {
    // With base "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // "/xl/styles.xml" becomes "xl/styles.xml", and "../a.xml" becomes "a.xml".
    QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : base + target;
    QStringList out;
    for (const QString& piece : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".")) continue;
        if (piece == QLatin1String("..")) {
            // Nothing is left to step out of: "../../a.xml" from "xl/" takes away "xl" with its
            // first ".." and is refused at the second.
            if (out.isEmpty()) return std::nullopt;
            out.removeLast();
            continue;
        }
        out.append(piece);
    }
    // A target that names only the root, such as "/" or "..", is no part either.
    if (out.isEmpty()) return std::nullopt;
    return out.join(QLatin1Char('/'));
}

// The relationship id of an element such as <sheet r:id="rId1">: the "id"
// attribute in a namespace (the plain "id" some writers also add is not it).
QString relationshipId(const QXmlStreamAttributes& attributes) {
    // Testing the namespace rather than the prefix matters, because a writer may bind any prefix
    // to it. When no attribute fits, the result is an empty string.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return a.value().toString();
    return {};
}

// Relationship types are long URIs whose beginning differs between the transitional and strict
// forms of the format, so only the last path piece is compared. The slash is part of the
// comparison, so that a longer word with the same ending does not match.
bool typeIs(const QString& type, QLatin1String last) { return type.endsWith(QLatin1Char('/') + QString(last)); }


} // namespace

// The open package and everything loaded from it. open() fills the tables once, and after that
// reading a sheet changes only the unpacked count. The zip handle reads straight from bytes, so
// bytes must not change or go away while zip is open.
struct XlsxReader::Impl {
    QByteArray bytes;
    XlsxLimits limits;
    zip_t* zip = nullptr;
    QStringList names;
    // Runs parallel to names: index i of both is the same sheet. An entry is empty when the
    // workbook gives no usable link for the sheet, which is refused only when that sheet is read.
    std::vector<QString> sheetParts;
    // The shared texts, one after another in one string, and where each ends:
    // an empty text costs four bytes, not a string of its own.
    QString sharedText;
    // For the texts "ab", "" and "c" the ends are 2, 2 and 3: a text starts where the one before
    // it ends, so the second has length 0. The offsets are 32 bits wide, so limits.maxSharedChars
    // must not go beyond what they can hold.
    std::vector<quint32> sharedEnds;
    std::vector<bool> dateStyles; // by cell style index
    bool date1904 = false;
    // This count never goes back down, so it covers the parts read at opening as well as later
    // sheets, and a sheet that is read twice is counted twice.
    int64_t unpacked = 0; // bytes unpacked from all parts so far

    ~Impl() {
        // The package was opened for reading only, so it is discarded rather than written back.
        // This body runs before the members are destroyed, so bytes still exists while libzip lets
        // go of it.
        if (zip) zip_discard(zip);
    }

    bool has(const QString& part) const {
        // Part names in a package compare without regard to case, so "xl/SharedStrings.xml" is
        // found under "xl/sharedStrings.xml". Part looks names up the same way; the two must
        // agree, or a part that passes this test could fail to open.
        return zip_name_locate(zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // One part of the package fed piecewise to an XML reader, never more than
    // the part limit unpacked, whatever its header claims.
    class Part {
        Impl& impl;

    public:
        const QString name;
        QXmlStreamReader xml;

        Part(Impl& impl, const QString& name) : impl(impl), name(name) {
            const zip_int64_t index = zip_name_locate(impl.zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
            if (index < 0) throw XlsxError(damagedWorkbook(QStringLiteral("the part %1 is missing").arg(name)));
            zip_stat_t st;
            zip_stat_init(&st);
            // The size in the zip directory is only a claim. It allows an early refusal before
            // anything is unpacked, while feed() counts the real bytes and holds the limit when
            // the claim is absent or too small.
            if (zip_stat_index(impl.zip, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
                st.size > static_cast<zip_uint64_t>(impl.limits.maxPartBytes))
                throw tooLarge();
            // Opening the file comes last because a constructor that throws does not run the
            // destructor: a throw placed after a successful open would leave the handle unclosed.
            file = zip_fopen_index(impl.zip, static_cast<zip_uint64_t>(index), 0);
            if (!file) throw XlsxError(damagedWorkbook(QStringLiteral("the part %1 cannot be unpacked").arg(name)));
        }
        ~Part() {
            if (file) zip_fclose(file);
        }
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // The next token; DTDs and entity references are refused, and a
        // damaged document is reported with the part's name.
        QXmlStreamReader::TokenType next() {
            // The parser starts without data, so the first readNext() reports a premature end and
            // that brings in the first chunk. The loop repeats until a whole token is ready or the
            // input is used up.
            for (;;) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::DTD)
                    throw XlsxError(QStringLiteral("The workbook holds a document type declaration, which this "
                                                   "program does not read."));
                if (t == QXmlStreamReader::EntityReference)
                    throw XlsxError(damagedWorkbook(QStringLiteral("%1 names an unknown entity").arg(name)));
                if (t != QXmlStreamReader::Invalid) {
                    // A finished token restarts the count, so a long part made of many short
                    // tokens is never refused for its token size.
                    sinceToken = 0;
                    return t;
                }
                // QXmlStreamReader can go on after this one error once it is given more data. When
                // the part has no more bytes, the same error means the document really is cut
                // short, and it is reported below as damage.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !atEnd) {
                    feed();
                    continue;
                }
                throw XlsxError(damagedWorkbook(QStringLiteral("%1, line %2: %3")
                                            .arg(name)
                                            .arg(xml.lineNumber())
                                            .arg(xml.errorString())));
            }
        }

        // The text up to the end of the current element (its own text and
        // that of any element inside it).
        QString elementText() {
            QString text;
            // The depth starts at 1 because the reader already stands on the element's start tag.
            // When this returns, the matching end tag has been consumed, so callers that count
            // depth themselves must not count this element.
            for (int depth = 1; depth > 0;) {
                const auto t = next();
                if (t == QXmlStreamReader::StartElement) ++depth;
                else if (t == QXmlStreamReader::EndElement) --depth;
                else if (t == QXmlStreamReader::Characters) appendText(text, xml.text());
                else if (t == QXmlStreamReader::EndDocument) break;
            }
            return text;
        }

    private:
        XlsxError tooLarge() const {
            return XlsxError(QStringLiteral("The workbook is too large to read: a part of it unpacks to more than "
                                            "%1 MB.")
                                 .arg(megabytes(impl.limits.maxPartBytes)));
        }

        // Unpacks one more chunk and hands it to the parser. The checks all come before addData,
        // so bytes beyond a limit never reach the parser's memory. An empty read only sets atEnd
        // and leaves it to next() to decide whether the document was complete.
        void feed() {
            QByteArray chunk(static_cast<qsizetype>(kParseChunk), Qt::Uninitialized);
            const zip_int64_t n = zip_fread(file, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
            if (n < 0) throw XlsxError(damagedWorkbook(QStringLiteral("the part %1 cannot be unpacked").arg(name)));
            if (n == 0) {
                atEnd = true;
                return;
            }
            total += n;
            if (total > impl.limits.maxPartBytes) throw tooLarge();
            impl.unpacked += n;
            if (impl.unpacked > impl.limits.maxUnpackedBytes)
                throw XlsxError(QStringLiteral("The workbook is too large to read: it unpacks to more than %1 MB.")
                                    .arg(megabytes(impl.limits.maxUnpackedBytes)));
            // Two full chunks without a token make exactly 524,288 bytes and still pass; one byte
            // more is refused. This is what bounds the parser's buffer when a single text, tag or
            // comment goes on without end.
            sinceToken += n;
            if (sinceToken > kMaxTokenBytes) throw textTooLong();
            chunk.truncate(static_cast<qsizetype>(n));
            xml.addData(chunk);
        }

        zip_file_t* file = nullptr;
        int64_t total = 0;
        int64_t sinceToken = 0; // bytes fed since the reader last handed over a token
        bool atEnd = false;
    };

    // The links of a part, read from its companion file: "xl/workbook.xml" has
    // "xl/_rels/workbook.xml.rels", and the empty name, standing for the package itself, gives
    // "_rels/.rels". A part without such a file simply has no links.
    std::vector<Rel> rels(const QString& sourcePart) {
        const QString folder = folderOf(sourcePart);
        const QString file = sourcePart.mid(folder.size());
        const QString relsPart = folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
        std::vector<Rel> out;
        if (!has(relsPart)) return out;
        Part part(*this, relsPart);
        for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
            if (t != QXmlStreamReader::StartElement || part.xml.name() != u"Relationship") continue;
            const auto a = part.xml.attributes();
            // An external target is an address outside the package, so resolving it as a part path
            // would give a false name.
            if (a.value(QLatin1String("TargetMode")) == u"External") continue;
            if (auto target = resolveTarget(folder, a.value(QLatin1String("Target")).toString()))
                out.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(), *target});
        }
        return out;
    }

    // Finds the workbook part and loads the tables the cells need. The constructor calls it once,
    // before any sheet can be read, because readCell relies on date1904, dateStyles and the shared
    // texts being complete.
    void open() {
        // The usual place, used when the package's own links name no main document.
        QString workbook = QStringLiteral("xl/workbook.xml");
        for (const Rel& r : rels(QString()))
            if (typeIs(r.type, QLatin1String("officeDocument"))) {
                workbook = r.target;
                break;
            }
        // The bytes are a zip archive but hold no workbook, so the message is the same as for a
        // file that is no zip at all.
        if (!has(workbook)) throw XlsxError(notAWorkbook());

        const std::vector<Rel> links = rels(workbook);
        // The pointer refers into links, which stays unchanged for the rest of open().
        auto byId = [&](const QString& id) -> const Rel* {
            for (const Rel& r : links)
                if (r.id == id) return &r;
            return nullptr;
        };
        // The first link of the type wins; without one the customary path is tried. The callers
        // test has() on the result, so a workbook without styles or shared texts still opens.
        auto byType = [&](QLatin1String type, const QString& fallback) {
            for (const Rel& r : links)
                if (typeIs(r.type, type)) return r.target;
            return fallback;
        };

        {
            Part part(*this, workbook);
            for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
                if (t != QXmlStreamReader::StartElement) continue;
                const auto name = part.xml.name();
                if (name == u"workbookPr") {
                    const auto a = part.xml.attributes();
                    const auto v = a.value(QLatin1String("date1904"));
                    date1904 = v == u"1" || v == u"true";
                } else if (name == u"sheet") {
                    const auto a = part.xml.attributes();
                    const Rel* r = byId(relationshipId(a));
                    names.append(a.value(QLatin1String("name")).toString());
                    // Pushed even when the link is missing, so that names and sheetParts keep the
                    // same length and order.
                    sheetParts.push_back(r ? r->target : QString());
                }
            }
        }

        const QString stylesPart = byType(QLatin1String("styles"), QStringLiteral("xl/styles.xml"));
        if (has(stylesPart)) readStyles(stylesPart);
        const QString sharedPart = byType(QLatin1String("sharedStrings"), QStringLiteral("xl/sharedStrings.xml"));
        if (has(sharedPart)) readShared(sharedPart);
    }

    // Fills dateStyles with one entry for each xf inside cellXfs, in file order, since a cell's
    // "s" attribute is an index into that list. Skipping an entry would shift the formats of all
    // cells after it.
    void readStyles(const QString& name) {
        Part part(*this, name);
        std::unordered_map<int, QString> codes;
        bool inNumFmts = false, inCellXfs = false; // <dxfs> and <cellStyleXfs> hold formats of their own
        for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
            if (t == QXmlStreamReader::EndElement && part.xml.name() == u"cellXfs") inCellXfs = false;
            if (t == QXmlStreamReader::EndElement && part.xml.name() == u"numFmts") inNumFmts = false;
            if (t != QXmlStreamReader::StartElement) continue;
            const auto element = part.xml.name();
            const auto a = part.xml.attributes();
            if (element == u"numFmts") {
                inNumFmts = true;
            } else if (element == u"numFmt" && inNumFmts) {
                // Custom codes must be known before the xf elements are reached, because each xf
                // is judged as it is read. The format places numFmts ahead of cellXfs.
                codes[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
            } else if (element == u"cellXfs") {
                inCellXfs = true;
            } else if (element == u"xf" && inCellXfs) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                const auto code = codes.find(id);
                // A custom code takes precedence over the built-in meaning of its id. An xf whose
                // id has the code "yyyy-mm-dd" gives true; one with id 14 and no code gives true
                // through the built-in ranges; id 0 gives false.
                dateStyles.push_back(isDateFormat(id, code == codes.end() ? nullptr : &code->second));
            }
        }
    }

    // Loads the shared texts in file order, since cells name them by position. A rich text is
    // split over several runs, each with its own t element, and these are joined into one text;
    // its formatting is dropped.
    void readShared(const QString& name) {
        Part part(*this, name);
        QString text;
        bool inItem = false;
        int phonetic = 0; // inside <rPh>: a reading aid, not part of the text
        for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
            if (t == QXmlStreamReader::StartElement) {
                const auto element = part.xml.name();
                if (element == u"si") {
                    inItem = true;
                    text.clear();
                } else if (element == u"rPh") {
                    ++phonetic;
                } else if (element == u"t" && inItem && phonetic == 0) {
                    // The pieces are kept as written here. Escapes are undone once, on the joined
                    // text at the end of the item, which is also where the real length is checked.
                    appendText(text, part.elementText());
                }
            } else if (t == QXmlStreamReader::EndElement) {
                const auto element = part.xml.name();
                if (element == u"rPh") --phonetic;
                else if (element == u"si") {
                    // Checked before the text is added, so a workbook with exactly maxSharedTexts
                    // texts is still read.
                    if (sharedEnds.size() >= static_cast<size_t>(limits.maxSharedTexts))
                        throw XlsxError(QStringLiteral("The workbook holds more than %1 different texts. Split it "
                                                       "into smaller workbooks.")
                                            .arg(inEnglish(limits.maxSharedTexts)));
                    const QString item = cellText(text);
                    if (sharedText.size() + item.size() > limits.maxSharedChars)
                        throw XlsxError(QStringLiteral("The texts of the workbook come to more than %1 characters. "
                                                       "Split it into smaller workbooks.")
                                            .arg(inEnglish(limits.maxSharedChars)));
                    sharedText += item;
                    // An empty item is recorded too, as an end equal to the one before it, so that
                    // later indexes keep pointing at their own texts.
                    sharedEnds.push_back(static_cast<quint32>(sharedText.size()));
                    inItem = false;
                }
            }
        }
    }

    // A style that is absent, not a number or outside the table counts as no date, so the cell is
    // shown as a plain number instead of the workbook being refused.
    bool isDateStyle(QStringView s) const {
        if (s.isEmpty()) return false;
        bool ok = false;
        const int index = s.toInt(&ok);
        return ok && index >= 0 && static_cast<size_t>(index) < dateStyles.size() && dateStyles[index];
    }

    // One <c> element: its attributes are read, the reader stands on its start.
    XlsxCell readCell(Part& part, int col, int row) {
        // The attributes are taken before the first next(), which moves the reader off the start
        // tag that carries them.
        const auto a = part.xml.attributes();
        const QString type = a.value(QLatin1String("t")).toString();
        const bool dateStyle = isDateStyle(a.value(QLatin1String("s")));
        QString value, inline_;
        bool hasValue = false, hasInline = false;
        int phonetic = 0;
        // Walks to the cell's own end tag, keeping v and the t elements outside phonetic readings.
        // Other elements, such as a formula, are only counted in and out, and their text is passed
        // over.
        for (int depth = 1; depth > 0;) {
            const auto t = part.next();
            if (t == QXmlStreamReader::EndDocument) break;
            if (t == QXmlStreamReader::EndElement) {
                if (part.xml.name() == u"rPh") --phonetic;
                --depth;
                continue;
            }
            if (t != QXmlStreamReader::StartElement) continue;
            const auto element = part.xml.name();
            if (element == u"v") {
                value = part.elementText();
                hasValue = true;
                continue; // elementText read up to </v>
            }
            if (element == u"t" && phonetic == 0) {
                appendText(inline_, part.elementText());
                hasInline = true;
                // As with v, elementText has consumed the end tag, so depth stays as it is.
                // Counting it here would make the loop run on past the end of the cell.
                continue;
            }
            if (element == u"rPh") ++phonetic;
            ++depth;
        }

        XlsxCell cell;
        const QString where = cellName(col, row);
        if (type == u"inlineStr") {
            // An inline cell without a t element stays empty, while one with an empty t is a text
            // cell of length 0.
            if (!hasInline) return cell;
            cell.kind = XlsxCell::Kind::Text;
            cell.text = cellText(inline_);
            return cell;
        }
        if (!hasValue) return cell;
        if (type == u"s") {
            bool ok = false;
            // The value is a position in the shared texts, counted from 0. It is checked against
            // the table before use, because the file may name any number.
            const qlonglong i = value.trimmed().toLongLong(&ok);
            if (!ok || i < 0 || static_cast<size_t>(i) >= sharedEnds.size())
                throw XlsxError(damagedWorkbook(QStringLiteral("cell %1 names a text that is not there").arg(where)));
            const auto index = static_cast<size_t>(i);
            // With ends 2, 2 and 3, index 2 starts at 2 and takes 3 - 2 = 1 character; index 0 has
            // no entry before it and starts at 0.
            const qsizetype start = index == 0 ? 0 : sharedEnds[index - 1];
            cell.kind = XlsxCell::Kind::Text;
            cell.text = sharedText.mid(start, static_cast<qsizetype>(sharedEnds[index]) - start);
        } else if (type == u"str") {
            cell.kind = XlsxCell::Kind::Text;
            cell.text = cellText(value);
        } else if (type == u"b") {
            cell.kind = XlsxCell::Kind::Boolean;
            cell.number = value.trimmed() == u"1" ? 1 : 0;
            cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            cell.kind = XlsxCell::Kind::Error;
            cell.text = value;
        } else if (type == u"d") {
            const QString iso = value.trimmed();
            // Only the day is kept: of "2024-03-05T10:30:00" the first ten characters are read.
            // What follows must begin with "T" or a space, so "2024-03-051" is refused rather than
            // cut to a day.
            QDate day = storedDayOf(iso.left(10));
            if (iso.size() > 10 && iso[10] != QLatin1Char('T') && iso[10] != QLatin1Char(' ')) day = QDate();
            if (!day.isValid())
                throw XlsxError(QStringLiteral("Cell %1 is marked as a date but holds \"%2\", which is not a date.")
                                    .arg(where, iso.left(40)));
            cell.kind = XlsxCell::Kind::Date;
            cell.text = dayText(day);
        } else {
            // A blank value in a cell of no special type is treated as no value at all, not as a
            // damaged number.
            if (value.trimmed().isEmpty()) return cell;
            bool ok = false;
            const double n = value.toDouble(&ok);
            if (!ok || !std::isfinite(n))
                throw XlsxError(damagedWorkbook(QStringLiteral("cell %1 holds \"%2\" where a number belongs")
                                            .arg(where, value.left(40))));
            cell.number = n;
            // A date is an ordinary number that only its style marks as one. Serial 45292 is
            // 2024-01-01 in the 1900 system; in the 1904 system the same day is 43830. The serial
            // also stays in cell.number.
            if (dateStyle) {
                const auto day = serialDay(n, date1904);
                if (!day) throw XlsxError(QStringLiteral("Cell %1 holds a date this program cannot read.").arg(where));
                cell.kind = XlsxCell::Kind::Date;
                cell.text = dayText(*day);
            } else {
                cell.kind = XlsxCell::Kind::Number;
                cell.text = numberText(n);
            }
        }
        return cell;
    }

    // Streams one sheet, calling onRow with the row index from 0 and its cells by column for each
    // row that has a non-empty cell. Rows come in file order and nothing is sorted. The same cells
    // vector is refilled for every row, so a callback must copy what it wants to keep.
    void eachRow(int sheet, const std::function<void(int, const XlsxRow&)>& onRow) {
        if (sheet < 0 || static_cast<size_t>(sheet) >= sheetParts.size()) throw XlsxError(QStringLiteral("The workbook has no sheet."));
        const QString& name = sheetParts[static_cast<size_t>(sheet)];
        if (name.isEmpty() || !has(name))
            throw XlsxError(damagedWorkbook(QStringLiteral("the sheet \"%1\" is missing").arg(names[sheet])));
        Part part(*this, name);
        XlsxRow cells;
        int row = -1;
        int col = -1;
        bool inRow = false;
        bool any = false;
        for (auto t = part.next(); t != QXmlStreamReader::EndDocument; t = part.next()) {
            if (t == QXmlStreamReader::StartElement) {
                const auto element = part.xml.name();
                if (element == u"row") {
                    const auto a = part.xml.attributes();
                    const auto r = a.value(QLatin1String("r"));
                    if (r.isEmpty()) {
                        // A row without a number follows the one before it; since row starts at
                        // -1, the first such row becomes 0.
                        ++row;
                    } else {
                        bool ok = false;
                        const int n = r.toInt(&ok);
                        if (!ok || n < 1 || n > kSheetRows)
                            throw XlsxError(damagedWorkbook(QStringLiteral("a row is numbered \"%1\"").arg(r.toString().left(20))));
                        row = n - 1;
                    }
                    inRow = true;
                    any = false;
                    col = -1;
                    cells.clear();
                } else if (element == u"c" && inRow) {
                    const auto a = part.xml.attributes();
                    const auto r = a.value(QLatin1String("r"));
                    if (r.isEmpty()) {
                        // An unnamed cell takes the column after the previous one: after "C5"
                        // (column 2) it is column 3.
                        ++col;
                    } else {
                        col = columnOf(r);
                        if (col < 0) throw XlsxError(damagedWorkbook(QStringLiteral("a cell is named \"%1\"").arg(r.toString().left(20))));
                    }
                    // columnOf already refuses names past the last column, so this catches the
                    // cells that were numbered by counting.
                    if (col >= kSheetColumns) throw XlsxError(damagedWorkbook(QStringLiteral("a cell lies past the last column")));
                    // The cell is read even when its column is beyond maxColumns, because readCell
                    // is what moves the reader past the element. Such a cell is then dropped
                    // without an error.
                    XlsxCell cell = readCell(part, col, row);
                    if (cell.kind == XlsxCell::Kind::Empty || col >= limits.maxColumns) continue;
                    // The row grows only as far as its last filled cell, and columns skipped on
                    // the way hold default-made cells. Callers must therefore check the size
                    // before they index a column.
                    if (static_cast<size_t>(col) >= cells.size()) cells.resize(static_cast<size_t>(col) + 1);
                    cells[static_cast<size_t>(col)] = std::move(cell);
                    any = true;
                }
            } else if (t == QXmlStreamReader::EndElement && part.xml.name() == u"row" && inRow) {
                inRow = false;
                // Rows that hold only formatting are passed over before the row limit is tested,
                // so empty styled rows far down a sheet do not make it too long.
                if (!any) continue;
                if (row >= limits.maxRows)
                    throw XlsxError(QStringLiteral("The sheet has more than %1 rows. Split it into smaller workbooks.")
                                        .arg(inEnglish(limits.maxRows)));
                onRow(row, cells);
            }
        }
    }
};

// Takes over the bytes, opens them as a zip and loads the tables. The size is tested before libzip
// sees the data. If anything here throws, the already built d is destroyed and closes the package.
XlsxReader::XlsxReader(QByteArray bytes, const XlsxLimits& limits) : d(std::make_unique<Impl>()) {
    d->limits = limits;
    if (bytes.size() > limits.maxFileBytes)
        throw XlsxError(QStringLiteral("The workbook is larger than %1 MB. Split it into smaller workbooks.")
                            .arg(megabytes(limits.maxFileBytes)));
    // Moved into place before the source is made, because libzip does not copy the buffer; the 0
    // passed below tells it not to free the memory either.
    d->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(d->bytes.constData(), static_cast<zip_uint64_t>(d->bytes.size()), 0, &error);
    if (source) {
        d->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // A successful open takes ownership of the source, so it is freed here only after a
        // failure.
        if (!d->zip) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!d->zip) throw XlsxError(notAWorkbook());
    d->open();
}

// Defined here, where Impl is a complete type, as destroying the unique_ptr requires.
XlsxReader::~XlsxReader() = default;

const QStringList& XlsxReader::sheetNames() const { return d->names; }

void XlsxReader::forEachRow(int sheet, const std::function<void(int, const XlsxRow&)>& onRow) {
    d->eachRow(sheet, onRow);
}

// Gathers a whole sheet in memory, with the row index as position. Rows that eachRow does not
// report are empty vectors: if only the first and fourth rows are filled, the result has four
// entries and the middle two are empty. It ends at the highest filled row, and a row number that
// occurs twice keeps the later cells.
std::vector<XlsxRow> XlsxReader::rows(int sheet) {
    std::vector<XlsxRow> out;
    d->eachRow(sheet, [&](int row, const XlsxRow& cells) {
        if (static_cast<size_t>(row) >= out.size()) out.resize(static_cast<size_t>(row) + 1);
        out[static_cast<size_t>(row)] = cells;
    });
    return out;
}

} // namespace tillora
