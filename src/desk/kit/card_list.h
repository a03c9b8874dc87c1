#pragma once

#include "desk/kit/icons.h"

#include <QColor>
#include <QImage>
#include <QListView>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace tillora {

namespace card_list_detail {
class CardModel;
class CardDelegate;
} // namespace card_list_detail

// A small icon button at the right of a card (before its figure): a tap on
// it gives actionClicked and not cardClicked.
struct DeskCardAction {
    DeskIcon icon;
    QColor colour;
    QString tip; // its tooltip
};

// One card of a DeskCardList: the title in bold on one line, the detail in
// ink on at most two lines, the note muted on one line (each left out when
// empty, each cut with an ellipsis), the figure on the right in its colour
// with the figure note muted and small beneath it (when not empty), and a bar
// in `bar` at the left when that colour is valid.
struct DeskCardItem {
    QString title;
    QString detail;
    QString note;
    QString figure;
    QColor figureColour;
    QString figureNote;
    QColor bar;
    QVariant key; // what the caller knows the card by
    QColor detailColour; // the detail's colour when valid, else ink
    std::vector<DeskCardAction> actions;
    // The picture at the top of a tile (a list set out as tiles): made by
    // `picture` for the size of its area the first time the tile is painted,
    // and kept for the card's key while the list lives. Without one, or when
    // it gives a null image, `pictureIcon` is drawn large in `pictureColour`
    // (the muted colour when not valid) with `pictureLabel` under it.
    std::function<QImage(const QSize& box)> picture;
    DeskIcon pictureIcon = DeskIcon::document;
    QColor pictureColour;
    QString pictureLabel;
};

// How a list's cards are set out: the title's weight, the note's size, the
// padding inside a card, the space between its lines and below each card.
struct DeskCardLook {
    int titleWeight = 600;
    double noteSize = 12.5;
    int padX = 14;
    int padY = 10;
    int lineGap = 3;
    int gap = 20;
    // Above 0: the cards are set out as tiles side by side, row after row,
    // each at most tileWidth wide (all of one width, narrower only when the
    // list is) and tileHeight high, `gap` apart across and down. A tile
    // shows from the top its picture (pictureHeight high), the title, the
    // detail on one line and the note on up to two; no figure, no actions.
    int tileWidth = 0;
    int tileHeight = 0;
    int pictureHeight = 0;
};

// A list of cards painted by a delegate (no widgets per card), so only the
// cards on screen are drawn and hundreds show at once. The cards look like
// TlCard's: a surface with a thin border, rounded corners and a soft shadow.
// No selection; a click gives cardClicked (or actionClicked over one of the
// card's action buttons), which a list that wants none ignores; a click gives it the focus.
// Tab reaches it too: it then has a current card (the clicked one, else the
// first on screen) with the kit's focus ring around it; Up and Down, Page Up
// and Page Down, Home and End (and, for tiles, Left and Right; Up and Down
// then move a row of tiles) move the current card and scroll it into view,
// and Enter or Return gives cardClicked for it, as a click would. The action
// buttons stay for the mouse. The wheel scrolls. The whole title shows as
// the tooltip over a card's title, the whole detail over its detail.
//
// The model's rows are the cards: Qt::DisplayRole the title, and the roles
// below.
class DeskCardList : public QListView {
    Q_OBJECT
public:
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kBarRole = Qt::UserRole + 1; // the bar's colour name, "#rrggbb"
    static constexpr int kDetailRole = Qt::UserRole + 2;
    static constexpr int kNoteRole = Qt::UserRole + 3;
    static constexpr int kFigureRole = Qt::UserRole + 4;
    static constexpr int kFigureColourRole = Qt::UserRole + 5; // a QColor
    static constexpr int kFigureNoteRole = Qt::UserRole + 6;

    explicit DeskCardList(const DeskCardLook& look = {}, QWidget* parent = nullptr);
    ~DeskCardList() override;

    // Shows these cards; the list stays where it was scrolled to. The current
    // card stays the one with the same key when it is still there, else the
    // one at the same place (the last when the list got shorter).
    void setCards(std::vector<DeskCardItem> cards);
    // The current card's row, -1 when there is none.
    int currentCard() const;
    // Makes a row the current card (none when out of range), without scrolling.
    void setCurrentCard(int row);
    // The row of the first card with this key, -1 when none has it.
    int rowOfKey(const QVariant& key) const;
    int count() const;
    const DeskCardItem& card(int row) const;
    // Where a card and one of its action buttons are, in the viewport's
    // coordinates (empty when the row or action does not exist).
    QRect cardRect(int row) const;
    QRect actionRect(int row, int action) const;
    // Tiles: how many stand side by side at the list's width (1 otherwise).
    int across() const;
    // Whether a tile's picture has been made and gave an image.
    bool showsPicture(int row) const;

signals:
    void cardClicked(int row);
    void actionClicked(int row, int action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    card_list_detail::CardModel* cardModel;
    card_list_detail::CardDelegate* delegate;
    DeskCardLook shape;
    int pressedRow = -1;
};

} // namespace tillora
