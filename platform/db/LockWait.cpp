#include "LockWait.h"

#include "Connection.h"
#include "Sqlite.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace db::LockWait {

namespace {

// The windows are the user-interface thread's; a worker's connection waits without a cursor.
bool onUserInterfaceThread()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

std::function<void()> showNotice;
std::function<void()> hideNotice;


int waitForLock(void *, int attempt)
{
    // One statement waits at a time on a thread; each wait begins with attempt 0.
    thread_local QElapsedTimer waited;
    if (attempt == 0) {
        waited.start();
        showWaiting();
    }
    // Often at first: the records check holds the file for slices of a few milliseconds, and a
    // write should follow the slice it waited for closely.
    static constexpr int Delays[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 5, 5, 10, 10, 20, 25, 25, 50, 50, 100};
    const qint64 left = Connection::BusyTimeoutMs - waited.elapsed();
    if (left <= 0)
        return 0;
    const int delay = Delays[std::min<qsizetype>(attempt, std::size(Delays) - 1)];
    sqlite3_sleep(int(std::min<qint64>(delay, left)));
    return 1;
}

} // namespace

void install(sqlite3 *db)
{
    sqlite3_busy_handler(db, &waitForLock, nullptr);
}

// The event loop does not run while the statement waits, so the cursor is taken back by the
// first event after it: one wait cursor for any number of waits in between.
void showWaiting()
{
    static bool shown = false;
    if (shown || !onUserInterfaceThread())
        return;
    shown = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (showNotice)
        showNotice();
    // Posted after the notice has shown: showing it may turn the event loop once.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (hideNotice)
            hideNotice();
        QGuiApplication::restoreOverrideCursor();
        shown = false;
    });
}

void setNotice(std::function<void()> show, std::function<void()> hide)
{
    showNotice = std::move(show);
    hideNotice = std::move(hide);
}

} // namespace db::LockWait
