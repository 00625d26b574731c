#include "TFilterForm.h"

TFilterForm *FilterForm = nullptr;

TFilterForm::TFilterForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
}

TFilterForm::~TFilterForm() = default;
