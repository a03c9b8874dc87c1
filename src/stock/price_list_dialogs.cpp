/*
 * Builds a modal sheet that lists the notes of a checked price list and turns the person's answer
 * into a bool. Faults and warnings share the heading, table and save button, and differ in their
 * texts and closing buttons. The notes are borrowed from the caller while the sheet is open: the
 * table gets a capped copy of their texts, and saving goes back to the full vector. Saving leaves
 * the sheet open and has no part in the answer.
 */
#include "stock/price_list_dialogs.h"

#include "desk/kit/files.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/sheet.h"
#include "desk/kit/theme.h"
#include "desk/kit/toast.h"
#include "desk/kit/swahili.h"
#include "platform/app_folders.h"
#include "stock/price_list.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace tillora {

namespace {

// Auto-default is off because a QPushButton in a dialog otherwise becomes the default when it gets
// the focus, and Enter would follow the focus instead of the button given to setDefaultAction.
QPushButton* actionButton(const QString& text, const char* kind, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("kind", QString::fromLatin1(kind));
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Writes the list to the temporary folder and offers it through the save
// dialog, once the export gate lets it go.
void saveNotes(QWidget* context, const std::vector<PriceListNote>& notes, PriceListNotesKind kind) {
    const QString name = kind == PriceListNotesKind::faults ? QStringLiteral("Price_list_faults.csv")
                                                            : QStringLiteral("Price_list_warnings.csv");
    // The gate is asked before anything touches the disk, so a refusal ends here with no folder to
    // clean up.
    const auto pass = deskMayExport(context, name);
    if (!pass) return;
    // The unique part is in the folder, not in the file, so two saves do not overwrite each other
    // and the file keeps its plain name.
    const QString folder = QDir(AppFolders::temporary())
                               .filePath(QStringLiteral("price-list-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder)) throw UserError(tlFill(TLT("The temporary folder %1 cannot be used."), {folder}));
    // Removes the folder on every way out from here, also when writing or saving throws, so
    // nothing may count on the file after this method returns.
    struct Tidy {
        QString folder;
        ~Tidy() { QDir(folder).removeRecursively(); }
    } tidy{folder};
    const QString file = QDir(folder).filePath(name);
    writePriceListNotes(file, notes);
    deskSaveFile(*pass, file);
}

} // namespace

bool showPriceListNotes(QWidget* context, const std::vector<PriceListNote>& notes, PriceListNotesKind kind) {
    DeskSheet dialog(context ? context->window() : nullptr);
    // Qt does not hand a parent's locale down to a separate window, so the dialog has to be given
    // it.
    if (dialog.parentWidget()) dialog.setLocale(dialog.parentWidget()->locale());
    dialog.setObjectName(QStringLiteral("priceListNotes"));
    const bool faults = kind == PriceListNotesKind::faults;
    const QString title = faults ? tlTr(&dialog, TLT("The price list was not imported"))
                                 : tlTr(&dialog, TLT("Check before importing"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    QLabel* heading = plainLabel(title, deskTitle(17).font, deskTitle(17).color, &dialog);
    layout->addWidget(heading);
    const QString intro =
        faults ? tlTr(&dialog, TLT("Nothing was imported. Correct these cells in the file and import it again:"))
               : tlTr(&dialog, TLT("Nothing is written yet. Importing the file as it is will do this:"));
    QLabel* text = plainLabel(intro, &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);

    // A file of many thousand faulty rows lists its first ones; the saved
    // list keeps them all.
    const int shown = static_cast<int>(std::min(notes.size(), kPriceListNotesShown));
    // With 2,500 notes and a cap of 1,000 the line gives both numbers; with 1,000 notes or fewer
    // it is left out.
    if (shown < static_cast<int>(notes.size())) {
        const QLocale grouped(QLocale::English);
        QLabel* more = plainLabel(tlTr(&dialog, tlFill(TLT("The first %1 of %2 are listed. Save list keeps them all."),
                                                        {grouped.toString(shown), grouped.toString(static_cast<qint64>(notes.size()))})),
                                  &dialog);
        more->setObjectName(QStringLiteral("priceListNotesMore"));
        more->setWordWrap(true);
        layout->addWidget(more);
    }
    auto* table = new QTableWidget(shown, 4, &dialog);
    table->setObjectName(QStringLiteral("priceListNotesTable"));
    table->setHorizontalHeaderLabels({tlTr(&dialog, TLT("Row")), tlTr(&dialog, TLT("Column")),
                                      tlTr(&dialog, TLT("Value")), tlTr(&dialog, TLT("Why"))});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    for (int r = 0; r < shown; ++r) {
        const PriceListNote& n = notes[static_cast<size_t>(r)];
        auto* row = new QTableWidgetItem(QString::number(n.row));
        row->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(r, 0, row);
        table->setItem(r, 1, new QTableWidgetItem(n.column));
        table->setItem(r, 2, new QTableWidgetItem(n.value));
        auto* why = new QTableWidgetItem(tlTr(&dialog, n.why));
        why->setToolTip(tlTr(&dialog, n.message));
        table->setItem(r, 3, why);
    }
    // The widths are measured from the cells, so this has to come after the rows are filled.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(640, 280);
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    QPushButton* save = actionButton(tlTr(&dialog, TLT("Save list")), "outlined", "priceListNotesSave", &dialog);
    buttons->addWidget(save);
    buttons->addStretch(1);
    QPushButton* byDefault = nullptr;
    if (faults) {
        byDefault = actionButton(tlTr(&dialog, TLT("Close")), "filled", "priceListNotesClose", &dialog);
        buttons->addWidget(byDefault);
        QObject::connect(byDefault, &QPushButton::clicked, &dialog, &QDialog::reject);
    } else {
        QPushButton* cancel = actionButton(tlTr(&dialog, TLT("Cancel")), "outlined", "cancel", &dialog);
        byDefault = actionButton(tlTr(&dialog, TLT("Import anyway")), "filled", "confirm", &dialog);
        buttons->addWidget(cancel);
        buttons->addWidget(byDefault);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        QObject::connect(byDefault, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
    dialog.setDefaultAction(byDefault);
    layout->addLayout(buttons);
    // The references to the dialog and the notes hold because exec blocks until the dialog closes,
    // and both outlive it. A UserError is caught here because an exception must not pass through
    // Qt's event loop; the person gets a toast and can try again.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog, &notes, kind] {
        try {
            saveNotes(&dialog, notes, kind);
        } catch (const UserError& e) {
            deskToast(e.message(), true);
        }
    });
    // The list takes the keys first: the arrows walk it, Enter takes the
    // default button.
    table->setFocus(Qt::OtherFocusReason);
    if (table->rowCount() > 0) table->setCurrentCell(0, 0);
    // The kind is tested as well as the result, so a list of faults cannot give true however the
    // dialog was closed.
    return DeskModal::exec(dialog) == QDialog::Accepted && !faults;
}

} // namespace tillora
