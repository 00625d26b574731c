/*
 * Checks FormDialog's key handling. A line edit and a button are placed in a shown dialog, the
 * focus goes to one of them, and one key is clicked; the test then counts the button's clicks and
 * requires the dialog to stay open.
 */
#include "FormDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The forms' modal windows have neither a default nor a cancel button.
class FormDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
};

void FormDialogTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusOnButton");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << 0;
    QTest::newRow("Enter in a box") << int(Qt::Key_Return) << false << 0;
    QTest::newRow("Enter on the button") << int(Qt::Key_Return) << true << 1;
    QTest::newRow("keypad Enter on the button") << int(Qt::Key_Enter) << true << 1;
}

void FormDialogTest::keys()
{
    QFETCH(int, key);
    QFETCH(bool, focusOnButton);
    QFETCH(int, clicks);
    FormDialog dialog;
    auto *box = new QLineEdit(&dialog);
    auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
    button->move(0, 30);
    QSignalSpy clicked(button, &QPushButton::clicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    (focusOnButton ? static_cast<QWidget *>(button) : box)->setFocus();
    // The key goes to whichever widget really holds the focus, so Escape and Enter reach the
    // dialog through it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(clicked.count(), clicks);
    // Every row, Escape included, must leave the dialog visible.
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(FormDialogTest)
#include "FormDialogTest.moc"
