#pragma once

#include <QApplication>

/// The program's application object. Besides QApplication it lets a focused button take Enter
/// as it takes the space bar (ButtonKeys), and it shows, through ErrorHandler, any exception
/// that an event handler lets escape, and goes on; handlers connected through
/// ErrorHandler::guard() never get that far. This is a backstop: an exception that has crossed
/// Qt's own code may have skipped Qt's clean-up on the way.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
