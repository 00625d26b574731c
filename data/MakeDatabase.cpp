// Builds a database file from scripts: purso-makedb <output> [--upgrade] <script.sql>...
// Scripts run in the order given; --upgrade runs the upgrade statements at that point.
#include "Connection.h"
#include "DatabaseFile.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "UpgradeStatements.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

// Reads the whole file as UTF-8, lets DatabaseFile::splitScript cut it into statements and runs
// them in order on the one connection; an unreadable file throws DbError, which main catches.
void runScript(db::Connection &connection, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::DbError(QStringLiteral("cannot read %1").arg(path));
    for (const QString &statement : db::DatabaseFile::splitScript(QString::fromUtf8(file.readAll())))
        connection.execute(statement);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program path, leaving the output followed by flags and scripts.
    QStringList args = app.arguments().mid(1);
    // An output and at least one more argument are needed; "purso-makedb out.db" alone prints the
    // usage and exits with 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: purso-makedb <output> [--upgrade] <script.sql>...\n");
        return 2;
    }
    // takeFirst removes the output, so the loop below sees only flags and scripts, in the order
    // given.
    const QString output = args.takeFirst();
    try {
        // Any earlier file goes first so that create starts empty; a missing file is ignored.
        QFile::remove(output);
        db::DatabaseFile::create(output);
        db::Connection connection;
        connection.setConnectionString(db::DatabaseSettings::connectionString(output));
        connection.open();
        for (const QString &arg : std::as_const(args)) {
            if (arg == u"--upgrade") {
                for (const char16_t *statement : UpgradeStatements::All)
                    connection.execute(QString::fromUtf16(statement));
            } else {
                runScript(connection, arg);
            }
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "purso-makedb: %s\n", qPrintable(e.message()));
        // The partly built file is deleted; exit code 1 tells a build failure apart from the usage
        // error's 2.
        QFile::remove(output);
        return 1;
    }
    return 0;
}
