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
    const char* id;
    const char* title;
    DeskIcon icon;
    const char* group;
    bool ownerOnly;
    std::optional<DeskShortcut> shortcut;
    const char* words;
    bool single;
    QWidget* (*build)();
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"dashboard", "Dashboard", DeskIcon::dashboard, "Overview", false, {}, "home today summary", true, [] () -> QWidget* { return new DashboardScreen(); }},
        {"pos", "Point of Sale", DeskIcon::till, "Sell", false, DeskShortcut{Qt::Key_F2}, "till sell new sale checkout", true, [] () -> QWidget* { return new PosScreen(); }},
        {"sales", "Sales History", DeskIcon::receipt, "Sell", false, DeskShortcut{Qt::Key_F7}, "invoices returns reprint", true, [] () -> QWidget* { return new SalesHistoryScreen(); }},
        {"rx", "Prescriptions", DeskIcon::prescription, "Sell", false, {}, "rx register doctor", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("rx")); }},
        {"quotes", "Quotations", DeskIcon::document, "Sell", false, {}, "quote estimate", true, [] () -> QWidget* { return new DocumentsScreen(QStringLiteral("QT")); }},
        {"shift", "Shift Handover", DeskIcon::swap, "Sell", false, {}, "cash drawer float", true, [] () -> QWidget* { return new ShiftScreen(); }},
        {"dayend", "Day End (Z report)", DeskIcon::clock, "Sell", false, {}, "close day cash up", true, [] () -> QWidget* { return new DayEndScreen(); }},
        {"mpesa", "M-Pesa Match", DeskIcon::phone, "Sell", false, {}, "mpesa messages reconcile", true, [] () -> QWidget* { return new MpesaMatchScreen(); }},
        {"promos", "Promotions", DeskIcon::tag, "Sell", false, {}, "discount offer sale price", true, [] () -> QWidget* { return new PromotionsScreen(); }},
        {"medicines", "Medicines & Stock", DeskIcon::medicine, "Stock", false, DeskShortcut{Qt::Key_F3}, "products catalogue batches inventory", true, [] () -> QWidget* { return new MedicinesScreen(QString()); }},
        {"purchase", "New Purchase", DeskIcon::truck, "Stock", false, DeskShortcut{Qt::Key_F6}, "receive stock supplier invoice", false, [] () -> QWidget* { return new PurchaseEntryScreen(); }},
        {"purchases", "Purchase History", DeskIcon::history, "Stock", false, {}, "supplier invoices returns", true, [] () -> QWidget* { return new PurchaseHistoryScreen(); }},
        {"po", "Purchase Orders", DeskIcon::clipboard, "Stock", false, {}, "order supplier lpo", true, [] () -> QWidget* { return new DocumentsScreen(QStringLiteral("PO")); }},
        {"stockcard", "Stock Card", DeskIcon::ledger, "Stock", false, {}, "bin card movement history ledger", true, [] () -> QWidget* { return new StockCardScreen(); }},
        {"smartreorder", "Smart Reorder", DeskIcon::trendUp, "Stock", false, {}, "order suggest low stock forecast", true, [] () -> QWidget* { return new SmartReorderScreen(); }},
        {"supprices", "Supplier Prices", DeskIcon::compare, "Stock", false, {}, "compare cost cheapest supplier", true, [] () -> QWidget* { return new SupplierPricesScreen(); }},
        {"suppreturn", "Expired & Recalled", DeskIcon::trash, "Stock", false, {}, "expired return credit note write off destroy", true, [] () -> QWidget* { return new SupplierReturnScreen(); }},
        {"stocktake", "Stock Take", DeskIcon::checklist, "Stock", false, {}, "count adjust", true, [] () -> QWidget* { return new StockTakeScreen(); }},
        {"expiry", "Expiry Tracker", DeskIcon::hourglass, "Stock", false, {}, "fefo expired", true, [] () -> QWidget* { return new ExpiryTrackerScreen(); }},
        {"reorder", "Reorder List", DeskIcon::box, "Stock", false, {}, "low stock", true, [] () -> QWidget* { return new ReorderListScreen(); }},
        {"runway", "Stock Runway", DeskIcon::gauge, "Stock", false, {}, "days left", true, [] () -> QWidget* { return new StockRunwayScreen(); }},
        {"recall", "Batch Recall", DeskIcon::block, "Stock", false, {}, "hold quarantine", true, [] () -> QWidget* { return new BatchHoldScreen(); }},
        {"packs", "Packs & Units", DeskIcon::layers, "Stock", false, {}, "box strip tablet", true, [] () -> QWidget* { return new PackSetupScreen(); }},
        {"pricelist", "Price List", DeskIcon::spreadsheet, "Stock", false, {}, "excel import export", true, [] () -> QWidget* { return new PriceListScreen(); }},
        {"bulkprice", "Bulk Pricing", DeskIcon::percent, "Stock", true, {}, "markup", true, [] () -> QWidget* { return new BulkPriceScreen(); }},
        {"margin", "Margin Check", DeskIcon::trendDown, "Stock", true, {}, "profit below cost", true, [] () -> QWidget* { return new MarginCheckScreen(); }},
        {"customers", "Customers & Patients", DeskIcon::people, "People", false, DeskShortcut{Qt::Key_F4}, "patient allergies debts", true, [] () -> QWidget* { return new PartiesScreen(false); }},
        {"suppliers", "Suppliers", DeskIcon::factory, "People", false, {}, "vendor distributor", true, [] () -> QWidget* { return new PartiesScreen(true); }},
        {"statements", "Statements", DeskIcon::document, "People", false, {}, "account statement", true, [] () -> QWidget* { return new StatementScreen(); }},
        {"credit", "Credit Control", DeskIcon::creditCard, "People", false, {}, "limit reminders", true, [] () -> QWidget* { return new CreditControlScreen(); }},
        {"loyalty", "Loyalty Points", DeskIcon::star, "People", false, {}, "points rewards", true, [] () -> QWidget* { return new LoyaltyScreen(); }},
        {"refills", "Refill Reminders", DeskIcon::repeat, "People", false, {}, "chronic", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("refills")); }},
        {"sms", "SMS Reminders", DeskIcon::message, "People", false, {}, "text message remind", true, [] () -> QWidget* { return new SmsRemindersScreen(); }},
        {"controlled", "Controlled Drugs (DDA)", DeskIcon::shield, "Pharmacy", false, {}, "dda register narcotics", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("controlled")); }},
        {"insurance", "Insurance & SHA", DeskIcon::heartPulse, "Pharmacy", false, {}, "claims sha nhif", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("insurance")); }},
        {"interactions", "Interaction Check", DeskIcon::bolt, "Pharmacy", false, {}, "drug interactions", true, [] () -> QWidget* { return new InteractionCheckScreen(); }},
        {"dose", "Dose Calculator", DeskIcon::scale, "Pharmacy", false, {}, "paediatric weight", true, [] () -> QWidget* { return new DoseCalculatorScreen(); }},
        {"label", "Dispensing Label", DeskIcon::label, "Pharmacy", false, {}, "sticker print", true, [] () -> QWidget* { return new DispensingLabelScreen(); }},
        {"doselabel", "Dosage Labels (Kiswahili)", DeskIcon::translate, "Pharmacy", false, {}, "swahili large print instructions label", true, [] () -> QWidget* { return new DosageLabelScreen(); }},
        {"rxscans", "Prescription Scans", DeskIcon::camera, "Pharmacy", false, {}, "scan image attach prescription", true, [] () -> QWidget* { return new RxScansScreen(); }},
        {"alternatives", "Alternatives", DeskIcon::swap, "Pharmacy", false, {}, "generic substitute", true, [] () -> QWidget* { return new AlternativesScreen(); }},
        {"clinic", "Clinic & Health Checks", DeskIcon::stethoscope, "Pharmacy", false, {}, "bp sugar", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("clinic")); }},
        {"adr", "Adverse Reactions (PPB)", DeskIcon::warning, "Pharmacy", false, {}, "adr pharmacovigilance", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("adr")); }},
        {"fridge", "Fridge Log", DeskIcon::snowflake, "Pharmacy", false, {}, "cold chain temperature", true, [] () -> QWidget* { return makeRegisterScreen(QStringLiteral("fridge")); }},
        {"expenses", "Expenses", DeskIcon::wallet, "Money", false, {}, "rent salaries costs", true, [] () -> QWidget* { return new MoneyScreen(false); }},
        {"income", "Other Income", DeskIcon::coins, "Money", false, {}, "services", true, [] () -> QWidget* { return new MoneyScreen(true); }},
        {"debts", "Debts & Payments", DeskIcon::creditCard, "Money", false, {}, "credit owed collect pay supplier", true, [] () -> QWidget* { return new DebtsScreen(); }},
        {"vat", "KRA VAT Summary", DeskIcon::percent, "Money", false, {}, "tax kra", true, [] () -> QWidget* { return new VatSummaryScreen(); }},
        {"etims", "KRA eTIMS Invoices", DeskIcon::cloudUpload, "Money", false, {}, "etims kra tax invoice", true, [] () -> QWidget* { return new EtimsScreen(); }},
        {"reports", "Reports Centre", DeskIcon::chart, "Reports", false, DeskShortcut{Qt::Key_F9}, "profit loss sales stock", true, [] () -> QWidget* { return new ReportsScreen(); }},
        {"insights", "Insights", DeskIcon::lightbulb, "Reports", true, {}, "dead stock", true, [] () -> QWidget* { return new InsightsScreen(); }},
        {"audit", "Activity Log", DeskIcon::history, "Reports", true, {}, "who did what audit", true, [] () -> QWidget* { return new AuditLogScreen(); }},
        {"settings", "Pharmacy Settings", DeskIcon::gear, "Settings", true, {}, "receipt kra ppb printer", true, [] () -> QWidget* { return new PharmacySettingsScreen([] { return new PharmacyProfileScreen(); }); }},
        {"staff", "Staff & Permissions", DeskIcon::badge, "Settings", true, {}, "users cashier", true, [] () -> QWidget* { return new StaffScreen(deskModules()); }},
        {"devices", "Till Devices", DeskIcon::printer, "Settings", false, {}, "cash drawer customer display touch screen", true, [] () -> QWidget* { return new TillDevicesScreen(); }},
        {"online", "Online Services", DeskIcon::cloud, "Settings", true, {}, "etims mpesa daraja sms backup update", true, [] () -> QWidget* { return new OnlineServicesScreen(); }},
        {"backup", "Backup & Restore", DeskIcon::backup, "Settings", false, {}, "restore copy", true, [] () -> QWidget* { return new DeskBackupScreen(); }},
        {"manual", "User Manual", DeskIcon::book, "Settings", false, DeskShortcut{Qt::Key_F1}, "help how to", true, [] () -> QWidget* { return new DesktopManualScreen(deskModules()); }},
        {"phonemanual", "Pharmacy Tools Guide", DeskIcon::book, "Settings", false, {}, "help tools guide", true, [] () -> QWidget* { return new UserManualScreen(); }},
        {"about", "About Tillora", DeskIcon::info, "Settings", false, {}, "version quorvel support", true, [] () -> QWidget* { return new AboutScreen(); }},
    };
    return table;
}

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

std::vector<DeskModule>& table() {
    static std::vector<DeskModule> modules = makeModules();
    return modules;
}

} // namespace

const std::vector<DeskModule>& deskModules() { return table(); }

const DeskModule* moduleById(const QString& id) { return findModule(table(), id); }

// Each automatic backup is also uploaded when the owner switched that on;
// the outcome is kept in the settings for the Online Services page.
void uploadBackupOnline(const QString& archive) { OnlineBackup::upload(archive, QCoreApplication::instance()); }

// The till's interaction alerts use the pharmacy's rules.
std::vector<CartAlert> pharmacyInteractionAlerts(const std::vector<std::pair<QString, QString>>& medicines) {
    std::vector<CartAlert> alerts;
    for (const DrugAlert& a : checkInteractions(medicines))
        alerts.push_back({a.rule->severity, a.nameA, a.nameB, a.rule->effect, a.rule->advice});
    return alerts;
}

void wireDesk() {
    // A row that is wrong (an id twice, a row without its screen) is a slip
    // of whoever added it: said loudly at every start, and the module
    // table's test fails on it.
    for (const QString& problem : deskModuleTableProblems(deskModules()))
        qCritical("The screen table is wrong: %s", qPrintable(problem));
    DeskUpkeep::install(&AdminUpkeep::instance());
    DeskInvoices::install(&EtimsInvoices::instance());
    DeskMpesa::install(&Mpesa::instance());
    DeskAutoBackup::instance().setUploadHook(&uploadBackupOnline);
    setInteractionCheck(&pharmacyInteractionAlerts);
}

namespace {
bool& buildersReplaced() {
    static bool replaced = false;
    return replaced;
}
} // namespace

void setDeskModuleBuilderForTests(const QString& id, std::function<QWidget*()> builder) {
    buildersReplaced() = true;
    for (DeskModule& m : table())
        if (m.id == id) m.builder = std::move(builder);
}

void addDeskModuleForTests(DeskModule row) {
    buildersReplaced() = true;
    table().push_back(std::move(row));
}

void restoreDeskModuleBuilders() {
    std::vector<DeskModule>& modules = table();
    modules.resize(rows().size());
    for (size_t i = 0; i < modules.size(); ++i) modules[i].builder = rows()[i].build;
    buildersReplaced() = false;
}

bool deskModuleBuildersProduction() { return !buildersReplaced(); }

} // namespace tillora
