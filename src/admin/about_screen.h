#pragma once

#include "desk/screen.h"

namespace tillora {

// About Tillora: the program and its version, and the two facts support
// asks for, the Device ID (with Copy) and the data folder (with Open). Keeps
// nothing of its own: every value is read when the page is drawn.
//
// Parts by object name: "aboutVersion", "aboutDeviceId", "aboutCopyDeviceId",
// "aboutDataFolder", "aboutOpenDataFolder".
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

protected:
    // Fixed texts and this computer's own details: nothing of the database.
    void load() override { readsNoData(); }
    void render() override;

private:
    QWidget* panel = nullptr;
};

} // namespace tillora
