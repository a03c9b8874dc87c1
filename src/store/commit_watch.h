#pragma once

namespace tillora {

// Called after each commit of every connection the Db layer opens to write,
// with the file SQLite wrote (its full path), on that connection's thread:
// how the program keeps the record of its WAL (DbCheck). SQLite's own
// automatic checkpoint at 1000 pages goes on as before. None: nothing is called.
using DbCommitWatcher = void (*)(const char* file);
void setDbCommitWatcher(DbCommitWatcher watcher);

} // namespace tillora
