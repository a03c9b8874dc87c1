#pragma once

#include <QString>

#include <cstdint>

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
    // Renames a folder, with everything in it, to `to` in one step; `to`
    // must not exist. Both on the same disk. False when it cannot be done
    // (nothing moved then).
    static bool moveFolder(const QString& from, const QString& to);

    // Writing a large file while others on the machine wait for their own
    // small flushes (the till's commits): the file's bytes go to the disk a
    // few megabytes at a time as they are written, instead of piling up in
    // memory and leaving in one burst at the final flush that every other
    // flush then queues behind. `wrote(end)` after each write; `fd` stays
    // open meanwhile. Linux only: elsewhere it does nothing.
    class WriteBehind {
    public:
        explicit WriteBehind(int fd, int64_t step = int64_t{2} << 20) : fd(fd), step(step) {}
        void wrote(int64_t end);

    private:
        int fd;
        int64_t step;
        int64_t started = 0; // bytes handed to the disk so far
        int64_t waited = 0;  // bytes known to be on their way or written
    };

    // The calling thread's reads and writes go to the disk only when nothing
    // else waits for it (Linux: the idle I/O class; Windows: background
    // mode), until the guard ends. For work nobody is waiting for, such as
    // a backup while the till sells.
    class QuietDisk {
    public:
        QuietDisk();
        ~QuietDisk();
        QuietDisk(const QuietDisk&) = delete;
        QuietDisk& operator=(const QuietDisk&) = delete;

    private:
        int previous = -1;
    };
};

} // namespace tillora
