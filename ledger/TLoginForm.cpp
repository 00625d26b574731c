#include "TLoginForm.h"

TLoginForm *LoginForm = nullptr;

TLoginForm::TLoginForm(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
}

TLoginForm::~TLoginForm() = default;
