/*
 * Builds the two-pane frame that surrounds a form, plus the small widgets and helpers such forms
 * use. The constructor makes the brand pane from the static texts, then moves the given form into
 * a scroll area on the right. A form typically runs its work through failureOf() and hands the
 * result to setError(): an empty string hides the error line, and any other text shows it.
 */
#include "desk/screens/auth_frame.h"

#include "store/errors.h"

#include "desk/product/maker_contact.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/splash.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "store/translatable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A pane filled with one colour, read when it is drawn so that a change of
// palette shows at the next paint.
class FilledPane final : public QWidget {
public:
    // The function is called at every paint, so it must not be empty.
    FilledPane(std::function<QColor()> colour, QWidget* parent) : QWidget(parent), fill(std::move(colour)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), fill());
    }

private:
    std::function<QColor()> fill;
};

// An icon in a light rounded box, then its text, in white.
QWidget* featureLine(DeskIcon icon, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* box = new QLabel(line);
    box->setFixedSize(44, 44);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(deskIconPixmap(icon, Qt::white, 22));
    box->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 36); border-radius: 12px;"));
    // Aligned to the top, so the box stays beside the first line when the text wraps.
    row->addWidget(box, 0, Qt::AlignTop);
    QLabel* words = plainLabel(text, deskFont(15.5), withAlpha(Qt::white, 0.92), line);
    words->setWordWrap(true);
    // The stretch gives the text all the width left by the box, which is the width it wraps to.
    row->addWidget(words, 1, Qt::AlignVCenter);
    return line;
}

QWidget* makeBrandPane(QWidget* parent) {
    auto* pane = new FilledPane([] { return hue::brandBlue; }, parent);
    pane->setObjectName(QStringLiteral("authBrand"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(56, 48, 56, 40);
    column->setSpacing(0);

    auto* top = new QHBoxLayout();
    top->setSpacing(16);
    // The mark's square is the pane's own blue: a light plate sets it off.
    auto* plate = new QFrame(pane);
    plate->setObjectName(QStringLiteral("authMarkPlate"));
    // The selector names this one frame, so the style does not spread to widgets inside the plate.
    plate->setStyleSheet(QStringLiteral("QFrame#authMarkPlate { background: rgba(255, 255, 255, 46);"
                                        " border-radius: 18px; }"));
    auto* plateLayout = new QVBoxLayout(plate);
    plateLayout->setContentsMargins(4, 4, 4, 4);
    plateLayout->addWidget(new TilloraMark(54, plate));
    top->addWidget(plate, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    names->addWidget(plainLabel(QStringLiteral("Tillora"), poppins(800, 30), Qt::white, pane));
    names->addWidget(
        plainLabel(tlCaption(parent, TLT("Desktop Pharmacy POS")), poppins(500, 14), withAlpha(Qt::white, 0.8), pane));
    top->addLayout(names);
    top->addStretch(1);
    column->addLayout(top);

    // This stretch and the equal one after the feature lines share the spare height, which keeps
    // the tagline and features midway between the name and the foot line.
    column->addStretch(1);
    QLabel* tag = plainLabel(tlCaption(parent, AuthFrame::tagline()), poppins(600, 32), Qt::white, pane);
    tag->setWordWrap(true);
    tag->setMaximumWidth(600);
    column->addWidget(tag);
    column->addSpacing(32);
    // Paired by index with featureLines(): a line added, removed or moved there needs the same
    // change here, since the loop runs over the lines and reads the icon at the same place.
    const DeskIcon icons[] = {DeskIcon::till, DeskIcon::medicine, DeskIcon::calendar, DeskIcon::cloudOff};
    const QStringList lines = AuthFrame::featureLines();
    for (int i = 0; i < lines.size(); ++i) {
        // The gap goes between lines only; the first already has the 32 pixels under the tagline.
        if (i) column->addSpacing(16);
        QWidget* line = featureLine(icons[i], tlCaption(parent, lines[i]), pane);
        line->setMaximumWidth(600);
        column->addWidget(line);
    }
    column->addStretch(1);
    QLabel* foot = plainLabel(AuthFrame::footLine(parent), poppins(600, 13), hue::amber, pane);
    foot->setObjectName(QStringLiteral("authFoot"));
    column->addWidget(foot);
    return pane;
}

} // namespace

// The form must not be null. It is moved under this frame's widgets, so Qt deletes it with the
// frame, and child is just a pointer to it.
AuthFrame::AuthFrame(QWidget* form, QWidget* parent) : QWidget(parent), child(form) {
    auto* panes = new QHBoxLayout(this);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    brand = makeBrandPane(this);
    // The stretches 5 and 4 divide the width: at 1350 pixels the brand pane gets 750 and the form
    // pane 600, as long as no minimum size interferes.
    panes->addWidget(brand, 5);

    auto* right = new FilledPane([] { return deskColors().page; }, this);
    right->setObjectName(QStringLiteral("authFormPane"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    area = new QScrollArea(right);
    // Lets the holder grow to the size of the view, which is what gives the grid room to centre
    // the form. When the view is lower than the form needs, the holder keeps its minimum height
    // and the area scrolls.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: Tab goes round the form's fields and buttons.
    area->setFocusPolicy(Qt::NoFocus);
    auto* holder = new QWidget(area);
    auto* centre = new QGridLayout(holder);
    centre->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    form->setParent(holder);
    // Together with the margins this makes the holder at least 400 + 2 × 40 = 480 pixels wide.
    form->setFixedWidth(kFormWidth);
    centre->addWidget(form, 0, 0, Qt::AlignCenter);
    // Called once the holder has its layout, as QScrollArea requires; the area then owns the
    // holder.
    area->setWidget(holder);
    rightLayout->addWidget(area);
    panes->addWidget(right, 4);
}

// Returned untranslated; makeBrandPane() looks it up in the window's language.
QString AuthFrame::tagline() { return TLT("Every sale, batch and shilling of your pharmacy in one place."); }

// The order matters: makeBrandPane() gives each line the icon at the same index.
QStringList AuthFrame::featureLines() {
    return {TLT("Fast till with barcode scanner, split M-Pesa and cash payments, and receipts"),
            TLT("3,500+ Kenyan medicines ready in every new account"),
            TLT("Batches, expiry (FEFO), recalls, DDA and prescription registers"),
            TLT("Works fully offline. Your data never leaves this computer")};
}

// The template is translated first and filled afterwards, so the lookup sees the fixed text. A
// single arg() call with three values replaces the places in one pass, so a percent sign inside a
// value is not taken for another place.
QString AuthFrame::footLine(const QWidget* view) {
    return tlCaption(view, TLT("Powered by %1 · %2 · %3"))
        .arg(QString::fromUtf8(kMakerName), QString::fromUtf8(kMakerWebAddress),
             QString::fromUtf8(kMakerSupportNumber));
}

namespace auth {

QLabel* headingLabel(const QString& text, QWidget* parent) {
    const DeskTextStyle style = deskTitle(26);
    return plainLabel(text, style.font, style.color, parent);
}

// Only the colour comes from the muted style; the font size is set here.
QLabel* subtitleLabel(const QString& text, QWidget* parent) {
    const DeskTextStyle style = deskMuted();
    QLabel* label = plainLabel(text, deskFont(14), style.color, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* errorLabel(QWidget* parent) {
    QLabel* label = plainLabel(QString(), deskFont(13.5), hue::red, parent);
    label->setObjectName(QStringLiteral("authError"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void setError(QLabel* label, const QString& text) {
    // A refusal is looked up whole, so the store's fixed messages read in the
    // window's language.
    label->setText(tlCaption(label, text));
    // Tests the text as passed in, so the "" that failureOf() gives on success also clears an
    // earlier message.
    label->setVisible(!text.isEmpty());
}

QPushButton* mainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("kind", QStringLiteral("filled"));
    button->setFixedHeight(46);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* link(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("kind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The icon's colour is read once, at this call; the line edit owns the action that holds it.
void leadingIcon(QLineEdit* edit, DeskIcon icon) {
    edit->addAction(deskIcon(icon, deskColors().muted, 18), QLineEdit::LeadingPosition);
}

void paintNow(QWidget* widget) {
    // repaint() draws before it returns, while update() would only queue a paint that waits for
    // the event loop. A hidden widget has nothing to draw.
    if (widget->isVisible()) widget->repaint();
}

// Runs the call to its end on the calling thread. An empty function does not crash: the
// std::bad_function_call it throws is caught below and returned as text.
QString failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const UserError& e) {
        // This handler stands before the general one so that a UserError is reported by its own
        // message() and not by what().
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace auth

} // namespace tillora
