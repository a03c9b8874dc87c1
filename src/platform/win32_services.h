#pragma once

// The Windows implementations of the platform services, in plain Win32 C++.
// This header names no Windows type, so the Qt-facing files include it
// without pulling in <windows.h>. Texts are UTF-8. Built on Windows only.

#include "platform/raw_print_job.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::win32 {

// Secrets: the system's data protection (DPAPI), for the signed-in user.
// None when the system refuses (for opening: altered, or another user's).
std::optional<std::string> protectData(std::string_view plain);
std::optional<std::string> unprotectData(std::string_view sealed);

// Device information: the machine's device identifier ("MachineId" under
// HKLM\SOFTWARE\Microsoft\SQMClient) and its DNS host name; none when
// unreadable. deviceSource() is the Device ID's source text from both.
std::optional<std::string> deviceIdentifier();
std::optional<std::string> computerName();
std::string deviceSource();

// The Windows print spooler ("winspool.drv"); its open() fails for every
// printer when the library cannot be loaded.
std::unique_ptr<RawSpooler> openSpooler();

// Starts a program with these arguments, detached (no console, no handles
// inherited, not waited for); false when it cannot be started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments);
// The full path of this program's own executable.
std::string ownExecutable();
// Whether the process with that id still runs; waiting until it has ended,
// at most `ms` milliseconds (whether it has).
bool processRunning(unsigned long pid);
bool waitForProcessExit(unsigned long pid, int ms);

// Files: a file's bytes flushed to the disk; `from` put in the place of `to`
// in one step, replacing a file there (false, `to` unchanged, on failure).
bool flushFile(const std::string& path);
bool replaceFile(const std::string& from, const std::string& to);
// A folder renamed, in one step, to a name that does not exist yet.
bool moveFolder(const std::string& from, const std::string& to);
// The calling thread's background mode (disk, memory and processor priority
// lowered) on and off; false when it could not be turned on.
bool beginBackgroundWork();
void endBackgroundWork();

} // namespace tillora::win32
