/*
 * Exposes a DataSet's records to Qt views as a flat table: counts, cells, headers and flags are
 * read from the data set on each call, and edits from a view go back through setRecNo, edit and
 * setValue. setDataSet wires the data set's reset, row insert, row remove and row change signals
 * to the matching model notifications. attachSelectionModel ties a view's current row to the data
 * set's current record in both directions. m_structureChanging is raised between a data set's
 * "about to" signal and its completion signal, so row moves a view makes during that span do not
 * reach the data set.
 */
#include "DataSource.h"

#include "DateText.h"

#include <QItemSelectionModel>

namespace db {

DataSource::DataSource(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataSource::DataSource(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    // The reset brackets the whole switch so views never see the old data set's rows under the new
    // one's counts, and the earlier connections are dropped so the old data set can no longer
    // signal this model.
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (m_dataSet)
        connectDataSet();
    endResetModel();
}

void DataSource::connectDataSet()
{
    DataSet *ds = m_dataSet;
    // While rows come and go, a view moves its current index by itself; that must not move
    // the data set's current record (which would post or cancel the very row being changed).
    const auto begin = [this](auto &&modelCall) {
        return [this, modelCall](auto... args) {
            m_structureChanging = true;
            modelCall(args...);
        };
    };
    const auto end = [this](auto &&modelCall) {
        return [this, modelCall](auto...) {
            modelCall();
            m_structureChanging = false;
        };
    };
    // Each pair maps one data set signal onto Qt's begin and end notifications; inserts and
    // removals are single rows, e.g. rowAboutToBeRemoved(3) becomes beginRemoveRows({}, 3, 3).
    m_connections << connect(ds, &DataSet::aboutToReset, this, begin([this] { beginResetModel(); }))
                  << connect(ds, &DataSet::reset, this, end([this] { endResetModel(); }))
                  << connect(ds, &DataSet::rowAboutToBeInserted, this, begin([this](int row) { beginInsertRows({}, row, row); }))
                  << connect(ds, &DataSet::rowInserted, this, end([this] { endInsertRows(); }))
                  << connect(ds, &DataSet::rowAboutToBeRemoved, this, begin([this](int row) { beginRemoveRows({}, row, row); }))
                  << connect(ds, &DataSet::rowRemoved, this, end([this] { endRemoveRows(); }))
                  << connect(ds, &DataSet::rowChanged, this, [this](int row) {
                         // A row outside the current count is ignored, so nothing is emitted while
                         // rowCount is 0 (no or inactive data set); otherwise every column of the
                         // row is marked changed.
                         if (row >= 0 && row < rowCount())
                             Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
                     });
}

void DataSource::attachSelectionModel(QItemSelectionModel *selection)
{
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // Current-row moves that the view makes by itself during a reset, insert or removal are
        // dropped here.
        if (m_structureChanging)
            return;
        // Only a valid row that differs from the current record is passed on, so the echo from the
        // currentChanged connection below does not set the same record again.
        if (m_dataSet && m_dataSet->isActive() && current.isValid() && current.row() != m_dataSet->recNo())
            m_dataSet->setRecNo(current.row());
    });
    connect(m_dataSet, &DataSet::currentChanged, selection, [this, selection](int row) {
        // Out-of-range rows and the row that is already current are skipped, which ends the
        // back-and-forth between the two connections.
        if (row < 0 || row >= rowCount() || selection->currentIndex().row() == row)
            return;
        // The view keeps its current column, or column 0 when it has none, and the whole row is
        // selected.
        const int column = qMax(0, selection->currentIndex().column());
        selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

int DataSource::rowOfKey(const QString &keyField, const Value &key) const
{
    // A null key matches no row, and null cells are skipped in the scan below.
    if (!m_dataSet || !m_dataSet->isActive() || key.isNull())
        return -1;
    const int column = m_dataSet->fieldIndex(keyField);
    if (column < 0)
        return -1;
    // A linear scan over the filtered rows compares by text: a key of integer 5 matches a cell
    // whose text is "5" whatever its stored type, and when keys repeat the first match wins.
    for (int row = 0; row < m_dataSet->recordCount(); ++row) {
        const Value v = m_dataSet->valueAt(row, column);
        if (!v.isNull() && v.toString() == key.toString())
            return row;
    }
    return -1;
}

QString DataSource::lookup(const QString &keyField, const Value &key, const QString &field) const
{
    const int row = rowOfKey(keyField, key);
    const int column = m_dataSet ? m_dataSet->fieldIndex(field) : -1;
    if (row < 0 || column < 0)
        return {};
    return m_dataSet->valueAt(row, column).toString();
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->recordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->fieldCount();
}

// Nulls give empty text for every type; yes/no values give none because data shows them through
// the check-state role instead.
QString DataSource::displayText(const Value &value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Currency: return value.toCurrency().toString(QLocale());
    case FieldType::Date: return DateText::toText(value.toDate());
    case FieldType::Boolean: return {};
    default: return value.toString();
    }
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    // Indexes past the current counts, which means any index while the data set is absent or
    // inactive, read as empty.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const FieldType type = m_dataSet->fieldDefs().at(index.column()).type;
    const Value value = m_dataSet->valueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value, type);
    case Qt::EditRole:
        return value.toVariant();
    case Qt::CheckStateRole:
        if (type == FieldType::Boolean)
            return value.toBoolean() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (type == FieldType::Currency || type == FieldType::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_dataSet->fieldDefs().at(section).name;
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const FieldDef &def = m_dataSet->fieldDefs().at(index.column());
    // Fields marked autoIncrement, and every field of a data set whose canModify is false, stay
    // read-only; a yes/no field is made checkable instead of editable.
    if (m_dataSet->canModify() && !def.autoIncrement)
        flags |= def.type == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The same rule as flags decides which cells accept a write.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const FieldDef &def = m_dataSet->fieldDefs().at(index.column());
    Value v;
    // A check box writes a boolean from its check state; every other edit must arrive through the
    // edit role as a variant.
    if (role == Qt::CheckStateRole && def.type == FieldType::Boolean)
        v = Value(value.toInt() == Qt::Checked);
    else if (role == Qt::EditRole)
        v = Value::fromVariant(value);
    else
        return false;
    // The data set is moved to the edited row first, which by the model's contract posts a pending
    // edit of another record; it is then put into edit mode if it was only browsing.
    if (index.row() != m_dataSet->recNo())
        m_dataSet->setRecNo(index.row());
    if (m_dataSet->state() == DataSet::State::Browse)
        m_dataSet->edit();
    // An unchanged value still reports success but skips setValue, so nothing is written to the
    // record.
    if (m_dataSet->value(index.column()) == v)
        return true;
    m_dataSet->setValue(index.column(), v);
    return true;
}

} // namespace db
