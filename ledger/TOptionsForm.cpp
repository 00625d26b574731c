/*
 * Runs the settings dialog, which edits the Persons, Categories, Clients and Partners tables in
 * four grids. Each grid has a navigator, and the Edit, bookmark and Filter buttons on every
 * navigator are disabled. The tables are opened on each show that Qt itself raises and closed on
 * the matching hide. A pending edit is posted before its table closes. The password button writes
 * the digest of the typed text into the Persons row that holds the focus, using a statement with
 * bound values, and then rereads the table so the grid matches the file.
 */
#include "TOptionsForm.h"
#include "ui_TOptionsForm.h"

#include "DataSource.h"
#include "DbError.h"
#include "ErrorHandler.h"
#include "GridStyle.h"
#include "MessageBox.h"
#include "ModalResult.h"
#include "NavigatorButton.h"
#include "Query.h"
#include "ServiceUnit.h"
#include "TPursoForm.h"
#include "Table.h"

#include <QApplication>
#include <QHideEvent>
#include <QShowEvent>

TOptionsForm *OptionsForm = nullptr;

namespace {

// The digest and the user's key travel as bound values.
constexpr char16_t UpdatePasswordStatement[] = u"UPDATE Persons SET Persons.Password = ? WHERE Persons.PersonID = ?;";

} // namespace

TOptionsForm::TOptionsForm(QWidget *parent)
    : FormDialog(parent, Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TOptionsForm>())
{
    ui->setupUi(this);
    // Labels take the width of their caption, so that a wider substitute font does not cut it.
    for (QLabel *label : {ui->PursoLabelTop, ui->RxLabel5})
        label->resize(qMax(label->width(), label->sizeHint().width()), label->height());
    createStyles();
    createDataSets();
    bindGrids();
    // The users grid leads the tab order, so it takes the focus when the window opens.
    ui->cxGrid1->setFocus();
    connect(ui->CloseBtn, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TOptionsForm::CloseBtnClick));
    // This close button calls done directly. CloseBtn goes through CloseBtnClick and the error
    // guard. Both end the dialog with mrCancel.
    connect(ui->CloseBtn2, &QAbstractButton::clicked, this, [this] { done(mrCancel); });
    connect(ui->GradBtn1, &QAbstractButton::clicked, this, ErrorHandler::guard(this, &TOptionsForm::GradBtn1Click));
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::createStyles()
{
    cxStyle1 = new GridStyle(QColor(Qt::white), this);
    cxStyle1->setObjectName(QStringLiteral("cxStyle1"));
    // The second style follows the system palette, so its colour changes with the desktop theme.
    cxStyle2 = new GridStyle(QApplication::palette().color(QPalette::ToolTipBase), this);
    cxStyle2->setObjectName(QStringLiteral("cxStyle2"));
    cxStyle3 = new GridStyle(QColor(226, 226, 226), this);
    cxStyle3->setObjectName(QStringLiteral("cxStyle3"));
}

void TOptionsForm::createDataSets()
{
    // Without PursoForm the tables are built with no connection, and opening them would then have
    // nothing to read from.
    db::Connection *connection = PursoForm ? PursoForm->MainADOConnection : nullptr;
    const auto table = [this, connection](const QString &name, const QString &objectName) {
        auto *t = new db::Table(connection, name, this);
        t->setObjectName(objectName);
        return t;
    };
    PersonsTable = table(QStringLiteral("Persons"), QStringLiteral("PersonsTable"));
    CategoriesTable = table(QStringLiteral("Categories"), QStringLiteral("CategoriesTable"));
    ClientsTable = table(QStringLiteral("Clients"), QStringLiteral("ClientsTable"));
    PartnersTable = table(QStringLiteral("Partners"), QStringLiteral("PartnersTable"));
    PersonsDataSource = new db::DataSource(PersonsTable, this);
    CategoriesDataSource = new db::DataSource(CategoriesTable, this);
    ClientsDataSource = new db::DataSource(ClientsTable, this);
    PartnersDataSource = new db::DataSource(PartnersTable, this);
    ADOQuery1 = new db::Query(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setConnection(connection);
}

void TOptionsForm::bindGrids()
{
    const std::pair<DataGrid *, db::DataSource *> grids[] = {
        {ui->ClientsCxGrid, ClientsDataSource},
        {ui->PartnersCxGrid, PartnersDataSource},
        {ui->cxGrid1, PersonsDataSource},
        {ui->cxGrid2, CategoriesDataSource},
    };
    // All four grids share the same three style objects. A change to one style therefore shows in
    // every grid, and in the review grid as well.
    for (const auto &[grid, source] : grids) {
        grid->setDataSource(source);
        grid->setStyles(cxStyle2, cxStyle3, cxStyle1);
    }
    ui->cxDBNavigator4->setDataSource(ClientsDataSource);
    ui->cxDBNavigator3->setDataSource(PartnersDataSource);
    ui->cxDBNavigator1->setDataSource(PersonsDataSource);
    ui->cxDBNavigator2->setDataSource(CategoriesDataSource);
    for (DbNavigator *navigator : {ui->cxDBNavigator1, ui->cxDBNavigator2, ui->cxDBNavigator3, ui->cxDBNavigator4})
        for (int index : {DbNavigator::Edit, DbNavigator::SaveBookmark, DbNavigator::GotoBookmark, DbNavigator::Filter})
            navigator->button(index)->setEnabled(false);
}

void TOptionsForm::FormShow()
{
    // The tables are reopened on every show, so rows changed elsewhere since the last visit are
    // read again.
    PersonsTable->open();
    CategoriesTable->open();
    ClientsTable->open();
    PartnersTable->open();
}

void TOptionsForm::FormHide()
{
    closeTable(PersonsTable);
    closeTable(CategoriesTable);
    closeTable(ClientsTable);
    closeTable(PartnersTable);
}

void TOptionsForm::closeTable(db::Table *table)
{
    // A row still being edited when the window closes is saved as if the user had left it;
    // should the database refuse it, the error is shown and the change is dropped.
    if (table->state() != db::DataSet::State::Browse && table->isModified())
        ErrorHandler::run([table] { table->post(); });
    // The table is closed even when the post fails, and the refused change is lost with it.
    table->close();
}

void TOptionsForm::GradBtn1Click()
{
    const QString digest = passwordDigest(ui->cxTextEdit1->text());
    // The first column of the current row is taken as the user's key. A row that has not been
    // saved yet does not parse as a number, so the throw below stops the update.
    const QString key = PersonsTable->field(0).asString();
    bool isNumber = false;
    const qint64 personId = key.toLongLong(&isNumber);
    if (!isNumber)
        throw db::DbError(QStringLiteral("Не удалось сохранить пароль: у выбранной строки списка пользователей нет кода. "
                                         "Сохраните нового пользователя, прежде чем задавать ему пароль."));
    // An unsaved change of the same user is saved first; afterwards the list reads the user
    // back, so that a later change of the row does not look like a conflict with the new password.
    if (PersonsTable->state() == db::DataSet::State::Edit)
        PersonsTable->post();
    ADOQuery1->setSql(QString::fromUtf16(UpdatePasswordStatement));
    ADOQuery1->setParameters({db::Value(digest), db::Value(personId)});
    // execSql returns the number of rows changed. Exactly one means the user's row was found. Any
    // other count, such as zero after the user has been deleted, is reported as a failure, and the
    // typed password is kept in the box.
    if (ADOQuery1->execSql() == 1) {
        PersonsTable->refresh();
        MessageBox::show(this, QStringLiteral("Пароль успешно сохранен."), QStringLiteral("Всё ОК"), MessageBox::IconInformation);
        ui->cxTextEdit1->clear();
    } else {
        MessageBox::show(this, QStringLiteral("Не удалось сохранить пароль."), QStringLiteral("Ошибка"), MessageBox::IconError);
    }
}

void TOptionsForm::CloseBtnClick()
{
    done(mrCancel);
}

void TOptionsForm::showEvent(QShowEvent *event)
{
    FormDialog::showEvent(event);
    // Show and hide events that the window system raises on its own, such as restoring a minimised
    // window, are spontaneous. Skipping them keeps the tables from being reopened or closed while
    // the dialog stays on screen.
    if (!event->spontaneous())
        ErrorHandler::run([this] { FormShow(); });
}

void TOptionsForm::hideEvent(QHideEvent *event)
{
    FormDialog::hideEvent(event);
    // Only a hide that Qt raises, such as the one from done, posts and closes the tables.
    if (!event->spontaneous())
        ErrorHandler::run([this] { FormHide(); });
}

