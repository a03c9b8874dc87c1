#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>

// Marks an English text for the translation file and gives it as a QString.
// scripts/translations.sh has lupdate collect every text so marked (and every
// QT_TRID_NOOP in a table of plain texts) into translations/tillora_sw.ts, with
// the English text as the message's id; the build compiles that file with
// lrelease into the program. tlTr and the kit's captions do the looking up.
#define TLT(text) QStringLiteral(text)

namespace tillora {

// A message with figures or names: the marked template's %1, %2, ... filled
// with `arguments` in one pass (an argument holding "%1" stays as it is). The
// English text is what travels (exceptions, the store's answers, logs); the
// window looks a text up whole, and finds one made here with its template and
// arguments, so it reads in the window's language with the same figures.
QString tlFill(const QString& pattern, const QStringList& arguments);
// The same filling, not remembered (a translation of a text made by tlFill).
QString tlFillOnly(const QString& pattern, const QStringList& arguments);

// The template and arguments that tlFill made `text` from, while it is one of
// the last few hundred it made.
std::optional<std::pair<QString, QStringList>> tlFilledFrom(const QString& text);

} // namespace tillora
