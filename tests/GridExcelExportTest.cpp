/*
 * Tests the Excel export of grid views. GridExcelExport::write() writes views built with the
 * helpers below into a fresh temporary folder for each test. A separate Python process running
 * xlrd reads the file back, and its JSON is compared with what the view showed. The checks cover
 * cell types and exact values, group rows, the chosen file name and its extension, replacing an
 * existing file, and errors thrown as db::DbError with the reason in the user's words. A full disk
 * is simulated by lowering this process's file size limit with FileSizeLimit. A view of 70000
 * records checks that rows go on in a second sheet.
 */
#include "GridExcelExport.h"
#include "GridExport.h"

#include "Currency.h"
#include "DbError.h"
#include "XlsWriter.h"

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed interpreter path; initTestCase() skips every test when it, or its xlrd module, is
// missing.
const QString Python = u"/usr/bin/python3"_s;

// Reads a workbook with xlrd, an independent reader, and prints its sheets as JSON: each
// sheet's name, row count and rows (all of them, or the first and last five of a long sheet),
// each cell as [type, value] with dates as "YYYY-MM-DD".
const QString ReadBackScript = uR"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], ragged_rows=True)
def cell(c):
    if c.ctype == xlrd.XL_CELL_DATE:
        return ["date", "%04d-%02d-%02d" % xlrd.xldate_as_tuple(c.value, book.datemode)[:3]]
    if c.ctype == xlrd.XL_CELL_NUMBER:
        return ["number", c.value]
    if c.ctype == xlrd.XL_CELL_TEXT:
        return ["text", c.value]
    if c.ctype == xlrd.XL_CELL_BOOLEAN:
        return ["bool", bool(c.value)]
    return ["empty", ""]
sheets = []
for s in book.sheets():
    wanted = range(s.nrows) if s.nrows <= 100 else list(range(5)) + list(range(s.nrows - 5, s.nrows))
    rows = {str(r): [cell(s.cell(r, c)) for c in range(s.row_len(r))] for r in wanted}
    sheets.append({"name": s.name, "nrows": s.nrows, "rows": rows})
json.dump(sheets, sys.stdout)
)"_s;

// A text cell with no typed value.
GridExportCell text(const QString &t) { return {t, {}}; }
// Parses the amount in the C locale and keeps both the formatted text and the db::Currency value,
// so the export can write a number. readsBackAsShown expects amounts such as 12.3456 back
// unchanged.
GridExportCell money(const QString &amount)
{
    const auto value = db::Currency::fromString(amount, QLocale::c());
    return {value.toString(QLocale::c()), QVariant::fromValue(value)};
}
// Shown as day.month.year, with the QDate as the value. readsBackAsShown expects these back as
// dates, except the day in January 1900, which comes back as its display text.
GridExportCell date(QDate d) { return {d.toString(u"dd.MM.yyyy"_s), d}; }
// Empty text with a bool value; it comes back as an xlrd boolean cell.
GridExportCell yesNo(bool b) { return {{}, b}; }

// Group level -1 marks a record row; groupedViewKeepsEveryRecord tells rows apart by groupLevel >=
// 0.
GridExportRow record(QList<GridExportCell> cells) { return {-1, {}, std::move(cells)}; }
// A group heading has a level and text but no cells, and it comes back as a single text cell.
GridExportRow group(int level, const QString &text) { return {level, text, {}}; }

// Builds the [type, value] pair that the script prints for each cell.
QJsonArray cell(const QString &type, const QJsonValue &value) { return QJsonArray{type, value}; }

// Everything in a folder, hidden entries too.
QStringList entries(const QString &folder)
{
    // Sorted by name and including hidden and system entries, so any leftover temporary file shows
    // up in a comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, no file of this process grows beyond `bytes`: a write past it fails as on
// a full disk (EFBIG) instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Both limits are saved so the destructor can restore them; only the soft limit is
        // lowered, and the hard limit stays.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process when a write passes the limit. With the signal
        // ignored, the write fails with EFBIG instead. The previous handler is kept for the
        // destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no write can pass a lowered limit once the
        // default action is back.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class GridExcelExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void readsBackAsShown();
    void groupedViewKeepsEveryRecord();
    void fileName_data();
    void fileName();
    void replacesExistingFile();
    void unwritableFileThrows_data();
    void unwritableFileThrows();
    void failureMidwayLeavesNothing_data();
    void failureMidwayLeavesNothing();
    void reasonsInTheUsersWords_data();
    void reasonsInTheUsersWords();
    void largeViewGoesOnInFurtherSheets();

private:
    QJsonArray readBack(const QString &fileName);
    // Every file a test writes or expects lies inside that test's own temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced in init() for every test and data row. Replacing it removes the previous folder
    // together with what was written there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void GridExcelExportTest::initTestCase()
{
    if (!QFileInfo::exists(Python))
        QSKIP("no /usr/bin/python3 to read the workbook back");
    // Runs python3 with nothing but an import of xlrd; a nonzero exit means the module is missing.
    if (QProcess::execute(Python, {u"-c"_s, u"import xlrd"_s}) != 0)
        QSKIP("python3-xlrd is not installed");
}

void GridExcelExportTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QJsonArray GridExcelExportTest::readBack(const QString &fileName)
{
    QProcess reader;
    reader.start(Python, {u"-c"_s, ReadBackScript, fileName});
    // Allows up to two minutes for the 70000-record workbook. On a timeout or a failed script, the
    // error output is logged and an empty array is returned, so the caller's sheet count check
    // fails.
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        qWarning().noquote() << QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

void GridExcelExportTest::readsBackAsShown()
{
    GridExport view;
    view.captions = {u"Счёт# / Чек"_s, u"Категория"_s, u"Когда"_s, u"Сколько"_s, u"Зачем"_s, u"Долг"_s};
    view.rows = {
        record({text(u"A-1"_s), text(u"Зарплата"_s), date({2024, 3, 1}), money(u"1500.5"_s), text(u"аванс"_s), yesNo(false)}),
        record({text({}), text(u"Продукты"_s), date({2024, 12, 31}), money(u"-200"_s), text({}), yesNo(true)}),
        record({text(u"№ 7"_s), text(u"Прочее"_s), date({1999, 1, 1}), money(u"12.3456"_s), text(u"ё"_s), yesNo(false)}),
        // Serial numbers before March 1900 name the wrong day.
        record({text({}), text({}), date({1900, 1, 15}), money(u"0"_s), text({}), yesNo(false)}),
    };
    const QString file = path(u"Report.xls"_s);
    GridExcelExport::write(file, view);

    const QJsonArray sheets = readBack(file);
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    // A header row plus four records.
    QCOMPARE(sheet[u"nrows"].toInt(), 5);
    const QJsonObject rows = sheet[u"rows"].toObject();

    QJsonArray header;
    for (const QString &caption : view.captions)
        header.append(cell(u"text"_s, caption));
    QCOMPARE(rows[u"0"].toArray(), header);

    const QJsonArray first = rows[u"1"].toArray();
    QCOMPARE(first[0], QJsonValue(cell(u"text"_s, u"A-1"_s)));
    QCOMPARE(first[1], QJsonValue(cell(u"text"_s, u"Зарплата"_s)));
    QCOMPARE(first[2], QJsonValue(cell(u"date"_s, u"2024-03-01"_s)));
    QCOMPARE(first[4], QJsonValue(cell(u"text"_s, u"аванс"_s)));
    QCOMPARE(first[5], QJsonValue(cell(u"bool"_s, false)));

    const QJsonArray second = rows[u"2"].toArray();
    // An empty text comes back as an empty cell, not as an empty string.
    QCOMPARE(second[0], QJsonValue(cell(u"empty"_s, u""_s)));
    QCOMPARE(second[2], QJsonValue(cell(u"date"_s, u"2024-12-31"_s)));
    QCOMPARE(second[5], QJsonValue(cell(u"bool"_s, true)));

    // The January 1900 date in the fourth record comes back as its dd.MM.yyyy text.
    QCOMPARE(rows[u"4"].toArray()[2], QJsonValue(cell(u"text"_s, u"15.01.1900"_s)));

    // Amounts are the exact display values, not rounded or scaled.
    const double amounts[] = {1500.5, -200, 12.3456};
    for (int i = 0; i < 3; ++i) {
        const QJsonArray amount = rows[QString::number(i + 1)].toArray()[3].toArray();
        QCOMPARE(amount[0].toString(), u"number"_s);
        // Compared exactly with == on doubles; on failure the message shows the value read to 17
        // significant digits.
        QVERIFY2(amount[1].toDouble() == amounts[i], qPrintable(QString::number(amount[1].toDouble(), 'g', 17)));
    }
}

void GridExcelExportTest::groupedViewKeepsEveryRecord()
{
    GridExport view;
    view.captions = {u"Кто внёс"_s, u"Сколько"_s};
    view.rows = {
        group(0, u"Категория : Зарплата"_s),
        group(1, u"Кто внёс : Admin"_s),
        record({text(u"Admin"_s), money(u"100"_s)}),
        record({text(u"Admin"_s), money(u"30"_s)}),
        group(1, u"Кто внёс : Кассир"_s),
        record({text(u"Кассир"_s), money(u"0"_s)}),
        group(0, u"Категория : Продукты"_s),
        group(1, u"Кто внёс : Admin"_s),
        record({text(u"Admin"_s), money(u"-25.5"_s)}),
    };
    const QString file = path(u"Grouped.xls"_s);
    GridExcelExport::write(file, view);

    const QJsonArray sheets = readBack(file);
    QCOMPARE(sheets.size(), 1);
    const QJsonObject rows = sheets[0].toObject()[u"rows"].toObject();
    // The nine rows of the view plus the header give 10 rows, so grouping loses no record.
    QCOMPARE(sheets[0].toObject()[u"nrows"].toInt(), 1 + int(view.rows.size()));
    for (int i = 0; i < view.rows.size(); ++i) {
        const GridExportRow &expected = view.rows[i];
        const QJsonArray got = rows[QString::number(i + 1)].toArray();
        // Group rows must come back as one text cell holding the heading. Record rows come back as
        // their text and the Currency value as a double.
        if (expected.groupLevel >= 0) {
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0], QJsonValue(cell(u"text"_s, expected.groupText)));
        } else {
            QCOMPARE(got[0], QJsonValue(cell(u"text"_s, expected.cells[0].text)));
            QCOMPARE(got[1].toArray()[1].toDouble(), expected.cells[1].value.value<db::Currency>().toDouble());
        }
    }
}

void GridExcelExportTest::fileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("no extension") << u"Report"_s << u"Report.xls"_s;
    QTest::newRow("xls kept") << u"Report.xls"_s << u"Report.xls"_s;
    QTest::newRow("other extension replaced") << u"Report.txt"_s << u"Report.xls"_s;
    QTest::newRow("only the last extension") << u"my.report.csv"_s << u"my.report.xls"_s;
    QTest::newRow("dot in a folder name") << u"v1.2/Отчёт"_s << u"v1.2/Отчёт.xls"_s;
}

void GridExcelExportTest::fileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // The folder that the "dot in a folder name" row writes into. Its dot must not count as an
    // extension, so Отчёт gains .xls.
    QVERIFY(QDir(m_dir->path()).mkpath(u"v1.2"_s));

    GridExport view{{u"Категория"_s}, {record({text(u"Зарплата"_s)})}};
    GridExcelExport::write(path(chosen), view);

    // The name with .xls must exist. When the extension was added or replaced, the chosen name
    // must not also have been written.
    QVERIFY(QFileInfo::exists(path(written)));
    if (chosen != written)
        QVERIFY(!QFileInfo::exists(path(chosen)));
    QCOMPARE(readBack(path(written)).size(), 1);
}

void GridExcelExportTest::replacesExistingFile()
{
    const QString file = path(u"Report.xls"_s);
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is 100000 bytes, far larger than the one-cell workbook that replaces it.
    old.write(QByteArray(100000, 'x'));
    old.close();

    GridExcelExport::write(file, GridExport{{u"Зачем"_s}, {record({text(u"новое"_s)})}});

    const QJsonArray sheets = readBack(file);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0].toObject()[u"rows"].toObject()[u"1"].toArray()[0], QJsonValue(cell(u"text"_s, u"новое"_s)));
}

void GridExcelExportTest::unwritableFileThrows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << u"нет такой папки/Report.xls"_s << u"папка не найдена"_s;
    QTest::newRow("a folder of that name") << u"Папка.xls"_s << u"под этим именем уже есть папка"_s;
}

void GridExcelExportTest::unwritableFileThrows()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Made for both rows. The second row writes to this folder's name, and afterwards the folder
    // must be the only entry, so a failed write leaves no file behind.
    QVERIFY(QDir(m_dir->path()).mkpath(u"Папка.xls"_s));
    const QString file = path(name);
    try {
        GridExcelExport::write(file, GridExport{{u"Зачем"_s}, {}});
        QFAIL("no error for a file that cannot be written");
    } catch (const db::DbError &error) {
        // The message quotes the full path first, then the reason.
        QCOMPARE(error.message(), u"Не удалось записать файл \"%1\": %2"_s.arg(file, reason));
    }
    QCOMPARE(entries(m_dir->path()), QStringList{u"Папка.xls"_s});
}

// The disk fills while the records are gathered, or while the file itself is written: either
// way the file system's reason, the earlier file as it was, and no temporary file left.
void GridExcelExportTest::failureMidwayLeavesNothing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("textLength");
    // Either 30000 small records, or 100 records whose texts are 4000 characters long. The test
    // expects each to pass the 256 KiB limit set below.
    QTest::newRow("the cells outgrow the disk") << 30000 << 0;
    QTest::newRow("the texts outgrow the disk") << 100 << 4000;
}

void GridExcelExportTest::failureMidwayLeavesNothing()
{
    QFETCH(int, rows);
    QFETCH(int, textLength);
    GridExport view{{u"Зачем"_s, u"Сколько"_s, u"Долг"_s}, {}};
    for (int i = 0; i < rows; ++i) {
        // Pads the row number with ж to the full length; for example, row 7 becomes "7" followed
        // by 3999 ж. The first row set leaves the text empty.
        const QString reason = textLength ? QString::number(i).leftJustified(textLength, u'ж') : QString();
        view.rows << record({text(reason), money(QString::number(i)), yesNo(i % 2)});
    }
    const QString file = path(u"Report.xls"_s);
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    // An earlier file that must survive the failed export byte for byte.
    earlier.write("earlier");
    earlier.close();

    QString message;
    {
        // Held in its own scope so the limit and the signal handler are restored before the checks
        // and the next test.
        const FileSizeLimit limit(256 * 1024);
        try {
            GridExcelExport::write(file, view);
        } catch (const db::DbError &error) {
            message = error.message();
        }
    }
    // EFBIG from the limit is reported with the same reason as a full disk.
    QCOMPARE(message, u"Не удалось записать файл \"%1\": на диске не хватает места"_s.arg(file));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // Only the earlier file remains, with no temporary file beside it.
    QCOMPARE(entries(m_dir->path()), QStringList{u"Report.xls"_s});
}

void GridExcelExportTest::reasonsInTheUsersWords_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // No permission and a read-only file system share one reason, as do a full disk and an
    // exceeded quota; ETXTBSY has its own.
    QTest::newRow("no permission") << EACCES << u"нет прав на запись в эту папку или в этот файл"_s;
    QTest::newRow("read-only file system") << EROFS << u"нет прав на запись в эту папку или в этот файл"_s;
    QTest::newRow("disk full") << ENOSPC << u"на диске не хватает места"_s;
    QTest::newRow("quota exceeded") << EDQUOT << u"на диске не хватает места"_s;
    QTest::newRow("file busy") << ETXTBSY << u"файл занят другой программой"_s;
    // A code with no known meaning gives an empty reason.
    QTest::newRow("no meaning known") << 0 << QString();
}

void GridExcelExportTest::reasonsInTheUsersWords()
{
    QFETCH(int, code);
    QFETCH(QString, reason);
    QCOMPARE(XlsWriter::reasonText(code), reason);
}

// More rows than a sheet holds, a string table far beyond one record (with a string split
// across records) and a stream too long for the FAT sectors that the header lists.
void GridExcelExportTest::largeViewGoesOnInFurtherSheets()
{
    // 70000 records do not fit in one sheet. The first sheet takes the header and 65535 records;
    // the second takes a repeated header and the other 4465.
    const int records = 70000;
    const QString longText = QString(5000, u'ж');
    GridExport view;
    view.captions = {u"№"_s, u"Зачем"_s, u"Когда"_s, u"Сколько"_s, u"Клиент"_s, u"Партнер"_s, u"Счёт"_s, u"Долг"_s};
    view.rows.reserve(records);
    for (int i = 0; i < records; ++i) {
        // Record 3 holds the 5000-character text and lands in row 4 of the first sheet, after the
        // header.
        view.rows.append(record({text(QString::number(i)), text(i == 3 ? longText : u"запись %1"_s.arg(i)),
                                 date(QDate(2020, 1, 1).addDays(i % 1000)), money(QString::number(i) + u".25"_s),
                                 text(u"Клиент %1"_s.arg(i % 50)), text(u"Партнер %1"_s.arg(i % 70)),
                                 text(u"С-%1"_s.arg(i)), yesNo(i % 2)}));
    }
    const QString file = path(u"Large.xls"_s);
    GridExcelExport::write(file, view);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray header = written.read(512);
    // Reads the little-endian 32-bit field at offset 0x48 of the 512-byte file header and requires
    // it to be nonzero. The failure message says the stream was still small enough to need no
    // DIFAT sectors.
    QVERIFY2(qFromLittleEndian<quint32>(header.constData() + 0x48) > 0, "the FAT needs no DIFAT sectors yet");

    const QJsonArray sheets = readBack(file);
    QCOMPARE(sheets.size(), 2);
    const QJsonObject first = sheets[0].toObject();
    const QJsonObject second = sheets[1].toObject();
    // 65536 rows are the header plus 65535 records. Both sheets' rows, less one header each, must
    // add up to all the records.
    QCOMPARE(first[u"nrows"].toInt(), 65536);
    QCOMPARE(first[u"nrows"].toInt() - 1 + second[u"nrows"].toInt() - 1, records);

    // For a sheet this long the script returns only rows 0 to 4 and the last five, so every row
    // checked here lies in those ranges; row 65535 holds record 65534.
    const QJsonObject firstRows = first[u"rows"].toObject();
    QCOMPARE(firstRows[u"4"].toArray()[1], QJsonValue(cell(u"text"_s, longText)));
    QCOMPARE(firstRows[u"65535"].toArray()[0], QJsonValue(cell(u"text"_s, u"65534"_s)));

    const QJsonObject secondRows = second[u"rows"].toObject();
    // The second sheet starts with the captions again, then record 65535.
    QCOMPARE(secondRows[u"0"].toArray()[3], QJsonValue(cell(u"text"_s, u"Сколько"_s)));
    QCOMPARE(secondRows[u"1"].toArray()[0], QJsonValue(cell(u"text"_s, u"65535"_s)));
    const QJsonArray last = secondRows[QString::number(second[u"nrows"].toInt() - 1)].toArray();
    QCOMPARE(last[0], QJsonValue(cell(u"text"_s, QString::number(records - 1))));
    QCOMPARE(last[1], QJsonValue(cell(u"text"_s, u"запись %1"_s.arg(records - 1))));
    // The last record is 69999. Its date is 2020-01-01 plus 999 days, its amount is 69999.25, and
    // its last column is true because 69999 is odd.
    QCOMPARE(last[2], QJsonValue(cell(u"date"_s, QDate(2020, 1, 1).addDays((records - 1) % 1000).toString(Qt::ISODate))));
    QCOMPARE(last[3].toArray()[1].toDouble(), 69999.25);
    QCOMPARE(last[6], QJsonValue(cell(u"text"_s, u"С-%1"_s.arg(records - 1))));
    QCOMPARE(last[7], QJsonValue(cell(u"bool"_s, true)));
}

QTEST_GUILESS_MAIN(GridExcelExportTest)
#include "GridExcelExportTest.moc"
