/*
 * Builds the promotion editor and stores its result. A single PromoDraft in editPromotion() ties
 * the parts together: the medicine picker, the category box and the kind switch write the target
 * into it as the user acts, while the plain text fields are copied in only on saving. The save
 * step then checks the draft, turns it into a promotion and stores it. The widgets' handlers hold
 * references to the draft, so it has to outlive their use.
 */
#include "pharmacy/promotions_dialogs.h"

#include "desk/session/perms.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/labels.h"
#include "desk/kit/segmented.h"
#include "desk/kit/fonts.h"
#include "desk/kit/theme.h"
#include "desk/pickers.h"
#include "pharmacy/promotions_data.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/translatable.h"
#include "desk/kit/ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tillora {

namespace {

// The order must match the captions in promoKindSwitch(), because a segment's index is looked up
// here in both directions.
const QStringList kKinds = {QStringLiteral("product"), QStringLiteral("category"), QStringLiteral("all")};

// The target under the kind switch: the medicine picker with the name of the
// medicine picked, and the category list.
struct PromoTargetParts {
    QWidget* target = nullptr;
    MedicinePickerField* picker = nullptr;
    QLabel* chosen = nullptr;
    QComboBox* category = nullptr;
    // Holds the category box together with its caption, so hiding this hides both.
    QWidget* categoryField = nullptr;
};

// Builds the widgets for both kinds of target at once; promoTargetShower() decides which are seen.
// The handlers keep a reference to the draft, so the caller's object is changed directly.
PromoTargetParts promoTargetSection(QWidget* body, PromoDraft& draft, const std::vector<Json>& categories) {
    PromoTargetParts parts;
    auto* target = new QWidget(body);
    auto* targetColumn = new QVBoxLayout(target);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->setSpacing(6);

    QLabel* chosen = plainLabel(QString(), deskFont(12.5), deskColors().muted, target);
    chosen->setObjectName(QStringLiteral("promoMedicineChosen"));
    // Picking a medicine makes it the target; typing again drops the earlier
    // choice until another is picked.
    auto* picker = new MedicinePickerField(
        [&draft, chosen](const Json& product) {
            draft.targetId = asInt(product["id"]);
            draft.targetName = textOf(product.value("productName", Json()));
            chosen->setText(tlCaption(chosen, TLT("Medicine: %1")).arg(draft.targetName));
            chosen->setVisible(true);
        },
        TLT("Choose the medicine"), target);
    picker->setObjectName(QStringLiteral("promoMedicine"));
    // textEdited reports the user's typing only. When promoTargetShower() puts the medicine's name
    // into the picker with setText(), the target therefore stays.
    QObject::connect(picker, &QLineEdit::textEdited, body, [&draft, chosen] {
        draft.targetId.reset();
        draft.targetName.clear();
        chosen->setVisible(false);
    });
    auto* category = new QComboBox(target);
    category->setObjectName(QStringLiteral("promoCategory"));
    // Each row carries its category id as item data, which is how the selection is turned into a
    // target and a stored target is found again. Adding the first row also makes it the current
    // one, which promoTargetShower() corrects.
    for (const Json& c : categories)
        category->addItem(textOf(c.value("categoryName", Json())), QVariant::fromValue<qlonglong>(asInt(c["id"])));
    QWidget* categoryField = labelledField(TLT("Category"), category, target);
    targetColumn->addWidget(picker);
    targetColumn->addWidget(chosen);
    targetColumn->addWidget(categoryField);
    parts.target = target;
    parts.picker = picker;
    parts.chosen = chosen;
    parts.category = category;
    parts.categoryField = categoryField;
    return parts;
}

// Shows the part of the target that belongs to the kind.
std::function<void()> promoTargetShower(const PromoTargetParts& parts, PromoDraft& draft) {
    // The pointers are copied into locals so that the returned function captures them by value and
    // does not need the parts structure to live on. The draft is captured by reference, so each
    // call sees its present state.
    MedicinePickerField* picker = parts.picker;
    QLabel* chosen = parts.chosen;
    QComboBox* category = parts.category;
    QWidget* categoryField = parts.categoryField;
    return [=, &draft] {
        const bool product = draft.kind == QLatin1String("product");
        const bool isCategory = draft.kind == QLatin1String("category");
        picker->setVisible(product);
        chosen->setVisible(product && draft.targetId.has_value());
        chosen->setText(tlCaption(chosen, TLT("Medicine: %1")).arg(draft.targetName));
        // Without a target the picker is emptied, so a name left from an earlier choice cannot
        // look as if it were still picked.
        if (product) picker->setText(draft.targetId ? draft.targetName : QString());
        categoryField->setVisible(isCategory);
        if (isCategory) {
            // Selecting a row from code would otherwise run the handler connected in
            // editPromotion(), which writes the id and name into the draft as if the user had
            // chosen them.
            const QSignalBlocker quiet(category);
            // An index of -1 leaves the box without a selection. Otherwise it would show its first
            // category while the draft has no target. With rows for ids 4, 7 and 9, a target of 7
            // gives index 1.
            int at = -1;
            if (draft.targetId)
                for (int i = 0; i < category->count(); ++i)
                    if (category->itemData(i).toLongLong() == *draft.targetId) at = i;
            category->setCurrentIndex(at);
        }
    };
}

// The switch between one medicine, a category and everything: a new kind
// drops the target chosen for the old one.
DeskSegmented* promoKindSwitch(QWidget* body, PromoDraft& draft, const std::function<void()>& showTarget) {
    // indexOf() would give -1 for a kind outside the list; editPromotion() prevents this by
    // replacing such a kind with "all" first.
    auto* kinds = new DeskSegmented({tlCaption(body, TLT("One medicine")), tlCaption(body, TLT("A category")), tlCaption(body, TLT("Everything"))},
                                    static_cast<int>(kKinds.indexOf(draft.kind)),
                                    [&draft, showTarget](int i) {
                                        draft.kind = kKinds.value(i, QStringLiteral("all"));
                                        // Medicine and category ids come from different tables, so
                                        // an id of 7 kept across the switch would point at an
                                        // unrelated row. The target is dropped before showTarget()
                                        // runs, because that reads the draft.
                                        draft.targetId.reset();
                                        draft.targetName.clear();
                                        showTarget();
                                    },
                                    body);
    kinds->setObjectName(QStringLiteral("promoKind"));
    return kinds;
}

// The discount, the least quantity it needs and the days it runs.
struct PromoTerms {
    DeskField* percent = nullptr;
    DeskField* least = nullptr;
    DeskField* from = nullptr;
    DeskField* to = nullptr;
};

// Puts the terms in two rows, started from the promotion or, for a new one,
// 10% from one piece, starting today.
PromoTerms addPromoTerms(QVBoxLayout* column, QWidget* body, const std::optional<Promo>& promo) {
    PromoTerms terms;
    DeskField* percent = field(TLT("Discount %"), FieldOptions{.number = true}, body);
    percent->setObjectName(QStringLiteral("promoPercent"));
    percent->setText(promo ? qty(Json(promo->percent)) : QStringLiteral("10"));
    DeskField* least = field(TLT("From quantity"), FieldOptions{.number = true}, body);
    least->setObjectName(QStringLiteral("promoMinQty"));
    least->setText(promo ? qty(Json(promo->minQty)) : QStringLiteral("1"));
    column->addWidget(fieldRow({percent, least}, body));

    DeskField* from = field(TLT("Starts (YYYY-MM-DD)"), {}, body);
    from->setObjectName(QStringLiteral("promoFrom"));
    from->setText(promo && promo->from && !promo->from->isEmpty() ? *promo->from : sqlDay(Clock::now().date()));
    DeskField* to = field(TLT("Ends (YYYY-MM-DD, empty = no end)"), {}, body);
    to->setObjectName(QStringLiteral("promoTo"));
    // The field stays empty for a promotion without an end, and promoFromDraft() turns an empty
    // day back into none.
    if (promo && promo->to) to->setText(*promo->to);
    column->addWidget(fieldRow({from, to}, body));
    terms.percent = percent;
    terms.least = least;
    terms.from = from;
    terms.to = to;
    return terms;
}

} // namespace

// Answers false at once when the right to change prices is refused; otherwise the answer is the
// dialog's. Passing no promotion makes a new one.
bool editPromotion(QWidget* context, const std::optional<Promo>& promo) {
    if (!DeskPerms::check(context, DeskRight::priceChange, TLT("promotions"))) return false;
    const TlSession* session = &signedIn();
    // Only the signed-in business's categories are offered, and the sorting here is the order the
    // box shows.
    const std::vector<Json> categories =
        session->db->query("SELECT id, categoryName FROM categories WHERE business_id = ? ORDER BY categoryName",
                           {session->businessId});

    PromoDraft draft;
    if (promo) {
        draft.kind = kKinds.contains(promo->kind) ? promo->kind : QStringLiteral("all");
        draft.targetId = promo->targetId;
        draft.targetName = promo->targetName;
    }

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    DeskField* name = field(TLT("Name shown on the till, e.g. \"Cold season offer\""),
                            FieldOptions{.autofocus = true}, body);
    name->setObjectName(QStringLiteral("promoName"));
    if (promo) name->setText(promo->name);
    column->addWidget(name);

    const PromoTargetParts target = promoTargetSection(body, draft, categories);
    // Made before the kind switch, which keeps its own copy to call on each change.
    const std::function<void()> showTarget = promoTargetShower(target, draft);
    DeskSegmented* kinds = promoKindSwitch(body, draft, showTarget);
    column->addWidget(kinds, 0, Qt::AlignLeft);
    column->addWidget(target.target);

    QComboBox* category = target.category;
    // Connected after the box was filled, so the automatic selection of the first row never
    // reaches the draft. A negative index means no selection and leaves the target alone.
    QObject::connect(category, &QComboBox::currentIndexChanged, body, [&draft, category](int i) {
        if (i < 0) return;
        draft.targetId = category->itemData(i).toLongLong();
        draft.targetName = category->itemText(i);
    });

    const PromoTerms terms = addPromoTerms(column, body, promo);
    column->addStretch(1);
    // Brings the visible parts in line with the starting draft; until this call the widgets for
    // both kinds would be on view.
    showTarget();

    const bool isNew = !promo;
    // The target is already in the draft, so only the text fields are gathered here. Everything is
    // captured by reference, which ties this function to the locals of editPromotion().
    const auto save = [&] {
        draft.name = name->text();
        draft.percent = terms.percent->text();
        draft.minQty = terms.least->text();
        draft.from = terms.from->text();
        draft.to = terms.to->text();
        const QString problem = promoDraftProblem(draft);
        // Throwing leaves before anything is stored, so promoFromDraft() only meets drafts that
        // passed the checks.
        if (!problem.isEmpty()) throw FormatError(problem);
        // For an edit, the original promotion is the base, so its id leads storePromo() to the
        // entry to replace. A new one has no base and gets its id from the clock.
        storePromo(promoFromDraft(draft, promo), isNew);
    };
    DeskDialogOptions options;
    options.title = isNew ? TLT("New promotion") : TLT("Edit promotion");
    options.width = 600;
    return deskDialog(context, body, save, options);
}

} // namespace tillora
