/*
 * Runs the login dialog over the Persons table of PursoForm's connection. The lookup box lists the
 * users through DataSource1. "Ввод", or Return in the password box, filters the table to the
 * chosen user and compares the stored Password with the digest of the typed text. Every end of the
 * dialog passes through done, which deactivates the table before the base dialog closes, so the
 * table is only active while the dialog is running.
 */
#include "TLoginForm.h"
#include "ui_TLoginForm.h"

#include "DataSource.h"
#include "ErrorHandler.h"
#include "MessageBox.h"
#include "ModalResult.h"
#include "ServiceUnit.h"
#include "TAboutForm.h"
#include "TPursoForm.h"
#include "Table.h"

#include <QKeyEvent>
#include <QTabWidget>

using namespace Qt::StringLiterals;

TLoginForm *LoginForm = nullptr;

TLoginForm::TLoginForm(QWidget *parent)
    : FormDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TLoginForm>())
{
    ui->setupUi(this);
    ui->Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->acLabel1->adjustSize();
    ui->acLabel2->adjustSize();

    // PursoForm and its connection must already exist, because the table is opened here.
    // FormCreate then sets the same table active again.
    ADOTable1 = new db::Table(PursoForm->MainADOConnection, u"Persons"_s, this);
    ADOTable1->open();
    DataSource1 = new db::DataSource(ADOTable1, this);
    ui->cxLookupComboBox1->setListSource(DataSource1);

    using EH = ErrorHandler;
    connect(ui->GradBtn1, &QAbstractButton::clicked, this, EH::guard(this, &TLoginForm::GradBtn1Click));
    connect(ui->GradBtn2, &QAbstractButton::clicked, this, EH::guard(this, &TLoginForm::GradBtn2Click));
    connect(ui->HelpBtn, &QAbstractButton::clicked, this, EH::guard(this, &TLoginForm::HelpBtnClick));
    // The filter lets Return and Enter in the password box press "Ввод". See eventFilter.
    ui->cxTextEdit2->installEventFilter(this);

    ErrorHandler::run([this] { FormCreate(); });
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::FormCreate()
{
    ADOTable1->setActive(true);
}

void TLoginForm::FormClose()
{
    ADOTable1->setActive(false);
}

void TLoginForm::GradBtn1Click()
{
    if (ui->cxLookupComboBox1->text().isEmpty()) {
        MessageBox::show(this, u"Выберите пользователя."_s, u"Внимание"_s, MessageBox::IconWarning);
        return;
    }
    // The edit value is the key of the row chosen in the list. Because the filter text is built
    // with QString::number, only digits and a possible sign come from it.
    const qint64 id = ui->cxLookupComboBox1->editValue().toInteger();
    ADOTable1->setFilter(u"PersonID = "_s + QString::number(id));
    ADOTable1->setFiltered(true);

    const QString digest = passwordDigest(ui->cxTextEdit2->text());
    // If the filter matches no row, stored stays a null string, so the check against the digest
    // fails.
    const QString stored = ADOTable1->isEmpty() ? QString() : ADOTable1->fieldByName(u"Password"_s).asString();
    if (stored != digest) {
        MessageBox::show(this, u"Неверный пароль. Попытайтесь ещё."_s, u"Ошибка"_s, MessageBox::IconWarning);
        ui->cxTextEdit2->clear();
        // The filter is dropped only on a mismatch. After a match the table stays filtered until
        // done deactivates it.
        ADOTable1->setFiltered(false);
        return;
    }
    PursoForm->UserID = int(id);
    PursoForm->AddOnly = ADOTable1->fieldByName(u"AddOnly"_s).asBoolean();
    PursoForm->UserName = ui->cxLookupComboBox1->text();
    done(mrOk);
}

void TLoginForm::GradBtn2Click()
{
    done(mrCancel);
}

void TLoginForm::HelpBtnClick()
{
    AboutForm->PageControl->setCurrentWidget(AboutForm->HelpTabSheet);
    AboutForm->exec();
}

void TLoginForm::cxTextEdit2KeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ui->GradBtn1->click();
}

// reject, "Отмена" and a successful login all arrive here, so FormClose runs once for each way the
// dialog ends.
void TLoginForm::done(int result)
{
    ErrorHandler::run([this] { FormClose(); });
    FormDialog::done(result);
}

void TLoginForm::reject()
{
    // Closing the window by the window system counts as "Отмена".
    done(mrCancel);
}


bool TLoginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->cxTextEdit2 && event->type() == QEvent::KeyPress)
        ErrorHandler::run([&] { cxTextEdit2KeyDown(static_cast<QKeyEvent *>(event)); });
    // The key press still goes on to the base filter, so the password box sees it after "Ввод" has
    // been clicked.
    return FormDialog::eventFilter(watched, event);
}
