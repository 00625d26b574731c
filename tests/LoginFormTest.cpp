/*
 * Drives the login window against a test ledger whose three users are Admin (1), Кассир (2,
 * add-only) and Оператор (3). The fixture starts the main window's UserID, UserName and AddOnly at
 * the sentinel values, so any test can tell whether a login wrote them. A ModalAnswerer collects
 * the texts and titles of the message boxes the form raises, which the tests compare. Passwords
 * are checked against an upper-case hex MD5 stored in Persons.Password, which setStoredPassword
 * replaces per case.
 */
#include "TLoginForm.h"

#include "DataSource.h"
#include "LedgerFixture.h"
#include "LookupComboBox.h"
#include "ModalAnswerer.h"
#include "ModalResult.h"
#include "TAboutForm.h"
#include "TPursoForm.h"
#include "Table.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString md5Upper(const QByteArray &bytes)
{
    // Hex digits are upper-cased to match the stored form; a lower-case digest is a failing case
    // below.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The main window's login state before the login window runs: none of it is a real user's.
constexpr int SentinelId = 77;
const QString SentinelName = u"(никто)"_s;
constexpr bool SentinelAddOnly = true;

} // namespace

class LoginFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsEmptyWithTheFocusInTheUserBox();
    void listsTheUsers();
    void noUserChosenKeepsThePassword();
    void passwordCheck_data();
    void passwordCheck();
    void wrongPasswordThenRightOne();
    void cancelLeavesTheLoginStateAlone_data();
    void cancelLeavesTheLoginStateAlone();
    void enterInThePasswordBoxLogsIn_data();
    void enterInThePasswordBoxLogsIn();
    void otherKeys();
    void helpOpensTheHelpPage();
    void opensAtTheScreensCentre();

private:
    void makeForm();
    void choose(const QString &user, const QString &password);
    void setStoredPassword(int personId, const db::Value &stored);
    void verifyLoginStateUntouched();
    LookupComboBox *userBox() const { return m_form->findChild<LookupComboBox *>(u"cxLookupComboBox1"_s); }
    QLineEdit *passwordBox() const { return m_form->findChild<QLineEdit *>(u"cxTextEdit2"_s); }
    QPushButton *button(const QString &name) const { return m_form->findChild<QPushButton *>(name); }

    std::unique_ptr<LedgerFixture> m_ledger;
    TLoginForm *m_form = nullptr;
};

void LoginFormTest::init()
{
    // A fresh fixture per test restores the shipped users and passwords that setStoredPassword may
    // have changed.
    m_ledger = std::make_unique<LedgerFixture>(SentinelId, SentinelName, SentinelAddOnly);
}

void LoginFormTest::cleanup()
{
    // The form goes before the fixture because its table reads the fixture's database.
    delete m_form;
    m_form = nullptr;
    m_ledger.reset();
}

void LoginFormTest::makeForm()
{
    m_form = new TLoginForm;
    // The form is also reachable through the global LoginForm, so the test points it at this
    // instance.
    LoginForm = m_form;
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void LoginFormTest::choose(const QString &user, const QString &password)
{
    userBox()->setText(user);
    passwordBox()->setText(password);
}

void LoginFormTest::setStoredPassword(int personId, const db::Value &stored)
{
    // Passing a null db::Value writes SQL NULL, which the "stored NULL" row relies on.
    m_ledger->connect()->execute(u"UPDATE Persons SET Password = ? WHERE PersonID = ?"_s, {stored, db::Value(personId)});
}

void LoginFormTest::verifyLoginStateUntouched()
{
    QCOMPARE(PursoForm->UserID, SentinelId);
    QCOMPARE(PursoForm->UserName, SentinelName);
    QCOMPARE(PursoForm->AddOnly, SentinelAddOnly);
}

void LoginFormTest::startsEmptyWithTheFocusInTheUserBox()
{
    makeForm();
    // The form keeps a fixed 196×125 size and has no frame.
    QCOMPARE(m_form->size(), QSize(196, 125));
    QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
    QTRY_COMPARE(QApplication::focusWidget(), userBox());
    QCOMPARE(userBox()->text(), QString());
    QCOMPARE(passwordBox()->text(), QString());
    QCOMPARE(passwordBox()->echoMode(), QLineEdit::Password);
    // Typed password characters are masked with '#', read through the style hint the line edit
    // uses.
    QCOMPARE(QChar(passwordBox()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, passwordBox())), u'#');
    // Neither button is default or auto-default, so Enter is not routed to them by the dialog;
    // otherKeys checks what Enter does instead.
    QVERIFY(!button(u"GradBtn1"_s)->isDefault() && !button(u"GradBtn1"_s)->autoDefault());
    QVERIFY(!button(u"GradBtn2"_s)->isDefault() && !button(u"GradBtn2"_s)->autoDefault());
    // The users table is open as soon as the form is shown, filling the user list.
    QVERIFY(m_form->ADOTable1->isActive());
}

void LoginFormTest::listsTheUsers()
{
    makeForm();
    QCOMPARE(m_form->DataSource1->rowCount(), 3);
    QCOMPARE(userBox()->listColumnCaption(), u"Пользователи"_s);
    userBox()->setText(u"Оператор"_s);
    // Choosing a user by name sets the box's value to that user's PersonID.
    QCOMPARE(userBox()->editValue().toInteger(), 3);
    userBox()->setText(u"Чужой"_s);
    // An unlisted name is refused and the earlier choice stays.
    QCOMPARE(userBox()->text(), u"Оператор"_s);
}

void LoginFormTest::noUserChosenKeepsThePassword()
{
    makeForm();
    ModalAnswerer answerer;
    passwordBox()->setText(u"admin"_s);
    button(u"GradBtn1"_s)->click();
    // With no user chosen the click stops at a warning: the typed password stays, the table is not
    // filtered and the window stays open.
    QCOMPARE(answerer.texts(), QStringList{u"Выберите пользователя."_s});
    QCOMPARE(answerer.titles(), QStringList{u"Внимание"_s});
    QCOMPARE(passwordBox()->text(), u"admin"_s);
    QVERIFY(!m_form->ADOTable1->filtered());
    QVERIFY(m_form->isVisible());
    verifyLoginStateUntouched();
}

void LoginFormTest::passwordCheck_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("stored"); ///< invalid: the shipped digest; a null string: NULL
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("addOnly");

    const QVariant shipped;
    QTest::newRow("Admin, right password") << u"Admin"_s << 1 << shipped << u"admin"_s << true << false;
    QTest::newRow("add-only user") << u"Кассир"_s << 2 << shipped << u"user"_s << true << true;
    QTest::newRow("case matters") << u"Admin"_s << 1 << shipped << u"Admin"_s << false << false;
    QTest::newRow("another user's password") << u"Admin"_s << 1 << shipped << u"user"_s << false << false;
    QTest::newRow("empty password, digest stored") << u"Admin"_s << 1 << shipped << QString() << false << false;
    // The MD5 of zero bytes passes for an empty password, so an empty input is still hashed and
    // compared.
    QTest::newRow("empty password, its digest stored")
        << u"Оператор"_s << 3 << QVariant(md5Upper({})) << QString() << true << true;
    QTest::newRow("lower-case digest never passes")
        << u"Admin"_s << 1 << QVariant(md5Upper("admin").toLower()) << u"admin"_s << false << false;
    // An empty password fails against a NULL or empty stored value, since neither equals any
    // digest.
    QTest::newRow("stored NULL, empty password") << u"Admin"_s << 1 << QVariant(QString()) << QString() << false << false;
    QTest::newRow("stored empty, empty password") << u"Admin"_s << 1 << QVariant(u""_s) << QString() << false << false;
    // The stored digest is of a fixed six-byte string while the UTF-8 form of the typed text is
    // twelve bytes, so the row passes only if the form hashes the text in that single-byte
    // encoding.
    QTest::newRow("Cyrillic password, 1251 bytes hashed")
        << u"Admin"_s << 1 << QVariant(md5Upper("\xEF\xE0\xF0\xEE\xEB\xFC")) << u"пароль"_s << true << false;
}

void LoginFormTest::passwordCheck()
{
    QFETCH(QString, user);
    QFETCH(int, id);
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    QFETCH(bool, addOnly);

    // An invalid QVariant keeps the shipped digest; a null string stores NULL; anything else
    // stores the given text.
    if (stored.isValid())
        setStoredPassword(id, stored.toString().isNull() ? db::Value() : db::Value(stored.toString()));
    makeForm();
    ModalAnswerer answerer;
    choose(user, typed);
    button(u"GradBtn1"_s)->click();

    // The filter text is set for the chosen user on every try and stays afterwards; only the
    // filtered flag differs between outcomes.
    QCOMPARE(m_form->ADOTable1->filter(), u"PersonID = "_s + QString::number(id));
    if (passes) {
        QCOMPARE(answerer.count(), 0);
        QCOMPARE(m_form->result(), int(mrOk));
        QVERIFY(!m_form->isVisible());
        QCOMPARE(PursoForm->UserID, id);
        QCOMPARE(PursoForm->UserName, user);
        QCOMPARE(PursoForm->AddOnly, addOnly);
        // The window's end closes its table.
        QVERIFY(!m_form->ADOTable1->isActive());
        return;
    }
    QCOMPARE(answerer.texts(), QStringList{u"Неверный пароль. Попытайтесь ещё."_s});
    QCOMPARE(answerer.titles(), QStringList{u"Ошибка"_s});
    QVERIFY(m_form->isVisible());
    // After a wrong password the box is cleared for a new try, the user stays, and filtering is
    // turned off so all three users are listed again.
    QCOMPARE(passwordBox()->text(), QString());
    QCOMPARE(userBox()->text(), user);
    QVERIFY(!m_form->ADOTable1->filtered());
    QCOMPARE(m_form->DataSource1->rowCount(), 3);
    verifyLoginStateUntouched();
}

void LoginFormTest::wrongPasswordThenRightOne()
{
    makeForm();
    ModalAnswerer answerer;
    choose(u"Кассир"_s, u"admin"_s);
    button(u"GradBtn1"_s)->click();
    // The failed first try raised one box; the right password on the second try adds none and logs
    // in as Кассир.
    QCOMPARE(answerer.count(), 1);
    passwordBox()->setText(u"user"_s);
    button(u"GradBtn1"_s)->click();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(m_form->result(), int(mrOk));
    QCOMPARE(PursoForm->UserID, 2);
    QCOMPARE(PursoForm->UserName, u"Кассир"_s);
}

void LoginFormTest::cancelLeavesTheLoginStateAlone_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("byWindowSystem");

    QTest::newRow("empty, Отмена") << QString() << QString() << false;
    QTest::newRow("right password typed, Отмена") << u"Admin"_s << u"admin"_s << false;
    // Closing the window from outside must behave as Отмена: result mrCancel, table closed, login
    // state left at the sentinels.
    QTest::newRow("closed by the window system") << u"Admin"_s << u"admin"_s << true;
}

void LoginFormTest::cancelLeavesTheLoginStateAlone()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, byWindowSystem);

    makeForm();
    choose(user, password);
    if (byWindowSystem)
        m_form->close();
    else
        button(u"GradBtn2"_s)->click();
    QCOMPARE(m_form->result(), int(mrCancel));
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->ADOTable1->isActive());
    verifyLoginStateUntouched();
}

void LoginFormTest::enterInThePasswordBoxLogsIn_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << Qt::KeyboardModifiers() << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << Qt::KeyboardModifiers(Qt::KeypadModifier) << int(Qt::Key_Enter);
    QTest::newRow("Shift+Enter") << Qt::KeyboardModifiers(Qt::ShiftModifier) << int(Qt::Key_Return);
    QTest::newRow("Ctrl+Enter") << Qt::KeyboardModifiers(Qt::ControlModifier) << int(Qt::Key_Return);
}

void LoginFormTest::enterInThePasswordBoxLogsIn()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, key);

    m_form = new TLoginForm;
    LoginForm = m_form;
    // exec blocks in its own event loop, so the typing is queued with a zero timer and runs inside
    // that loop once the dialog is up.
    QTimer::singleShot(0, m_form, [this, modifiers, key] {
        userBox()->setText(u"Admin"_s);
        passwordBox()->setFocus();
        QTest::keyClicks(passwordBox(), u"admin"_s);
        // Every modifier combination of Return and keypad Enter must log in from the password box.
        QTest::keyClick(passwordBox(), Qt::Key(key), modifiers);
    });
    // Should the key not log in, the test fails rather than hangs.
    QTimer::singleShot(5000, m_form, [this] { m_form->done(mrNone); });
    // The five-second timer ends the dialog with mrNone, so a key that does not log in fails here.
    QCOMPARE(m_form->exec(), int(mrOk));
    QCOMPARE(PursoForm->UserID, 1);
    QCOMPARE(PursoForm->UserName, u"Admin"_s);
    QCOMPARE(PursoForm->AddOnly, false);
}

void LoginFormTest::otherKeys()
{
    makeForm();
    ModalAnswerer answerer;
    userBox()->setText(u"Admin"_s);
    passwordBox()->setText(u"admin"_s);

    // Escape anywhere and Enter in the user box do nothing.
    userBox()->setFocus();
    QTest::keyClick(userBox(), Qt::Key_Return);
    QTest::keyClick(userBox(), Qt::Key_Escape);
    QTest::keyClick(passwordBox(), Qt::Key_Escape);
    QTest::keyClick(m_form, Qt::Key_Escape);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->result(), int(mrNone));
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(passwordBox()->text(), u"admin"_s);

    // Enter on a focused button presses it.
    QPushButton *enter = button(u"GradBtn1"_s);
    enter->setFocus();
    QTRY_VERIFY(enter->hasFocus());
    passwordBox()->setText(u"wrong"_s);
    // The wrong password makes the focused Вход button raise the error box, proving Return pressed
    // it.
    QTest::keyClick(enter, Qt::Key_Return);
    QCOMPARE(answerer.texts(), QStringList{u"Неверный пароль. Попытайтесь ещё."_s});

    QPushButton *cancel = button(u"GradBtn2"_s);
    // The offscreen platform does not hand the activation back when a box closes.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    cancel->setFocus();
    QTRY_VERIFY(cancel->hasFocus());
    // Keypad Enter on the focused Отмена button cancels.
    QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_form->result(), int(mrCancel));
    verifyLoginStateUntouched();
}

void LoginFormTest::helpOpensTheHelpPage()
{
    TAboutForm about;
    // The form reaches the help window through the global AboutForm; it is cleared after the click
    // so it never outlives the local object.
    AboutForm = &about;
    // The about window starts on another tab so the check below shows that Help switched it.
    about.PageControl->setCurrentWidget(about.AboutTabSheet);
    makeForm();
    choose(u"Кассир"_s, u"secret"_s);

    QWidget *pageShown = nullptr;
    QTimer poll;
    // Clicking Help blocks in the help window's modal loop, so a 20 ms poll running inside that
    // loop records the page shown and closes it.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() == &about) {
            pageShown = about.PageControl->currentWidget();
            about.done(mrOk);
        }
    });
    poll.start(20);
    m_form->findChild<QAbstractButton *>(u"HelpBtn"_s)->click();
    AboutForm = nullptr;

    QCOMPARE(pageShown, about.HelpTabSheet);
    QVERIFY(m_form->isVisible());
    QCOMPARE(userBox()->text(), u"Кассир"_s);
    // Help leaves the login window open with the typed user and password intact.
    QCOMPARE(passwordBox()->text(), u"secret"_s);
}

void LoginFormTest::opensAtTheScreensCentre()
{
    makeForm();
    QCOMPARE(m_form->size(), QSize(196, 125));
    // The window frame, not only the client area, is centred on the screen's available area.
    QCOMPARE(m_form->frameGeometry().center(), m_form->screen()->availableGeometry().center());
}

QTEST_MAIN(LoginFormTest)
#include "LoginFormTest.moc"
