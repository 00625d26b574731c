// Inserts N records into a database file, one statement each, as a second user would:
// purso-concurrent-writer <file> <count> <bill prefix>
#include "Connection.h"
#include "DatabaseSettings.h"
#include "DbError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    try {
        db::Connection connection;
        connection.setConnectionString(db::DatabaseSettings::connectionString(args.at(1)));
        connection.open();
        const int count = args.at(2).toInt();
        for (int i = 0; i < count; ++i) {
            const int changed = connection.execute(
                QStringLiteral("INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES (?, ?, ?, ?, ?, ?)"),
                {QString(args.at(3) + QString::number(i)), 1, QDate::currentDate(), db::Currency::fromWhole(1), 1, false});
            if (changed != 1)
                return 3;
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
