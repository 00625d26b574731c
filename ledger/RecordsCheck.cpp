#include "RecordsCheck.h"

#include "Connection.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "Query.h"
#include "ServiceUnit.h"
#include "TPursoForm.h"

#include <QThread>

using namespace Qt::StringLiterals;

RecordsCheck::RecordsCheck(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
}

RecordsCheck::~RecordsCheck()
{
    stop();
}

void RecordsCheck::start()
{
    if (isRunning())
        return;
    m_stopping = false;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

void RecordsCheck::stop()
{
    if (!m_thread)
        return;
    m_stopping = true;
    m_thread->wait();
    m_thread.reset();
}

bool RecordsCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

// On the check's own thread. The engine's quick check reads every page of the file, the records'
// among them, and costs no more than reading the records' pages alone (see bench/README.md);
// what it reads besides the records was read before the login already, and is small.
void RecordsCheck::run()
{
    db::Connection connection;
    try {
        connection.setConnectionString(db::DatabaseSettings::connectionString(m_filePath));
        connection.open();
        connection.stopWhen(&m_stopping);

        db::Query balance;
        balance.setConnection(&connection);
        balance.setSql(balanceQueryLines());
        balance.open();
        const BalanceSums sums = readBalanceSums(balance);
        balance.close();
        Q_EMIT balanceRead(sums.debt.units(), sums.other.units());

        if (!connection.quickCheck().isEmpty())
            Q_EMIT damageFound(connection.markDamaged());
    } catch (const db::DbError &error) {
        if (m_stopping)
            return;
        if (connection.isDamaged())
            Q_EMIT damageFound(error.message());
        else
            Q_EMIT failed(u"Не удалось проверить записи в файле базы данных «%1»: %2"_s.arg(m_filePath, error.message()));
    }
    if (!m_stopping)
        Q_EMIT finished();
}
