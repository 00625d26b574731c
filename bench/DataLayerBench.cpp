// Measures the data layer on a database of N records against reading the same rows
// directly through the engine's C API.
//
//     purso-bench-datalayer 1000000 [folder]
//
// It makes <folder>/bench.money2 with N records (kept for the next run with the same N),
// then times: opening MoneyTable whole into a data set, applying a three-term filter, the
// balance query, and summing the filtered rows exactly; and reports the peak memory.
#include "BenchSupport.h"
#include "Connection.h"
#include "DatabaseFile.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "Query.h"
#include "Table.h"
#include "UpgradeStatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Builds the file the same way as the review benchmark, but without shipped data or lookup rows.
// Records draw WhoID from 1..3, ClientID and PartnerID from 0..19 (0 stored as a number) and
// CategoryID from 1..8.
void makeDatabase(const QString &path, int records)
{
    db::DatabaseFile::create(path);
    db::Connection connection;
    connection.setConnectionString(db::DatabaseSettings::connectionString(path));
    connection.open();
    QFile schema(QStringLiteral(PURSO_SCHEMA_DIR "/former-schema.sql"));
    schema.open(QIODevice::ReadOnly);
    for (const QString &statement : db::DatabaseFile::splitScript(QString::fromUtf8(schema.readAll())))
        connection.execute(statement);
    for (const char16_t *statement : UpgradeStatements::All)
        connection.execute(QString::fromUtf16(statement));
    // One transaction for all inserts, committed at the end.
    connection.execute(QStringLiteral("BEGIN"));
    // The fixed seed makes files with the same N identical.
    QRandomGenerator random(2011);
    const QString insert = QStringLiteral(
        "INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < records; ++i) {
        const qint64 amount = qint64(random.bounded(2000000)) - 1000000; // -100.0000 .. 99.9999
        connection.execute(insert, {QStringLiteral("B%1").arg(i), QStringLiteral("Запись номер %1").arg(i),
                                    int(random.bounded(1, 4)), int(random.bounded(0, 20)), int(random.bounded(0, 20)),
                                    QDate(2010, 1, 1).addDays(random.bounded(730)), db::Currency::fromUnits(amount),
                                    int(random.bounded(1, 9)), random.bounded(4) == 0});
    }
    connection.execute(QStringLiteral("COMMIT"));
}

template <typename F>
double timed(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the record count, 100000 by default; text that is not a number gives
    // 0.
    const int records = args.size() > 1 ? args.at(1).toInt() : 100000;
    const QString folder = args.size() > 2 ? args.at(2) : QDir::tempPath();
    // The file name carries N, so each size keeps its own file between runs.
    const QString path = QDir(folder).filePath(QStringLiteral("bench-%1.money2").arg(records));
    // Set before the data layer opens anything, so that every default QLocale created afterwards
    // uses this locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    try {
        if (!QFile::exists(path)) {
            std::printf("making %s ...\n", qPrintable(path));
            const double ms = timed([&] { makeDatabase(path, records); });
            std::printf("  made in %.0f ms\n", ms);
        }
        qint64 checksum = 0;
        // The raw read runs first, so rawPeak is the memory reached before the data layer loads
        // anything.
        const double raw = BenchSupport::rawRead(path, &checksum);
        const long rawPeak = BenchSupport::peakMegabytes();

        db::Connection connection;
        connection.setConnectionString(db::DatabaseSettings::connectionString(path));
        connection.open();
        db::Table money(&connection, QStringLiteral("MoneyTable"));
        const double open = timed([&] { money.open(); });
        const double filter = timed([&] {
            // The filter text and switching filtering on are timed together, as a single user
            // action.
            money.setFilter(QStringLiteral("WhoID = 3 AND Data >= '01.02.2011' AND isDebt = 1"));
            money.setFiltered(true);
        });
        // The count is taken after filtering, so it is the number of rows the filter selected.
        const int selected = money.recordCount();
        db::Currency sum;
        const double summing = timed([&] {
            // This walks only the filtered rows, adding each amount as db::Currency rather than as
            // floating point.
            for (money.first(); !money.eof(); money.next())
                sum += money.fieldByName(QStringLiteral("qMoney")).asCurrency();
        });
        db::Query balance;
        balance.setConnection(&connection);
        balance.setSql(QStringList{QStringLiteral("SELECT isDebt, sum(qMoney)"), QStringLiteral("FROM MoneyTable"),
                                   QStringLiteral("GROUP BY isDebt")});
        // open and requery each run the query once, so halving gives the time of one run.
        const double query = timed([&] { balance.open(); balance.requery(); }) / 2;
        // This peak covers everything since the process started, including the raw read.
        const long peak = BenchSupport::peakMegabytes();

        std::printf("records %d (selected by the filter: %d, their sum %s)\n", records, selected,
                    qPrintable(sum.toString()));
        std::printf("%-34s %10.1f ms\n", "raw sqlite3 read (reference)", raw);
        std::printf("%-34s %10.1f ms  ratio %.2f\n", "open MoneyTable whole", open, open / raw);
        std::printf("%-34s %10.1f ms  ratio %.2f\n", "three-term filter", filter, filter / raw);
        std::printf("%-34s %10.1f ms  ratio %.2f\n", "balance query (one run)", query, query / raw);
        std::printf("%-34s %10.1f ms  ratio %.2f\n", "exact sum of the filtered rows", summing, summing / raw);
        std::printf("%-34s %10ld MB (after the raw read: %ld MB)\n", "peak memory", peak, rawPeak);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
