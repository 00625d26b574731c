#pragma once

#include <QDialog>

/// The settings window.
class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;
};

extern TOptionsForm *OptionsForm;
