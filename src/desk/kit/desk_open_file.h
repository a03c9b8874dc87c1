#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace tillora {

// What the open dialog answered.
struct OpenChoice {
    enum class Kind {
        chosen,      // the user chose `path`
        cancelled,   // the user closed the dialog
        unavailable, // no dialog can be shown here
    };
    Kind kind = Kind::unavailable;
    QString path;
};

// The system's dialog that picks one existing file, behind one seam so that
// tests answer it (the counterpart of DeskSaveDialog). The program's own
// asks with QFileDialog; where no window can be shown (no widget
// application, or an offscreen or minimal platform) it answers unavailable.
class DeskOpenDialog {
public:
    virtual ~DeskOpenDialog() = default;
    // `caption` the dialog's title, `extensions` the types offered (lower
    // case, without dots; empty for any file).
    virtual OpenChoice ask(QWidget* parent, const QString& caption, const QStringList& extensions) = 0;

    static DeskOpenDialog& instance();
    // Installs a dialog (none: back to the program's own).
    static void set(std::unique_ptr<DeskOpenDialog> dialog);
};

} // namespace tillora
