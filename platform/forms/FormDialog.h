#pragma once

#include <QDialog>

class QScreen;

/// A modally shown window of the program's forms. Its buttons are neither default nor cancel
/// buttons: Escape does nothing, and Enter presses only the button that has the focus (as the
/// space bar does; see ButtonKeys).
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::FramelessWindowHint);

    /// Unless it has been placed, the window opens at the centre of its screen; Qt's own
    /// placement would allow for a title bar that the forms' windows do not have.
    void setVisible(bool visible) override;

    /// Moves `window` to the exact centre of the screen's available area (none: stays put).
    static void centreOnScreen(QWidget *window, const QScreen *screen);

    /// Makes the window manager keep the top-level `window` above `owner` and group the two
    /// (the window becomes transient for its owner). Call it as the window is shown, from its
    /// showEvent(); it takes effect for windows of the dialog type.
    static void keepAbove(QWidget *window, const QWidget *owner);

protected:
    /// The window is kept above the window that was active when it was opened.
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
