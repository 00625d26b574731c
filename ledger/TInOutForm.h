#pragma once

#include <QWidget>

class QLabel;

/// The income and expense entry window.
class TInOutForm : public QWidget
{
    Q_OBJECT
public:
    explicit TInOutForm(QWidget *parent = nullptr);
    ~TInOutForm() override;
};

extern TInOutForm *InOutForm;
