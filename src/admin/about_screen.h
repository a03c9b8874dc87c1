#pragma once

#include "desk/screen.h"

namespace tillora {

// About Tillora: the program and its version, and what support asks for,
// the Device ID (with Copy), the data folder (with Open) and the log file
// (shown in its folder). Keeps nothing of its own: every value is read when
// the page is drawn.
//
// Parts by object name: "aboutVersion", "aboutDeviceId", "aboutCopyDeviceId",
// "aboutDataFolder", "aboutOpenDataFolder", "aboutLogFile", "aboutShowLog".
class AboutScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget* parent = nullptr);
    // Nothing it shows changes with a committed write.
    bool followsData() const override { return false; }

    // The line under the tagline: "Version <this build's version> · Powered by <the maker>".
    static QString versionLine();

    // The buttons' work.
    void copyDeviceId();
    void openDataFolder();
    // The log selected in the file manager (its folder, before it exists).
    void showLog();

protected:
    // Fixed texts and this computer's own details: nothing of the database.
    void load() override { readsNoData(); }
    void render() override;

private:
    QWidget* panel = nullptr;
};

} // namespace tillora
