#pragma once

#include "FormDialog.h"

#include <memory>

class GridStyle;
class QKeyEvent;

namespace db {
class DataSource;
class Query;
class Table;
}

namespace Ui {
class TOptionsForm;
}

/// The settings window: the lists of users (with their add-only right), categories, clients and
/// partners, each edited in place in a grid with a navigator under it, and a new password for
/// the user whose row has the focus. Shown modally; both close buttons end it with mrCancel.
/// Its three styles also colour the review grid.
class TOptionsForm : public FormDialog
{
    Q_OBJECT
public:
    /// The data sets use PursoForm's connection, which must exist by then.
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // Handlers.
    void FormShow();
    void FormHide();
    void GradBtn1Click();
    void CloseBtnClick();

    GridStyle *cxStyle1 = nullptr; ///< white
    GridStyle *cxStyle2 = nullptr; ///< the system's tooltip background
    GridStyle *cxStyle3 = nullptr; ///< light grey

    db::Table *PersonsTable = nullptr;
    db::Table *CategoriesTable = nullptr;
    db::Table *ClientsTable = nullptr;
    db::Table *PartnersTable = nullptr;
    db::DataSource *PersonsDataSource = nullptr;
    db::DataSource *CategoriesDataSource = nullptr;
    db::DataSource *ClientsDataSource = nullptr;
    db::DataSource *PartnersDataSource = nullptr;
    db::Query *ADOQuery1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createStyles();
    void createDataSets();
    void bindGrids();
    void closeTable(db::Table *table);

    std::unique_ptr<Ui::TOptionsForm> ui;
};

extern TOptionsForm *OptionsForm;
