#include "desk/screens/user_manual_screen.h"

#include "desk/state.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/navigation/nav.h"
#include "desk/kit/ui.h"
#include "desk/kit/swahili.h"
#include "desk/manual/user_manual.h"
#include "store/translatable.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tillora {

namespace {

// The page carries the name of the module that opens it, so the tab and the
// page read the same ("User Manual" is the desktop manual's name).
const QString kTitle = TLT("Pharmacy Tools Guide");

// The head of a chapter card: reacts to a click, and to Space or Enter when
// it has the focus.
class ChapterHead final : public QFrame {
public:
    ChapterHead(std::function<void()> onTap, QWidget* parent) : QFrame(parent), tap(std::move(onTap)) {
        setObjectName(QStringLiteral("manualHead"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        armed = e->button() == Qt::LeftButton;
        QFrame::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool hit = armed && rect().contains(e->position().toPoint());
        armed = false;
        QFrame::mouseReleaseEvent(e);
        if (hit) tap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!e->isAutoRepeat() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return ||
                                   e->key() == Qt::Key_Enter)) {
            tap();
            return;
        }
        QFrame::keyPressEvent(e);
    }

private:
    std::function<void()> tap;
    bool armed = false;
};

// One chapter as an expandable row: the icon in brand blue and the title in
// bold; opened, the numbered paragraphs under it. The paragraphs are built the
// first time the row opens, so a full collapsed list stays light.
class ChapterTile final : public QWidget {
public:
    ChapterTile(const ManualChapter& chapter, bool expanded, QWidget* parent)
        : QWidget(parent), paragraphs(chapter.paragraphs) {
        setObjectName(QStringLiteral("manualChapter"));
        const DeskColors& c = deskColors();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        head = new ChapterHead([this] { setExpanded(!open); }, this);
        auto* row = new QHBoxLayout(head);
        row->setContentsMargins(16, 12, 12, 12);
        row->setSpacing(14);
        auto* glyph = new QLabel(head);
        glyph->setPixmap(deskIconPixmap(chapter.icon, hue::brandBlue, 24));
        row->addWidget(glyph, 0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout();
        words->setSpacing(2);
        QLabel* title = plainLabel(chapter.title, poppins(700, 14.5), c.ink, head);
        title->setObjectName(QStringLiteral("manualTitle"));
        title->setWordWrap(true);
        words->addWidget(title);
        // A chapter about screens this version does not have says so, so
        // nobody goes looking for them.
        int missing = 0;
        for (const QString& id : chapter.screens) missing += DeskNav::instance().built(id) ? 0 : 1;
        if (missing > 0) {
            const QString note = missing == chapter.screens.size()
                                     ? kNotInThisVersion
                                     : TLT("Some of its screens are not part of this version yet");
            QLabel* notBuilt = plainLabel(tlCaption(head, note), deskFont(12), c.muted, head);
            notBuilt->setObjectName(QStringLiteral("manualNotBuilt"));
            notBuilt->setWordWrap(true);
            words->addWidget(notBuilt);
        }
        row->addLayout(words, 1);
        chevron = new QLabel(head);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        layout->addWidget(head);

        setExpanded(expanded);
    }

    bool isExpanded() const { return open; }

    void setExpanded(bool expanded) {
        open = expanded;
        if (open && !body) buildBody();
        if (body) body->setVisible(open);
        chevron->setPixmap(deskIconPixmap(open ? DeskIcon::dropDown : DeskIcon::chevronRight, deskColors().muted, 20));
        setProperty("expanded", open);
    }

private:
    void buildBody() {
        const DeskColors& c = deskColors();
        body = new QWidget(this);
        body->setObjectName(QStringLiteral("manualBody"));
        auto* list = new QVBoxLayout(body);
        list->setContentsMargins(16, 0, 16, 14);
        list->setSpacing(10);
        const QFont numberFont = poppins(600, 11.5);
        const int circle = 24;
        for (int i = 0; i < paragraphs.size(); ++i) {
            auto* line = new QHBoxLayout();
            line->setSpacing(12);
            QLabel* number = plainLabel(QString::number(i + 1), numberFont, hue::brandBlue, body);
            number->setObjectName(QStringLiteral("manualNumber"));
            number->setAlignment(Qt::AlignCenter);
            number->setFixedSize(circle, circle);
            number->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; color: %3;")
                                      .arg(css(withAlpha(hue::brandBlue, 0.12)))
                                      .arg(circle / 2)
                                      .arg(css(hue::brandBlue)));
            line->addWidget(number, 0, Qt::AlignTop);
            QLabel* text = plainLabel(paragraphs[i], deskFont(13.5), c.ink, body);
            text->setObjectName(QStringLiteral("manualParagraph"));
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->addWidget(text, 1);
            list->addLayout(line);
        }
        static_cast<QVBoxLayout*>(layout())->addWidget(body);
    }

    QStringList paragraphs;
    ChapterHead* head = nullptr;
    QLabel* chevron = nullptr;
    QWidget* body = nullptr;
    bool open = false;
};

// The cards listed in the turn that lists them; a page of 720 to 900 pixels
// shows fewer.
constexpr size_t kFirstCards = 14;

QWidget* cardOf(const ManualChapter& chapter, bool expanded, QWidget* parent) {
    auto* tile = new ChapterTile(chapter, expanded, nullptr);
    auto* card = new TlCard(tile, {}, QMargins(0, 0, 0, 0), QMargins(0, 0, 0, 10), parent);
    card->setObjectName(QStringLiteral("manualCard"));
    return card;
}

} // namespace

UserManualScreen::UserManualScreen(QWidget* parent) : QWidget(parent) {
    body = new QWidget();
    // The chapter list fills the page and scrolls within it.
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);

    search = new QLineEdit(body);
    search->setObjectName(QStringLiteral("manualSearch"));
    // The hint reads the same in both languages.
    search->setPlaceholderText(tlCaption(this, TLT("Search, e.g. M-Pesa")));
    searchIcon = search->addAction(deskIcon(DeskIcon::search, deskColors().muted, 18), QLineEdit::LeadingPosition);
    search->setClearButtonEnabled(true);
    search->setMinimumHeight(44);
    column->addWidget(search);

    scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("manualList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    page = tlPage(kTitle, body, {}, nullptr, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        query = text.trimmed();
        redraw();
    });
    // A change of the program's language shows the other list with the same
    // search text; other changes of the state leave the cards as they are.
    // Until the page first shows there is no list to change.
    connect(&DeskState::instance(), &DeskState::changed, this, [this] {
        if (drawn) redraw();
    });
}

void UserManualScreen::showEvent(QShowEvent* event) {
    // The cards are made when the page first shows, inside the tab that
    // holds it: made before, moving them into the tab restyles every one.
    if (!drawn) redraw();
    QWidget::showEvent(event);
}

void UserManualScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    body->updateGeometry();
}

void UserManualScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && drawn) redraw();
}

QString UserManualScreen::language() const {
    if (locale().language() == QLocale::Swahili) return QStringLiteral("sw");
    return DeskState::instance().locale();
}

void UserManualScreen::redraw() {
    const QString lang = isSwahiliCode(language()) ? QStringLiteral("sw") : QStringLiteral("en");
    const QString q = query.toLower();
    // The cards hold the palette's colours: a theme change draws them anew.
    if (drawn && lang == shownLanguage && q == shownQuery && deskDark() == shownDark) return;
    if (drawn && deskDark() != shownDark) searchIcon->setIcon(deskIcon(DeskIcon::search, deskColors().muted, 18));
    drawn = true;
    ++listing;
    shownLanguage = lang;
    shownQuery = q;
    shownDark = deskDark();

    // In Swahili the page reads "Mwongozo" (guide), as the word list has it.
    page->titleLabel()->setText(lang == QStringLiteral("sw") ? tlTrFor(lang, QStringLiteral("User Manual")) : kTitle);

    // The old list goes at once: nothing of it is running now (the search field
    // and the state signal live outside it), and tests look at the new one.
    delete scroll->takeWidget();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("manualContent"));
    content->setAutoFillBackground(false);
    // In while empty, then filled out of sight and shown whole: a filled
    // list put into the shown scroll area would be restyled and measured
    // whole once more.
    scroll->setWidget(content);
    content->hide();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);

    const std::vector<ManualChapter> chapters = manualChapters(lang, q);
    if (chapters.empty()) {
        column->addWidget(new TlEmpty(DeskIcon::searchOff, QStringLiteral("No matching topic"), {}, content));
    } else {
        // Every listing starts the cards afresh: closed without a search,
        // open with one.
        const bool expanded = !q.isEmpty();
        // The cards a page shows first are made in this turn and the rest on
        // the next, out of sight and then laid in whole: all 36 in one turn
        // held the window for 40-50 ms.
        const size_t first = std::min(chapters.size(), kFirstCards);
        for (size_t i = 0; i < first; ++i) column->addWidget(cardOf(chapters[i], expanded, content));
        column->addStretch(1);
        if (first < chapters.size()) {
            std::vector<ManualChapter> rest(chapters.begin() + static_cast<std::ptrdiff_t>(first), chapters.end());
            auto* next = new QTimer(content);
            next->setSingleShot(true);
            next->setInterval(0);
            connect(next, &QTimer::timeout, content, [this, column, next, rest, expanded, made = listing] {
                next->deleteLater();
                if (made != listing) return;
                auto* more = new QWidget();
                more->setObjectName(QStringLiteral("manualMore"));
                auto* cards = new QVBoxLayout(more);
                cards->setContentsMargins(0, 0, 0, 0);
                cards->setSpacing(0);
                for (const ManualChapter& chapter : rest) cards->addWidget(cardOf(chapter, expanded, more));
                column->insertWidget(column->count() - 1, more);
            });
            next->start();
        }
    }
    content->show();
}

} // namespace tillora
