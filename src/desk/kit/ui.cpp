#include "desk/kit/ui.h"

#include "desk/kit/page.h"

#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/text_colours.h"
#include "desk/kit/theme.h"
#include "desk/kit/toggle_switch.h"
#include "desk/kit/swahili.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <tuple>

namespace tillora {

QString tlCaption(const QWidget* view, const QString& text) { return tlTr(view, text); }

namespace {

const char* const kKeptEnglish = "deskKeptEnglish";
const char* const kKeptName = "deskKeptName";
constexpr int kChoiceEnglish = Qt::UserRole + 100;
constexpr int kChoiceSwahili = Qt::UserRole + 101;

// Whether a view shows Swahili: its own locale, or the program's setting.
bool showsSwahili(const QWidget* view) {
    return view->locale().language() == QLocale::Swahili || isSwahiliCode(DeskState::instance().locale());
}

// Shows the kept captions of one widget (its text, or its pick list's
// entries) again whenever its language changes.
class CaptionKeeper final : public QObject {
public:
    explicit CaptionKeeper(QWidget* widget) : QObject(widget), widget(widget) { widget->installEventFilter(this); }

    static CaptionKeeper* on(QWidget* widget) {
        for (QObject* child : widget->children())
            if (auto* keeper = dynamic_cast<CaptionKeeper*>(child)) return keeper;
        return new CaptionKeeper(widget);
    }

    void show() const {
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i) {
                const QVariant english = box->itemData(i, kChoiceEnglish);
                if (!english.isValid()) continue;
                const QString swahili = box->itemData(i, kChoiceSwahili).toString();
                box->setItemText(i, !swahili.isEmpty() && showsSwahili(box) ? swahili
                                                                             : tlCaption(box, english.toString()));
            }
        }
        if (const QVariant name = widget->property(kKeptName); name.isValid())
            deskSetAccessibleName(widget, tlCaption(widget, name.toString()));
        const QVariant english = widget->property(kKeptEnglish);
        if (!english.isValid()) return;
        const QString text = tlCaption(widget, english.toString());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label that cuts its text (cutLabel) holds it whole in its tooltip.
            if (label->property("deskElides").toBool() && label->toolTip() == label->text()) label->setToolTip(text);
            label->setText(text);
        }
        else if (auto* elided = qobject_cast<ElidedLabel*>(widget)) elided->setText(text);
        else if (auto* fit = qobject_cast<FitLabel*>(widget)) fit->setText(text);
        else if (qobject_cast<ToggleSwitch*>(widget)) deskSetAccessibleName(widget, text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setPlaceholderText(text);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget && event->type() == QEvent::LocaleChange) show();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* widget;
};

} // namespace

void tlKeepCaption(QWidget* widget, const QString& english) {
    widget->setProperty(kKeptEnglish, english);
    CaptionKeeper::on(widget)->show();
}

void tlKeepAccessibleName(QWidget* widget, const QString& english) {
    if (!widget) return;
    widget->setProperty(kKeptName, english);
    CaptionKeeper::on(widget)->show();
}

QString tlKeptEnglish(const QWidget* widget) { return widget->property(kKeptEnglish).toString(); }

void tlShowKeptCaptions(QWidget* root) {
    for (QObject* child : root->findChildren<QObject*>())
        if (auto* keeper = dynamic_cast<CaptionKeeper*>(child)) keeper->show();
}

void tlAddChoice(QComboBox* box, const QString& english, const QVariant& data, const QString& swahili) {
    box->addItem(english, data);
    const int i = box->count() - 1;
    box->setItemData(i, english, kChoiceEnglish);
    if (!swahili.isEmpty()) box->setItemData(i, swahili, kChoiceSwahili);
    CaptionKeeper::on(box)->show();
}

Json deskChosenId(const QComboBox* box) {
    if (box->currentIndex() < 0) return Json();
    return Json::parse(box->currentData().toString().toStdString(), nullptr, false);
}

namespace {

// A frame that runs an action when clicked.
class TapFrame final : public QFrame {
public:
    explicit TapFrame(std::function<void()> onTap, QWidget* parent) : QFrame(parent), tap(std::move(onTap)) {
        if (tap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        armed = tap && e->button() == Qt::LeftButton;
        QFrame::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool hit = armed && rect().contains(e->position().toPoint());
        armed = false;
        QFrame::mouseReleaseEvent(e);
        if (hit) {
            const auto run = tap;
            run();
        }
    }

private:
    std::function<void()> tap;
    bool armed = false;
};

// The cards' soft shadow: the blur of the card's rounded shape (radius 12),
// 14 wide, 2 down, black at 22 of 255 (70 in the dark palette).
constexpr int kCardRadius = 12;
constexpr int kShadowBlur = 14;
constexpr int kShadowDrop = 2;
// A template card's corner piece: the rounded corner and the blur around
// it; between two corners the shadow is the same all along the edge.
constexpr int kShadowCorner = kCardRadius + kShadowBlur + 10;

int shadowAlpha() { return deskDark() ? 70 : 22; }

// The shadow of a card of `size` alone (no card on it), around the card's
// place grown by the blur and moved down by the drop, in device pixels at
// `ratio`. Made by the toolkit's own drop-shadow effect, so it is the very
// blur a card with that effect showed; the shadow is cast far to the right
// of the card, so that none of the card is drawn over it.
QImage shadowOf(QSize size, qreal ratio, int alpha) {
    const QSizeF device = QSizeF(size) * ratio;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), device), kCardRadius * ratio, kCardRadius * ratio);
    QGraphicsScene scene;
    auto* item = scene.addPath(shape, Qt::NoPen, QBrush(Qt::black));
    // An even distance keeps the blur's pixel grid where it is for a card.
    const qreal away = 2 * std::ceil(device.width() / 2 + kShadowBlur + 8);
    auto* effect = new QGraphicsDropShadowEffect();
    effect->setBlurRadius(kShadowBlur);
    effect->setOffset(away, kShadowDrop * ratio);
    effect->setColor(QColor(0, 0, 0, alpha));
    item->setGraphicsEffect(effect);
    const QRectF around =
        QRectF(QPointF(away, kShadowDrop * ratio), device).adjusted(-kShadowBlur * ratio, -kShadowBlur * ratio,
                                                                    kShadowBlur * ratio, kShadowBlur * ratio);
    // The scene draws an item only where the item itself is, whatever its
    // effect adds: the picture spans the card too, and the shadow is cut out.
    const QRectF spanned(QPointF(0, around.top()), around.bottomRight());
    QImage image(spanned.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The card's own rounded corners are drawn smooth.
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), spanned.size()), spanned);
    }
    return image.copy(QRectF(QPointF(around.left(), 0), around.size()).toRect());
}

// Cached shadows: one template per palette and pixel ratio that a card of
// any size is cut from (corners kept, edges stretched), and whole ones for
// cards too small to cut.
const QImage& cachedShadow(QSize size, qreal ratio, int alpha) {
    static std::map<std::tuple<int, int, qreal, int>, QImage> cache;
    const auto key = std::make_tuple(size.width(), size.height(), ratio, alpha);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    // A card's size per shadow: a few dozen at most in a session; kept small.
    if (cache.size() > 64) cache.clear();
    return cache.emplace(key, shadowOf(size, ratio, alpha)).first->second;
}

// Paints the shadow of a card at `card` (its place in the painter's
// coordinates). Along a side longer than two corners the template's middle
// is stretched; a shorter side takes a template of its own length.
void paintCardShadow(QPainter& p, const QRect& card, qreal ratio) {
    if (card.isEmpty()) return;
    const int b = kShadowBlur;
    const int c = kShadowCorner;
    const int whole = 2 * c + 2;
    // Where the shadow lies: the card's place grown by the blur, moved down.
    const QRect out = card.adjusted(-b, -b, b, b).translated(0, kShadowDrop);
    const bool cutX = card.width() > whole, cutY = card.height() > whole;
    const QImage& tile = cachedShadow(QSize(cutX ? whole : card.width(), cutY ? whole : card.height()), ratio, shadowAlpha());
    // The cuts along one side: in the card's coordinates (to) and in the
    // template's device pixels (from): the outer edges and, on a long side,
    // the corners' inner edges.
    struct Cuts {
        int to[4];
        qreal from[4];
        int pieces;
    };
    const auto cuts = [&](int start, int end, qreal length, bool cut) {
        if (!cut) return Cuts{{start, end, 0, 0}, {0, length, 0, 0}, 1};
        const qreal corner = (b + c) * ratio;
        return Cuts{{start, start + b + c, end - b - c, end}, {0, corner, length - corner, length}, 3};
    };
    const Cuts xs = cuts(out.left(), out.right() + 1, tile.width(), cutX);
    const Cuts ys = cuts(out.top(), out.bottom() + 1, tile.height(), cutY);
    for (int row = 0; row < ys.pieces; ++row)
        for (int col = 0; col < xs.pieces; ++col) {
            // The middle lies under the card.
            if (xs.pieces == 3 && ys.pieces == 3 && row == 1 && col == 1) continue;
            p.drawImage(QRectF(xs.to[col], ys.to[row], xs.to[col + 1] - xs.to[col], ys.to[row + 1] - ys.to[row]), tile,
                        QRectF(xs.from[col], ys.from[row], xs.from[col + 1] - xs.from[col],
                               ys.from[row + 1] - ys.from[row]));
        }
}

} // namespace

// ---- TlCard ----

TlCard::TlCard(QWidget* child, std::function<void()> onTap, const QMargins& padding, const QMargins& margin,
               QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin);
    frame = new TapFrame(std::move(onTap), this);
    frame->setProperty("deskCard", true);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The shadow is painted under the frame (paintEvent) rather than by a
    // drop-shadow effect on it: an effect blurs the whole card again at
    // every repaint of anything in it.
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(padding);
    child->setParent(frame);
    inner->addWidget(child);
    outer->addWidget(frame);
}

void TlCard::paintEvent(QPaintEvent*) {
    if (!frame->isVisible()) return;
    QPainter p(this);
    paintCardShadow(p, frame->geometry(), devicePixelRatioF());
}

// ---- TlStat ----

TlStat::TlStat(const QString& label, const QString& value, const QColor& color, std::optional<DeskIcon> icon,
               QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("tlStat"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#tlStat { background: %1; border-radius: 12px; }").arg(css(withAlpha(color, 0.09))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    if (icon) {
        auto* glyph = new QLabel(this);
        glyph->setPixmap(deskIconPixmap(*icon, color, 22));
        layout->addWidget(glyph);
    }
    valueText = new FitLabel(value, this);
    valueText->setObjectName(QStringLiteral("tlStatValue"));
    valueText->setFont(deskFont(20, 700));
    // In the tile's colour, made dark (or light) enough to read on its tint.
    const QColor tile = blendOver(color, 0.09, deskColors().page);
    setTextColor(valueText, color == deskColors().ink ? color : deskReadableOn(color, tile));
    layout->addWidget(valueText);
    caption = new ElidedLabel(tlCaption(this, label), 2, this);
    caption->setObjectName(QStringLiteral("tlStatLabel"));
    caption->setFont(deskFont(12.5));
    setTextColor(caption, deskColors().muted);
    layout->addWidget(caption);
    layout->addStretch(1);
}

// ---- TlEmpty ----

TlEmpty::TlEmpty(DeskIcon icon, const QString& titleText, const QString& hint, QWidget* parent) : QWidget(parent) {
    const DeskColors& c = deskColors();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(deskIconPixmap(icon, withAlpha(c.muted, 0.7), 64));
    glyph->setAlignment(Qt::AlignCenter);
    layout->addWidget(glyph);
    // A screen keeps its empty state for its life: the texts follow the language.
    QLabel* heading = tlKept(plainLabel(QString(), poppins(600, 16), c.ink, this), titleText);
    heading->setObjectName(QStringLiteral("tlEmptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    if (!hint.isEmpty()) {
        QLabel* sub = tlKept(plainLabel(QString(), deskFont(13), c.muted, this), hint);
        sub->setObjectName(QStringLiteral("tlEmptyHint"));
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        layout->addWidget(sub);
    }
    layout->addStretch(1);
}

// ---- TlButton ----

TlButton::TlButton(const QString& label, std::function<void()> onPressed, std::optional<DeskIcon> icon,
                   std::optional<QColor> color, QWidget* parent)
    : QPushButton(parent) {
    tlKeepCaption(this, label);
    setIcon(deskIcon(icon.value_or(DeskIcon::check), Qt::white, 20));
    setIconSize(QSize(20, 20));
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A fill the white text reads on (teal or amber as they are would not).
    const QColor fill = deskReadableOn(color.value_or(hue::brandBlue), Qt::white);
    // The keyboard's place shows as the ring of the kit's filled buttons: this
    // style of its own would otherwise hide the theme's.
    const QColor ring = deskDark() ? withAlpha(Qt::white, 0.85) : deskColors().ink;
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                 " font-weight: 600; font-size: 11pt; min-height: 50px; }"
                                 "QPushButton:hover { background: %2; }"
                                 "QPushButton:focus { border: 2px solid %4; }"
                                 "QPushButton:disabled { background: %3; color: rgba(255, 255, 255, 170); }")
                      .arg(css(fill), css(fill.darker(110)), css(withAlpha(fill, 0.4)), css(ring)));
    setEnabled(static_cast<bool>(onPressed));
    setAutoDefault(true); // Enter presses it as Space does, on a page as in a dialog
    if (onPressed) connect(this, &QPushButton::clicked, this, [run = std::move(onPressed)] { run(); });
}

// ---- tlBadge ----

// The phone-derived screens' name for the kit's one pill.
QLabel* tlBadge(const QString& text, const QColor& color, QWidget* parent) { return pill(text, color, parent); }

QLabel* tlHint(const QString& english, QWidget* parent) {
    return wrappedLabel(tlCaption(parent, english), deskFont(12.5), deskColors().muted, parent);
}

QPushButton* deskTitleButton(const QString& label, DeskIcon icon, const char* name, bool filled) {
    auto* b = new QPushButton(label);
    b->setObjectName(QLatin1String(name));
    b->setIcon(deskIcon(icon, filled ? QColor(Qt::white) : deskColors().accent, 18));
    if (filled) b->setProperty("kind", "filled");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void deskSetAccessibleName(QWidget* widget, const QString& name) {
#if QT_CONFIG(accessibility)
    if (widget) widget->setAccessibleName(name);
#else
    Q_UNUSED(widget);
    Q_UNUSED(name);
#endif
}

} // namespace tillora
