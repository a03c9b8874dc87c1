#pragma once

// Whether a text people see reads as English: shared by the Swahili walk over
// every screen and the check of the texts the sources hand to toasts,
// questions and forms.
#include "desk/kit/swahili.h"
#include "desk/translation_file.h"
#include "support/english_words.h"

#include <QRegularExpression>
#include <QString>

#include <set>

namespace tillora::test {

// The Swahili of the translation file, to tell a Swahili text from an English one.
inline const std::set<QString>& swahiliValues() {
    static const std::set<QString> values = [] {
        std::set<QString> v;
        for (const TranslationMessage& m : translationFile()) v.insert(m.swahili);
        return v;
    }();
    return values;
}

inline bool isTableKey(const QString& text) { return tlTrFor(QStringLiteral("sw"), text) != text; }

} // namespace tillora::test
