#pragma once

#include <QDialog>

/// The login window.
class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *parent = nullptr);
    ~TLoginForm() override;
};

extern TLoginForm *LoginForm;
