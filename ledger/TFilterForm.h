#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
class DateEdit;
class DbNavigator;
class LookupComboBox;
class QKeyEvent;

namespace db {
class DataSource;
class Table;
}

namespace Ui {
class TFilterForm;
}

/// The review window: every record of MoneyTable in a grid that the user sorts, groups and, with
/// full rights, edits, narrowed by the filter band's seven inputs. Shown non-modally; it opens
/// its tables each time it is shown and closes them when it is hidden.
class TFilterForm : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterForm(QWidget *parent = nullptr);
    ~TFilterForm() override;

    // Handlers.
    void CloseBtnClick();
    void FormHide();
    void FormShow();
    void FilterClick();
    void SummBtnClick();
    void cxLookupComboBox1KeyDown(LookupComboBox *sender, QKeyEvent *event);
    void cxDateEdit1KeyDown(DateEdit *sender, QKeyEvent *event);
    void NeedBalansUpd();
    void ExportButtonClick();

    DataGrid *FiltercxGrid = nullptr;
    DbNavigator *cxDBNavigator1 = nullptr;

    db::Table *MoneyTable = nullptr;
    db::Table *PersonsTable = nullptr;
    db::Table *SummMoneyTable = nullptr;
    db::Table *CategoriesTable = nullptr;
    db::Table *ClientsTable = nullptr;
    db::Table *PartnersTable = nullptr;
    db::DataSource *MoneyDataSource = nullptr;
    db::DataSource *PersonsDataSource = nullptr;
    db::DataSource *CategoriesDataSource = nullptr;
    db::DataSource *ClientsDataSource = nullptr;
    db::DataSource *PartnersDataSource = nullptr;

    /// The export's save dialog: gets the name offered, returns the name chosen (empty when
    /// the user cancels). Tests put their own answer here.
    std::function<QString(QWidget *owner, const QString &offered)> saveDialog;
    /// The name the save dialog offers next ("Report", then the last one chosen).
    QString saveFileName() const { return m_saveFileName; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createDataSets();
    void bindControls();
    void connectHandlers();
    void placeParts();
    static QString runSaveDialog(QWidget *owner, const QString &offered);

    std::unique_ptr<Ui::TFilterForm> ui;
    QString m_saveFileName = QStringLiteral("Report");
    QString m_recordsUnread; ///< why MoneyTable could not be opened, at the last showing

    friend void ResetFilter();
};

extern TFilterForm *FilterForm;

/// Puts every input of the window `FilterForm`'s filter band at no condition, switches the
/// filters of its MoneyTable and SummMoneyTable off and gives the focus to the category lookup.
void ResetFilter();

/// The filter text `filter` with `term` joined to it by " AND " (the term alone when the text
/// is empty).
QString AppendCondition(const QString &filter, const QString &term);
