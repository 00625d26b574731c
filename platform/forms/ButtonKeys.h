#pragma once

#include <QObject>

class QCoreApplication;

/// Makes a focused push or tool button take Enter and keypad Enter exactly as it takes the
/// space bar (pressed on the key going down, clicked on it coming up), in every window of the
/// application, plain windows and message boxes alike. Enter on anything but a focused button
/// is left to the widget and its window.
///
///     ButtonKeys::install(&app);
class ButtonKeys : public QObject
{
    Q_OBJECT
public:
    /// Puts the filter on `application`; installing it again does nothing.
    static void install(QCoreApplication *application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
