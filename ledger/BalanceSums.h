#pragma once

#include "Currency.h"

#include <QStringList>

namespace db {
class Connection;
class DataSet;
}

/// The balance line's sums, read by the main window and by the records check alike.

/// Stores `value` into the debt sum when `isDebt` is set, otherwise into the other sum,
/// replacing what the sum held.
void PutGroupSum(db::Currency &debtSum, db::Currency &otherSum, bool isDebt, db::Currency value);

/// The balance line's two group sums.
struct BalanceSums
{
    db::Currency debt;
    db::Currency other;

    /// Adds one record's amount to the sum of its group.
    void add(bool isDebt, db::Currency amount) { (isDebt ? debt : other) += amount; }
};

/// The sums of a balance query that has just run: its first row and, when it has more, its last
/// (the schema allows no more than two), each stored by PutGroupSum.
BalanceSums readBalanceSums(db::DataSet &query);

/// The balance query of the main window's SummaryQuery, as its three lines: one row for each
/// value of isDebt, the flag in column 0 and the sum of qMoney in column 1.
QStringList balanceQueryLines();

/// Creates the balance index (BalanceIndex) when the file lacks it, with a small window that
/// says so meanwhile: on a large file it takes seconds. A file that cannot take it at this
/// moment (another program is writing) is used without it; the balance is the same, only
/// slower, and the next start tries again.
void ensureBalanceIndex(db::Connection *connection);
