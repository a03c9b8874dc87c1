/*
 * Builds the dialogs that edit a medicine and a single batch, and hands what was typed to the
 * saving code. editMedicine loads the catalogue lists and, given an id, the stored medicine, then
 * fills a MedicineBoxes with widgets; whether a medicine was loaded decides between the rows for
 * its prices and those for opening stock. On saving, typedMedicineForm reads the boxes back as
 * plain text, and parsing and price rules are left to the save functions. editBatch works on one
 * stock row and checks the price right before opening, while editMedicine asks for that right
 * during the save.
 */
#include "stock/medicine_dialogs.h"
#include "desk/kit/swahili.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/theme.h"
#include "stock/medicine_data.h"
#include "stock/medicines_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tillora {

namespace {

// A list choice: "—" (none) first, then one entry per row; starts at the
// stored id when the list has it.
QComboBox* listBox(const std::vector<Json>& rows, const Json& chosen, const char* objectName) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(objectName));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    // The dash entry carries empty data, which chosenId reads as null. Being added first, it stays
    // current unless a row below matches the stored id.
    box->addItem(QString::fromUtf8("\u2014"), QString());
    for (const Json& r : rows) {
        const Json name = r.value("name", Json());
        const QString text = name.is_null() ? QString() : textOf(name);
        // The id is kept as its JSON text, so chosenId gets back a value of the same type: the
        // number 7 is stored as the text 7 and parsed to a number again.
        box->addItem(text, qstr(r.value("id", Json()).dump()));
        box->setItemData(box->count() - 1, text, Qt::ToolTipRole);
        if (!chosen.is_null() && asInt(r.value("id", Json())) == asInt(chosen)) box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

Json chosenId(const QComboBox* box) {
    const QString data = box->currentData().toString();
    if (data.isEmpty()) return Json();
    return Json::parse(data.toStdString(), nullptr, false);
}

QComboBox* keyedBox(const std::vector<std::pair<QString, QString>>& choices, const QString& chosen,
                    const char* objectName) {
    auto* box = new QComboBox();
    box->setObjectName(QLatin1String(objectName));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    for (const auto& [key, text] : choices) {
        // The key is stored as the item's data and read back on saving, so the shown caption does
        // not affect what is saved. If no key matches, the first choice stays current.
        box->addItem(tlCaption(nullptr, text), key);
        if (key == chosen) box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

DeskField* textField(const QString& label, const QString& text, const char* name, bool number = false,
                     bool focus = false) {
    DeskField* f = field(label, {.autofocus = focus, .number = number});
    f->setObjectName(QLatin1String(name));
    f->setText(text);
    // A long stored name shows from its start.
    if (f->lineEdit()) f->lineEdit()->setCursorPosition(0);
    return f;
}

QLabel* note(const QString& text, QWidget* parent, const char* name = nullptr) {
    QLabel* l = plainLabel(tlCaption(parent, text), deskFont(12), deskColors().muted, parent);
    l->setWordWrap(true);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

// The editor's boxes, read back into a MedicineForm as it saves.
struct MedicineBoxes {
    // typedMedicineForm reads the pointers from here down to cost without a null check, so they
    // must all be set before the dialog can save.
    DeskField* name = nullptr;
    DeskField* generic = nullptr;
    DeskField* code = nullptr;
    DeskField* alert = nullptr;
    DeskField* shelf = nullptr;
    QComboBox* schedule = nullptr;
    QComboBox* category = nullptr;
    QComboBox* unit = nullptr;
    QComboBox* form = nullptr;
    QComboBox* maker = nullptr;
    QComboBox* tax = nullptr;
    QComboBox* taxType = nullptr;
    DeskField* retail = nullptr;
    DeskField* wholesale = nullptr;
    DeskField* dealer = nullptr;
    DeskField* cost = nullptr;
    // A new medicine's opening stock; none for one that exists.
    DeskField* quantity = nullptr;
    // Set together with quantity, the only one of the three that typedMedicineForm tests.
    DeskField* batch = nullptr;
    DeskField* expiry = nullptr;
};

// What the medicine is: its names, code, reorder level and shelf, its drug
// schedule and the lists it belongs to, and how VAT is counted.
void addMedicineDetailRows(QVBoxLayout* column, QWidget* body, const MedicineForm& first, const MedicineLists& lists,
                           MedicineBoxes& b) {
    b.name = textField(TLT("Brand / product name"), first.name, "medName", false, true);
    b.generic = textField(TLT("Generic name and strength"), first.generic, "medGeneric");
    column->addWidget(fieldRow({b.name, b.generic}, body));
    b.code = textField(TLT("Barcode or code (scan it here)"), first.code, "medCode");
    b.alert = textField(TLT("Reorder when stock falls to"),
                        first.alert.isEmpty() ? QStringLiteral("0") : first.alert, "medAlert", true);
    b.shelf = textField(TLT("Shelf / location"), first.shelf, "medShelf");
    column->addWidget(fieldRow({b.code, b.alert, b.shelf}, body));
    b.schedule = keyedBox(scheduleChoices(), first.schedule, "medSchedule");
    column->addWidget(fieldRow({labelledField(TLT("Drug schedule"), b.schedule, body)}, body));
    b.category = listBox(lists.categories, first.categoryId, "medCategory");
    b.unit = listBox(lists.units, first.unitId, "medUnit");
    b.form = listBox(lists.forms, first.typeId, "medForm");
    column->addWidget(fieldRow({labelledField(TLT("Category"), b.category, body),
                                labelledField(TLT("Unit"), b.unit, body),
                                labelledField(TLT("Form"), b.form, body)},
                               body));
    b.maker = listBox(lists.manufacturers, first.manufacturerId, "medManufacturer");
    b.tax = listBox(lists.taxes, first.taxId, "medTax");
    // The keys exclusive and inclusive go into products.tax_type; the captions are only shown.
    b.taxType = keyedBox({{QStringLiteral("exclusive"), TLT("Before VAT")},
                          {QStringLiteral("inclusive"), TLT("Including VAT")}},
                         first.taxType, "medTaxType");
    column->addWidget(fieldRow({labelledField(TLT("Manufacturer"), b.maker, body),
                                labelledField(QStringLiteral("VAT"), b.tax, body),
                                labelledField(TLT("Prices are"), b.taxType, body)},
                               body));
}

// An existing medicine's selling prices, which are saved on all its batches:
// the heading says so, and a note tells when the batches differ now.
void addEditedMedicinePrices(QVBoxLayout* column, QWidget* body, const MedicineStart& start, const MedicineBoxes& b) {
    auto* head = new QHBoxLayout();
    head->addWidget(plainLabel(tlCaption(body, TLT("Selling prices")), deskFont(14, 600), deskColors().ink, body), 1);
    const size_t n = start.batches.size();
    QLabel* where = note(n > 1 ? tlFill(TLT("Saved on all %1 batches"), {QString::number(n)})
                               : TLT("Saved on this medicine's stock"),
                         body, "medSavedOn");
    where->setWordWrap(false);
    head->addWidget(where);
    column->addLayout(head);
    column->addSpacing(8);
    column->addWidget(fieldRow({b.retail, b.wholesale, b.dealer, b.cost}, body));
    // The fields show the first batch's prices only, so the user must be told when others differ.
    // A price left as it was is not written, which is why only changing one levels the batches.
    if (pricesDiffer(start.batches))
        column->addWidget(note(TLT("Batches currently have different prices. Changing a price here sets "
                                              "it on every batch; to price one batch only, use its pencil icon."),
                               body, "medPricesDiffer"));
    // saveMedicineChanges enforces both rules, but only once a price text has changed; equal
    // prices pass.
    column->addWidget(
        note(TLT("Retail must not be below wholesale; dealer must not be above wholesale."), body));
}

// A new medicine's opening stock (quantity, batch, expiry) over its prices.
void addOpeningStockRows(QVBoxLayout* column, QWidget* body, MedicineBoxes& b) {
    column->addWidget(
        plainLabel(tlCaption(body, TLT("Opening stock and prices (optional)")), deskFont(14, 600), deskColors().ink, body));
    column->addSpacing(8);
    // These three boxes exist only for a new medicine, and b is taken by reference so that
    // typedMedicineForm finds them set later.
    b.quantity = textField(TLT("Quantity"), QStringLiteral("0"), "medQuantity", true);
    b.batch = textField(TLT("Batch"), {}, "medBatch");
    b.expiry = textField(TLT("Expiry YYYY-MM-DD"), {}, "medExpiry");
    column->addWidget(fieldRow({b.quantity, b.batch, b.expiry}, body));
    column->addWidget(fieldRow({b.cost, b.retail, b.wholesale, b.dealer}, body));
}

MedicineForm typedMedicineForm(const MedicineBoxes& b) {
    // Texts are copied untrimmed and unchecked; the save functions trim and parse them. This must
    // run while the dialog's widgets still exist.
    MedicineForm f;
    f.name = b.name->text();
    f.generic = b.generic->text();
    f.code = b.code->text();
    f.alert = b.alert->text();
    f.shelf = b.shelf->text();
    f.schedule = b.schedule->currentData().toString();
    f.categoryId = chosenId(b.category);
    f.unitId = chosenId(b.unit);
    f.typeId = chosenId(b.form);
    f.manufacturerId = chosenId(b.maker);
    f.taxId = chosenId(b.tax);
    f.taxType = b.taxType->currentData().toString();
    f.retail = b.retail->text();
    f.wholesale = b.wholesale->text();
    f.dealer = b.dealer->text();
    f.cost = b.cost->text();
    if (b.quantity) {
        f.quantity = b.quantity->text();
        f.batch = b.batch->text();
        f.expiry = b.expiry->text();
    }
    return f;
}

} // namespace

void editMedicine(QWidget* context, std::optional<int64_t> id) {
    // The pointer turns null if the widget is destroyed while the permission is being checked, so
    // the code after the check tests view instead of using context again.
    const QPointer<QWidget> view(context);
    if (!DeskPerms::check(context, DeskRight::editMedicines)) return;
    if (!view) return;
    const TlSession* session = &signedIn();
    Db& db = *session->db;
    const int64_t business = session->businessId;
    const MedicineLists lists = loadMedicineLists(db, business);
    std::optional<MedicineStart> start;
    if (id) {
        // Read before any widget is built, so a medicine removed meanwhile, or one of another
        // business, ends here with the message. This start also serves as the baseline the save
        // compares price texts with.
        start = loadMedicineStart(db, business, *id);
        if (!start) throw UserError(TLT("This medicine is no longer there."));
    }
    const MedicineForm first = startingMedicineForm(start);

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MedicineBoxes boxes;
    addMedicineDetailRows(column, body, first, lists, boxes);

    // These boxes are built here because both layouts below use them, in different orders: cost
    // comes last when editing and first for a new medicine. The row functions only place them, so
    // they must be set by then.
    boxes.retail = textField(TLT("Retail price"), first.retail, "medRetail", true);
    boxes.wholesale = textField(TLT("Wholesale price"), first.wholesale, "medWholesale", true);
    boxes.dealer = textField(TLT("Dealer price"), first.dealer, "medDealer", true);
    boxes.cost = textField(TLT("Cost price"), first.cost, "medCost", true);
    if (start)
        addEditedMedicinePrices(column, body, *start, boxes);
    else
        addOpeningStockRows(column, body, boxes);

    DeskDialogOptions options;
    options.title = start ? tlTr(view, TLT("Edit %1")).arg(first.name) : TLT("New medicine");
    options.width = 680;
    QWidget* parent = view;
    // The callback captures boxes and start by reference, so it may run only while this function
    // is still active. A refusal from a save leaves it as an exception.
    deskDialog(parent, body, [&] {
        const MedicineForm f = typedMedicineForm(boxes);
        if (!start) {
            saveNewMedicine(f);
            return;
        }
        // The session is fetched again, so the save uses the database and business current at that
        // moment rather than those of the opening.
        const TlSession* now = &signedIn();
        // Called by saveMedicineChanges only when a price text changed. If the context widget has
        // gone, it answers false, and the save is refused as not approved.
        saveMedicineChanges(*now->db, now->businessId, *start, f, [&](const QString& medicine) {
            return view && DeskPerms::check(view, DeskRight::priceChange, medicine);
        });
    }, options);
}

bool editBatch(QWidget* context, const Json& batch, const QString& productName) {
    const QPointer<QWidget> view(context);
    // The price right is needed to open this dialog at all, so correcting only a batch number or
    // expiry asks for it too.
    if (!DeskPerms::check(context, DeskRight::priceChange, TLT("batch prices"))) return false;
    if (!view) return false;
    // A batch may have no number or expiry; null is shown as a blank field.
    const Json number = batch.value("batch_no", Json());
    const QString batchNo = number.is_null() ? QString() : textOf(number);
    const Json expiryValue = batch.value("expire_date", Json());
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DeskField* numberField = textField(TLT("Batch number"), batchNo, "batchNumber", false, true);
    DeskField* expiry = textField(TLT("Expiry (YYYY-MM-DD)"),
                                  expiryValue.is_null() ? QString() : textOf(expiryValue), "batchExpiry");
    column->addWidget(fieldRow({numberField, expiry}, body));
    // Unlike the medicine editor, which leaves a price of 0 blank, plain shows it as 0 here.
    DeskField* cost = textField(TLT("Cost price"), plain(batch.value("purchase_with_tax", Json())),
                                "batchCost", true);
    DeskField* retail =
        textField(TLT("Retail price"), plain(batch.value("sales_price", Json())), "batchRetail", true);
    column->addWidget(fieldRow({cost, retail}, body));
    DeskField* wholesale = textField(TLT("Wholesale price"), plain(batch.value("wholesale_price", Json())),
                                     "batchWholesale", true);
    DeskField* dealer =
        textField(TLT("Dealer price"), plain(batch.value("dealer_price", Json())), "batchDealer", true);
    column->addWidget(fieldRow({wholesale, dealer}, body));
    column->addWidget(note(TLT("To change the quantity, use Stock Take so the difference is recorded."), body));

    DeskDialogOptions options;
    // Both values are given to one arg call, so a batch number that itself contains %2 is not
    // filled in with the product name.
    options.title = tlTr(view, TLT("Batch %1 \u00B7 %2")).arg(batchNo, productName);
    // saveBatch gets the listed row along with the typed texts, which go over unparsed. The
    // dialog's result is returned as it is; the two early returns give false.
    return deskDialog(view.data(), body, [&] {
        BatchForm f;
        f.number = numberField->text();
        f.expiry = expiry->text();
        f.cost = cost->text();
        f.retail = retail->text();
        f.wholesale = wholesale->text();
        f.dealer = dealer->text();
        saveBatch(batch, productName, f);
    }, options);
}

} // namespace tillora
