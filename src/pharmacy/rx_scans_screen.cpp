/*
 * Shows the prescription scans as tiles with a search box and takes new ones through a file dialog
 * and a form. A search or "Show more" changes `search` or `shown` and reloads; load reads on a
 * worker into `loaded`, and render turns that into tiles. The search box and the tiles are made
 * once and moved from page to page, while the page around them is rebuilt only when the theme or
 * the language changes. attach shows its form at once, fills the link boxes when their choices
 * arrive, and reloads after a save.
 */
#include "pharmacy/rx_scans_screen.h"

#include "desk/state.h"
#include "desk/worker.h"
#include "desk/formats.h"
#include "desk/kit/card_list.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/files.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/states.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "platform/app_folders.h"
#include "store/offline_db.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The boxes of the attach form.
struct ScanAttachBoxes {
    // Parent of the other widgets here, so their pointers hold only as long as it lives.
    QWidget* body = nullptr;
    DeskLoading* loading = nullptr;
    QComboBox* rxBox = nullptr;
    QComboBox* customerBox = nullptr;
    DeskField* patient = nullptr;
    DeskField* note = nullptr;
};

// The form under the file's name: the links to a prescription and to a
// customer (off until what they offer is read), the patient's name and a note.
ScanAttachBoxes buildScanAttachBoxes(const QString& path) {
    ScanAttachBoxes form;
    auto* body = new QWidget();
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* fileName = new ElidedLabel(QFileInfo(path).fileName(), 1, body);
    fileName->setFont(deskFont(14, 700));
    lines->addWidget(fileName);
    // The choices are read on a worker while the dialog shows: until they
    // land the boxes rest under a loading bar.
    auto* loading = new DeskLoading(body);
    loading->setObjectName(QStringLiteral("scanChoicesLoading"));
    lines->addWidget(loading);
    auto* rxBox = new QComboBox(body);
    rxBox->setObjectName(QStringLiteral("scanRx"));
    // The data is an index into the choices and -1 stands for no link. As the first item it is
    // chosen from the start, and it stays chosen when the real items are added after it, so
    // filling the box sets no link.
    rxBox->addItem(QStringLiteral("\u2014"), -1);
    rxBox->setEnabled(false);
    lines->addWidget(labelledField(QStringLiteral("Link to a prescription (optional)"), rxBox, body));
    auto* customerBox = new QComboBox(body);
    customerBox->setObjectName(QStringLiteral("scanCustomer"));
    // Same rule as the prescription box: -1 is no link, and the first real customer, in the second
    // line of the box, has the data 0.
    customerBox->addItem(QStringLiteral("\u2014"), -1);
    customerBox->setEnabled(false);
    lines->addWidget(labelledField(TLT("Patient (customer)"), customerBox, body));
    auto* patient = new DeskField(TLT("Patient name"), {}, body);
    patient->setObjectName(QStringLiteral("scanPatientName"));
    lines->addWidget(patient);
    auto* note = new DeskField(QStringLiteral("Note, e.g. doctor, hospital, diagnosis"), {}, body);
    note->setObjectName(QStringLiteral("scanNote"));
    lines->addWidget(note);
    form.body = body;
    form.loading = loading;
    form.rxBox = rxBox;
    form.customerBox = customerBox;
    form.patient = patient;
    form.note = note;
    return form;
}

// Reads what the link boxes offer on a worker into `choices` (each box
// item's data indexes it) and fills the boxes when it lands.
void readScanChoicesInto(const ScanAttachBoxes& form, const std::shared_ptr<ScanChoices>& choices,
                         const QString& dbPath, int64_t businessId) {
    // The callbacks copy these pointers and the shared pointer to the choices, so they need
    // nothing from the caller's stack when the answer lands later.
    QWidget* body = form.body;
    DeskLoading* loading = form.loading;
    QComboBox* rxBox = form.rxBox;
    QComboBox* customerBox = form.customerBox;
    deskOnWorker<ScanChoices>(
        body,
        [path = dbPath, business = businessId] {
            // The worker opens its own reader from the path instead of using the session's
            // connection.
            const auto reader = deskReadOnly(path);
            return loadScanChoices(*reader, business);
        },
        [=](ScanChoices read) {
            *choices = std::move(read);
            // The choices are stored before the boxes are filled, since each item carries only its
            // index in them. The list must not be sorted or shortened afterwards, or the items
            // would point to other rows.
            for (size_t i = 0; i < choices->prescriptions.size(); ++i) {
                const Json& r = choices->prescriptions[i];
                const QString no = textOf(r, "rx_no");
                // A prescription without a number is shown as "Rx", followed by the patient and
                // the day. The text is only for reading; the link is found by the index.
                rxBox->addItem((no.isEmpty() ? QStringLiteral("Rx") : no) + QStringLiteral(" \u00B7 ") +
                                   textOf(r, "patient_name") + QStringLiteral(" \u00B7 ") +
                                   dayOf(r.value("rx_date", Json())),
                               static_cast<int>(i));
            }
            // The phone number tells customers of the same name apart.
            for (size_t i = 0; i < choices->customers.size(); ++i)
                customerBox->addItem(textOf(choices->customers[i], "name") + QStringLiteral(" \u00B7 ") +
                                         textOf(choices->customers[i], "phone"),
                                     static_cast<int>(i));
            loading->hide();
            // Switched on only when both boxes are full, so nothing can be chosen from a
            // half-filled list.
            rxBox->setEnabled(true);
            customerBox->setEnabled(true);
        },
        [=](const QString& failure) {
            // The links are optional: the scan may still be attached without them.
            loading->hide();
            // The boxes stay off with the dash chosen, so the links stay null and the scan is
            // stored without them.
            tlToast(body, failure, true);
        });
}

// A prescription or a customer chosen becomes the scan's link (rx id, party
// id) and gives the patient's name.
void followScanLinks(const ScanAttachBoxes& form, const std::shared_ptr<ScanChoices>& choices,
                     const std::shared_ptr<std::pair<Json, Json>>& links) {
    // Both handlers write to the shared `links`, which attach reads when the form is saved. They
    // hang on the form's body and end with it. The later choice decides the customer: a
    // prescription of party 3 followed by customer 5 stores party 5.
    QComboBox* rxBox = form.rxBox;
    QComboBox* customerBox = form.customerBox;
    DeskField* patient = form.patient;
    QObject::connect(rxBox, &QComboBox::currentIndexChanged, form.body, [=](int) {
        const int i = rxBox->currentData().toInt();
        // Covers the dash's -1 and any index outside what was read, so the row below is looked up
        // only when it exists.
        if (i < 0 || i >= static_cast<int>(choices->prescriptions.size())) {
            links->first = Json();
            return;
        }
        const Json& r = choices->prescriptions[static_cast<size_t>(i)];
        links->first = r.value("id", Json());
        // Replaces what stands in the name field. It can still be edited afterwards, and the text
        // in the field at saving time is what gets stored.
        patient->setText(textOf(r, "patient_name"));
        links->second = r.value("party_id", Json());
    });
    QObject::connect(customerBox, &QComboBox::currentIndexChanged, form.body, [=](int) {
        const int i = customerBox->currentData().toInt();
        if (i < 0 || i >= static_cast<int>(choices->customers.size())) {
            links->second = Json();
            return;
        }
        const Json& c = choices->customers[static_cast<size_t>(i)];
        // Only the customer link changes here; a prescription already chosen stays linked.
        links->second = c.value("id", Json());
        patient->setText(textOf(c, "name"));
    });
}

} // namespace

RxScansScreen::RxScansScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("rxScansScreen"));
    holder = setContentColumn();
    // Made here and not in render, so that the typed text outlives a rebuild of the page.
    searchBox = keepAcrossPages(new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                               TLT("Patient, note or Rx number")));
    searchBox->setObjectName(QStringLiteral("scansSearch"));
    DeskCardLook look;
    look.titleWeight = 700;
    look.noteSize = 12;
    look.padX = 10;
    look.padY = 10;
    look.lineGap = 4;
    look.gap = 12;
    look.tileWidth = 260;
    look.tileHeight = 290;
    look.pictureHeight = 170;
    tiles = keepAcrossPages(new DeskCardList(look));
    tiles->setObjectName(QStringLiteral("scansList"));
    // The tiles are set in the order of `loaded.rows`, so a tile's row number is its index there.
    // The range check keeps a click from reading past the end if the two no longer agree.
    connect(tiles, &DeskCardList::cardClicked, this, [this](int row) {
        guard([&] {
            if (row >= 0 && row < static_cast<int>(loaded.rows.size())) open(loaded.rows[static_cast<size_t>(row)]);
        });
    });
}


void RxScansScreen::setSearch(const QString& text) {
    search = text.trimmed();
    // A new search starts from one page again, whatever "Show more" had grown the list to.
    shown = kScanPage;
    reload();
}

void RxScansScreen::showMore() {
    // The limit grows and the list is read again from the start: 200 scans, then 400. Appending
    // from an offset could repeat a row when a scan was attached in between, because the newest
    // come first and push the others down.
    shown += kScanPage;
    reload();
}

void RxScansScreen::load() {
    const TlSession session = signedIn();
    // The page of scans and the count of every match (a search walks them
    // all): read on a worker.
    const int64_t business = session.businessId;
    // Copied for the worker, since typing or "Show more" may change the members while it reads.
    const QString text = search;
    const int limit = shown;
    loadOnWorker<ScanPage>([business, text, limit](Db& db) { return loadScans(db, business, text, limit, 0); },
                           [this](ScanPage page) { loaded = std::move(page); });
}

// A path that scanFullPath refuses is never handed to the system. True means the file was passed
// on for opening, not that a viewer has shown it.
bool RxScansScreen::open(const Json& row) {
    const std::optional<QString> full = scanFullPath(OfflineDb::dataDir(), textOf(row, "path"));
    if (!full) {
        tlToast(this, TLT("This scan's file is not in the scans folder."), true);
        return false;
    }
    deskOpenFile(*full);
    return true;
}

// Returns true only when a scan was stored. The steps are the file, then the form, then the store,
// and leaving either dialog early changes nothing.
bool RxScansScreen::attach() {
    const OpenChoice choice =
        DeskOpenDialog::instance().ask(this, tlCaption(this, TLT("Choose the scanned prescription")),
                                       AppFolders::documents(), scanExtensions().join(QLatin1Char(' ')));
    // A dialog that cannot be shown is told to the user; one that was simply closed ends quietly
    // below.
    if (choice.kind == OpenChoice::Kind::unavailable) {
        tlToast(this, TLT("The file dialog cannot be shown here."), true);
        return false;
    }
    if (choice.kind != OpenChoice::Kind::chosen) return false;
    const TlSession session = signedIn();
    Db& db = *session.db;

    const ScanAttachBoxes form = buildScanAttachBoxes(choice.path);
    // What the boxes offer, indexed by each item's data; empty until read.
    auto choices = std::make_shared<ScanChoices>();
    // Only starts the read. The form opens meanwhile, and the name and note can be filled in
    // before the choices are there.
    readScanChoicesInto(form, choices, db.path(), session.businessId);

    // Shared with the handlers of the boxes. Both start as null, which is what the row stores for
    // a scan without links.
    auto links = std::make_shared<std::pair<Json, Json>>(Json(), Json()); // rx id, party id
    followScanLinks(form, choices, links);
    DeskDialogOptions options;
    options.title = QStringLiteral("Attach prescription scan");
    options.width = 560;
    options.saveLabel = TLT("Attach");
    // The values are taken from the form when this callback runs, not when the form was built, so
    // the last choice and the last edit count. It refers to locals of attach, which is possible
    // because deskDialog gives its answer only after the form is done with.
    const bool saved = deskDialog(this, form.body, [&] {
        attachScan(db, OfflineDb::dataDir(), session.businessId, session.userId, session.userName,
                   {choice.path, links->first, links->second, form.patient->text(), form.note->text()});
    }, options);
    // Brings the new scan to the front of the list, unless the current search leaves it out.
    if (saved) reload();
    return saved;
}

void RxScansScreen::render() {
    // Names the theme and language the page was made for, such as "3/en_GB". Captions and colours
    // are fixed when the widgets are built, so a change of either needs a new page; otherwise the
    // page is kept and only its contents are renewed.
    const QString madeFor = QString::number(DeskState::instance().themeTick()) + QLatin1Char('/') + locale().name();
    if (!page || madeFor != pageMadeFor) {
        const DeskColors& c = deskColors();
        auto* body = new QWidget();
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        QLabel* none = plainLabel(
            tlCaption(this, TLT("No scans yet. Scan the prescription with your scanner or phone, then attach the file.")),
            deskFont(14), c.muted);
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setObjectName(QStringLiteral("scansEmpty"));
        column->addWidget(none, 1);
        QLabel* count = plainLabel(QString(), deskFont(13), c.muted);
        count->setObjectName(QStringLiteral("scansCount"));
        column->addWidget(count);
        auto* more = new QPushButton(tlCaption(this, TLT("Show more")));
        more->setObjectName(QStringLiteral("scansMore"));
        connect(more, &QPushButton::clicked, this, guarded([this] { showMore(); }));
        column->addWidget(more, 0, Qt::AlignLeft);

        auto* attachButton = new QPushButton(tlCaption(this, TLT("Attach scan")));
        attachButton->setObjectName(QStringLiteral("scansAttach"));
        attachButton->setProperty("kind", "filled");
        attachButton->setIcon(deskIcon(DeskIcon::camera, Qt::white, 18));
        connect(attachButton, &QPushButton::clicked, this, guarded([this] { attach(); }));
        // The search box and the list move into the new page; the box keeps
        // the typing focus.
        const bool typing = searchBox->hasFocus();
        // Both are taken out of the old page before it is dropped, since Qt deletes a parent's
        // children with it. The focus was noted beforehand because moving the box loses it.
        searchBox->setParent(nullptr);
        tiles->setParent(nullptr);
        // Position 1 puts the tiles between the empty text and the count, which were added to the
        // column already.
        column->insertWidget(1, tiles, 1);
        auto* next = new DeskPage(TLT("Prescription Scans"), body,
                                  TLT("Keep a scan or photo of every prescription with the patient record. Saved in backups too."),
                                  {searchBox, attachButton});
        deskDropWidget(holder, page);
        page = next;
        holder->addWidget(page);
        // The part of render that runs every time works through these pointers, so they must
        // follow the new page; the old page's labels went with it.
        emptyText = none;
        countText = count;
        moreButton = more;
        pageMadeFor = madeFor;
        if (typing) searchBox->setFocus();
    }

    // The tiles: the patient, the Rx number and the day, the note; the
    // preview of an image that exists, else the large red PDF icon.
    const QString data = OfflineDb::dataDir();
    std::vector<DeskCardItem> cards;
    cards.reserve(loaded.rows.size());
    for (const Json& row : loaded.rows) {
        DeskCardItem card;
        const QString patient = textOf(row, "patient");
        card.title = patient.isEmpty() ? tlCaption(this, TLT("Unknown patient")) : patient;
        QStringList meta;
        if (!textOf(row, "rx_no").isEmpty()) meta << textOf(row, "rx_no");
        meta << dayOf(row.value("created_at", Json()));
        card.detail = meta.join(QStringLiteral(" \u00B7 "));
        card.detailColour = deskColors().muted;
        card.note = textOf(row, "note");
        card.key = QVariant::fromValue<qlonglong>(asInt(row.value("id", Json())));
        // A refused path becomes empty: the scan keeps its tile with the icon, and no file is
        // looked for.
        const QString full = scanFullPath(data, textOf(row, "path")).value_or(QString());
        // The card gets a function holding only the path. The image is decoded when the list asks
        // for it at a given size, not for each of some hundred scans while render runs.
        if (!full.isEmpty() && scanIsImage(full) && QFileInfo::exists(full))
            card.picture = [full](const QSize& box) { return scanThumbnail(full, box).value_or(QImage()); };
        card.pictureIcon = DeskIcon::document;
        card.pictureColour = hue::red;
        card.pictureLabel = QStringLiteral("PDF");
        cards.push_back(std::move(card));
    }
    tiles->setCards(std::move(cards));
    const bool none = loaded.rows.empty();
    // The empty text and the tiles share one place, each with the stretch, so exactly one of them
    // is visible.
    emptyText->setVisible(none);
    tiles->setVisible(!none);
    // With 200 of 450 scans read, the count and the button show; once 450 of 450 are there, both
    // go. The total follows the search, so it is the matches that count.
    const bool more = !none && static_cast<int64_t>(loaded.rows.size()) < loaded.total;
    countText->setText(more ? tlCaption(this, TLT("Showing the newest %1 of %2 scans.")).arg(loaded.rows.size()).arg(loaded.total)
                            : QString());
    countText->setVisible(more);
    moreButton->setVisible(more);
}

} // namespace tillora
