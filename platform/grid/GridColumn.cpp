/*
 * Reads and writes the one-line text form of a grid column, "name: key=value; key=value", into and
 * out of GridColumn fields. fromText splits off the name at the first colon. It then splits each
 * ';'-separated setting at its first '=' and hands the value to a small reader, which throws
 * std::invalid_argument through fail on anything it does not know. toText writes the name and the
 * common keys back, adding the editor keys only where they differ from the text default. The list
 * functions apply the two in turn.
 */
#include "GridColumn.h"

#include <stdexcept>

namespace {

// Every message quotes the whole entry, so the form line at fault can be found from the error
// alone.
[[noreturn]] void fail(const QString &text, const QString &reason)
{
    throw std::invalid_argument(QStringLiteral("Столбец таблицы «%1»: %2").arg(text, reason).toStdString());
}

// Only the exact lowercase words are accepted; "True", "1" or "yes" is an error.
bool readBool(const QString &text, const QString &value)
{
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    fail(text, QStringLiteral("ожидается true или false, а не «%1»").arg(value));
}

// Zero is accepted; text that is not a plain integer, such as "80px", fails, and so does a
// negative number.
int readWidth(const QString &text, const QString &value)
{
    bool ok = false;
    const int width = value.toInt(&ok);
    if (!ok || width < 0)
        fail(text, QStringLiteral("недопустимая ширина «%1»").arg(value));
    return width;
}

Qt::Alignment readAlignment(const QString &text, const QString &value)
{
    if (value == u"left")
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (value == u"center")
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (value == u"right")
        return Qt::AlignRight | Qt::AlignVCenter;
    fail(text, QStringLiteral("выравнивание бывает left, center или right, а не «%1»").arg(value));
}

// Turns an alignment back into its key word, looking only at the horizontal flags and checking
// centre before right. Any alignment that has neither flag is written as left.
QString alignmentText(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

GridColumn::Editor readEditor(const QString &text, const QString &value)
{
    if (value == u"text")
        return GridColumn::Editor::Text;
    if (value == u"lookup")
        return GridColumn::Editor::Lookup;
    if (value == u"date")
        return GridColumn::Editor::Date;
    if (value == u"currency")
        return GridColumn::Editor::Currency;
    fail(text, QStringLiteral("редактор бывает text, lookup, date или currency, а не «%1»").arg(value));
}

QString editorText(GridColumn::Editor editor)
{
    switch (editor) {
    case GridColumn::Editor::Lookup: return QStringLiteral("lookup");
    case GridColumn::Editor::Date: return QStringLiteral("date");
    case GridColumn::Editor::Currency: return QStringLiteral("currency");
    default: return QStringLiteral("text");
    }
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

GridColumn GridColumn::fromText(const QString &text)
{
    GridColumn column;
    // A missing colon gives -1 and a colon in the first position gives 0, so both fail: the name
    // must have at least one character before the colon.
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        fail(text, QStringLiteral("нет имени столбца перед «:»"));
    column.name = text.left(colon).trimmed();
    // Empty pieces are skipped, so a trailing ';' is harmless, but a piece made only of spaces is
    // not empty and fails for lacking '='. For "Sum: field=Amount; width=80;" this gives "
    // field=Amount" and " width=80", so the column gets field Amount, width 80, and defaults for
    // everything else.
    const QStringList settings = text.mid(colon + 1).split(u';', Qt::SkipEmptyParts);
    for (const QString &setting : settings) {
        // Only the first '=' splits a setting, so "caption=a=b" gives the caption "a=b". A key
        // given twice keeps the value it was given last.
        const qsizetype equals = setting.indexOf(u'=');
        if (equals < 0)
            fail(text, QStringLiteral("нет «=» в «%1»").arg(setting.trimmed()));
        const QString key = setting.left(equals).trimmed();
        const QString value = setting.mid(equals + 1).trimmed();
        if (key == u"field")
            column.fieldName = value;
        else if (key == u"caption")
            column.caption = value;
        else if (key == u"width")
            column.width = readWidth(text, value);
        else if (key == u"minWidth")
            column.minWidth = readWidth(text, value);
        else if (key == u"align")
            column.headerAlignment = readAlignment(text, value);
        else if (key == u"visible")
            column.visible = readBool(text, value);
        else if (key == u"sizable")
            column.sizable = readBool(text, value);
        else if (key == u"movable")
            column.movable = readBool(text, value);
        else if (key == u"editor")
            column.editor = readEditor(text, value);
        else if (key == u"lookupKey")
            column.lookupKey = value;
        else if (key == u"lookupField")
            column.lookupField = value;
        else
            fail(text, QStringLiteral("неизвестный параметр «%1»").arg(key));
    }
    // These checks run after the loop because field and the lookup keys may appear in any order in
    // the entry.
    if (column.fieldName.isEmpty())
        fail(text, QStringLiteral("не указано поле (field=...)"));
    if (column.editor == Editor::Lookup && (column.lookupKey.isEmpty() || column.lookupField.isEmpty()))
        fail(text, QStringLiteral("столбцу-списку нужны lookupKey и lookupField"));
    return column;
}

QString GridColumn::toText() const
{
    // The nine common keys are always written, defaults included. editor is added only for a
    // non-text editor and the lookup keys only for a lookup one, so that reading the text back
    // fills the keys left out with the same defaults.
    return QStringLiteral("%1: field=%2; caption=%3; width=%4; minWidth=%5; align=%6; visible=%7; sizable=%8; movable=%9")
        .arg(name, fieldName, caption, QString::number(width), QString::number(minWidth),
             alignmentText(headerAlignment), boolText(visible), boolText(sizable), boolText(movable))
        + (editor == Editor::Text ? QString() : QStringLiteral("; editor=") + editorText(editor))
        + (editor == Editor::Lookup ? QStringLiteral("; lookupKey=%1; lookupField=%2").arg(lookupKey, lookupField) : QString());
}

QList<GridColumn> GridColumn::fromTexts(const QStringList &texts)
{
    QList<GridColumn> columns;
    // The first malformed entry throws out of the loop, so no partial list is ever returned.
    for (const QString &text : texts)
        columns << fromText(text);
    return columns;
}

QStringList GridColumn::toTexts(const QList<GridColumn> &columns)
{
    QStringList texts;
    for (const GridColumn &column : columns)
        texts << column.toText();
    return texts;
}
