#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

/// The panel above a grid that holds its grouping: empty, it shows the prompt to drag a column
/// header onto it; otherwise one button per grouped column, outermost first, set off in steps.
///
/// Dropping a header (a drag of kind ColumnMimeType carrying the column number) asks to group by
/// that column at the place dropped; dragging a button away (kind GroupMimeType) and dropping it
/// on the header, or the button's menu, asks to take the column out of the grouping.
class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *ColumnMimeType = "application/x-purso-grid-column";
    static constexpr const char *GroupMimeType = "application/x-purso-grid-group";

    explicit GroupByBox(QWidget *parent = nullptr);

    /// The grouped columns and their captions, outermost first.
    void setGroups(const QList<int> &columns, const QStringList &captions);
    QList<int> columns() const { return m_columns; }

    /// The prompt shown while nothing is grouped.
    QString prompt() const;
    /// The rectangle of the button at a position of the grouping.
    QRect buttonRect(int position) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void groupRequested(int column, int position);
    void ungroupRequested(int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int buttonAt(const QPoint &point) const;
    int positionFor(const QPoint &point) const;

    QList<int> m_columns;
    QStringList m_captions;
    int m_pressed = -1;
    QPoint m_pressPoint;
};
