/*
 * Reads the translation XML on the first call of translationFile() and hands the same list to
 * later callers. A file that cannot be opened or parsed gives an empty list, which a caller must
 * check before looping.
 */
#pragma once

// The Swahili translation file as a translator leaves it: each message's id
// (the English text), its Swahili and whether it is finished.
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <vector>

namespace tillora::test {

struct TranslationMessage {
    QString id;
    QString swahili;
    bool finished = false;
};

inline const std::vector<TranslationMessage>& translationFile() {
    static const std::vector<TranslationMessage> messages = [] {
        std::vector<TranslationMessage> out;
        QFile file(QStringLiteral(TILLORA_TRANSLATION_FILE));
        if (!file.open(QIODevice::ReadOnly)) return out;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("message")) {
                out.push_back({xml.attributes().value(QLatin1String("id")).toString(), {}, false});
            } else if (xml.name() == QLatin1String("translation") && !out.empty()) {
                // Read before readElementText(), which moves the reader on past this start tag.
                const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                out.back().swahili = xml.readElementText();
                out.back().finished = !unfinished;
            }
        }
        // Drops the messages read before the error, so a file cut short does not pass for a
        // complete one.
        if (xml.hasError()) out.clear();
        return out;
    }();
    return messages;
}

} // namespace tillora::test
