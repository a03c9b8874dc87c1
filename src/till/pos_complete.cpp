// The till's completion of a sale and what it asks on the way: the rights,
// the prescription details, the guarded write after the sale, the sale-saved
// dialog, clearing for the next customer, the new-customer dialog and the
// drawer without a sale.
#include "desk/devices/customer_display.h"
#include "desk/kit/swahili.h"
#include "desk/selling/day_close.h"
#include "desk/selling/invoices.h"
#include "desk/session/manager_pin.h"
#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/devices/device_settings.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/icons.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/sheet.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/printing/print_settings.h"
#include "desk/printing/sale_print.h"
#include "desk/session/session.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/clock_check.h"
#include "store/db_writer.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "desk/session/tools.h"
#include "till/pos_screen.h"
#include "till/till_guard.h"
#include "till/till_last_sale.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace tillora {

namespace {

QString messageOf(const std::exception& e) {
    if (const auto* user = dynamic_cast<const UserError*>(&e)) return user->message();
    return QString::fromUtf8(e.what());
}

// One step after the stored sale: its failure is a red toast, never a reason
// to leave the stored sale in the cart.
template <typename F>
void laterStep(QWidget* view, const QString& what, F step) {
    try {
        step();
    } catch (const std::exception& e) {
        qWarning("till: %s failed: %s", qPrintable(what), e.what());
        tlToast(view, tlTr(view, TLT("%1 failed: %2")).arg(tlTr(view, what), tlTr(view, messageOf(e))), true);
    } catch (...) {
        tlToast(view, tlTr(view, TLT("%1 failed.")).arg(tlTr(view, what)), true);
    }
}

// Removes the mark of the sale being completed once the sale-saved window
// is on the screen: after its first paint into an exposed window, in the
// turn after that paint was flushed. Made, shown or given its first events,
// the window may still never have reached the screen, and a till stopped
// there must name the sale at its next start. A window never painted leaves
// the mark to the end of the completion.
class UnmarkWhenPainted final : public QObject {
public:
    explicit UnmarkWhenPainted(QWidget& window) : QObject(&window), window(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (painted || watched != &window || event->type() != QEvent::Paint) return false;
        const QWindow* handle = window.windowHandle();
        if (!handle || !handle->isExposed()) return false;
        painted = true;
        QTimer::singleShot(0, this, [] { TillLastSale::clear(); });
        return false;
    }

private:
    QWidget& window;
    bool painted = false;
};

// The sale's request with the managers' approvals given while it was being
// checked, which the store records in the sale's own transaction.
Json posWithApprovals(Json body, ManagerPin::HoldApprovals& approvals) {
    Json approved = Json::array();
    for (const QString& text : approvals.take()) approved.push_back(sstr(text));
    if (!approved.empty()) body["approvals"] = approved;
    return body;
}

} // namespace

void PosScreen::complete() {
    if (busyFlag || sale.lines.empty() || !readyFlag) return;
    const QPointer<PosScreen> self(this);
    guard([&] {
        std::optional<QString> sellOn;
        if (!cartMayBeSold(&sellOn)) return;
        const TlSession s = signedIn();
        const std::optional<std::vector<RegisterLine>> regLines = storeWouldTake(s);
        if (!regLines) return;
        // The approvals given from here on are recorded with the sale, by
        // the store in the sale's own transaction: a sale that fails leaves
        // none behind.
        ManagerPin::HoldApprovals approvals;
        std::optional<PrescriptionDetails> details;
        if (!saleAgreed(*regLines, &details)) return;

        busyFlag = true;
        renderTotals();
        struct Unbusy {
            QPointer<PosScreen> screen;
            ~Unbusy() {
                if (!screen) return;
                screen->busyFlag = false;
                screen->renderTotals();
            }
        } unbusy{self};

        const Json products = splitOverBatches(*s.db, sale, day());
        // A sale put on the next day (today's Z report is run) opens it: it
        // counts from that day's start and keeps the moment it was made.
        const QString now = storedTime(Clock::now(), StoredTime::iso);
        const QString when = sellOn ? *sellOn + QStringLiteral("T00:00:00.000") : now;
        const Json body = posWithApprovals(saleRequest(sale, products, when, now), approvals);
        // Until the cashier sees how this ends, a mark beside the database
        // names the sale: a till stopped in between tells at its next start
        // whether the sale was stored. Every way out of here removes it.
        // The mark is written (and synced) by the database writer, just
        // before the sale itself.
        const auto mark = [businessId = s.businessId, userId = s.userId,
                           total = asDouble(body.value("totalAmount", Json())), when](Db& db) {
            TillLastSale::mark(db, businessId, userId, total, when);
        };
        struct Unmark {
            ~Unmark() { TillLastSale::clear(); }
        } unmark;
        // Written and synced by the database writer; the window paints on
        // meanwhile and the cashier's keys wait for the answer.
        const Json answer = Api::postOnWriter(QStringLiteral("sales"), body, mark, saleAttempt.idFor(body));
        if (!self) return;
        saleAttempt.stored();
        finishStoredSale(answer, body, details, *regLines);
    });
}

bool PosScreen::cartMayBeSold(std::optional<QString>* sellOn) {
    const QPointer<PosScreen> self(this);
    // A field still holding what is no number was never applied: the
    // sale would be stored with the value it replaced.
    if (refuseUnappliedNumber()) return false;
    if (const auto refusal = saleRefusal(sale)) {
        tlToast(this, *refusal, true);
        return false;
    }
    if (!dayOpen(sellOn) || !self) return false;
    std::vector<int64_t> ids;
    for (const TillLine& l : sale.lines) ids.push_back(l.productId);
    if (!TillGuard::confirmCart(*ask, sale.customer, search->typedPhone, ids) || !self) return false;
    return true;
}

std::optional<std::vector<RegisterLine>> PosScreen::storeWouldTake(const TlSession& s) {
    const QString language = locale().language() == QLocale::Swahili ? QStringLiteral("sw") : QStringLiteral("en");
    // What the store would refuse is refused before a manager is asked.
    if (const auto refusal = creditLimitRefusal(*s.db, s.businessId, sale, language)) {
        tlToast(this, *refusal, true);
        return std::nullopt;
    }
    std::vector<RegisterLine> regLines = registerLines(sale);
    if (const auto refusal = registerRefusal(*s.db, s.businessId, regLines, language)) {
        tlToast(this, *refusal, true);
        return std::nullopt;
    }
    return regLines;
}

bool PosScreen::saleAgreed(const std::vector<RegisterLine>& regLines, std::optional<PrescriptionDetails>* details) {
    const QPointer<PosScreen> self(this);
    if (!permissionsOk() || !self) return false;
    if (!regLines.empty()) {
        *details = prescriptionDetails();
        if (!*details || !self) return false;
    }
    if (changeNeedsConfirming(sale) &&
        !deskConfirm(this, tlTr(this, TLT("Give %1 change?")).arg(kes(sale.change())),
                     tlTr(this, TLT("The amount received is %1 for a sale of %2. Check the amount "
                                               "before completing."))
                         .arg(kes(sale.tendered()), kes(sale.total())),
                     TLT("Yes, complete")))
        return false;
    return !self.isNull();
}

void PosScreen::finishStoredSale(const Json& answer, const Json& body,
                                 const std::optional<PrescriptionDetails>& details,
                                 const std::vector<RegisterLine>& regLines) {
    const QPointer<PosScreen> self(this);
    // From here on the sale is stored: nothing below may leave it in the
    // cart, where another F10 would sell it again.
    const Json record = answer.value("data", Json::object());
    const int64_t saleId = asInt(record.value("id", Json()));
    lastSale = saleId;
    const double change = sale.change();
    const double cashPaid = sale.cashTendered();
    // What the sale changed in what the till shows is read again on a
    // worker: the medicines' stock, the customer's balance.
    std::vector<int64_t> sold;
    for (const TillLine& l : sale.lines) sold.push_back(l.productId);
    const Json party = body.value("party_id", Json());
    noteSale(sold, party.is_null() ? std::nullopt : std::optional<int64_t>(asInt(party)));
    {
        // Its data tick (raised by the write after the sale) reloads the
        // other screens; this one has nothing more to read.
        struct OwnTick {
            QPointer<PosScreen> screen;
            ~OwnTick() {
                if (screen) screen->ownSaleTick = false;
            }
        } own{self};
        ownSaleTick = true;
        afterSaleWrite(record, details, regLines, asDouble(body.value("discountAmount", Json())));
    }
    laterStep(this, TLT("Queuing the sale for eTIMS"), [&] { DeskInvoices::current().queueSale(saleId); });
    const DeviceSettings& devices = DeviceSettings::instance();
    if (cashPaid > 0 && devices.drawerOnCash && !devices.drawerPrinter.isEmpty())
        laterStep(this, TLT("Opening the drawer"), [&] {
            if (const auto message = openDrawer()) tlToast(this, *message, true);
        });
    search->saleDone = true;
    laterStep(this, TLT("The customer display"), [&] {
        if (CustomerDisplay::instance().running())
            CustomerDisplay::instance().show(
                Json{{"status", "done"}, {"total", asNum(record.value("totalAmount", Json()))}, {"change", change}});
    });
    clear(true);
    if (!self) return;
    if (self && isVisible())
        laterStep(this, TLT("The sale-saved dialog"), [&] { afterSale(record, change); });
}

bool PosScreen::dayOpen(std::optional<QString>* sellOn) {
    const TlSession s = signedIn();
    if (shiftsInUse(*s.db, s.businessId) && !shiftOpen(*s.db, s.businessId)) {
        tlToast(this,
                tlTr(this, TLT("No shift is open. Open one in Shift Handover (Ctrl+K, then type Shift "
                                          "Handover) with the drawer's opening float, then complete the sale.")),
                true);
        return false;
    }
    const QString today = day();
    if (!standingClose(*s.db, s.businessId, today)) return true;
    if (afterZReport() == AfterZReport::reopen) {
        if (!deskConfirm(this, tlTr(this, TLT("Today's Z report has been run")),
                         tlTr(this, TLT("Reopen the day to take this sale? Run Day End again before "
                                                   "closing, so its total covers every sale.")),
                         TLT("Reopen the day")))
            return false;
        if (!DeskPerms::check(this, DeskRight::dayEnd, TLT("Reopen the day"))) return false;
        reopenDay(s, today);
        return true;
    }
    const QString next = firstOpenDay(*s.db, s.businessId, today);
    // Asked once a closed day: the sales after it all go on the next day.
    if (nextDayAgreed != today) {
        const QString shown = shownDate(storedDayOf(next), ShownDate::shortDay);
        if (!deskConfirm(this, tlTr(this, TLT("Today's Z report has been run")),
                         tlTr(this, TLT("Start the next day, %1, with this sale? It counts in that "
                                                   "day's Day End; today's closed total stays as it is."))
                             .arg(shown),
                         TLT("Start the next day")))
            return false;
        nextDayAgreed = today;
    }
    *sellOn = next;
    return true;
}

bool PosScreen::permissionsOk() {
    QStringList floors;
    for (const TillLine& l : sale.lines)
        if (l.belowFloor()) floors << tlTr(this, TLT("%1: lowest price is %2")).arg(l.name, kes(l.floor()));
    if (!floors.isEmpty()) {
        tlToast(this, floors.join(QStringLiteral("; ")), true);
        return false;
    }
    // A batch without a selling price takes the price typed at the till.
    const TlSession s = signedIn();
    const QStringList unpriced = unpricedLines(*s.db, sale, day());
    if (!unpriced.isEmpty() && !DeskPerms::check(this, DeskRight::priceChange,
                                                 tlTr(this, TLT("No saved price: %1")).arg(unpriced.join(QStringLiteral(", ")))))
        return false;
    QStringList below;
    for (const TillLine& l : sale.lines)
        if (l.price() < l.origPrice - 0.001) below << l.name;
    if (!below.isEmpty() && !DeskPerms::check(this, DeskRight::priceChange,
                                              tlTr(this, TLT("Below the saved price: %1")).arg(below.join(QStringLiteral(", ")))))
        return false;
    double discount = 0;
    for (const TillLine& l : sale.lines)
        if (l.discEdited || !(l.promoPercent > 0)) discount += l.disc();
    discount += std::max(0.0, sale.billDisc() - TillRedemption::value);
    if (discount > 0.009 && sale.gross() > 0 && !DeskPerms::checkDiscount(this, discount / sale.gross() * 100.0))
        return false;
    if (sale.due() > 0.009) {
        const QString what = sale.customer ? tlTr(this, TLT("%1 on %2's account")).arg(kes(sale.due()), textOf(*sale.customer, "name"))
                                           : tlTr(this, TLT("%1 on the customer's account")).arg(kes(sale.due()));
        if (!DeskPerms::check(this, DeskRight::creditSales, what))
            return false;
    }
    return true;
}

void PosScreen::afterSaleWrite(const Json& record, const std::optional<PrescriptionDetails>& details,
                               const std::vector<RegisterLine>& lines, double postedBillDiscount) {
    const TlSession s = signedIn();
    AfterSaleRecord write;
    write.businessId = s.businessId;
    write.userId = s.userId;
    write.userName = s.userName;
    write.saleId = asInt(record.value("id", Json()));
    write.invoiceNo = textOf(record, "invoiceNumber");
    write.stamp = tlNow();
    const Json party = record.value("party_id", Json());
    const std::optional<int64_t> customer =
        party.is_null() ? std::nullopt : std::optional<int64_t>(asInt(party));
    if (const auto points = TillRedemption::pointsFor(customer, postedBillDiscount)) {
        write.redeemParty = TillRedemption::partyId;
        write.redeemPoints = *points;
    }
    if (details)
        write.registers = saleRegisters(s.businessId, write.invoiceNo, write.stamp, s.userName,
                                        customer ? Json(*customer) : Json(), *details, lines);
    // One write: the points spent, the register rows and their activity row
    // stand or fall together. A failure asks for another try: the sale
    // itself is stored whatever happens here. A sale with none of them (most
    // sales) asks nothing of the writer, whose turn would only delay the
    // sale-saved window.
    for (bool pending = !write.empty(); pending;) {
        try {
            DbWriter::write(s.db->path(), [&write](Db& w) { writeAfterSale(w, write); });
            pending = false;
        } catch (const std::exception& e) {
            qWarning("till: the rows after sale %s were not written: %s", qPrintable(write.invoiceNo), e.what());
            if (deskConfirm(this, tlTr(this, TLT("Sale %1 is saved")).arg(write.invoiceNo),
                            tlTr(this, TLT("Its prescription register rows and points used could not be "
                                                      "written: %1"))
                                .arg(messageOf(e)),
                            TLT("Retry")))
                continue;
            tlToast(this,
                    tlTr(this, TLT("Sale %1: the register rows were not written. Record them in the "
                                              "registers."))
                        .arg(write.invoiceNo),
                    true);
            break;
        }
    }
    TillRedemption::clear();
    DeskState::instance().touch();
}

void PosScreen::afterSale(const Json& record, double change) {
    const TlSession s = signedIn();
    const PrintSettings print = PrintSettings::load(*s.db, s.businessId);
    const int64_t saleId = asInt(record.value("id", Json()));
    const QString invoice = textOf(record, "invoiceNumber");
    // Why the last receipt asked for did not come out; shown in the window,
    // whose buttons stay for another try.
    QString printProblem;
    if (print.autoPrint) {
        try {
            printSale(saleId, std::nullopt, false, this);
        } catch (const std::exception& e) {
            qWarning("till: the receipt of %s was not printed: %s", qPrintable(invoice), e.what());
            printProblem = messageOf(e);
        }
    }
    DeskSheet dialog(this);
    dialog.setObjectName(QStringLiteral("saleSaved"));
    dialog.setWindowTitle(tlTr(this, TLT("Sale %1 saved")).arg(invoice));
    auto* col = new QVBoxLayout(&dialog);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(8);
    auto* icon = new QLabel();
    icon->setPixmap(deskIconPixmap(DeskIcon::check, hue::green, 44));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto line = [&](const QString& text, double size, bool bold, const QColor& color, const char* name) {
        auto* l = new QLabel(text);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setPointSizeF(size * 0.75);
        f.setBold(bold);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        setTextColor(l, color);
        col->addWidget(l);
    };
    line(tlTr(this, TLT("Sale %1 saved")).arg(invoice), 20, true, deskColors().ink, "savedTitle");
    line(tlTr(this, TLT("Total %1")).arg(kes(asNum(record.value("totalAmount", Json())))), 15, false, deskColors().ink,
         "savedTotal");
    if (change > 0) line(tlTr(this, TLT("CHANGE %1")).arg(kes(change)), 26, true, hue::green, "savedChange");
    const double due = asNum(record.value("dueAmount", Json()));
    if (due > 0) {
        const Json party = record.value("party", Json());
        const QString name = party.is_object() ? textOf(party, "name") : QString();
        line(name.isEmpty() ? tlTr(this, TLT("%1 added to the customer's account")).arg(kes(due))
                            : tlTr(this, TLT("%1 added to %2's account")).arg(kes(due), name),
             14, true, hue::red, "savedDue");
    }
    line(tlTr(this, print.autoPrint && printProblem.isEmpty() ? TLT("Receipt sent to the printer.")
                                                              : TLT("P: print receipt · I: A4 invoice · Enter: next customer")),
         12, false, deskColors().muted, "savedHint");
    line(QString(), 12, true, hue::red, "savedPrintProblem");
    auto* problemLine = dialog.findChild<QLabel*>(QStringLiteral("savedPrintProblem"));
    const auto showProblem = [this, problemLine](const QString& why) {
        problemLine->setText(why.isEmpty() ? QString()
                                           : tlTr(this, TLT("Nothing was printed. %1")).arg(tlTr(this, why)));
        problemLine->setVisible(!why.isEmpty());
    };
    showProblem(printProblem);
    auto* buttons = new QHBoxLayout();
    auto* a4 = new QPushButton(tlTr(this, TLT("A4 invoice")));
    a4->setObjectName(QStringLiteral("savedInvoice"));
    auto* receipt = new QPushButton(tlTr(this, TLT("Print receipt")));
    receipt->setObjectName(QStringLiteral("savedReceipt"));
    auto* next = new QPushButton(tlTr(this, TLT("Next customer")));
    next->setObjectName(QStringLiteral("savedNext"));
    dialog.setDefaultAction(next);
    buttons->addWidget(a4);
    buttons->addWidget(receipt);
    buttons->addStretch(1);
    buttons->addWidget(next);
    col->addLayout(buttons);
    auto printing = [saleId, &dialog, showProblem](std::optional<QString> size, bool withDialog) {
        try {
            printSale(saleId, size, withDialog, &dialog);
            showProblem({});
        } catch (const std::exception& e) {
            qWarning("till: sale %lld: a print was not made: %s", static_cast<long long>(saleId), e.what());
            showProblem(messageOf(e));
        }
    };
    QObject::connect(a4, &QPushButton::clicked, &dialog, [=] { printing(QStringLiteral("A4"), true); });
    QObject::connect(receipt, &QPushButton::clicked, &dialog, [=] { printing(std::nullopt, false); });
    QObject::connect(next, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* p = new QShortcut(QKeySequence(Qt::Key_P), &dialog);
    QObject::connect(p, &QShortcut::activated, receipt, &QPushButton::click);
    auto* i = new QShortcut(QKeySequence(Qt::Key_I), &dialog);
    QObject::connect(i, &QShortcut::activated, a4, &QPushButton::click);
    next->setFocus();
    const QPointer<PosScreen> self(this);
    new UnmarkWhenPainted(dialog);
    DeskModal::exec(dialog);
    if (self) focusSearch();
}

void PosScreen::noticeInterruptedSale() {
    guard([this] {
        const TlSession s = signedIn();
        const std::optional<Json> found = TillLastSale::interrupted(*s.db, s.businessId);
        if (!found) return;
        TillLastSale::clear();
        if (found->is_null()) {
            tlToast(this, TLT("The sale being completed when Tillora stopped was not saved."), true);
            return;
        }
        const int64_t saleId = asInt(found->value("id", Json()));
        lastSale = saleId;
        const QString stored = textOf(saleMoment(*found));
        const QDateTime at = storedTimeOf(QString(stored).left(19).replace(QLatin1Char('T'), QLatin1Char(' ')));
        const QString when = !at.isValid()                         ? stored
                             : at.date() == Clock::now().date() ? at.toString(QStringLiteral("HH:mm"))
                                                                 : shownDate(at);
        const QString title = tlTr(this, TLT("Sale %1 (%2) was saved at %3"))
                                  .arg(textOf(*found, "invoiceNumber"), kes(asNum(found->value("totalAmount", Json()))), when);
        if (deskConfirm(this, title,
                        tlTr(this, TLT("Tillora stopped before it showed this sale as saved. Do not ring it "
                                                  "up again.")),
                        TLT("Reprint")))
            printSale(saleId, std::nullopt, false, this);
    });
}

void PosScreen::checkClock() {
    guard([this] {
        const TlSession s = signedIn();
        // Written by the database writer: the opening's record and its two
        // disk syncs never hold the window.
        std::optional<ClockDoubt> doubt;
        DbWriter::write(s.db->path(), [&](Db& db) {
            doubt = ClockCheck::check(db, s.businessId);
            if (doubt)
                auditRecord(db, TLT("Clock looks wrong"), s.businessId, ClockCheck::words(*doubt), s.userId,
                            s.userName);
        });
        if (!doubt) return;
        clockWarning = ClockCheck::words(*doubt, [this](const QString& text) { return tlTr(this, text); });
        if (clockBanner) {
            clockBanner->setText(clockWarning);
            clockBanner->show();
        }
    });
}

void PosScreen::clear(bool silent) {
    if (!silent && CustomerDisplay::instance().running()) CustomerDisplay::instance().show(Json{{"status", "idle"}});
    sale.lines.clear();
    search->dropSubmit();
    search->selected = -1;
    padTarget.reset();
    sale.customer.reset();
    sale.level = QStringLiteral("Retailer");
    sale.billDiscText = QStringLiteral("0");
    sale.resetPays();
    TillGuard::reset();
    TillRedemption::clear();
    search->typedPhone.clear();
    if (customerBox) customerBox->clear();
    changed();
    focusSearch();
}

void PosScreen::manualDrawer() {
    guard([this] {
        if (!DeskPerms::check(this, DeskRight::openDrawer)) return;
        const std::optional<QString> error = openDrawer();
        const TlSession s = signedIn();
        tlAudit(s, TLT("Opened cash drawer"), QStringLiteral("No sale"));
        if (!isVisible()) return;
        if (error) tlToast(this, *error, true);
        else tlToast(this, TLT("Drawer opened."));
    });
}

} // namespace tillora
