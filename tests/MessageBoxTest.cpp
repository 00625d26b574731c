/*
 * Checks MessageBox::show, which takes a text, a caption and a flags word and returns a number for
 * the button pressed. showAndAnswer polls for the active modal QMessageBox and records its title,
 * texts, icon, button labels, parent, modality and width in a Seen. It then presses a named button
 * or Escape, and the result comes back through an out-parameter. The tests map flag values to
 * icons and button sets, check line breaks, parent and modality, and check that the box is wide
 * enough for its caption.
 */
#include "MessageBox.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

/// What a shown box looked like, noted just before it is answered.
struct Seen
{
    QString title;
    QString text;
    // The box's "originalText" property; the tests expect it to hold the text exactly as the
    // caller passed it, before carriage returns are converted.
    QString originalText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QWidget *parentWindow = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    int width = 0;
};

/// Shows a box and, once it is up, notes it and presses the button with `press` (Escape if empty).
Seen showAndAnswer(QWidget *owner, const QString &text, const QString &caption, unsigned flags,
                   const QString &press, int *result)
{
    Seen seen;
    QTimer timer;
    timer.setInterval(10);
    // Runs on each tick until a visible QMessageBox is the active modal widget; the timer is
    // stopped at once so that box is recorded and answered a single time.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer.stop();
        seen = {box->windowTitle(), box->text(), box->property("originalText").toString(),
                box->icon(), {}, box->parentWidget(), box->windowModality(), box->width()};
        // When no button's text equals press, the box gets Escape instead, which is how an empty
        // press string is answered.
        QAbstractButton *toPress = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            seen.buttons << button->text();
            if (button->text() == press)
                toPress = button;
        }
        if (toPress)
            toPress->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    // Started before show(), so the polling runs inside the box's own modal loop.
    timer.start();
    *result = MessageBox::show(owner, text, caption, flags);
    return seen;
}

} // namespace

class MessageBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconFollowsFlags_data();
    void iconFollowsFlags();
    void ownedByTheOwnersWindow();
    void carriageReturnBreaksTheLine_data();
    void carriageReturnBreaksTheLine();
    void buttonsAndResults_data();
    void buttonsAndResults();
    void sharedAnswererSeesTheBox();
    void wideEnoughForItsCaption_data();
    void wideEnoughForItsCaption();
};

void MessageBoxTest::iconFollowsFlags_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("icon");
    // Only the icon changes with these flag values; each gives a lone OK button whose press
    // returns 1.
    QTest::newRow("0x10 error") << 0x10u << int(QMessageBox::Critical);
    QTest::newRow("0x30 warning") << 0x30u << int(QMessageBox::Warning);
    QTest::newRow("0x40 information") << 0x40u << int(QMessageBox::Information);
    QTest::newRow("no icon") << 0x00u << int(QMessageBox::NoIcon);
}

void MessageBoxTest::iconFollowsFlags()
{
    QFETCH(uint, flags);
    QFETCH(int, icon);
    int result = 0;
    const Seen seen = showAndAnswer(nullptr, u"Выберите пользователя."_s, u"Внимание"_s, flags,
                                    u"OK"_s, &result);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, QStringList{u"OK"_s});
    QCOMPARE(seen.title, u"Внимание"_s);
    QCOMPARE(seen.text, u"Выберите пользователя."_s);
    QCOMPARE(result, 1);
}

void MessageBoxTest::ownedByTheOwnersWindow()
{
    QWidget window;
    auto *button = new QPushButton(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int result = 0;
    const Seen seen = showAndAnswer(button, u"x"_s, u"Ошибка"_s, 0x10, QString(), &result);
    // Given a button inside a window, the box takes that top-level window as its parent and blocks
    // the whole application.
    QCOMPARE(seen.parentWindow, &window);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(result, 1);  // Escape on a lone OK button answers OK
}

void MessageBoxTest::carriageReturnBreaksTheLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lone CR") << u"Не удалось создать файл base.money2.\rВозможно, диск защищён от записи."_s
                             << u"Не удалось создать файл base.money2.\nВозможно, диск защищён от записи."_s;
    // A CR LF pair gives one break, not two, while each lone CR becomes its own line feed.
    QTest::newRow("CR LF is one break") << u"a\r\nb"_s << u"a\nb"_s;
    QTest::newRow("LF") << u"a\nb"_s << u"a\nb"_s;
    QTest::newRow("two CRs") << u"a\r\rb"_s << u"a\n\nb"_s;
    // The text reaching the box keeps mark-up characters exactly as given.
    QTest::newRow("mark-up stays text") << u"<b>1 & 2</b>"_s << u"<b>1 & 2</b>"_s;
}

void MessageBoxTest::carriageReturnBreaksTheLine()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    int result = 0;
    const Seen seen = showAndAnswer(nullptr, text, u"Ошибка"_s, 0x10, u"OK"_s, &result);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.originalText, text);
}

void MessageBoxTest::buttonsAndResults_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("result");
    const QStringList yesNo{u"Да"_s, u"Нет"_s};
    const QStringList okCancel{u"OK"_s, u"Отмена"_s};
    // Flags 0x24 give Да and Нет, answered 6 and 7, with Escape counting as Нет; 0x31 gives OK and
    // Отмена, where Отмена and Escape both answer 2.
    QTest::newRow("yes") << 0x24u << u"Да"_s << yesNo << 6;
    QTest::newRow("no") << 0x24u << u"Нет"_s << yesNo << 7;
    QTest::newRow("escape on yes/no") << 0x24u << QString() << yesNo << 7;
    QTest::newRow("cancel") << 0x31u << u"Отмена"_s << okCancel << 2;
    QTest::newRow("escape on ok/cancel") << 0x31u << QString() << okCancel << 2;
}

void MessageBoxTest::buttonsAndResults()
{
    QFETCH(uint, flags);
    QFETCH(QString, press);
    QFETCH(QStringList, buttons);
    QFETCH(int, result);
    int actual = 0;
    const Seen seen = showAndAnswer(nullptr, u"Удалить запись?"_s, u"Подтверждение"_s, flags, press,
                                    &actual);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(actual, result);
}

void MessageBoxTest::sharedAnswererSeesTheBox()
{
    // No local timer here: the ModalAnswerer, set to press OK, answers the box, and its recorded
    // titles and texts must name this box.
    ModalAnswerer answerer;
    answerer.setButtonText(u"OK"_s);
    QCOMPARE(MessageBox::show(nullptr, u"Запись добавлена"_s, u"Всё ОК"_s, 0x40), 1);
    QCOMPARE(answerer.titles(), QStringList{u"Всё ОК"_s});
    QCOMPARE(answerer.texts(), QStringList{u"Запись добавлена"_s});
}

void MessageBoxTest::wideEnoughForItsCaption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("short text") << u"Укажите категорию!"_s << u"Внимание"_s;
    QTest::newRow("question") << u"Удалить запись?"_s << u"Подтверждение"_s;
    QTest::newRow("long caption") << u"Обновление успешно завершено."_s << u"Обновитель базы Purso 1.3.2 до Purso 2.0"_s;
}

// Window managers write the caption in a larger bold font than the box's own, beside their
// buttons: the box leaves room for that, whatever its text needs.
void MessageBoxTest::wideEnoughForItsCaption()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    int result = 0;
    const Seen seen = showAndAnswer(nullptr, text, caption, MessageBox::IconWarning, u"OK"_s, &result);
    QCOMPARE(seen.title, caption);
    // The box's width when it was answered must reach what MessageBox::captionWidth reports for
    // the caption.
    QVERIFY2(seen.width >= MessageBox::captionWidth(caption),
             qPrintable(u"%1 wide for %2"_s.arg(seen.width).arg(MessageBox::captionWidth(caption))));
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
