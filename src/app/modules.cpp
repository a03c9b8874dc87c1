#include "app/modules.h"

#include <QCoreApplication>

#include "admin/about_screen.h"
#include "admin/upkeep.h"
#include "admin/backup/backup_page.h"
#include "admin/desktop_manual_screen.h"
#include "admin/etims.h"
#include "admin/etims_screen.h"
#include "admin/backup/auto_backup.h"
#include "admin/mpesa.h"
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

#include <QHash>

namespace tillora {

namespace {

struct Row {
    const char* id;
    const char* title;
    DeskIcon icon;
    const char* group;
    bool ownerOnly;
    std::optional<DeskShortcut> shortcut;
    const char* words;
    bool single;
};

// The screens that are part of this build, by module id. A module missing
// here is listed but disabled until its screen lands.
QHash<QString, std::function<QWidget*()>> builtScreens() {
    QHash<QString, std::function<QWidget*()>> screens;
    screens.insert(QStringLiteral("dashboard"), [] { return new DashboardScreen(); });
    screens.insert(QStringLiteral("pos"), [] { return new PosScreen(); });
    screens.insert(QStringLiteral("phonemanual"), [] { return new UserManualScreen(); });
    screens.insert(QStringLiteral("expenses"), [] { return new MoneyScreen(false); });
    screens.insert(QStringLiteral("income"), [] { return new MoneyScreen(true); });
    screens.insert(QStringLiteral("staff"), [] { return new StaffScreen(kDeskModules()); });
    screens.insert(QStringLiteral("about"), [] { return new AboutScreen(); });
    screens.insert(QStringLiteral("online"), [] { return new OnlineServicesScreen(); });
    screens.insert(QStringLiteral("backup"), [] { return new DeskBackupScreen(); });
    screens.insert(QStringLiteral("manual"), [] { return new DesktopManualScreen(kDeskModules()); });
    screens.insert(QStringLiteral("customers"), [] { return new PartiesScreen(false); });
    screens.insert(QStringLiteral("suppliers"), [] { return new PartiesScreen(true); });
    screens.insert(QStringLiteral("debts"), [] { return new DebtsScreen(); });
    screens.insert(QStringLiteral("shift"), [] { return new ShiftScreen(); });
    screens.insert(QStringLiteral("mpesa"), [] { return new MpesaMatchScreen(); });
    screens.insert(QStringLiteral("credit"), [] { return new CreditControlScreen(); });
    screens.insert(QStringLiteral("loyalty"), [] { return new LoyaltyScreen(); });
    screens.insert(QStringLiteral("etims"), [] { return new EtimsScreen(); });
    screens.insert(QStringLiteral("devices"), [] { return new TillDevicesScreen(); });
    screens.insert(QStringLiteral("settings"), [] { return new PharmacySettingsScreen(); });
    screens.insert(QStringLiteral("sales"), [] { return new SalesHistoryScreen(); });
    screens.insert(QStringLiteral("dayend"), [] { return new DayEndScreen(); });
    for (const char* id : {"rx", "controlled", "clinic", "adr", "insurance", "refills", "fridge"})
        screens.insert(QLatin1String(id), [id]() -> QWidget* { return makeRegisterScreen(QLatin1String(id)); });
    screens.insert(QStringLiteral("alternatives"), [] { return new AlternativesScreen(); });
    screens.insert(QStringLiteral("medicines"), [] { return new MedicinesScreen(QString()); });
    screens.insert(QStringLiteral("pricelist"), [] { return new PriceListScreen(); });
    screens.insert(QStringLiteral("stocktake"), [] { return new StockTakeScreen(); });
    screens.insert(QStringLiteral("stockcard"), [] { return new StockCardScreen(); });
    screens.insert(QStringLiteral("expiry"), [] { return new ExpiryTrackerScreen(); });
    screens.insert(QStringLiteral("packs"), [] { return new PackSetupScreen(); });
    screens.insert(QStringLiteral("bulkprice"), [] { return new BulkPriceScreen(); });
    screens.insert(QStringLiteral("recall"), [] { return new BatchHoldScreen(); });
    screens.insert(QStringLiteral("reports"), [] { return new ReportsScreen(); });
    screens.insert(QStringLiteral("audit"), [] { return new AuditLogScreen(); });
    screens.insert(QStringLiteral("insights"), [] { return new InsightsScreen(); });
    screens.insert(QStringLiteral("settings"), [] { return new PharmacySettingsScreen([] { return new PharmacyProfileScreen(); }); });
    for (const char* id : {"rx", "controlled", "clinic", "adr", "insurance", "refills", "fridge"})
        screens.insert(QLatin1String(id), [id]() -> QWidget* { return makeRegisterScreen(QLatin1String(id)); });
    screens.insert(QStringLiteral("alternatives"), [] { return new AlternativesScreen(); });
    screens.insert(QStringLiteral("vat"), [] { return new VatSummaryScreen(); });
    screens.insert(QStringLiteral("interactions"), [] { return new InteractionCheckScreen(); });
    screens.insert(QStringLiteral("dose"), [] { return new DoseCalculatorScreen(); });
    screens.insert(QStringLiteral("doselabel"), [] { return new DosageLabelScreen(); });
    screens.insert(QStringLiteral("label"), [] { return new DispensingLabelScreen(); });
    screens.insert(QStringLiteral("rxscans"), [] { return new RxScansScreen(); });
    screens.insert(QStringLiteral("purchase"), [] { return new PurchaseEntryScreen(); });
    screens.insert(QStringLiteral("purchases"), [] { return new PurchaseHistoryScreen(); });
    screens.insert(QStringLiteral("statements"), [] { return new StatementScreen(); });
    screens.insert(QStringLiteral("po"), [] { return new DocumentsScreen(QStringLiteral("PO")); });
    screens.insert(QStringLiteral("quotes"), [] { return new DocumentsScreen(QStringLiteral("QT")); });
    screens.insert(QStringLiteral("smartreorder"), [] { return new SmartReorderScreen(); });
    screens.insert(QStringLiteral("supprices"), [] { return new SupplierPricesScreen(); });
    screens.insert(QStringLiteral("reorder"), [] { return new ReorderListScreen(); });
    screens.insert(QStringLiteral("suppreturn"), [] { return new SupplierReturnScreen(); });
    screens.insert(QStringLiteral("promos"), [] { return new PromotionsScreen(); });
    screens.insert(QStringLiteral("runway"), [] { return new StockRunwayScreen(); });
    screens.insert(QStringLiteral("margin"), [] { return new MarginCheckScreen(); });
    screens.insert(QStringLiteral("sms"), [] { return new SmsRemindersScreen(); });
    return screens;
}

std::vector<DeskModule> makeModules() {
    const Row rows[] = {
        {"dashboard", "Dashboard", DeskIcon::dashboard, "Overview", false, {}, "home today summary", true},
        {"pos", "Point of Sale", DeskIcon::till, "Sell", false, DeskShortcut{Qt::Key_F2}, "till sell new sale checkout", true},
        {"sales", "Sales History", DeskIcon::receipt, "Sell", false, DeskShortcut{Qt::Key_F7}, "invoices returns reprint", true},
        {"rx", "Prescriptions", DeskIcon::prescription, "Sell", false, {}, "rx register doctor", true},
        {"quotes", "Quotations", DeskIcon::document, "Sell", false, {}, "quote estimate", true},
        {"shift", "Shift Handover", DeskIcon::swap, "Sell", false, {}, "cash drawer float", true},
        {"dayend", "Day End (Z report)", DeskIcon::clock, "Sell", false, {}, "close day cash up", true},
        {"mpesa", "M-Pesa Match", DeskIcon::phone, "Sell", false, {}, "mpesa messages reconcile", true},
        {"promos", "Promotions", DeskIcon::tag, "Sell", false, {}, "discount offer sale price", true},
        {"medicines", "Medicines & Stock", DeskIcon::medicine, "Stock", false, DeskShortcut{Qt::Key_F3}, "products catalogue batches inventory", true},
        {"purchase", "New Purchase", DeskIcon::truck, "Stock", false, DeskShortcut{Qt::Key_F6}, "receive stock supplier invoice", false},
        {"purchases", "Purchase History", DeskIcon::history, "Stock", false, {}, "supplier invoices returns", true},
        {"po", "Purchase Orders", DeskIcon::clipboard, "Stock", false, {}, "order supplier lpo", true},
        {"stockcard", "Stock Card", DeskIcon::ledger, "Stock", false, {}, "bin card movement history ledger", true},
        {"smartreorder", "Smart Reorder", DeskIcon::trendUp, "Stock", false, {}, "order suggest low stock forecast", true},
        {"supprices", "Supplier Prices", DeskIcon::compare, "Stock", false, {}, "compare cost cheapest supplier", true},
        {"suppreturn", "Expired & Recalled", DeskIcon::trash, "Stock", false, {}, "expired return credit note write off destroy", true},
        {"stocktake", "Stock Take", DeskIcon::checklist, "Stock", false, {}, "count adjust", true},
        {"expiry", "Expiry Tracker", DeskIcon::hourglass, "Stock", false, {}, "fefo expired", true},
        {"reorder", "Reorder List", DeskIcon::box, "Stock", false, {}, "low stock", true},
        {"runway", "Stock Runway", DeskIcon::gauge, "Stock", false, {}, "days left", true},
        {"recall", "Batch Recall", DeskIcon::block, "Stock", false, {}, "hold quarantine", true},
        {"packs", "Packs & Units", DeskIcon::layers, "Stock", false, {}, "box strip tablet", true},
        {"pricelist", "Price List", DeskIcon::spreadsheet, "Stock", false, {}, "excel import export", true},
        {"bulkprice", "Bulk Pricing", DeskIcon::percent, "Stock", true, {}, "markup", true},
        {"margin", "Margin Check", DeskIcon::trendDown, "Stock", true, {}, "profit below cost", true},
        {"customers", "Customers & Patients", DeskIcon::people, "People", false, DeskShortcut{Qt::Key_F4}, "patient allergies debts", true},
        {"suppliers", "Suppliers", DeskIcon::factory, "People", false, {}, "vendor distributor", true},
        {"statements", "Statements", DeskIcon::document, "People", false, {}, "account statement", true},
        {"credit", "Credit Control", DeskIcon::creditCard, "People", false, {}, "limit reminders", true},
        {"loyalty", "Loyalty Points", DeskIcon::star, "People", false, {}, "points rewards", true},
        {"refills", "Refill Reminders", DeskIcon::repeat, "People", false, {}, "chronic", true},
        {"sms", "SMS Reminders", DeskIcon::message, "People", false, {}, "text message remind", true},
        {"controlled", "Controlled Drugs (DDA)", DeskIcon::shield, "Pharmacy", false, {}, "dda register narcotics", true},
        {"insurance", "Insurance & SHA", DeskIcon::heartPulse, "Pharmacy", false, {}, "claims sha nhif", true},
        {"interactions", "Interaction Check", DeskIcon::bolt, "Pharmacy", false, {}, "drug interactions", true},
        {"dose", "Dose Calculator", DeskIcon::scale, "Pharmacy", false, {}, "paediatric weight", true},
        {"label", "Dispensing Label", DeskIcon::label, "Pharmacy", false, {}, "sticker print", true},
        {"doselabel", "Dosage Labels (Kiswahili)", DeskIcon::translate, "Pharmacy", false, {}, "swahili large print instructions label", true},
        {"rxscans", "Prescription Scans", DeskIcon::camera, "Pharmacy", false, {}, "scan image attach prescription", true},
        {"alternatives", "Alternatives", DeskIcon::swap, "Pharmacy", false, {}, "generic substitute", true},
        {"clinic", "Clinic & Health Checks", DeskIcon::stethoscope, "Pharmacy", false, {}, "bp sugar", true},
        {"adr", "Adverse Reactions (PPB)", DeskIcon::warning, "Pharmacy", false, {}, "adr pharmacovigilance", true},
        {"fridge", "Fridge Log", DeskIcon::snowflake, "Pharmacy", false, {}, "cold chain temperature", true},
        {"expenses", "Expenses", DeskIcon::wallet, "Money", false, {}, "rent salaries costs", true},
        {"income", "Other Income", DeskIcon::coins, "Money", false, {}, "services", true},
        {"debts", "Debts & Payments", DeskIcon::creditCard, "Money", false, {}, "credit owed collect pay supplier", true},
        {"vat", "KRA VAT Summary", DeskIcon::percent, "Money", false, {}, "tax kra", true},
        {"etims", "KRA eTIMS Invoices", DeskIcon::cloudUpload, "Money", false, {}, "etims kra tax invoice", true},
        {"reports", "Reports Centre", DeskIcon::chart, "Reports", false, DeskShortcut{Qt::Key_F9}, "profit loss sales stock", true},
        {"insights", "Insights", DeskIcon::lightbulb, "Reports", true, {}, "dead stock", true},
        {"audit", "Activity Log", DeskIcon::history, "Reports", true, {}, "who did what audit", true},
        {"settings", "Pharmacy Settings", DeskIcon::gear, "Settings", true, {}, "receipt kra ppb printer", true},
        {"staff", "Staff & Permissions", DeskIcon::badge, "Settings", true, {}, "users cashier", true},
        {"devices", "Till Devices", DeskIcon::printer, "Settings", false, {}, "cash drawer customer display touch screen", true},
        {"online", "Online Services", DeskIcon::cloud, "Settings", true, {}, "etims mpesa daraja sms backup update", true},
        {"backup", "Backup & Restore", DeskIcon::backup, "Settings", false, {}, "restore copy", true},
        {"manual", "User Manual", DeskIcon::book, "Settings", false, DeskShortcut{Qt::Key_F1}, "help how to", true},
        {"phonemanual", "Pharmacy Tools Guide", DeskIcon::book, "Settings", false, {}, "help tools guide", true},
        {"about", "About Tillora", DeskIcon::info, "Settings", false, {}, "version quorvel support", true},
    };
    const auto screens = builtScreens();
    std::vector<DeskModule> modules;
    modules.reserve(std::size(rows));
    for (const Row& r : rows) {
        DeskModule m;
        m.id = QString::fromUtf8(r.id);
        m.title = QString::fromUtf8(r.title);
        m.icon = r.icon;
        m.group = QString::fromUtf8(r.group);
        m.builder = screens.value(m.id);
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

const std::vector<DeskModule>& kDeskModules() { return table(); }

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

void restoreDeskModuleBuilders() {
    const auto screens = builtScreens();
    for (DeskModule& m : table()) m.builder = screens.value(m.id);
    buildersReplaced() = false;
}

bool deskModuleBuildersProduction() { return !buildersReplaced(); }

} // namespace tillora
