#include "TForm2.h"
#include "ui_TForm2.h"

#include "DatabaseSettings.h"
#include "DbError.h"
#include "ErrorHandler.h"
#include "FileCopy.h"
#include "FileLock.h"
#include "MessageBox.h"
#include "RenovoIcon.h"
#include "UpgradeStatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>

#include <optional>

namespace {

constexpr char16_t FormerFileName[] = u"base.money";
constexpr char16_t CopyFileName[] = u"base.money2";
constexpr int IconSize = 32;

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
    // A connection still holding an earlier copy must let go before the copy is replaced.
    Connection.close();
    if (!replaceCopy(formerPath, copyPath))
        return;

    // The connection forgets the password once it has opened, so each upgrade sets the whole
    // string again, only with the copy's full path as its data source.
    Connection.setConnectionString(db::DatabaseSettings::connectionString(copyPath));
    // An engine error ends the upgrade half-way; the copy must still be free for the next press.
    const auto closeConnection = qScopeGuard([this] { Connection.close(); });
    Connection.open();
    const QString fault = formerFileFault();
    if (!fault.isEmpty()) {
        Connection.close();
        // Nobody should take a copy of a broken file for the result.
        QFile::remove(copyPath);
        showError(fault);
        return;
    }
    runStatements();
    Connection.close();

    MessageBox::show(this, QStringLiteral("Обновление успешно завершено."), QStringLiteral("Поздравляю!"),
                     MessageBox::IconInformation);
}

bool TForm2::replaceCopy(const QString &formerPath, const QString &copyPath)
{
    // A program working on an earlier copy keeps it: the engine's lock on the file is taken
    // first and held while the file is replaced. A symbolic link is replaced, not followed.
    const QFileInfo earlier(copyPath);
    std::optional<db::FileLock> lock;
    if (earlier.isFile() && !earlier.isSymLink()) {
        lock.emplace(copyPath);
        if (lock->isHeldElsewhere()) {
            showError(QStringLiteral("Файл base.money2 сейчас открыт другой программой (возможно, Purso 2.0).") + u'\r'
                      + QStringLiteral("Закройте её и повторите обновление."));
            return false;
        }
    }
    if (!FileCopy::copyReplacing(formerPath, copyPath)) {
        showError(QStringLiteral("Не удалось создать файл base.money2.") + u'\r'
                  + QStringLiteral("Возможно, диск защищён от записи."));
        return false;
    }
    // A journal left by a program that stopped while writing the earlier copy belongs to that
    // copy; the engine would play it back into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(copyPath + QLatin1StringView(suffix));
    return true;
}

// Empty when the copy just made is a sound database with the former version's tables;
// otherwise what is wrong, in words for the user.
QString TForm2::formerFileFault()
{
    // What the engine lists (pages and cells) says nothing to the user.
    const QString damaged = QStringLiteral("Файл base.money повреждён, обновить его нельзя.");
    try {
        if (!Connection.integrityCheck().isEmpty())
            return damaged;
    } catch (const db::DbError &) {
        // The engine stopped at a page that it cannot read at all.
        return damaged;
    }
    for (const QString &table : {QStringLiteral("MoneyTable"), QStringLiteral("Persons"), QStringLiteral("Categories")})
        if (Connection.columnNames(table).isEmpty())
            return QStringLiteral("Файл base.money не является базой данных Purso 1.3.2: в нём нет таблицы %1.").arg(table);
    return {};
}

void TForm2::runStatements()
{
    // Each statement takes effect by itself: a rejected one keeps what the earlier ones added.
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
