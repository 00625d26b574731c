/*
 * Reads the balance line's two group sums from a query grouped by isDebt, and makes sure the
 * balance index exists. balanceQueryLines gives the query text, and readBalanceSums reads the rows
 * once it has run, passing each row to PutGroupSum, which picks the target sum by the row's flag.
 * ensureBalanceIndex looks in sqlite_master first, and only when the index is absent does it build
 * it behind a wait window and wait cursor.
 */
#include "BalanceSums.h"

#include "BalanceIndex.h"
#include "Connection.h"
#include "DataSet.h"
#include "DbError.h"
#include "Statement.h"
#include "TWaitForm.h"

#include <QApplication>
#include <QScopeGuard>

void PutGroupSum(db::Currency &debtSum, db::Currency &otherSum, bool isDebt, db::Currency value)
{
    if (isDebt)
        debtSum = value;
    else
        otherSum = value;
}

BalanceSums readBalanceSums(db::DataSet &query)
{
    BalanceSums sums;
    // With no rows both sums keep their default value; with a single row, such as only non-debt
    // records, the other group's sum stays at its default.
    if (query.recordCount() >= 1) {
        query.first();
        PutGroupSum(sums.debt, sums.other, query.field(0).asBoolean(), query.field(1).asCurrency());
    }
    // The second row is read from the last record and stored by its own flag, just as the first
    // row was.
    if (query.recordCount() > 1) {
        query.last();
        PutGroupSum(sums.debt, sums.other, query.field(0).asBoolean(), query.field(1).asCurrency());
    }
    return sums;
}

QStringList balanceQueryLines()
{
    return {QStringLiteral("SELECT isDebt, sum(qMoney)"), QStringLiteral("FROM MoneyTable"), QStringLiteral("GROUP BY isDebt")};
}

namespace {

bool hasIndex(db::Connection *connection, const QString &name)
{
    db::Statement lookup(connection->handle(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    lookup.bindAll({name});
    // step() is true only when the lookup yields a row, that is, when an index of that name
    // exists.
    return lookup.step();
}

} // namespace

void ensureBalanceIndex(db::Connection *connection)
{
    // Looked up first, so that an ordinary start never asks for a write lock.
    if (hasIndex(connection, QString::fromUtf16(BalanceIndex::Name)))
        return;
    // The notice is declared before the cursor guard, so it is destroyed after the cursor is
    // restored and stays up until the function returns.
    TWaitForm notice(TWaitForm::BuildingBalanceIndex);
    notice.showAndPaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including after the swallowed DbError.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        connection->execute(QString::fromUtf16(BalanceIndex::Create));
    } catch (const db::DbError &) {
        // Busy, read-only, or made meanwhile by another program: the balance query works
        // without the index.
    }
}
