// Inserts records into a database file, one statement each, as a second user would:
//   purso-concurrent-writer <file> <count> <bill prefix>   N records at once, then ends
//   purso-concurrent-writer <file> -                       keeps the file open and inserts one
//                                                          record per line read, the line as its
//                                                          bill number, answering "ok" to each
#include "Connection.h"
#include "DatabaseSettings.h"
#include "DbError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool insert(db::Connection &connection, const QString &billNo)
{
    return connection.execute(
               QStringLiteral("INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES (?, ?, ?, ?, ?, ?)"),
               {billNo, 1, QDate::currentDate(), db::Currency::fromWhole(1), 1, false})
           == 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    try {
        db::Connection connection;
        connection.setConnectionString(db::DatabaseSettings::connectionString(args.at(1)));
        connection.open();
        if (args.at(2) == u"-") {
            std::puts("open");
            std::fflush(stdout);
            for (std::string line; std::getline(std::cin, line);) {
                if (!insert(connection, QString::fromStdString(line)))
                    return 3;
                std::puts("ok");
                std::fflush(stdout);
            }
            return 0;
        }
        if (args.size() != 4)
            return 2;
        const int count = args.at(2).toInt();
        for (int i = 0; i < count; ++i)
            if (!insert(connection, args.at(3) + QString::number(i)))
                return 3;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
