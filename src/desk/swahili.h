#pragma once

#include <QString>

#include <cstddef>
#include <span>

class QObject;

namespace tillora {

// One row of the Swahili table: the English text exactly as screens pass it,
// and what Swahili screens show instead.
struct TlTrRow {
    const char* english;
    const char* swahili;
};

// The whole table, in its order.
std::span<const TlTrRow> tlTrTable();

// Whether a language code names Swahili: "sw", or "sw_KE" / "sw-KE" and the
// like, in any letter case.
bool isSwahiliCode(const QString& code);

// The text to show in the language with this code: its Swahili form when the
// language is Swahili ("sw", also "sw_KE") and the table has the text as an
// exact key (no trimming, letter case kept); else the text unchanged.
QString tlTrFor(const QString& language, const QString& text);

// The same for a view: the language of the view's own locale (a widget's
// "locale" property). A missing view or one without a locale shows the text unchanged.
QString tlTr(const QObject* context, const QString& text);

} // namespace tillora
