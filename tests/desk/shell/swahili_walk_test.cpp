// Every screen of the module table in the main window in Swahili, over a
// small pharmacy: every text a person sees (labels, buttons, group titles,
// tabs, field hints, list choices, grid headers, cells and empty texts, the
// cards a list paints) is collected once the screen shows what it read, and
// an English sentence among them fails the walk with its module, so the
// missing Swahili can be added. A text that is an English key of the Swahili
// table but is shown in English is a screen that forgot to ask for it.
//
// Texts still English are listed in swahili_known_gaps.inc: the walk fails on
// one that is not listed, and on a listed one that no longer shows (take it
// off then), so the list only shrinks.
#include "press_walk.h"
#include "desk/reads_english.h"
#include "support/sample_pharmacy.h"
#include "support/shop_builders.h"

#include "desk/kit/card_list.h"
#include "desk/kit/grid.h"
#include "desk/kit/labels.h"
#include "desk/kit/toast.h"
#include "desk/kit/swahili.h"
#include "desk/kit/modal.h"
#include "desk/kit/print.h"
#include "desk/screens/alerts_button.h"
#include "desk/session/session.h"
#include "pharmacy/register_data.h"
#include "pharmacy/registers.h"
#include "store/clock.h"
#include "store/api.h"
#include "store/db.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <set>

namespace tillora::test {
namespace {

// A text still shown in English: the module ("shell" for the window's own
// frame) and the text.
struct KnownGap {
    const char* module;
    const char* text;
};

const std::vector<KnownGap>& knownGaps() {
    static const std::vector<KnownGap> gaps = {
#include "swahili_known_gaps.inc"
    };
    return gaps;
}

// Texts still English in what opens over a screen: the module whose button
// opened it and the text.
const std::vector<KnownGap>& dialogGaps() {
    static const std::vector<KnownGap> gaps = {
#include "swahili_dialog_gaps.inc"
    };
    return gaps;
}

// Fails on an English text the list does not hold (printed ready to paste)
// and on a listed one that no longer shows.
void expectOnlyListed(const std::map<QString, std::set<QString>>& english, const std::vector<KnownGap>& gaps,
                      const char* list) {
    QStringList fresh, gone;
    std::vector<bool> seen(gaps.size(), false);
    auto quoted = [](QString s) { return QLatin1Char('"') + s.replace('\\', "\\\\").replace('"', "\\\"") + QLatin1Char('"'); };
    for (const auto& [key, faults] : english) {
        const QString module = key.section('\t', 0, 0), text = key.section('\t', 1);
        bool listed = false;
        for (size_t i = 0; i < gaps.size(); ++i)
            if (module == QLatin1String(gaps[i].module) && text == QString::fromUtf8(gaps[i].text)) listed = seen[i] = true;
        if (!listed)
            fresh << QStringLiteral("    {%1, %2}, // %3").arg(quoted(module), quoted(text), QStringList(faults.begin(), faults.end()).join(", "));
    }
    for (size_t i = 0; i < gaps.size(); ++i)
        if (!seen[i])
            gone << QStringLiteral("    {%1, %2},").arg(quoted(QString::fromUtf8(gaps[i].module)), quoted(QString::fromUtf8(gaps[i].text)));
    EXPECT_TRUE(fresh.isEmpty()) << fresh.size() << " English texts on a Swahili window, not in " << list << ":\n"
                                 << fresh.join('\n').toStdString();
    EXPECT_TRUE(gone.isEmpty()) << "texts of " << list << " that no longer show, take them off the list:\n"
                                << gone.join('\n').toStdString();
}

// Why a shown text is still English, or "" when it is not.
QString englishFault(const QString& text) {
    if (swahiliValues().count(text)) return {};
    if (isTableKey(text)) return QStringLiteral("not asked for in Swahili");
    return readsEnglish(text) ? QStringLiteral("English") : QString();
}

// A grid's header as a person reads it: without the sorted column's arrow,
// so a sorted "Medicine \u2191" is judged as "Medicine".
QString headerWords(const DeskGrid& grid, int column) {
    QString text = grid.headerText(column);
    if (text.endsWith(QStringLiteral(" \u2191")) || text.endsWith(QStringLiteral(" \u2193"))) text.chop(2);
    return text;
}

// The headers and empty texts of the grids shown inside `root` that are still
// English, each with its fault ("Next expiry (not asked for in Swahili)").
QStringList englishInGrids(const QWidget* root, const std::set<QString>& data) {
    QStringList out;
    for (const DeskGrid* grid : root->findChildren<DeskGrid*>()) {
        if (!grid->isVisibleTo(root)) continue;
        QStringList texts;
        for (int i = 0; i < grid->visibleCount(); ++i) texts << headerWords(*grid, i);
        if (grid->showsEmptyText()) texts << grid->emptyText();
        for (const QString& text : texts) {
            const QString fault = englishFault(text.simplified());
            if (!text.simplified().isEmpty() && !data.count(text.simplified()) && !fault.isEmpty())
                out << text.simplified() + QStringLiteral(" (") + fault + QLatin1Char(')');
        }
    }
    return out;
}

class SwahiliWalk : public PressWalkTest {
protected:
    // Whether the pharmacy gets its medicines, people and a row in every
    // list; without, every list shows its empty state.
    bool sample = true;

    void SetUp() override {
        PressWalkTest::SetUp();
        const int64_t biz = signIn();
        if (sample) fillPharmacy(biz);
        DeskState::instance().setLocale(QStringLiteral("sw"));
        // As the program's window does: every view takes its language from the window.
        window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
        window->resize(1440, 900);
        openShell();
        shell->setGeometry(0, 0, 1440, 900);
        settle();
    }

    void fillPharmacy(int64_t biz) {
        // Names that read as neither language, so the walk meets them as data.
        const int64_t cash = idOf(Api::post("payment-types", Json{{"name", "Cash"}}));
        Api::post("payment-types", Json{{"name", "M-Pesa"}});
        const int64_t dawa = addProduct("Amoksilini 500mg", {{"AMX-01", 5, "2026-02-01", 60, 90}, {"AMX-02", 400, "2027-06-30", 60, 90}}, 20);
        const int64_t pcm = addProduct("Panadoli 500mg", {{"PCM-01", 100, "2028-01-31", 5, 10}}, 10);
        const int64_t customer = addParty("Wanjiku Kamau", "Retailer", "0711234567");
        const int64_t supplier = addParty("Dawa Bora Ltd", "Supplier", "0722345678");
        const int64_t sale = addSale({{dawa, "AMX-02", 3, 90}}, cash, 100, customer, "2026-03-09T10:00:00");
        addSale({{pcm, "PCM-01", 3, 10}}, cash, 30, 0, "2026-03-10T08:00:00");
        addPurchase(supplier, {{dawa, "AMX-02", 400, 60}}, cash, 1000, "2026-03-01T09:00:00");
        // An open shift, so its handover shows the drawer's figures.
        db().run("INSERT INTO shifts (business_id, opened_by, opened_at, opening_float) VALUES (?, 'Otieno', ?, 500)",
                 {biz, std::string("2026-03-10T07:00:00")});
        fillEveryList(db(), SampleParts{biz, customer, supplier, dawa, "AMX-02", sale, cash});
        // One entry in each register the list above leaves empty, typed as a person would.
        const TlSession& s = *DeskState::instance().session();
        for (const RegisterSpec& spec : {prescriptionRegister(), controlledDrugRegister(), insuranceClaimsRegister()}) {
            RegisterValues values = startingValues(spec, Json(), Clock::now().date());
            for (const RegisterField& f : spec.fields) {
                QString& v = values.text[f.key];
                if (f.kind == FieldKind::number) v = QStringLiteral("5");
                else if (f.kind == FieldKind::text || f.kind == FieldKind::multiline) v = QStringLiteral("Wanjiku Kamau");
                if (f.key.contains(QLatin1String("phone"))) v = QStringLiteral("0711234567");
            }
            if (values.text.contains(QStringLiteral("direction"))) values.text[QStringLiteral("direction")] = "Received";
            saveRegisterEntry(db(), s.businessId, s.userId, s.userName, spec, Json(), values);
        }
    }
    void TearDown() override {
        DeskState::instance().setLocale(QStringLiteral("en"));
        window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
        PressWalkTest::TearDown();
    }

    static int64_t idOf(const Json& answer) {
        return asInt(answer.value("data", Json::object()).value("id", Json()));
    }

    // The data the fixture and the program's first start wrote: a text that
    // is one of these is a name, not a text of the program.
    std::set<QString> dataTexts() {
        std::set<QString> out;
        for (const Json& table : db().query("SELECT name FROM sqlite_master WHERE type = 'table'", {})) {
            const std::string name = asText(table.value("name", Json()));
            if (name.rfind("sqlite_", 0) == 0) continue;
            for (const Json& row : db().query("SELECT * FROM \"" + name + "\"", {}))
                for (const auto& [key, value] : row.items())
                    if (value.is_string()) out.insert(QString::fromStdString(value.get<std::string>()).simplified());
        }
        return out;
    }

    static QString owner(const QWidget* w, const QWidget* screen, const QString& module) {
        for (const QWidget* up = w; up; up = up->parentWidget())
            if (up == screen) return module;
        return QStringLiteral("shell");
    }

    // The texts one widget shows a person, each line apart.
    static void textsOf(const QWidget* w, const std::function<void(const QString&)>& found) {
        auto add = [&](const QString& text) {
            QString t = text;
            if (Qt::mightBeRichText(t)) t = QTextDocumentFragment::fromHtml(t).toPlainText();
            for (const QString& line : t.split(QLatin1Char('\n'))) {
                const QString s = line.simplified();
                if (!s.isEmpty()) found(s);
            }
        };
        if (auto* l = qobject_cast<const QLabel*>(w)) add(l->text());
        else if (auto* e = qobject_cast<const ElidedLabel*>(w)) add(e->text());
        else if (auto* f = qobject_cast<const FitLabel*>(w)) add(f->text());
        else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            // A button shows "&&" as "&" and takes a single "&" for its shortcut.
            QString t = b->text();
            t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
            add(t);
        }
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) add(g->title());
        else if (auto* t = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
        } else if (auto* le = qobject_cast<const QLineEdit*>(w)) {
            add(le->placeholderText());
        } else if (auto* te = qobject_cast<const QTextEdit*>(w)) {
            add(te->placeholderText());
        } else if (auto* pe = qobject_cast<const QPlainTextEdit*>(w)) {
            add(pe->placeholderText());
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
        } else if (auto* grid = qobject_cast<const DeskGrid*>(w)) {
            for (int i = 0; i < grid->visibleCount(); ++i) add(headerWords(*grid, i));
            if (grid->showsEmptyText()) add(grid->emptyText());
            add(grid->footerText());
            for (int r = 0; r < std::min(grid->rowCount(), 12); ++r)
                for (int i = 0; i < grid->visibleCount(); ++i) add(grid->cellAt(r, i).text);
        } else if (auto* cards = qobject_cast<const DeskCardList*>(w)) {
            for (int r = 0; r < std::min(cards->count(), 12); ++r) {
                const DeskCardItem& card = cards->card(r);
                for (const QString& s : {card.title, card.detail, card.note, card.figureNote}) add(s);
            }
        } else if (auto* menu = qobject_cast<const QMenu*>(w)) {
            for (const QAction* a : menu->actions()) add(a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
        }
    }

    // Every text the window shows now, with the module it belongs to.
    std::set<std::pair<QString, QString>> textsNow(const QWidget* screen, const QString& module) {
        std::set<std::pair<QString, QString>> out;
        const QWidget* win = window.get();
        for (const QWidget* w : win->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(win) || w->window() != win) continue;
            bool inToast = false;
            for (const QWidget* up = w; up; up = up->parentWidget()) inToast = inToast || qobject_cast<const DeskToast*>(up);
            if (inToast) continue;
            const QString where = owner(w, screen, module);
            textsOf(w, [&](const QString& s) { out.insert({where, s}); });
        }
        return out;
    }

    // Every text a window of its own (a dialog, a menu) shows: its title and
    // what its visible views show.
    static std::set<QString> textsOfWindow(const QWidget* top) {
        std::set<QString> out;
        if (!top->windowTitle().simplified().isEmpty()) out.insert(top->windowTitle().simplified());
        textsOf(top, [&](const QString& s) { out.insert(s); });
        for (const QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisibleTo(top) && w->window() == top) textsOf(w, [&](const QString& s) { out.insert(s); });
        return out;
    }
};

TEST_F(SwahiliWalk, every_screen_shows_no_english_sentence) {
    const std::set<QString> data = dataTexts();
    std::map<QString, std::set<QString>> english; // "module\ttext" -> faults
    std::map<QString, std::set<QString>> shown;   // module -> its texts
    for (const DeskModule& m : deskModules()) {
        if (!m.builder) continue;
        QWidget* tab = openAlone(m);
        for (const auto& [module, text] : textsNow(tab, m.id)) {
            shown[module].insert(text);
            if (data.count(text)) continue;
            const QString fault = englishFault(text);
            if (!fault.isEmpty()) english[module + QLatin1Char('\t') + text].insert(fault);
        }
        // One tab at a time: the walk sees only this screen's texts.
        closeTabs();
    }
    // The window's alerts panel, open over the last screen.
    QMenu* panel = shell->alertsButton()->buildPanel();
    panel->popup(QPoint(0, 0));
    settle();
    for (const QString& text : textsOfWindow(panel)) {
        shown[QStringLiteral("alerts")].insert(text);
        if (data.count(text)) continue;
        const QString fault = englishFault(text);
        if (!fault.isEmpty()) english[QStringLiteral("alerts\t") + text].insert(fault);
    }
    panel->close();
    settle();
    // Texts people met in English, now shown in Swahili where they stand.
    struct Seen {
        const char* module;
        const char* text;
    };
    for (const Seen& want : std::vector<Seen>{
             {"shift", "Matumizi yaliyolipwa kwa pesa taslimu"},
             {"shift", "Makabidhiano ya Zamu"},
             {"dose", "Siku za matibabu"},
             {"dose", "Dozi (mg/kg)"},
             {"interactions", "Ongeza dawa mbili au zaidi"},
             {"customers", "mteja 1 \u00B7 wanadaiwa KSh 80.00"}, // 170 less the unit returned
             {"sales", "mauzo 1 \u00B7 10 Mar 2026"},
             {"shell", "Makabidhiano ya Zamu"},
             {"reports", "FAIDA HALISI"},
             {"reports", "Faida na Hasara"},
             {"reports", "Mwezi huu: 1 Mar \u2013 10 Mar 2026"},
             {"purchase", "Jumla KSh 0.00"},
             {"purchase", "Bei ya kununua"},
             {"settings", "Hifadhi maelezo"},
             {"settings", "Roli 80 mm"},
             // The alerts panel lists what the sample pharmacy needs.
             {"alerts", "Batch 1 iliyoisha muda bado iko dukani"},
             {"devices", "Washa skrini ya mteja"},
             {"online", "Nakala rudufu mtandaoni"},
         })
        EXPECT_TRUE(shown[QString::fromUtf8(want.module)].count(QString::fromUtf8(want.text)))
            << want.module << " does not show: " << want.text;

    expectOnlyListed(english, knownGaps(), "swahili_known_gaps.inc");
}

// The program keeps its screens open while a person changes the language:
// every screen opened in English, then the window changed to Swahili as the
// settings do, shows its lists' headers and empty texts in Swahili.
TEST_F(SwahiliWalk, screens_opened_in_english_show_their_lists_in_swahili_after_the_change) {
    const std::set<QString> data = dataTexts();
    QStringList english;
    size_t headers = 0;
    for (const DeskModule& m : deskModules()) {
        if (!m.builder) continue;
        DeskState::instance().setLocale(QStringLiteral("en"));
        window->setLocale(QLocale(QLocale::English, QLocale::Kenya));
        settle();
        QWidget* tab = openAlone(m);
        DeskState::instance().setLocale(QStringLiteral("sw"));
        window->setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
        settle();
        if (tab) {
            for (const DeskGrid* grid : tab->findChildren<DeskGrid*>())
                if (grid->isVisibleTo(tab)) headers += static_cast<size_t>(grid->visibleCount());
            for (const QString& text : englishInGrids(tab, data)) english << m.id + QStringLiteral(": ") + text;
        }
        closeTabs();
    }
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " English headers after the change to Swahili:\n"
                                   << english.join('\n').toStdString();
    // The walk read the lists' headers: a walk that met none proves nothing.
    EXPECT_GT(headers, 100u);
}

// The walk's reading of grids, planted with an English header: on a Swahili
// window a header the Swahili table lacks is found, the ones it has read in
// Swahili (a sorted one with its arrow too); on an English window every
// English header and the empty list's text are found.
TEST(SwahiliGridReading, finds_an_english_header_on_a_swahili_window) {
    QWidget window;
    window.setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
    auto* line = new QVBoxLayout(&window);
    auto* grid = new DeskGrid(&window);
    line->addWidget(grid);
    grid->setColumns({DeskCol::text(QStringLiteral("Medicine"), "name"),
                      DeskCol::text(QStringLiteral("Units left on the shelf"), "units"),
                      DeskCol::date(QStringLiteral("Next expiry"), "expiry")});
    window.show();
    QApplication::processEvents();
    grid->clickHeader(0);
    EXPECT_EQ(englishInGrids(&window, {}), (QStringList{QStringLiteral("Units left on the shelf (English)")}));
    window.setLocale(QLocale(QLocale::English, QLocale::Kenya));
    QApplication::processEvents();
    EXPECT_EQ(englishInGrids(&window, {}),
              (QStringList{QStringLiteral("Medicine (not asked for in Swahili)"),
                           QStringLiteral("Units left on the shelf (English)"),
                           QStringLiteral("Next expiry (not asked for in Swahili)"),
                           QStringLiteral("Nothing to show yet. (not asked for in Swahili)")}));
}

// Every button of every screen pressed once over a Swahili window, and what it
// opens read: the dialogs and questions (answered "cancel"), the menus and
// the toasts. An English sentence among them fails the walk with the module
// and the button's caption; the texts still English are listed in
// swahili_dialog_gaps.inc, a list that only shrinks.
TEST_F(SwahiliWalk, what_every_button_opens_shows_no_english_sentence) {
    const std::set<QString> data = dataTexts();
    std::map<QString, std::set<QString>> english; // "module\ttext" -> the buttons that opened it
    std::set<QString> opened;                      // every text met, to prove the walk reached dialogs
    QString module, pressed;
    auto read = [&](const std::set<QString>& texts) {
        for (const QString& text : texts) {
            opened.insert(text);
            if (data.count(text) || englishFault(text).isEmpty()) continue;
            english[module + QLatin1Char('\t') + text].insert(pressed);
        }
    };
    // A dialog run through the kit is read and pictured for a person to look
    // at (screenshots/swahili/<module>-<button>.png in the build folder).
    const QDir pictures(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots/swahili")));
    pictures.mkpath(QStringLiteral("."));
    PressWalkHooks hooks;
    hooks.dialog = [&](const QString& m, const QString& p, QDialog& dialog) {
        module = m;
        pressed = p;
        read(textsOfWindow(&dialog));
        QString name = module + QLatin1Char('-') + pressed;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        dialog.grab().save(pictures.filePath(name.left(80) + QStringLiteral(".png")));
    };
    hooks.window = [&](const QString& m, const QString& p, QWidget& shown) {
        module = m;
        pressed = p;
        read(textsOfWindow(&shown));
    };
    hooks.toast = [&](const QString& m, const QString& p, DeskToast& toast) {
        module = m;
        pressed = p;
        read({toast.message().simplified(), toast.actionLabel().simplified()});
    };
    // A press that opened a page in the tab: its texts too (but the desktop
    // manual's chapters, written in English only).
    hooks.page = [&](const QString& m, const QString& p, QWidget* tab) {
        if (m == QLatin1String("manual")) return;
        module = m;
        pressed = p;
        std::set<QString> page;
        for (const auto& [where, text] : textsNow(tab, m))
            if (where == m) page.insert(text);
        read(page);
    };
    pressEveryButton(hooks);
    // The walk reached what opens: the sale-saved window's neighbours and the forms.
    for (const char* want : {"Rekodi matumizi", "Hakuna mauzo yaliyoshikiliwa.", "Chagua siku"})
        EXPECT_TRUE(opened.count(QString::fromUtf8(want))) << "the walk did not meet: " << want;
    expectOnlyListed(english, dialogGaps(), "swahili_dialog_gaps.inc");
}

// The same screens over a pharmacy with nothing in it yet: every list shows
// its empty state (a title and a hint, or the list's empty text), and those
// read in Swahili too.
class SwahiliEmptyWalk : public SwahiliWalk {
protected:
    SwahiliEmptyWalk() { sample = false; }
};

TEST_F(SwahiliEmptyWalk, every_empty_list_says_so_in_swahili) {
    const std::set<QString> data = dataTexts();
    std::set<QString> kept; // texts the full walk lists as still English
    for (const KnownGap& g : knownGaps()) kept.insert(QString::fromUtf8(g.text));
    QStringList english;
    std::set<QString> emptyTexts;
    for (const DeskModule& m : deskModules()) {
        if (!m.builder) continue;
        QWidget* tab = openAlone(m);
        for (const auto& [module, text] : textsNow(tab, m.id)) {
            if (data.count(text) || kept.count(text)) continue;
            const QString fault = englishFault(text);
            if (!fault.isEmpty()) english << module + QStringLiteral(": ") + text + QStringLiteral(" (") + fault + QLatin1Char(')');
        }
        if (tab) {
            for (const QLabel* l : tab->findChildren<QLabel*>())
                if (l->isVisibleTo(tab) && l->objectName().startsWith(QLatin1String("tlEmpty"))) emptyTexts.insert(l->text());
            for (const DeskGrid* grid : tab->findChildren<DeskGrid*>())
                if (grid->isVisibleTo(tab) && grid->showsEmptyText()) emptyTexts.insert(grid->emptyText());
        }
        closeTabs();
    }
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.size() << " English texts on the empty pharmacy's screens:\n"
                                   << english.join('\n').toStdString();
    // The pass met the empty states, the debts list's among them.
    EXPECT_GE(emptyTexts.size(), 10u);
    for (const char* want : {"Hakuna mteja anayedaiwa.", "Uza dawa kwa aina ya malipo ya Bima, kisha urekodi dai hapa."})
        EXPECT_TRUE(emptyTexts.count(QString::fromUtf8(want))) << "the empty pass did not meet: " << want;
}

// The detector itself: what it takes for English and what it lets pass.
TEST(SwahiliDetector, tells_english_sentences_from_swahili_and_names) {
    struct Case {
        const char* text;
        bool english;
    };
    const std::vector<Case> cases = {
        {"Expenses paid in cash", true},
        {"No interactions found", true},
        {"1 customers", false}, // one word: the plural helper's tests cover counts
        {"Makabidhiano ya Zamu", false},
        {"Mauzo ya M-Pesa", false},
        {"Save", true},             // a table key shown untranslated
        {"Hifadhi", false},
        {"KSh 1,200.00", false},
        {"Amoksilini 500mg", false},
        {"M-Pesa", false},
        {"Total sales", true},
        {"safu 3 \u00B7 bofya mara mbili au bonyeza Enter kufungua", false},
        {"Dawa Bora Ltd (Supplier)", false},
        {"Sales by day", true},
    };
    for (const Case& c : cases) EXPECT_EQ(!englishFault(QString::fromUtf8(c.text)).isEmpty(), c.english) << c.text;
}

} // namespace
} // namespace tillora::test
