/*
 * Tests the error handler and the application object. The handler wraps a slot so that an
 * exception thrown inside it shows a critical message box instead of escaping; the application
 * object does the same for exceptions that escape event delivery. ModalAnswerer closes each box
 * and records its text and title. init sets the title every box uses. main builds an Application
 * itself rather than using QTEST_MAIN, so the last test can check the application's own catching.
 */
#include "Application.h"
#include "DbError.h"
#include "ErrorHandler.h"

#include "ModalAnswerer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

/// A window with handlers in the shape the forms have: named member functions that may throw.
class Form : public QWidget
{
public:
    // Records which parts of a handler ran, so a test can see where a throw cut it short.
    QStringList steps;

    void AddBtnClick()
    {
        steps << u"before"_s;
        throw db::DbError(u"Ошибка записи: таблица MoneyTable занята"_s);
        steps << u"after"_s;  // never reached
    }
    void CheckedClick(bool checked) { steps << (checked ? u"checked"_s : u"unchecked"_s); }
    void PlainFailure() { throw std::runtime_error("Сбой движка базы данных"); }
};

/// An object whose handling of user events throws, as an unguarded handler would.
class Thrower : public QObject
{
public:
    int handled = 0;

protected:
    // A User event always throws; a User + 1 event is counted and reported handled, to show
    // delivery goes on after a throw.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw db::DbError(u"Необработанная ошибка"_s);
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

class ErrorHandlerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void guardSkipsTheRestAndShowsTheError();
    void guardPassesSignalArguments();
    void textOfOtherExceptionsIsShown();
    void errorBoxHasTheErrorIcon();
    void titleFallsBackToTheDisplayName();
    void applicationShowsWhatHandlersLetThrough();
};

void ErrorHandlerTest::init()
{
    ErrorHandler::setApplicationTitle(u"Purso 2.0"_s);
}

void ErrorHandlerTest::guardSkipsTheRestAndShowsTheError()
{
    Form form;
    auto *button = new QPushButton(&form);
    // guard turns the member function into a callable the signal can invoke, catching what it
    // throws.
    QObject::connect(button, &QAbstractButton::clicked, &form,
                     ErrorHandler::guard(&form, &Form::AddBtnClick));
    ModalAnswerer answerer;

    button->click();
    // Only "before": the throw skips the rest of the handler.
    QCOMPARE(form.steps, QStringList{u"before"_s});
    QCOMPARE(answerer.texts(), QStringList{u"Ошибка записи: таблица MoneyTable занята"_s});
    QCOMPARE(answerer.titles(), QStringList{u"Purso 2.0"_s});

    // The program goes on: the same handler runs again on the next click.
    button->click();
    QCOMPARE(form.steps, (QStringList{u"before"_s, u"before"_s}));
    QCOMPARE(answerer.count(), 2);
}

void ErrorHandlerTest::guardPassesSignalArguments()
{
    Form form;
    auto *button = new QPushButton(&form);
    button->setCheckable(true);
    QObject::connect(button, &QAbstractButton::clicked, &form,
                     ErrorHandler::guard(&form, &Form::CheckedClick));
    int seen = -1;
    auto *spin = new QSpinBox(&form);
    QObject::connect(spin, &QSpinBox::valueChanged, &form,
                     ErrorHandler::guard([&seen](int value) { seen = value; }));
    int calls = 0;
    // A lambda with no parameters connects to the same int signal and simply ignores the value.
    QObject::connect(spin, &QSpinBox::valueChanged, &form, ErrorHandler::guard([&calls] { ++calls; }));

    button->click();
    button->click();
    spin->setValue(7);
    QCOMPARE(form.steps, (QStringList{u"checked"_s, u"unchecked"_s}));
    QCOMPARE(seen, 7);
    // One setValue emits valueChanged once, so each lambda ran exactly once.
    QCOMPARE(calls, 1);
}

void ErrorHandlerTest::textOfOtherExceptionsIsShown()
{
    Form form;
    ModalAnswerer answerer;
    // Called directly, with no signal involved; for a std::runtime_error the box shows the text
    // the exception carries.
    ErrorHandler::guard(&form, &Form::PlainFailure)();
    QCOMPARE(answerer.texts(), QStringList{u"Сбой движка базы данных"_s});
}

void ErrorHandlerTest::errorBoxHasTheErrorIcon()
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QTimer timer;
    // Polls every 10 ms for the modal box, records its icon and buttons, then accepts it;
    // showException does not return until the box is closed.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            box->accept();
        }
    });
    timer.start(10);
    ErrorHandler::showException(std::runtime_error("x"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QStringList{u"OK"_s});
}

void ErrorHandlerTest::titleFallsBackToTheDisplayName()
{
    // With no title set, applicationTitle falls back to the display name.
    ErrorHandler::setApplicationTitle(QString());
    QGuiApplication::setApplicationDisplayName(u"Purso_2"_s);
    QCOMPARE(ErrorHandler::applicationTitle(), u"Purso_2"_s);
}

void ErrorHandlerTest::applicationShowsWhatHandlersLetThrough()
{
    QVERIFY(qobject_cast<Application *>(qApp));
    Thrower thrower;
    ModalAnswerer answerer;
    QEvent failing(QEvent::User);
    // Delivery of the throwing event reports false after the application has shown the error under
    // the set title.
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &failing), false);
    QCOMPARE(answerer.texts(), QStringList{u"Необработанная ошибка"_s});
    QCOMPARE(answerer.titles(), QStringList{u"Purso 2.0"_s});

    QEvent next(QEvent::Type(QEvent::User + 1));
    // The next event is delivered and handled normally, so the program carries on after the error.
    QVERIFY(QCoreApplication::sendEvent(&thrower, &next));
    QCOMPARE(thrower.handled, 1);
}

int main(int argc, char **argv)
{
    // An Application, so qApp casts to it and its event delivery catches throwing handlers.
    Application app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    ErrorHandlerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorHandlerTest.moc"
