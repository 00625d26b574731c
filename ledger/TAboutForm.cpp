#include "TAboutForm.h"

TAboutForm *AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
}

TAboutForm::~TAboutForm() = default;
