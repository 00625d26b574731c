#pragma once

struct sqlite3;

namespace db {

/// How a connection waits for another connection's lock (another program writing, or a reader
/// that a commit has to wait for): it tries again, sleeping a little longer each time, for up to
/// Connection::BusyTimeoutMs in all, as the engine's own busy timeout does; then the statement
/// fails as busy.
/// While a statement of the user-interface thread waits, the wait cursor shows, so that the
/// windows do not look hung; it goes when control returns to the event loop.
namespace LockWait {

void install(sqlite3 *db);

} // namespace LockWait
} // namespace db
