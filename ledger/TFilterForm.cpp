/*
 * Builds and runs the review window. The constructor creates six tables over the main window's
 * connection and five data sources, binds them to the four lookup boxes, the grid and the
 * navigator, wires the handlers and lays out the parts. Each showing the program asks for opens
 * the tables and resets the filter band, and each such hiding saves a pending edit and closes them
 * all. Any change to a lookup, date or debt input rebuilds MoneyTable's filter text from nothing
 * through AppendCondition. ResetFilter works through the global FilterForm, so that pointer must
 * be set before the window is first shown.
 */
#include "TFilterForm.h"
#include "ui_TFilterForm.h"

#include "DataSource.h"
#include "DateText.h"
#include "DbError.h"
#include "ErrorHandler.h"
#include "FormDialog.h"
#include "GridExcelExport.h"
#include "NavigatorButton.h"
#include "ReviewTotals.h"
#include "SizingFrame.h"
#include "TOptionsForm.h"
#include "TPursoForm.h"
#include "Table.h"


#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

TFilterForm *FilterForm = nullptr;

namespace {

// placeParts gives the grid the height left between these two: a 400-pixel window gets a grid 315
// pixels high at y 60, with the navigator at y 375.
constexpr int BandBottom = 60;      // the title bar and the filter band above the grid
constexpr int NavigatorHeight = 25;

} // namespace

// The order matters: the data sources must exist before bindControls hands them to the controls,
// and MoneyTable before connectHandlers connects its signals.
TFilterForm::TFilterForm(QWidget *parent)
    // A dialog to the window manager, so that it can stay above the main window (showEvent).
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TFilterForm>())
{
    ui->setupUi(this);
    FiltercxGrid = ui->FiltercxGrid;
    cxDBNavigator1 = ui->cxDBNavigator1;
    // Labels take the width of their caption, so that a wider substitute font does not cut it.
    for (QLabel *label : {ui->PursoLabelTop, ui->RxLabel1, ui->acLabel2, ui->Label1, ui->Label2, ui->acLabel3,
                          ui->acLabel4, ui->Label3})
        label->resize(qMax(label->width(), label->sizeHint().width()), label->height());
    // The window's own sizing frame, as it has no system frame: it resizes by any edge and corner.
    new SizingFrame(this);
    createDataSets();
    bindControls();
    connectHandlers();
    // Lays out the grid and the navigator for the designed size before any resize event arrives.
    placeParts();
    // Centres on the primary screen's free area; with no screen the window keeps its designed
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFilterForm::~TFilterForm() = default;

void TFilterForm::createDataSets()
{
    // Without a main window the tables are created with no connection.
    db::Connection *connection = PursoForm ? PursoForm->MainADOConnection : nullptr;
    // Every table and source is parented to this window and is deleted with it.
    const auto table = [this, connection](const QString &objectName, const QString &tableName) {
        auto *t = new db::Table(connection, tableName, this);
        t->setObjectName(objectName);
        return t;
    };
    const auto source = [this](db::Table *t, const QString &objectName) {
        auto *s = new db::DataSource(t, this);
        s->setObjectName(objectName);
        return s;
    };
    MoneyTable = table(u"MoneyTable"_s, u"MoneyTable"_s);
    PersonsTable = table(u"PersonsTable"_s, u"Persons"_s);
    // A second table over the same MoneyTable, with a filter of its own; it has no data source and
    // no control, and is handed to the totals together with MoneyTable.
    SummMoneyTable = table(u"SummMoneyTable"_s, u"MoneyTable"_s);
    CategoriesTable = table(u"CategoriesTable"_s, u"Categories"_s);
    ClientsTable = table(u"ClientsTable"_s, u"Clients"_s);
    PartnersTable = table(u"PartnersTable"_s, u"Partners"_s);
    MoneyDataSource = source(MoneyTable, u"MoneyDataSource"_s);
    PersonsDataSource = source(PersonsTable, u"PersonsDataSource"_s);
    CategoriesDataSource = source(CategoriesTable, u"CategoriesDataSource"_s);
    ClientsDataSource = source(ClientsTable, u"ClientsDataSource"_s);
    PartnersDataSource = source(PartnersTable, u"PartnersDataSource"_s);
}

void TFilterForm::bindControls()
{
    // The box-to-table pairing here must match the field each box filters on in FilterClick: box 1
    // WhoID, box 2 CategoryID, box 3 ClientID, box 4 PartnerID.
    ui->cxLookupComboBox1->setListSource(PersonsDataSource);
    ui->cxLookupComboBox2->setListSource(CategoriesDataSource);
    ui->cxLookupComboBox3->setListSource(ClientsDataSource);
    ui->cxLookupComboBox4->setListSource(PartnersDataSource);
    // The partial state stands for no condition on isDebt; FilterClick adds a term only for
    // checked or unchecked.
    ui->IsDebtCheckBox->setCheckState(Qt::PartiallyChecked);

    FiltercxGrid->setDataSource(MoneyDataSource);
    FiltercxGrid->setLookupSource(u"FiltercxGridDBTableView1DB_CategoryID"_s, CategoriesDataSource);
    FiltercxGrid->setLookupSource(u"FiltercxGridDBTableView1DB_WhoID"_s, PersonsDataSource);
    FiltercxGrid->setLookupSource(u"FiltercxGridDBTableView1DB_ClientID"_s, ClientsDataSource);
    FiltercxGrid->setLookupSource(u"FiltercxGridDBTableView1DB_PartnerID"_s, PartnersDataSource);
    // Without the options window the grid keeps its default styles.
    if (OptionsForm)
        FiltercxGrid->setStyles(OptionsForm->cxStyle2, OptionsForm->cxStyle1, OptionsForm->cxStyle3);
    cxDBNavigator1->setDataSource(MoneyDataSource);
}

void TFilterForm::connectHandlers()
{
    connect(ui->CloseBtn, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TFilterForm::CloseBtnClick));
    connect(ui->SummBtn, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TFilterForm::SummBtnClick));
    connect(ui->ExportButton, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TFilterForm::ExportButtonClick));
    connect(ui->IsDebtCheckBox, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TFilterForm::FilterClick));
    // Each of the four lookups and both date boxes re-run the whole filter on every change, and
    // their Delete key empties them.
    for (LookupComboBox *box : {ui->cxLookupComboBox2, ui->cxLookupComboBox1, ui->cxLookupComboBox3, ui->cxLookupComboBox4}) {
        connect(box, &LookupComboBox::changed, this, ErrorHandler::guard(this, &TFilterForm::FilterClick));
        connect(box, &LookupComboBox::keyDown, this,
                ErrorHandler::guard([this, box](QKeyEvent *event) { cxLookupComboBox1KeyDown(box, event); }));
    }
    for (DateEdit *box : {ui->cxDateEdit1, ui->cxDateEdit2}) {
        connect(box, &DateEdit::changed, this, ErrorHandler::guard(this, &TFilterForm::FilterClick));
        connect(box, &DateEdit::keyDown, this,
                ErrorHandler::guard([this, box](QKeyEvent *event) { cxDateEdit1KeyDown(box, event); }));
    }
    // Any insert, edit, post, cancel or delete in MoneyTable asks the main window to recompute its
    // balance.
    for (auto signal : {&db::DataSet::afterInsert, &db::DataSet::afterEdit, &db::DataSet::afterPost,
                        &db::DataSet::afterCancel, &db::DataSet::afterDelete})
        connect(MoneyTable, signal, this, ErrorHandler::guard(this, &TFilterForm::NeedBalansUpd));
}

// ---- Window -------------------------------------------------------------------------------

void TFilterForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when the window is restored from the
    // task bar; the tables are then not reopened and the filter band keeps its inputs.
    QWidget::showEvent(event);
    // A window coming back from the task bar is not shown anew.
    if (event->spontaneous())
        return;
    FormDialog::keepAbove(this, PursoForm);
    ErrorHandler::run([this] { FormShow(); });
}

void TFilterForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a hide the program makes closes the tables; minimising the window leaves them open.
    if (!event->spontaneous())
        ErrorHandler::run([this] { FormHide(); });
}

void TFilterForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void TFilterForm::placeParts()
{
    // The band keeps its inputs where they are; the grid takes what the band and the
    // navigator leave.
    ui->JvGradient1->setGeometry(0, ui->JvGradient1->y(), width(), ui->JvGradient1->height());
    // qMax keeps the grid's height at 0 when the window is shorter than the band and the navigator
    // together, 85 pixels.
    FiltercxGrid->setGeometry(0, BandBottom, width(), qMax(0, height() - BandBottom - NavigatorHeight));
    cxDBNavigator1->setGeometry(0, height() - NavigatorHeight, width(), NavigatorHeight);
}

void TFilterForm::FormShow()
{
    // Cleared first, so that a message from an earlier showing does not outlive a successful open.
    m_recordsUnread.clear();
    try {
        MoneyTable->open();
    } catch (const db::DbError &error) {
        // Kept for the export, which has then nothing to write.
        m_recordsUnread = error.message();
        // Rethrown, so the failure is still reported; the lookup tables then stay closed and the
        // filter is not reset.
        throw;
    }
    PersonsTable->open();
    CategoriesTable->open();
    ClientsTable->open();
    PartnersTable->open();
    // ResetFilter acts on the global FilterForm, not on this object.
    ResetFilter();
}

void TFilterForm::FormHide()
{
    // A record still being edited is saved as if the user had left it; should the database
    // refuse it, the error is shown and the change is dropped with the closing table.
    if (MoneyTable->isActive() && MoneyTable->state() != db::DataSet::State::Browse && MoneyTable->isModified())
        ErrorHandler::run([this] { MoneyTable->post(); });
    // All six are closed, SummMoneyTable included, although FormShow does not open it.
    for (db::Table *table : {MoneyTable, PersonsTable, SummMoneyTable, CategoriesTable, ClientsTable, PartnersTable})
        table->close();
}

void TFilterForm::CloseBtnClick()
{
    close();
}

// ---- Filter -------------------------------------------------------------------------------

QString AppendCondition(const QString &filter, const QString &term)
{
    // Starting from an empty text, "WhoID = 3" and then "isDebt = 0" give "WhoID = 3 AND isDebt =
    // 0".
    return filter.isEmpty() ? term : filter + u" AND "_s + term;
}

void ResetFilter()
{
    Ui::TFilterForm *ui = FilterForm->ui.get();
    ui->cxLookupComboBox2->setFocus();
    ui->cxLookupComboBox1->setText(QString());
    ui->cxLookupComboBox2->setText(QString());
    ui->cxLookupComboBox3->setText(QString());
    ui->cxLookupComboBox4->setText(QString());
    ui->cxDateEdit1->clear();
    ui->cxDateEdit2->clear();
    ui->IsDebtCheckBox->setCheckState(Qt::PartiallyChecked);
    // The filters are switched off but their text stays; the next FilterClick overwrites it.
    FilterForm->MoneyTable->setFiltered(false);
    FilterForm->SummMoneyTable->setFiltered(false);
}

void TFilterForm::FilterClick()
{
    // Built from nothing on each call, so an input that was emptied simply drops its term.
    QString filter;
    const auto keyTerm = [&filter](const LookupComboBox *box, const QString &field) {
        // An empty box text means no condition, whatever editValue holds; otherwise the key is
        // written as a plain number.
        if (!box->text().isEmpty())
            filter = AppendCondition(filter, field + u" = "_s + QString::number(box->editValue().toInteger()));
    };
    // A date box adds its term only once it holds a whole date, not while one is being typed.
    const auto dateTerm = [&filter](const DateEdit *box, const QString &op) {
        // The date goes in quotes in the form db::DateText::toText gives.
        if (box->date().isValid())
            filter = AppendCondition(filter, u"Data "_s + op + u" '"_s + db::DateText::toText(box->date()) + u"'"_s);
    };
    keyTerm(ui->cxLookupComboBox1, u"WhoID"_s);
    keyTerm(ui->cxLookupComboBox2, u"CategoryID"_s);
    keyTerm(ui->cxLookupComboBox3, u"ClientID"_s);
    keyTerm(ui->cxLookupComboBox4, u"PartnerID"_s);
    dateTerm(ui->cxDateEdit1, u">="_s);
    dateTerm(ui->cxDateEdit2, u"<="_s);
    // Checked keeps debts only, unchecked keeps non-debts, and the partial state adds no term.
    if (ui->IsDebtCheckBox->checkState() == Qt::Checked)
        filter = AppendCondition(filter, u"isDebt = 1"_s);
    else if (ui->IsDebtCheckBox->checkState() == Qt::Unchecked)
        filter = AppendCondition(filter, u"isDebt = 0"_s);
    MoneyTable->setFilter(filter);
    // An empty filter switches filtering off, so every record shows again.
    MoneyTable->setFiltered(!filter.isEmpty());
}

// Shared by all four lookup boxes, whatever its name says; `sender` tells which box got the key.
void TFilterForm::cxLookupComboBox1KeyDown(LookupComboBox *sender, QKeyEvent *event)
{
    // Whatever the modifiers; the box still gets the key afterwards.
    if (event->key() == Qt::Key_Delete)
        sender->setText(QString());
}

// Shared by both date boxes.
void TFilterForm::cxDateEdit1KeyDown(DateEdit *sender, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete)
        sender->clear();
}

void TFilterForm::NeedBalansUpd()
{
    // Dereferences the main window, which must exist by the time MoneyTable changes.
    PursoForm->UpdateBalans();
}

// ---- Totals and export --------------------------------------------------------------------

void TFilterForm::SummBtnClick()
{
    // The totals read both tables, SummMoneyTable and the filtered MoneyTable.
    ReviewTotals::show(this, SummMoneyTable, MoneyTable);
}

QString TFilterForm::runSaveDialog(QWidget *owner, const QString &offered)
{
    QFileDialog dialog(owner, u"Сохранить выборку"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({u"Файл Excel (*.xls)"_s, u"Все файлы (*)"_s});
    // A name typed without a suffix gets ".xls", so "Report" becomes "Report.xls".
    dialog.setDefaultSuffix(u"xls"_s);
    // An existing file is overwritten without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(offered);
    // Cancelling, or a dialog that returns no file, gives an empty name, which the caller takes as
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TFilterForm::ExportButtonClick()
{
    // An empty grid because the records could not be read is no selection: a workbook of
    // the header alone would pass for one.
    if (!MoneyTable->isActive())
        throw db::DbError(u"Выборка не записана в файл: записи не удалось прочитать из базы данных. "_s + m_recordsUnread);
    // The test hook, when set, replaces the real dialog.
    const QString name = saveDialog ? saveDialog(this, m_saveFileName) : runSaveDialog(this, m_saveFileName);
    // A cancel leaves the offered name as it was.
    if (name.isEmpty())
        return;
    m_saveFileName = name;
    // Writes what the grid shows, so the current filter, sorting and grouping are in the file.
    GridExcelExport::write(name, FiltercxGrid->exportStream());
}
