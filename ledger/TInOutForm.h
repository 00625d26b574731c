#pragma once

#include <QWidget>
#include <memory>

class QKeyEvent;
class QLabel;
class LookupComboBox;

namespace db {
class DataSource;
class Query;
class Table;
}

namespace Ui {
class TInOutForm;
}

/// The income and expense entry window: one record at a time into MoneyTable. The main window
/// sets the title, the debt caption and `Tag` (1 income, 2 expense) before it shows the window.
class TInOutForm : public QWidget
{
    Q_OBJECT
public:
    /// The statement of AddBtnClick; every value travels as a bound parameter.
    static constexpr char16_t InsertStatement[] =
        u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

    explicit TInOutForm(QWidget *parent = nullptr);
    ~TInOutForm() override;

    // Handlers.
    void FormShow();
    void FormHide();
    void CloseClick();
    void AddBtnClick();
    void ClearComboBoxKeyDown(LookupComboBox *sender, QKeyEvent *event);

    QLabel *InOutTitleLabel = nullptr;
    QLabel *IsDebtLabel = nullptr;
    /// 1 income, 2 expense; the amount is written negated for 2 only.
    int Tag = 0;

    db::Query *ADOQuery1 = nullptr;
    db::Table *CategoriesTable = nullptr;
    db::Table *ClientsTable = nullptr;
    db::Table *PartnersTable = nullptr;
    db::DataSource *CategoriesDataSource = nullptr;
    db::DataSource *ClientsDataSource = nullptr;
    db::DataSource *PartnersDataSource = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createDataSets();
    void connectHandlers();
    void bindLookup(LookupComboBox *box, db::DataSource *source);
    int chosenKey(const LookupComboBox *box) const;

    std::unique_ptr<Ui::TInOutForm> ui;

    friend void ClearEntryFields();
};

extern TInOutForm *InOutForm;

/// Empties the inputs of the window `InOutForm` for the next entry, sets its date to today and
/// puts the focus in its bill number box.
void ClearEntryFields();
