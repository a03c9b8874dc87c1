// The program a user starts is the one the tests check: every seam a test can
// replace is set to a stand-in, then the program's own start-up function puts
// the program's objects back, and each seam is checked.
#include "admin/admin_upkeep.h"
#include "admin/backup/backup_data.h"
#include "admin/backup/auto_backup.h"
#include "admin/etims.h"
#include "admin/mpesa_daraja.h"
#include "admin/net_client.h"
#include "app/install_program.h"
#include "app/window.h"
#include "app/modules.h"
#include "app/tillora_desktop.h"
#include "desk/dialogs.h"
#include "desk/selling/invoices.h"
#include "desk/selling/mpesa.h"
#include "desk/product/upkeep.h"
#include "desk/kit/files.h"
#include "desk/kit/modal.h"
#include "desk/kit/pin_dialog.h"
#include "desk/kit/print.h"
#include "desk/kit/kit_fixture.h"
#include "desk/screens/shell.h"
#include "platform/app_folders.h"
#include "platform/app_log.h"
#include "platform/device_id.h"
#include "platform/show_file.h"
#include "platform/printer_list.h"
#include "platform/raw_print.h"
#include "platform/restart.h"
#include "store/api.h"
#include "store/assets.h"
#include "store/clock.h"
#include "store/http.h"
#include "store/offline_db.h"
#include "store/reset_codes.h"
#include "support/fake_https_server.h"
#include "till/till_search.h"

#include <QDialog>
#include <QFuture>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class StandInPrintDialog final : public DeskPrintDialog {
public:
    bool ask(QWidget*, QPrinter&) override { return false; }
};

class StandInPickers final : public BackupFilePickers {
public:
    std::optional<QString> openArchive(QWidget*) override { return std::nullopt; }
    std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
};

class StandInClient final : public HttpClient {
public:
    // Answers with an empty response and sends nothing. The "Api client" row can tell it apart by
    // type, because the cast to OfflineHttpClient gives null for it.
    HttpResponse send(const HttpRequest&) override { return {}; }
};

// A function hook holds the program's own when it holds exactly that function.
template <typename Signature, typename Function>
bool holds(const std::function<Signature>& hook, Function* own) {
    // target() gives null unless the stored callable has exactly the type Function*. A lambda or
    // an empty hook therefore counts as not the program's own, even if the lambda would only
    // forward to the same function.
    const auto* target = hook.template target<Function*>();
    return target && *target == own;
}

class InstallProgramTest : public KitTest {
protected:
    // The base class's tear-down comes last, so root() is read while the fixture is still whole.
    void TearDown() override {
        // Back to this process's test values.
        AppFolders::setRoot(root());
        NetClientForTests::reset();
        NetClientForTests::setLoopbackOnly(false);
        DeskDialogs::set(nullptr);
        KitTest::TearDown();
    }

    // Every seam set to a stand-in, as the tests set them.
    void standInEverywhere() {
        DeskDialogs::set(std::make_unique<ScriptedDialogs>());
        DeskModal::setDriver([](QDialog&) {});
        DeskSaveDialog::set(std::make_unique<ScriptedSaveDialog>());
        DeskOpenDialog::set(std::make_unique<ScriptedOpenDialog>());
        DeskPrintDialog::set(std::make_unique<StandInPrintDialog>());
        BackupFilePickers::set(std::make_unique<StandInPickers>());
        Api::setClient(std::make_unique<StandInClient>());
        OfflineDb::setReadOnly(false);
        NetClientForTests::setTimeScale(0.5);
        NetClientForTests::setLoopbackOnly(true);
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        DeviceId::setSourceForTests(QStringLiteral("win-STAND-IN"));
        ResetCodes::setPublicKeyForTests(QByteArray(32, 'k'));
        // Both callbacks do nothing, so no process is started and the test run is not ended.
        Restart::setForTests([](const QString&, const QStringList&) { return true; }, [](int) {});
        RawPrint::setSpoolerForTests([] { return std::unique_ptr<RawSpooler>(); });
        PrinterList::setReaderForTests([] { return std::vector<ListedPrinter>(); });
        Files::setLauncherForTests([](const LaunchCommand&) { return true; });
        Mpesa::setOptionsForTests(Mpesa::Options{});
        DeskMpesa::setScheduleForTests(DeskMpesa::Schedule{1, 1});
        // The same folder the fixture already uses; what counts is that a root set by hand must
        // not pass for the program's own.
        AppFolders::setRoot(root());
        Assets::setRoot(root());
        // A null handler brings back Qt's default one, so AppLog must then report that it is not
        // installed.
        qInstallMessageHandler(nullptr);
        AppWindow::setCloseWork([] { return QFuture<void>(); });
        AppWindow::setCloseLimitForTests(5);
        TilloraDesktop::setSplashMinimumForTests(0);
        TilloraDesktop::setCrossFadeForTests(false);
        // One module with an empty builder is enough to make the "module builders" row answer
        // false; after start-up the test also looks at each module's builder.
        setDeskModuleBuilderForTests(QStringLiteral("about"), {});
        DeskShell::setAlertsLoaderForTests([] { return std::vector<DeskAlert>(); });
        DeskUpkeep::install(nullptr);
        DeskInvoices::install(nullptr);
        DeskMpesa::install(nullptr);
        // A lambda with the right signature that does nothing; holds() rejects it by its type,
        // without calling it.
        DeskAutoBackup::instance().setUploadHook([](const QString&) {});
        setInteractionCheck([](const std::vector<std::pair<QString, QString>>&) { return std::vector<CartAlert>(); });
    }

    struct Seam {
        const char* name;
        // A function rather than a stored result, so the same row can be asked before and after
        // start-up.
        std::function<bool()> production;
    };
    static std::vector<Seam> seams() {
        // Rows ask in different ways: a flag of the class, the object's dynamic type, the address
        // of the current object, or the function a hook holds. A new seam needs a row here and a
        // line in standInEverywhere(); with the line alone, nothing checks it.
        return {
            {"DeskDialogs", [] { return DeskDialogs::production() && dynamic_cast<DeskPinDialogs*>(&DeskDialogs::instance()); }},
            {"DeskModal", [] { return DeskModal::production(); }},
            {"DeskSaveDialog", [] { return DeskSaveDialog::production(); }},
            {"DeskOpenDialog", [] { return DeskOpenDialog::production(); }},
            {"DeskPrintDialog", [] { return DeskPrintDialog::production(); }},
            {"BackupFilePickers", [] { return BackupFilePickers::production(); }},
            {"Api client", [] { return Api::production() && dynamic_cast<OfflineHttpClient*>(&Api::client()); }},
            {"read-only window connection", [] { return OfflineDb::readOnly(); }},
            {"NetClient", [] { return NetClient::production(); }},
            {"Clock", [] { return Clock::production(); }},
            {"DeviceId", [] { return DeviceId::production(); }},
            {"ResetCodes", [] { return ResetCodes::production(); }},
            {"Restart", [] { return Restart::production(); }},
            {"RawPrint", [] { return RawPrint::production(); }},
            {"PrinterList", [] { return PrinterList::production(); }},
            {"Files", [] { return Files::production(); }},
            {"Mpesa options", [] { return Mpesa::production(); }},
            {"DeskMpesa schedule", [] { return DeskMpesa::scheduleProduction(); }},
            {"AppFolders", [] { return AppFolders::production(); }},
            {"Assets", [] { return Assets::production(); }},
            {"AppLog", [] { return AppLog::installed(); }},
            {"AppWindow close work", [] { return AppWindow::production(); }},
            {"TilloraDesktop", [] { return TilloraDesktop::production(); }},
            {"module builders", [] { return deskModuleBuildersProduction(); }},
            {"DeskUpkeep", [] { return &DeskUpkeep::current() == &AdminUpkeep::instance(); }},
            {"DeskInvoices", [] { return &DeskInvoices::current() == &EtimsInvoices::instance(); }},
            {"DeskMpesa", [] { return &DeskMpesa::current() == &Mpesa::instance(); }},
            {"backup upload", [] { return holds(DeskAutoBackup::instance().uploadHook(), &uploadBackupOnline); }},
            {"interaction check", [] { return holds(installedInteractionCheck(), &pharmacyInteractionAlerts); }},
        };
    }
};

TEST_F(InstallProgramTest, the_start_up_puts_the_programs_own_object_behind_every_seam) {
    standInEverywhere();
    for (const Seam& seam : seams()) EXPECT_FALSE(seam.production()) << seam.name << " tells no stand-in apart";

    installProgram();
    for (const Seam& seam : seams()) EXPECT_TRUE(seam.production()) << seam.name << " is not the program's own";
    // Every module builds a screen again.
    for (const DeskModule& m : deskModules()) EXPECT_TRUE(static_cast<bool>(m.builder)) << m.id.toStdString();
    qInstallMessageHandler(nullptr); // the later tests' messages stay out of the user's data folder
}

// After the start-up's installation the window's connection refuses every
// write at once, and a route asked for on the window's thread commits on the
// writer.
TEST_F(InstallProgramTest, after_the_start_up_the_windows_connection_refuses_a_write_at_once) {
    installProgram();
    // Start-up has just pointed AppFolders at the program's own folders. The test root must be
    // back before open(), or the test would work on the user's data.
    AppFolders::setRoot(root());
    Db& program = OfflineDb::open();
    EXPECT_THROW(program.run("INSERT INTO app_kv (k, v) VALUES ('written', 'by the window')"), DbError);
    // Opening a transaction is refused by itself, before any statement runs inside it.
    EXPECT_THROW(Db::Transaction{program}, DbError);
    // Read through the fixture's own connection, so the check does not rely on the one under test.
    EXPECT_TRUE(db().query("SELECT 1 FROM app_kv WHERE k = 'written'").empty());

    const Json made = Api::publicPost(QStringLiteral("sign-up"),
                                      {{"name", "Wanjiru"}, {"email", "wanjiru@afya.ke"}, {"password", "secret12"}});
    EXPECT_FALSE(asText(made.value("token", Json())).empty());
    // Counted on the connection that refused the insert above: 1 shows that it still reads and
    // that it sees the row the route committed elsewhere.
    EXPECT_EQ(asInt(program.scalar("SELECT COUNT(*) FROM users WHERE email = 'wanjiru@afya.ke'")), 1);
}

} // namespace
} // namespace tillora::test
