#pragma once

#include "desk/screen.h"
#include "desk/manual/user_manual.h"

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tillora {

// The desktop guide, read chapter by chapter: the chapter list on the left,
// the open chapter on the right with buttons to the one before and after.
// Opens on the first chapter; the open chapter is forgotten with the tab.
//
// Parts by object name: "manualChapter_<n>" (list rows, n from 0),
// "manualTitle", "manualParagraph" (each), "manualBack", "manualNext".
class DesktopManualScreen : public DeskScreen {
    Q_OBJECT
public:
    // `modules` is the program's module table; the chapters name its
    // screens and keys.
    explicit DesktopManualScreen(const std::vector<DeskModule>& modules, QWidget* parent = nullptr);
    // The manual's fixed texts: a committed write changes nothing in them.
    bool followsData() const override { return false; }

    const std::vector<ManualChapter>& chapters() const { return list; }
    int current() const { return index; }
    // Opens a chapter; an index out of range or the open one changes nothing.
    void open(int chapter);
    void back() { open(index - 1); }
    void next() { open(index + 1); }

protected:
    // The manual's fixed texts: nothing of the database.
    void load() override { readsNoData(); }
    void render() override;

private:
    // What the page's colours and captions were made for.
    static QString pageKey();
    // The whole page: the chapter list and the open chapter beside it.
    void buildPage();
    QWidget* chapterList(QWidget* parent);
    // The open chapter, in its card (the card stays; its inside is new).
    void fillChapterView();
    // The list rows' look for the open chapter.
    void markOpenRow();

    std::vector<ManualChapter> list;
    int index = 0;
    QWidget* shown = nullptr;
    QString builtFor;
    std::vector<QPushButton*> rows;
    std::vector<QLabel*> rowIcons;
    QScrollArea* view = nullptr;
};

} // namespace tillora
