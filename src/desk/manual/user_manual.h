#pragma once

#include "desk/kit/icons.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tillora {

// One chapter of the pharmacy's daily-work guide: its title, its icon and its
// numbered paragraphs in reading order.
struct ManualChapter {
    QString title;
    DeskIcon icon;
    QStringList paragraphs;
    // The module ids of the screens the chapter's steps are done on.
    QStringList screens = {};
};

// The Swahili text of a chapter. It is shown with the icon of the English
// chapter at the same place and has as many paragraphs.
struct SwahiliChapter {
    QString title;
    QStringList paragraphs;
};

// The two built-in lists, of equal length and in the same order.
const std::vector<ManualChapter>& englishManual();
const std::vector<SwahiliChapter>& swahiliManual();


// The chapters to list for a language and a search text: the Swahili chapters
// (with the English icons) when the language is Swahili, else the English
// ones; with a search text, only the chapters whose title or any paragraph
// holds it, letter case and blanks around it ignored. Manual order is kept.
std::vector<ManualChapter> manualChapters(const QString& language, const QString& query);

} // namespace tillora
