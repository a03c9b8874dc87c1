// The texts the sources hand to the kit's messages and questions read in
// Swahili: every string literal passed as the message of a toast (deskToast,
// tlToast, DeskToast::post), as the title, message or button of a question
// (deskConfirm), as a form dialog's title or save label (DeskDialogOptions),
// as the manager-PIN question, or as the caption of a form field (field,
// DeskField, labelledField) must be a key of the Swahili table when it is an
// English sentence or a capitalised word. The kit translates these at the one
// place each goes through, so a text without a row would stay English on a
// Swahili screen. A text built with + cannot be found whole: write it as a
// template with %1 and translate the template.
#include "desk/reads_english.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tillora::test {
namespace {

// Texts kept English on purpose, with the reason.
const std::map<QString, const char*>& keptEnglish() {
    static const std::map<QString, const char*> kept = {
        {QStringLiteral("M-Pesa"), "a brand"},
        {QStringLiteral("WhatsApp"), "a brand"},
        {QStringLiteral("KRA PIN"), "the tax authority's own name for the number"},
    };
    return kept;
}

// Folders whose texts never reach a Swahili screen: the store and the
// platform speak to the program, the runner starts it, the language folder is
// the table itself and the manual keeps its own chapters in both languages.
bool skipped(const QString& relative) {
    for (const char* folder : {"store/", "platform/", "runner/", "desk/language/", "desk/manual/"})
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

// The literals of a span; literals side by side (only blanks between) are one
// text, as the compiler joins them.
QStringList literalsIn(const QString& source, qsizetype from, qsizetype to) {
    QStringList found;
    bool joinNext = false;
    for (qsizetype at = from; at < to;) {
        const QChar c = source[at];
        if (c == QLatin1Char('"')) {
            const QString text = literalAt(source, at);
            if (joinNext)
                found.last() += text;
            else
                found << text;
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

// Whether a literal is text for people that the table must know: an English
// sentence, or one capitalised word (a button, a title, a caption). Keys of
// the data ("name", "productName") and codes ("VAT", "%1") are not.
bool wantsSwahili(const QString& text) {
    static const QRegularExpression word(QStringLiteral("^[A-Z][a-z]+$"));
    static const QRegularExpression identifier(QStringLiteral("^\\w*_\\w*$"));
    if (identifier.match(text).hasMatch()) return false;
    return readsEnglish(text) || word.match(text).hasMatch();
}

struct Place {
    QString file;
    int line;
};

// Every literal the sources pass where the kit translates it, with where.
std::multimap<QString, Place> handedTexts() {
    static const QRegularExpression calls(QStringLiteral(
        R"(\b(?:deskToast|tlToast|DeskToast::post|deskConfirm|labelledField|field|DeskField)\s*\()"));
    static const QRegularExpression options(QStringLiteral(
        R"(\b(?:DeskDialogOptions|ManagerPinQuestion)\s+(\w+)\s*[;{=])"));
    static const QRegularExpression initialised(QStringLiteral(R"(\bDeskDialogOptions\s*\{)"));
    std::multimap<QString, Place> texts;
    const QString root = QStringLiteral(TILLORA_SOURCE_DIR);
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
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
        const auto add = [&](qsizetype from, qsizetype to) {
            const int line = static_cast<int>(source.left(from).count(QLatin1Char('\n'))) + 1;
            for (const QString& text : literalsIn(source, from, to)) texts.insert({text, {relative, line}});
        };
        for (auto it = calls.globalMatch(source); it.hasNext();) {
            const auto m = it.next();
            add(m.capturedEnd(), spanEnd(source, m.capturedEnd(), false));
        }
        for (auto it = initialised.globalMatch(source); it.hasNext();) {
            const auto m = it.next();
            add(m.capturedEnd(), spanEnd(source, m.capturedEnd(), false));
        }
        // Assignments to the members of an options or question variable.
        for (auto it = options.globalMatch(source); it.hasNext();) {
            const QRegularExpression member(QStringLiteral(R"(\b%1\.(?:title|saveLabel|text|fieldLabel)\s*\+?=)")
                                                .arg(it.next().captured(1)));
            for (auto m = member.globalMatch(source); m.hasNext();) {
                const auto at = m.next();
                add(at.capturedEnd(), spanEnd(source, at.capturedEnd(), true));
            }
        }
    }
    return texts;
}

TEST(SwahiliSources, texts_handed_to_toasts_questions_and_forms_have_swahili_rows) {
    const auto texts = handedTexts();
    // The scan reaches the kit's own calls: a scan that found nothing proves nothing.
    ASSERT_GT(texts.size(), 300u);
    ASSERT_TRUE(texts.count(QStringLiteral("Could not save: %1"))) << "the scan misses the form dialog";
    std::set<QString> missing;
    for (const auto& [text, place] : texts) {
        if (!wantsSwahili(text) || isTableKey(text) || keptEnglish().count(text) || missing.count(text)) continue;
        missing.insert(text);
        ADD_FAILURE() << place.file.toStdString() << ":" << place.line << ": no Swahili row for \""
                      << text.toStdString() << "\"";
    }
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
