#include "store/xlsx_cells.h"

#include "store/formats.h"

#include <QLocale>

#include <cmath>

namespace tillora::xlsx {

QString inEnglish(int64_t n) { return QLocale(QLocale::English).toString(static_cast<qlonglong>(n)); }

XlsxError textTooLong() {
    return XlsxError(QStringLiteral("The workbook holds a text of more than %1 characters, more than a spreadsheet "
                                    "cell can hold.")
                         .arg(inEnglish(kCellChars)));
}

// Adds a piece of a cell's text as written, where a character may stand as
// a seven-character escape (below), refusing a text no cell could hold.
void appendText(QString& text, QStringView piece) {
    if (text.size() + piece.size() > 7 * kCellChars) throw textTooLong();
    text += piece;
}


// The number formats that show a day: the built-in date and date-and-time
// formats, and custom ones that show a day or a year. Time-only formats
// ("h:mm", "[h]:mm:ss") are not dates.
bool isDateFormat(int id, const QString* code) {
    if (!code) return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
    QString plain;
    bool quoted = false;
    int bracket = 0;
    const QString section = code->section(QLatin1Char(';'), 0, 0);
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (quoted) {
            if (c == QLatin1Char('"')) quoted = false;
            continue;
        }
        if (bracket) {
            if (c == QLatin1Char(']')) --bracket;
            continue;
        }
        if (c == QLatin1Char('"')) quoted = true;
        else if (c == QLatin1Char('[')) ++bracket;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) ++i; // escaped, padding, fill
        else plain.append(c.toLower());
    }
    return plain.contains(QLatin1Char('d')) || plain.contains(QLatin1Char('y'));
}

// The day of a date serial: the 1900 system counts from 1899-12-31 and keeps
// the phantom 29 February 1900 (serial 60); the 1904 system counts from
// 1904-01-01. The time of day is dropped.
std::optional<QDate> serialDay(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return std::nullopt;
    const auto day = static_cast<qint64>(std::floor(serial + 0.5 / 86400000.0)); // to the nearest millisecond
    QDate d;
    if (date1904) d = QDate(1904, 1, 1).addDays(day);
    else if (day < 60) d = QDate(1899, 12, 31).addDays(day);
    else d = QDate(1899, 12, 30).addDays(day);
    if (!d.isValid() || d.year() > 9999) return std::nullopt;
    return d;
}

QString dayText(const QDate& d) { return storedDay(d); }

QString numberText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15); // the digits a spreadsheet shows
}

// Text cells escape control characters as _xHHHH_.
QString unescapeText(const QString& s) {
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size();) {
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') &&
            s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(static_cast<char16_t>(code)));
                i += 7;
                continue;
            }
        }
        out.append(s[i++]);
    }
    return out;
}

// A text as a cell holds it: escapes undone, no longer than a cell holds.
QString cellText(const QString& written) {
    QString text = unescapeText(written);
    if (text.size() > kCellChars) throw textTooLong();
    return text;
}

// "AB12" gives the column 27 (from 0); -1 when it is no cell reference.
int columnOf(QStringView ref) {
    int col = 0, letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') break;
        col = col * 26 + (u - u'A' + 1);
        if (col > kSheetColumns) return -1;
        ++letters;
    }
    return letters == 0 ? -1 : col - 1;
}

QString columnName(int col) {
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString cellName(int col, int row) { return columnName(col) + QString::number(row + 1); }

} // namespace tillora::xlsx
