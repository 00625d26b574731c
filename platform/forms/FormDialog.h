#pragma once

#include <QDialog>

/// A modally shown window of the program's forms. Its buttons are neither default nor cancel
/// buttons: Escape does nothing, and Enter presses only the button that has the focus (as the
/// space bar does).
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::FramelessWindowHint);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
