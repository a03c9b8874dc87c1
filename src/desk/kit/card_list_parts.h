/*
 * Measures, places and paints the cards of the list, and holds their data. The delegate keeps one
 * Layout, which turns a card and its item rectangle into a CardPlaces; painting, tooltips and
 * placesOf() all take their rectangles from it, so what is drawn and what answers the pointer
 * agree. The model owns the cards and, in step with them, one picture slot per card, filled when a
 * tile is first painted. The delegate reads both by row through its model pointer. Font heights
 * are measured once per Layout, so a font change needs refresh() and then fresh size hints.
 */
#pragma once

// The card list's parts behind its view: the model of the cards, where each
// part of a card goes, and how a card is painted. Only the card list uses them.

#include "desk/kit/card_list.h"
#include "desk/kit/fonts.h"
#include "desk/kit/theme.h"
#include "desk/state.h"

#include <QAbstractListModel>
#include <QHash>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace tillora {

namespace card_list_detail {

// The fonts of a card with their line heights, measured once so that placing a card need not ask
// for them again. Only the title's weight and the note's size come from the look.
struct CardFonts {
    explicit CardFonts(const DeskCardLook& look)
        : title(deskFont(14, look.titleWeight)), note(deskFont(look.noteSize)) {}
    QFont title;
    QFont detail = deskFont(12.5);
    QFont note;
    QFont figure = deskFont(16, 700);
    // The heights are initialised from the fonts above, and members are initialised in the order
    // they are declared: these lines must stay below the fonts they measure.
    int titleHeight = QFontMetrics(title).height();
    int detailHeight = QFontMetrics(detail).height();
    int noteHeight = QFontMetrics(note).height();
    int figureHeight = QFontMetrics(figure).height();
};

// Distances in pixels. With a bar and the default padX of 14, the text starts 1 + 14 + 4 + 12 = 31
// px from the row's left edge. kFigureSpace also separates the text from the action buttons, and
// the buttons from the figure.
inline constexpr int kBorder = 1, kBarWidth = 4, kBarHeight = 38, kBarSpace = 12, kFigureSpace = 12;
// An action button: its icon, the square it answers taps in, the space between two.
inline constexpr int kActionIcon = 22, kActionBox = 32, kActionGap = 4;

// Line breaks in a text count as spaces: the card has its own lines.
inline QString oneLine(QString text) {
    // Widths are measured on this form and the same form is drawn. Using the raw text in one of
    // the two places would make the line count or the column width disagree with what is painted.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Where the parts of a card go in a row of the list.
struct CardPlaces {
    // A part the card does not have keeps its null rectangle, which contains no point, so hit
    // tests on it fail without a separate check.
    QRect card, bar, title, detail, note, figure, figureNote, picture;
    // In the order of the card's own actions, so one index serves both. Left empty for tiles,
    // which is why they neither draw nor answer to buttons.
    std::vector<QRect> actions;
    // 0 means that there is no detail to draw.
    int detailLines = 0;
    // Stays 1 for ordinary cards; only placeTile() raises it to 2.
    int noteLines = 1;
};

// The geometry of a card, computed afresh from the look, the fonts and the card at each call. It
// remembers nothing about single cards, so a changed card needs no clearing here, only a new size
// hint from the view.
class Layout {
public:
    explicit Layout(const DeskCardLook& look) : look(look), fonts(look) {}

    bool tiles() const { return look.tileWidth > 0; }
    // Tiles: how many stand side by side in a list this wide, and the width
    // each takes with the gap at its right.
    int tilesAcross(int width) const { return std::max(1, width / (look.tileWidth + look.gap)); }
    // Each tile carries its gap, the last one in a row too. With tileWidth 200 and gap 20, a list
    // 700 wide holds 700 / 220 = 3 tiles of 220 each; one 150 wide holds a single tile of 150.
    // Callers here check tiles() first, as the division needs tileWidth + gap above 0.
    int tileItemWidth(int width) const {
        return std::max(1, std::min(look.tileWidth + look.gap, width / tilesAcross(width)));
    }

    // A tile: the picture, the title, the detail on one line and the note
    // on up to two, from the top.
    CardPlaces placeTile(const DeskCardItem& c, const QRect& item) const {
        CardPlaces at;
        // The gap belongs to the item and not to the card. The further 1 px is for the border: its
        // stroke is drawn half a pixel in and adds that pixel back.
        at.card = item.adjusted(0, 0, -look.gap - 1, -look.gap - 1);
        const int left = at.card.left() + kBorder + look.padX;
        // The + 1 restores the pixel taken off for the border. An item 220 wide with gap 20 and
        // padX 14 gives a card of 199 and 199 + 1 - 30 = 170 for the contents. A very narrow list
        // gives 0, never a negative width.
        const int width = std::max(0, at.card.width() + 1 - 2 * (kBorder + look.padX));
        int y = at.card.top() + kBorder + look.padY;
        at.picture = QRect(left, y, width, look.pictureHeight);
        // The picture's space is kept whether or not an image comes of it, so titles line up
        // across a row of tiles. The parts are stacked from here without regard to tileHeight,
        // which the look has to choose large enough.
        y += look.pictureHeight + look.lineGap;
        at.title = QRect(left, y, width, fonts.titleHeight);
        y += fonts.titleHeight + look.lineGap;
        if (!c.detail.isEmpty()) {
            at.detailLines = 1;
            at.detail = QRect(left, y, width, fonts.detailHeight);
            y += fonts.detailHeight + look.lineGap;
        }
        if (!c.note.isEmpty()) {
            at.noteLines = QFontMetrics(fonts.note).horizontalAdvance(oneLine(c.note)) <= width ? 1 : 2;
            at.note = QRect(left, y, width, at.noteLines * fonts.noteHeight);
        }
        return at;
    }

    // Must mirror place(), which takes the same amounts off again. With padY 10, gap 20 and
    // contents 60 high, the row is 22 + 60 + 20 = 102; place() then gets a card of 81 and an inner
    // height of 81 + 1 - 22 = 60.
    int rowHeight(const DeskCardItem& c, int width) const {
        const int lines = detailLinesAt(c, textWidth(c, 0, width));
        return 2 * (kBorder + look.padY) + innerHeight(c, lines) + look.gap;
    }

    // The row must be as wide as the width given to rowHeight(): a narrower one could wrap the
    // detail onto a second line for which no height was reserved. Bar, figure, buttons and texts
    // are each centred on their own in the inner height.
    CardPlaces place(const DeskCardItem& c, const QRect& row) const {
        if (tiles()) return placeTile(c, row);
        CardPlaces at;
        at.card = row.adjusted(0, 0, -1, -look.gap - 1);
        const int textX = row.left() + textLeft(c);
        const int width = textWidth(c, row.left(), row.right() + 1);
        at.detailLines = detailLinesAt(c, width);
        const int inner = at.card.height() + 1 - 2 * (kBorder + look.padY);
        const int innerTop = row.top() + kBorder + look.padY;
        if (c.bar.isValid())
            at.bar = QRect(row.left() + kBorder + look.padX, innerTop + (inner - kBarHeight) / 2, kBarWidth, kBarHeight);
        if (!c.figure.isEmpty()) {
            const int figureWidth = figureColumnWidth(c);
            // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 299 with
            // padX 14, a figure 60 wide starts at 225 and ends at 284, leaving 15 px for padding
            // and border.
            const int left = row.right() - kBorder - look.padX - figureWidth + 1;
            if (c.figureNote.isEmpty()) {
                at.figure = QRect(left, innerTop, figureWidth, inner);
            } else {
                // The figure and its note as one block, centred in the card.
                const int top = innerTop + (inner - figureBlockHeight(c)) / 2;
                at.figure = QRect(left, top, figureWidth, fonts.figureHeight);
                at.figureNote = QRect(left, top + fonts.figureHeight + look.lineGap, figureWidth, fonts.noteHeight);
            }
        }
        if (!c.actions.empty()) {
            // Here `right` is the first pixel after the buttons. In that 300 px row it is 285,
            // less 60 + 12 for a figure makes 213, and two buttons (68 wide) start at 145.
            // textWidth() leaves 118 px of text from 15, ending at 133, so 12 px stay free before
            // the buttons.
            int right = row.right() - kBorder - look.padX + 1;
            if (!c.figure.isEmpty()) right -= figureColumnWidth(c) + kFigureSpace;
            int left = right - actionsWidth(c);
            const int top = innerTop + (inner - kActionBox) / 2;
            for (size_t i = 0; i < c.actions.size(); ++i) {
                at.actions.emplace_back(left, top, kActionBox, kActionBox);
                left += kActionBox + kActionGap;
            }
        }
        const int texts = textsHeight(at.detailLines, !c.note.isEmpty());
        int y = innerTop + (inner - texts) / 2;
        at.title = QRect(textX, y, width, fonts.titleHeight);
        y += fonts.titleHeight + look.lineGap;
        if (at.detailLines > 0) {
            at.detail = QRect(textX, y, width, at.detailLines * fonts.detailHeight);
            y += at.detail.height() + look.lineGap;
        }
        if (!c.note.isEmpty()) at.note = QRect(textX, y, width, fonts.noteHeight);
        return at;
    }

    DeskCardLook look;
    CardFonts fonts;

private:
    int textLeft(const DeskCardItem& c) const { return kBorder + look.padX + (c.bar.isValid() ? kBarWidth + kBarSpace : 0); }
    // The text gets what the other columns leave, so a wide figure or many buttons shorten the
    // text and are not cut themselves. `right` is exclusive.
    int textWidth(const DeskCardItem& c, int left, int right) const {
        int width = right - left - textLeft(c) - kBorder - look.padX;
        if (!c.figure.isEmpty()) width -= figureColumnWidth(c) + kFigureSpace;
        if (!c.actions.empty()) width -= actionsWidth(c) + kFigureSpace;
        return std::max(0, width);
    }
    static int actionsWidth(const DeskCardItem& c) {
        const int n = static_cast<int>(c.actions.size());
        // There is one gap fewer than there are buttons: three take 3 * 32 + 2 * 4 = 104.
        return n == 0 ? 0 : n * kActionBox + (n - 1) * kActionGap;
    }
    // The figure's column: as wide as the figure or its note, whichever is wider.
    int figureColumnWidth(const DeskCardItem& c) const {
        const int figure = QFontMetrics(fonts.figure).horizontalAdvance(c.figure);
        if (c.figureNote.isEmpty()) return figure;
        return std::max(figure, QFontMetrics(fonts.note).horizontalAdvance(oneLine(c.figureNote)));
    }
    int figureBlockHeight(const DeskCardItem& c) const {
        return c.figureNote.isEmpty() ? fonts.figureHeight : fonts.figureHeight + look.lineGap + fonts.noteHeight;
    }
    // The detail's lines at a width: one when it fits, else two (the second cut).
    int detailLinesAt(const DeskCardItem& c, int width) const {
        if (c.detail.isEmpty()) return 0;
        // More than two lines' worth still counts as 2, which bounds the row's height;
        // detailLines() cuts the rest.
        return QFontMetrics(fonts.detail).horizontalAdvance(oneLine(c.detail)) <= width ? 1 : 2;
    }
    int textsHeight(int detailLines, bool note) const {
        int h = fonts.titleHeight;
        if (detailLines > 0) h += look.lineGap + detailLines * fonts.detailHeight;
        if (note) h += look.lineGap + fonts.noteHeight;
        return h;
    }
    // The columns stand side by side, so the tallest decides and their heights are not added up. A
    // card with only a title still grows to 38 for a bar or 32 for a button.
    int innerHeight(const DeskCardItem& c, int detailLines) const {
        int h = textsHeight(detailLines, !c.note.isEmpty());
        if (c.bar.isValid()) h = std::max(h, kBarHeight);
        if (!c.figure.isEmpty()) h = std::max(h, figureBlockHeight(c));
        if (!c.actions.empty()) h = std::max(h, kActionBox);
        return h;
    }
};

// The detail as drawn: its first line as the text wraps, then all the rest
// cut with an ellipsis on the second.
inline QStringList detailLines(const QString& detail, const QFont& font, int width, int lines) {
    const QString text = oneLine(detail);
    const QFontMetrics fm(font);
    if (lines <= 1) return {fm.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    // Where the second line begins. The first line's length takes in the space it was broken at,
    // which trimmed() then removes from the end.
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    return {text.left(rest).trimmed(), fm.elidedText(text.mid(rest), Qt::ElideRight, width)};
}

// A tile's picture once made (a null image when there was none to make).
struct CardPicture {
    // Tells "not tried yet" from "tried, but no image": without it, a tile whose picture fails
    // would try again at every repaint.
    bool made = false;
    QImage image;
};

// The cards and their pictures in two vectors that must keep the same length and order, since both
// are read by the same row. References handed out by at() and pictureOf() hold only until the next
// setCards().
class CardModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<DeskCardItem> next) {
        // The pictures made for cards that come again (by key) stay made: a
        // reload decodes no image twice.
        QHash<QString, CardPicture> kept;
        // Has to run before the old cards are replaced. Keys are compared by their text, so the
        // number 7 and the string "7" count as the same; of old cards sharing a key, the last with
        // a made picture wins. A failed picture is kept too and not tried again, and cards without
        // a key start afresh.
        for (size_t i = 0; i < cards.size(); ++i)
            if (pictures[i].made && cards[i].key.isValid()) kept.insert(cards[i].key.toString(), pictures[i]);
        beginResetModel();
        cards = std::move(next);
        // Before endResetModel(), because views may ask for rows as soon as the reset is
        // announced.
        pictures.assign(cards.size(), CardPicture());
        if (!kept.isEmpty())
            for (size_t i = 0; i < cards.size(); ++i)
                if (cards[i].key.isValid())
                    if (const auto found = kept.constFind(cards[i].key.toString()); found != kept.constEnd())
                        pictures[i] = *found;
        endResetModel();
    }
    const DeskCardItem& at(int row) const { return cards.at(static_cast<size_t>(row)); }
    // A tile's picture, made at the first call for the size of its area.
    const QImage& pictureOf(int row, const QSize& box) {
        CardPicture& p = pictures.at(static_cast<size_t>(row));
        if (!p.made) {
            // Set before the call, so that a null result counts as done. The size of the first
            // call is the one that stays: later calls with another box get the same image, which
            // the painter scales. The picture function must not change the cards, as it runs from
            // inside these vectors.
            p.made = true;
            if (const auto& make = cards.at(static_cast<size_t>(row)).picture) p.image = make(box);
        }
        return p.image;
    }
    bool pictureShown(int row) const {
        const CardPicture& p = pictures.at(static_cast<size_t>(row));
        return p.made && !p.image.isNull();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A card has no children, and a flat model must answer 0 for a valid parent.
        return parent.isValid() ? 0 : static_cast<int>(cards.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // data() answers a bad index with an empty value, while at() throws for a row out of
        // range.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const DeskCardItem& c = at(index.row());
        switch (role) {
        case Qt::DisplayRole: return c.title;
        case DeskCardList::kKeyRole: return c.key;
        case DeskCardList::kBarRole: return c.bar.isValid() ? c.bar.name() : QString();
        case DeskCardList::kDetailRole: return c.detail;
        case DeskCardList::kNoteRole: return c.note;
        case DeskCardList::kFigureRole: return c.figure;
        case DeskCardList::kFigureColourRole: return c.figureColour;
        case DeskCardList::kFigureNoteRole: return c.figureNote;
        default: return {};
        }
    }

private:
    std::vector<DeskCardItem> cards;
    std::vector<CardPicture> pictures; // one per card
};

class CardDelegate final : public QStyledItemDelegate {
public:
    // The view becomes the parent and deletes the delegate; the model is only pointed to and must
    // outlive its use here.
    CardDelegate(const DeskCardLook& look, CardModel* model, QListView* view)
        : QStyledItemDelegate(view), model(model), view(view), layout(look) {}

    // The width comes from the viewport and not from the option. An ordinary card's height depends
    // on it, as its detail may need one line or two, so the hints go stale when the viewport's
    // width changes.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = view->viewport()->width();
        if (layout.tiles()) return {layout.tileItemWidth(width), layout.look.tileHeight + layout.look.gap};
        return {width, layout.rowHeight(model->at(index.row()), width)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const DeskColors& c = deskColors();
        const CardFonts& f = layout.fonts;
        const DeskCardItem& card = model->at(index.row());
        const CardPlaces at = layout.place(card, option.rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The shadow: layers 1 to 4 below the card, darkest nearest it.
        const int shadowAlpha = deskDark() ? 70 : 22;
        p->setPen(Qt::NoPen);
        // The four layers are translucent and overlap, which is what makes the shadow darker near
        // the card. The lowest reaches 3.5 px below the card's edge, so a gap under 4 would let it
        // run into the next row.
        p->setBrush(QColor(0, 0, 0, shadowAlpha / 3));
        for (int i = 1; i <= 4; ++i) p->drawRoundedRect(QRectF(at.card).translated(0.5, i + 0.5), 12, 12);
        p->setPen(QPen(c.border, kBorder));
        p->setBrush(c.surface);
        // The half pixel puts the 1 px stroke on pixel centres, so the straight edges come out
        // sharp and the outline ends exactly where the gap begins.
        p->drawRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, 0.5, 0.5), 12, 12);
        if (card.bar.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(card.bar);
            p->drawRoundedRect(QRectF(at.bar), 2, 2);
        }
        p->restore();

        // After the surface, which would otherwise cover it.
        if (layout.tiles()) paintPicture(p, index.row(), card, at.picture);

        p->save();
        p->setPen(c.ink);
        p->setFont(f.title);
        p->drawText(at.title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f.title).elidedText(oneLine(card.title), Qt::ElideRight, at.title.width()));
        if (at.detailLines > 0) {
            p->setPen(card.detailColour.isValid() ? card.detailColour : c.ink);
            p->setFont(f.detail);
            int y = at.detail.top();
            for (const QString& line : detailLines(card.detail, f.detail, at.detail.width(), at.detailLines)) {
                p->drawText(QRect(at.detail.left(), y, at.detail.width(), f.detailHeight), Qt::AlignLeft | Qt::AlignVCenter,
                            line);
                y += f.detailHeight;
            }
        }
        if (!card.note.isEmpty()) {
            p->setPen(c.muted);
            p->setFont(f.note);
            // Happens only in tiles. The lines are split as for the detail: the first wrapped, the
            // second cut.
            if (at.noteLines > 1) {
                int y = at.note.top();
                for (const QString& line : detailLines(card.note, f.note, at.note.width(), at.noteLines)) {
                    p->drawText(QRect(at.note.left(), y, at.note.width(), f.noteHeight),
                                Qt::AlignLeft | Qt::AlignVCenter, line);
                    y += f.noteHeight;
                }
            } else {
                p->drawText(at.note, Qt::AlignLeft | Qt::AlignVCenter,
                            QFontMetrics(f.note).elidedText(oneLine(card.note), Qt::ElideRight, at.note.width()));
            }
        }
        if (!card.figure.isEmpty()) {
            p->setPen(card.figureColour.isValid() ? card.figureColour : c.ink);
            p->setFont(f.figure);
            // Not cut with an ellipsis: the column was measured from this very text and font.
            p->drawText(at.figure, Qt::AlignRight | Qt::AlignVCenter, card.figure);
            if (!card.figureNote.isEmpty()) {
                p->setPen(c.muted);
                p->setFont(f.note);
                p->drawText(at.figureNote, Qt::AlignRight | Qt::AlignVCenter, oneLine(card.figureNote));
            }
        }
        // The kit's icons are drawn once per size and colour: a copy here.
        for (size_t i = 0; i < at.actions.size(); ++i) {
            const DeskCardAction& a = card.actions[i];
            const QRect box = at.actions[i];
            // Centres the icon in its larger tap area: (32 - 22) / 2 = 5 px free on each side.
            const QRect icon(box.left() + (box.width() - kActionIcon) / 2, box.top() + (box.height() - kActionIcon) / 2,
                             kActionIcon, kActionIcon);
            p->drawPixmap(icon, deskIconPixmap(a.icon, a.colour.isValid() ? a.colour : c.ink, kActionIcon));
        }
        p->restore();
        // The current card of a focused list: the kit's focus ring, following
        // the card's rounded outline.
        if (view->hasFocus() && view->currentIndex() == index) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(c.accent, 2));
            p->setBrush(Qt::NoBrush);
            // The 2 px pen runs 1 px inside the card's outer edge, so the ring covers the border
            // and does not spill into the gap; the radius is 12 - 1 = 11 to match.
            p->drawRoundedRect(QRectF(at.card).adjusted(1, 1, 0, 0), 11, 11);
            p->restore();
        }
    }

    // The whole title over the title, the whole detail over the detail.
    QString tipAt(const QModelIndex& index, const QRect& row, const QPoint& pos) const {
        const DeskCardItem& card = model->at(index.row());
        const CardPlaces at = layout.place(card, row);
        for (size_t i = 0; i < at.actions.size(); ++i)
            if (at.actions[i].contains(pos)) return card.actions[i].tip;
        if (at.title.contains(pos)) return card.title;
        if (at.detailLines > 0 && at.detail.contains(pos)) return card.detail;
        return {};
    }

    CardPlaces placesOf(int row, const QRect& rect) const { return layout.place(model->at(row), rect); }
    int across(int width) const { return layout.tiles() ? layout.tilesAcross(width) : 1; }

    // New fonts after a theme or language change.
    void refresh() { layout = Layout(layout.look); }

private:
    // The picture fitted into its area and centred, else the large icon
    // with its label under it.
    void paintPicture(QPainter* p, int row, const DeskCardItem& card, const QRect& area) const {
        // Reached when pictureHeight is 0 or the tile is too narrow for its padding. Leaving
        // before pictureOf() matters: a picture made for an empty box would be kept as the tile's
        // picture.
        if (area.isEmpty()) return;
        const QImage& image = model->pictureOf(row, area.size());
        p->save();
        if (!image.isNull()) {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            // Scales up as well as down and keeps the proportions: 400 x 300 in an area of 170 x
            // 120 becomes 160 x 120, with 5 px free on each side.
            const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
            p->drawImage(QRect(QPoint(area.left() + (area.width() - fitted.width()) / 2,
                                      area.top() + (area.height() - fitted.height()) / 2),
                               fitted),
                         image);
        } else {
            constexpr int kIcon = 72;
            const QColor colour = card.pictureColour.isValid() ? card.pictureColour : deskColors().muted;
            p->drawPixmap(QRect(area.left() + (area.width() - kIcon) / 2, area.top() + (area.height() - kIcon) / 2, kIcon,
                                kIcon),
                          deskIconPixmap(card.pictureIcon, colour, kIcon));
            if (!card.pictureLabel.isEmpty()) {
                p->setPen(colour);
                p->setFont(deskFont(12, 700));
                // The icon reaches 36 px below the area's middle and the label starts at 40, so 4
                // px lie between them. The label ends at 60, so the area must be at least 120 high
                // to hold it.
                p->drawText(QRect(area.left(), area.top() + area.height() / 2 + 40, area.width(), 20), Qt::AlignCenter,
                            card.pictureLabel);
            }
        }
        p->restore();
    }

    CardModel* model;
    QListView* view;
    Layout layout;
};

} // namespace card_list_detail

} // namespace tillora
