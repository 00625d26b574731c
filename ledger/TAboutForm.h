#pragma once

#include <QDialog>

/// The about and help window.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;
};

extern TAboutForm *AboutForm;
