/*
 * Runs the window for entering one money record. Each showing the program asks for opens the
 * category, client and partner tables behind its three lookups and empties the fields; each such
 * hiding closes them. Add checks that a category and a date are given, inserts one row through
 * ADOQuery1 with InsertStatement and, once the database reports one row written, refreshes the
 * main window's balance and empties the fields again. The main window must exist before
 * construction, as its connection is read then, and the global InOutForm must be set before
 * showing, since ClearEntryFields works through it.
 */
#include "TInOutForm.h"
#include "ui_TInOutForm.h"

#include "DataSource.h"
#include "ErrorHandler.h"
#include "FormDialog.h"
#include "MessageBox.h"
#include "Query.h"
#include "TPursoForm.h"
#include "Table.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

TInOutForm *InOutForm = nullptr;

TInOutForm::TInOutForm(QWidget *parent)
    // A dialog to the window manager, so that it can stay above the main window (showEvent).
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TInOutForm>())
{
    ui->setupUi(this);
    InOutTitleLabel = ui->InOutTitleLabel;
    IsDebtLabel = ui->IsDebtLabel;
    createDataSets();
    connectHandlers();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TInOutForm::~TInOutForm() = default;

void TInOutForm::createDataSets()
{
    // Dereferenced unchecked: the main window must be created first.
    db::Connection *connection = PursoForm->MainADOConnection;
    ADOQuery1 = new db::Query(this);
    ADOQuery1->setObjectName(u"ADOQuery1"_s);
    ADOQuery1->setConnection(connection);
    auto makeTable = [this, connection](const QString &name, const QString &tableName) {
        auto *table = new db::Table(connection, tableName, this);
        table->setObjectName(name);
        return table;
    };
    CategoriesTable = makeTable(u"CategoriesTable"_s, u"Categories"_s);
    ClientsTable = makeTable(u"ClientsTable"_s, u"Clients"_s);
    PartnersTable = makeTable(u"PartnersTable"_s, u"Partners"_s);
    CategoriesDataSource = new db::DataSource(CategoriesTable, this);
    CategoriesDataSource->setObjectName(u"CategoriesDataSource"_s);
    ClientsDataSource = new db::DataSource(ClientsTable, this);
    ClientsDataSource->setObjectName(u"ClientsDataSource"_s);
    PartnersDataSource = new db::DataSource(PartnersTable, this);
    PartnersDataSource->setObjectName(u"PartnersDataSource"_s);
}

void TInOutForm::connectHandlers()
{
    // Each lookup gets its list and a Delete key that empties it.
    bindLookup(ui->CategoriesComboBox, CategoriesDataSource);
    bindLookup(ui->ClientsComboBox, ClientsDataSource);
    bindLookup(ui->PartnersComboBox, PartnersDataSource);
    connect(ui->CloseBtn, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TInOutForm::CloseClick));
    // Both close buttons only close the window; nothing typed is saved.
    connect(ui->CloseBtn2, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TInOutForm::CloseClick));
    connect(ui->AddBtn, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TInOutForm::AddBtnClick));
}

void TInOutForm::bindLookup(LookupComboBox *box, db::DataSource *source)
{
    box->setListSource(source);
    connect(box, &LookupComboBox::keyDown, this,
            ErrorHandler::guard([this, box](QKeyEvent *event) { ClearComboBoxKeyDown(box, event); }));
}

void TInOutForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is not shown anew.
    if (event->spontaneous())
        return;
    FormDialog::keepAbove(this, PursoForm);
    ErrorHandler::run([this] { FormShow(); });
}

void TInOutForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        ErrorHandler::run([this] { FormHide(); });
}

void TInOutForm::FormShow()
{
    CategoriesTable->open();
    ClientsTable->open();
    PartnersTable->open();
    ClearEntryFields();
}

// Only the lookup tables are closed; ADOQuery1 keeps its last statement.
void TInOutForm::FormHide()
{
    CategoriesTable->close();
    ClientsTable->close();
    PartnersTable->close();
}

void TInOutForm::CloseClick()
{
    close();
}

void TInOutForm::ClearComboBoxKeyDown(LookupComboBox *sender, QKeyEvent *event)
{
    // Whatever the modifiers; the box still gets the key afterwards.
    if (event->key() == Qt::Key_Delete)
        sender->setText(QString());
}

// An empty box gives 0, which is what the row stores for no client or no partner.
int TInOutForm::chosenKey(const LookupComboBox *box) const
{
    return box->text().isEmpty() ? 0 : int(box->editValue().toInteger());
}

void TInOutForm::AddBtnClick()
{
    if (ui->CategoriesComboBox->text().isEmpty()) {
        MessageBox::show(this, u"Укажите категорию!"_s, u"Внимание"_s, MessageBox::IconWarning);
        return;
    }
    // A record without a date would drop out of every date filter of the review window.
    const QDate date = ui->cxDateEdit->date();
    if (!date.isValid()) {
        MessageBox::show(this, u"Укажите дату!"_s, u"Внимание"_s, MessageBox::IconWarning);
        return;
    }
    const int clientId = chosenKey(ui->ClientsComboBox);
    const int partnerId = chosenKey(ui->PartnersComboBox);
    const db::Currency typed = ui->qMoneyCxCurrencyEdit->value();
    // A Tag of 2 stores the typed amount negated, so 150 is written as -150; any other Tag writes
    // it as typed.
    const db::Currency amount = Tag == 2 ? -typed : typed;
    ADOQuery1->setSql(QString::fromUtf16(InsertStatement));
    // The order of these values has to follow the parameters of InsertStatement.
    ADOQuery1->setParameters({
        ui->BillNoCxTextEdit->text(),
        ui->CommentCxTextEdit->text(),
        PursoForm->UserID,
        clientId,
        partnerId,
        date,
        amount,
        ui->CategoriesComboBox->editValue().toInteger(),
        ui->IsDebtCxCheckBox->isChecked(),
    });
    // Anything but exactly one row written counts as a failure; the fields are then kept, so the
    // user can try again.
    if (ADOQuery1->execSql() != 1) {
        MessageBox::show(this, u"Не удалось сохранить информацию."_s, u"Ошибка"_s, MessageBox::IconError);
        return;
    }
    MessageBox::show(this, u"Информацмя успешно сохранена."_s, u"Всё ОК"_s, MessageBox::IconInformation);
    PursoForm->UpdateBalans();
    // The lookups stay open, so the next record can be entered straight away.
    ClearEntryFields();
}

void ClearEntryFields()
{
    Ui::TInOutForm &ui = *InOutForm->ui;
    ui.BillNoCxTextEdit->setText(QString());
    ui.ClientsComboBox->setText(QString());
    ui.PartnersComboBox->setText(QString());
    ui.CategoriesComboBox->setText(QString());
    // The date goes back to today rather than to empty, so Add accepts it without retyping.
    ui.cxDateEdit->setDate(QDate::currentDate());
    ui.qMoneyCxCurrencyEdit->setValue(db::Currency());
    ui.CommentCxTextEdit->setText(QString());
    ui.IsDebtCxCheckBox->setChecked(false);
    ui.BillNoCxTextEdit->setFocus();
}
