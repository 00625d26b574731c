/*
 * Tests how the ledger's windows and the upgrader's window behave with the keyboard and the window
 * manager. Each test gets a new LedgerFixture from init(). makeWindow() then builds the window
 * under test or returns the main form's global. cleanup() deletes the owned window, then the four
 * secondary forms kept in globals, and finally the fixture. Windows are shown and activated before
 * keys are sent, and buttons and boxes are found by object name, so renaming one in a form breaks
 * these tests.
 */
#include "MemoMessage.h"
#include "MessageBox.h"
#include "TAboutForm.h"
#include "TFilterForm.h"
#include "TForm2.h"
#include "TInOutForm.h"
#include "TLoginForm.h"
#include "TOptionsForm.h"
#include "TPursoForm.h"

#include "LedgerFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Which window a data row tests. It is stored in the data table as an int and cast back in the
// test.
enum class Window { Main, Entry, Settings, Login, Memo, Upgrader };

} // namespace

// The ledger's and the upgrader's windows as window managers and the keyboard meet them:
// Enter on a focused button, the windows' titles and which window each stays above.
class FormWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enterActsAsTheSpaceBar_data();
    void enterActsAsTheSpaceBar();
    void enterInAMessageBoxPressesTheFocusedButton_data();
    void enterInAMessageBoxPressesTheFocusedButton();
    void titlesAreTheVisibleCaptions();
    void secondaryWindowsStayAboveTheMainWindow();

private:
    // Returns the window for a row. The main form is the existing global, the entry form is
    // assigned to its global, and the other kinds are owned by m_window, so the test never deletes
    // what it is handed.
    QWidget *makeWindow(Window window);
    static void activate(QWidget *window);

    std::unique_ptr<LedgerFixture> m_ledger;
    // Holds the one window made here that is not reached through a global. cleanup() resets it
    // before the globals and the fixture go.
    std::unique_ptr<QWidget> m_window;
};

void FormWindowsTest::init()
{
    m_ledger = std::make_unique<LedgerFixture>();
}

void FormWindowsTest::cleanup()
{
    m_window.reset();
    // Deletes each global secondary form a test made and sets it back to null, so the next test
    // starts with none. Deleting a null pointer does nothing when a test made fewer.
    for (QWidget **global : {reinterpret_cast<QWidget **>(&InOutForm), reinterpret_cast<QWidget **>(&FilterForm),
                             reinterpret_cast<QWidget **>(&OptionsForm), reinterpret_cast<QWidget **>(&AboutForm)}) {
        delete *global;
        *global = nullptr;
    }
    // The fixture goes last, after every window that was built while it lived.
    m_ledger.reset();
}

QWidget *FormWindowsTest::makeWindow(Window window)
{
    switch (window) {
    // The main form is not created here. It is used as the global holds it, and cleanup() never
    // deletes it.
    case Window::Main: return PursoForm;
    // The entry window's routines reach it through its global; cleanup() frees it.
    case Window::Entry: return InOutForm = new TInOutForm;
    case Window::Settings: m_window = std::make_unique<TOptionsForm>(); break;
    case Window::Login: m_window = std::make_unique<TLoginForm>(); break;
    case Window::Memo: m_window = std::make_unique<MemoMessage>(nullptr, u"Результат"_s, QStringList{u"1"_s}, 360, 230); break;
    case Window::Upgrader: m_window = std::make_unique<TForm2>(); break;
    }
    return m_window.get();
}

void FormWindowsTest::activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    // A failed QVERIFY in this static helper returns only from the helper; the calling test
    // records the failure and goes on.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void FormWindowsTest::enterActsAsTheSpaceBar_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    // One entry per button case; each entry expands into two data rows below.
    const struct
    {
        const char *name;
        Window window;
        const char16_t *focus;
        const char16_t *button;
        int clicks;
    } cases[] = {
        {"main: Доходы", Window::Main, u"IncomeBtn", u"IncomeBtn", 1},
        {"main: Расходы", Window::Main, u"OutcomeBtn", u"OutcomeBtn", 1},
        {"main: Детали", Window::Main, u"FilterBtn", u"FilterBtn", 1},
        {"entry: Добавить", Window::Entry, u"AddBtn", u"AddBtn", 1},
        {"entry: Отмена", Window::Entry, u"CloseBtn2", u"CloseBtn2", 1},
        {"entry: in the bill number box", Window::Entry, u"BillNoCxTextEdit", u"AddBtn", 0},
        {"settings: Да", Window::Settings, u"GradBtn1", u"GradBtn1", 1},
        {"settings: Закрыть", Window::Settings, u"CloseBtn2", u"CloseBtn2", 1},
        {"settings: in the password box", Window::Settings, u"cxTextEdit1", u"GradBtn1", 0},
        {"login: Ввод", Window::Login, u"GradBtn1", u"GradBtn1", 1},
        {"login: Отмена", Window::Login, u"GradBtn2", u"GradBtn2", 1},
        {"memo: OK", Window::Memo, u"OkButton", u"OkButton", 1},
        {"upgrader: ОБНОВИТЬ", Window::Upgrader, u"Button1", u"Button1", 1},
    };
    // Every case runs once with Return and once with keypad Enter, so the 13 cases give 26 rows,
    // named for example "login: Ввод, keypad Enter".
    for (const auto &c : cases)
        for (const auto &[keyName, key] : {std::pair{"Enter", Qt::Key_Return}, std::pair{"keypad Enter", Qt::Key_Enter}})
            QTest::addRow("%s, %s", c.name, keyName)
                << int(c.window) << QString::fromUtf16(c.focus) << QString::fromUtf16(c.button) << int(key) << c.clicks;
}

// A focused button goes down with Enter and clicks as the key comes up, as with the space bar;
// Enter in a box presses no button. What each button then does is tested with its window.
void FormWindowsTest::enterActsAsTheSpaceBar()
{
    QFETCH(int, window);
    QFETCH(QString, focus);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, clicks);
    QWidget *form = makeWindow(Window(window));
    auto *target = form->findChild<QPushButton *>(button);
    QVERIFY(target);
    // Cutting every slot off the button's clicked signal keeps whatever the form connected from
    // running; only the spy counts the click.
    QObject::disconnect(target, &QAbstractButton::clicked, nullptr, nullptr);
    QSignalSpy clicked(target, &QAbstractButton::clicked);
    activate(form);
    auto *focused = form->findChild<QWidget *>(focus);
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());

    // Keypad Enter is sent with KeypadModifier, as Qt reports it for the keypad key.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key), modifiers);
    // Between press and release the target is down only in rows that expect a click. Rows with the
    // focus in a box expect it up and no click at all.
    QCOMPARE(target->isDown(), clicks > 0);
    QCOMPARE(clicked.count(), 0);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QCOMPARE(clicked.count(), clicks);
    // The form must still be visible, so neither key closed it.
    QVERIFY(form->isVisible());
}

void FormWindowsTest::enterInAMessageBoxPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// "Да" is the box's default button; Enter presses "Нет" once it has the focus.
void FormWindowsTest::enterInAMessageBoxPressesTheFocusedButton()
{
    QFETCH(int, key);
    // The result exists only after the box is answered, so MessageBox::show() must run an event
    // loop. A timer polling every 10 ms finds the box from inside that loop.
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&timer, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks before the box is up and visible do nothing.
        if (!box || !box->isVisible())
            return;
        // The timer is stopped first so the key is sent only once.
        timer.stop();
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Нет"_s)
                button->setFocus();
        // The key goes to the box's focus widget, which the loop above has just made "Нет".
        QTest::keyClick(box->focusWidget(), Qt::Key(key));
    });
    timer.start();
    // IdYes here would mean the default button took the key.
    QCOMPARE(MessageBox::show(nullptr, u"Удалить запись?"_s, u"Подтверждение"_s, MessageBox::YesNo | MessageBox::IconQuestion),
             int(MessageBox::IdNo));
}

void FormWindowsTest::titlesAreTheVisibleCaptions()
{
    // Created through the globals so that cleanup() deletes them; the login form lives on the
    // stack.
    InOutForm = new TInOutForm;
    OptionsForm = new TOptionsForm;
    FilterForm = new TFilterForm;
    AboutForm = new TAboutForm;
    TLoginForm login;
    // The entry form is left out here because its title depends on which button opened it; it is
    // checked below.
    for (QWidget *window : std::initializer_list<QWidget *>{&login, OptionsForm, FilterForm, AboutForm}) {
        const auto *caption = window->findChild<QLabel *>(u"PursoLabelTop"_s);
        QVERIFY(!caption->text().isEmpty());
        QCOMPARE(window->windowTitle(), caption->text());
    }
    QCOMPARE(login.windowTitle(), u"Purso. Авторизация"_s);

    // The main window keeps its empty title, so that window managers show the program's name.
    QVERIFY(PursoForm->windowTitle().isEmpty());
    QCOMPARE(QGuiApplication::applicationDisplayName(), u"Purso 2.0"_s);

    // The entry window is titled as its title label says.
    for (const auto &[button, title] : {std::pair{"OutcomeBtn", u"Расходы"_s}, std::pair{"IncomeBtn", u"Доходы"_s}}) {
        // The handler is handed the button itself and titles the entry form after it. Outcome is
        // checked first, then income, so a title left over from the first call fails the second
        // check.
        PursoForm->IncomeOutcomeBtnClick(PursoForm->findChild<QPushButton *>(QString::fromLatin1(button)));
        QCOMPARE(InOutForm->windowTitle(), title);
        QCOMPARE(InOutForm->InOutTitleLabel->text(), title);
    }
}

void FormWindowsTest::secondaryWindowsStayAboveTheMainWindow()
{
    InOutForm = new TInOutForm;
    OptionsForm = new TOptionsForm;
    FilterForm = new TFilterForm;
    activate(PursoForm);
    // The main form's native window, which must be the transient parent of each secondary window.
    QWindow *main = PursoForm->windowHandle();

    PursoForm->IncomeOutcomeBtnClick(PursoForm->findChild<QPushButton *>(u"IncomeBtn"_s));
    QCOMPARE(InOutForm->windowHandle()->transientParent(), main);
    PursoForm->FilterBtnClick();
    QCOMPARE(FilterForm->windowHandle()->transientParent(), main);

    activate(PursoForm);
    QWindow *settingsOwner = nullptr;
    // A zero timer fires only inside an event loop. The comparison after OptionsBtnClick() relies
    // on that call running one while the settings window is shown; there the lambda reads the
    // window's owner, and reject() ends the loop.
    QTimer::singleShot(0, this, [&settingsOwner] {
        settingsOwner = OptionsForm->windowHandle()->transientParent();
        OptionsForm->reject();
    });
    PursoForm->OptionsBtnClick();
    QCOMPARE(settingsOwner, main);
}

QTEST_MAIN(FormWindowsTest)
#include "FormWindowsTest.moc"
