#pragma once

#include <QTableView>

/// The table view inside a DataGrid. Besides the cells it draws the group rows of a grouped
/// grid across its whole width: indented by level, a box with "+" or "−" for collapsed or
/// expanded, and the group's "Caption : value" text.
class GridTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int LevelIndent = 16;

    explicit GridTableView(QWidget *parent = nullptr);

    /// Whether the view row is a group row.
    bool isGroupRow(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintGroupRow(QPainter &painter, int row) const;
};
