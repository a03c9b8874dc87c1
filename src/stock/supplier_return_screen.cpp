#include "stock/supplier_return_screen.h"
#include "desk/kit/swahili.h"

#include "desk/guard.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/page.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/ui.h"
#include "desk/session/session.h"
#include "stock/supplier_return_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

// A chip that is on or off, drawn as the kit's choice chips are: the accent
// on a tint of it while on, outlined while off.
QPushButton* flagChip(const QString& label, bool on) {
    const DeskColors& c = deskColors();
    auto* b = new QPushButton(tlCaption(nullptr, label));
    b->setObjectName(QStringLiteral("returnExpiring"));
    b->setCheckable(true);
    b->setChecked(on);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(32);
    const QString height = QStringLiteral("min-height: 30px; max-height: 30px;");
    b->setStyleSheet(
        on ? QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %1; border-radius: 16px; "
                            "padding: 0 14px; font-weight: 600; %3 }")
                 .arg(css(c.accent), css(withAlpha(c.accent, 0.13)), height)
           : QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                            "border-radius: 16px; padding: 0 14px; %3 }")
                 .arg(css(c.ink), css(c.border), height));
    if (on) b->setIcon(deskIcon(DeskIcon::check, c.accent, 16));
    return b;
}

QString textOr(const Json& value, const QString& none) {
    if (value.is_null()) return none;
    const QString t = textOf(value);
    return t.trimmed().isEmpty() ? none : t;
}

} // namespace

// ---- the dialog's body ----

SupplierReturnBody::SupplierReturnBody(bool toSupplier, const std::vector<Json>& chosen,
                                       const std::vector<Json>& suppliers, QWidget* parent)
    : QWidget(parent), toSupplier(toSupplier), suppliers(suppliers) {
    const DeskColors& c = deskColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const double value = valueAtCost(chosen);
    QLabel* summary = plainLabel(tlCaption(this, TLT("%1 units, worth %2 at cost.")).arg(qty(Json(unitsOf(chosen))), kes(value)),
                                 deskFont(14, 700), c.ink, this);
    summary->setObjectName(QStringLiteral("returnSummary"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    column->addSpacing(14);

    if (toSupplier) {
        supplierBox = new QComboBox(this);
        supplierBox->setObjectName(QStringLiteral("returnSupplier"));
        // Long names are cut in the closed box, never widen the dialog.
        supplierBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        supplierBox->setMinimumContentsLength(20);
        // A long name is cut so that what we owe always shows; the whole name
        // is the item's tooltip.
        const QFontMetrics metrics(supplierBox->font());
        for (const Json& s : suppliers) {
            const QString name = textOr(s["name"], QString());
            const QString owed = QStringLiteral("  (we owe ") + money(s["due"]) + QLatin1Char(')');
            const int room = std::max(120, 480 - metrics.horizontalAdvance(owed));
            supplierBox->addItem(metrics.elidedText(name, Qt::ElideRight, room) + owed,
                                 QVariant::fromValue<qlonglong>(asInt(s["id"])));
            supplierBox->setItemData(supplierBox->count() - 1, name, Qt::ToolTipRole);
        }
        // The batches' own supplier first, when it is still a supplier here.
        int start = -1;
        for (const Json& r : chosen) {
            if (r["supplier_id"].is_null()) continue;
            start = supplierBox->findData(QVariant::fromValue<qlonglong>(asInt(r["supplier_id"])));
            break;
        }
        supplierBox->setCurrentIndex(start);
        column->addWidget(labelledField(TLT("Supplier"), supplierBox, this));
        column->addSpacing(12);
        credit = field(TLT("Credit note value (KSh)"), {.number = true}, this);
        credit->setObjectName(QStringLiteral("returnCredit"));
        credit->setText(moneyText(value));
        column->addWidget(credit);
        QLabel* note = plainLabel(tlCaption(this, TLT("The credit comes off what you owe this supplier.")), deskFont(12.5),
                                  c.muted, this);
        note->setWordWrap(true);
        column->addWidget(note);
        // The warning comes and goes as the credit is typed: its three lines
        // are kept free, so the remarks field below never moves under the
        // pointer. A longer warning ends with an ellipsis, whole in its tooltip.
        warningLabel = new ElidedLabel(QString(), 3, this);
        warningLabel->setFont(deskFont(12.5, 600));
        setTextColor(warningLabel, hue::red);
        warningLabel->setWholeTextTip(true);
        warningLabel->setObjectName(QStringLiteral("returnCreditWarning"));
        warningLabel->setFixedHeight(3 * QFontMetrics(warningLabel->font()).lineSpacing());
        QSizePolicy kept = warningLabel->sizePolicy();
        kept.setRetainSizeWhenHidden(true);
        warningLabel->setSizePolicy(kept);
        warningLabel->hide();
        column->addSpacing(6);
        column->addWidget(warningLabel);
        column->addSpacing(12);
        connect(credit, &DeskField::textChanged, this, [this] { refreshWarning(); });
        connect(supplierBox, &QComboBox::currentIndexChanged, this, [this] { refreshWarning(); });
        refreshWarning();
    } else {
        methodBox = new QComboBox(this);
        methodBox->setObjectName(QStringLiteral("returnMethod"));
        methodBox->addItems(disposalMethods());
        methodBox->setCurrentIndex(0);
        column->addWidget(labelledField(TLT("How it was disposed of"), methodBox, this));
        column->addSpacing(12);
    }
    remarksField = field(toSupplier ? TLT("Supplier credit note number / remarks")
                                    : TLT("Witness, certificate number or remarks"),
                         {}, this);
    remarksField->setObjectName(QStringLiteral("returnRemarks"));
    column->addWidget(remarksField);
}

int64_t SupplierReturnBody::supplierId() const {
    if (!supplierBox || supplierBox->currentIndex() < 0) return 0;
    return supplierBox->currentData().toLongLong();
}

QString SupplierReturnBody::creditText() const { return credit ? credit->text() : QString(); }
QString SupplierReturnBody::method() const { return methodBox ? methodBox->currentText() : QString(); }
QString SupplierReturnBody::remarks() const { return remarksField->text(); }
QString SupplierReturnBody::warning() const {
    return warningLabel && !warningLabel->isHidden() ? warningLabel->text() : QString();
}

void SupplierReturnBody::refreshWarning() {
    QString text;
    const int64_t id = supplierId();
    for (const Json& s : suppliers)
        if (id && asInt(s["id"]) == id) text = creditWarning(textOr(s["name"], QStringLiteral("this supplier")),
                                                             asNum(s["due"]), credit->text());
    warningLabel->setText(text);
    warningLabel->setVisible(!text.isEmpty());
}

// ---- the page ----

SupplierReturnScreen::SupplierReturnScreen(QWidget* parent) : DeskScreen(parent) {
    setObjectName(QStringLiteral("supplierReturnScreen"));
    holder = setContentColumn();
    // The grid lives as long as the screen, so its sort and scroll survive
    // every reload.
    table = keepAcrossPages(new DeskGrid());
    table->setObjectName(QStringLiteral("returnGrid"));
    table->setRowHeight(38);
    table->setKey(QStringLiteral("suppreturn"));
    // Set once: the tick column asks tickedIds as it paints, so a tick only
    // repaints, and no render sorts the rows again.
    table->setColumns(columns());
}

const std::vector<Json>& SupplierReturnScreen::rows() const { return table->rows(); }

std::vector<DeskCol> SupplierReturnScreen::columns() {
    std::vector<DeskCol> cols;
    cols.push_back(DeskCol::tick([this](int64_t id) { return tickedIds.count(id) > 0; },
                                 [this](int64_t id, bool on) { guard([&] { setTicked(id, on); }); }));
    cols.push_back(DeskCol::text(TLT("Medicine"), "productName", 5));
    // A batch number reads whole where the medicine's name leaves room.
    DeskCol batch = DeskCol::text(QStringLiteral("Batch"), "batch_no", 2);
    batch.whole = true;
    cols.push_back(batch);
    DeskCol expiry;
    expiry.label = TLT("Expiry");
    expiry.width = 122;
    expiry.cell = [](const Json& row) {
        const QString day = row["expire_date"].is_null() ? QString() : dayOf(row["expire_date"]);
        return DeskCell(day.trimmed().isEmpty() ? QStringLiteral("—") : day, hue::red, true);
    };
    expiry.sortKey = [](const Json& row) { return row["expire_date"].is_null() ? Json("") : row["expire_date"]; };
    cols.push_back(expiry);
    DeskCol status;
    status.label = TLT("Status");
    status.width = 144;
    // Looked up as the cell is drawn: the columns are set once and outlive
    // a change of language.
    status.cell = [](const Json& row) {
        const bool held = asNum(row["held"]) > 0;
        DeskCell cell(held ? tlCaption(nullptr, TLT("Recalled / held")) : tlCaption(nullptr, TLT("Expired")),
                      held ? hue::red : hue::amber);
        cell.pill = true;
        return cell;
    };
    status.sortKey = [](const Json& row) { return Json(asNum(row["held"]) > 0 ? 0 : 1); };
    cols.push_back(status);
    DeskCol units = DeskCol::num(TLT("Qty"), "productStock", std::nullopt, 1, false);
    units.width = 72;
    cols.push_back(units);
    DeskCol cost = DeskCol::num(TLT("Cost each"), "cost");
    cost.width = 100;
    cols.push_back(cost);
    DeskCol supplier = DeskCol::text(TLT("From supplier"), "supplier", 3);
    supplier.cell = [](const Json& row) { return DeskCell(textOr(row["supplier"], QStringLiteral("—"))); };
    cols.push_back(supplier);
    return cols;
}

void SupplierReturnScreen::setExpiring(bool on) {
    flag = on;
    reload();
}

void SupplierReturnScreen::setTicked(int64_t id, bool on) {
    if (on)
        tickedIds.insert(id);
    else
        tickedIds.erase(id);
    render();
}

void SupplierReturnScreen::load() {
    const TlSession& s = signedIn();
    // Only the newest read may replace the list.
    const QString path = s.db->path();
    const int64_t business = s.businessId;
    const QDate today = Clock::now().date();
    const bool within = flag;
    readOnWorker<std::vector<Json>>(
        runs, readRunning, read,
        [path, business, today, within] { return returnCandidates(*deskReadOnly(path), business, today, within); },
        [this](std::vector<Json> rows) {
            // A batch that left the list is no longer ticked. The walk over
            // every row is only for a list with ticks.
            if (!tickedIds.empty()) {
                std::set<int64_t> still;
                for (const Json& r : rows)
                    if (const int64_t id = asInt(r["id"]); tickedIds.count(id)) still.insert(id);
                tickedIds = std::move(still);
            }
            // Moved, not copied: the list of a pharmacy with years of expired
            // batches is tens of thousands of rows, and the grid lets the old
            // ones go on the thread pool.
            table->setRows(std::move(rows));
        });
}

void SupplierReturnScreen::render() {
    table->setEmptyText(read ? TLT("No expired or recalled stock. Well done.") : TLT("Loading…"));
    // The rows came with the read; a tick shows in its box at the repaint.
    table->view()->viewport()->update();
    if (page) {
        table->setParent(nullptr);
        // Later: this may run inside a click on one of the old page's buttons.
        deskDropPage(holder, page);
    }
    const DeskColors& c = deskColors();
    const size_t count = tickedIds.size();

    QPushButton* chip = flagChip(TLT("Include expiring in 90 days"), flag);
    connect(chip, &QPushButton::clicked, this, [this] { guard([&] { setExpiring(!flag); }); });
    auto* writeOff = new QPushButton(tlCaption(this, TLT("Write off")));
    writeOff->setObjectName(QStringLiteral("returnWriteOff"));
    writeOff->setIcon(deskIcon(DeskIcon::trash, count ? c.accent : c.muted, 18));
    writeOff->setEnabled(count > 0);
    writeOff->setCursor(Qt::PointingHandCursor);
    connect(writeOff, &QPushButton::clicked, this, guarded([this] { process(false); }));
    auto* toSupplier = new QPushButton(tlCaption(this, TLT("Return to supplier (%1)")).arg(count));
    toSupplier->setObjectName(QStringLiteral("returnToSupplier"));
    toSupplier->setProperty("kind", "filled");
    toSupplier->setIcon(deskIcon(DeskIcon::back, QColor(Qt::white), 18));
    toSupplier->setEnabled(count > 0);
    toSupplier->setCursor(Qt::PointingHandCursor);
    connect(toSupplier, &QPushButton::clicked, this, guarded([this] { process(true); }));

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The line over the grid is there with or without ticks, so ticking the
    // first row never pushes the rows down under the pointer.
    QLabel* selected = plainLabel(tlCaption(this, TLT("Selected value at cost: ")), deskFont(14, 700), c.ink, body);
    selected->setFixedHeight(selected->sizeHint().height());
    selected->setText(count ? selected->text() + kes(valueAtCost(tickedRows(rows(), tickedIds))) : QString());
    selected->setObjectName(QStringLiteral("returnSelected"));
    column->addWidget(selected);
    column->addWidget(table, 1);
    page = new DeskPage(TLT("Expired & Recalled Stock"), body,
                        TLT("Return batches to suppliers for credit, or write them off with a disposal "
                                       "record."),
                        {chip, writeOff, toSupplier});
    holder->addWidget(page);
}

void SupplierReturnScreen::process(bool toSupplier) {
    if (tickedIds.empty()) return;
    const QPointer<SupplierReturnScreen> alive(this);
    if (!DeskPerms::check(this, DeskRight::adjustStock,
                          toSupplier ? TLT("return to supplier") : TLT("write-off")) ||
        !alive)
        return;
    const TlSession& s = signedIn();
    const std::vector<Json> chosen = tickedRows(rows(), tickedIds);
    if (chosen.empty()) return;
    const std::vector<Json> suppliers = returnSuppliers(*s.db, s.businessId);
    auto* body = new SupplierReturnBody(toSupplier, chosen, suppliers);
    const QString n = QString::number(chosen.size());
    DeskDialogOptions options;
    options.title = tlTr(this, toSupplier ? TLT("Return %1 batch(es) to supplier")
                                          : TLT("Write off %1 batch(es)"))
                        .arg(n);
    options.saveLabel = toSupplier ? TLT("Record return") : TLT("Write off");
    options.width = 560;
    ReturnOutcome outcome;
    const bool saved = deskDialog(
        this, body,
        [&] {
            ReturnRequest request;
            request.toSupplier = toSupplier;
            for (const Json& r : chosen) request.stockIds.push_back(asInt(r["id"]));
            request.remarks = body->remarks();
            if (toSupplier) {
                request.supplierId = body->supplierId();
                if (!request.supplierId) throw FormatError(TLT("Choose the supplier."));
                request.credit = creditValue(body->creditText());
            } else {
                request.method = body->method();
            }
            const TlSession& session = signedIn();
            const AdjustBy by{session.businessId, session.userId, session.userName};
            guardedWriteDetailed(returnAction(toSupplier), [&](Db& db) {
                outcome = recordReturn(db, by, request);
                return returnDetail(outcome, toSupplier);
            });
        },
        options);
    if (!saved || !alive) return;
    tickedIds.clear();
    // The write's data tick has started a new read while the page shows;
    // otherwise read now.
    if (!readRunning) reload();
    else render();
    deskToast(returnToast(outcome, toSupplier));
}

} // namespace tillora
