#include "pharmacy/rx_scans_screen.h"

#include "desk/desk_state.h"
#include "desk/desk_worker.h"
#include "desk/formats.h"
#include "desk/kit/desk_dialog.h"
#include "desk/kit/desk_fields.h"
#include "desk/kit/desk_files.h"
#include "desk/kit/desk_fonts.h"
#include "desk/kit/desk_labels.h"
#include "desk/kit/desk_page.h"
#include "desk/kit/desk_states.h"
#include "desk/kit/desk_theme.h"
#include "desk/kit/desk_toast.h"
#include "platform/app_folders.h"
#include "store/offline_db.h"
#include "store/errors.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

namespace {

QString textOf(const Json& row, const char* key) {
    const Json v = row.value(key, Json());
    return v.is_null() ? QString() : qstr(asText(v));
}

// The preview area of a tile: the image, decoded the first time the tile is
// painted, or a large red PDF icon.
class ScanPreview : public QWidget {
public:
    ScanPreview(QString full, QWidget* parent) : QWidget(parent), full(std::move(full)) { setFixedHeight(170); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!tried) {
            tried = true;
            if (!full.isEmpty())
                if (auto image = scanThumbnail(full, size())) picture = *image;
        }
        if (!picture.isNull()) {
            const QSize s = picture.size().scaled(size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), picture);
            return;
        }
        const QIcon icon = deskIcon(DeskIcon::document, hue::red, 72);
        icon.paint(&p, QRect((width() - 72) / 2, (height() - 72) / 2, 72, 72));
        p.setPen(hue::red);
        p.setFont(deskFont(12, 700));
        p.drawText(QRect(0, height() / 2 + 40, width(), 20), Qt::AlignCenter, QStringLiteral("PDF"));
    }

private:
    QString full;
    QImage picture;
    bool tried = false;
};

class ScanTile : public QFrame {
public:
    ScanTile(const Json& row, const QString& full, std::function<void()> onClick)
        : onClick(std::move(onClick)) {
        const DeskColors& c = deskColors();
        setObjectName(QStringLiteral("scanTile"));
        setProperty("scanId", QVariant::fromValue<qlonglong>(asInt(row.value("id", Json()))));
        setProperty("image", scanIsImage(full) && QFileInfo::exists(full));
        setMaximumWidth(260);
        setFixedHeight(290);
        setCursor(Qt::PointingHandCursor);
        auto* lines = new QVBoxLayout(this);
        lines->setContentsMargins(10, 10, 10, 10);
        lines->setSpacing(4);
        lines->addWidget(new ScanPreview(full, this));
        const QString patient = textOf(row, "patient");
        auto* name = new ElidedLabel(patient.isEmpty() ? QStringLiteral("Unknown patient") : patient, 1, this);
        name->setObjectName(QStringLiteral("scanPatient"));
        name->setFont(deskFont(14, 700));
        setTextColor(name, c.ink);
        lines->addWidget(name);
        QStringList meta;
        if (!textOf(row, "rx_no").isEmpty()) meta << textOf(row, "rx_no");
        meta << dayOf(row.value("created_at", Json()));
        auto* when = new ElidedLabel(meta.join(QStringLiteral(" \u00B7 ")), 1, this);
        when->setFont(deskFont(12.5));
        setTextColor(when, c.muted);
        lines->addWidget(when);
        auto* note = new ElidedLabel(textOf(row, "note"), 2, this);
        note->setFont(deskFont(12));
        setTextColor(note, c.muted);
        lines->addWidget(note);
        lines->addStretch(1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick();
    }

private:
    std::function<void()> onClick;
};

} // namespace

RxScansScreen::RxScansScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("rxScansScreen"));
    auto* content = new QWidget(this);
    holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    setContent(content);
    searchBox = new DeskSearch([this](const QString& text) { guard([&] { setSearch(text); }); },
                               QStringLiteral("Patient, note or Rx number"));
    searchBox->setObjectName(QStringLiteral("scansSearch"));
}

void RxScansScreen::setSearch(const QString& text) {
    search = text.trimmed();
    shown = kScanPage;
    reload();
}

void RxScansScreen::showMore() {
    shown += kScanPage;
    reload();
}

void RxScansScreen::load() {
    const TlSession session = TlSession::current();
    if (!session.db) throw UserError(QStringLiteral("Not signed in"));
    // The page of scans and the count of every match (a search walks them
    // all): read on a worker.
    const int64_t business = session.businessId;
    const QString text = search;
    const int limit = shown;
    loadOnWorker<ScanPage>([business, text, limit](Db& db) { return loadScans(db, business, text, limit, 0); },
                           [this](ScanPage page) { loaded = std::move(page); });
}

bool RxScansScreen::open(const Json& row) {
    const std::optional<QString> full = scanFullPath(OfflineDb::dataDir(), textOf(row, "path"));
    if (!full) {
        tlToast(this, QStringLiteral("This scan's file is not in the scans folder."), true);
        return false;
    }
    deskOpenFile(*full);
    return true;
}

bool RxScansScreen::attach() {
    const OpenChoice choice =
        DeskOpenDialog::instance().ask(this, QStringLiteral("Choose the scanned prescription"),
                                       AppFolders::documents(), scanExtensions().join(QLatin1Char(' ')));
    if (choice.kind == OpenChoice::Kind::unavailable) {
        tlToast(this, QStringLiteral("The file dialog cannot be shown here."), true);
        return false;
    }
    if (choice.kind != OpenChoice::Kind::chosen) return false;
    const TlSession session = TlSession::current();
    if (!session.db) throw UserError(QStringLiteral("Not signed in"));
    Db& db = *session.db;

    auto* body = new QWidget();
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* fileName = new ElidedLabel(QFileInfo(choice.path).fileName(), 1, body);
    fileName->setFont(deskFont(14, 700));
    lines->addWidget(fileName);
    // The choices are read on a worker while the dialog shows: until they
    // land the boxes rest under a loading bar.
    auto* loading = new DeskLoading(body);
    loading->setObjectName(QStringLiteral("scanChoicesLoading"));
    lines->addWidget(loading);
    auto* rxBox = new QComboBox(body);
    rxBox->setObjectName(QStringLiteral("scanRx"));
    rxBox->addItem(QStringLiteral("\u2014"), -1);
    rxBox->setEnabled(false);
    lines->addWidget(labelledField(QStringLiteral("Link to a prescription (optional)"), rxBox, body));
    auto* customerBox = new QComboBox(body);
    customerBox->setObjectName(QStringLiteral("scanCustomer"));
    customerBox->addItem(QStringLiteral("\u2014"), -1);
    customerBox->setEnabled(false);
    lines->addWidget(labelledField(QStringLiteral("Patient (customer)"), customerBox, body));
    auto* patient = new DeskField(QStringLiteral("Patient name"), {}, body);
    patient->setObjectName(QStringLiteral("scanPatientName"));
    lines->addWidget(patient);
    auto* note = new DeskField(QStringLiteral("Note, e.g. doctor, hospital, diagnosis"), {}, body);
    note->setObjectName(QStringLiteral("scanNote"));
    lines->addWidget(note);

    // What the boxes offer, indexed by each item's data; empty until read.
    auto choices = std::make_shared<ScanChoices>();
    deskOnWorker<ScanChoices>(
        body,
        [path = db.path(), business = session.businessId] {
            const auto reader = deskReadOnly(path);
            return loadScanChoices(*reader, business);
        },
        [=](ScanChoices read) {
            *choices = std::move(read);
            for (size_t i = 0; i < choices->prescriptions.size(); ++i) {
                const Json& r = choices->prescriptions[i];
                const QString no = textOf(r, "rx_no");
                rxBox->addItem((no.isEmpty() ? QStringLiteral("Rx") : no) + QStringLiteral(" \u00B7 ") +
                                   textOf(r, "patient_name") + QStringLiteral(" \u00B7 ") +
                                   dayOf(r.value("rx_date", Json())),
                               static_cast<int>(i));
            }
            for (size_t i = 0; i < choices->customers.size(); ++i)
                customerBox->addItem(textOf(choices->customers[i], "name") + QStringLiteral(" \u00B7 ") +
                                         textOf(choices->customers[i], "phone"),
                                     static_cast<int>(i));
            loading->hide();
            rxBox->setEnabled(true);
            customerBox->setEnabled(true);
        },
        [=](const QString& failure) {
            // The links are optional: the scan may still be attached without them.
            loading->hide();
            tlToast(body, failure, true);
        });

    auto links = std::make_shared<std::pair<Json, Json>>(Json(), Json()); // rx id, party id
    connect(rxBox, &QComboBox::currentIndexChanged, body, [=](int) {
        const int i = rxBox->currentData().toInt();
        if (i < 0 || i >= static_cast<int>(choices->prescriptions.size())) {
            links->first = Json();
            return;
        }
        const Json& r = choices->prescriptions[static_cast<size_t>(i)];
        links->first = r.value("id", Json());
        patient->setText(textOf(r, "patient_name"));
        links->second = r.value("party_id", Json());
    });
    connect(customerBox, &QComboBox::currentIndexChanged, body, [=](int) {
        const int i = customerBox->currentData().toInt();
        if (i < 0 || i >= static_cast<int>(choices->customers.size())) {
            links->second = Json();
            return;
        }
        const Json& c = choices->customers[static_cast<size_t>(i)];
        links->second = c.value("id", Json());
        patient->setText(textOf(c, "name"));
    });
    DeskDialogOptions options;
    options.title = QStringLiteral("Attach prescription scan");
    options.width = 560;
    options.saveLabel = QStringLiteral("Attach");
    const bool saved = deskDialog(this, body, [&] {
        attachScan(db, OfflineDb::dataDir(), session.businessId, session.userId, session.userName,
                   {choice.path, links->first, links->second, patient->text(), note->text()});
    }, options);
    if (saved) reload();
    return saved;
}

void RxScansScreen::render() {
    const DeskColors& c = deskColors();
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (loaded.rows.empty()) {
        QLabel* none = plainLabel(
            QStringLiteral("No scans yet. Scan the prescription with your scanner or phone, then attach the file."),
            deskFont(14), c.muted);
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setObjectName(QStringLiteral("scansEmpty"));
        column->addStretch(1);
        column->addWidget(none);
        column->addStretch(1);
    } else {
        auto* tiles = new QWidget();
        // One style sheet for every tile: a sheet of its own on each of 200
        // tiles is parsed and applied 200 times.
        tiles->setStyleSheet(QStringLiteral("#scanTile { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                 .arg(css(c.surface), css(c.border)));
        auto* grid = new QGridLayout(tiles);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(12);
        const int across = std::max(1, (width() - 40 + 12) / (260 + 12));
        int at = 0;
        const QString data = OfflineDb::dataDir();
        for (const Json& row : loaded.rows) {
            const QString full = scanFullPath(data, textOf(row, "path")).value_or(QString());
            grid->addWidget(new ScanTile(row, full, guarded([this, row] { open(row); })), at / across, at % across);
            ++at;
        }
        for (int i = 0; i < across; ++i) grid->setColumnStretch(i, 1);
        column->addWidget(tiles);
        if (static_cast<int64_t>(loaded.rows.size()) < loaded.total) {
            QLabel* count = plainLabel(QStringLiteral("Showing the newest %1 of %2 scans.").arg(loaded.rows.size()).arg(loaded.total),
                                       deskFont(13), c.muted);
            count->setObjectName(QStringLiteral("scansCount"));
            column->addWidget(count);
            auto* more = new QPushButton(QStringLiteral("Show more"));
            more->setObjectName(QStringLiteral("scansMore"));
            connect(more, &QPushButton::clicked, this, guarded([this] { showMore(); }));
            column->addWidget(more, 0, Qt::AlignLeft);
        }
        column->addStretch(1);
    }
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(inner);

    auto* attachButton = new QPushButton(QStringLiteral("Attach scan"));
    attachButton->setObjectName(QStringLiteral("scansAttach"));
    attachButton->setProperty("kind", "filled");
    attachButton->setIcon(deskIcon(DeskIcon::camera, Qt::white, 18));
    connect(attachButton, &QPushButton::clicked, this, guarded([this] { attach(); }));
    // The search box moves into the new page and keeps the typing focus.
    const bool typing = searchBox->hasFocus();
    searchBox->setParent(nullptr);
    auto* next = new DeskPage(QStringLiteral("Prescription Scans"), scroll,
                              QStringLiteral("Keep a scan or photo of every prescription with the patient record. Saved in backups too."),
                              {searchBox, attachButton});
    if (page) {
        holder->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
    }
    page = next;
    holder->addWidget(page);
    if (typing) searchBox->setFocus();
}

} // namespace tillora
