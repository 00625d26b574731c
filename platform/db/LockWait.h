#pragma once

#include <functional>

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

/// Marks the start of a wait of the user-interface thread for another program: the wait cursor
/// shows, and the notice if one is set, until control returns to the event loop. Any other
/// thread's wait shows nothing.
void showWaiting();

/// What the program shows besides the wait cursor while its user-interface thread waits: at
/// start-up no window of its own is on the screen yet for the cursor to show over. `show` is
/// called when a wait begins, `hide` when control is back in the event loop; none by default.
void setNotice(std::function<void()> show, std::function<void()> hide);

} // namespace LockWait
} // namespace db
