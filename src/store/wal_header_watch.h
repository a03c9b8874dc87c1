#pragma once

namespace tillora {

// Every connection the Db layer opens reads and writes its files through a
// thin layer over SQLite's own file layer (the system's, or whatever a test
// put in its place), which does nothing but this: before a WAL file's header
// (its first 32 bytes, which carry the salts every frame of that WAL repeats)
// is written, the watcher is handed the WAL's full name as SQLite names it
// and the header's bytes. The header reaches the file only when the watcher
// answers true; false fails the write as a disk error (nothing written, the
// transaction rolled back). How the program records its own WAL's salts
// beside the database before any frame of that WAL can exist (DbCheck).
using WalHeaderWatcher = bool (*)(const char* walFile, const unsigned char* header);
void setWalHeaderWatcher(WalHeaderWatcher watcher);

// The name of that file layer, registered with SQLite on first use; the Db
// layer opens every connection with it.
const char* walHeaderWatchVfs();

} // namespace tillora
