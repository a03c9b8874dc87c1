#pragma once

#include "desk/screen.h"
#include "store/json.h"

#include <QMap>
#include <QString>

class QVBoxLayout;

namespace tillora {

class DeskField;
class DeskPage;

// Online Services: the owner switches the online links on and enters their
// settings in five panels (KRA eTIMS, the M-Pesa prompt, SMS, the online
// backup, the update alerts), initialises the eTIMS device and sends a test
// SMS. A switch is stored the moment it moves (with a toast); a panel's
// fields are stored by its own Save, one section at a time. Typed texts live
// on the page until it reloads after opening or after Initialise device.
//
// Parts by object name: "online_" + field key ("online_e_tin", ...),
// "onlineSwitch_" + section, "onlineSave_" + section, "onlineInitialise",
// "onlineSmsTest", "onlineEtimsStatus", "onlineBackupLast",
// "onlineBackupFailure", "onlineMpesaType", "onlineMpesaEnv".
class OnlineServicesScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit OnlineServicesScreen(QWidget* parent = nullptr);

    // The page's copy of a section (with the switch and choices as shown).
    Json section(const QString& name) const { return sections.value(name, Json::object()); }
    // What a field holds now.
    QString fieldText(const QString& key) const;

    // The switch of a section moved: stored at once.
    void setSwitch(const QString& section, bool on);
    // A two-way choice of the M-Pesa panel ("type" or "env") picked; stored
    // with the section's Save.
    void setChoice(const QString& key, const QString& value);
    // The panel's Save: its fields into its section, stored; then the toast.
    bool save(const QString& section, const QString& done = {});
    // Saves eTIMS, then asks KRA for the CMC key; reloads the page after.
    void initialiseDevice();
    // Saves SMS, then sends the test message to the pharmacy's phone.
    void sendTestSms();

    bool hasUnsavedInput() const override;

protected:
    void load() override;
    void render() override;

private:
    QWidget* panel(const QString& name, const QString& title, const QString& subtitle, DeskIcon icon, const QColor& colour,
                   QWidget* body);
    QWidget* etimsBody();
    QWidget* mpesaBody();
    QWidget* smsBody();
    QWidget* backupBody();
    QWidget* updatesBody();
    DeskField* field(const QString& section, const QString& key, QWidget* parent);
    QWidget* saveRow(const QString& section, QWidget* parent, QWidget* extra = nullptr, const QString& done = {});

    QMap<QString, Json> sections;
    QMap<QString, QString> typed; // field key -> text, once the field was shown
    bool fresh = true;            // the next load drops the typed texts
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
};

} // namespace tillora
