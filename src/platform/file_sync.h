#pragma once

#include <QString>

namespace tillora {

// Making a written file outlast a power cut: its bytes, and after a rename the
// folder entry that names it, forced to the disk.
class FileSync {
public:
    // Flushes a file's bytes to the disk; false when it cannot be opened or flushed.
    static bool file(const QString& path);
    // Flushes a folder's entries (after a file in it was renamed). Windows
    // has no such step: it answers true there.
    static bool folder(const QString& path);
    // Puts `from` in the place of `to` in one step, replacing a file standing
    // there: at every moment `to` names either the old file or the new one,
    // whole. Both must be on the same disk. False when it cannot be done
    // (`to` then unchanged).
    static bool replace(const QString& from, const QString& to);
};

} // namespace tillora
