#include "RecordsCheck.h"

#include "BalanceSums.h"
#include "Connection.h"
#include "DatabaseCheck.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "PageWalk.h"
#include "SlicedRead.h"
#include "Statement.h"

#include <QScopeGuard>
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

// The engine derives the key from the password when the connection first reads the file, with
// the file held for reading: tens of milliseconds, for which any write waits. The connection is
// opened here, on the caller's thread, where no write of this program can be waiting meanwhile.
void RecordsCheck::start()
{
    if (isRunning())
        return;
    m_stopping = false;
    m_openError.reset();
    m_connection = std::make_unique<db::Connection>();
    try {
        m_connection->setConnectionString(db::DatabaseSettings::connectionString(m_filePath));
        m_connection->open();
        m_connection->stopWhen(&m_stopping);
    } catch (const db::DbError &error) {
        m_openError = error;
    }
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
    m_connection.reset();
}

bool RecordsCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

namespace {

// The sums of the balance line, from the rows as the check reads them.
class RowSums
{
public:
    void add(const db::Statement &row)
    {
        if (m_isDebt < 0)
            findColumns(row);
        m_sums.add(row.integer(m_isDebt) != 0, row.currency(m_qMoney));
    }

    BalanceSums sums() const { return m_sums; }

private:
    void findColumns(const db::Statement &row)
    {
        for (int column = 0; column < row.columnCount(); ++column) {
            if (row.columnName(column).compare(u"isDebt"_s, Qt::CaseInsensitive) == 0)
                m_isDebt = column;
            else if (row.columnName(column).compare(u"qMoney"_s, Qt::CaseInsensitive) == 0)
                m_qMoney = column;
        }
    }

    int m_isDebt = -1;
    int m_qMoney = -1;
    BalanceSums m_sums;
};

} // namespace

// On the check's own thread. Every page of the records and of their indexes is read, each
// checked with the key as the engine reads it; the rest of the file was read before the login.
void RecordsCheck::run()
{
    db::Connection &connection = *m_connection;
    // The connection goes with the end of the check, on this thread, as it was used.
    const auto closeConnection = qScopeGuard([&connection] { connection.close(); });
    try {
        if (m_openError)
            throw *m_openError;
        db::SlicedRead read(connection, &m_stopping);
        read.setInSlice(m_inSlice);

        const QString records = QString::fromUtf16(DatabaseCheck::RecordsTable);
        RowSums sums;
        if (!read.readTable(records, [&sums](const db::Statement &row) { sums.add(row); }))
            return;
        Q_EMIT balanceRead(sums.sums().debt.units(), sums.sums().other.units());
        for (const QString &index : db::PageWalk::indexes(connection, records))
            if (!read.readIndex(records, index))
                return;
    } catch (const db::DbError &error) {
        if (m_stopping)
            return;
        if (connection.isDamaged() || error.kind() == db::DbError::Kind::Damaged)
            Q_EMIT damageFound(error.message());
        else
            Q_EMIT failed(u"Не удалось проверить записи в файле базы данных «%1»: %2"_s.arg(m_filePath, error.message()));
    }
    if (!m_stopping)
        Q_EMIT finished();
}
