#pragma once

#include <QString>
#include <QStringList>

/// One column of a DataGrid: the field it shows and how its header and width behave.
///
/// A form lists its columns as text, one entry per column, in the grid's `columnTexts` property:
///
///     cxGrid1DBTableView1DBColumnPerson: field=Person; caption=Пользователь; width=166; align=center; movable=false
///
/// Keys: field, caption, width (designed width in pixels, 64 unless given), minWidth,
/// align (left, center or right: the header text), visible, sizable, movable (true or false,
/// all true unless given), editor (text, lookup, date or currency; text unless given: the
/// field's own kind), and for a lookup column lookupKey and lookupField: the cell shows
/// lookupField of the row of the column's lookup source (DataGrid::setLookupSource) whose
/// lookupKey equals the cell's value. A caption may not hold ";". An unknown key or a malformed value is
/// an error, so that a typing slip in a form shows at once.
class GridColumn
{
public:
    static constexpr int DefaultWidth = 64;

    enum class Editor { Text, Lookup, Date, Currency };

    QString name;
    QString fieldName;
    QString caption;
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = DefaultWidth;
    int minWidth = 0;
    bool visible = true;
    bool sizable = true;
    bool movable = true;
    Editor editor = Editor::Text;
    QString lookupKey;
    QString lookupField;

    /// Reads one entry; throws std::invalid_argument with the reason.
    static GridColumn fromText(const QString &text);
    QString toText() const;

    static QList<GridColumn> fromTexts(const QStringList &texts);
    static QStringList toTexts(const QList<GridColumn> &columns);

    bool operator==(const GridColumn &other) const = default;
};
