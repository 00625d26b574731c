/*
 * Rewrites Jet table definitions and UPDATE texts into SQLite, and reads the SQLite types it
 * writes back as field types. translate() trims the text, drops trailing semicolons and tries
 * three patterns in turn. A CREATE TABLE body is split by splitTopLevel, and each column is
 * rewritten by columnDefinition. An ALTER TABLE ADD uses columnDefinition alone, and an UPDATE
 * goes to stripUpdateQualifiers. A text width is kept as a CHECK constraint whose name
 * lengthConstraintName builds and lengthConstraintInfo parses back.
 */
#include "JetSql.h"

#include "DbError.h"
#include "Statement.h"

#include <QRegularExpression>
#include <QStringList>

namespace db::JetSql {

namespace {

// The marker that lengthConstraintName writes and lengthConstraintInfo requires; a constraint name
// with any other start is not read as a length limit.
const QString LengthPrefix = QStringLiteral("len:");

// Splits the inside of a CREATE TABLE's parentheses at the commas that are not nested.
QStringList splitTopLevel(const QString &body)
{
    QStringList parts;
    // Depth counts every parenthesis, so the comma in "CONSTRAINT u UNIQUE (a, b)" or "Text(10), b
    // Long" is split only at depth 0: the latter gives "a Text(10)" and "b Long" (with a leading
    // "a Text(10)").
    int depth = 0;
    QString current;
    for (QChar c : body) {
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c == u',' && depth == 0) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // Only a blank last part is dropped; an empty middle part such as the one in "a Long,,b Long"
    // is kept, and translateCreateTable then throws on it.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

// The SQLite column definition for "<name> <Jet type> [NOT NULL]".
QString columnDefinition(const QString &name, QString jetType, bool *isAutoIncrement = nullptr)
{
    static const QRegularExpression notNullRe(QStringLiteral("\\s+NOT\\s+NULL\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // NOT NULL is found and cut off first, so that "Text(20) NOT NULL" still matches textRe and
    // the flag is appended at the end.
    const bool notNull = notNullRe.match(jetType).hasMatch();
    jetType.remove(notNullRe);
    jetType = jetType.trimmed();

    static const QRegularExpression textRe(QStringLiteral("^(?:Text|VarChar|Char)\\s*(?:\\(\\s*(\\d+)\\s*\\))?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString type = jetType.toLower();
    QString result = quotedIdentifier(name) + u' ';
    if (isAutoIncrement)
        *isAutoIncrement = false;
    // Returns early, so a NOT NULL written after Counter is dropped; the key column needs none.
    if (type == u"autoincrement" || type == u"counter") {
        if (isAutoIncrement)
            *isAutoIncrement = true;
        return result + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    if (auto m = textRe.match(jetType); m.hasMatch()) {
        // Without a width a text column gets 255. For column Name declared Text(40) this gives
        // TEXT(40) with a CHECK limiting length(Name) to 40, under the constraint named
        // len:Name:40.
        const int width = m.captured(1).isEmpty() ? 255 : m.captured(1).toInt();
        result += QStringLiteral("TEXT(%1) CONSTRAINT %2 CHECK (length(%3) <= %1)")
                      .arg(width).arg(quotedIdentifier(lengthConstraintName(name, width)), quotedIdentifier(name));
    } else if (type == u"memo" || type == u"longtext") {
        result += QStringLiteral("TEXT");
    } else if (type == u"long" || type == u"integer" || type == u"int" || type == u"short"
               || type == u"smallint" || type == u"byte") {
        result += QStringLiteral("INTEGER");
    } else if (type == u"currency" || type == u"money") {
        result += QStringLiteral("CURRENCY");
    } else if (type == u"datetime" || type == u"date") {
        result += QStringLiteral("DATE");
    } else if (type == u"bit" || type == u"yesno" || type == u"logical") {
        // A yes/no column always holds a value: rows that exist when it is added read false.
        return result + QStringLiteral("BIT NOT NULL DEFAULT 0");
    } else {
        // An unknown type stops the whole statement instead of passing it through untranslated.
        throw DbError(QStringLiteral("Неизвестный тип поля «%1»: %2").arg(name, jetType));
    }
    return notNull ? result + QStringLiteral(" NOT NULL") : result;
}

QString translateCreateTable(const QString &table, const QString &body)
{
    QStringList columns;
    QStringList constraints;
    QString autoIncrementColumn;
    static const QRegularExpression constraintRe(
        QStringLiteral("^CONSTRAINT\\s+(\\w+)\\s+(UNIQUE|PRIMARY\\s+KEY)\\s*\\(([^)]*)\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The first word is the column's name, and everything after it is the Jet type, NOT NULL
    // included.
    static const QRegularExpression columnRe(QStringLiteral("^(\\w+)\\s+(.+)$"));
    for (const QString &item : splitTopLevel(body)) {
        // Constraints are set aside so that they follow all columns in the result, and so that the
        // key column is known before they are rewritten.
        if (auto m = constraintRe.match(item); m.hasMatch()) {
            constraints << item;
            continue;
        }
        auto m = columnRe.match(item);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("Ошибка синтаксиса в определении поля: %1").arg(item));
        bool autoIncrement = false;
        columns << columnDefinition(m.captured(1), m.captured(2), &autoIncrement);
        if (autoIncrement)
            autoIncrementColumn = m.captured(1);
    }
    QStringList kept;
    for (const QString &c : std::as_const(constraints)) {
        auto m = constraintRe.match(c);
        // A PRIMARY KEY constraint on exactly the counter column is dropped, because that column
        // is already INTEGER PRIMARY KEY and SQLite refuses a second primary key. "(ID, Code)"
        // does not match and is kept.
        const bool primary = m.captured(2).startsWith(u'P', Qt::CaseInsensitive);
        // The engine-assigned key is already the primary key of its column.
        if (primary && m.captured(3).trimmed().compare(autoIncrementColumn, Qt::CaseInsensitive) == 0)
            continue;
        kept << QStringLiteral("CONSTRAINT %1 %2 (%3)").arg(quotedIdentifier(m.captured(1)),
                                                           primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"),
                                                           m.captured(3).trimmed());
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedIdentifier(table), (columns + kept).join(QStringLiteral(", ")));
}

QString stripUpdateQualifiers(const QString &statement, const QString &table)
{
    QString result = statement;
    // The table name is escaped and must start at a word boundary. So "UPDATE Clients SET
    // Clients.Name = 1 WHERE Clients.ID = 2" becomes "... SET Name = 1 WHERE ID = 2".
    const QRegularExpression qualifier(QStringLiteral("\\b%1\\.(\\w+)").arg(QRegularExpression::escape(table)),
                                       QRegularExpression::CaseInsensitiveOption);
    // The table name itself, right after UPDATE, is not followed by a dot and stays.
    result.replace(qualifier, QStringLiteral("\\1"));
    return result;
}

} // namespace

QString translate(const QString &statement)
{
    QString text = statement.trimmed();
    while (text.endsWith(u';'))
        text.chop(1);

    // The dot option lets the body span lines, and the greedy body runs to the last closing
    // parenthesis.
    static const QRegularExpression createRe(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression alterRe(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?:COLUMN\\s+)?(\\w+)\\s+(.+)$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression updateRe(QStringLiteral("^UPDATE\\s+(\\w+)\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (auto m = createRe.match(text); m.hasMatch())
        return translateCreateTable(m.captured(1), m.captured(2));
    if (auto m = alterRe.match(text); m.hasMatch()) {
        bool autoIncrement = false;
        const QString column = columnDefinition(m.captured(2), m.captured(3).trimmed(), &autoIncrement);
        // SQLite cannot add a primary-key column by ALTER TABLE, so a counter is refused here.
        if (autoIncrement)
            throw DbError(QStringLiteral("Нельзя добавить поле-счётчик к таблице с данными."));
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedIdentifier(m.captured(1)), column);
    }
    if (auto m = updateRe.match(text); m.hasMatch())
        return stripUpdateQualifiers(statement, m.captured(1));
    return statement;
}

// The checks run in order: CURRENCY and DATE are tested before the INT test, and "INTEGER PRIMARY
// KEY AUTOINCREMENT" reads as Integer. A width such as TEXT(40) gives maxLength 40; plain TEXT
// gives 0.
FieldType fieldTypeOf(const QString &declaredType, int *maxLength)
{
    if (maxLength)
        *maxLength = 0;
    const QString type = declaredType.trimmed().toUpper();
    if (type.startsWith(u"CURRENCY"))
        return FieldType::Currency;
    if (type.startsWith(u"DATE"))
        return FieldType::Date;
    if (type.startsWith(u"BIT") || type.startsWith(u"BOOL"))
        return FieldType::Boolean;
    if (type.contains(u"INT"))
        return FieldType::Integer;
    static const QRegularExpression widthRe(QStringLiteral("\\((\\d+)\\)"));
    if (auto m = widthRe.match(type); m.hasMatch() && maxLength)
        *maxLength = m.captured(1).toInt();
    return FieldType::Text;
}

QString lengthConstraintName(const QString &column, int maxLength)
{
    // For example, "Name" and 40 give "len:Name:40".
    return LengthPrefix + column + u':' + QString::number(maxLength);
}

bool lengthConstraintInfo(const QString &constraintName, QString *column, int *maxLength)
{
    if (!constraintName.startsWith(LengthPrefix))
        return false;
    // A column name containing ':' gives more than two parts and is not recognised. Both output
    // pointers are written without a null check.
    const QStringList parts = constraintName.mid(LengthPrefix.size()).split(u':');
    if (parts.size() != 2)
        return false;
    *column = parts.at(0);
    *maxLength = parts.at(1).toInt();
    return true;
}

} // namespace db::JetSql
