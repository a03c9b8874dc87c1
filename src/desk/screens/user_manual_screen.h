#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QScrollArea;

class QAction;

namespace tillora {

class DeskPage;

// The searchable guide to the pharmacy's daily work, in English or Swahili.
class UserManualScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserManualScreen(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The language in effect for this page: the view's own Swahili locale, or
    // the program's setting.
    QString language() const;
    // Lists the chapters again when the language or the search text changed
    // since the last listing; an unchanged listing keeps the cards as the
    // user opened or closed them.
    void redraw();

    DeskPage* page;
    QWidget* body;
    QLineEdit* search;
    QScrollArea* scroll;
    QString query; // the search text, trimmed
    QString shownLanguage;
    QString shownQuery;
    bool drawn = false;
    bool shownDark = false;
    // Counts the listings: the cards left for the next turn belong to the
    // listing they were made for, and a newer one drops them.
    int listing = 0;
    QAction* searchIcon = nullptr;
};

} // namespace tillora
