#include "ReviewTotals.h"

#include "ServiceUnit.h"
#include "Table.h"

ReviewTotals::Sums ReviewTotals::compute(db::Table *summMoneyTable, db::Table *moneyTable)
{
    summMoneyTable->close();
    summMoneyTable->setFilter(moneyTable->filter());
    summMoneyTable->setFiltered(moneyTable->filtered());
    summMoneyTable->open();

    Sums sums;
    summMoneyTable->first();
    const int count = summMoneyTable->recordCount();
    for (int i = 0; i < count; ++i) {
        const db::Currency amount = summMoneyTable->fieldByName(QStringLiteral("qMoney")).asCurrency();
        const bool isDebt = summMoneyTable->fieldByName(QStringLiteral("isDebt")).asBoolean();
        if (amount >= db::Currency()) {
            sums.income += amount;
            if (isDebt)
                sums.credit += amount;
        } else {
            sums.expenses -= amount;
            if (isDebt)
                sums.loans -= amount;
        }
        summMoneyTable->next();
    }
    return sums;
}

QStringList ReviewTotals::lines(const Sums &sums, const QLocale &locale)
{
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
    const QStringList summary = lines(compute(summMoneyTable, moneyTable));
    ShowMemoMessage(owner, QStringLiteral("Результат"), summary, mmkInformation, 360, 230);
}
