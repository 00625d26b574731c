#include "TForm2.h"
#include "ui_TForm2.h"

#include "DatabaseSettings.h"
#include "DbError.h"
#include "EarlierFile.h"
#include "ErrorHandler.h"
#include "FileReplacement.h"
#include "MessageBox.h"
#include "RenovoIcon.h"
#include "TemporaryCopy.h"
#include "PageWalk.h"
#include "UpgradeStatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>

#include <cerrno>
#include <sys/stat.h>

namespace {

/// Whether the name `path` itself (a link is not followed) is another name of the file `other`.
bool isSameFile(const QString &path, const QString &other)
{
    struct stat named;
    struct stat file;
    return ::lstat(QFile::encodeName(path).constData(), &named) == 0 && ::stat(QFile::encodeName(other).constData(), &file) == 0
           && named.st_dev == file.st_dev && named.st_ino == file.st_ino;
}

constexpr char16_t FormerFileName[] = u"base.money";
constexpr char16_t CopyFileName[] = u"base.money2";
constexpr int IconSize = 32;

const QStringList FormerTables = {QStringLiteral("MoneyTable"), QStringLiteral("Persons"), QStringLiteral("Categories")};
const QStringList UpgradedTables = FormerTables + QStringList{QStringLiteral("Clients"), QStringLiteral("Partners"), QStringLiteral("Settings")};
const QStringList AddedMoneyColumns = {QStringLiteral("BillNo"), QStringLiteral("ClientID"), QStringLiteral("isDebt"), QStringLiteral("PartnerID")};

} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm2>())
    , m_folder(QCoreApplication::applicationDirPath())
{
    ui->setupUi(this);
    // A fixed dialog frame: a caption with a close button and nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    fitInstructionText();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    Connection.setConnectionString(db::DatabaseSettings::connectionString());
    Query.setConnection(&Connection);

    connect(ui->Button1, &QPushButton::clicked, this, ErrorHandler::guard(this, &TForm2::Button1Click));
    FormCreate();
}

TForm2::~TForm2() = default;

// The form was laid out for Tahoma. Where a wider font stands in for it, the window grows so
// that the end of the instruction does not vanish behind the button.
void TForm2::fitInstructionText()
{
    QLabel *label = ui->Label1;
    const int available = ui->Button1->y() - label->y();
    const int needed = label->heightForWidth(label->width());
    if (needed <= available)
        return;
    const int growth = needed - available;
    label->resize(label->width(), needed);
    ui->Button1->move(ui->Button1->x(), ui->Button1->y() + growth);
    setFixedSize(width(), height() + growth);
}

void TForm2::FormCreate()
{
    ui->Image1->setPixmap(RenovoIcon::icon().pixmap(IconSize, IconSize));
}

void TForm2::Button1Click()
{
    const QDir folder(m_folder);
    const QString formerPath = folder.absoluteFilePath(QString::fromUtf16(FormerFileName));
    if (!QFileInfo(formerPath).isFile()) {
        showError(QStringLiteral("Файл base.money не найден."));
        return;
    }
    const QString copyPath = folder.absoluteFilePath(QString::fromUtf16(CopyFileName));
    // An engine error ends an upgrade half-way; nothing it had open may stay open.
    Connection.close();

    FormerRows former;
    if (const QString fault = formerFileFault(formerPath, &former); !fault.isEmpty()) {
        showError(fault);
        return;
    }

    QStringList kept;
    if (const QString failure = buildAndReplace(formerPath, former, copyPath, &kept); !failure.isEmpty()) {
        showError(failure);
        return;
    }
    const QStringList lines = QStringList{QStringLiteral("Обновление успешно завершено.")} + kept;
    MessageBox::show(this, lines.join(u'\r'), QStringLiteral("Поздравляю!"), MessageBox::IconInformation);
}

// Builds the upgraded file aside and gives it the name `copyPath`, while the earlier file of
// that name is held; empty when done, with a line for each file kept aside in `kept`, else what
// went wrong, in words for the user. By then the copy aside is gone again. A statement that the
// engine rejects throws its error, for the application's error handler.
QString TForm2::buildAndReplace(const QString &formerPath, const FormerRows &former, const QString &copyPath,
                                QStringList *kept)
{
    // The engine would play a journal of base.money2 back into base.money as well.
    if (isSameFile(copyPath, formerPath))
        return QStringLiteral("Файл base.money2 в папке программы — это тот же файл, что и base.money.") + u'\r'
               + QStringLiteral("Переименуйте или перенесите base.money2 и повторите обновление.");
    const EarlierFile earlier(copyPath);
    if (const QString refusal = earlierFileRefusal(earlier); !refusal.isEmpty())
        return refusal;
    TemporaryCopy::clearLeftovers(m_folder);
    TemporaryCopy copy(formerPath, m_folder);
    if (!copy.isMade())
        return copyFailure(copy.error());
    if (const QString fault = upgradeCopy(copy.path(), former); !fault.isEmpty())
        return fault;
    if (const int error = copy.sync())
        return copyFailure(error);

    const FileReplacement::Result replaced = FileReplacement::replace(copy, copyPath, earlier);
    if (replaced.outcome != FileReplacement::Outcome::Replaced)
        return copyFailure(replaced.error);
    if (!replaced.backupName.isEmpty())
        *kept << QStringLiteral("Прежний файл base.money2 сохранён под именем %1.").arg(QFileInfo(replaced.backupName).fileName());
    for (const FileReplacement::KeptJournal &journal : replaced.keptJournals)
        *kept << QStringLiteral("Найденный в папке программы журнал %1 сохранён под именем %2.")
                     .arg(QFileInfo(journal.from).fileName(), QFileInfo(journal.to).fileName());
    return {};
}

// Why the file under the new file's name cannot be kept whole and replaced; empty when it can,
// or when there is none.
QString TForm2::earlierFileRefusal(const EarlierFile &earlier)
{
    const QString moveIt = QStringLiteral("Переименуйте или перенесите его и повторите обновление.");
    switch (earlier.state()) {
    case EarlierFile::State::None:
    case EarlierFile::State::Held:
        return {};
    case EarlierFile::State::InUse:
        return QStringLiteral("Файл base.money2 сейчас открыт другой программой (возможно, Purso 2.0).") + u'\r'
               + QStringLiteral("Закройте её и повторите обновление.");
    case EarlierFile::State::NotDatabase:
        return QStringLiteral("Файл base.money2 в папке программы не является базой данных Purso 2.0 или защищён другим паролем.")
               + u'\r' + moveIt;
    case EarlierFile::State::Damaged:
        return QStringLiteral("Файл base.money2 в папке программы повреждён.") + u'\r' + moveIt;
    case EarlierFile::State::Unreadable:
        return QStringLiteral("Не удалось открыть файл base.money2 в папке программы: %1").arg(earlier.message()) + u'\r'
               + QStringLiteral("Файл base.money2 не изменён.");
    case EarlierFile::State::Folder:
        return QStringLiteral("Не удалось создать файл base.money2: в папке программы есть папка с этим именем.") + u'\r'
               + QStringLiteral("Переименуйте или перенесите её и повторите обновление.");
    case EarlierFile::State::Link:
        return QStringLiteral("Файл base.money2 в папке программы — ссылка на другой файл или папку.") + u'\r'
               + QStringLiteral("Положите на её место сам файл или уберите ссылку и повторите обновление.");
    case EarlierFile::State::NotFile:
        return QStringLiteral("Файл base.money2 в папке программы не является обычным файлом.") + u'\r'
               + QStringLiteral("Уберите его и повторите обновление.");
    }
    return {};
}

// The copy-failure message, with the cause where the error number tells it.
QString TForm2::copyFailure(int error)
{
    const bool diskFull = error == ENOSPC || error == EDQUOT;
    return QStringLiteral("Не удалось создать файл base.money2.") + u'\r'
           + (diskFull ? QStringLiteral("На диске не хватает места.") : QStringLiteral("Возможно, диск защищён от записи."));
}

// Empty when the former file is a sound database with the former version's tables, read
// without writing a byte to it; otherwise what is wrong, in words for the user. `rows` gets
// what the upgraded copy must still hold.
QString TForm2::formerFileFault(const QString &formerPath, FormerRows *rows)
{
    if (QFileInfo(formerPath).size() == 0)
        return QStringLiteral("Файл base.money пуст, обновить его нельзя.");
    // What the engine lists (pages and cells) says nothing to the user.
    const QString damaged = QStringLiteral("Файл base.money повреждён, обновить его нельзя.");
    const auto closeConnection = qScopeGuard([this] { Connection.close(); });
    Connection.setConnectionString(db::DatabaseSettings::connectionString(formerPath));
    Connection.setReadOnly(true);
    try {
        Connection.open();
    } catch (const db::DbError &error) {
        if (error.kind() == db::DbError::Kind::NotDatabase)
            return QStringLiteral("Файл base.money не является базой данных Purso 1.3.2 или защищён другим паролем.");
        if (error.kind() == db::DbError::Kind::Damaged)
            return damaged;
        return QStringLiteral("Не удалось прочитать файл base.money.") + u'\r' + error.message();
    }
    try {
        if (!Connection.integrityCheck().isEmpty())
            return damaged;
        for (const QString &table : FormerTables) {
            const QStringList columns = Connection.columnNames(table);
            if (columns.isEmpty())
                return QStringLiteral("Файл base.money не является базой данных Purso 1.3.2: в нём нет таблицы %1.").arg(table);
            rows->insert(table, {columns, Connection.rowsDigest(table, columns)});
        }
    } catch (const db::DbError &) {
        // The engine stopped at a page that it cannot read at all.
        return damaged;
    }
    return {};
}

// Runs the statements on the copy and checks what they made. A rejected statement throws the
// engine's error; any other fault is returned in words for the user.
QString TForm2::upgradeCopy(const QString &copyPath, const FormerRows &former)
{
    // The connection forgets the password once it has opened, so each upgrade sets the whole
    // string again, only with the copy's full path as its data source.
    Connection.setConnectionString(db::DatabaseSettings::connectionString(copyPath));
    Connection.setReadOnly(false);
    const auto closeConnection = qScopeGuard([this] { Connection.close(); });
    Connection.open();
    // The copy is thrown away on any failure, so it needs no journal on disk, and it goes to
    // the disk once, when it is complete.
    Connection.execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    Connection.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    runStatements();

    const QString failed = QStringLiteral("Обновлённая база не прошла проверку: %1.") + u'\r'
                           + QStringLiteral("Файл base.money2 не изменён.");
    for (const QString &table : UpgradedTables)
        if (Connection.columnNames(table).isEmpty())
            return failed.arg(QStringLiteral("в ней нет таблицы %1").arg(table));
    const QStringList moneyColumns = Connection.columnNames(QStringLiteral("MoneyTable"));
    for (const QString &column : AddedMoneyColumns)
        if (!moneyColumns.contains(column))
            return failed.arg(QStringLiteral("в таблице MoneyTable нет поля %1").arg(column));
    const QString balanceIndex = QString::fromUtf16(BalanceIndex::Name);
    if (!db::PageWalk::indexes(Connection, QStringLiteral("MoneyTable")).contains(balanceIndex))
        return failed.arg(QStringLiteral("в таблице MoneyTable нет индекса %1").arg(balanceIndex));
    for (auto it = former.cbegin(); it != former.cend(); ++it)
        if (Connection.rowsDigest(it.key(), it->columns) != it->digest)
            return failed.arg(QStringLiteral("записи таблицы %1 не совпадают с файлом base.money").arg(it.key()));
    return {};
}

void TForm2::runStatements()
{
    for (const char16_t *statement : UpgradeStatements::All) {
        Query.setSql(QString::fromUtf16(statement));
        Query.execSql();
    }
}

void TForm2::showError(const QString &text)
{
    MessageBox::show(this, text, QStringLiteral("Ошибка"), MessageBox::IconError);
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button, as in any dialog of the desktop; the window has no
    // default button of its own.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && ui->Button1->hasFocus()) {
        ui->Button1->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
