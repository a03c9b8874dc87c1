#pragma once

#include "desk/navigation/nav.h"
#include "desk/worker.h"
#include "desk/kit/focus.h"
#include "desk/kit/icons.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;
class QVBoxLayout;

namespace tillora {

class DeskFailed;

// The base of every screen a tab shows. It decides when the screen reads and
// what stands in its place until it can show what it read:
// - the first load runs when the screen is first shown (the tab paints its
//   loading bar first); until then nothing is read;
// - on the data tick (a committed write) a shown screen reloads at once; a
//   hidden one only marks itself stale and reloads when it is shown again; a
//   screen that shows nothing of the database (followsData() false) ignores
//   the tick;
// - while the first load has not ended: the kit's loading bar; a load that
//   raises: the failed page with the reason and "Retry"; a load after which
//   isEmpty() answers true: the screen's empty page (when it set one);
// - a theme or language change renders the content again from what was read;
// - every slot that runs through guard() (and every load and render) has its
//   exception caught, logged and shown as a toast, so none crosses the event
//   loop.
// - the keyboard: a screen opened asks for the focus in its first field
//   (focusFirstField, given as soon as the screen shows what it read), and a
//   render that takes the focused widget away (rebuilding the page) gives
//   the focus back to it, or to the first field when it has gone; so does
//   any other rebuild of a part that held the focus (a side panel, a form
//   built anew by an action): the focus never stays on the top bar's
//   buttons, where Qt hands it when the focused widget goes out of sight.
// A screen implements load() (read; may raise) and render() (build the
// widgets from what load read, in content()), and sets a content widget once.
class DeskScreen : public QWidget, public DeskUnsavedInput, public DeskFocusHome {
    Q_OBJECT
public:
    enum class Status { unread, loading, shown, empty, failed };

    explicit DeskScreen(QWidget* parent = nullptr);
    ~DeskScreen() override;

    // Reads again now and shows the result (the failed page when it raises).
    void reload();
    Status status() const { return statusValue; }
    bool stale() const { return staleValue; }
    // How many loads have run; tests see with it when the screen read.
    int loadCount() const { return loads; }
    // Whether a read started by loadOnWorker() or readOnWorker() is on its way.
    bool reading() const;
    // Whether the newest load read the database on a worker thread (through
    // loadOnWorker or readOnWorker) rather than on the UI thread; false
    // before any read has landed. The window's rule: no screen reads on the
    // UI thread, since a read of a large pharmacy holds it for long.
    bool readOffUiThread() const { return lastReadOffUi; }
    // The reason shown on the failed page ("" unless failed).
    QString failure() const;
    DeskFailed* failedPage() const { return failedView; }

    // Arguments of a navigation to this screen's module (DeskNav::open with
    // arguments) while it is already open; none by default.
    virtual void navigated(const DeskNavArgs& args) { (void)args; }
    // The screen's module was opened again while its tab is open.
    virtual void reopened() {}

    // Whether a committed write can change what the screen shows: true by
    // default. A screen that shows nothing read from the database (fixed
    // texts, a form on what is typed, this computer's own settings and
    // files) answers false, and the data tick neither reloads nor re-renders
    // it: rebuilding such a page on every sale holds the window for nothing.
    virtual bool followsData() const { return true; }

    // Typed input not yet saved; none by default.
    bool hasUnsavedInput() const override { return false; }

    // Where typing starts: by default the first text, number or choice
    // field of the screen (deskFirstInput), else its first list.
    QWidget* firstField() const override { return deskFirstInput(this); }
    // Puts the keyboard focus in firstField(): after the widgets of this
    // turn of the event loop have shown, and not before the screen shows
    // what it read. A focus already inside the screen stays where it is.
    void focusFirstField();

    // Runs `work`; an exception is logged and shown as a red toast (a
    // UserError with its message, anything else with a general sentence).
    // Gives false when it raised.
    bool guard(const std::function<void()>& work);
    // `work` wrapped in guard(), for connect().
    std::function<void()> guarded(std::function<void()> work);

protected:
    // Reads what the screen shows; raises to fail.
    virtual void load() = 0;
    // Builds the content from what load() read.
    virtual void render() = 0;
    // Whether what load() read leaves nothing to show (the empty page then).
    virtual bool isEmpty() const { return false; }

    // The widget shown after a good load; set once, by the screen's constructor.
    void setContent(QWidget* content);
    // The same for the usual content: a widget holding one column without
    // margins, which it answers for the screen's page.
    QVBoxLayout* setContentColumn();
    QWidget* content() const { return contentView; }
    // A widget the screen keeps from one page to the next (its grid, its
    // search box, its period button), made without a parent: between pages,
    // and before the first read lands, nothing else owns it, so the screen
    // deletes it when it closes then.
    template <typename W>
    W* keepAcrossPages(W* widget) {
        kept.emplace_back(widget);
        return widget;
    }
    // For a load that finishes later (on a worker): shows the failed page
    // with `message`; its "Retry" runs reload().
    void showFailure(const QString& message);
    // The page shown when isEmpty(): the kit's empty state.
    void setEmptyState(DeskIcon icon, const QString& title, const QString& hint = {});
    // Called from load() by a screen whose load reads nothing of the
    // database (fixed texts, this computer's own settings): it holds the UI
    // thread for no read, so the window's rule (no read on the UI thread)
    // counts it as kept.
    void readsNoData() { noDataRead = true; }
    // Something the screen shows changed outside the database (a preference,
    // a file): reads again now while shown, else when it is shown next, as
    // the data tick does for a screen that follows the data.
    void refreshWhenShown();

    // Reads the screen's list with `work` on the thread pool (on a read-only
    // connection it opens itself). `running` is true while a read is on its
    // way and `landed` once one has answered. Only the newest read of `runs`
    // lands: `take` gets its value on the UI thread, then the screen renders
    // when shown. A failure shows the failed page while nothing has landed,
    // else a red toast over the list that stays.
    template <typename T>
    void readOnWorker(DeskRuns& runs, bool& running, bool& landed, std::function<T()> work,
                      std::function<void(T)> take) {
        const int run = runs.start();
        running = true;
        if (std::find(readFlags.begin(), readFlags.end(), &running) == readFlags.end()) readFlags.push_back(&running);
        auto offUi = std::make_shared<std::atomic<bool>>(false);
        deskOnWorker<T>(
            this,
            [offUi, work = std::move(work)] {
                offUi->store(deskOffUiThread());
                return work();
            },
            [this, &runs, &running, &landed, run, offUi, take = std::move(take)](T value) {
                if (!runs.current(run)) return;
                running = false;
                landed = true;
                lastReadOffUi = offUi->load();
                take(std::move(value));
                if (status() == Status::shown) renderKeepingFocus();
            },
            [this, &runs, &running, &landed, run](const QString& reason) {
                if (!runs.current(run)) return;
                running = false;
                workerReadFailed(reason, landed);
            });
    }

    // The whole load on a worker: `read` runs on the thread pool with a
    // read-only connection of its own to the signed-in database (raising
    // "Not signed in" when there is none); `apply` then gets its value on the
    // UI thread, and the screen shows it as after a load that read it itself
    // (the empty page, or render()). Only the newest read lands. Until the
    // first one has, the loading bar stays; a later one keeps what is shown
    // until it lands. A read that raises shows the failed page while nothing
    // has been shown, else a red toast over what stays. Call it from load().
    template <typename T>
    void loadOnWorker(std::function<T(Db&)> read, std::function<void(T)> apply) {
        const QString path = signedInDbPath();
        const int run = loadRuns.start();
        workerRunning = true;
        workerStarted = true;
        auto offUi = std::make_shared<std::atomic<bool>>(false);
        deskOnWorker<T>(
            this,
            [offUi, path, read = std::move(read)] {
                offUi->store(deskOffUiThread());
                const auto db = deskReadOnly(path);
                return read(*db);
            },
            [this, run, offUi, apply = std::move(apply)](T value) {
                if (!loadRuns.current(run)) return;
                workerRunning = false;
                lastReadOffUi = offUi->load();
                if (!guard([&] { apply(std::move(value)); })) return;
                finishLoad();
            },
            [this, run](const QString& reason) {
                if (!loadRuns.current(run)) return;
                workerRunning = false;
                workerReadFailed(reason, statusValue == Status::shown || statusValue == Status::empty);
            });
    }

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Gives the focus back to the screen when a part of it that held the
    // focus went out of sight (see watchLostFocus).
    static void watchLostFocus();
    void regainFocus(QWidget* lost, const DeskFocusMark& mark, int tries);
    // render() that gives the focus back when it took the focused widget away.
    bool renderKeepingFocus();
    void queueFocus();
    void applyFocus();

    void onDataTick();
    void onThemeTick();
    void reRender();
    void showStatus(Status status);
    void workerReadFailed(const QString& reason, bool landed);
    // After what a load read is in place: the empty page or the content.
    void finishLoad();
    // The signed-in database's file; raises UserError when none is open.
    static QString signedInDbPath();

    QStackedLayout* pages;
    QWidget* loadingView;
    DeskFailed* failedView;
    QWidget* emptyView = nullptr;
    QWidget* contentView = nullptr;
    std::vector<QPointer<QWidget>> kept;
    Status statusValue = Status::unread;
    bool staleValue = false;
    bool loadQueued = false;
    int loads = 0;
    DeskRuns loadRuns;
    bool workerRunning = false;
    // The `running` flags of the screen's readOnWorker() reads.
    std::vector<const bool*> readFlags;
    bool workerStarted = false; // by the load running now
    bool lastReadOffUi = false;
    bool noDataRead = false; // said by the load running now
    bool focusWanted = false;
    bool focusQueued = false;
    bool focusRestore = false;
    QPointer<QWidget> focusBack;
};

} // namespace tillora
