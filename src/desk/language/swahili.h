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

// The phone app's table, in its order.
std::span<const TlTrRow> tlTrTable();
// The rows added for the desk's own screens; looked up as the table's are.
std::span<const TlTrRow> tlTrDeskTable();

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

// A count with its noun, the one way every screen writes one: in English the
// figure, a space and the noun ("1 customer", "1,250 customers"); in Swahili
// the noun in its class form for one or for more, a space and the figure
// ("mteja 1", "wateja 2"). `one` and `many` are the English singular and
// plural; a noun the Swahili table lacks stays English. The figure is grouped
// by thousands.
QString tlCountFor(const QString& language, qint64 n, const QString& one, const QString& many);
// The same in the language of the view (its locale when Swahili, else the
// program's setting; the setting alone without a view).
QString tlCount(const QObject* context, qint64 n, const QString& one, const QString& many);

// One noun of the count table: English and Swahili, one and more.
struct TlNounRow {
    const char* one;
    const char* many;
    const char* swahiliOne;
    const char* swahiliMany;
};
std::span<const TlNounRow> tlNounTable();

} // namespace tillora
