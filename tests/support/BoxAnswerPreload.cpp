// Preloaded into a program under test (LD_PRELOAD), this answers the program's modal windows
// as a user would press OK, and prints each one's title and text on standard output as
// "modal: <title> | <text>", so that a test can run the real executable offscreen.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void answerModalWindows()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        const auto *box = qobject_cast<QMessageBox *>(modal);
        const QString line = QStringLiteral("modal: %1 | %2\n").arg(modal->windowTitle(), box ? box->text() : QString());
        std::fputs(line.toUtf8().constData(), stdout);
        std::fflush(stdout);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QMessageBox::Ok);
        else
            modal->close();
    });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(answerModalWindows)
