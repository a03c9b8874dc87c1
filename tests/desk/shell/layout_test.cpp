// Every screen of the module table in the main window, at the smallest
// window the program allows and at the common laptop size, in English and
// Swahili, in the light and the dark palette, over a small pharmacy whose
// medicine, customer and supplier have 300-character names and whose sums
// run to twelve figures. Each screen is checked, once it shows what it read,
// for the faults a person meets first:
//  - a text cut without an ellipsis: a label or a button narrower (or lower)
//    than its text, a figure cut in a grid, a name cut in a grid or a label
//    that says nothing of the whole text in its tooltip;
//  - a widget that lies (partly) outside the window;
//  - two interactive widgets (buttons, fields, lists, grids) drawn over
//    each other;
//  - a text drawn with too little contrast against what is behind it
//    (contrast_check.h).
// Pictures of every screen in every mode are left in the build folder
// (screenshots/layout/<mode>/<module>.png).
//
// Faults still to be mended are listed below: the walk fails on a fault that
// is not listed, and on a listed one that no longer occurs (take it off then),
// so the list only shrinks.
#include "contrast_check.h"
#include "press_walk.h"
#include "support/sample_pharmacy.h"
#include "support/shop_builders.h"

#include "desk/devices/device_settings.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid.h"
#include "desk/kit/labels.h"
#include "desk/kit/splash.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/session/perms.h"
#include "desk/session/session.h"
#include "desk/kit/swahili.h"
#include "office/reports_screen.h"
#include "office/sales_history_screen.h"
#include "pharmacy/registers.h"
#include "purchasing/documents_dialogs.h"
#include "purchasing/purchase_entry_screen.h"
#include "stock/stock_card_screen.h"
#include "store/api.h"
#include "store/clock.h"
#include "till/pos_screen.h"
#include "till/till_search.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextEdit>

#include <cstdio>
#include <map>
#include <set>

namespace tillora::test {
namespace {

// One way of showing the desk.
struct Mode {
    QSize size;
    bool swahili;
    bool dark;
    QString name() const {
        return QStringLiteral("%1x%2-%3-%4")
            .arg(size.width())
            .arg(size.height())
            .arg(swahili ? QStringLiteral("sw") : QStringLiteral("en"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
};

// A fault still to be mended: the module ("shell" for the window's own
// frame), the modes it occurs in (a prefix of the mode's name: "" for every
// mode, "1180x720" for both languages and palettes at that size) and the
// fault as the walk words it.
struct KnownFault {
    const char* module;
    const char* modes;
    const char* fault;
};

const std::vector<KnownFault>& knownFaults() {
    static const std::vector<KnownFault> faults = {
#include "layout_known_faults.inc"
    };
    return faults;
}

// A batch number of 22 characters.
constexpr const char* kLongBatch = "AMX-2603-KE-LOT-004417";

// 300 characters of a name, starting with `start`.
std::string longName(const std::string& start) {
    std::string name = start;
    const std::string more = " Extended Release Community Wellness Supply";
    while (name.size() < 300) name += more;
    name.resize(300);
    return name;
}

QString screenshotRoot() {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots/layout"));
}

// A short, stable name for a widget in a fault: its object name, else its
// class with the start of its text, else its class under the nearest named
// ancestor.
QString widgetName(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (auto* e = qobject_cast<const ElidedLabel*>(w)) text = e->text();
    text = text.simplified();
    if (text.size() > 24) text = text.left(24) + QStringLiteral("...");
    QString cls = QString::fromLatin1(w->metaObject()->className());
    cls.remove(QStringLiteral("tillora::"));
    if (!text.isEmpty()) return cls + QStringLiteral(" '") + text + QStringLiteral("'");
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (!up->objectName().isEmpty()) return cls + QStringLiteral(" in ") + up->objectName();
    return cls;
}

// The part of a widget the window shows: its rectangle in the window,
// clipped by every ancestor (a scrolled-away widget gives an empty one).
QRect shownRect(const QWidget* w, const QWidget* window) {
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
        r &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    return r & window->rect();
}

// Whether a widget sits in a scrolling area (it may then lie beyond the
// window, scrolled away).
bool scrolls(const QWidget* w, const QWidget* window) {
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(up)) return true;
    return false;
}

bool interactive(const QWidget* w) {
    if (qobject_cast<const QHeaderView*>(w) || qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QCalendarWidget*>(w);
}

// The nearest interactive ancestor (a combo's field, a spin box's field, a
// grid's editor belong to it).
const QWidget* interactiveAncestor(const QWidget* w, const QWidget* window) {
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
        if (interactive(up)) return up;
    return nullptr;
}

// A label showing a text.
bool hasText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().trimmed().isEmpty();
    if (auto* e = qobject_cast<const ElidedLabel*>(w)) return !e->text().trimmed().isEmpty();
    return false;
}

// A text a person reads as a figure: a sum, a quantity, a date or time, a
// code. It holds a digit, and each word without one is a short unit or month
// ("KSh", "Nov", "pcs"); "Paracetamol 500mg Tablets" is a name.
bool figureText(const QString& text) {
    const QString t = text.simplified();
    if (!t.contains(QRegularExpression(QStringLiteral("\\d")))) return false;
    for (const QString& word : t.split(QLatin1Char(' ')))
        if (!word.contains(QRegularExpression(QStringLiteral("\\d"))) && word.size() > 4) return false;
    return true;
}

// What a text drawn cut leaves out: the whole text after what is shown (its
// ellipsis taken off).
QString hiddenPart(const QString& whole, QString shown) {
    shown = shown.simplified();
    if (shown.endsWith(QChar(0x2026))) shown.chop(1);
    shown = shown.trimmed();
    const QString all = whole.simplified();
    return all.startsWith(shown) ? all.mid(shown.size()) : all;
}

// A cut text that hides a figure (the whole text is one, or what is left out
// holds a sum, a count, a date or a code such as "AMX-2601"; the "625mg" of a
// long name's strength is the name's): a tooltip does not excuse it, the
// person needs it in sight.
bool hidesFigure(const QString& whole, const QString& shown) {
    if (figureText(whole)) return true;
    static const QRegularExpression figure(QStringLiteral("^[\\d.,:/%+-]*\\d[\\d.,:/%+-]*$"));
    static const QRegularExpression code(QStringLiteral("^(?=.*\\d)[A-Z0-9]+([-/][A-Z0-9]+)+$"));
    for (const QString& word : hiddenPart(whole, shown).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (figure.match(word).hasMatch() || code.match(word).hasMatch()) return true;
    return false;
}

bool insideToast(const QWidget* w) {
    for (const QWidget* up = w; up; up = up->parentWidget())
        if (qobject_cast<const DeskToast*>(up)) return true;
    return false;
}

class Layout : public PressWalkTest {
protected:
    void SetUp() override {
        PressWalkTest::SetUp();
        signIn();
        const int64_t cash = idOf(Api::post("payment-types", Json{{"name", "Cash"}}));
        Api::post("payment-types", Json{{"name", "M-Pesa"}});
        // The long ones: a medicine in two batches (one expired) worth twelve
        // figures at cost, a customer and a supplier who owe twelve figures
        // (more than one sale may hold: set as years of trade would leave
        // them), the supplier also owed 10,000 from this month.
        const int64_t medicine = addProduct(longName("Amoxicillin Clavulanate Potassium 625mg Film-Coated Tablets"),
                                            {{"AMX-2601", 5, "2026-02-01", 6000000, 9999999},
                                             {"AMX-2602", 100000, "2027-06-30", 6000000, 9999999}},
                                            2);
        const int64_t plain = addProduct("Paracetamol 500mg Tablets", {{"PCM-01", 100, "2028-01-31", 5, 10}}, 10);
        const int64_t customer = addParty(longName("Nyambura Wanjiku-Achieng Chepkoech Kamau"), "Retailer", "0711234567");
        const int64_t supplier = addParty(longName("Dawa Bora Pharmaceutical Distributors Kenya Limited"), "Supplier",
                                          "0722345678");
        const int64_t sale = addSale({{medicine, "AMX-2602", 99, 9999999}}, cash, 1000, customer, "2026-03-09T10:00:00");
        addSale({{plain, "PCM-01", 3, 10}}, cash, 30, 0, "2026-03-10T08:00:00");
        addPurchase(supplier, {{medicine, "AMX-2602", 100, 6000000}}, cash, 1000, "2026-03-01T09:00:00");
        addPurchase(supplier, {{plain, "PCM-01", 1000, 10}}, cash, 0, "2026-03-08T09:00:00");
        // A third batch with a long number and a large quantity for the
        // stock card, a pack to sell the medicine by, and a medicine with no
        // price yet (the till asks for one).
        addPurchase(supplier, {{medicine, kLongBatch, 1234567, 10}}, cash, 0, "2026-03-05T09:00:00");
        db().run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price) VALUES (?, ?, ?, ?, ?)",
                 {session().businessId, medicine, "Box of 10 strips", 100, 999999900});
        const int64_t unpriced = addProduct(longName("Ferrous Sulphate Folic Acid Haematinic Syrup"),
                                            {{"FER-01", 40, "2028-05-31", 0, 0}});
        for (const int64_t party : {customer, supplier})
            db().run("UPDATE parties SET due = ? WHERE id = ?", {123456789012.5, party});
        fillRegisters();
        addStaffWithEveryRight();
        // A row in every other list (a return, an expense, a closed shift, ...);
        // the batch held back is the expired one, so the till still sells the large one.
        fillEveryList(db(), SampleParts{session().businessId, customer, supplier, medicine, "AMX-2601", sale, cash});
        // An open order for the long medicine, so Receive Order is walked.
        db().run("INSERT INTO documents (business_id, doc_type, doc_no, party_id, party_name, doc_date, status, lines, "
                 "total, created_by) VALUES (?, 'PO', 'PO-00901', ?, ?, '2026-03-09', 'Open', ?, 600, 'Otieno')",
                 {session().businessId, supplier, longName("Dawa Bora Pharmaceutical Distributors Kenya Limited"),
                  Json::array({Json{{"product_id", medicine}, {"name", longName("Amoxicillin Clavulanate Potassium 625mg Film-Coated Tablets")},
                               {"qty", 5}, {"price", 120}}}).dump()});
        longMedicine = medicine;
        unpricedMedicine = unpriced;
        // The palette as the program switches it: its style first (the
        // window connects before any screen is made), then every view.
        QObject::connect(&DeskState::instance(), &DeskState::themeTickChanged, window.get(),
                         [] { applyDeskTheme(*qApp); });
        openShell();
    }
    int64_t longMedicine = 0;
    int64_t unpricedMedicine = 0;

    void TearDown() override {
        DeskState::instance().setLocale(QStringLiteral("en"));
        window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
        DeskState::instance().setDark(true);
        applyDeskTheme(*qApp);
        DeviceSettings::reset();
        PressWalkTest::TearDown();
    }

    static const TlSession& session() { return *DeskState::instance().session(); }

    // One entry in each of the pharmacy's registers, its texts long, its
    // amounts the largest a register takes.
    void fillRegisters() {
        const QDate today = Clock::now().date();
        for (const RegisterSpec& spec : {prescriptionRegister(), controlledDrugRegister(), clinicServicesRegister(),
                                         adverseReactionsRegister(), insuranceClaimsRegister(), refillsRegister(),
                                         fridgeLogRegister()}) {
            RegisterValues values = startingValues(spec, Json(), today);
            for (const RegisterField& f : spec.fields) {
                QString& v = values.text[f.key];
                if (f.kind == FieldKind::number) v = f.limit ? QStringLiteral("999999999") : QStringLiteral("5");
                else if (f.kind == FieldKind::text || f.kind == FieldKind::multiline)
                    v = QString::fromStdString(longName(f.label.toStdString() + " of Wanjiku-Achieng Chepkoech"));
                if (f.key.contains(QLatin1String("phone"))) v = QStringLiteral("0733456789");
                else if (f.key.contains(QLatin1String("age"))) v = QStringLiteral("45");
            }
            // Received, so the controlled drug's balance stays above zero.
            if (values.text.contains(QStringLiteral("direction"))) values.text[QStringLiteral("direction")] = "Received";
            if (values.text.contains(QStringLiteral("quantity"))) values.text[QStringLiteral("quantity")] = "1234567";
            saveRegisterEntry(db(), session().businessId, session().userId, session().userName, spec, Json(), values);
        }
    }

    // ---- The Staff page's list ----
    // The users list names staff only, never the owner who signs in: without
    // a member the page's list stays empty and none of its cells is checked.
    // One member with a long name, given every action (the longest Actions
    // summary) and a manager PIN's right, fills every column.
    void addStaffWithEveryRight() {
        Json actions = Json::array();
        for (const DeskAction& a : kDeskActions) actions.push_back(a.key);
        user(session().businessId, longName("Wanjiku-Achieng Chepkoech Pharmaceutical Technologist"), "staff",
             Json{{"desk", Json{{"role", "Store keeper"}, {"actions", actions}, {"max_discount", 100}}}});
    }
    // ----

    static int64_t idOf(const Json& answer) {
        return asInt(answer.value("data", Json::object()).value("id", Json()));
    }

    // The language as the program switches it: the setting, then the
    // window's locale, which every view of the window takes (the sidebar,
    // the tabs and the bars re-caption on it).
    void enter(const Mode& mode) {
        if (DeskState::instance().locale() != (mode.swahili ? "sw" : "en"))
            DeskState::instance().setLocale(mode.swahili ? QStringLiteral("sw") : QStringLiteral("en"));
        window->setLocale(mode.swahili ? QLocale(QLocale::Swahili, QLocale::Kenya) : QLocale(QLocale::English, QLocale::Kenya));
        if (deskDark() != mode.dark) DeskState::instance().setDark(mode.dark);
        window->resize(mode.size);
        shell->setGeometry(0, 0, mode.size.width(), mode.size.height());
        settle();
    }

    // Waits until the screen shows what it read, bounded so that a screen
    // that never answers fails rather than hangs.
    static void waitUntilRead(DeskScreen* screen) {
        bench::waitUntilRead(screen, 30000, 10);
        // Every worker ends before the page is measured: a late list changes it.
        bench::waitUntilPoolIdle(30000, 10);
        const bool busy = screen->reading() || screen->status() == DeskScreen::Status::unread ||
                          screen->status() == DeskScreen::Status::loading;
        EXPECT_FALSE(busy) << "still reading: " << screen->objectName().toStdString();
        settle();
    }

    // The module a widget belongs to: the screen's, or "shell".
    QString ownerOf(const QWidget* w, const QWidget* screen, const QString& module) const {
        for (const QWidget* up = w; up; up = up->parentWidget())
            if (up == screen) return module;
        return QStringLiteral("shell");
    }

    // Every fault the window shows now, as "module\tfault".
    std::set<QString> faultsNow(const QWidget* screen, const QString& module) {
        return faultsIn(window.get(), screen, module);
    }

    // Every fault a window (the main one, or a dialog over it) shows now.
    std::set<QString> faultsIn(const QWidget* win, const QWidget* screen, const QString& module) {
        std::set<QString> found;
        auto add = [&](const QWidget* w, const QString& fault) { found.insert(ownerOf(w, screen, module) + '\t' + fault); };
        std::vector<std::pair<const QWidget*, QRect>> controls, texts;
        const QWidget* statusBar = win->findChild<QWidget*>(QStringLiteral("deskStatusBar"));
        if (statusBar && !statusBar->isVisible()) statusBar = nullptr;
        for (const QWidget* w : win->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isVisibleTo(win) || w->width() <= 0 || w->height() <= 0) continue;
            if (w->window() != win || insideToast(w)) continue;
            const QString name = widgetName(w);
            // Outside the window, or cut off by a pane that does not scroll
            // (nothing brings the rest into sight: a total below the bottom
            // of a page, a key of the keypad under the status bar).
            const bool shows = interactive(w) || hasText(w) || qobject_cast<const QAbstractButton*>(w);
            if (!scrolls(w, win)) {
                const QRect r(w->mapTo(win, QPoint(0, 0)), w->size());
                if (!win->rect().adjusted(-1, -1, 1, 1).contains(r)) add(w, QStringLiteral("outside window: ") + name);
                else if (shows && !interactiveAncestor(w, win) && w->objectName() != QLatin1String("deskTab")) {
                    const QRect seen = shownRect(w, win);
                    if (seen.height() < r.height() - 2 || seen.width() < r.width() - 2)
                        add(w, QStringLiteral("cut off by its pane: ") + name);
                }
            }
            if (statusBar && shows && !statusBar->isAncestorOf(w) && w != statusBar &&
                shownRect(w, win).intersects(statusBar->geometry().translated(statusBar->parentWidget()->mapTo(win, QPoint(0, 0)))))
                add(w, QStringLiteral("under the status bar: ") + name);
            // Cut texts.
            if (auto* label = qobject_cast<const QLabel*>(w)) checkLabel(label, name, add);
            else if (auto* elided = qobject_cast<const ElidedLabel*>(w)) {
                if (elided->elided() && hidesFigure(elided->text(), elided->shownText()))
                    add(w, QStringLiteral("figure cut: ") + name);
                else if (elided->elided() && elided->hoverTip().isEmpty())
                    add(w, QStringLiteral("cut without tooltip: ") + name);
            } else if (auto* fit = qobject_cast<const FitLabel*>(w)) {
                // Shrunk as far as it goes and still wider than its room.
                QFont f = fit->font();
                f.setPointSizeF(fit->shownPointSize());
                if (QFontMetricsF(f).horizontalAdvance(fit->text()) > fit->contentsRect().width() + 1)
                    add(w, QStringLiteral("figure cut: ") + name);
            } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
                checkButton(button, name, add);
            } else if (auto* grid = qobject_cast<const DeskGrid*>(w)) {
                checkGrid(grid, name, add);
            } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
                checkField(edit, name, add);
            } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
                checkCombo(combo, name, add);
            } else if (auto* area = qobject_cast<const QScrollArea*>(w)) {
                // Content wider than its panel: whatever sits at its right is cut.
                if (area->horizontalScrollBar()->isVisible() && !area->property("deskScrollsSideways").toBool())
                    add(w, QStringLiteral("scrolls sideways: ") + name);
            }
            // Interactive widgets, for the overlap check.
            if (interactive(w) && !interactiveAncestor(w, win)) {
                const QRect r = shownRect(w, win);
                if (r.width() > 1 && r.height() > 1) controls.emplace_back(w, r);
            }
            // Texts and the program's mark, for the check that none is drawn
            // over another (a widget left behind by an earlier drawing of the
            // page shows so; a card shorter than its wrapped lines too).
            if (hasText(w) || qobject_cast<const TilloraMark*>(w)) {
                const QRect r = shownRect(w, win);
                if (r.width() > 1 && r.height() > 1) texts.emplace_back(w, r);
            }
        }
        checkButtonsAtEdge(win, add);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const QRect both = texts[i].second & texts[j].second;
                if (both.width() < 2 || both.height() < 2) continue;
                if (texts[i].first->isAncestorOf(texts[j].first) || texts[j].first->isAncestorOf(texts[i].first)) continue;
                QString a = widgetName(texts[i].first), b = widgetName(texts[j].first);
                if (b < a) std::swap(a, b);
                add(texts[i].first, QStringLiteral("texts overlap: ") + a + QStringLiteral(" / ") + b);
            }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const QRect both = controls[i].second & controls[j].second;
                if (both.width() < 2 || both.height() < 2) continue;
                QString a = widgetName(controls[i].first), b = widgetName(controls[j].first);
                if (b < a) std::swap(a, b);
                add(controls[i].first, QStringLiteral("overlap: ") + a + QStringLiteral(" / ") + b);
            }
        addLowContrast(win, add);
        return found;
    }

    // Texts drawn with too little contrast against what is painted behind
    // them (contrast_check.h says how, and why 3.0), measured in one picture
    // of the window; the figures go to the log.
    template <typename Add>
    static void addLowContrast(const QWidget* win, Add& add) {
        for (const LowContrast& low : lowContrastTexts(win, const_cast<QWidget*>(win)->grab().toImage())) {
            const QString name = widgetName(low.widget);
            std::printf("low contrast %.2f (text #%06x on #%06x): %s\n", low.contrast.ratio, low.contrast.text & 0xFFFFFFu,
                        low.contrast.background & 0xFFFFFFu, qPrintable(name));
            add(low.widget, QStringLiteral("low contrast: ") + name);
        }
    }

    template <typename Add>
    static void checkLabel(const QLabel* label, const QString& name, Add& add) {
        const QString text = label->text();
        if (text.isEmpty()) return;
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const QFontMetrics fm(label->font());
        // A label that lays its text on a few lines: judged by the lines it
        // draws, each of which it has the height for.
        // A line may break inside a word ("AMX-" / "2601"), so the lines are
        // matched to the text letter by letter, spaces aside.
        const QString lines = cutLabelShownText(label);
        if (!lines.isEmpty()) {
            QString drawn = lines;
            const bool ellipsis = drawn.endsWith(QChar(0x2026));
            if (ellipsis) drawn.chop(1);
            drawn.remove(QRegularExpression(QStringLiteral("\\s")));
            qsizetype at = 0, matched = 0;
            for (; at < text.size() && matched < drawn.size(); ++at)
                if (!text[at].isSpace()) {
                    if (text[at] != drawn[matched]) break;
                    ++matched;
                }
            const bool prefix = matched == drawn.size();
            const bool whole = prefix && !ellipsis && QString(text.mid(at)).trimmed().isEmpty() &&
                               fm.height() * (lines.count(QLatin1Char('\n')) + 1) <= room.height() + 3;
            if (whole) return;
            if (hidesFigure(text, prefix ? text.left(at) + QChar(0x2026) : lines))
                add(label, QStringLiteral("figure cut: ") + name);
            else if (label->toolTip() != text) add(label, QStringLiteral("cut: ") + name);
            return;
        }
        bool cut = false;
        if (label->wordWrap()) {
            cut = label->heightForWidth(label->width()) > label->height() + 2;
        } else {
            int wide = 0;
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (const QString& line : lines) wide = std::max(wide, fm.horizontalAdvance(line));
            const int indent = std::max(0, label->indent());
            cut = wide > room.width() - indent + 1 || fm.height() * lines.size() > room.height() + 3;
        }
        if (!cut) return;
        // A label that draws its text cut with an ellipsis says so, and then
        // needs the whole text in its tooltip; a figure it may not cut.
        if (label->property("deskElides").toBool() && label->toolTip() == text) {
            if (!label->wordWrap() && hidesFigure(text, fm.elidedText(text, Qt::ElideRight, room.width())))
                add(label, QStringLiteral("figure cut: ") + name);
            return;
        }
        add(label, QStringLiteral("cut: ") + name);
    }

    template <typename Add>
    static void checkButton(const QAbstractButton* button, const QString& name, Add& add) {
        if (button->text().isEmpty()) return;
        // A button that draws its text cut with an ellipsis says so, and then
        // needs the whole text in its tooltip.
        if (button->property("deskElides").toBool() && button->toolTip() == button->text()) return;
        const QSize wanted = button->sizeHint();
        if (button->width() < wanted.width() - 2 || button->height() < wanted.height() - 4)
            add(button, QStringLiteral("cut: ") + name);
    }

    // ----- buttons cut at the edge of their pane, and the till's payments -----
    // A button drawn wider than the pane that holds it is cut at the pane's
    // edge without an ellipsis, while its own size passes the check above: a
    // pane that does not scroll sideways (the till's right pane) clips content
    // wider than itself. Scrolled partly out of sight up or down is fine; the
    // rest of a text cut sideways nothing brings into sight.
    template <typename Add>
    static void checkButtonsAtEdge(const QWidget* win, Add& add) {
        for (const QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
            if (b->text().isEmpty() || !b->isVisible() || !b->isVisibleTo(win) || b->window() != win || insideToast(b))
                continue;
            const QRect shown = shownRect(b, win);
            if (shown.height() < 2 || shown.width() >= b->width() - 2) continue;
            // The shell's tab strip brings the active tab into sight itself:
            // a tab cut at its end is one click from showing whole.
            bool sideways = b->objectName() == QLatin1String("deskTab");
            for (const QWidget* up = b->parentWidget(); up && up != win && !sideways; up = up->parentWidget())
                if (auto* area = qobject_cast<const QAbstractScrollArea*>(up))
                    sideways = area->horizontalScrollBar()->isVisible() || area->property("deskScrollsSideways").toBool();
            if (!sideways) add(b, QStringLiteral("cut at the edge: ") + widgetName(b));
        }
    }

    // The till of a pharmacy with eight payment types, some of long names,
    // with a line sold and the change showing: its payment chips are checked
    // with the rest. The types are taken off again, so every other screen
    // walks with the shop's two.
    void walkTillPayments(const QString& dir, std::set<QString>& faults) {
        if (dynamic_cast<PosScreen*>(shell->tabScreen(shell->activeTab()))) {
            shell->closeTab(shell->activeTab());
            settle();
        }
        std::vector<int64_t> added;
        for (const char* name : {"M-Pesa Paybill", "Insurance (NHIF)", "Credit", "Card", "Bank transfer",
                                 "Cheque (Equity Bank Kenya Limited)"})
            added.push_back(idOf(Api::post("payment-types", Json{{"name", name}})));
        if (auto* till = opened<PosScreen>(QStringLiteral("pos"))) {
            EXPECT_EQ(till->model().payTypes.size(), 8u);
            addParacetamol(*till);
            if (auto* cash = till->findChild<QLineEdit*>(QStringLiteral("posPayAmount"))) {
                cash->selectAll();
                type(cash, QStringLiteral("1000"));
            }
            settle();
            EXPECT_GT(till->model().change(), 0) << "the change shows";
            checkWindow(QStringLiteral("pos+payments"), till, dir, faults);
            till->clear(true);
            shell->closeTab(shell->activeTab());
            settle();
        }
        for (const int64_t id : added) db().run("DELETE FROM payment_types WHERE id = ?", {id});
    }

    // A field lower than its text, a figure wider than the field (it shows
    // only the part around the cursor: "00000" of 100000), or a hint (shown
    // while it is empty) cut without its whole text in the field's tooltip.
    // (A long name typed or chosen scrolls in its field as editors do.)
    template <typename Add>
    static void checkField(const QLineEdit* edit, const QString& name, Add& add) {
        if (edit->height() < edit->sizeHint().height() - 4) add(edit, QStringLiteral("field cut: ") + name);
        const bool typed = edit->echoMode() == QLineEdit::Normal && deskNumber(edit->text()).has_value();
        const QString hint = edit->placeholderText();
        if (!typed && hint.isEmpty()) return;
        if (!typed && !edit->text().isEmpty()) return;
        const int room = deskTextRoom(edit);
        const QString shown = typed ? edit->text() : hint;
        if (QFontMetrics(edit->font()).horizontalAdvance(shown) > room + 1 && !edit->toolTip().contains(shown))
            add(edit, (typed ? QStringLiteral("figure cut: ") : QStringLiteral("hint cut: ")) + name);
    }

    // A drop-down whose chosen entry is wider than the box shows: the style
    // draws it clipped, without an ellipsis. (An editable one's field is
    // checked as a field.)
    template <typename Add>
    static void checkCombo(const QComboBox* box, const QString& name, Add& add) {
        const QString text = box->currentText();
        if (box->isEditable() || text.isEmpty()) return;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        option.frame = box->hasFrame();
        option.currentText = text;
        option.currentIcon = box->itemIcon(box->currentIndex());
        option.iconSize = box->iconSize();
        const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        int need = QFontMetrics(box->font()).horizontalAdvance(text);
        if (!option.currentIcon.isNull()) need += option.iconSize.width() + 4;
        if (need > room.width() + 1 && box->toolTip() != text) add(box, QStringLiteral("choice cut: ") + name);
    }

    template <typename Add>
    static void checkGrid(const DeskGrid* grid, const QString& name, Add& add) {
        QTableView* view = grid->view();
        QHeaderView* head = view->horizontalHeader();
        const int rows = std::min(grid->rowCount(), 40);
        for (int column = 0; column < grid->visibleCount(); ++column) {
            // Figures and codes read whole; so does a date or a sum in a
            // column of text.
            const bool figure = grid->visibleColumn(column).numeric || grid->visibleColumn(column).whole;
            bool cutFigure = false, cutNoTip = false, cutPill = false;
            const int room = head->sectionSize(column) - 20;
            for (int row = 0; row < rows; ++row) {
                const DeskCell cell = grid->cellAt(row, column);
                if (cell.text.isEmpty() || cell.checked || !cell.buttons.empty() || cell.bar) continue;
                if (cell.pill) {
                    // A pill keeps 10 pixels each side of its text; its word
                    // (a status) is read at a glance or not at all, so a cut
                    // one is a fault even with its tooltip.
                    if (QFontMetrics(deskFont(11.5, 700)).horizontalAdvance(cell.text) > room - 20) cutPill = true;
                    continue;
                }
                // The second line (a sale's moment under its number, a
                // count under a name) reads whole as the first does.
                if (!cell.sub.isEmpty() &&
                    QFontMetrics(deskFont(11.5)).elidedText(cell.sub, Qt::ElideRight, room) != cell.sub) {
                    if (figureText(cell.sub)) cutFigure = true;
                    else if (grid->cellTip(row, column).isEmpty()) cutNoTip = true;
                }
                QFont f = view->font();
                if (cell.bold) f.setWeight(QFont::DemiBold);
                if (QFontMetrics(f).horizontalAdvance(cell.text) <= room) continue;
                if (figure || figureText(cell.text)) cutFigure = true;
                else if (grid->cellTip(row, column).isEmpty()) cutNoTip = true;
            }
            const QString where = name + QStringLiteral(" column ") + QString::number(column);
            // A header shows its whole label, on one line or broken at a
            // space onto two within a header row tall enough for them.
            const QString label = grid->headerText(column);
            const QStringList lines = head->model()->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n'));
            const QFontMetrics headMetrics(head->font());
            int widestLine = 0;
            for (const QString& line : lines) widestLine = std::max(widestLine, headMetrics.horizontalAdvance(line));
            if (widestLine > room || lines.join(QLatin1Char(' ')) != label || lines.size() > 2 ||
                head->height() < lines.size() * headMetrics.lineSpacing() + 4)
                add(grid, QStringLiteral("header cut: ") + where);
            // A column reaching past the list's right edge is read only by
            // scrolling sideways: "11 Nov 202" at the edge, the rest out of
            // sight, however full the row is.
            if (head->sectionPosition(column) + head->sectionSize(column) > view->viewport()->width() + 1)
                add(grid, QStringLiteral("out of sight: ") + where);
            if (cutFigure) add(grid, QStringLiteral("figure cut: ") + where);
            if (cutNoTip) add(grid, QStringLiteral("cut without tooltip: ") + where);
            if (cutPill) add(grid, QStringLiteral("pill cut: ") + where);
        }
        checkGridRoom(grid, name, add);
    }

    // A header or a cell cut (with its ellipsis and tooltip) while another
    // column of the row has room beyond its own widest text (and beyond the
    // 64 pixels every column keeps): the grid could have shown it whole.
    template <typename Add>
    static void checkGridRoom(const DeskGrid* grid, const QString& name, Add& add) {
        QTableView* view = grid->view();
        QHeaderView* head = view->horizontalHeader();
        const int rows = std::min(grid->rowCount(), 40);
        QFont bold = view->font();
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics plainMetrics(view->font()), boldMetrics(bold), pillMetrics(deskFont(11.5, 700));
        int room = 0;
        QStringList cut;
        for (int column = 0; column < grid->visibleCount(); ++column) {
            const DeskCol& col = grid->visibleColumn(column);
            const int width = head->sectionSize(column);
            // A header on two lines needs only its longer line.
            const QString shownHeader = head->model()->headerData(column, Qt::Horizontal).toString();
            int need = 0;
            for (const QString& line : (shownHeader.contains(QLatin1Char('\n')) ? shownHeader : grid->headerText(column))
                                           .split(QLatin1Char('\n')))
                need = std::max(need, QFontMetrics(head->font()).horizontalAdvance(line) + 20);
            bool sized = false; // a column of buttons or boxes fits whatever it is given
            for (int row = 0; row < rows; ++row) {
                const DeskCell cell = grid->cellAt(row, column);
                if (cell.checked || !cell.buttons.empty() || cell.bar) sized = true;
                if (cell.text.isEmpty() || cell.checked || !cell.buttons.empty() || cell.bar) continue;
                need = std::max(need, cell.pill ? pillMetrics.horizontalAdvance(cell.text) + 40
                                                : (cell.bold ? boldMetrics : plainMetrics).horizontalAdvance(cell.text) + 20);
            }
            if (need > width + 1) cut << QString::number(column);
            else if (!col.width && !sized) room += std::max(0, width - std::max(need, 64) - 2);
        }
        if (!cut.isEmpty() && room > 8)
            add(grid, QStringLiteral("cut with room beside it: ") + name + QStringLiteral(" columns ") + cut.join(','));
    }

    // The active tab's screen, once it shows what it read.
    template <typename Screen>
    Screen* opened(const QString& module, const DeskNavArgs& args = {}) {
        DeskNav::instance().open(module, args);
        settle();
        auto* screen = dynamic_cast<Screen*>(shell->tabScreen(shell->activeTab()));
        if (screen) waitUntilRead(screen);
        EXPECT_NE(screen, nullptr) << module.toStdString();
        return screen;
    }

    // Checks the window as it shows now under the name `state`, with its picture.
    void checkWindow(const QString& state, const QWidget* screen, const QString& dir, std::set<QString>& faults) {
        if (DeskToast* shown = DeskToast::current(window.get())) shown->dismiss();
        settle();
        for (const QString& f : faultsNow(screen, state)) faults.insert(f);
        EXPECT_TRUE(window->grab().save(QDir(dir).filePath(state + QStringLiteral(".png"))));
    }

    // Scripts the next dialog: shown at its own size, `prepare` run on it,
    // checked under the name `state` with its picture, then cancelled.
    void checkNextDialog(const QString& state, const QString& dir, std::set<QString>& faults, bool& shown,
                         std::function<void(QDialog&)> prepare = {}) {
        answerNext([this, state, dir, &faults, &shown, prepare](QDialog& dialog) {
            shown = true;
            dialog.show();
            settle();
            if (prepare) prepare(dialog);
            settle();
            for (const QString& f : faultsIn(&dialog, &dialog, state)) faults.insert(f);
            EXPECT_TRUE(dialog.grab().save(QDir(dir).filePath(state + QStringLiteral(".png"))));
            dialog.reject();
        });
    }

    // What shows only once a medicine is chosen or a dialog is open: the
    // stock card of the long medicine, a purchase line with its real cost,
    // the till with a line of twelve figures, its best sellers, the pack
    // dialog and the price question. Each is left as the walk found it.
    void walkStates(const QString& dir, std::set<QString>& faults) {
        if (auto* card = opened<StockCardScreen>(QStringLiteral("stockcard"),
                                                 {{QStringLiteral("product_id"), QVariant::fromValue(longMedicine)}})) {
            EXPECT_EQ(card->batches().size(), 3);
            checkWindow(QStringLiteral("stockcard+medicine"), card, dir, faults);
            // The 22-character batch number reads whole in its column at the
            // laptop size (the names give way; at the smallest size the
            // figures come first, and a cut number is whole in its tooltip).
            const bool roomy = window->width() >= 1440;
            bool found = false;
            for (const DeskGrid* grid : card->findChildren<DeskGrid*>())
                for (int row = 0; row < grid->rowCount(); ++row)
                    for (int column = 0; column < grid->visibleCount(); ++column)
                        if (grid->cellAt(row, column).text == QLatin1String(kLongBatch)) {
                            found = true;
                            if (roomy) {
                                EXPECT_EQ(grid->cellTip(row, column), QString()) << "cut: " << kLongBatch;
                            }
                        }
            EXPECT_TRUE(found);
            shell->closeTab(shell->activeTab());
            settle();
        }
        if (auto* entry = opened<PurchaseEntryScreen>(QStringLiteral("purchase"))) {
            const std::vector<Json> found = entry->medicineChoices(QStringLiteral("Amoxicillin"));
            EXPECT_FALSE(found.empty());
            if (!found.empty()) {
                entry->addLine(found.front());
                settle();
                for (const auto& [box, text] : std::vector<std::pair<const char*, const char*>>{
                         {"lineQty", "100000"}, {"lineBonus", "10"}, {"lineCost", "9999999"}, {"lineSell", "19999999"}})
                    if (auto* e = entry->findChild<QLineEdit*>(QLatin1String(box))) e->setText(QLatin1String(text));
                settle();
                auto* margin = entry->findChild<QLabel*>(QStringLiteral("lineMargin"));
                // In the desk's language: "real cost", or its Swahili.
                const QString realCost = tlTrFor(DeskState::instance().locale(), QStringLiteral("real cost"));
                EXPECT_TRUE(margin && margin->text().contains(realCost));
                checkWindow(QStringLiteral("purchase+line"), entry, dir, faults);
                entry->removeLine(0);
            }
            shell->closeTab(shell->activeTab());
            settle();
        }
        if (auto* till = opened<PosScreen>(QStringLiteral("pos"))) {
            EXPECT_FALSE(till->finder().quick.empty()) << "the best sellers show";
            std::optional<Json> amoxicillin, unpriced;
            for (const std::vector<Json>* rows : {&till->finder().quick, &till->finder().results})
                for (const Json& row : *rows) {
                    if (asInt(row.value("id", Json())) == longMedicine) amoxicillin = row;
                    if (asInt(row.value("id", Json())) == unpricedMedicine) unpriced = row;
                }
            ASSERT_TRUE(amoxicillin && unpriced);
            // A medicine sold by packs asks how it is sold first.
            bool packShown = false, priceShown = false;
            checkNextDialog(QStringLiteral("pos+pack"), dir, faults, packShown, [](QDialog& dialog) {
                // The first pack chosen: the number of packs shows.
                const QList<QPushButton*> chips = dialog.findChildren<QPushButton*>(QStringLiteral("packChip"));
                if (chips.size() > 1) chips[1]->click();
            });
            till->finder().add(*amoxicillin);
            EXPECT_TRUE(packShown);
            settle();
            // 100,000 at 9,999,999: a line of twelve figures.
            if (auto* qtyField = till->findChild<QLineEdit*>(QStringLiteral("posQty"))) {
                qtyField->selectAll();
                type(qtyField, QStringLiteral("100000"));
            }
            settle();
            EXPECT_EQ(till->model().lines.size(), 1u);
            if (!till->model().lines.empty()) {
                EXPECT_GE(till->model().lines[0].net(), 1e11);
            }
            checkWindow(QStringLiteral("pos+cart"), till, dir, faults);

            checkNextDialog(QStringLiteral("pos+price"), dir, faults, priceShown);
            till->finder().add(*unpriced);
            EXPECT_TRUE(priceShown);
            till->clear(true);
            settle();
        }
        walkTillPayments(dir, faults);
        walkTouchTill(dir, faults);
        walkSalesList(dir, faults);
        walkReports(dir, faults);
        walkReceiveOrder(dir, faults);
    }

    // Sales History as it first shows, no sale open (the list alone has all
    // its columns), over every sale: the long customer's among them.
    void walkSalesList(const QString& dir, std::set<QString>& faults) {
        if (auto* sales = opened<SalesHistoryScreen>(QStringLiteral("sales"))) {
            sales->closePanel();
            sales->setPeriod(DateRange{QDate(2015, 1, 1), Clock::now().date(), QStringLiteral("All time")});
            waitUntilRead(sales);
            checkWindow(QStringLiteral("sales+list"), sales, dir, faults);
            shell->closeTab(shell->activeTab());
            settle();
        }
    }

    // Receive Order for the open order (its row's button in the order list).
    void walkReceiveOrder(const QString& dir, std::set<QString>& faults) {
        const std::optional<Json> order = db().queryOne("SELECT * FROM documents WHERE doc_no = 'PO-00901'", {});
        ASSERT_TRUE(order.has_value());
        bool shown = false;
        checkNextDialog(QStringLiteral("po+receive"), dir, faults, shown);
        receiveOrder(window.get(), *order);
        EXPECT_TRUE(shown) << "Receive Order opened";
        settle();
    }

    // Every report of the report centre run and shown: each has columns of
    // its own (Stock losses' were cut), and Profit & Loss's net profit must
    // be reachable.
    void walkReports(const QString& dir, std::set<QString>& faults) {
        auto* reports = opened<ReportsScreen>(QStringLiteral("reports"));
        if (!reports) return;
        int shown = 0;
        for (const ReportEntry* entry : reports->entries()) {
            reports->choose(entry->title);
            for (int i = 0; i < 3000 && reports->busy(); ++i) {
                settle();
                bench::waitUntilPoolIdle(30000, 10);
            }
            settle();
            EXPECT_FALSE(reports->busy()) << entry->title.toStdString();
            QString name = QStringLiteral("reports+") + entry->title;
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9+]+")), QStringLiteral("_"));
            checkWindow(name, reports, dir, faults);
            ++shown;
        }
        EXPECT_GT(shown, 10);
        shell->closeTab(shell->activeTab());
        settle();
    }

    // One Paracetamol on the till: a line of plain figures.
    static void addParacetamol(PosScreen& till) {
        for (const Json& row : till.finder().results)
            if (asText(row.value("productName", Json())) == "Paracetamol 500mg Tablets") {
                till.finder().add(row);
                break;
            }
        settle();
        EXPECT_EQ(till.model().lines.size(), 1u);
    }

    // The till in touch mode (bigger rows, the keypad in place of the hint
    // line): empty, then with a line, its keypad whole above the status bar.
    void walkTouchTill(const QString& dir, std::set<QString>& faults) {
        DeviceSettings::instance().touch = true;
        if (auto* till = opened<PosScreen>(QStringLiteral("pos"))) {
            auto* keypad = till->findChild<QWidget*>(QStringLiteral("posKeypad"));
            EXPECT_TRUE(keypad && keypad->isVisible()) << "the keypad shows in touch mode";
            checkWindow(QStringLiteral("pos+touch"), till, dir, faults);
            addParacetamol(*till);
            checkWindow(QStringLiteral("pos+cart+touch"), till, dir, faults);
            till->clear(true);
            shell->closeTab(shell->activeTab());
            settle();
        }
        DeviceSettings::instance().touch = false;
    }

    // Every button of every screen pressed, and each dialog, question, menu
    // and window it opens checked at its own size, pictured under
    // <mode>/opens/<module>-<button>.png.
    void walkOpened(const Mode& mode, std::set<QString>& faults) {
        enter(mode);
        const QDir dir(QDir(screenshotRoot()).filePath(mode.name() + QStringLiteral("/opens")));
        dir.mkpath(QStringLiteral("."));
        int checked = 0;
        auto check = [&](const QString& module, const QString& pressed, QWidget& shown) {
            if (!shown.isVisible()) shown.show();
            // Twice: captions that wrap are measured once the layout has settled.
            settle();
            settle();
            QString name = module + QLatin1Char('-') + pressed;
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
            name = name.left(80);
            for (const QString& f : faultsIn(&shown, &shown, name)) faults.insert(f);
            EXPECT_TRUE(shown.grab().save(dir.filePath(name + QStringLiteral(".png"))));
            ++checked;
        };
        PressWalkHooks hooks;
        hooks.dialog = [&](const QString& module, const QString& pressed, QDialog& dialog) {
            check(module, pressed, dialog);
            dialog.hide();
        };
        hooks.window = check;
        // A press that switched the language or the palette (Pharmacy
        // Settings has both) is undone, so the walk stays in its mode.
        hooks.page = [&](const QString&, const QString&, QWidget*) {
            if (DeskState::instance().locale() != (mode.swahili ? "sw" : "en") || deskDark() != mode.dark) enter(mode);
        };
        pressEveryButton(hooks);
        // The walk reached the forms: a dialog per screen or so.
        EXPECT_GT(checked, 40);
    }

    // New faults, and listed ones gone, of the modes walked.
    // The modes are named as byMode's keys: what opens over a screen is
    // walked under "opens-<mode>", so its faults are listed apart.
    static void expectOnlyKnown(const std::map<QString, std::set<QString>>& byMode) {
        QStringList fresh, gone;
        std::vector<bool> seen(knownFaults().size(), false);
        for (const auto& [mode, faults] : byMode) {
            for (const QString& f : faults) {
                const QString module = f.section('\t', 0, 0), fault = f.section('\t', 1);
                bool listed = false;
                for (size_t i = 0; i < knownFaults().size(); ++i) {
                    const KnownFault& k = knownFaults()[i];
                    if (module == QString::fromUtf8(k.module) && fault == QString::fromUtf8(k.fault) &&
                        mode.startsWith(QLatin1String(k.modes))) {
                        listed = true;
                        seen[i] = true;
                    }
                }
                if (!listed) fresh << QStringLiteral("    {\"%1\", \"%2\", \"%3\"},").arg(module, mode, fault);
            }
        }
        for (size_t i = 0; i < knownFaults().size(); ++i) {
            const KnownFault& k = knownFaults()[i];
            bool walked = false;
            for (const auto& [mode, faults] : byMode) walked = walked || mode.startsWith(QLatin1String(k.modes));
            if (walked && !seen[i])
                gone << QStringLiteral("    {\"%1\", \"%2\", \"%3\"},").arg(QString::fromUtf8(k.module), QLatin1String(k.modes),
                                                                         QString::fromUtf8(k.fault));
        }
        std::fflush(stdout);
        EXPECT_TRUE(fresh.isEmpty()) << "layout faults (screenshots in " << screenshotRoot().toStdString() << "):\n"
                                     << fresh.join('\n').toStdString();
        EXPECT_TRUE(gone.isEmpty()) << "listed faults that no longer occur, take them off the list:\n"
                                    << gone.join('\n').toStdString();
    }

    // Walks every module in each mode; checks the faults against the list.
    void walk(const std::vector<Mode>& modes) {
        std::map<QString, std::set<QString>> byMode; // mode -> "module\tfault"
        for (const Mode& mode : modes) {
            enter(mode);
            const QString dir = QDir(screenshotRoot()).filePath(mode.name());
            QDir().mkpath(dir);
            for (const DeskModule& m : deskModules()) {
                if (!m.builder) continue;
                DeskNav::instance().open(m.id);
                settle();
                QWidget* tab = shell->tabScreen(shell->activeTab());
                if (auto* screen = dynamic_cast<DeskScreen*>(tab)) waitUntilRead(screen);
                chooseFirstRow(tab);
                if (DeskToast* shown = DeskToast::current(window.get())) shown->dismiss();
                settle();
                for (const QString& f : faultsNow(tab, m.id)) byMode[mode.name()].insert(f);
                EXPECT_TRUE(window->grab().save(QDir(dir).filePath(m.id + QStringLiteral(".png"))));
            }
            walkStates(dir, byMode[mode.name()]);
        }
        expectOnlyKnown(byMode);
    }
};

std::vector<Mode> modesAt(QSize size) {
    std::vector<Mode> modes;
    for (const bool swahili : {false, true})
        for (const bool dark : {false, true}) modes.push_back({size, swahili, dark});
    return modes;
}

// Cuts planted in a window too narrow for its row: the walk names each one
// although no column has room to give, and passes a long name cut with its
// tooltip.
TEST_F(Layout, names_a_cut_figure_even_where_the_row_is_full) {
    QWidget planted;
    planted.setObjectName(QStringLiteral("planted"));
    auto* grid = new DeskGrid(&planted);
    grid->setObjectName(QStringLiteral("plantedGrid"));
    DeskCol batch = DeskCol::text(QStringLiteral("Batch"), "batch", 1);
    batch.whole = true;
    grid->setColumns({DeskCol::text(QStringLiteral("Medicine"), "name", 4), batch,
                      DeskCol::text(QStringLiteral("Expiry"), "expiry", 1),
                      DeskCol::text(QStringLiteral("Supplier"), "supplier", 2),
                      DeskCol::text(QStringLiteral("Branch"), "branch", 2), DeskCol::num(QStringLiteral("Total"), "total")});
    grid->setRows({Json{{"name", longName("Amoxicillin Clavulanate")}, {"batch", kLongBatch}, {"expiry", "11 Nov 2026"},
                        {"supplier", longName("Dawa Bora")}, {"branch", longName("Westlands")}, {"total", 123456789012.5}}});
    grid->setGeometry(0, 0, 260, 160);
    auto* sub = new ElidedLabel(QStringLiteral("We owe suppliers KSh 123,456,789,012.50"), 1, &planted);
    sub->setObjectName(QStringLiteral("plantedSub"));
    sub->setWholeTextTip(true);
    sub->setGeometry(0, 170, 150, 20);
    auto* name = new ElidedLabel(QString::fromStdString(longName("Nyambura Wanjiku")), 1, &planted);
    name->setObjectName(QStringLiteral("plantedName"));
    name->setWholeTextTip(true);
    name->setGeometry(0, 195, 150, 20);
    auto* value = new FitLabel(QStringLiteral("KSh 123,456,789,012.50"), &planted);
    value->setObjectName(QStringLiteral("plantedValue"));
    deskTitle(19).applyTo(value);
    value->setGeometry(160, 170, 30, 30);
    // A subtitle on two lines: whole where they hold it, else its figures cut.
    const int line = QFontMetrics(planted.font()).height();
    QLabel* wraps = cutLabel(QStringLiteral("Stock at cost KSh 600,054,356,640.00"), 2, &planted);
    wraps->setObjectName(QStringLiteral("plantedWraps"));
    wraps->setGeometry(0, 220, 170, 2 * line);
    QLabel* cut = cutLabel(QStringLiteral("3 medicines, at cost KSh 600,054,356,640.00, at selling price KSh 900,086,534,955.00"),
                           2, &planted);
    cut->setObjectName(QStringLiteral("plantedCut"));
    cut->setGeometry(0, 220 + 2 * line + 4, 170, 2 * line);
    planted.resize(270, 230 + 4 * line + 4);
    planted.show();
    settle();
    settle();
    std::set<QString> faults;
    for (const QString& f : faultsIn(&planted, &planted, QStringLiteral("planted"))) faults.insert(f.section('\t', 1));
    for (const char* fault : {"figure cut: plantedSub", "figure cut: plantedValue", "out of sight: plantedGrid column 5",
                              "figure cut: plantedCut"})
        EXPECT_EQ(faults.count(QString::fromLatin1(fault)), 1u) << fault;
    bool cutFigure = false;
    for (const QString& f : faults) cutFigure = cutFigure || f.startsWith(QLatin1String("figure cut: plantedGrid"));
    EXPECT_TRUE(cutFigure) << "the batch, the expiry or the total cut in the grid";
    for (const QString& f : faults)
        EXPECT_FALSE(f.contains(QLatin1String("plantedName")) || f.contains(QLatin1String("plantedWraps"))) << f.toStdString();
}

// The two sizes are two cases, so they run side by side in CI.
TEST_F(Layout, every_screen_at_1180x720_in_both_languages_and_palettes) { walk(modesAt(QSize(1180, 720))); }

TEST_F(Layout, every_screen_at_1440x900_in_both_languages_and_palettes) { walk(modesAt(QSize(1440, 900))); }

// What every button opens, in both languages at each size, each language
// once in each palette over the two sizes (the palette changes colours, not
// room; the contrast check needs both).
TEST_F(Layout, what_every_button_opens_at_1180x720) {
    const std::vector<Mode> modes = {{QSize(1180, 720), false, false}, {QSize(1180, 720), true, true}};
    std::map<QString, std::set<QString>> byMode;
    for (const Mode& mode : modes) walkOpened(mode, byMode[QStringLiteral("opens-") + mode.name()]);
    expectOnlyKnown(byMode);
}

TEST_F(Layout, what_every_button_opens_at_1440x900) {
    const std::vector<Mode> modes = {{QSize(1440, 900), false, true}, {QSize(1440, 900), true, false}};
    std::map<QString, std::set<QString>> byMode;
    for (const Mode& mode : modes) walkOpened(mode, byMode[QStringLiteral("opens-") + mode.name()]);
    expectOnlyKnown(byMode);
}

} // namespace
} // namespace tillora::test
