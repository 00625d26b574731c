#include "TInOutForm.h"

TInOutForm *InOutForm = nullptr;

TInOutForm::TInOutForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
}

TInOutForm::~TInOutForm() = default;
