#pragma once

#include "DataSource.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class DataGrid;
class NavigatorButton;

/// A row of small flat buttons that act on the data set behind a data source (the role of a
/// database navigator).
///
/// It holds the sixteen standard buttons by their indexes (enum Button); Insert, Delete, Post,
/// Cancel and Refresh are shown, in that order, the others hidden. A button's widget is enabled
/// while its NavigatorButton is switched on (the form's and the rights' setting) and the data
/// set's state allows the action: Insert while the data set is open and browsing, Delete while
/// there is a current record, Post and Cancel while a record is edited or inserted, Refresh
/// while it is open. Delete asks first (`confirmDelete`). Hints come from the localiser.
/// The buttons take no focus: once a button has acted, the keyboard focus goes to the window's
/// grid on the same data source, on the record acted on (after Insert, on the new record's
/// first editable cell), so that typing never lands in another grid.
///
///     navigator->setDataSource(moneySource);
///     navigator->button(DbNavigator::Delete)->setEnabled(false);   // stays off
class DbNavigator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete)

public:
    enum Button {
        First, PriorPage, Prior, Next, NextPage, Last, Insert, Append,
        Delete, Edit, Post, Cancel, Refresh, SaveBookmark, GotoBookmark, Filter,
    };
    Q_ENUM(Button)
    static constexpr int ButtonCount = 16;
    static constexpr int ButtonWidth = 25;

    explicit DbNavigator(QWidget *parent = nullptr);
    ~DbNavigator() override;

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }

    /// The button of that index (0 First ... 15 Filter), or null for another number.
    NavigatorButton *button(int index) const;

    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    /// The picture of a button.
    static QPixmap glyph(int index, int size, qreal devicePixelRatio = 1.0);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void act(int index);
    DataGrid *grid() const;
    void updateButtons();
    void updateHints();
    bool stateAllows(int index) const;
    db::DataSet *dataSet() const;

    QList<NavigatorButton *> m_buttons;
    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    bool m_confirmDelete = true;
};
