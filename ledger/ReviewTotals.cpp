/*
 * Adds up the review grid's filtered records into income, expenses and their debt parts, and
 * formats them as summary lines. compute sets the second table to the main table's filter, reading
 * only the needed columns, then scans it batch by batch. lines turns the Sums into eight text
 * lines, and show chains the two steps and passes the result to ShowMemoMessage.
 */
#include "ReviewTotals.h"

#include "RecordFilter.h"
#include "ServiceUnit.h"
#include "Table.h"

namespace {

// The amount, the debt flag (in these places) and the columns that the filter compares: all
// that the sums need.
QStringList columnsToRead(const QString &filter)
{
    // qMoney and isDebt come first so they sit at columns 0 and 1, which compute's amountColumn
    // and debtColumn rely on; filter columns follow, skipping case-insensitive duplicates, so a
    // filter on "ISDEBT" adds nothing.
    QStringList names = {QStringLiteral("qMoney"), QStringLiteral("isDebt")};
    for (const QString &name : db::RecordFilter::columnNames(filter))
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    return names;
}

} // namespace

ReviewTotals::Sums ReviewTotals::compute(db::Table *summMoneyTable, db::Table *moneyTable)
{
    // The table is closed before its filter, filtered flag and columns are replaced, and the scan
    // then reads under the main table's current filter.
    summMoneyTable->close();
    summMoneyTable->setFilter(moneyTable->filter());
    summMoneyTable->setFiltered(moneyTable->filtered());
    summMoneyTable->setColumnNames(columnsToRead(moneyTable->filter()));

    // The records pass by in batches; a million of them are never held at once.
    constexpr int amountColumn = 0;
    constexpr int debtColumn = 1;
    Sums sums;
    summMoneyTable->scan([&sums](const db::RecordStore &batch, int row) {
        const db::Currency amount = batch.value(row, amountColumn).toCurrency();
        const bool isDebt = batch.value(row, debtColumn).toBoolean();
        // Zero counts as income. Example: amounts 100, -30 with the debt flag, and 0 give income
        // 100, expenses 30, loans 30 and balance 70.
        if (amount >= db::Currency()) {
            sums.income += amount;
            if (isDebt)
                sums.credit += amount;
        } else {
            // Subtracting the negative amount keeps expenses positive: -30 adds 30.
            sums.expenses -= amount;
            if (isDebt)
                sums.loans -= amount;
        }
    });
    return sums;
}

QStringList ReviewTotals::lines(const Sums &sums, const QLocale &locale)
{
    // A rule of 67 dashes sets off the heading from the figures and the figures from the balance.
    const QString rule(67, u'-');
    return {
        QStringLiteral("\t\tОбщая сводка"),
        rule,
        QStringLiteral("Доходы\t\t\t\t") + sums.income.toString(locale),
        QStringLiteral("\t...из них кредит\t\t") + sums.credit.toString(locale),
        QStringLiteral("Расходы\t\t\t\t") + sums.expenses.toString(locale),
        QStringLiteral("\t...из них ссуда\t\t") + sums.loans.toString(locale),
        rule,
        QStringLiteral("Баланс\t\t\t\t") + sums.balance().toString(locale),
    };
}

void ReviewTotals::show(QWidget *owner, db::Table *summMoneyTable, db::Table *moneyTable)
{
    // lines takes its default QLocale(), so the figures follow the application's default locale.
    const QStringList summary = lines(compute(summMoneyTable, moneyTable));
    ShowMemoMessage(owner, QStringLiteral("Результат"), summary, mmkInformation, 360, 230);
}
