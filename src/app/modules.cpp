/*
 * Describes the program's screens in one constant table and links the desk to the services it
 * calls. makeModules() copies the constant rows once into a live list, which deskModules() and
 * moduleById() read. The test functions change that live list and raise a flag;
 * restoreDeskModuleBuilders() brings it back from the constant rows by position, so both lists
 * must keep the same order. wireDesk() is the start-up step: it reports faults in the table, then
 * registers the services, the backup upload and the interaction check.
 */
#include "app/modules.h"

#include <QCoreApplication>

#include "admin/about_screen.h"
#include "admin/admin_upkeep.h"
#include "admin/backup/backup_page.h"
#include "admin/desktop_manual_screen.h"
#include "admin/etims.h"
#include "admin/etims_screen.h"
#include "admin/backup/auto_backup.h"
#include "admin/mpesa_daraja.h"
#include "admin/backup/online_backup.h"
#include "admin/online_services_screen.h"
#include "admin/pharmacy_settings_screen.h"
#include "admin/sms_reminders_screen.h"
#include "admin/staff_screen.h"
#include "admin/till_devices_screen.h"
#include "desk/selling/invoices.h"
#include "desk/product/upkeep.h"
#include "desk/screens/user_manual_screen.h"
#include "office/audit_screen.h"
#include "office/credit_screen.h"
#include "office/day_end_screen.h"
#include "office/debts_screen.h"
#include "office/expenses_screen.h"
#include "office/insights_screen.h"
#include "office/loyalty_screen.h"
#include "office/mpesa_screen.h"
#include "office/parties_screen.h"
#include "office/sales_history_screen.h"
#include "office/reports_screen.h"
#include "office/shift_screen.h"
#include "office/dashboard/dashboard_screen.h"
#include "pharmacy/label_screens.h"
#include "pharmacy/pharmacy_profile_screen.h"
#include "pharmacy/promotions_screen.h"
#include "pharmacy/register_screens.h"
#include "pharmacy/runway_screens.h"
#include "pharmacy/rx_scans_screen.h"
#include "pharmacy/smart_logic.h"
#include "pharmacy/smart_tools_screens.h"
#include "pharmacy/vat_summary_screen.h"
#include "purchasing/documents_screen.h"
#include "purchasing/purchase_entry_screen.h"
#include "purchasing/purchase_history_screen.h"
#include "purchasing/statements_screen.h"
#include "stock/expiry_tracker_screen.h"
#include "stock/medicines_screen.h"
#include "stock/price_list_screen.h"
#include "stock/reorder_list_screen.h"
#include "stock/stock_card_screen.h"
#include "stock/stock_take_screen.h"
#include "stock/stock_tools_screens.h"
#include "stock/smart_reorder_screen.h"
#include "stock/supplier_prices_screen.h"
#include "stock/supplier_return_screen.h"
#include "till/pos_screen.h"
#include "till/till_search.h"

namespace tillora {

namespace {

// One row per screen: everything the sidebar, the palette, the staff rights
// and the tabs know of it, and the builder of its page. A screen is added
// here and nowhere else.
struct Row {
    // The key the code finds a row by, matched as a whole: "po" and "pos" are different screens.
    // It must be unique, and renaming one also means changing the callers that look it up.
    const char* id;
    // QT_TRID_NOOP only marks the text for the translation tools and leaves the literal as it is.
    // The live list therefore carries the untranslated text, and the translation has to be looked
    // up where the title is shown; the same holds for the group.
    const char* title;
    DeskIcon icon;
    // Repeated in full in each row, so a spelling that differs makes another group. Rows of one
    // group stand together in the table.
    const char* group;
    // Carried along as plain data: moduleById() looks up an owner-only row such as "audit" like
    // any other, so whoever opens a screen has to test this flag.
    bool ownerOnly;
    // Written as {} for a screen without a key. F1, F2, F3, F4, F6, F7 and F9 are taken by rows of
    // the table, so a new row needs another key.
    std::optional<DeskShortcut> shortcut;
    // Terms a user may know the screen by though its title lacks them, such as "lpo" for Purchase
    // Orders; lower case, parted by spaces.
    const char* words;
    // False for "purchase" alone; every other row sets it.
    bool single;
    // A plain function pointer, so the lambdas in the table can capture nothing and write their
    // arguments out: DocumentsScreen serves both "quotes" with "QT" and "po" with "PO". The page
    // is made when the builder is called, not when the table is, and each call makes a new one
    // without a parent, which the caller has to take over.
    QWidget* (*build)();
};

// The constant source of the table, built at the first call and unchanged afterwards. It stays
// apart from the live list so that restoreDeskModuleBuilders() has the real builders to go back
// to, whatever a test did.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"dashboard", QT_TRID_NOOP("Dashboard"), DeskIcon::dashboard, QT_TRID_NOOP("Overview"), false, {}, "home today summary", true, [] () -> QWidget* { return new DashboardScreen(); }},
        {"pos", QT_TRID_NOOP("Point of Sale"), DeskIcon::till, QT_TRID_NOOP("Sell"), false, DeskShortcut{Qt::Key_F2}, "till sell new sale checkout", true, [] () -> QWidget* { return new PosScreen(); }},
        {"sales", QT_TRID_NOOP("Sales History"), DeskIcon::receipt, QT_TRID_NOOP("Sell"), false, DeskShortcut{Qt::Key_F7}, "invoices returns reprint", true, [] () -> QWidget* { return new SalesHistoryScreen(); }},
        {"rx", QT_TRID_NOOP("Prescriptions"), DeskIcon::prescription, QT_TRID_NOOP("Sell"), false, {}, "rx register doctor", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("rx")); }},
        {"quotes", QT_TRID_NOOP("Quotations"), DeskIcon::document, QT_TRID_NOOP("Sell"), false, {}, "quote estimate", true, [] () -> QWidget* { return new DocumentsScreen(QStringLiteral("QT")); }},
        {"shift", QT_TRID_NOOP("Shift Handover"), DeskIcon::swap, QT_TRID_NOOP("Sell"), false, {}, "cash drawer float", true, [] () -> QWidget* { return new ShiftScreen(); }},
        {"dayend", QT_TRID_NOOP("Day End (Z report)"), DeskIcon::clock, QT_TRID_NOOP("Sell"), false, {}, "close day cash up", true, [] () -> QWidget* { return new DayEndScreen(); }},
        {"mpesa", QT_TRID_NOOP("M-Pesa Match"), DeskIcon::phone, QT_TRID_NOOP("Sell"), false, {}, "mpesa messages reconcile", true, [] () -> QWidget* { return new MpesaMatchScreen(); }},
        {"promos", QT_TRID_NOOP("Promotions"), DeskIcon::tag, QT_TRID_NOOP("Sell"), false, {}, "discount offer sale price", true, [] () -> QWidget* { return new PromotionsScreen(); }},
        {"medicines", QT_TRID_NOOP("Medicines & Stock"), DeskIcon::medicine, QT_TRID_NOOP("Stock"), false, DeskShortcut{Qt::Key_F3}, "products catalogue batches inventory", true, [] () -> QWidget* { return new MedicinesScreen(QString()); }},
        {"purchase", QT_TRID_NOOP("New Purchase"), DeskIcon::truck, QT_TRID_NOOP("Stock"), false, DeskShortcut{Qt::Key_F6}, "receive stock supplier invoice", false, [] () -> QWidget* { return new PurchaseEntryScreen(); }},
        {"purchases", QT_TRID_NOOP("Purchase History"), DeskIcon::history, QT_TRID_NOOP("Stock"), false, {}, "supplier invoices returns", true, [] () -> QWidget* { return new PurchaseHistoryScreen(); }},
        {"po", QT_TRID_NOOP("Purchase Orders"), DeskIcon::clipboard, QT_TRID_NOOP("Stock"), false, {}, "order supplier lpo", true, [] () -> QWidget* { return new DocumentsScreen(QStringLiteral("PO")); }},
        {"stockcard", QT_TRID_NOOP("Stock Card"), DeskIcon::ledger, QT_TRID_NOOP("Stock"), false, {}, "bin card movement history ledger", true, [] () -> QWidget* { return new StockCardScreen(); }},
        {"smartreorder", QT_TRID_NOOP("Smart Reorder"), DeskIcon::trendUp, QT_TRID_NOOP("Stock"), false, {}, "order suggest low stock forecast", true, [] () -> QWidget* { return new SmartReorderScreen(); }},
        {"supprices", QT_TRID_NOOP("Supplier Prices"), DeskIcon::compare, QT_TRID_NOOP("Stock"), false, {}, "compare cost cheapest supplier", true, [] () -> QWidget* { return new SupplierPricesScreen(); }},
        {"suppreturn", QT_TRID_NOOP("Expired & Recalled"), DeskIcon::trash, QT_TRID_NOOP("Stock"), false, {}, "expired return credit note write off destroy", true, [] () -> QWidget* { return new SupplierReturnScreen(); }},
        {"stocktake", QT_TRID_NOOP("Stock Take"), DeskIcon::checklist, QT_TRID_NOOP("Stock"), false, {}, "count adjust", true, [] () -> QWidget* { return new StockTakeScreen(); }},
        {"expiry", QT_TRID_NOOP("Expiry Tracker"), DeskIcon::hourglass, QT_TRID_NOOP("Stock"), false, {}, "fefo expired", true, [] () -> QWidget* { return new ExpiryTrackerScreen(); }},
        {"reorder", QT_TRID_NOOP("Reorder List"), DeskIcon::box, QT_TRID_NOOP("Stock"), false, {}, "low stock", true, [] () -> QWidget* { return new ReorderListScreen(); }},
        {"runway", QT_TRID_NOOP("Stock Runway"), DeskIcon::gauge, QT_TRID_NOOP("Stock"), false, {}, "days left", true, [] () -> QWidget* { return new StockRunwayScreen(); }},
        {"recall", QT_TRID_NOOP("Batch Recall"), DeskIcon::block, QT_TRID_NOOP("Stock"), false, {}, "hold quarantine", true, [] () -> QWidget* { return new BatchHoldScreen(); }},
        {"packs", QT_TRID_NOOP("Packs & Units"), DeskIcon::layers, QT_TRID_NOOP("Stock"), false, {}, "box strip tablet", true, [] () -> QWidget* { return new PackSetupScreen(); }},
        {"pricelist", QT_TRID_NOOP("Price List"), DeskIcon::spreadsheet, QT_TRID_NOOP("Stock"), false, {}, "excel import export", true, [] () -> QWidget* { return new PriceListScreen(); }},
        {"bulkprice", QT_TRID_NOOP("Bulk Pricing"), DeskIcon::percent, QT_TRID_NOOP("Stock"), true, {}, "markup", true, [] () -> QWidget* { return new BulkPriceScreen(); }},
        {"margin", QT_TRID_NOOP("Margin Check"), DeskIcon::trendDown, QT_TRID_NOOP("Stock"), true, {}, "profit below cost", true, [] () -> QWidget* { return new MarginCheckScreen(); }},
        {"customers", QT_TRID_NOOP("Customers & Patients"), DeskIcon::people, QT_TRID_NOOP("People"), false, DeskShortcut{Qt::Key_F4}, "patient allergies debts", true, [] () -> QWidget* { return new PartiesScreen(false); }},
        {"suppliers", QT_TRID_NOOP("Suppliers"), DeskIcon::factory, QT_TRID_NOOP("People"), false, {}, "vendor distributor", true, [] () -> QWidget* { return new PartiesScreen(true); }},
        {"statements", QT_TRID_NOOP("Statements"), DeskIcon::document, QT_TRID_NOOP("People"), false, {}, "account statement", true, [] () -> QWidget* { return new StatementScreen(); }},
        {"credit", QT_TRID_NOOP("Credit Control"), DeskIcon::creditCard, QT_TRID_NOOP("People"), false, {}, "limit reminders", true, [] () -> QWidget* { return new CreditControlScreen(); }},
        {"loyalty", QT_TRID_NOOP("Loyalty Points"), DeskIcon::star, QT_TRID_NOOP("People"), false, {}, "points rewards", true, [] () -> QWidget* { return new LoyaltyScreen(); }},
        {"refills", QT_TRID_NOOP("Refill Reminders"), DeskIcon::repeat, QT_TRID_NOOP("People"), false, {}, "chronic", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("refills")); }},
        {"sms", QT_TRID_NOOP("SMS Reminders"), DeskIcon::message, QT_TRID_NOOP("People"), false, {}, "text message remind", true, [] () -> QWidget* { return new SmsRemindersScreen(); }},
        {"controlled", QT_TRID_NOOP("Controlled Drugs (DDA)"), DeskIcon::shield, QT_TRID_NOOP("Pharmacy"), false, {}, "dda register narcotics", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("controlled")); }},
        {"insurance", QT_TRID_NOOP("Insurance & SHA"), DeskIcon::heartPulse, QT_TRID_NOOP("Pharmacy"), false, {}, "claims sha nhif", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("insurance")); }},
        {"interactions", QT_TRID_NOOP("Interaction Check"), DeskIcon::bolt, QT_TRID_NOOP("Pharmacy"), false, {}, "drug interactions", true, [] () -> QWidget* { return new InteractionCheckScreen(); }},
        {"dose", QT_TRID_NOOP("Dose Calculator"), DeskIcon::scale, QT_TRID_NOOP("Pharmacy"), false, {}, "paediatric weight", true, [] () -> QWidget* { return new DoseCalculatorScreen(); }},
        {"label", QT_TRID_NOOP("Dispensing Label"), DeskIcon::label, QT_TRID_NOOP("Pharmacy"), false, {}, "sticker print", true, [] () -> QWidget* { return new DispensingLabelScreen(); }},
        {"doselabel", QT_TRID_NOOP("Dosage Labels (Kiswahili)"), DeskIcon::translate, QT_TRID_NOOP("Pharmacy"), false, {}, "swahili large print instructions label", true, [] () -> QWidget* { return new DosageLabelScreen(); }},
        {"rxscans", QT_TRID_NOOP("Prescription Scans"), DeskIcon::camera, QT_TRID_NOOP("Pharmacy"), false, {}, "scan image attach prescription", true, [] () -> QWidget* { return new RxScansScreen(); }},
        {"alternatives", QT_TRID_NOOP("Alternatives"), DeskIcon::swap, QT_TRID_NOOP("Pharmacy"), false, {}, "generic substitute", true, [] () -> QWidget* { return new AlternativesScreen(); }},
        {"clinic", QT_TRID_NOOP("Clinic & Health Checks"), DeskIcon::stethoscope, QT_TRID_NOOP("Pharmacy"), false, {}, "bp sugar", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("clinic")); }},
        {"adr", QT_TRID_NOOP("Adverse Reactions (PPB)"), DeskIcon::warning, QT_TRID_NOOP("Pharmacy"), false, {}, "adr pharmacovigilance", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("adr")); }},
        {"fridge", QT_TRID_NOOP("Fridge Log"), DeskIcon::snowflake, QT_TRID_NOOP("Pharmacy"), false, {}, "cold chain temperature", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("fridge")); }},
        {"expenses", QT_TRID_NOOP("Expenses"), DeskIcon::wallet, QT_TRID_NOOP("Money"), false, {}, "rent salaries costs", true, [] () -> QWidget* { return new MoneyScreen(false); }},
        {"income", QT_TRID_NOOP("Other Income"), DeskIcon::coins, QT_TRID_NOOP("Money"), false, {}, "services", true, [] () -> QWidget* { return new MoneyScreen(true); }},
        {"debts", QT_TRID_NOOP("Debts & Payments"), DeskIcon::creditCard, QT_TRID_NOOP("Money"), false, {}, "credit owed collect pay supplier", true, [] () -> QWidget* { return new DebtsScreen(); }},
        {"vat", QT_TRID_NOOP("KRA VAT Summary"), DeskIcon::percent, QT_TRID_NOOP("Money"), false, {}, "tax kra", true, [] () -> QWidget* { return new VatSummaryScreen(); }},
        {"etims", QT_TRID_NOOP("KRA eTIMS Invoices"), DeskIcon::cloudUpload, QT_TRID_NOOP("Money"), false, {}, "etims kra tax invoice", true, [] () -> QWidget* { return new EtimsScreen(); }},
        {"reports", QT_TRID_NOOP("Reports Centre"), DeskIcon::chart, QT_TRID_NOOP("Reports"), false, DeskShortcut{Qt::Key_F9}, "profit loss sales stock", true, [] () -> QWidget* { return new ReportsScreen(); }},
        {"insights", QT_TRID_NOOP("Insights"), DeskIcon::lightbulb, QT_TRID_NOOP("Reports"), true, {}, "dead stock", true, [] () -> QWidget* { return new InsightsScreen(); }},
        {"audit", QT_TRID_NOOP("Activity Log"), DeskIcon::history, QT_TRID_NOOP("Reports"), true, {}, "who did what audit", true, [] () -> QWidget* { return new AuditLogScreen(); }},
        {"settings", QT_TRID_NOOP("Pharmacy Settings"), DeskIcon::gear, QT_TRID_NOOP("Settings"), true, {}, "receipt kra ppb printer", true, [] () -> QWidget* { return new PharmacySettingsScreen([] { return new PharmacyProfileScreen(); }); }},
        {"staff", QT_TRID_NOOP("Staff & Permissions"), DeskIcon::badge, QT_TRID_NOOP("Settings"), true, {}, "users cashier", true, [] () -> QWidget* { return new StaffScreen(deskModules()); }},
        {"devices", QT_TRID_NOOP("Till Devices"), DeskIcon::printer, QT_TRID_NOOP("Settings"), false, {}, "cash drawer customer display touch screen", true, [] () -> QWidget* { return new TillDevicesScreen(); }},
        {"online", QT_TRID_NOOP("Online Services"), DeskIcon::cloud, QT_TRID_NOOP("Settings"), true, {}, "etims mpesa daraja sms backup update", true, [] () -> QWidget* { return new OnlineServicesScreen(); }},
        {"backup", QT_TRID_NOOP("Backup & Restore"), DeskIcon::backup, QT_TRID_NOOP("Settings"), false, {}, "restore copy", true, [] () -> QWidget* { return new BackupPage(); }},
        {"manual", QT_TRID_NOOP("User Manual"), DeskIcon::book, QT_TRID_NOOP("Settings"), false, DeskShortcut{Qt::Key_F1}, "help how to", true, [] () -> QWidget* { return new DesktopManualScreen(deskModules()); }},
        {"phonemanual", QT_TRID_NOOP("Pharmacy Tools Guide"), DeskIcon::book, QT_TRID_NOOP("Settings"), false, {}, "help tools guide", true, [] () -> QWidget* { return new UserManualScreen(); }},
        {"about", QT_TRID_NOOP("About Tillora"), DeskIcon::info, QT_TRID_NOOP("Settings"), false, {}, "version quorvel support", true, [] () -> QWidget* { return new AboutScreen(); }},
    };
    return table;
}

// Makes one module per row in the same order, so module i comes from row i;
// restoreDeskModuleBuilders() counts on that. The builder is copied as a function and not called,
// so no screen is created here.
std::vector<DeskModule> makeModules() {
    std::vector<DeskModule> modules;
    modules.reserve(rows().size());
    for (const Row& r : rows()) {
        DeskModule m;
        m.id = QString::fromUtf8(r.id);
        m.title = QString::fromUtf8(r.title);
        m.icon = r.icon;
        m.group = QString::fromUtf8(r.group);
        m.builder = r.build;
        m.ownerOnly = r.ownerOnly;
        m.shortcut = r.shortcut;
        m.words = QString::fromUtf8(r.words);
        m.single = r.single;
        modules.push_back(std::move(m));
    }
    return modules;
}

// The live list, filled from the rows at the first call. It is handed out by reference, so a
// change made by a test function shows in each later read. Nothing locks it.
std::vector<DeskModule>& table() {
    static std::vector<DeskModule> modules = makeModules();
    return modules;
}

} // namespace

// Gives a view of the live list, not a copy. The "staff" and "manual" rows call this inside their
// builders, which is sound because builders run after the list has been made; calling it while
// makeModules() is still filling the list would re-enter the static's initialisation.
const std::vector<DeskModule>& deskModules() { return table(); }

// Searches the live list, so rows added by a test are found too. A pointer into that list should
// not be kept across addDeskModuleForTests(), which may move the rows to new memory.
const DeskModule* moduleById(const QString& id) { return findModule(table(), id); }

// Each automatic backup is also uploaded when the owner switched that on;
// the outcome is kept in the settings for the Online Services page.
void uploadBackupOnline(const QString& archive) { OnlineBackup::upload(archive, QCoreApplication::instance()); }

// The till's interaction alerts use the pharmacy's rules.
std::vector<CartAlert> pharmacyInteractionAlerts(const std::vector<std::pair<QString, QString>>& medicines) {
    std::vector<CartAlert> alerts;
    // The names come from the alert and the rest from its rule, so each alert must carry a rule.
    // Values go into CartAlert by position: reordering its fields means reordering them here. The
    // order of checkInteractions() is kept, and no findings give an empty list.
    for (const DrugAlert& a : checkInteractions(medicines))
        alerts.push_back({a.rule->severity, a.nameA, a.nameB, a.rule->effect, a.rule->advice});
    return alerts;
}

// installProgram() calls this after restoreDeskModuleBuilders(), so the table check sees the
// program's own rows and not a test's. A problem is only logged: the links below are still made
// and the program goes on starting.
void wireDesk() {
    // A row that is wrong (an id twice, a row without its screen) is a slip
    // of whoever added it: said loudly at every start, and the module
    // table's test fails on it.
    for (const QString& problem : deskModuleTableProblems(deskModules()))
        qCritical("The screen table is wrong: %s", qPrintable(problem));
    // The desk gets pointers to these shared instances, not copies, so each must live as long as
    // the desk may call it.
    DeskUpkeep::install(&AdminUpkeep::instance());
    DeskInvoices::install(&EtimsInvoices::instance());
    DeskMpesa::install(&Mpesa::instance());
    // Set whatever the settings say, and uploadBackupOnline() tests none of them itself: it passes
    // each archive it is given straight to OnlineBackup::upload().
    DeskAutoBackup::instance().setUploadHook(&uploadBackupOnline);
    setInteractionCheck(&pharmacyInteractionAlerts);
}

namespace {
// One flag for the whole process, raised by both test functions and lowered only by
// restoreDeskModuleBuilders().
bool& buildersReplaced() {
    static bool replaced = false;
    return replaced;
}
} // namespace

// Swaps the builder alone; title, rights and shortcut stay. The builder is moved into the matching
// row, so this relies on ids being unique. An id that matches no row changes nothing in the list,
// yet the flag is raised all the same.
void setDeskModuleBuilderForTests(const QString& id, std::function<QWidget*()> builder) {
    buildersReplaced() = true;
    for (DeskModule& m : table())
        if (m.id == id) m.builder = std::move(builder);
}

// The row must go at the end: restoreDeskModuleBuilders() removes added rows by cutting the tail
// and matches the others by index, so inserting one further up would give later rows the wrong
// builders.
void addDeskModuleForTests(DeskModule row) {
    buildersReplaced() = true;
    table().push_back(std::move(row));
}

void restoreDeskModuleBuilders() {
    std::vector<DeskModule>& modules = table();
    // Drops the rows a test added: with 60 rows in the table and two added, the list shrinks from
    // 62 to 60. Without this the loop below would read past the end of rows().
    modules.resize(rows().size());
    // Only builders are put back, as they are the one field of an existing row the test functions
    // change.
    for (size_t i = 0; i < modules.size(); ++i) modules[i].builder = rows()[i].build;
    buildersReplaced() = false;
}

// Answers from the flag, since stored functions cannot be compared with each other. Setting the
// original builder again by hand therefore still counts as replaced until
// restoreDeskModuleBuilders() runs.
bool deskModuleBuildersProduction() { return !buildersReplaced(); }

} // namespace tillora
