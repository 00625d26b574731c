/*
 * Helpers for the upgrader's tests, which press the window's button under observation and then
 * look at what the press left on disk. press() hashes base.money, then sets up a BoxRecorder and a
 * ModalAnswerer before clicking. The BoxRecorder notes each message box together with the folder's
 * entries at that moment, and the ModalAnswerer closes the boxes. snapshot(), schemaOf(),
 * integrityOf() and recordsDigest() inspect the result, and the text constants are compared with
 * the recorded box texts.
 */
#include "UpgraderSupport.h"

#include "ModalAnswerer.h"
#include "TestDatabase.h"

#include "DbError.h"
#include "TForm2.h"
#include "Table.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace UpgraderSupport {

QStringList entriesOf(const QString &folder)
{
    // Hidden is included so that names starting with a dot, such as the temporary ".base.money2-"
    // copies, are listed too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

BoxRecorder::BoxRecorder(const QString &folder)
    : m_folder(folder)
{
    // Installed on the application, so it sees the Show event of every message box wherever it is
    // created.
    qApp->installEventFilter(this);
}

BoxRecorder::~BoxRecorder()
{
    qApp->removeEventFilter(this);
}

bool BoxRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // Recorded on Show, while the box is up, so folderEntries holds what the folder had at that
    // moment. The text comes from the box's originalText property. Returning false lets the box
    // show as usual.
    if (event->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            boxes << ShownBox{box->windowTitle(), box->property("originalText").toString(), box->icon(),
                              m_folder.isEmpty() ? QStringList() : entriesOf(m_folder)};
    return false;
}

QList<ShownBox> press(TForm2 *form, bool *formerChanged)
{
    // The hash is taken before the recorder and answerer exist. fileHash gives an empty array for
    // a missing file, so a file that appears or disappears also counts as changed.
    const QString former = QDir(form->folder()).filePath(u"base.money"_s);
    const QByteArray before = fileHash(former);
    BoxRecorder recorder(form->folder());
    ModalAnswerer answerer;
    form->findChild<QPushButton *>(u"Button1"_s)->click();
    // The flag is only ever set to true here, never cleared, so the caller must start it at false.
    if (fileHash(former) != before)
        *formerChanged = true;
    return recorder.boxes;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened hashes to an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    // Subfolders are walked too. Keys are paths relative to folder, and folders map to the marker
    // "folder", so one QMap comparison of two snapshots checks both names and bytes.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? "folder"_ba : fileHash(path));
    }
    return entries;
}

Schema schemaOf(const QString &path)
{
    Schema schema;
    auto connection = TestDatabase::connect(path);
    // A table whose open throws DbError is skipped, so a file lacking one of these tables yields
    // fewer keys rather than failing.
    for (const QString &name : {u"MoneyTable"_s, u"Clients"_s, u"Partners"_s, u"Settings"_s}) {
        db::Table table(connection.get(), name);
        try {
            table.open();
        } catch (const db::DbError &) {
            continue;
        }
        QStringList columns;
        for (const db::FieldDef &field : table.fieldDefs())
            columns << field.name;
        schema.insert(name, columns);
    }
    return schema;
}

namespace {

const QStringList FormerMoneyColumns = {u"ID"_s, u"WhoID"_s, u"Data"_s, u"qMoney"_s, u"CategoryID"_s, u"Reason"_s};

} // namespace

Schema currentSchema()
{
    // MoneyTable's columns are the former ones followed by the added ones. Comparing QStringLists
    // is order-sensitive, so this order must match what fieldDefs gives for schemaOf to compare
    // equal.
    return {{u"MoneyTable"_s, FormerMoneyColumns + QStringList{u"BillNo"_s, u"ClientID"_s, u"isDebt"_s, u"PartnerID"_s}},
            {u"Clients"_s, {u"ClientID"_s, u"Name"_s}},
            {u"Partners"_s, {u"Name"_s, u"PartnerID"_s}},
            {u"Settings"_s, {u"afield"_s, u"avalue"_s, u"id"_s}}};
}

const QString MissingText = u"Файл base.money не найден."_s;
const QString SuccessText = u"Обновление успешно завершено."_s;
// The line break inside the box text is a carriage return, as in successKeeping.
const QString InUseText = u"Файл base.money2 сейчас открыт другой программой (возможно, Purso 2.0).\r"
                          "Закройте её и повторите обновление."_s;

QString integrityOf(const QString &path)
{
    return TestDatabase::scalar(TestDatabase::connect(path).get(), u"PRAGMA integrity_check"_s);
}

QByteArray recordsDigest(const QString &path)
{
    auto connection = TestDatabase::connect(path);
    // The digest covers the columns the file actually has, so files of either shape can be
    // digested.
    return connection->rowsDigest(u"MoneyTable"_s, connection->columnNames(u"MoneyTable"_s));
}

QString successKeeping(const QString &backupName)
{
    return SuccessText + u"\rПрежний файл base.money2 сохранён под именем "_s + backupName + u'.';
}

void makeEarlierCopy(const QString &path)
{
    // A current file plus one marked record, so its records digest differs from that of a freshly
    // made file.
    TestDatabase::make(path, TestDatabase::Shape::Current);
    TestDatabase::connect(path)->execute(
        u"INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES ('новее', 1, ?, 1, 1, 0)"_s,
        {QDate(2026, 11, 30)});
}

} // namespace UpgraderSupport
