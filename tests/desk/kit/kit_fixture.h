#pragma once

#include "desk/dialogs.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/files.h"
#include "desk/kit/modal.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/fixture.h"
#include "platform/show_file.h"
#include "platform/prefs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tillora::test {

// The save dialog, answered from a script; with nothing scripted it answers
// "cancelled" and counts the question.
class ScriptedSaveDialog final : public DeskSaveDialog {
public:
    struct Question {
        QString caption;
        QString proposed;
        QString extension;
    };
    std::deque<SaveChoice> answers;
    std::vector<Question> asked;

    SaveChoice ask(QWidget*, const QString& caption, const QString& proposed, const QString& extension) override {
        asked.push_back({caption, proposed, extension});
        if (answers.empty()) return {SaveChoice::Kind::cancelled, {}};
        const SaveChoice next = answers.front();
        answers.pop_front();
        return next;
    }
};

// The open dialog, answered from a script; with nothing scripted it answers
// "cancelled" and counts the question.
class ScriptedOpenDialog final : public DeskOpenDialog {
public:
    struct Question {
        QString caption;
        QString folder;
        QString extension;
    };
    std::deque<OpenChoice> answers;
    std::vector<Question> asked;

    OpenChoice ask(QWidget*, const QString& caption, const QString& folder, const QString& extension) override {
        asked.push_back({caption, folder, extension});
        if (answers.empty()) return {OpenChoice::Kind::cancelled, {}};
        const OpenChoice next = answers.front();
        answers.pop_front();
        return next;
    }
};

// The form dialog a modal driver was handed.
inline DeskFormDialog& formOf(QDialog& dialog) { return dynamic_cast<DeskFormDialog&>(dialog); }

// A fresh data folder, the desk's single instances anew, the program window
// as the toast host, modal dialogs answered by queued drivers, the save
// dialog scripted and programs "started" into a list.
class KitTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        setDeskToastHost(window.get());
        auto save = std::make_unique<ScriptedSaveDialog>();
        saveDialog = save.get();
        DeskSaveDialog::set(std::move(save));
        auto opener = std::make_unique<ScriptedOpenDialog>();
        openDialog = opener.get();
        DeskOpenDialog::set(std::move(opener));
        DeskModal::setDriver([this](QDialog& dialog) {
            if (drivers.empty()) {
                ADD_FAILURE() << "a dialog was shown that the test did not expect: "
                              << dialog.windowTitle().toStdString();
                return;
            }
            const auto next = std::move(drivers.front());
            drivers.pop_front();
            next(dialog);
        });
        Files::setLauncherForTests([this](const LaunchCommand& command) {
            launched.push_back(command);
            return true;
        });
    }
    void TearDown() override {
        EXPECT_TRUE(drivers.empty()) << "a scripted dialog was never shown";
        Files::setLauncherForTests({});
        DeskModal::setDriver({});
        DeskSaveDialog::set(nullptr);
        DeskOpenDialog::set(nullptr);
        setDeskToastHost(nullptr);
        window.reset();
        QApplication::clipboard()->clear();
        DeskTest::TearDown();
    }

    // The next modal dialog is answered by `driver`.
    void answerNext(std::function<void(QDialog&)> driver) { drivers.push_back(std::move(driver)); }

    // Signs in a user (owner unless "staff") of a new business, with rights loaded.
    int64_t signIn(const std::string& role = "shop-owner", const Json& visibility = Json()) {
        const int64_t biz = business();
        const int64_t id = user(biz, role == "staff" ? "Wanjiru" : "Otieno", role, visibility);
        signInAndStart(id);
        DeskPerms::instance().load();
        return biz;
    }

    // The toast the window shows now, or none.
    DeskToast* toast() const { return DeskToast::current(window.get()); }

    // Sends a key press to a widget; whether it was taken.
    static bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // Types text into a widget, one key at a time.
    static void type(QWidget* target, const QString& text) {
        for (const QChar c : text) press(target, 0, Qt::NoModifier, QString(c));
    }
    static void click(QWidget* target, const QPoint& at, bool twice = false) {
        const QPointF local(at);
        const QPointF global = target->mapToGlobal(local);
        QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
        if (twice) {
            QMouseEvent again(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &again);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
    }

    std::unique_ptr<QWidget> window;
    ScriptedSaveDialog* saveDialog = nullptr;
    ScriptedOpenDialog* openDialog = nullptr;
    std::deque<std::function<void(QDialog&)>> drivers;
    std::vector<LaunchCommand> launched;
};

} // namespace tillora::test
