#include "TOptionsForm.h"

TOptionsForm *OptionsForm = nullptr;

TOptionsForm::TOptionsForm(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
}

TOptionsForm::~TOptionsForm() = default;
