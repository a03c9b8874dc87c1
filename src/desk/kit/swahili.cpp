/*
 * Turns English texts, counts and statuses into Swahili, using the English text itself as the
 * translation's id. Text lookups end in swahiliOf, whose empty result means "not translated" and
 * makes the callers fall back to English. The functions that take a view settle the language first
 * and then hand over to the ones that take a language code. For texts and counts a Swahili view
 * wins and otherwise the program's setting decides, so a view in another locale still reads
 * Swahili when the setting is Swahili.
 */
#include "desk/kit/swahili.h"

#include "desk/kit/swahili_qm.h"
#include "desk/state.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QTranslator>
#include <QVariant>

#include <iterator>

namespace tillora {

namespace {

// The Swahili translation, compiled by lrelease from translations/tillora_sw.ts
// into the program (swahili_qm.cpp, written by the build). Loaded once.
const QTranslator& swahili() {
    // Made on the first call and never deleted, so the reference stays valid until the program
    // ends. QTranslator reads the compiled bytes in place, so they must live as long as it does.
    // After a failed load the translator stays empty and each lookup falls back to English.
    static const auto* translator = [] {
        auto* t = new QTranslator;
        if (!t->load(tlSwahiliQm().data(), static_cast<int>(tlSwahiliQm().size())))
            qCritical("The Swahili translation compiled into the program did not load; texts stay English.");
        return t;
    }();
    return *translator;
}

// A text's Swahili form, or a null string when the translation lacks it.
QString swahiliOf(const QString& text) {
    if (text.isEmpty()) return {};
    const QByteArray id = text.toUtf8();
    // Translations made by id carry no context, hence the null first argument.
    return swahili().translate(nullptr, id.constData());
}

// Nouns that screens count; the translation gives each form its Swahili (one
// and more differ by class prefix, words borrowed whole keep one form).
constexpr TlNounRow kNouns[] = {
    {QT_TRID_NOOP("customer"), QT_TRID_NOOP("customers")},
    {QT_TRID_NOOP("supplier"), QT_TRID_NOOP("suppliers")},
    {QT_TRID_NOOP("account"), QT_TRID_NOOP("accounts")},
    {QT_TRID_NOOP("row"), QT_TRID_NOOP("rows")},
    {QT_TRID_NOOP("item"), QT_TRID_NOOP("items")},
    {QT_TRID_NOOP("medicine"), QT_TRID_NOOP("medicines")},
    {QT_TRID_NOOP("product"), QT_TRID_NOOP("products")},
    {QT_TRID_NOOP("batch"), QT_TRID_NOOP("batches")},
    {QT_TRID_NOOP("day"), QT_TRID_NOOP("days")},
    {QT_TRID_NOOP("sale"), QT_TRID_NOOP("sales")},
    {QT_TRID_NOOP("unit"), QT_TRID_NOOP("units")},
    {QT_TRID_NOOP("tablet"), QT_TRID_NOOP("tablets")},
    {QT_TRID_NOOP("patient"), QT_TRID_NOOP("patients")},
    {QT_TRID_NOOP("copy"), QT_TRID_NOOP("copies")},
    {QT_TRID_NOOP("user"), QT_TRID_NOOP("users")},
    {QT_TRID_NOOP("message"), QT_TRID_NOOP("messages")},
    {QT_TRID_NOOP("point"), QT_TRID_NOOP("points")},
    {QT_TRID_NOOP("invoice"), QT_TRID_NOOP("invoices")},
    {QT_TRID_NOOP("receipt"), QT_TRID_NOOP("receipts")},
    {QT_TRID_NOOP("order"), QT_TRID_NOOP("orders")},
    {QT_TRID_NOOP("alert"), QT_TRID_NOOP("alerts")},
    {QT_TRID_NOOP("line"), QT_TRID_NOOP("lines")},
    {QT_TRID_NOOP("entry"), QT_TRID_NOOP("entries")},
    {QT_TRID_NOOP("payment"), QT_TRID_NOOP("payments")},
    {QT_TRID_NOOP("prescription"), QT_TRID_NOOP("prescriptions")},
    {QT_TRID_NOOP("reminder"), QT_TRID_NOOP("reminders")},
};

// Commas go in from the right, so an insertion does not move the places still to come: 1250000
// becomes "1250,000" and then "1,250,000". The sign is added last; counted as a digit it would
// turn -100 into "-,100".
QString groupedCount(qint64 n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Reads the locale as a property so that it works on a plain QObject too; one without that
// property counts as not Swahili.
bool viewIsSwahili(const QObject* context) {
    if (!context) return false;
    const QVariant locale = context->property("locale");
    return locale.isValid() && locale.canConvert<QLocale>() && locale.value<QLocale>().language() == QLocale::Swahili;
}

} // namespace

std::span<const TlNounRow> tlNounTable() { return {kNouns, std::size(kNouns)}; }

// Only exactly 1 takes the singular, so 0 gives "0 customers". The word order changes together
// with the noun: without a Swahili noun the whole count stays in the English order, figure first.
QString tlCountFor(const QString& language, qint64 n, const QString& one, const QString& many) {
    const QString figure = groupedCount(n);
    if (isSwahiliCode(language)) {
        const QString noun = swahiliOf(n == 1 ? one : many);
        if (!noun.isEmpty()) return noun + QLatin1Char(' ') + figure;
    }
    return figure + QLatin1Char(' ') + (n == 1 ? one : many);
}

QString tlCount(const QObject* context, qint64 n, const QString& one, const QString& many) {
    return tlCountFor(viewIsSwahili(context) ? QStringLiteral("sw") : DeskState::instance().locale(), n, one, many);
}

QString tlStatus(const QObject* context, const QString& status) {
    // The statuses whose word is also a command's, each as the state it names.
    static const char* const kStates[] = {QT_TRID_NOOP("status: Open")};
    const QString id = QStringLiteral("status: ") + status;
    for (const char* state : kStates)
        if (id == QLatin1String(state)) {
            // tlTr gives the id back unchanged when the language is not Swahili and also when the
            // translation lacks it. Equality therefore means the prefix must go, or the screen
            // would read "status: Open".
            const QString shown = tlTr(context, id);
            // An English view shows the stored word itself.
            return shown == id ? status : shown;
        }
    return tlTr(context, status);
}

bool tlSwahiliLoaded() { return !swahili().isEmpty(); }

// The separator is part of the test, so "SW-ke" matches while a longer code that merely starts
// with the same letters, such as "swe", does not.
bool isSwahiliCode(const QString& code) {
    return code.compare(QLatin1String("sw"), Qt::CaseInsensitive) == 0 ||
           code.startsWith(QLatin1String("sw_"), Qt::CaseInsensitive) ||
           code.startsWith(QLatin1String("sw-"), Qt::CaseInsensitive);
}

QLocale tlDateLocale(const QString& language) {
    return isSwahiliCode(language) ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English);
}

// Unlike tlTr, this does not ask the program's setting: a null view, or one whose locale is not
// Swahili, gets English dates.
QLocale tlDateLocale(const QObject* context) {
    return tlDateLocale(viewIsSwahili(context) ? QStringLiteral("sw") : QString());
}

QString tlTrFor(const QString& language, const QString& text) {
    // Leaves before any lookup, so other languages never cause the translation to load here.
    if (!isSwahiliCode(language)) return text;
    const QString swahiliText = swahiliOf(text);
    if (!swahiliText.isEmpty()) return swahiliText;
    // A message with figures or names: its template in Swahili, filled again.
    if (const auto from = tlFilledFrom(text)) {
        // A filled text is not an id itself, so its template is looked up and the same values are
        // put into the Swahili pattern. If the template is not translated either, the English text
        // is returned whole.
        const QString pattern = swahiliOf(from->first);
        if (!pattern.isEmpty()) return tlFillOnly(pattern, from->second);
    }
    return text;
}

QString tlTr(const QObject* context, const QString& text) {
    return tlTrFor(viewIsSwahili(context) ? QStringLiteral("sw") : DeskState::instance().locale(), text);
}

} // namespace tillora
