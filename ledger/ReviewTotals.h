#pragma once

#include "Currency.h"

#include <QLocale>
#include <QStringList>

class QWidget;

namespace db {
class Table;
}

/// The review window's summary: income, expenses, their debt parts and the balance of the
/// records that pass the review grid's record filter, read afresh from the database.
///
///     ReviewTotals::show(this, SummMoneyTable, MoneyTable);
class ReviewTotals
{
public:
    struct Sums
    {
        db::Currency income;
        db::Currency expenses; ///< positive
        db::Currency credit;   ///< income with the debt flag
        db::Currency loans;    ///< expenses with the debt flag, positive
        db::Currency balance() const { return income - expenses; }
    };

    /// Reads `summMoneyTable` afresh under `moneyTable`'s filter, only the columns that the
    /// sums and the filter need, and adds up its records exactly; the table stays closed.
    static Sums compute(db::Table *summMoneyTable, db::Table *moneyTable);
    /// The eight lines of the summary, figures in the locale's form.
    static QStringList lines(const Sums &sums, const QLocale &locale = QLocale());
    /// Computes and shows the summary in a message window owned by `owner`.
    static void show(QWidget *owner, db::Table *summMoneyTable, db::Table *moneyTable);
};
