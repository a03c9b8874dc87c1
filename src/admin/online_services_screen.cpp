/*
 * Builds the Online Services page and carries its values between the settings and the widgets.
 * load() reads the sections on a worker into `sections`, and render() builds all five panels anew
 * from that map and from `typed`, the current text of the fields. Edits go to `typed` and the
 * M-Pesa choices to `sections`; both reach the settings through save(), while a switch is stored
 * at once. A successful save or switch ends in a new render, so whatever must outlive the widgets
 * belongs in those two maps. Both actions that call a service save their section first.
 */
#include "admin/online_services_screen.h"
#include "desk/kit/swahili.h"

#include "admin/etims.h"
#include "admin/net_client.h"
#include "admin/backup/online_backup.h"
#include "admin/online_services_data.h"
#include "admin/sms.h"
#include "admin/update_checker.h"
#include "desk/settings.h"
#include "desk/state.h"
#include "desk/product/maker_contact.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/kit/toggle_switch.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <utility>
#include <vector>

namespace tillora {

namespace {

// These names are keys of `sections` and also part of the widgets' object names. They must match
// onlineSections(), since load() fills only the sections listed there.
const QString kEtims = QStringLiteral("etims");
const QString kMpesa = QStringLiteral("mpesa");
const QString kSms = QStringLiteral("sms");
const QString kBackup = QLatin1String(OnlineBackupConfig::kSection);
const QString kUpdates = QLatin1String(UpdateChecker::kSection);

// The section's icon on a light tint of its colour, in a circle.
class Badge : public QWidget {
public:
    Badge(DeskIcon icon, const QColor& colour, QWidget* parent) : QWidget(parent), icon(icon), colour(colour) {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, 0.15));
        p.drawEllipse(rect());
        // Centres the icon: 10 left, 20 of icon and 10 right make the fixed width of 40, and the
        // same holds for the height. The three sizes must change together.
        p.drawPixmap(10, 10, deskIconPixmap(icon, colour, 20));
    }

private:
    DeskIcon icon;
    QColor colour;
};


} // namespace

OnlineServicesScreen::OnlineServicesScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("onlineServicesScreen"));
    // Only the column is made here. The page itself comes with the first render(), so `page` has
    // to be tested before use.
    holder = setContentColumn();
}

void OnlineServicesScreen::load() {
    // The sections are settings by key, read on a worker as DeskSettings::map
    // reads them (an empty object when missing, unreadable or not an object).
    std::vector<std::pair<QString, std::string>> keys;
    // The settings keys are worked out before the worker starts and are captured by copy, so the
    // reading function touches no member of the screen.
    for (const QString& name : onlineSections()) keys.emplace_back(name, DeskSettings::key(name));
    loadOnWorker<QMap<QString, Json>>(
        [keys](Db& db) {
            QMap<QString, Json> read;
            for (const auto& [name, key] : keys) {
                Json value;
                const auto row = db.queryOne("SELECT v FROM app_kv WHERE k = ?", {key});
                // With exceptions turned off, broken JSON gives a discarded value instead of
                // throwing. That is not an object, so the next line turns it into an empty section
                // and the other sections still load.
                if (row && (*row)["v"].is_string()) value = Json::parse((*row)["v"].get<std::string>(), nullptr, false);
                read[name] = value.is_object() ? value : Json::object();
            }
            return read;
        },
        [this](QMap<QString, Json> read) {
            // A fresh load forgets the typed texts, so the fields start from the stored values.
            // Any other load leaves `typed` alone, and because fieldText() prefers it, text being
            // edited survives.
            if (fresh) {
                typed.clear();
            } else {
                // A reload on the data tick keeps the choices made and not saved yet.
                for (const char* key : {"type", "env"})
                    if (sections.value(kMpesa).contains(key)) read[kMpesa][key] = sections.value(kMpesa)[key];
            }
            // Holds for one load only. Code that wants the stored values back on the page must set
            // it again before reload(), as initialiseDevice() does.
            fresh = false;
            sections = read;
        });
}

QString OnlineServicesScreen::fieldText(const QString& key) const {
    // Typed text wins even when it is empty; otherwise a field the user has cleared would fill up
    // again with its stored value at the next render.
    if (typed.contains(key)) return typed.value(key);
    // The first field with this key is taken, whatever its section. A key that no section has
    // gives an empty text.
    for (const QString& name : onlineSections())
        for (const OnlineField& f : onlineFields(name))
            if (f.key == key) return onlineFieldStart(name, sections.value(name, Json::object()), f);
    return QString();
}

// A key in `typed` does not by itself mean an edit, because field() puts the starting text there
// too. The texts are compared with outer blanks removed, as they would be stored: "00 " against a
// stored "00" is no change.
bool OnlineServicesScreen::hasUnsavedInput() const {
    for (const QString& name : onlineSections())
        for (const OnlineField& f : onlineFields(name))
            if (typed.contains(f.key) &&
                typed.value(f.key).trimmed() != onlineFieldStart(name, sections.value(name, Json::object()), f).trimmed())
                return true;
    return false;
}

DeskField* OnlineServicesScreen::field(const QString& section, const QString& key, QWidget* parent) {
    // Points into the static table of onlineFields(), so it stays valid. It stays null for a key
    // the section does not have; the field is then unmasked and labelled with the key itself.
    const OnlineField* known = nullptr;
    for (const OnlineField& f : onlineFields(section))
        if (f.key == key) known = &f;
    FieldOptions options;
    options.obscure = known && known->masked;
    // The key is captured by copy because the callback lives as long as the field, well after this
    // call has returned.
    options.onChanged = [this, key](const QString& text) { typed[key] = text; };
    auto* f = new DeskField(known ? known->label : key, options, parent);
    f->setObjectName(QStringLiteral("online_") + key);
    // Taken from fieldText() rather than from the section, so a field rebuilt by render() gets
    // back what the user had typed.
    const QString start = fieldText(key);
    f->setText(start);
    // A long address shows from its start.
    if (f->lineEdit()) f->lineEdit()->setCursorPosition(0);
    // Set here so that `typed` holds the text on show even if setText() reports no change. From
    // now on fieldText() answers for this key from `typed`.
    typed[key] = start;
    return f;
}

// `extra` is an optional second button, made by the caller without a parent and taken over here.
// `done` is the toast after a save; left empty, save() shows "Saved.".
QWidget* OnlineServicesScreen::saveRow(const QString& section, QWidget* parent, QWidget* extra, const QString& done) {
    auto* line = new QWidget(parent);
    auto* buttons = new QHBoxLayout(line);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    auto* saveButton = new QPushButton(deskIcon(DeskIcon::check, QColor(Qt::white), 18),
                                       tlCaption(this, TLT("Save")), line);
    saveButton->setObjectName(QStringLiteral("onlineSave_") + section);
    saveButton->setProperty("kind", "filled");
    saveButton->setCursor(Qt::PointingHandCursor);
    // The section and the toast text are copied into the handler, since the references passed in
    // end with this call.
    connect(saveButton, &QPushButton::clicked, this, guarded([this, section, done] { save(section, done); }));
    buttons->addWidget(saveButton);
    if (extra) {
        extra->setParent(line);
        buttons->addWidget(extra);
    }
    buttons->addStretch(1);
    return line;
}

// Takes over `body`, whether the section is on or off. The card has no parent yet; it gets one
// when render() adds it to the column.
QWidget* OnlineServicesScreen::panel(const QString& name, const QString& title, const QString& subtitle, DeskIcon icon,
                                     const QColor& colour, QWidget* body) {
    auto* card = new DeskCard();
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 14, 16, 14);
    lines->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new Badge(icon, colour, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    const QString shownTitle = tlCaption(this, title);
    QLabel* caption = plainLabel(shownTitle, deskFont(15, 600), deskColors().ink, card);
    caption->setWordWrap(true);
    texts->addWidget(caption);
    texts->addWidget(tlHint(subtitle, card));
    header->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(card);
    toggle->setObjectName(QStringLiteral("onlineSwitch_") + name);
    deskSetAccessibleName(toggle, shownTitle);
    // The switch is read from `sections`, so the caller must update that map before rendering. A
    // section not loaded counts as an empty object: off, except for "updates".
    const bool on = onlineSwitchOn(name, sections.value(name, Json::object()));
    // Set before the signal is connected, so showing the stored state does not count as a click
    // and store the switch again.
    toggle->setChecked(on);
    connect(toggle, &ToggleSwitch::toggled, this, [this, name](bool to) {
        // After the click has been handled: the switch is rebuilt with the page.
        QTimer::singleShot(0, this, guarded([this, name, to] { setSwitch(name, to); }));
    });
    header->addWidget(toggle, 0, Qt::AlignTop);
    lines->addLayout(header);
    if (on) {
        auto* rule = new QFrame(card);
        rule->setFrameShape(QFrame::HLine);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(deskColors().border.name()));
        lines->addWidget(rule);
        body->setParent(card);
        lines->addWidget(body);
    } else {
        // With the section off its fields are not shown, so the body would otherwise be left
        // without an owner. The texts stay in `typed`, and switching the section on again brings
        // them back.
        delete body;
    }
    return card;
}

// Builds the complete new page before the old one is dropped, so the panels take nothing from the
// old widgets except the scroll position. The bodies are made even for sections that are off;
// panel() decides whether they stay.
void OnlineServicesScreen::render() {
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(panel(kEtims, QStringLiteral("KRA eTIMS"),
                            TLT("Send every sale to KRA as an electronic tax invoice (OSCU). Sales queue "
                                           "offline and send later."),
                            DeskIcon::receipt, hue::red, etimsBody()));
    column->addWidget(panel(kMpesa, TLT("M-Pesa payment prompt"),
                            TLT("Send an M-Pesa PIN prompt to the customer's phone from the till "
                                           "(Safaricom Daraja)."),
                            DeskIcon::phone, hue::green, mpesaBody()));
    column->addWidget(panel(kSms, QStringLiteral("SMS (Africa's Talking)"),
                            TLT("Refill and payment reminders by SMS."), DeskIcon::message,
                            QColor(0x25, 0x63, 0xEB), smsBody()));
    column->addWidget(panel(kBackup, TLT("Online backup"),
                            TLT("After each daily backup, also upload a copy to your server."),
                            DeskIcon::cloud, QColor(0x7C, 0x3A, 0xED), backupBody()));
    column->addWidget(panel(kUpdates, TLT("Update alerts"),
                            tlCaption(this, TLT("When Tillora opens it checks %1 for a newer version of "
                                                           "Tillora."))
                                .arg(QLatin1String(kMakerWebAddress)),
                            DeskIcon::update, hue::teal, updatesBody()));
    column->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    auto* next = new DeskPage(TLT("Online Services"), scroll,
                              TLT("Optional. Tillora keeps working offline; these run only when switched "
                                             "on and the internet is available."));
    if (page) {
        // Has to be read before the old page is dropped. It is 0 when that page holds no scroll
        // area.
        const int at = page->findChild<QScrollArea*>() ? page->findChild<QScrollArea*>()->verticalScrollBar()->value() : 0;
        deskDropPage(holder, page);
        // The list stays where the user was.
        QTimer::singleShot(0, scroll, [scroll, at] { scroll->verticalScrollBar()->setValue(at); });
    }
    page = next;
    holder->addWidget(page);
}

void OnlineServicesScreen::setSwitch(const QString& name, bool on) {
    try {
        // storeOnlineSwitch() may throw from the link's own checks. The assignment is then not
        // reached, so `sections` still holds the old state for the render in the handler below.
        sections[name] = storeOnlineSwitch(name, on);
        tlToast(this, onlineSwitchToast(name, on));
    } catch (...) {
        render(); // the switch goes back to what is stored
        throw;
    }
    render();
}

// Changes the map in memory only and does not render. The value is stored when save() passes this
// section on, and load() carries it over a reload until then.
void OnlineServicesScreen::setChoice(const QString& key, const QString& value) {
    Json map = section(kMpesa);
    map[sstr(key)] = sstr(value);
    sections[kMpesa] = map;
}

bool OnlineServicesScreen::save(const QString& name, const QString& done) {
    // The texts are collected from `typed` and not from the widgets, so saving works even while
    // the section's body is not on the page.
    QMap<QString, QString> texts;
    for (const OnlineField& f : onlineFields(name)) texts[f.key] = fieldText(f.key);
    // section(name) brings along the settings without a field, such as the M-Pesa choices. If an
    // address is refused this throws, and `typed`, `sections` and the page stay as they were,
    // without a toast. A return of true therefore means stored.
    sections[name] = saveOnlineSection(name, section(name), texts);
    // The texts as stored (blanks removed); secrets stay in clear on the page.
    for (const OnlineField& f : onlineFields(name)) typed[f.key] = texts.value(f.key).trimmed();
    tlToast(this, tlCaption(this, done.isEmpty() ? TLT("Saved.") : done));
    // Shows the trimmed texts and whatever else depends on the stored section.
    render();
    return true;
}

void OnlineServicesScreen::initialiseDevice() {
    // If the save throws, the request below is not started, so the device is not initialised with
    // values that were refused.
    save(kEtims);
    // The answer comes later, when the screen may already be closed. The callbacks test this
    // pointer instead of using `this`.
    QPointer<OnlineServicesScreen> self(this);
    // Runs after success and failure alike, so the page shows what the settings hold in either
    // case. Setting `fresh` first makes load() drop the typed texts in favour of the stored ones.
    const auto reloadAfter = [self] {
        if (!self) return;
        self->fresh = true;
        self->reload();
    };
    Etims::instance().initialise(
        [self, reloadAfter](const QString&) {
            if (self) tlToast(self, tlCaption(self, TLT("Device initialised with KRA.")));
            reloadAfter();
        },
        [self, reloadAfter](const UserError& e) {
            if (self) tlToast(self, e.message(), true);
            reloadAfter();
        });
}

void OnlineServicesScreen::sendTestSms() {
    // Comes before the phone check, so the typed account details are stored even when no message
    // can be sent.
    save(kSms);
    const Json& business = DeskState::instance().business();
    const auto phoneIt = business.find("phoneNumber");
    // A missing, null or blank number all end as an empty text and so lead to the same message.
    const QString phone = phoneIt == business.end() || phoneIt->is_null() ? QString() : textOf(*phoneIt).trimmed();
    if (phone.isEmpty()) {
        tlToast(this,
                tlCaption(this, TLT("The pharmacy has no phone number. Add it in Pharmacy Settings, then "
                                               "send the test.")),
                true);
        return;
    }
    QPointer<OnlineServicesScreen> self(this);
    // Covers only what send() throws directly; the outcome of a message under way reaches the
    // callback as a status. Errors other than IntegrationError pass on to the caller.
    try {
        Sms::send(this, phone, smsTestMessage(DeskState::instance().pharmacyName()), QStringLiteral("Test"),
                  [self, phone](const QString& status) {
                      if (self) tlToast(self, tlTr(self, TLT("Test SMS to %1: %2")).arg(phone, tlTr(self, status)));
                  });
    } catch (const IntegrationError& e) {
        tlToast(this, e.message(), true);
    }
}

} // namespace tillora
