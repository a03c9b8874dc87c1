#pragma once

#include "store/translatable.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <span>

class QObject;

namespace tillora {

// Whether a language code names Swahili: "sw", or "sw_KE" / "sw-KE" and the
// like, in any letter case.
bool isSwahiliCode(const QString& code);

// The locale a screen writes day and month names in: Swahili ones
// ("Jumatano, 16 Desemba 2026") for the language code of Swahili, English
// ones otherwise, never the system's own.
QLocale tlDateLocale(const QString& language);
// The same for a view, by its own locale.
QLocale tlDateLocale(const QObject* context);

// The text to show in the language with this code: its Swahili form when the
// language is Swahili ("sw", also "sw_KE") and the translation has the text as
// an exact id (no trimming, letter case kept); else the text unchanged.
QString tlTrFor(const QString& language, const QString& text);

// The program's one caption lookup, for a view: Swahili when the view's own
// locale (a widget's "locale" property) is Swahili or the program's language
// setting is; without a view, the setting alone.
QString tlTr(const QObject* context, const QString& text);

// A stored status word as a view shows it: a state, never a command. Where
// the English word is also a button's ("Open"), the translation holds the
// state under "status: " and the word ("status: Open" reads "Wazi" while the
// button "Open" reads "Fungua"); other statuses are looked up as they are.
QString tlStatus(const QObject* context, const QString& status);

// A count with its noun, the one way every screen writes one: in English the
// figure, a space and the noun ("1 customer", "1,250 customers"); in Swahili
// the noun in its class form for one or for more, a space and the figure
// ("mteja 1", "wateja 2"). `one` and `many` are the English singular and
// plural; a noun the translation lacks stays English. The figure is grouped
// by thousands.
QString tlCountFor(const QString& language, qint64 n, const QString& one, const QString& many);
// The same in the language of the view (its locale when Swahili, else the
// program's setting; the setting alone without a view).
QString tlCount(const QObject* context, qint64 n, const QString& one, const QString& many);

// The nouns counted in Swahili: English one and more, each an id of the
// translation (Swahili nouns change their class prefix: mteja / wateja).
struct TlNounRow {
    const char* one;
    const char* many;
};
std::span<const TlNounRow> tlNounTable();

// Whether the Swahili translation compiled into the program loaded.
bool tlSwahiliLoaded();

} // namespace tillora
