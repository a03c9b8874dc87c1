// Every file of the pharmacy's data that the program hands to a place the
// person chooses passes one gate: the right "export", or a manager's PIN.
// The walk opens every screen of the module table (and the pages reached from
// them) as a staff member without that right, presses every button whose
// words or name speak of a file (export, Excel, PDF, print, share, backup,
// folder, labels, invoice) and watches the three roads out: the save dialog,
// the print dialog answered "to a file", and the backup folder picker. The
// walk finds the buttons itself: each one must pass the gate, so a new
// screen's export is met the day it lands with no word in the table. The
// table names only what differs: a button that is not a file of the data,
// one whose screen must be prepared first, or one that must stay in sight.
#include "admin/backup/backup_data.h"
#include "scratch_screen.h"
#include "desk/worker.h"
#include "admin/backup/restore_page.h"
#include "admin/backup/auto_backup.h"
#include "admin/backup/restore.h"
#include "app/modules.h"
#include "desk/screen.h"
#include "desk/kit/fields.h"
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/session/manager_pin.h"
#include "office/sales_history_screen.h"
#include "pharmacy/label_screens.h"
#include "pharmacy/registers.h"
#include "purchasing/statements_screen.h"
#include "stock/medicines_screen.h"
#include "stock/stock_card_screen.h"
#include "support/shop_builders.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>

namespace tillora::test {
namespace {

// The print dialog answered "print to a PDF file", a new file each time.
class ToFilePrintDialog final : public DeskPrintDialog {
public:
    QString folder;
    std::vector<QString> files;
    bool ask(QWidget*, QPrinter& printer) override {
        files.push_back(QDir(folder).filePath(QStringLiteral("printed-%1.pdf").arg(files.size() + 1)));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(files.back());
        return true;
    }
    int written() const {
        int n = 0;
        for (const QString& f : files) n += QFileInfo::exists(f) ? 1 : 0;
        return n;
    }
};

// The backup folder picker: counts the questions, chooses nothing.
class CountingPickers final : public BackupFilePickers {
public:
    int folders = 0;
    std::optional<QString> openArchive(QWidget*) override { return std::nullopt; }
    std::optional<QString> chooseFolder(QWidget*) override {
        ++folders;
        return std::nullopt;
    }
};

// What pressing a button the walk finds may do.
enum class Road {
    file, // hands a file of the pharmacy's data to a place the person chooses
    none, // pressed: nothing may leave, and the gate is not asked
    skip, // not a file of the data (an import, a switch, a chapter): left alone
};

struct Button {
    const char* name; // object name
    Road road;
    // Queued before the press: answers to the questions that come before the
    // file's own (how many labels).
    std::function<void()> before = {};
};

// A screen of the walk: a module id, or a page reached from one (then made
// by `page`), with what brings its files on screen and the buttons it shows.
// A page of reading (the manual) shows chapters, no files: none is pressed.
struct Stop {
    const char* id;
    std::vector<Button> buttons;
    std::function<void(QWidget*)> prepare = {};
    std::function<QWidget*()> page = {};
    bool reading = false;
};

// The words and names of a button that speak of a file leaving.
const QRegularExpression kFileWords(
    QStringLiteral("export|excel|pdf|share|back ?up|print|folder|download|save as|xlsx|label|invoice"),
    QRegularExpression::CaseInsensitiveOption);

// How the table names a button: its object name, else its text.
QString nameOf(const QAbstractButton* b) { return b->objectName().isEmpty() ? b->text() : b->objectName(); }

bool speaksOfAFile(const QAbstractButton* b) {
    return kFileWords.match(QStringList{b->objectName(), b->text(), b->toolTip(), b->accessibleName()}.join('|'))
        .hasMatch();
}

class ExportGateWalk : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        auto print = std::make_unique<ToFilePrintDialog>();
        printer = print.get();
        printer->folder = QDir(root()).filePath(QStringLiteral("printed"));
        QDir().mkpath(printer->folder);
        DeskPrintDialog::set(std::move(print));
        auto folders = std::make_unique<CountingPickers>();
        pickers = folders.get();
        BackupFilePickers::set(std::move(folders));
        Prefs::instance().setString(QStringLiteral("desk_backup_dir"), QDir(root()).filePath("Backups"));
    }
    void TearDown() override {
        settle();
        DeskRestore::resetForTests();
        DeskAutoBackup::resetForTests();
        BackupFilePickers::set(nullptr);
        DeskPrintDialog::set(nullptr);
        KitTest::TearDown();
    }

    // A pharmacy with something in every list that exports, its owner's
    // PIN 4321, and a staff member who may open every screen but lacks
    // "export" signed in.
    void openShop() {
        const Pharmacy shop = ownerWithPharmacy(db());
        signInAndStart(shop.owner.id);
        DeskPerms::instance().load();
        ManagerPin::setPin(db(), shop.owner.id, QStringLiteral("4321"));
        product = addProduct("Amoxil 500", {{"A1", 100, "2027-06-30", 5, 10}, {"A0", 4, "2026-01-31", 5, 10}});
        addProduct("Zinc 20", {{"Z1", 2, "2027-06-30", 9.8, 10}}, 50); // low stock, thin margin
        customer = addParty("Amina Otieno");
        const int64_t supplier = addParty("Dawa Ltd", "Supplier");
        addPurchase(supplier, {{product, "A1", 10, 5}}, shop.cash, 50);
        addSale({{product, "A1", 2, 10}}, shop.cash, 20, customer, "2026-03-10T09:00:00");
        addSale({{product, "A1", 1, 10}}, shop.cash, 0, customer, "2026-03-10T09:10:00");
        for (const char* id : {"rx", "controlled", "clinic", "adr", "insurance", "refills", "fridge"})
            db().run("INSERT INTO " + registerForModule(QLatin1String(id))->table + " (business_id) VALUES (?)",
                     {shop.businessId});
        const Json everything = Json{{"desk",
                                      {{"groups", {"Overview", "Sell", "Stock", "People", "Pharmacy", "Money",
                                                   "Reports", "Settings"}},
                                       {"actions", {"discount", "manage_customers", "returns", "view_profit"}}}}};
        signInAndStart(user(shop.businessId, "Wanjiru", "staff", everything));
        DeskPerms::instance().load();
        ASSERT_FALSE(DeskPerms::instance().can("export"));
    }

    // Runs what is queued until the workers and the backups are done.
    static void settle() {
        for (int round = 0; round < 4; ++round) {
            deskWorkerPool()->waitForDone(kHungMs);
            QElapsedTimer waited;
            waited.start();
            while ((DeskRestore::instance().running() || DeskAutoBackup::instance().running()) &&
                   waited.elapsed() < kHungMs)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Waits for something the program will do (a worker's file offered).
    static bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < kHungMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!done()) QThread::msleep(5);
        }
        return done();
    }

    // Every road out taken so far: save dialogs, files printed, folders asked.
    int roadsTaken() const {
        return static_cast<int>(saveDialog->asked.size()) + printer->written() + pickers->folders;
    }
    // The export gate's questions so far.
    int gateQuestions() const {
        int n = 0;
        for (const ManagerPinQuestion& q : dialogs->asked)
            n += q.text.startsWith(QLatin1String("Export lists to Excel is not allowed for your account.")) ||
                         q.text.startsWith(QLatin1String("Saving pharmacy data to a file is not allowed for your account."))
                     ? 1
                     : 0;
        return n;
    }

    QWidget* open(const Stop& stop, const DeskModule* module) {
        QWidget* screen = stop.page ? stop.page() : module->builder();
        screen->setParent(window.get());
        screen->resize(1440 - 256, 900 - 122);
        window->show();
        screen->show();
        auto* desk = qobject_cast<DeskScreen*>(screen);
        EXPECT_TRUE(waitFor([desk] {
            if (!desk) return true;
            const DeskScreen::Status status = desk->status();
            return status != DeskScreen::Status::unread && status != DeskScreen::Status::loading;
        }));
        settle();
        if (stop.prepare) stop.prepare(screen);
        settle();
        return screen;
    }

    static std::vector<QAbstractButton*> fileButtons(QWidget* screen) {
        std::vector<QAbstractButton*> out;
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
            if (b->isVisible() && speaksOfAFile(b)) out.push_back(b);
        return out;
    }
    static QAbstractButton* findButton(QWidget* screen, const QString& name) {
        for (QAbstractButton* b : fileButtons(screen))
            if (nameOf(b) == name) return b;
        return nullptr;
    }

    // One visit of a stop: every button found is pressed as the table says,
    // with no manager at hand (`approve` false) or with the manager's PIN.
    void visit(const Stop& stop, const DeskModule* module, bool approve) {
        const std::string where = module ? module->id.toStdString() : std::string(stop.id);
        SCOPED_TRACE(where + (approve ? ", PIN given" : ", no PIN"));
        QWidget* screen = open(stop, module);
        QStringList found;
        for (QAbstractButton* b : fileButtons(screen)) found << nameOf(b);
        found.removeDuplicates();
        for (const QString& name : found) {
            if (stop.reading) break;
            const auto named = std::find_if(stop.buttons.begin(), stop.buttons.end(),
                                            [&](const Button& b) { return name == QLatin1String(b.name); });
            // A button the table does not name hands a file out: through the gate.
            const Button unnamed{"", Road::file};
            const Button* listed = named != stop.buttons.end() ? &*named : &unnamed;
            if (listed->road == Road::skip) continue;
            SCOPED_TRACE(name.toStdString());
            QAbstractButton* button = findButton(screen, name);
            const bool gated = listed->road == Road::file;
            if (!button || !button->isEnabled()) {
                // A file button the walk cannot press: its screen needs preparing in the table.
                EXPECT_FALSE(gated) << "the walk must be able to press it: prepare its screen in the walk's table";
                continue;
            }
            const int roads = roadsTaken();
            const int questions = gateQuestions();
            if (listed->before) listed->before();
            if (approve && gated) dialogs->answers.push_back({QStringLiteral("4321")});
            button->click();
            if (approve && gated) {
                EXPECT_TRUE(waitFor([&] { return roadsTaken() > roads; })) << "approved, the file goes out";
            }
            settle();
            EXPECT_EQ(gateQuestions(), questions + (gated ? 1 : 0)) << "the gate is asked once, before the file";
            EXPECT_EQ(roadsTaken(), roads + (approve && gated ? 1 : 0));
            EXPECT_TRUE(dialogs->answers.empty());
            dialogs->answers.clear();
            if (!approve && gated)
                EXPECT_EQ(toast() ? toast()->message() : QString(),
                          "Your account is not allowed to export. Ask the owner.");
            if (toast()) toast()->dismiss();
        }
        for (const Button& b : stop.buttons)
            if (b.road == Road::file)
                EXPECT_TRUE(found.contains(QLatin1String(b.name))) << where << " no longer shows " << b.name;
        delete screen;
        settle();
    }

    ToFilePrintDialog* printer = nullptr;
    CountingPickers* pickers = nullptr;
    int64_t product = 0;
    int64_t customer = 0;
};

TEST_F(ExportGateWalk, no_file_leaves_for_a_chosen_place_without_the_export_right_or_a_managers_pin) {
    openShop();
    // The shelf labels ask how many first.
    const auto howMany = [this] {
        answerNext([](QDialog& d) {
            auto* line = d.findChild<QLineEdit*>();
            ASSERT_TRUE(line);
            line->setText(QStringLiteral("1"));
            for (auto* b : d.findChildren<QPushButton*>())
                if (b->text() == "Save") b->click();
        });
    };
    const Json amoxil = {{"id", product}, {"productName", "Amoxil 500"}};
    const std::vector<Stop> stops = {
        {"dashboard", {{"Set up backup", Road::skip}}}, // a way to the backup page
        {"sales",
         {{"salesExport", Road::file}, {"saleReprint", Road::file}, {"saleA4", Road::file}, {"salePdf", Road::file}},
         [](QWidget* s) {
             auto* sales = static_cast<SalesHistoryScreen*>(s);
             ASSERT_FALSE(sales->data().rows.empty());
             sales->open(sales->data().rows.front());
         }},
        {"medicines",
         {{"medExport", Road::file}, {"medLabels", Road::file, howMany}},
         [this](QWidget* s) {
             auto* medicines = static_cast<MedicinesScreen*>(s);
             ASSERT_TRUE(waitFor([medicines] { return medicines->catalogueShown() && !medicines->refreshing(); }));
             for (const Json& row : medicines->rows())
                 if (asInt(row["id"]) == product) medicines->select(row);
         }},
        {"stockcard",
         {{"cardExport", Road::file}, {"cardPrint", Road::file}},
         [amoxil](QWidget* s) { static_cast<StockCardScreen*>(s)->choose(amoxil); }},
        {"pricelist", {{"priceListExport", Road::file}, {"priceListImport", Road::skip}}}, // reads a file in
        {"statements",
         {{"statementExport", Road::file}},
         [this](QWidget* s) { static_cast<StatementScreen*>(s)->open(customer); }},
        {"label",
         {{"labelPrint", Road::file}, {"labelChooseCustomer", Road::skip}}, // a picker of the form
         [](QWidget* s) { s->findChild<DeskField*>(QStringLiteral("labelMedicine"))->setText("Amoxil 500mg"); }},
        {"doselabel",
         // The warnings and large print are choices of the label.
         {{"doseLabelPrint", Road::file}, {"doseLabelWarning", Road::skip}, {"doseLabelLarge", Road::skip}},
         [amoxil](QWidget* s) { static_cast<DosageLabelScreen*>(s)->choose(amoxil); }},
        {"insights", {{"insightsShare", Road::none}}}, // copies a summary to the clipboard
        // Printing's own settings: a switch and its save.
        {"settings",
         {{"settingsTestPrint", Road::file}, {"settingsAutoPrint", Road::skip}, {"settingsSavePrint", Road::skip}}},
        {"online", {{"onlineSwitch_online_backup", Road::skip}}}, // the upload of the daily backup
        {"backup",
         {{"backupChangeFolder", Road::file},
          {"backupNow", Road::none}, // into the folder the owner chose, as the daily backup
          {"backupOpenFolder", Road::none},
          {"backupShow", Road::none}, // shows an archive in the file manager
          {"backupSwitch", Road::skip},
          {"backupOpenRestore", Road::skip}}}, // the Restore page is its own stop
        {"restore",
         {{"restoreBackUp", Road::file}, {"restoreFromFile", Road::skip}}, // a restore reads a file in
         {},
         [] { return new RestorePage(); }},
        {"manual", {}, {}, {}, true},
        {"about", {{"aboutOpenDataFolder", Road::skip}, {"aboutShowLog", Road::skip}}}, // the program's own folder and log
    };
    std::map<QString, const Stop*> byId;
    for (const Stop& s : stops) byId[QLatin1String(s.id)] = &s;
    // Every register has the same export.
    const Stop registerStop{"register", {{"registerExport", Road::file}}};
    const Stop nothing{"", {}};

    std::vector<std::pair<const Stop*, const DeskModule*>> walk;
    for (const DeskModule& m : deskModules()) {
        if (!m.available()) continue;
        const bool isRegister = registerForModule(m.id).has_value();
        const auto it = byId.find(m.id);
        walk.emplace_back(isRegister ? &registerStop : it != byId.end() ? it->second : &nothing, &m);
        if (it != byId.end()) byId.erase(it);
    }
    for (const auto& [id, stop] : byId) {
        EXPECT_TRUE(stop->page) << id.toStdString() << " is in the walk's table but no longer a module";
        if (stop->page) walk.emplace_back(stop, nullptr);
    }
    for (const bool approve : {false, true})
        for (const auto& [stop, module] : walk) visit(*stop, module, approve);
}

// A new screen's Excel button is met by the walk with no word in its table:
// pressed, it asks the gate, and with the manager's PIN the file goes out.
TEST_F(ExportGateWalk, a_new_rows_export_is_walked_with_no_other_edit) {
    openShop();
    addScratchRow();
    const std::unique_ptr<void, void (*)(void*)> untouched(this, [](void*) { restoreDeskModuleBuilders(); });
    const DeskModule* scratch = moduleById(QStringLiteral("scratch"));
    ASSERT_TRUE(scratch);
    const Stop unnamed{"", {}};
    const int questions = gateQuestions();
    const int roads = roadsTaken();
    for (const bool approve : {false, true}) visit(unnamed, scratch, approve);
    EXPECT_EQ(gateQuestions(), questions + 2) << "the gate was asked each time";
    EXPECT_EQ(roadsTaken(), roads + 1) << "the file went out with the PIN only";
}

} // namespace
} // namespace tillora::test
