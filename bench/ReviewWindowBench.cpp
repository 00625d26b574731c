// Drives the ledger's real review window (offscreen) over a generated database and times what
// a user does in it, each against reading the same rows directly through the engine's C API.
//
//     purso-bench-review 1000000 [--folder DIR] [--repeat R] [--skip name,name]
//
// It makes DIR/bench-review-N/base.money2 with N records, 8 users, 30 categories, 200
// clients and 100 partners (kept for the next run with the same N; DIR is the system's
// temporary folder by default), then prints the median of R runs of each action (3 below a
// million records, 1 at a million) with its ratio to the raw read, and the peak memory
// (VmHWM) at four points. Lines are printed as they are measured.
#include "Application.h"
#include "BenchDatabase.h"
#include "BenchSupport.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatabaseCheck.h"
#include "DatabaseSettings.h"
#include "DateEdit.h"
#include "DbError.h"
#include "GridModel.h"
#include "GroupingProxyModel.h"
#include "LookupComboBox.h"
#include "PageWalk.h"
#include "RecordsCheck.h"
#include "Query.h"
#include "ReviewTotals.h"
#include "ServiceUnit.h"
#include "StartUp.h"
#include "TFilterForm.h"
#include "TLoginForm.h"
#include "TOptionsForm.h"
#include "TPursoForm.h"
#include "Table.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using BenchDatabase::Categories;
using BenchDatabase::Clients;
using BenchDatabase::Days;
using BenchDatabase::Partners;
using BenchDatabase::Users;
const QDate FirstDay = BenchDatabase::firstDay();

/// Runs `action` and the events it posted (the view's relayout, repaint requests).
double timed(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Bench
{
public:
    Bench(double raw, int repeat, QStringList skip)
        : m_raw(raw), m_repeat(repeat), m_skip(std::move(skip))
    {}

    /// Times `action` `repeat` times, each after `prepare`, and prints the median.
    void measure(const char *name, const char *label, const std::function<void()> &action,
                 const std::function<void()> &prepare = {})
    {
        if (m_skip.contains(QString::fromLatin1(name))) {
            std::printf("%-44s %12s\n", label, "skipped");
            std::fflush(stdout);
            return;
        }
        std::vector<double> runs;
        for (int i = 0; i < m_repeat; ++i) {
            if (prepare)
                prepare();
            runs.push_back(timed(action));
        }
        print(label, median(runs));
    }

    void print(const char *label, double ms) const
    {
        std::printf("%-44s %10.1f ms  ratio %6.3f\n", label, ms, ms / m_raw);
        std::fflush(stdout);
    }

private:
    double m_raw;
    int m_repeat;
    QStringList m_skip;
};

void printPeak(const char *when)
{
    std::printf("%-44s %10ld MB\n", qPrintable(u"peak memory, "_s + QString::fromLatin1(when)), BenchSupport::peakMegabytes());
    std::fflush(stdout);
}

/// The file's MD5 in hex, so that runs can tell whether two exports wrote the same bytes.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return "-";
    return hash.result().toHex();
}

// ---- What start-up reads, and the records check ---------------------------------------------

std::unique_ptr<db::Connection> openFile(const QString &path)
{
    auto connection = std::make_unique<db::Connection>();
    connection->setConnectionString(db::DatabaseSettings::connectionString(path));
    connection->open();
    return connection;
}

/// Each part on a connection of its own, opened afresh, as start-up and the check open theirs.
void measureChecks(Bench &bench, const QString &path)
{
    bench.measure("recordscheck", "open a connection (key, schema)", [&] { openFile(path); });
    std::unique_ptr<db::Connection> connection;
    const auto reopen = [&] { connection = openFile(path); };
    bench.measure("recordscheck", "before the login: every page but the records'", [&] { DatabaseCheck::verify(*connection); },
                  reopen);
    bench.measure("recordscheck", "  the balance query (its index)", [&] {
        db::Query balance;
        balance.setConnection(connection.get());
        balance.setSql(balanceQueryLines());
        balance.open();
    }, reopen);
    bench.measure("recordscheck", "  the engine's quick_check (every page)", [&] { connection->quickCheck(); }, reopen);
    bench.measure("recordscheck", "  page walk of MoneyTable and its indexes",
                  [&] { db::PageWalk::readTable(*connection, u"MoneyTable"_s); }, reopen);
    connection.reset();
    bench.measure("recordscheck", "records check on its thread, start to end", [&] {
        RecordsCheck check(path);
        QEventLoop loop;
        QObject::connect(&check, &RecordsCheck::finished, &loop, &QEventLoop::quit);
        check.start();
        loop.exec();
    });
    // A login refused while the check runs: the program waits for the check's thread at exit.
    std::unique_ptr<RecordsCheck> running;
    bench.measure("recordscheck", "stop the check 300 ms into it", [&] { running.reset(); }, [&] {
        running = std::make_unique<RecordsCheck>(path);
        running->start();
        QThread::msleep(300);
    });
}

// ---- The review window --------------------------------------------------------------------

int column(const char *field)
{
    return FilterForm->FiltercxGrid->columnIndex(u"FiltercxGridDBTableView1DB_"_s + QString::fromLatin1(field));
}

template <typename T>
T *child(const char *name)
{
    return FilterForm->findChild<T *>(QString::fromLatin1(name));
}

void setPersonFilter(bool on)
{
    auto *box = child<LookupComboBox>("cxLookupComboBox1");
    if (on)
        box->setEditValue(3);
    else
        box->setText(QString());
}

/// The share of the records whose dates fall in the first `days` days.
void setDateSpan(int days)
{
    child<DateEdit>("cxDateEdit1")->setDate(FirstDay);
    child<DateEdit>("cxDateEdit2")->setDate(FirstDay.addDays(days - 1));
}

void clearDates()
{
    child<DateEdit>("cxDateEdit1")->clear();
    child<DateEdit>("cxDateEdit2")->clear();
}

void insertOneRecord()
{
    db::Table *money = FilterForm->MoneyTable;
    money->insert();
    money->fieldByName(u"BillNo"_s).setValue(u"bench"_s);
    money->fieldByName(u"WhoID"_s).setValue(1);
    money->fieldByName(u"CategoryID"_s).setValue(1);
    money->fieldByName(u"Data"_s).setValue(FirstDay);
    money->fieldByName(u"qMoney"_s).setValue(db::Currency::fromWhole(1));
    money->fieldByName(u"isDebt"_s).setValue(false);
    money->post();
}

void driveReviewWindow(Bench &bench, double raw, int records, const QString &folder)
{
    QDir::setCurrent(folder);
    PursoForm = new TPursoForm;
    PursoForm->UserID = 1;
    PursoForm->UserName = u"Admin"_s;
    OptionsForm = new TOptionsForm;
    FilterForm = new TFilterForm;
    DataGrid *grid = FilterForm->FiltercxGrid;

    const double open = timed([] { FilterForm->show(); });
    bench.print("open the review window", open);
    std::printf("%-44s %10.2f x the raw read (%d rows)\n", "  opening against the raw read", open / raw,
                grid->model()->rowCount());
    printPeak("review window open");

    bench.measure("sortamount", "sort by the amount column", [&] { grid->sortBy(column("qMoney")); },
                  [&] { grid->sortBy(-1); timed([] {}); });
    bench.measure("sortclient", "sort by the client column", [&] { grid->sortBy(column("ClientID")); },
                  [&] { grid->sortBy(-1); timed([] {}); });
    bench.measure("sortdate", "sort by the date column", [&] { grid->sortBy(column("Data")); },
                  [&] { grid->sortBy(-1); timed([] {}); });
    grid->sortBy(-1);
    bench.measure("clearplain", "clear the filter, not grouped", [] { setPersonFilter(false); },
                  [] { setPersonFilter(true); timed([] {}); });
    bench.measure("setplain", "set the filter, not grouped", [] { setPersonFilter(true); },
                  [] { setPersonFilter(false); timed([] {}); });
    setPersonFilter(false);

    bench.measure("group1", "group by category", [&] { grid->setGroupColumns({column("CategoryID")}); },
                  [&] { grid->setGroupColumns({}); timed([] {}); });
    bench.measure("group2", "group by category, then user",
                  [&] { grid->setGroupColumns({column("CategoryID"), column("WhoID")}); },
                  [&] { grid->setGroupColumns({}); timed([] {}); });
    grid->setGroupColumns({column("CategoryID")});
    printPeak("grouped");
    GroupingProxyModel *groups = grid->groupingModel();
    bench.measure("expand", "expand one group", [&] { groups->setExpanded(0, true); },
                  [&] { groups->setExpanded(0, false); timed([] {}); });
    bench.measure("collapse", "collapse one group", [&] { groups->setExpanded(0, false); },
                  [&] { groups->setExpanded(0, true); timed([] {}); });
    bench.measure("cleargrouped", "clear the filter while grouped", [] { setPersonFilter(false); },
                  [] { setPersonFilter(true); timed([] {}); });
    bench.measure("setgrouped", "set the filter while grouped", [] { setPersonFilter(true); },
                  [] { setPersonFilter(false); timed([] {}); });
    setPersonFilter(false);
    // The record added has BillNo 'bench'; the one deleted is the one its preparation added.
    groups->setExpanded(0, true);
    timed([] {});
    bench.measure("insertgrouped", "insert and post one record while grouped", [] { insertOneRecord(); });
    bench.measure("deletegrouped", "delete one record while grouped", [] { FilterForm->MoneyTable->remove(); },
                  [] { insertOneRecord(); timed([] {}); });
    grid->setGroupColumns({});
    timed([] {});

    bench.measure("totals", "totals (the sums' read of the file)",
                  [] { ReviewTotals::compute(FilterForm->SummMoneyTable, FilterForm->MoneyTable); });
    printPeak("after totals");

    // About 100,000 records: all of them up to that size, a span of days above it.
    const int days = records > 100000 ? int(qint64(Days) * 100000 / records) : Days;
    setDateSpan(days);
    timed([] {});
    const int exported = grid->model()->rowCount();
    const QString sheet = QDir(folder).filePath(u"bench-export.xls"_s);
    char label[64];
    std::snprintf(label, sizeof label, "export of %d rows", exported);
    FilterForm->saveDialog = [&sheet](QWidget *, const QString &) { return sheet; };
    // The export's own memory: its peak above what the window held just before it.
    const long peakBefore = BenchSupport::peakMegabytes();
    const bool peakReset = BenchSupport::resetPeak();
    const long resident = BenchSupport::residentKilobytes();
    bench.measure("export", label, [] { FilterForm->ExportButtonClick(); });
    const long exportPeak = BenchSupport::peakKilobytes();
    std::printf("%-44s %10lld KB\n", "  the sheet's file size", QFileInfo(sheet).size() / 1024);
    if (peakReset && resident >= 0 && exportPeak >= 0)
        std::printf("%-44s %10ld KB\n", "  memory during the export above the window's", exportPeak - resident);
    std::printf("%-44s %10s\n", "  the sheet's md5", md5Of(sheet).constData());
    QFile::remove(sheet);
    std::printf("%-44s %10ld MB\n", "peak memory, after an export", std::max(peakBefore, BenchSupport::peakMegabytes()));
    std::fflush(stdout);
    clearDates();
    timed([] {});

    // Last, as its sort keys of every distinct text raise the peak above the window's own.
    bench.measure("sortbill", "sort by the bill column (text)", [&] { grid->sortBy(column("BillNo")); },
                  [&] { grid->sortBy(-1); timed([] {}); });
    grid->sortBy(-1);
    printPeak("after a sort by a text column");
    bench.measure("groupbill", "group by the bill column (text)", [&] { grid->setGroupColumns({column("BillNo")}); },
                  [&] { grid->setGroupColumns({}); timed([] {}); });
    // One group among a million, not the current record's: the others of the same values are
    // looked for among them all.
    int closedGroup = 0;
    bench.measure("expandbill", "expand one group of a million", [&] { groups->setExpanded(closedGroup, true); },
                  [&] {
                      if (groups->groupColumns() != QList<int>{column("BillNo")})
                          grid->setGroupColumns({column("BillNo")});
                      groups->setExpanded(closedGroup, false);
                      closedGroup = groups->rowCount() / 2;
                      while (!groups->isGroupRow(closedGroup) || groups->isExpanded(closedGroup))
                          ++closedGroup;
                      timed([] {});
                  });
    grid->setGroupColumns({});
    timed([] {});
    printPeak("after a grouping by a text column");

    bench.measure("balance", "balance line after one insert", [] { PursoForm->UpdateBalans(); },
                  [] { insertOneRecord(); timed([] {}); });
    bench.measure("insertpost", "insert and post one record (with its line)", [] { insertOneRecord(); });

    // The records the bench added go, so that the next run finds the same file.
    PursoForm->MainADOConnection->execute(u"DELETE FROM MoneyTable WHERE BillNo = 'bench'"_s);
    FilterForm->hide();
    delete FilterForm;
    FilterForm = nullptr;
    delete OptionsForm;
    OptionsForm = nullptr;
    delete PursoForm;
    PursoForm = nullptr;
}

struct Options
{
    int records = 100000;
    QString folder = QDir::tempPath();
    int repeat = 0;
    QStringList skip;
};

Options readOptions(const QStringList &args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"--folder" && i + 1 < args.size())
            options.folder = args.at(++i);
        else if (arg == u"--repeat" && i + 1 < args.size())
            options.repeat = args.at(++i).toInt();
        else if (arg == u"--skip" && i + 1 < args.size())
            options.skip = args.at(++i).split(u',');
        else
            options.records = arg.toInt();
    }
    if (options.repeat <= 0)
        options.repeat = options.records >= 1000000 ? 1 : 3;
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    if (int code = 0; BenchDatabase::runStartUpChild(argc, argv, &code))
        return code;

    Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const Options options = readOptions(app.arguments());
    try {
        const QString path = BenchDatabase::fileFor(options.folder, options.records);
        const QString folder = QFileInfo(path).path();
        // The reference and the start-up are the medians of several runs too: one run of either
        // varies by a third on a shared machine.
        qint64 checksum = 0;
        std::vector<double> rawReads;
        for (int i = 0; i < 3; ++i)
            rawReads.push_back(BenchSupport::rawRead(path, &checksum));
        const double raw = median(rawReads);
        std::printf("records %d, lookup lists %d/%d/%d/%d, median of %d\n", options.records, Users, Categories,
                    Clients, Partners, options.repeat);
        Bench bench(raw, options.repeat, options.skip);
        bench.print("raw sqlite3 read (reference)", raw);
        if (!options.skip.contains(u"startup"_s)) {
            std::vector<double> startUps;
            for (int i = 0; i < std::max(options.repeat, 5); ++i)
                startUps.push_back(BenchDatabase::startUpTime(folder));
            bench.print("start-up to the login window", median(startUps));
        }
        measureChecks(bench, path);
        driveReviewWindow(bench, raw, options.records, folder);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
