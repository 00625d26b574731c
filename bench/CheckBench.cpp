// Times the records check that runs while the login window shows, and what it costs the user:
// a write made during it, closing the program in the middle of it, and start-up.
//
//     purso-bench-check 1000000 [--folder DIR] [--repeat R] [--no-index]
//
// It works on a copy of DIR/bench-review-N/base.money2 (made as purso-bench-review makes it),
// DIR/bench-check-N/base.money2, into which its writes go. With --no-index it also times the
// first start of a copy without the balance index, and the start after it.
#include "Application.h"
#include "BenchDatabase.h"
#include "Connection.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "RecordsCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double largest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double timed(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return double(timer.nsecsElapsed()) / 1e6;
}

void print(const char *label, double ms)
{
    std::printf("%-52s %10.1f ms\n", label, ms);
    std::fflush(stdout);
}

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() * 95 / 100];
}

void printSpread(const char *label, const std::vector<double> &values)
{
    std::printf("%-52s %10.1f ms median, %8.1f ms 95th, %8.1f ms max (%zu)\n", label, median(values),
                percentile95(values), largest(values), values.size());
    std::fflush(stdout);
}

std::unique_ptr<db::Connection> openFile(const QString &path)
{
    auto connection = std::make_unique<db::Connection>();
    connection->setConnectionString(db::DatabaseSettings::connectionString(path));
    connection->open();
    return connection;
}

/// A fresh copy of `source` as `folder`/base.money2.
QString copyInto(const QString &source, const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(u"base.money2"_s);
    QFile::remove(path);
    if (!QFile::copy(source, path))
        throw db::DbError(u"cannot copy to "_s + path);
    return path;
}

/// One record, as the entry window adds it.
void addRecord(db::Connection &connection)
{
    connection.execute(u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
                       u"VALUES ('bench', 'bench', 1, 0, 0, '2020-01-01', 10000, 1, 0)"_s);
}

double wholeCheck(const QString &path)
{
    return timed([&] {
        RecordsCheck check(path);
        QEventLoop loop;
        QObject::connect(&check, &RecordsCheck::finished, &loop, &QEventLoop::quit);
        check.start();
        loop.exec();
    });
}

void measure(const QString &path, int repeat)
{
    std::vector<double> startUps;
    for (int i = 0; i < std::max(repeat, 5); ++i)
        startUps.push_back(BenchDatabase::startUpTime(QFileInfo(path).path()));
    print("start-up to the login window", median(startUps));

    // Alternated, so that the machine's load weighs on both alike.
    std::vector<double> quickChecks;
    std::vector<double> checks;
    for (int i = 0; i < repeat; ++i) {
        auto connection = openFile(path);
        quickChecks.push_back(timed([&] { connection->quickCheck(); }));
        checks.push_back(wholeCheck(path));
    }
    print("the engine's quick_check (every page)", median(quickChecks));
    const double check = median(checks);
    print("the records check, start to end", check);

    auto writer = openFile(path);
    std::vector<double> alone;
    for (int i = 0; i < 20; ++i)
        alone.push_back(timed([&] { addRecord(*writer); }));
    printSpread("a write, no check running", alone);

    // Writes a few milliseconds apart for as long as the check runs.
    QRandomGenerator random(24);
    std::vector<double> during;
    for (int i = 0; i < repeat; ++i) {
        RecordsCheck running(path);
        running.start();
        while (running.isRunning()) {
            QThread::msleep(random.bounded(10));
            during.push_back(timed([&] { addRecord(*writer); }));
        }
    }
    printSpread("a write during the check", during);

    // The program closed at points spread over the check's length.
    std::vector<double> stops;
    for (int i = 0; i < repeat; ++i) {
        for (const double share : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            auto running = std::make_unique<RecordsCheck>(path);
            running->start();
            QThread::msleep(qMax<ulong>(1, ulong(check * share)));
            stops.push_back(timed([&] { running.reset(); }));
        }
    }
    printSpread("closing in the middle of the check", stops);
    writer->execute(u"DELETE FROM MoneyTable WHERE BillNo = 'bench'"_s);
}

void measureWithoutIndex(const QString &source, const QString &folder)
{
    const QString path = copyInto(source, folder);
    openFile(path)->execute(u"DROP INDEX IF EXISTS MoneyTableBalance"_s);
    print("first start without the balance index (to the login)", BenchDatabase::startUpTime(folder));
    print("the start after it", BenchDatabase::startUpTime(folder));
}

} // namespace

int main(int argc, char *argv[])
{
    if (int code = 0; BenchDatabase::runStartUpChild(argc, argv, &code))
        return code;
    Application app(argc, argv);
    int records = 100000;
    int repeat = 0;
    bool withoutIndex = false;
    QString folder = QDir::tempPath();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--folder" && i + 1 < args.size())
            folder = args.at(++i);
        else if (args.at(i) == u"--repeat" && i + 1 < args.size())
            repeat = args.at(++i).toInt();
        else if (args.at(i) == u"--no-index")
            withoutIndex = true;
        else
            records = args.at(i).toInt();
    }
    if (repeat <= 0)
        repeat = 5;
    try {
        const QString source = BenchDatabase::fileFor(folder, records);
        std::printf("records %d, median of %d\n", records, repeat);
        const QString path = copyInto(source, QDir(folder).filePath(u"bench-check-%1"_s.arg(records)));
        measure(path, repeat);
        if (withoutIndex)
            measureWithoutIndex(source, QDir(folder).filePath(u"bench-check-%1-no-index"_s.arg(records)));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
