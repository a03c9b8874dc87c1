// An installer's request to close, as the program's window answers it:
// refused while a screen holds typing not yet saved or a window is open over
// it (the cashier is told why, and nothing closes); otherwise the window
// closes as at a normal exit, its close-time work included.
#include "shell_fixture.h"
#include "support/waits.h"

#include "app/tillora_desktop.h"
#include "app/window.h"
#include "desk/kit/toast.h"

#include <QDialog>
#include <QPromise>

namespace tillora::test {
namespace {

class CloseRequest : public ShellTest {
protected:
    void TearDown() override {
        AppWindow::setCloseWork({});
        AppWindow::setFillScreenForTests(true);
        TilloraDesktop::setSplashMinimumForTests(-1);
        TilloraDesktop::setCrossFadeForTests(true);
        ShellTest::TearDown();
    }
};

TEST_F(CloseRequest, is_refused_over_unsaved_typing_or_an_open_window_and_else_closes_as_at_exit) {
    signIn();
    installScreens({"purchase"});
    TilloraDesktop::setSplashMinimumForTests(0);
    TilloraDesktop::setCrossFadeForTests(false);
    AppWindow::setFillScreenForTests(false);
    int closeWork = 0;
    AppWindow::setCloseWork([&]() -> QFuture<void> {
        ++closeWork;
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    });
    AppWindow w;
    w.show();
    ASSERT_TRUE(waitFor([&w] { return w.root()->shell() && w.root()->shell()->booted(); }));
    settle();
    DeskShell* main = w.root()->shell();
    main->openModule(QStringLiteral("purchase"));
    settle();
    auto* form = dynamic_cast<ShellTestScreen*>(main->tabScreen(main->activeTab()));
    ASSERT_TRUE(form);

    const auto refused = [&](const char* why) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(w.closeOnRequest());
        settle();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(closeWork, 0);
        const DeskToast* told = DeskToast::current(&w);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->message(), "The installer asked Tillora to close. Finish or save what is open here, then try "
                                   "again in the installer.");
    };
    form->unsaved = true;
    refused("typing not yet saved");
    form->unsaved = false;
    {
        QDialog over(&w);
        over.setModal(true);
        over.show();
        settle();
        refused("a window open over it");
    }
    settle();

    EXPECT_TRUE(w.closeOnRequest());
    ASSERT_TRUE(waitFor([&w] { return !w.isVisible(); })) << "the window did not close";
    EXPECT_EQ(closeWork, 1) << "the close-time work runs as at a normal exit";
}

} // namespace
} // namespace tillora::test
