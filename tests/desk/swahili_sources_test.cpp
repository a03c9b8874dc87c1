// The texts the sources hand to people read in Swahili. Every string literal
// that is an English sentence or a capitalised word is followed to where it
// goes:
// - to the kit, which translates at the one place each goes through (the
//   message of a toast, a question's title, message or button, a form
//   dialog's title or save label, the manager-PIN question, a form field's
//   caption, a prompt's title): it must be a key of the Swahili table;
// - with an error people are shown (UserError, FormatError, ApiError,
//   ApiException, IntegrationError): the screen that catches it translates
//   it whole, so it must be a key too;
// - straight to a widget, a tooltip, a window title, a menu or a page being
//   painted (setText, setToolTip, QLabel(...), addAction, drawText, ...):
//   nothing translates it there, so it must also pass through tlTr, tlCaption
//   or the like on its way.
// A text built with + between words and values cannot be found whole:
// write it as a template with %1, translate the template, then fill it (or
// fill it with tlFill, which the kit finds again).
#include "desk/reads_english.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>
#include <set>
#include <string>

namespace tillora::test {
namespace {

// Texts kept English on purpose, with the reason.
const std::map<QString, const char*>& keptEnglish() {
    static const std::map<QString, const char*> kept = {
        {QStringLiteral("M-Pesa"), "a brand"},
        {QStringLiteral("WhatsApp"), "a brand"},
        {QStringLiteral("KRA PIN"), "the tax authority's own name for the number"},
        {QStringLiteral("Excel"), "a program's name"},
        {QStringLiteral("Tillora"), "the program's name"},
        {QStringLiteral("Ctrl+L"), "a key's name"},
        {QStringLiteral("Kiswahili"), "a language's own name, so a person finds theirs whatever is on show"},
        {QStringLiteral("Reset Password"), "the lookup's own example of a text that is no key"},
        {QStringLiteral("Quorvel"), "the maker's name"},
        {QStringLiteral("Poppins"), "a font's name"},
        {QStringLiteral("Fusion"), "the toolkit's style's name"},
        {QStringLiteral("Jubilee"), "an insurer's name"},
        {QStringLiteral("Britam"), "an insurer's name"},
        {QStringLiteral("Madison"), "an insurer's name"},
        {QStringLiteral("Minet"), "an insurer's name"},
        {QStringLiteral("Liaison"), "an insurer's name"},
        {QStringLiteral("First Assurance"), "an insurer's name"},
        {QStringLiteral("Print to PDF"), "part of a printer's name, looked for in the names of the queues"},
        {QStringLiteral("kaviro~staff#"), "the built-in pepper of the staff PINs' hashes, never shown"},
    };
    return kept;
}

// Folders whose texts never reach a Swahili screen: the store and the
// platform speak to the program, the runner starts it, the kit's language
// files are the table itself, the phone guide keeps its own chapters in both
// languages and the desktop guide is written in English only.
bool skipped(const QString& relative) {
    for (const char* folder : {"store/", "platform/", "runner/", "desk/kit/swahili.cpp", "desk/kit/kept_texts.cpp",
                               "desk/manual/", "admin/desktop_manual"})
        if (relative.startsWith(QLatin1String(folder))) return true;
    return false;
}

// The text of a C++ string literal starting at `at` (the opening quote); `at`
// moves past its closing quote. Escapes are read as the compiler reads them.
QString literalAt(const QString& source, qsizetype& at) {
    QString text;
    for (++at; at < source.size() && source[at] != QLatin1Char('"'); ++at) {
        if (source[at] != QLatin1Char('\\') || at + 1 >= source.size()) {
            text += source[at];
            continue;
        }
        const QChar next = source[++at];
        if (next == QLatin1Char('u') && at + 4 < source.size()) {
            text += QChar(source.mid(at + 1, 4).toUShort(nullptr, 16));
            at += 4;
        } else if (next == QLatin1Char('n')) {
            text += QLatin1Char('\n');
        } else {
            text += next;
        }
    }
    ++at;
    return text;
}

// Where the expression starting at `from` ends: the bracket that closes the
// one opened just before `from`, or (with `statement`) the `;` ending it.
qsizetype spanEnd(const QString& source, qsizetype from, bool statement) {
    int depth = 0;
    for (qsizetype at = from; at < source.size(); ++at) {
        const QChar c = source[at];
        if (c == QLatin1Char('"')) {
            literalAt(source, at);
            --at;
        } else if (c == QLatin1Char('\'')) {
            at += source[at + 1] == QLatin1Char('\\') ? 3 : 2;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth < 0) return at;
        } else if (c == QLatin1Char(';') && statement && depth == 0) {
            return at;
        }
    }
    return source.size();
}

// The source with its comments and the insides of its raw strings (style
// sheets, SQL, scripts) blanked, line ends kept: the scan reads the code and
// its literals only, and a quoted word in a comment is nobody's text.
QString codeOnly(const QString& source) {
    QString out = source;
    const auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < out.size(); ++i)
            if (out[i] != QLatin1Char('\n')) out[i] = QLatin1Char(' ');
    };
    for (qsizetype at = 0; at < source.size();) {
        const QChar c = source[at];
        const QChar next = at + 1 < source.size() ? source[at + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const qsizetype end = source.indexOf(QLatin1Char('\n'), at);
            blank(at, end < 0 ? source.size() : end);
            at = end < 0 ? source.size() : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), at + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            blank(at, stop);
            at = stop;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') &&
                   (at == 0 || !(source[at - 1].isLetterOrNumber() || source[at - 1] == QLatin1Char('_')))) {
            const qsizetype open = source.indexOf(QLatin1Char('('), at + 2);
            if (open < 0) break;
            const QString close = QLatin1Char(')') + source.mid(at + 2, open - at - 2) + QLatin1Char('"');
            const qsizetype end = source.indexOf(close, open);
            const qsizetype stop = end < 0 ? source.size() : end + close.size();
            // Kept as an empty literal of blanks, so its neighbours stay apart.
            blank(at + 2, stop - 1);
            at = stop;
        } else if (c == QLatin1Char('"')) {
            literalAt(source, at);
        } else if (c == QLatin1Char('\'') && !(at > 0 && source[at - 1].isLetterOrNumber())) {
            at += next == QLatin1Char('\\') ? 4 : 3;
        } else {
            ++at;
        }
    }
    return out;
}

// A literal of the sources: its text and where it stands ([begin, end), from
// its first opening quote to past its last closing one).
struct Literal {
    QString text;
    qsizetype begin;
    qsizetype end;
};

// The literals of a span; literals side by side (only blanks between) are one
// text, as the compiler joins them.
std::vector<Literal> literalsAt(const QString& source, qsizetype from, qsizetype to) {
    std::vector<Literal> found;
    bool joinNext = false;
    for (qsizetype at = from; at < to;) {
        const QChar c = source[at];
        if (c == QLatin1Char('"')) {
            const qsizetype begin = at;
            const QString text = literalAt(source, at);
            if (joinNext) {
                found.back().text += text;
                found.back().end = at;
            } else {
                found.push_back({text, begin, at});
            }
            joinNext = true;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            at += source[at + 1] == QLatin1Char('\\') ? 4 : 3;
            joinNext = false;
            continue;
        }
        if (!c.isSpace()) joinNext = false;
        ++at;
    }
    return found;
}

QStringList literalsIn(const QString& source, qsizetype from, qsizetype to) {
    QStringList texts;
    for (const Literal& l : literalsAt(source, from, to)) texts << l.text;
    return texts;
}

// Whether a literal is text for people that the table must know: an English
// sentence, or one capitalised word (a button, a title, a caption). Keys of
// the data ("name", "productName") and codes ("VAT", "%1") are not.
bool wantsSwahili(const QString& text) {
    static const QRegularExpression word(QStringLiteral("^[A-Z][a-z]+$"));
    static const QRegularExpression identifier(QStringLiteral("^\\w*_\\w*$"));
    if (identifier.match(text).hasMatch()) return false;
    return readsEnglish(text) || word.match(text).hasMatch();
}

// What is wrong with a text where it goes.
enum class Fault {
    noRow,         // people see it, and the Swahili table lacks it
    untranslated,  // it goes straight to a widget without passing through translation
    joined,        // words put together with values by +
};

const char* faultText(Fault fault) {
    switch (fault) {
    case Fault::noRow: return "no Swahili row";
    case Fault::untranslated: return "shown without translation (tlTr / tlCaption)";
    case Fault::joined: return "built with + (write a template with %1)";
    }
    return "";
}

struct Finding {
    QString text;
    int line;
    Fault fault;
};

// Where a text goes, as the call it is handed to tells.
enum class Road {
    kit,    // the kit translates it at the one place it goes through
    error,  // an error people are shown: the screen catching it translates it whole
    widget, // set on a widget or painted as it is: nothing translates it there
};

// Calls that translate what they are given in place: a literal inside one of
// them is on its way through translation.
const QRegularExpression& translatingCalls() {
    static const QRegularExpression calls(QStringLiteral(
        R"(\b(?:tlTr|tlTrFor|tlCaption|tlStatus|tlCount|tlCountFor|tlKept|tlKeepCaption|tlAddChoice|tr|qtTrId)\s*\()"));
    return calls;
}

// The kit's calls, which translate at the one place each goes through.
const QRegularExpression& kitCalls() {
    static const QRegularExpression calls(QStringLiteral(
        R"(\b(?:deskToast|tlToast|DeskToast::post|deskConfirm|tlConfirm|tlAskNumber|labelledField|field|DeskField|)"
        R"(TlPage|TlStat|TlEmpty|TlButton|tlHint|DeskPage|DeskPanel|Kpi|setEmptyText)\s*\()"
        R"(|\bDeskDialogOptions\s*\{)"));
    return calls;
}

// The calls a text goes to people through, each with its road.
const std::vector<std::pair<QRegularExpression, Road>>& roads() {
    static const std::vector<std::pair<QRegularExpression, Road>> all = {
        {kitCalls(), Road::kit},
        {QRegularExpression(
             QStringLiteral(R"(\b(?:UserError|FormatError|ApiError|ApiException|IntegrationError)\s*[({])")),
         Road::error},
        {QRegularExpression(QStringLiteral(
             R"(\b(?:setText|setToolTip|setPlaceholderText|setWindowTitle|setStatusTip|setWhatsThis|setTabText|)"
             R"(setTabToolTip|addTab|addAction|drawText|plainLabel|wrappedLabel|cutLabel|pill|tlBadge|)"
             R"(deskTitleButton|showMessage|setTitle|setHeaderLabels|setHorizontalHeaderLabels|)"
             R"(QTableWidgetItem|QListWidgetItem|QTreeWidgetItem|)"
             R"(QMessageBox::\w+|new\s+(?:QLabel|QPushButton|QToolButton|QCheckBox|QRadioButton|QGroupBox|QAction|)"
             R"(ElidedLabel|FitLabel))\s*\()")),
         Road::widget},
    };
    return all;
}

// The wrapper a literal stands in (QStringLiteral("..."), TLT("...")), or the
// literal alone: the operand a + would join.
std::pair<qsizetype, qsizetype> operandOf(const QString& source, const Literal& l) {
    static const QRegularExpression wrapper(
        QStringLiteral(R"((?:QStringLiteral|TLT|QLatin1String|QString::fromUtf8|QString::fromLatin1)\s*\(\s*$)"));
    const qsizetype lookBack = std::max<qsizetype>(0, l.begin - 40);
    const auto m = wrapper.match(source.mid(lookBack, l.begin - lookBack));
    if (!m.hasMatch()) return {l.begin, l.end};
    qsizetype end = l.end;
    while (end < source.size() && source[end].isSpace()) ++end;
    if (end < source.size() && source[end] == QLatin1Char(')')) ++end;
    return {lookBack + m.capturedStart(), end};
}

QChar neighbour(const QString& source, qsizetype at, int step) {
    for (; at >= 0 && at < source.size(); at += step)
        if (!source[at].isSpace()) return source[at];
    return {};
}

// Whether the literal is an operand of + (or the right side of +=).
bool joinedByPlus(const QString& source, const Literal& l) {
    const auto [begin, end] = operandOf(source, l);
    qsizetype before = begin - 1;
    while (before >= 0 && source[before].isSpace()) --before;
    if (before >= 0 && source[before] == QLatin1Char('=') && before > 0 && source[before - 1] == QLatin1Char('+'))
        return true;
    if (before >= 0 && source[before] == QLatin1Char('+') && (before == 0 || source[before - 1] != QLatin1Char('+')))
        return true;
    return neighbour(source, end, 1) == QLatin1Char('+');
}

// Words among the text (not only figures, signs or separators).
bool hasWords(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return word.match(text).hasMatch();
}

// Calls whose texts are the program's own: log lines (to the end of their
// statement, captured), names of objects and properties, keys of settings,
// the headers of a request.
const QRegularExpression& programCalls() {
    static const QRegularExpression calls(QStringLiteral(
        R"(\b(?:(qWarning|qDebug|qInfo|qCritical|qFatal)|Q_ASSERT_X|static_assert|headers\.emplace_back|headers\s*=|setRawHeader|setObjectName|setProperty|property|findChild|)"
        R"(findChildren|inherits|QSettings|value|contains|setValue|remove|startsWith|endsWith|compare)\s*(?:<[^>]*>)?\s*[({])"));
    return calls;
}

// Whether a literal is the program's own by its look or its place: SQL, a
// key of a row (row["Product Name"]) or a member of a table of keys.
bool programText(const QString& source, const Literal& l) {
    static const QRegularExpression sql(
        QStringLiteral(R"(^\s*(?:SELECT|INSERT|UPDATE|DELETE|WITH|CREATE|ALTER|DROP|PRAGMA|REPLACE)\b)"));
    // A piece of SQL joined into a query (" AND p.due > 0", "a BETWEEN 31 AND 60").
    static const QRegularExpression sqlPiece(QStringLiteral(
        R"(\b(?:FROM|WHERE|JOIN|AND|OR|BETWEEN|ORDER BY|GROUP BY|IS NULL|IS NOT NULL|LIKE|AS|ON|IN)\b|[=<>]\s*\?|<>)"));
    // A list of columns ("check_date, service, reading"), a stored value
    // compared in SQL ("type='Supplier'"), a column ("+created_at").
    static const QRegularExpression columns(QStringLiteral(R"(^[+-]?[a-z_]+(?:, [a-z_]+)*$|\w\s*(?:=|<>)\s*')"));
    if (columns.match(l.text).hasMatch()) return true;
    // A style sheet ("QPushButton { ... }", "border-radius: %1px;").
    static const QRegularExpression style(QStringLiteral(R"([{}]|^\s*[a-z-]+\s*:\s*[^;]*;)"));
    // A file's name or a path ("/backup of the day.zip", "Invoice-%1.pdf"),
    // a route or an action's key ("party-payment"), a header of a request.
    static const QRegularExpression path(QStringLiteral(R"(/|\.[a-z]{2,4}$|^[a-z0-9]+(?:-[a-z0-9]+)+$|^[A-Z][a-z]+-[A-Z][a-z]+(?::\s*)?$)"));
    if (sql.match(l.text).hasMatch() || sqlPiece.match(l.text).hasMatch() || style.match(l.text).hasMatch() ||
        path.match(l.text).hasMatch())
        return true;
    return neighbour(source, l.begin - 1, -1) == QLatin1Char('[') && neighbour(source, l.end, 1) == QLatin1Char(']');
}

// The faults of one source file's texts, each with its line.
std::vector<Finding> sourceFaults(const QString& written) {
    const QString source = codeOnly(written);
    std::vector<Finding> found;
    std::set<qsizetype> seen; // a literal on two roads (a toast in a label) is judged once, on the first
    // Where the translating calls, and the kit's, hold their arguments.
    std::vector<std::pair<qsizetype, qsizetype>> inPlace, byKit;
    for (auto it = translatingCalls().globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        inPlace.emplace_back(m.capturedEnd(), spanEnd(source, m.capturedEnd(), false));
    }
    // A file's own helper that gives its text translated (a lambda or a
    // function returning tlTr or tlCaption of its one argument) translates too.
    static const QRegularExpression helper(QStringLiteral(
        R"((?:\bauto\s+(\w+)\s*=\s*\[[^\]]*\]|\bQString\s+(\w+))\s*\(\s*const\s+QString\s*&\s*\w+\s*\)\s*)"
        R"((?:const\s*)?(?:->\s*QString\s*)?\{\s*return\s+(?:tlTr|tlCaption|tlTrFor)\s*\()"));
    for (auto it = helper.globalMatch(source); it.hasNext();) {
        const auto h = it.next();
        const QString name = h.captured(1).isEmpty() ? h.captured(2) : h.captured(1);
        const QRegularExpression call(QStringLiteral(R"(\b%1\s*\()").arg(name));
        for (auto c = call.globalMatch(source, h.capturedEnd()); c.hasNext();) {
            const auto m = c.next();
            inPlace.emplace_back(m.capturedEnd(), spanEnd(source, m.capturedEnd(), false));
        }
    }
    for (auto it = kitCalls().globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        byKit.emplace_back(m.capturedEnd(), spanEnd(source, m.capturedEnd(), false));
    }
    const auto within = [](const std::vector<std::pair<qsizetype, qsizetype>>& spans, qsizetype at) {
        return std::any_of(spans.begin(), spans.end(),
                           [at](const auto& span) { return at >= span.first && at < span.second; });
    };
    const auto lineOf = [&source](qsizetype at) {
        return static_cast<int>(source.left(at).count(QLatin1Char('\n'))) + 1;
    };
    const auto judge = [&](Road road, qsizetype from, qsizetype to) {
        for (const Literal& l : literalsAt(source, from, to)) {
            if (!seen.insert(l.begin).second) continue;
            const bool people = wantsSwahili(l.text) && !keptEnglish().count(l.text);
            if (hasWords(l.text) && joinedByPlus(source, l) && !keptEnglish().count(l.text.trimmed()))
                found.push_back({l.text, lineOf(l.begin), Fault::joined});
            if (!people) continue;
            if (!isTableKey(l.text))
                found.push_back({l.text, lineOf(l.begin), Fault::noRow});
            else if (road == Road::widget && !within(inPlace, l.begin) && !within(byKit, l.begin))
                found.push_back({l.text, lineOf(l.begin), Fault::untranslated});
        }
    };
    for (const auto& [call, road] : roads())
        for (auto it = call.globalMatch(source); it.hasNext();) {
            const auto m = it.next();
            judge(road, m.capturedEnd(), spanEnd(source, m.capturedEnd(), false));
        }
    // Assignments to the members of a form dialog's options or of the
    // manager-PIN question, which the kit translates.
    static const QRegularExpression options(QStringLiteral(
        R"(\b(?:DeskDialogOptions|ManagerPinQuestion)\s+(\w+)\s*[;{=])"));
    for (auto it = options.globalMatch(source); it.hasNext();) {
        const QRegularExpression member(QStringLiteral(R"(\b%1\.(?:title|saveLabel|text|fieldLabel)\s*\+?=)")
                                            .arg(it.next().captured(1)));
        for (auto m = member.globalMatch(source); m.hasNext();) {
            const auto at = m.next();
            judge(Road::kit, at.capturedEnd(), spanEnd(source, at.capturedEnd(), true));
        }
    }
    // Every other road: a text for people anywhere else (an empty list's
    // hint, a document's title, a tooltip by role, a status line, a helper's
    // argument) still needs its Swahili row, unless it is the program's own
    // (a log line, an object's name, SQL).
    std::vector<std::pair<qsizetype, qsizetype>> program;
    for (auto it = programCalls().globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        // A log line to the end of its statement (qWarning() << ...;), a call to its closing bracket.
        const bool line = !m.captured(1).isEmpty();
        program.emplace_back(m.capturedStart(), spanEnd(source, line ? m.capturedEnd() - 1 : m.capturedEnd(), line));
    }
    for (const Literal& l : literalsAt(source, 0, source.size())) {
        if (seen.count(l.begin) || within(program, l.begin) || programText(source, l)) continue;
        if (!wantsSwahili(l.text) || keptEnglish().count(l.text)) continue;
        if (joinedByPlus(source, l)) found.push_back({l.text, lineOf(l.begin), Fault::joined});
        if (!isTableKey(l.text)) found.push_back({l.text, lineOf(l.begin), Fault::noRow});
    }
    return found;
}

// How many texts the scan followed to people, to show it reaches them.
size_t textsOnTheirRoads(const QString& source) {
    size_t n = 0;
    for (const auto& road : roads())
        for (auto it = road.first.globalMatch(source); it.hasNext();) {
            const auto m = it.next();
            n += literalsAt(source, m.capturedEnd(), spanEnd(source, m.capturedEnd(), false)).size();
        }
    return n;
}

// Texts the scan still finds English, "file\ttext" (swahili_source_gaps.inc):
// the scan fails on one not listed and on a listed one no longer found, so
// the list only shrinks.
const std::set<QString>& sourceGaps() {
    static const std::set<QString> gaps = [] {
        struct Gap {
            const char* file;
            const char* text;
        };
        const Gap listed[] = {
#include "swahili_source_gaps.inc"
        };
        std::set<QString> out;
        for (const Gap& g : listed) out.insert(QString::fromUtf8(g.file) + QLatin1Char('\t') + QString::fromUtf8(g.text));
        return out;
    }();
    return gaps;
}

TEST(SwahiliSources, texts_on_their_way_to_people_are_translated_whole) {
    const QString root = QStringLiteral(TILLORA_SOURCE_DIR);
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    size_t followed = 0;
    std::set<std::pair<QString, Fault>> told;
    // Texts found that are still English, each once: "file\ttext".
    std::set<QString> english;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        if (skipped(relative)) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        const QString source = QString::fromUtf8(file.readAll());
        followed += textsOnTheirRoads(source);
        for (const Finding& f : sourceFaults(source)) {
            if (!told.insert({f.text, f.fault}).second) continue;
            english.insert(relative + QLatin1Char('\t') + f.text);
            if (sourceGaps().count(relative + QLatin1Char('\t') + f.text)) continue;
            QString pasted = f.text;
            pasted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""))
                .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            ADD_FAILURE() << relative.toStdString() << ":" << f.line << ": " << faultText(f.fault) << ":\n    {\""
                          << relative.toStdString() << "\", \"" << pasted.toStdString() << "\"},";
        }
    }
    for (const QString& gap : sourceGaps())
        EXPECT_TRUE(english.count(gap)) << "swahili_source_gaps.inc lists a text no longer found, take it off: "
                                        << gap.toStdString();
    // The scan reaches the kit's own calls: a scan that found nothing proves nothing.
    ASSERT_GT(followed, 600u);
}

// Planted sources, each with one fault or none, fed to the same scan.
TEST(SwahiliSources, the_scan_finds_english_where_people_see_it_and_leaves_texts_for_the_program) {
    struct Case {
        const char* source;
        std::vector<Fault> faults;
    };
    const Case cases[] = {
        // English people would see.
        {R"(label->setText(QStringLiteral("Nothing planted here yet.")); )", {Fault::noRow}},
        {R"(deskToast(QStringLiteral("The planted batch is not in the stock list.")); )", {Fault::noRow}},
        {R"(throw UserError(QStringLiteral("The planted sale is not ready.")); )", {Fault::noRow}},
        {R"(auto* l = new QLabel(QStringLiteral("Planted caption for the shelf"), this); )", {Fault::noRow}},
        {R"(menu->addAction(TLT("Export the planted list")); )", {Fault::noRow}},
        {R"(p.drawText(r, Qt::AlignRight, QStringLiteral("Page %1 of the planted %2").arg(a, b)); )", {Fault::noRow}},
        {R"(box->setToolTip(cond ? QString() : QStringLiteral("Not on the planted shelf")); )", {Fault::noRow}},
        // A text with a row that nothing translates on its way to a widget.
        {R"(button->setText(TLT("Save")); )", {Fault::untranslated}},
        {R"(button->setText(tlFill(TLT("Give the customer %1 back."), {name})); )", {Fault::untranslated}},
        // Sentences built with +.
        {R"(deskToast(name + QStringLiteral(": the planted amount is not a number.")); )", {Fault::joined, Fault::noRow}},
        {R"(label->setText(tlCaption(this, TLT("Cancel")) + QStringLiteral(" the planted sale")); )", {Fault::joined, Fault::noRow}},
        {R"(DeskDialogOptions options; options.title = QStringLiteral("Edit ") + name; )", {Fault::joined}},
        // Translated on the way, or not for people at all.
        {R"(label->setText(tlCaption(this, TLT("Cancel"))); )", {}},
        {R"(const auto shown = [this](const QString& t) { return tlCaption(this, t); }; b->setText(shown(TLT("Save"))); )",
         {}},
        {R"(deskToast(tlTr(this, TLT("Edit %1")).arg(name)); )", {}},
        {R"(throw UserError(tlFill(TLT("Edit %1"), {name})); )", {}},
        {R"(label->setText(name + QStringLiteral(" \u00B7 ") + kes(total)); )", {}},
        {R"(qWarning("The planted file could not be read: %s", why); )", {}},
        {R"(db.count("SELECT COUNT(*) FROM sales WHERE the_day = ? AND business_id = ?", {d, b}); )", {}},
        {R"(box->setObjectName(QStringLiteral("plantedBox")); row["productName"] = name; )", {}},
        {R"(const QString path = dir + QStringLiteral("/planted backup of the day.zip"); )", {}},
    };
    for (const Case& c : cases) {
        std::vector<Fault> faults;
        for (const Finding& f : sourceFaults(QString::fromUtf8(c.source))) faults.push_back(f.fault);
        EXPECT_EQ(faults, c.faults) << c.source;
    }
}

// A made-up screen file, read as the sources are: the planted tooltips, the
// empty list's texts, the status line and the PDF page's texts are found on
// their lines; its comments, log line and SQL are not.
TEST(SwahiliSources, a_planted_screen_file_shows_every_road_a_text_reaches_people_by) {
    QFile file(QStringLiteral(TILLORA_SOURCE_DIR "/../tests/desk/fixtures/planted_screen.cpp.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> found;
    for (const Finding& f : sourceFaults(QString::fromUtf8(file.readAll())))
        found.push_back(std::to_string(f.line) + ": " + faultText(f.fault) + ": " + f.text.toStdString());
    std::sort(found.begin(), found.end());
    const std::string noRow = faultText(Fault::noRow), untranslated = faultText(Fault::untranslated),
                      joined = faultText(Fault::joined);
    std::vector<std::string> want = {
        "11: " + noRow + ": Read the planted shelf again from the database",  // a tooltip
        "12: " + untranslated + ": Save",                                     // a tooltip's row not asked for
        "13: " + noRow + ": The planted supplier's full name and phone",      // a tooltip by its role
        "15: " + noRow + ": No planted rows yet",                             // an empty list's title
        "16: " + noRow + ": Planted rows show here once the first one is added.", // and its hint
        "18: " + noRow + ": Reading the planted file from the disk",          // a status line
        "26: " + noRow + ": Stock count of the planted shelf",                // painted on the page
        "30: " + noRow + ": Counted by the planted shift",                    // a document's title
        "31: " + joined + ":  by the planted user",                           // a document's note joined with +
        "31: " + noRow + ":  by the planted user",
    };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want);
}

TEST(SwahiliSources, the_scan_reads_literals_as_the_compiler_does) {
    struct Case {
        const char* source;
        QStringList texts;
    };
    const Case cases[] = {
        {R"(QStringLiteral("Send %1 SMS?").arg(n))", {"Send %1 SMS?"}},
        {R"(QStringLiteral("Remove the " "batch?"))", {"Remove the batch?"}},
        {R"("Saving\u2026", "a \"b\"")", {QStringLiteral("Saving\u2026"), "a \"b\""}},
        {R"(ok ? "Yes, go" : "No, stay")", {"Yes, go", "No, stay"}},
        {R"(QLatin1Char('"') + "Named")", {"Named"}},
    };
    for (const Case& c : cases) {
        const QString source = QString::fromUtf8(c.source);
        EXPECT_EQ(literalsIn(source, 0, source.size()), c.texts) << c.source;
    }
}

TEST(SwahiliSources, sentences_and_captions_want_swahili_keys_and_codes_do_not) {
    struct Case {
        const char* text;
        bool wants;
    };
    for (const Case& c : {Case{"Could not open the folder.", true}, Case{"Approve", true}, Case{"Email", true},
                          Case{"productName", false}, Case{"name", false}, Case{"payment_types", false}, Case{"VAT", false},
                          Case{"%1 \u00B7 %2", false}, Case{"Hifadhi nakala sasa", false}})
        EXPECT_EQ(wantsSwahili(QString::fromUtf8(c.text)), c.wants) << c.text;
}

} // namespace
} // namespace tillora::test
