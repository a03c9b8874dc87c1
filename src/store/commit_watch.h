#pragma once

namespace tillora {

// Called after each commit of every connection the Db layer opens to write,
// with the file SQLite wrote (its full path), on that connection's thread:
// how the program keeps the record of its WAL (DbCheck). SQLite's own
// automatic checkpoint at 1000 pages goes on as before. None: nothing is called.
using DbCommitWatcher = void (*)(const char* file);
void setDbCommitWatcher(DbCommitWatcher watcher);

// Takes over the checkpoint a commit of `file` would run once its WAL holds
// 1000 pages: true when it is taken (to run elsewhere, after the commit has
// answered), false to run it in the commit as SQLite does. None: every
// commit runs its own.
using DbCheckpointTaker = bool (*)(const char* file);
void setDbCheckpointTaker(DbCheckpointTaker taker);

} // namespace tillora
