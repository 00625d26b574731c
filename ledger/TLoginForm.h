#pragma once

#include "FormDialog.h"

#include <memory>

class QKeyEvent;

namespace db {
class DataSource;
class Table;
}

namespace Ui {
class TLoginForm;
}

/// The login window: the user picks a name and types the password; "Ввод" checks it against
/// the stored digest and, on a match, writes the login state into the main window and ends
/// with mrOk. "Отмена", or closing the window any other way, ends it with mrCancel.
class TLoginForm : public FormDialog
{
    Q_OBJECT
public:
    /// Opens the users table on PursoForm's connection; an error there falls to the caller.
    explicit TLoginForm(QWidget *parent = nullptr);
    ~TLoginForm() override;

    db::Table *ADOTable1 = nullptr;
    db::DataSource *DataSource1 = nullptr;

    // Handlers.
    void GradBtn1Click();
    void GradBtn2Click();
    void HelpBtnClick();
    void FormCreate();
    void FormClose();
    void cxTextEdit2KeyDown(QKeyEvent *event);

    void done(int result) override;
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TLoginForm> ui;
};

extern TLoginForm *LoginForm;
