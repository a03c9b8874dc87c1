#pragma once

// deskSaveFile in its steps, for the export job, which copies off the UI
// thread: the question (where the file goes; none when cancelled; may raise
// UserError), the copy (safe on a worker; raises UserError), and the toast
// that says it was saved.

#include <QString>

#include <optional>

namespace tillora {

std::optional<QString> deskSaveTarget(const QString& path);
void deskCopyToTarget(const QString& path, const QString& target);
void deskSavedToast(const QString& target);

} // namespace tillora
