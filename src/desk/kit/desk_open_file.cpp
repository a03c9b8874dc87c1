/*
 * Asks the user for one existing file through a replaceable dialog. One static slot holds the
 * dialog in use; instance() fills it on first need and set() swaps it.
 */
#include "desk/kit/desk_open_file.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>

namespace tillora {

namespace {

class SystemOpenDialog final : public DeskOpenDialog {
public:
    OpenChoice ask(QWidget* parent, const QString& caption, const QStringList& extensions) override {
        const QString platform = QGuiApplication::platformName();
        // QFileDialog is a widget and needs a QApplication, so this is checked before one is
        // built.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == QLatin1String("offscreen") ||
            platform == QLatin1String("minimal"))
            return {OpenChoice::Kind::unavailable, {}};
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!extensions.isEmpty()) {
            QStringList patterns;
            // Both cases are listed for file systems that tell them apart: "csv" gives "*.csv
            // *.CSV".
            for (const QString& e : extensions) patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
            dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(caption, patterns.join(QLatin1Char(' '))));
        }
        // An accepted dialog without a file counts as cancelled, so front() below has an element.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {OpenChoice::Kind::cancelled, {}};
        return {OpenChoice::Kind::chosen, dialog.selectedFiles().front()};
    }
};

std::unique_ptr<DeskOpenDialog>& slot() {
    static std::unique_ptr<DeskOpenDialog> d;
    return d;
}

} // namespace

DeskOpenDialog& DeskOpenDialog::instance() {
    auto& d = slot();
    if (!d) d = std::make_unique<SystemOpenDialog>();
    return *d;
}

// The previous dialog is destroyed here, so a reference from instance() must not be kept across
// this call.
void DeskOpenDialog::set(std::unique_ptr<DeskOpenDialog> dialog) { slot() = std::move(dialog); }

} // namespace tillora
