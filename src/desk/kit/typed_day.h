#pragma once

#include <QDate>
#include <QRegularExpression>
#include <QString>

namespace tillora {

// A day as a person types it: "dd/mm/yyyy" (or "d/m/yyyy") or "yyyy-mm-dd"
// (or "yyyy-m-d"), blanks around it ignored; an invalid date for anything
// else, a day that does not exist ("31/02/2027") included.
inline QDate deskReadDay(const QString& typed) {
    const QString t = typed.trimmed();
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = dayFirst.match(t); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (const auto m = yearFirst.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

} // namespace tillora
