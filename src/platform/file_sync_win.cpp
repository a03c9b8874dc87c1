// Windows part of FileSync: a file's bytes flushed to the disk, and a file
// put in another's place in one step (MoveFileEx with replace and write-through),
// a thread's background mode (its disk and memory use yield to the rest).
#include "platform/win32_services.h"
#include "platform/win32_text.h"

#include <windows.h>

namespace tillora::win32 {

bool flushFile(const std::string& path) {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(h) != 0;
    CloseHandle(h);
    return ok;
}

bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool moveFolder(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING (not allowed for folders) an existing
    // target is refused; without MOVEFILE_COPY_ALLOWED it stays one rename.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool beginBackgroundWork() { return SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN) != 0; }

void endBackgroundWork() { SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_END); }

} // namespace tillora::win32
