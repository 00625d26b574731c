/*
 * Wraps a QTableView over a GridModel, possibly through proxies, and keeps the view's current row
 * and the data set's current record in step both ways. While the model's rows change,
 * m_structureChanging stops the current-index moves the view makes by itself from moving the
 * record; once the change ends, followDataSet puts the view back on the record. Columns take their
 * hidden, sizable and movable settings and their widths from the GridColumn list. In auto-width
 * mode the sizable columns share the viewport width. Key and mouse events reach handleKey and
 * handleMouse through an event filter on the view and its viewport.
 */
#include "DataGrid.h"

#include "DataSource.h"
#include "DeleteQuestion.h"
#include "ErrorHandler.h"
#include "GridDelegate.h"
#include "GridModel.h"
#include "GridStyle.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_view(new QTableView(this))
    , m_model(new GridModel(this))
    , m_delegate(new GridDelegate(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the grid goes to the table; setUpView must run before connectModel hands the
    // view its model.
    setFocusProxy(m_view);
    setUpView();
    connectModel();
}

DataGrid::~DataGrid() = default;

void DataGrid::setUpView()
{
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts an edit, but Insert, Ctrl+Delete, Escape and Enter reach handleKey first
    // through the event filter.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // There is no horizontal scrolling; in auto width, fitColumns makes the sizable columns fill
    // the viewport instead.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same fixed height: the font height plus 6, so a 16-pixel font gives
    // 22-pixel rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    QPalette palette = m_view->palette();
    // An unfocused grid draws its current row in the Mid colour with plain text, so the row stays
    // visible but does not look active.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Mid));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    m_view->setPalette(palette);
    // The empty part below the rows shows the background style, the rows their own.
    m_view->viewport()->setBackgroundRole(QPalette::Window);
    m_view->viewport()->setAutoFillBackground(true);
    // Key presses are filtered on the view; mouse presses, releases and resizes are filtered on
    // the viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResized(column, newSize); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, &DataGrid::columnMoved);
}

void DataGrid::connectModel()
{
    // These run before the view and its selection model hear of a change in the rows: the
    // current index that the view moves by itself meanwhile must not move the record.
    const auto begin = [this] { m_structureChanging = true; };
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    // setModel comes after the about-to connections, so those slots run before the view's own
    // handlers; the end handlers connected below run after the view has updated.
    m_view->setModel(m_model);
    const auto end = [this] {
        m_structureChanging = false;
        followDataSet();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, end] {
        // After a reset, the header's sections are set again from m_columns before the view is put
        // on the record.
        applyColumns();
        end();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, end);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, end);
    // A row the user moves to is passed to the data set by viewRowChanged.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::viewRowChanged);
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
    // The grid keeps its own copy of the columns, because columnResized writes the user's widths
    // into it.
    m_columns = columns;
    m_model->setColumns(columns);
}

int DataGrid::columnIndex(const QString &name) const
{
    // The first column with the name wins; -1 when none has it.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).name == name)
            return c;
    return -1;
}

void DataGrid::applyColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    // Sections can be dragged as soon as one column is movable; columnMoved puts back any fixed
    // column that gets dragged.
    bool anyMovable = false;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_columns.at(c);
        m_view->setColumnHidden(c, !column.visible);
        header->setSectionResizeMode(c, column.sizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        anyMovable = anyMovable || column.movable;
    }
    header->setSectionsMovable(anyMovable);
    if (m_autoWidth) {
        fitColumns();
    } else {
        // m_fitting keeps columnResized from taking these sizes for the user's, and each width is
        // raised to the column's minimum.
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
    // Nothing is fitted without auto width or without columns.
    if (!m_autoWidth || m_columns.isEmpty())
        return;
    QHeaderView *header = m_view->horizontalHeader();
    int fixedWidth = 0;
    int designedWidth = 0;
    QList<int> shared;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_columns.at(c);
        if (!column.visible)
            continue;
        // Sizable columns share what is left of the viewport; fixed columns and `keep` take their
        // designed width, at least their minimum.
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
    // rest can be small or even negative on a narrow viewport; each shared column is still held at
    // its minimum and at least 8 pixels, so the total can exceed the viewport.
    const int rest = m_view->viewport()->width() - fixedWidth;
    int used = 0;
    for (int i = 0; i < shared.size(); ++i) {
        const GridColumn &column = m_columns.at(shared.at(i));
        // Each shared column gets rest in proportion to its designed width, and the last one gets
        // what remains, so rounding loses nothing. With rest 300 and designed widths 100 and 200,
        // the first gets 100*300/300 = 100 and the last 300-100 = 200; qint64 keeps the product
        // from overflowing.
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
    // Resizes the grid makes itself, while m_fitting is set, are ignored.
    if (m_fitting || column < 0 || column >= m_columns.size())
        return;
    // The user's new width becomes the column's designed width; the others make room.
    m_columns[column].width = qMax(newSize, m_columns.at(column).minWidth);
    // The other sizable columns' present sizes become their designed widths, so the next fit
    // starts from what the user sees.
    for (int c = 0; c < m_columns.size(); ++c)
        if (c != column && m_columns.at(c).visible && m_columns.at(c).sizable)
            m_columns[c].width = m_view->horizontalHeader()->sectionSize(c);
    // In auto width the others are refitted around the resized column. Otherwise a column dragged
    // below its minimum is set back to it; that re-enters here with the minimum, which changes
    // nothing more.
    if (m_autoWidth)
        fitColumns(column);
    else if (newSize < m_columns.at(column).minWidth)
        m_view->horizontalHeader()->resizeSection(column, m_columns.at(column).minWidth);
}

void DataGrid::columnMoved(int column, int oldVisual, int newVisual)
{
    // A move of a movable column is kept; a fixed column is moved back, and m_reverting stops that
    // move back from re-entering this slot.
    if (m_reverting || column < 0 || column >= m_columns.size() || m_columns.at(column).movable)
        return;
    m_reverting = true;
    m_view->horizontalHeader()->moveSection(newVisual, oldVisual);
    m_reverting = false;
}

// ---- Data -------------------------------------------------------------------------------

void DataGrid::setDataSource(db::DataSource *source)
{
    // The connections to the previous data set are dropped first, so the old set no longer drives
    // this grid.
    for (const auto &c : std::as_const(m_dataSetConnections))
        disconnect(c);
    m_dataSetConnections.clear();
    m_model->setDataSource(source);
    if (db::DataSet *data = dataSet()) {
        m_dataSetConnections
            << connect(data, &db::DataSet::currentChanged, this, [this] {
                   // While rows are changing, the end handler in connectModel follows the record
                   // instead.
                   if (!m_structureChanging)
                       followDataSet();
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
    // Maps the index down through each proxy until it reaches GridModel; a model in the chain that
    // is not a proxy, or an index that maps to nothing, gives -1.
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
    for (const QAbstractItemModel *model = m_view->model(); model && model != m_model;) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        if (!proxy)
            return {};
        // Prepending puts the proxy next to GridModel first, so mapFromSource below goes from
        // GridModel outward to the view; the result is invalid when a proxy does not show that
        // row.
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
    // The current column is kept while it is shown; otherwise the first shown column in visual
    // order is used, so a moved column counts where it is displayed; 0 when every column is
    // hidden.
    const int current = m_view->currentIndex().column();
    if (current >= 0 && !m_view->isColumnHidden(current))
        return current;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    return 0;
}

void DataGrid::followDataSet()
{
    const db::DataSet *data = dataSet();
    // m_following stops viewRowChanged from sending the move below back to the data set; with no
    // current record (recNo below 0) the view is left alone.
    if (m_following || !data || !data->isActive() || data->recNo() < 0)
        return;
    const QModelIndex target = viewIndex(data->recNo(), focusColumn());
    // Nothing to do when the record's row is not shown or the view is already on it, which also
    // avoids scrolling for nothing.
    if (!target.isValid() || target == m_view->currentIndex())
        return;
    m_following = true;
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
    m_following = false;
}

void DataGrid::viewRowChanged(const QModelIndex &current)
{
    db::DataSet *data = dataSet();
    // Row moves the view makes during structure changes, and the moves followDataSet makes, are
    // not sent back to the data set.
    if (m_structureChanging || m_following || !data || !data->isActive() || !current.isValid())
        return;
    const int row = recordRow(current);
    if (row < 0 || row == data->recNo())
        return;
    try {
        data->setRecNo(row);
    } catch (...) {
        // The record could not be posted: it keeps the focus and the user's edit. The view is put
        // back once it has finished handling the key or click that moved it.
        const std::exception_ptr error = std::current_exception();
        // The zero-delay timer runs after the event that moved the view; followDataSet then puts
        // the view back on recNo, and the error is handed to ErrorHandler by rethrowing it inside
        // its callback.
        QTimer::singleShot(0, this, [this, error] {
            followDataSet();
            ErrorHandler::run([error] { std::rethrow_exception(error); });
        });
    }
}

// ---- Styles -------------------------------------------------------------------------------

void DataGrid::setStyles(GridStyle *background, GridStyle *contentEven, GridStyle *contentOdd)
{
    // Only the background style is watched here; the content styles go to the model.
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
    // With no background style, or one with an invalid colour, the empty area shows the view's
    // Base colour.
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
    // Turning editing off closes any open editor before the model stops editing.
    if (!on)
        m_delegate->dropEditor();
    m_model->setEditing(on);
}

void DataGrid::insertRecord()
{
    db::DataSet *data = dataSet();
    // A switched-off action, a missing data set or an inactive data set does nothing.
    if (!m_inserting || !data || !data->isActive())
        return;
    data->insert();
}

void DataGrid::deleteRecord()
{
    db::DataSet *data = dataSet();
    // Deleting also needs a current record, and the user is asked before remove.
    if (!m_deleting || !data || !data->isActive() || data->recNo() < 0)
        return;
    if (DeleteQuestion::confirmed(this))
        data->remove();
}

bool DataGrid::handleKey(QKeyEvent *event)
{
    // The keypad modifier is masked out, so keypad Insert, Delete and Enter act like the plain
    // keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    db::DataSet *data = dataSet();
    switch (event->key()) {
    case Qt::Key_Insert:
        // Returning true consumes the key; false passes it to the view, so Shift+Insert and a
        // plain Delete reach it.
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
        // Escape cancels only while the data set is editing or inserting; otherwise the view gets
        // it.
        if (!data || (data->state() != db::DataSet::State::Edit && data->state() != db::DataSet::State::Insert))
            return false;
        ErrorHandler::run([data] { data->cancel(); });
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor on the current cell, unless an editor is open already; then the
        // view gets the key.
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
    // Only the left button is handled.
    if (mouse->button() != Qt::LeftButton)
        return;
    const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // A press and release on the current cell opens its editor at once, without a double
        // click; a press anywhere else only moves the row.
        const bool onCurrent = index.isValid() && index == m_view->currentIndex() && !m_delegate->isEditing();
        // A persistent index keeps pointing at the pressed cell if rows change between press and
        // release.
        m_pressedIndex = onCurrent ? QPersistentModelIndex(index) : QPersistentModelIndex();
        m_delegate->setPressedOnCurrent(onCurrent);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Only an editable cell opens an editor.
        if (m_pressedIndex.isValid() && index == m_pressedIndex && (index.flags() & Qt::ItemIsEditable))
            m_view->edit(index);
        m_pressedIndex = QPersistentModelIndex();
    }
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A key press is consumed only when handleKey says so; mouse events and resizes always go on
    // to the viewport.
    if (watched == m_view && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            handleMouse(event);
        else if (event->type() == QEvent::Resize)
            fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Columns are fitted again once the viewport has its shown width.
    fitColumns();
}

QString DataGrid::viewName() const
{
    // The name belongs to the table view, not to the grid widget.
    return m_view->objectName();
}

void DataGrid::setViewName(const QString &name)
{
    m_view->setObjectName(name);
}
