#pragma once

#include <QWidget>

class QLabel;

/// The review window.
class TFilterForm : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterForm(QWidget *parent = nullptr);
    ~TFilterForm() override;
};

extern TFilterForm *FilterForm;
