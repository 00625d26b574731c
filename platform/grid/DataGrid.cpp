/*
 * Puts a table view over a GridModel of a data set's records, with a group-by box above it that
 * stays hidden until asked for. When sorting or grouping is first needed, a GridSortProxy and a
 * GroupingProxyModel are placed between the model and the view. recordRow() and viewIndex() map
 * through whatever chain of proxies is installed. The data set's current record and the view's
 * current row follow each other; the flags m_following, m_structureChanging and m_regrouping stop
 * each side from echoing the other's move. m_fitting keeps the grid's own column fitting from
 * being taken as the user's resizing.
 */
#include "DataGrid.h"

#include "DataSource.h"
#include "DeleteQuestion.h"
#include "ErrorHandler.h"
#include "GridDelegate.h"
#include "GridExportBuilder.h"
#include "GridHeaderActions.h"
#include "GridModel.h"
#include "GridSortProxy.h"
#include "GridStyle.h"
#include "GridTableView.h"
#include "GroupByBox.h"
#include "GroupingProxyModel.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_view(new GridTableView(this))
    , m_model(new GridModel(this))
    , m_delegate(new GridDelegate(this))
{
    // No margins or spacing, so the group box sits directly on top of the view.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groupBox = new GroupByBox(this);
    m_groupBox->hide();
    layout->addWidget(m_groupBox);
    layout->addWidget(m_view);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the grid goes to the view.
    setFocusProxy(m_view);
    setUpView();
    setUpHeader();
    connectModel();
    connect(m_groupBox, &GroupByBox::groupRequested, this,
            ErrorHandler::guard([this](int column, int position) { groupBy(column, position); }));
    connect(m_groupBox, &GroupByBox::ungroupRequested, this, ErrorHandler::guard(this, &DataGrid::ungroup));
}

DataGrid::~DataGrid() = default;

QTableView *DataGrid::view() const
{
    return m_view;
}

void DataGrid::setUpView()
{
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, the edit key or any typed key; Enter is handled in
    // handleKey().
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // Widths are either fitted to the viewport or set by the user, so no horizontal scroll bar is
    // shown.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab leaves the grid instead of stepping through its cells.
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same height: the font height plus 6.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    QPalette palette = m_view->palette();
    // When the grid loses focus, the current row stays marked in the Mid colour with normal text,
    // not in the style's inactive highlight.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Mid));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    m_view->setPalette(palette);
    // The empty part below the rows shows the background style, the rows their own.
    m_view->viewport()->setBackgroundRole(QPalette::Window);
    m_view->viewport()->setAutoFillBackground(true);
    // Key presses on the view, and mouse presses and resizes on its viewport, go through
    // eventFilter().
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResized(column, newSize); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, &DataGrid::columnMoved);
}

void DataGrid::connectModel()
{
    // Called again when the proxies arrive; the old connections are dropped so that a model no
    // longer shown stops driving the grid.
    for (const auto &c : std::as_const(m_viewConnections))
        disconnect(c);
    m_viewConnections.clear();
    // The grouping proxy once it is installed; before that, the grid model itself.
    QAbstractItemModel *top = m_groups ? static_cast<QAbstractItemModel *>(m_groups) : m_model;
    // These run before the view and its selection model hear of a change in the rows: the
    // current index that the view moves by itself meanwhile must not move the record.
    const auto begin = [this] { m_structureChanging = true; };
    // Connected before setModel(), so these slots run ahead of the view's own, which are connected
    // inside that call.
    m_viewConnections << connect(top, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(top, &QAbstractItemModel::rowsAboutToBeInserted, this, begin)
                      << connect(top, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    // setModel() creates a new selection model, so the currentRowChanged connection below has to
    // come after it.
    m_view->setModel(top);
    // A record that comes or moves (an insert, a new read) is shown, opening its groups; a
    // group the user closes stays closed.
    const auto end = [this] {
        m_structureChanging = false;
        // Opens collapsed groups to show the record, except while the grid itself is regrouping.
        followDataSet(!m_regrouping);
    };
    m_viewConnections << connect(top, &QAbstractItemModel::modelReset, this, [this, end] {
        // The header sets up its sections afresh on a reset, so the columns' hidden, resize and
        // width settings are applied again.
        applyColumns();
        end();
    }) << connect(top, &QAbstractItemModel::rowsInserted, this, end)
       << connect(top, &QAbstractItemModel::rowsRemoved, this, end)
       << connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                  ErrorHandler::guard([this](const QModelIndex &current, const QModelIndex &) { viewRowChanged(current); }));
}

void DataGrid::installProxies()
{
    // Runs only once; later calls keep the existing proxies and their state.
    if (m_groups)
        return;
    m_sort = new GridSortProxy(this);
    m_sort->setSourceModel(m_model);
    m_groups = new GroupingProxyModel(this);
    // For each group column, gives the grouping proxy one key per row in sorted order. byRecord
    // lives inside the lambda and is refilled by textKeys(), so its buffer is reused. For example,
    // sourceRows {2, 0, 1} with keys by record {a, b, c} give {c, a, b}.
    m_groups->setKeyFunction([this, byRecord = std::vector<qint64>()](const QList<int> &columns) mutable {
        // The grid model's keys by record (into room kept for the next time), put in the
        // sorted order.
        const std::vector<int> &records = m_sort->sourceRows();
        std::vector<std::vector<qint64>> keys;
        for (int column : columns) {
            m_model->textKeys(column, byRecord);
            std::vector<qint64> sorted(records.size());
            for (size_t row = 0; row < records.size(); ++row)
                sorted[row] = byRecord[size_t(records[row])];
            keys.push_back(std::move(sorted));
        }
        return keys;
    });
    m_groups->setSourceModel(m_sort);
    // setModel() leaves the old selection model in place, so it is deleted once connectModel() has
    // moved the view to the new model.
    QItemSelectionModel *old = m_view->selectionModel();
    connectModel();
    delete old;
    applyColumns();
    followDataSet();
}

// ---- Columns ------------------------------------------------------------------------------

QStringList DataGrid::columnTexts() const
{
    return GridColumn::toTexts(m_columns);
}

void DataGrid::setColumnTexts(const QStringList &texts)
{
    setColumns(GridColumn::fromTexts(texts));
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // Kept here for layout and sent to the model for its data.
    m_columns = columns;
    m_model->setColumns(columns);
}

int DataGrid::columnIndex(const QString &name) const
{
    // The first column with the name wins; -1 if none has it.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).name == name)
            return c;
    return -1;
}

void DataGrid::applyColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    bool anyMovable = false;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_columns.at(c);
        m_view->setColumnHidden(c, !column.visible);
        header->setSectionResizeMode(c, column.sizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        anyMovable = anyMovable || column.movable;
    }
    // Sections can be dragged only if at least one column is movable; columnMoved() puts back
    // moves of any other column.
    header->setSectionsMovable(anyMovable);
    if (m_autoWidth) {
        fitColumns();
    } else {
        // m_fitting makes columnResized() ignore these resizes.
        m_fitting = true;
        for (int c = 0; c < m_columns.size(); ++c)
            header->resizeSection(c, qMax(m_columns.at(c).width, m_columns.at(c).minWidth));
        m_fitting = false;
    }
}

void DataGrid::setColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    applyColumns();
}

void DataGrid::fitColumns(int keep)
{
    if (!m_autoWidth || m_columns.isEmpty())
        return;
    QHeaderView *header = m_view->horizontalHeader();
    int fixedWidth = 0;
    int designedWidth = 0;
    QList<int> shared;
    // Visible sizable columns other than keep share the room that is left. Other visible columns,
    // including keep, take their own width, raised to their minimum.
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_columns.at(c);
        if (!column.visible)
            continue;
        if (column.sizable && c != keep) {
            shared << c;
            designedWidth += column.width;
        } else {
            fixedWidth += qMax(column.width, column.minWidth);
        }
    }
    m_fitting = true;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).visible && (!m_columns.at(c).sizable || c == keep))
            header->resizeSection(c, qMax(m_columns.at(c).width, m_columns.at(c).minWidth));
    const int rest = m_view->viewport()->width() - fixedWidth;
    int used = 0;
    for (int i = 0; i < shared.size(); ++i) {
        const GridColumn &column = m_columns.at(shared.at(i));
        // The last shared column takes whatever is left, so rounding leaves no gap. Each column is
        // at least its minimum and 8, so the total can exceed the viewport. For example, with a
        // viewport of 500, fixed columns taking 100 and designed widths of 100 and 300: rest is
        // 400, the first gets 100·400/400 = 100 and the last 400 − 100 = 300. If all designed
        // widths are 0, the room is shared equally.
        int width = i == shared.size() - 1 ? rest - used
                    : designedWidth > 0     ? int(qint64(column.width) * rest / designedWidth)
                                            : rest / int(shared.size());
        width = qMax(width, qMax(column.minWidth, 8));
        header->resizeSection(shared.at(i), width);
        used += width;
    }
    m_fitting = false;
}

void DataGrid::columnResized(int column, int newSize)
{
    // Resizes made by the grid itself are ignored.
    if (m_fitting || column < 0 || column >= m_columns.size())
        return;
    // The user's new width becomes the column's designed width; the others make room.
    m_columns[column].width = qMax(newSize, m_columns.at(column).minWidth);
    // The other sizable columns' widths as shown become their designed widths, so the next fit
    // starts from what the user sees.
    for (int c = 0; c < m_columns.size(); ++c)
        if (c != column && m_columns.at(c).visible && m_columns.at(c).sizable)
            m_columns[c].width = m_view->horizontalHeader()->sectionSize(c);
    // With auto width, the resized column is passed as keep, so it keeps the user's width while
    // the others share the rest.
    if (m_autoWidth)
        fitColumns(column);
    else if (newSize < m_columns.at(column).minWidth)
        m_view->horizontalHeader()->resizeSection(column, m_columns.at(column).minWidth);
}

void DataGrid::columnMoved(int column, int oldVisual, int newVisual)
{
    // A move of a movable column stands. An unmovable column is moved back, and m_reverting stops
    // that move back from being reverted in turn.
    if (m_reverting || column < 0 || column >= m_columns.size() || m_columns.at(column).movable)
        return;
    m_reverting = true;
    m_view->horizontalHeader()->moveSection(newVisual, oldVisual);
    m_reverting = false;
}

// ---- Data -------------------------------------------------------------------------------

void DataGrid::setDataSource(db::DataSource *source)
{
    // Drops the previous data set's connections, so only the current source moves the grid.
    for (const auto &c : std::as_const(m_dataSetConnections))
        disconnect(c);
    m_dataSetConnections.clear();
    m_model->setDataSource(source);
    if (db::DataSet *data = dataSet()) {
        m_dataSetConnections
            << connect(data, &db::DataSet::currentChanged, this, [this] {
                   // A record change that happens while rows are changing is followed once the
                   // rows' signal ends.
                   if (!m_structureChanging)
                       followDataSet(true);
               })
            << connect(data, &db::DataSet::afterCancel, m_delegate, &GridDelegate::dropEditor)
            << connect(data, &db::DataSet::aboutToReset, m_delegate, &GridDelegate::dropEditor);
    }
}

db::DataSource *DataGrid::dataSource() const
{
    return m_model->dataSource();
}

db::DataSet *DataGrid::dataSet() const
{
    const db::DataSource *source = dataSource();
    return source ? source->dataSet() : nullptr;
}

int DataGrid::recordRow(const QModelIndex &viewIndex) const
{
    QModelIndex index = viewIndex;
    // Walks down from whichever model the index belongs to. Gives -1 for an invalid index, for a
    // row that a proxy maps to nothing, or for a model that is not a proxy.
    while (index.isValid() && index.model() != m_model) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
        if (!proxy)
            return -1;
        index = proxy->mapToSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

QModelIndex DataGrid::viewIndex(int row, int column) const
{
    QList<const QAbstractProxyModel *> chain;
    // Collects the proxies from the view's model down to the grid model, then maps the row forward
    // through them. The index is invalid where a proxy has no row for it, which followDataSet()
    // takes to mean the record is in a collapsed group.
    for (const QAbstractItemModel *model = m_view->model(); model && model != m_model;) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        if (!proxy)
            return {};
        chain.prepend(proxy);
        model = proxy->sourceModel();
    }
    QModelIndex index = m_model->index(row, column);
    for (const QAbstractProxyModel *proxy : std::as_const(chain))
        index = proxy->mapFromSource(index);
    return index;
}

int DataGrid::focusColumn() const
{
    // The current column if it is shown, otherwise the first visible column in visual order,
    // otherwise 0.
    const int current = m_view->currentIndex().column();
    if (current >= 0 && !m_view->isColumnHidden(current))
        return current;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    return 0;
}

int DataGrid::firstEditableColumn(int row) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && (viewIndex(row, column).flags() & Qt::ItemIsEditable))
            return column;
    }
    return -1;
}

void DataGrid::focusCurrentRecord(bool firstEditableCell)
{
    followDataSet(true);
    const db::DataSet *data = dataSet();
    // -1 when no cell is asked for, no record is current, or no visible cell in the row is
    // editable; the focus then stays on followDataSet()'s column.
    const int column = firstEditableCell && data && data->recNo() >= 0 ? firstEditableColumn(data->recNo()) : -1;
    if (column >= 0) {
        // m_following keeps viewRowChanged() from setting the record again while the cell changes.
        const QScopedValueRollback following(m_following, true);
        m_view->selectionModel()->setCurrentIndex(viewIndex(data->recNo(), column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_view->setFocus(Qt::OtherFocusReason);
}

void DataGrid::followDataSet(bool reveal)
{
    const db::DataSet *data = dataSet();
    // There is nothing to follow without an active data set that is on a record, or while a follow
    // is already under way.
    if (m_following || !data || !data->isActive() || data->recNo() < 0)
        return;
    QModelIndex target = viewIndex(data->recNo(), focusColumn());
    if (!target.isValid() && reveal && m_groups && !m_groups->groupColumns().isEmpty()) {
        // The record lies in a collapsed group: open the groups around it.
        m_following = true;
        // reveal() takes the record's row in sorted order.
        m_groups->reveal(m_sort->mapFromSource(m_model->index(data->recNo(), 0)).row());
        m_following = false;
        target = viewIndex(data->recNo(), focusColumn());
    }
    if (!target.isValid() || target == m_view->currentIndex())
        return;
    m_following = true;
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current index moves only when it differs, which avoids needless selection signals and
    // scrolling.
    m_view->scrollTo(target);
    m_following = false;
}

void DataGrid::viewRowChanged(const QModelIndex &current)
{
    db::DataSet *data = dataSet();
    // Ignores row moves that the view makes during structure changes or while following the
    // record.
    if (m_structureChanging || m_following || !data || !data->isActive() || !current.isValid())
        return;
    const int row = recordRow(current);
    // Group rows map to -1, and the current record needs no move.
    if (row < 0 || row == data->recNo())
        return;
    try {
        data->setRecNo(row);
    } catch (...) {
        // The record could not be posted: it keeps the focus and the user's edit. The view is put
        // back once it has finished handling the key or click that moved it.
        const std::exception_ptr error = std::current_exception();
        QTimer::singleShot(0, this, [this, error] {
            followDataSet();
            ErrorHandler::run([error] { std::rethrow_exception(error); });
        });
    }
}

// ---- Styles -------------------------------------------------------------------------------

void DataGrid::setStyles(GridStyle *background, GridStyle *contentEven, GridStyle *contentOdd)
{
    // Only the background's changed signal is followed here; the content styles go to the model.
    if (m_background)
        disconnect(m_background, nullptr, this, nullptr);
    m_background = background;
    if (background)
        connect(background, &GridStyle::changed, this, &DataGrid::applyBackground);
    applyBackground();
    m_model->setContentStyles(contentEven, contentOdd);
}

void DataGrid::applyBackground()
{
    QPalette palette = m_view->viewport()->palette();
    // A missing or invalid background colour falls back to the view's Base colour.
    palette.setColor(QPalette::Window, m_background && m_background->color().isValid()
                                           ? m_background->color()
                                           : m_view->palette().color(QPalette::Base));
    m_view->viewport()->setPalette(palette);
}

// ---- Switches and user actions ------------------------------------------------------------

bool DataGrid::editing() const
{
    return m_model->editing();
}

void DataGrid::setEditing(bool on)
{
    // The open editor is dropped before editing is switched off.
    if (!on)
        m_delegate->dropEditor();
    m_model->setEditing(on);
}

void DataGrid::insertRecord()
{
    db::DataSet *data = dataSet();
    // Does nothing unless inserting is allowed and the data set is active.
    if (!m_inserting || !data || !data->isActive())
        return;
    data->insert();
}

void DataGrid::deleteRecord()
{
    db::DataSet *data = dataSet();
    if (!m_deleting || !data || !data->isActive() || data->recNo() < 0)
        return;
    // Removes the record only after the user confirms.
    if (DeleteQuestion::confirmed(this))
        data->remove();
}

bool DataGrid::handleKey(QKeyEvent *event)
{
    // The keypad modifier is ignored, so keypad keys act like the main ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    db::DataSet *data = dataSet();
    switch (event->key()) {
    case Qt::Key_Insert:
        // Insert alone inserts and Ctrl+Delete deletes; other combinations go on to the view.
        if (modifiers != Qt::NoModifier)
            return false;
        ErrorHandler::run([this] { insertRecord(); });
        return true;
    case Qt::Key_Delete:
        if (modifiers != Qt::ControlModifier)
            return false;
        ErrorHandler::run([this] { deleteRecord(); });
        return true;
    case Qt::Key_Escape:
        // Escape cancels only an edit or insert in progress; otherwise it goes on to the window.
        if (!data || (data->state() != db::DataSet::State::Edit && data->state() != db::DataSet::State::Insert))
            return false;
        ErrorHandler::run([data] { data->cancel(); });
        return true;
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Plus:
    case Qt::Key_Minus: {
        // On a group row, Right or plus opens the group and Left or minus closes it; on a record
        // row these keys reach the view.
        if (!m_groups || !m_groups->isGroupRow(m_view->currentIndex().row()))
            return false;
        const QScopedValueRollback regrouping(m_regrouping, true);
        m_groups->setExpanded(m_view->currentIndex().row(),
                              event->key() == Qt::Key_Right || event->key() == Qt::Key_Plus);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor on the current cell unless one is already open.
        if (m_delegate->isEditing() || !m_view->currentIndex().isValid())
            return false;
        m_view->edit(m_view->currentIndex());
        return true;
    default:
        return false;
    }
}

void DataGrid::handleMouse(QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return;
    const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
    // A press remembers the cell only if it was already current and not being edited. A release on
    // that same editable cell then opens the editor, so a first click only selects.
    if (event->type() == QEvent::MouseButtonPress) {
        const bool onCurrent = index.isValid() && index == m_view->currentIndex() && !m_delegate->isEditing();
        m_pressedIndex = onCurrent ? QPersistentModelIndex(index) : QPersistentModelIndex();
        m_delegate->setPressedOnCurrent(onCurrent);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A release on a group row opens or closes it instead of editing.
        if (m_groups && index.isValid() && m_groups->isGroupRow(index.row())) {
            const QScopedValueRollback regrouping(m_regrouping, true);
            m_groups->toggle(index.row());
            m_pressedIndex = QPersistentModelIndex();
            return;
        }
        if (m_pressedIndex.isValid() && index == m_pressedIndex && (index.flags() & Qt::ItemIsEditable))
            m_view->edit(index);
        m_pressedIndex = QPersistentModelIndex();
    }
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    return ErrorHandler::run([&]() -> bool {
        if (watched == m_view && event->type() == QEvent::KeyPress)
            return handleKey(static_cast<QKeyEvent *>(event));
        if (watched == m_view->viewport()) {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
                handleMouse(event);
            else if (event->type() == QEvent::Resize)
                fitColumns();
        }
        return QWidget::eventFilter(watched, event);
    }, false);
}

void DataGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The viewport has its real width only once the grid is shown.
    fitColumns();
}

QString DataGrid::viewName() const
{
    return m_view->objectName();
}

void DataGrid::setViewName(const QString &name)
{
    m_view->setObjectName(name);
}

// ---- Lookups, sorting and grouping ----------------------------------------------------------

void DataGrid::setLookupSource(const QString &columnName, db::DataSource *source)
{
    m_model->setLookupSource(columnName, source);
}

void DataGrid::setSortable(bool on)
{
    m_sortable = on;
    // Sorting needs the proxies; switching it off clears any sort.
    if (on)
        installProxies();
    m_view->horizontalHeader()->setSortIndicatorShown(on);
    if (!on && m_sort)
        sortBy(-1);
}

bool DataGrid::groupByBoxVisible() const
{
    return !m_groupBox->isHidden();
}

void DataGrid::setGroupByBoxVisible(bool on)
{
    if (on)
        installProxies();
    m_groupBox->setVisible(on);
    updateGroupBox();
}

void DataGrid::sortBy(int column, Qt::SortOrder order)
{
    if (!m_sort)
        installProxies();
    // A column beyond the last means no sort.
    if (column >= m_columns.size())
        column = -1;
    m_sort->setSortColumn(column, order);
    m_view->horizontalHeader()->setSortIndicator(column, order);
}

int DataGrid::sortColumn() const
{
    return m_sort ? m_sort->userSortColumn() : -1;
}

Qt::SortOrder DataGrid::sortOrder() const
{
    return m_sort ? m_sort->userSortOrder() : Qt::AscendingOrder;
}

QList<int> DataGrid::groupColumns() const
{
    return m_groups ? m_groups->groupColumns() : QList<int>();
}

void DataGrid::setGroupColumns(const QList<int> &columns)
{
    installProxies();
    QList<int> valid;
    // Keeps only visible columns in range, each once, in the order given.
    for (int column : columns)
        if (column >= 0 && column < m_columns.size() && m_columns.at(column).visible && !valid.contains(column))
            valid << column;
    const QScopedValueRollback regrouping(m_regrouping, true);
    // Ungrouped while the records are put in their new order, so that no groups are laid out
    // over an order not meant for them.
    if (!m_groups->groupColumns().isEmpty())
        m_groups->setGroupColumns({});
    // The sort proxy orders the records by the group columns first, so each group's records lie
    // together.
    m_sort->setGroupColumns(valid);
    m_groups->setGroupColumns(valid);
    updateGroupBox();
    followDataSet();
}

void DataGrid::groupBy(int column, int position)
{
    QList<int> columns = groupColumns();
    // position counts in the list before removal. For example, {1, 3, 5} with groupBy(1, 2): 1 is
    // removed, position 2 becomes 1, giving {3, 1, 5}.
    const qsizetype old = columns.indexOf(column);
    if (old >= 0) {
        columns.removeAt(old);
        if (position > old)
            --position;
    }
    // An out-of-range position appends the column.
    if (position < 0 || position > columns.size())
        position = int(columns.size());
    columns.insert(position, column);
    setGroupColumns(columns);
}

void DataGrid::ungroup(int column)
{
    QList<int> columns = groupColumns();
    columns.removeAll(column);
    setGroupColumns(columns);
}

void DataGrid::updateGroupBox()
{
    QStringList captions;
    const QList<int> columns = groupColumns();
    for (int column : columns)
        captions << m_columns.value(column).caption;
    m_groupBox->setGroups(columns, captions);
}

void DataGrid::setUpHeader()
{
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_headerActions = new GridHeaderActions(this, this, header);
    connect(header, &QHeaderView::sectionClicked, this, ErrorHandler::guard(this, &DataGrid::headerClicked));
}

bool DataGrid::columnGroupable(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).visible;
}

void DataGrid::headerClicked(int column)
{
    // A click that ends a header drag does not sort.
    if (!m_sortable || m_headerActions->isDragging())
        return;
    // Ctrl-click clears the sort.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        sortBy(-1);
        return;
    }
    const bool again = sortColumn() == column;
    // Clicking the ascending sort column again turns it descending; any other click sorts
    // ascending.
    sortBy(column, again && sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- Export -------------------------------------------------------------------------------

GridExport DataGrid::exportView() const
{
    // m_sort and m_groups are passed as they are, null until the proxies are installed.
    return GridExportBuilder::build(m_view->horizontalHeader(), m_columns, m_model, m_sort, m_groups);
}

GridExportStream DataGrid::exportStream() const
{
    return GridExportBuilder::stream(m_view->horizontalHeader(), m_columns, m_model, m_sort, m_groups);
}
