#include "StartUp.h"

#include "DbError.h"
#include "FocusHighlighter.h"
#include "LockWait.h"
#include "MessageBox.h"
#include "ModalResult.h"
#include "TAboutForm.h"
#include "TFilterForm.h"
#include "TInOutForm.h"
#include "TLoginForm.h"
#include "TOptionsForm.h"
#include "TPursoForm.h"
#include "TWaitForm.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The windows go in the reverse order of their making: the main window, whose connection
// the others' data sets use, last.
void freeWindows()
{
    delete AboutForm;
    AboutForm = nullptr;
    delete LoginForm;
    LoginForm = nullptr;
    delete FilterForm;
    FilterForm = nullptr;
    delete OptionsForm;
    OptionsForm = nullptr;
    delete InOutForm;
    InOutForm = nullptr;
    delete PursoForm;
    PursoForm = nullptr;
}

/// False, with the error shown, when a window could not be made; start-up then ends.
bool createWindows()
{
    try {
        PursoForm = new TPursoForm;
        InOutForm = new TInOutForm;
        OptionsForm = new TOptionsForm;
        FilterForm = new TFilterForm;
        LoginForm = new TLoginForm;
        AboutForm = new TAboutForm;
        return true;
    } catch (const db::DbError &error) {
        MessageBox::show(nullptr, error.message(), u"Ошибка"_s, MessageBox::IconError);
    } catch (const std::exception &error) {
        MessageBox::show(nullptr, QString::fromUtf8(error.what()), u"Ошибка"_s, MessageBox::IconError);
    }
    freeWindows();
    return false;
}

// While start-up waits for another program to let go of the file, no window of the program is
// up yet for the wait cursor to show over: a small window says what it waits for.
class FileBusyNotice
{
public:
    FileBusyNotice()
    {
        db::LockWait::setNotice([this] {
            m_window = std::make_unique<TWaitForm>(TWaitForm::FileBusy);
            m_window->showAndPaint();
        }, [this] { m_window.reset(); });
    }
    ~FileBusyNotice() { db::LockWait::setNotice({}, {}); }

    FileBusyNotice(const FileBusyNotice &) = delete;
    FileBusyNotice &operator=(const FileBusyNotice &) = delete;

private:
    std::unique_ptr<TWaitForm> m_window;
};

// The program speaks Russian; where no locale is set at all ("C" or "POSIX"), dates and
// amounts follow Russian conventions too rather than the neutral ones.
void chooseLocale()
{
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

} // namespace

namespace StartUp {

int run(const std::function<void(TLoginForm *)> &beforeLogin)
{
    // The main window's creation replaces this title before any window is shown.
    QCoreApplication::setApplicationName(u"Purso_2"_s);
    FocusHighlighter::install();
    chooseLocale();
    {
        const FileBusyNotice notice;
        if (!createWindows())
            return 1;
    }

    // Damage among the records, found while the login window shows, ends start-up as damage
    // found before it does: nothing has been written, and no one has logged in.
    QString refusal;
    QObject::connect(PursoForm, &TPursoForm::damagedBeforeLogin, LoginForm, [&refusal](const QString &message) {
        refusal = message;
        LoginForm->done(mrCancel);
    });
    // Once the login window is up: the check's connection is opened on this thread.
    QTimer::singleShot(0, LoginForm, [] { PursoForm->startRecordsCheck(); });
    if (beforeLogin)
        beforeLogin(LoginForm);
    const int loginResult = LoginForm->exec();
    if (!refusal.isEmpty()) {
        freeWindows();
        MessageBox::show(nullptr, refusal, u"Ошибка"_s, MessageBox::IconError);
        return 1;
    }
    if (loginResult != mrOk) {
        // Without its main window (and so its connection) the program has nothing to show.
        delete PursoForm;
        PursoForm = nullptr;
        freeWindows();
        return 0;
    }
    PursoForm->show();
    const int exitCode = QApplication::exec();
    freeWindows();
    return exitCode;
}

} // namespace StartUp
