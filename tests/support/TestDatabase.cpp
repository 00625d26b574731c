#include "TestDatabase.h"

#include "DatabaseFile.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "Query.h"
#include "UpgradeStatements.h"

#include <QFile>

namespace TestDatabase {

namespace {

void runScript(db::Connection &connection, const QString &name)
{
    QFile file(QStringLiteral(PURSO_SCHEMA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::DbError(QStringLiteral("cannot read %1").arg(file.fileName()));
    for (const QString &statement : db::DatabaseFile::splitScript(QString::fromUtf8(file.readAll())))
        connection.execute(statement);
}

} // namespace

void make(const QString &path, Shape shape, bool withShippedRows)
{
    db::DatabaseFile::create(path);
    auto connection = connect(path);
    runScript(*connection, QStringLiteral("former-schema.sql"));
    if (shape == Shape::Current)
        for (const char16_t *statement : UpgradeStatements::All)
            connection->execute(QString::fromUtf16(statement));
    if (withShippedRows)
        runScript(*connection, QStringLiteral("shipped-data.sql"));
}

std::unique_ptr<db::Connection> connect(const QString &path)
{
    auto connection = std::make_unique<db::Connection>();
    connection->setConnectionString(db::DatabaseSettings::connectionString(path));
    connection->open();
    return connection;
}

QString scalar(db::Connection *connection, const QString &sql, const QList<db::Value> &parameters)
{
    db::Query query;
    query.setConnection(connection);
    query.setSql(sql);
    query.setParameters(parameters);
    query.open();
    if (query.isEmpty())
        return QStringLiteral("<none>");
    return query.field(0).isNull() ? QStringLiteral("<null>") : query.field(0).asString();
}

QString shippedFile()
{
    return QStringLiteral(PURSO_BIN_DIR "/base.money2");
}

} // namespace TestDatabase
