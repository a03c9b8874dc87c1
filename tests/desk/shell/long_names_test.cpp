// The main window as a pharmacy with a long name meets it, at the smallest
// window the program allows and at a common laptop size, in both palettes:
// names elided (with the whole name a hover away), the bars giving way
// without drawing over each other, the palette's medicine rows whole, the
// lock screen on one line. Pictures are left in the build folder
// (screenshots/long-*.png) to be looked at.
#include "app/tillora_desktop.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/screens/command_palette.h"
#include "desk/screens/lock_screen.h"
#include "shell_fixture.h"
#include "support/waits.h"
#include "support/shop_builders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tillora::test {
namespace {

const std::string kLongPharmacy = "Afya Bora Community Pharmacy and Wellness Centre Limited";
const std::string kLongPerson = "Nyambura Wanjiku-Achieng Chepkoech Kamau";

class LongNamesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TilloraDesktop::setSplashMinimumForTests(0);
        TilloraDesktop::setCrossFadeForTests(false);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        const int64_t biz = business(kLongPharmacy);
        signInAndStart(user(biz, kLongPerson, "shop-owner"));
        addProduct("Diclofenac Sodium 50mg + Paracetamol 500mg Film-Coated Tablets (Strip of 10)",
                   {{"B-1", 40, "2028-01-31"}});
        addProduct("Paracetamol 500mg Tablets", {{"B-2", 100, "2028-01-31"}});
        QDir().mkpath(screenshotDir());
    }
    void TearDown() override {
        delete root.data();
        settle();
        DeskState::instance().setDark(true);
        applyDeskTheme(*qApp);
        TilloraDesktop::setSplashMinimumForTests(-1);
        TilloraDesktop::setCrossFadeForTests(true);
        ShellTest::TearDown();
    }

    void start(QSize size, bool dark) {
        DeskState::instance().setDark(dark);
        applyDeskTheme(*qApp);
        window->resize(size);
        root = new TilloraDesktop(window.get());
        window->layout()->addWidget(root);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        // The database opens on its own thread; the main window follows it.
        ASSERT_TRUE(waitFor([this] { return root->shell() && root->shell()->booted(); }));
        settle();
        shell = root->shell();
        ASSERT_NE(shell, nullptr);
        settle();
        // The dashboard shows its page once its read on a worker has landed.
        auto* first = dynamic_cast<DeskScreen*>(shell->tabScreen(shell->activeTab()));
        ASSERT_NE(first, nullptr);
        QElapsedTimer waited;
        waited.start();
        while ((first->reading() || first->status() == DeskScreen::Status::unread ||
                first->status() == DeskScreen::Status::loading) &&
               waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(first->reading()) << "the dashboard's read did not land";
        settle();
    }
    void stop() {
        delete root.data();
        settle();
    }
    static QString name(const char* what, QSize size, bool dark) {
        return QStringLiteral("long-%1-%2-%3x%4")
            .arg(QLatin1String(what), dark ? QStringLiteral("dark") : QStringLiteral("light"))
            .arg(size.width())
            .arg(size.height());
    }
    void shoot(QWidget* w, const QString& file) {
        settle();
        EXPECT_TRUE(w->grab().save(QDir(screenshotDir()).filePath(file + QStringLiteral(".png")))) << file.toStdString();
    }
    // A part's rectangle in the window's coordinates.
    QRect inWindow(const QWidget* w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }

    QPointer<TilloraDesktop> root;
};

TEST_F(LongNamesTest, the_main_window_gives_way_to_long_names_at_every_size) {
    for (const bool dark : {true, false}) {
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            SCOPED_TRACE(name("", size, dark).toStdString());
            start(size, dark);

            // The pharmacy and the person: elided on one line, whole in the tooltip.
            auto* pharmacy = part<ElidedLabel>(QStringLiteral("deskPharmacyName"));
            ASSERT_NE(pharmacy, nullptr);
            EXPECT_EQ(pharmacy->text().toStdString(), kLongPharmacy);
            EXPECT_TRUE(pharmacy->elided());
            EXPECT_EQ(pharmacy->toolTip().toStdString(), kLongPharmacy);
            auto* person = part<ElidedLabel>(QStringLiteral("deskSidebarUser"));
            ASSERT_NE(person, nullptr);
            EXPECT_EQ(person->toolTip().toStdString(), kLongPerson);
            EXPECT_LE(person->sizeHint().height(), QFontMetrics(person->font()).height() + 2);

            // Nothing in the top bar is drawn over another part of it.
            QRect previous;
            for (const char* id : {"deskPharmacyName", "deskSearchBox", "deskThemeSwitch", "deskAlerts", "deskNewSale",
                                   "deskAccount"}) {
                QWidget* w = part(QString::fromLatin1(id));
                ASSERT_NE(w, nullptr) << id;
                const QRect r = inWindow(w);
                EXPECT_FALSE(r.intersects(previous)) << id;
                EXPECT_LE(r.right(), window->width()) << id;
                previous = r;
            }
            // The key hints are whole from the default size up.
            auto* keys = part<ElidedLabel>(QStringLiteral("deskStatusKeys"));
            ASSERT_NE(keys, nullptr);
            if (size.width() >= 1440) {
                EXPECT_FALSE(keys->elided()) << keys->shownText().toStdString();
            }
            EXPECT_FALSE(keys->shownText().contains(QStringLiteral("Ctrl\u2026")));
            // The dashboard's page is never wider than its tab: nothing is cut at the right.
            QWidget* page = part(QStringLiteral("dashboardContent"));
            ASSERT_NE(page, nullptr);
            EXPECT_LE(page->width(), page->parentWidget()->width());
            shoot(window.get(), name("shell", size, dark));

            // The account menu stays inside the window.
            QMenu* menu = shell->accountMenu();
            menu->popup(window->mapToGlobal(QPoint(size.width() - 10, 56)));
            settle();
            EXPECT_LE(menu->width(), 360);
            shoot(menu, name("account", size, dark));
            menu->hide();

            // The palette's medicine rows: no sideways scrolling, the price whole.
            answerNext([&](QDialog& dialog) {
                auto& palette = dynamic_cast<CommandPalette&>(dialog);
                // The window behind is dimmed while the palette is open.
                auto* veil = window->findChild<QWidget*>(QStringLiteral("deskBackdrop"));
                ASSERT_NE(veil, nullptr);
                EXPECT_TRUE(veil->isVisible());
                EXPECT_EQ(veil->geometry(), window->rect());
                dialog.show();
                type(palette.searchField(), QStringLiteral("Diclofenac"));
                settle();
                auto* list = dialog.findChild<QScrollArea*>();
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
                EXPECT_LE(list->widget()->width(), list->viewport()->width());
                auto* title = dialog.findChild<ElidedLabel*>(QStringLiteral("rowTitle"));
                auto* price = dialog.findChild<QLabel*>(QStringLiteral("rowRight"));
                ASSERT_TRUE(title && price);
                EXPECT_TRUE(title->elided());
                EXPECT_GE(price->width(), price->sizeHint().width());
                shoot(&dialog, name("palette", size, dark));
            });
            shell->palette();
            EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("deskBackdrop")), nullptr);

            // The lock screen: the name on one line.
            DeskState::instance().lock();
            settle();
            DeskLockScreen* lock = root->lockScreen();
            ASSERT_NE(lock, nullptr);
            auto* line = lock->findChild<ElidedLabel*>(QStringLiteral("lockNames"));
            ASSERT_NE(line, nullptr);
            EXPECT_LE(line->height(), QFontMetrics(line->font()).height() + 4);
            // The same field as on the sign-in screen.
            std::unique_ptr<DeskField> probe(field(QStringLiteral("Password"), {}, nullptr));
            EXPECT_GE(lock->passwordField()->height(), probe->lineEdit()->sizeHint().height());
            shoot(window.get(), name("lock", size, dark));
            lock->passwordField()->setText(QStringLiteral("secret1"));
            lock->unlockButton()->click();
            settle();
            stop();
        }
    }
}

// A refusal shown over a dialog sits at the dialog's bottom, below its
// buttons, and covers neither the title nor the buttons; the dialog gives
// the room back when the toast goes.
TEST_F(LongNamesTest, a_toast_over_a_dialog_covers_nothing_of_it) {
    start(QSize(1180, 720), false);
    answerNext([&](QDialog& dialog) {
        auto& form = dynamic_cast<DeskFormDialog&>(dialog);
        dialog.show();
        settle();
        const int before = dialog.height();
        const auto fields = dialog.findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), 3);
        fields[0]->setText(QStringLiteral("secret1"));
        fields[1]->setText(QStringLiteral("12345"));
        fields[2]->setText(QStringLiteral("12345"));
        form.startSave();
        settle();
        DeskToast* shown = DeskToast::current(&dialog);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->message(), "The new password must be at least 6 characters.");
        const QRect save(form.saveButton()->mapTo(&dialog, QPoint(0, 0)), form.saveButton()->size());
        EXPECT_GT(shown->geometry().top(), save.bottom());
        EXPECT_LE(shown->geometry().bottom(), dialog.height());
        form.cancelButton()->setFocus(); // to see the focus ring in the picture
        shoot(&dialog, QStringLiteral("long-toast-over-dialog-light-1180x720"));
        shown->dismiss();
        settle();
        EXPECT_EQ(dialog.height(), before);
    });
    shell->changePassword();
    stop();
}

// Typing a filter after scrolling the sidebar shows the filtered list from its top.
TEST_F(LongNamesTest, a_filtered_sidebar_starts_at_the_top) {
    start(QSize(1180, 720), true);
    auto* list = part<QScrollArea>(QStringLiteral("deskSidebarList"));
    ASSERT_NE(list, nullptr);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    part<QLineEdit>(QStringLiteral("deskSidebarFilter"))->setText(QStringLiteral("s"));
    settle();
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    stop();
}

} // namespace
} // namespace tillora::test
