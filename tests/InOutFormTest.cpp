/*
 * Drives the income and expense entry window TInOutForm against a ledger database set up for each
 * test. It checks the layout, the records the window writes to MoneyTable, the message boxes it
 * shows and when it clears or keeps its inputs. init builds a fresh ledger with two clients and
 * one partner and a new window under a Russian locale, and cleanup tears them down in reverse
 * order. Helpers open the window as either kind, fill its inputs, read MoneyTable back through a
 * second connection, and press "Добавить" while a timer answers the modal boxes. Widgets are found
 * by object name, so a renamed widget stops the run with a fatal error.
 */
#include "TInOutForm.h"

#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "LedgerFixture.h"
#include "LinkLabel.h"
#include "LookupComboBox.h"
#include "ModalAnswerer.h"
#include "Query.h"
#include "TPursoForm.h"
#include "Table.h"
#include "TitleButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

/// One record of MoneyTable as the entry window writes it.
struct Stored
{
    QString billNo;
    bool billNoNull = false;
    QString reason;
    bool reasonNull = false;
    qint64 whoId = 0;
    qint64 clientId = 0;
    qint64 partnerId = 0;
    QDate date;
    // The amount in the currency's smallest units: 150,5 is stored as 1505000, so one whole is
    // 10000 units, and expenses are negative.
    qint64 units = 0;
    qint64 categoryId = 0;
    bool isDebt = false;
};

/// What a message box showed: its caption, text and icon.
struct SeenBox
{
    QString caption;
    QString text;
    // NoIcon, together with an empty caption and text, also means that no box was seen.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

} // namespace

class InOutFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsClearedWithTheDesignedLayout();
    void categoryMissingWarnsAndChangesNothing();
    void storesTheEntry_data();
    void storesTheEntry();
    void textsAreStoredVerbatim_data();
    void textsAreStoredVerbatim();
    void deleteEmptiesTheLookupBoxes_data();
    void deleteEmptiesTheLookupBoxes();
    void clientEmptiedByDeleteWritesZero();
    void successInformsThenUpdatesThenClears();
    void twoRecordsInARowByKeys();
    void refusedWriteKeepsTheInputs_data();
    void refusedWriteKeepsTheInputs();
    void emptiedDateIsRefused();
    void typedAmountAndDateAreStoredAsShown_data();
    void typedAmountAndDateAreStoredAsShown();
    void switchingKindWhileOpenKeepsTheInputs();
    void reopeningReadsTheListsAnewAndClears_data();
    void reopeningReadsTheListsAnewAndClears();

private:
    void openAs(int tag);
    void fill(const QString &billNo, const QString &category, const QString &amount);
    QList<Stored> stored() const;
    QString statusText() const;
    SeenBox pressAddAndAnswer(const std::function<void()> &whileShown = {}, bool withMouse = false);

    template <typename T>
    T *child(const char *name) const
    {
        // Searches all descendants by object name; a missing widget stops the run at once with
        // qFatal instead of failing later on a null pointer.
        auto *widget = InOutForm->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    LookupComboBox *lookup(const char *name) const { return child<LookupComboBox>(name); }
    QLineEdit *billNo() const { return child<QLineEdit>("BillNoCxTextEdit"); }
    QLineEdit *comment() const { return child<QLineEdit>("CommentCxTextEdit"); }
    DateEdit *dateBox() const { return child<DateEdit>("cxDateEdit"); }
    CurrencyEdit *amount() const { return child<CurrencyEdit>("qMoneyCxCurrencyEdit"); }
    QCheckBox *debt() const { return child<QCheckBox>("IsDebtCxCheckBox"); }
    QPushButton *addButton() const { return child<QPushButton>("AddBtn"); }

    // Owns the ledger database for one test; m_check is a second connection used to seed it and
    // read it back.
    std::unique_ptr<LedgerFixture> m_ledger;
    std::unique_ptr<db::Connection> m_check;
};

void InOutFormTest::init()
{
    // Amounts and dates below are typed in Russian form, such as "150,5", so the default locale is
    // set before the window exists; cleanup restores the C locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_ledger = std::make_unique<LedgerFixture>(2, u"Кассир"_s, true);
    m_check = m_ledger->connect();
    for (const QString &name : {u"ООО Ромашка"_s, u"ИП Петров"_s})
        m_check->execute(u"INSERT INTO Clients (Name) VALUES (?)"_s, {name});
    m_check->execute(u"INSERT INTO Partners (Name) VALUES (?)"_s, {u"Банк"_s});
    // The window is created after its data exists and is held in the global InOutForm that the
    // tests reach it through.
    InOutForm = new TInOutForm;
}

void InOutFormTest::cleanup()
{
    // Reverse of init: the window, then the checking connection, then the ledger, then the locale.
    delete InOutForm;
    InOutForm = nullptr;
    m_check.reset();
    m_ledger.reset();
    QLocale::setDefault(QLocale::c());
}

/// As the main window's "Доходы" and "Расходы" buttons do.
void InOutFormTest::openAs(int tag)
{
    // Tag 2 shows the expense labels and any other value the income ones; storesTheEntry shows
    // that the stored sign follows the same split, with tag 0 stored as income.
    InOutForm->InOutTitleLabel->setText(tag == 2 ? u"Расходы"_s : u"Доходы"_s);
    InOutForm->IsDebtLabel->setText(tag == 2 ? u"Это даём в долг"_s : u"Это берём в кредит"_s);
    InOutForm->Tag = tag;
    // The lookup lists are read when the window appears, and waiting until it is active makes the
    // focus checks in the tests meaningful.
    InOutForm->show();
    InOutForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(InOutForm));
}

void InOutFormTest::fill(const QString &billNoText, const QString &category, const QString &amountText)
{
    billNo()->setText(billNoText);
    lookup("CategoriesComboBox")->setText(category);
    // Selecting everything first makes the typed amount replace the "0" an empty amount box shows;
    // moving the focus to the comment then leaves the amount box as a user would.
    amount()->setFocus();
    amount()->selectAll();
    QTest::keyClicks(amount(), amountText);
    comment()->setFocus();
}

QList<Stored> InOutFormTest::stored() const
{
    db::Query query;
    query.setConnection(m_check.get());
    // The column order here fixes the indexes passed to field() below; ORDER BY ID returns records
    // in the order they were written.
    query.setSql(u"SELECT BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt "
                 u"FROM MoneyTable ORDER BY ID"_s);
    query.open();
    QList<Stored> records;
    for (query.first(); !query.eof(); query.next()) {
        Stored r;
        r.billNo = query.field(0).asString();
        // The null flag is read beside the text so that an empty string and NULL can be told
        // apart.
        r.billNoNull = query.field(0).isNull();
        r.reason = query.field(1).asString();
        r.reasonNull = query.field(1).isNull();
        r.whoId = query.field(2).asInteger();
        r.clientId = query.field(3).asInteger();
        r.partnerId = query.field(4).asInteger();
        r.date = query.field(5).asDate();
        // Compared as raw units, so no locale formatting enters the check.
        r.units = query.field(6).asCurrency().units();
        r.categoryId = query.field(7).asInteger();
        r.isDebt = query.field(8).asBoolean();
        records << r;
    }
    return records;
}

QString InOutFormTest::statusText() const
{
    auto *label = PursoForm->findChild<LinkLabel *>(u"StatusText"_s);
    // Returns an empty string when the main window has no status label, so comparisons fail
    // instead of crashing.
    return label ? label->text() : QString();
}

/// Presses "Добавить" and answers every box it shows, noting the first; `whileShown` runs
/// while that first box is up.
SeenBox InOutFormTest::pressAddAndAnswer(const std::function<void()> &whileShown, bool withMouse)
{
    // Stays at its defaults, with an empty caption and text and NoIcon, if no box appears.
    SeenBox seen;
    bool first = true;
    // If the window shows its box with its own event loop, click() returns only after the box
    // closes; this timer keeps firing in that nested loop every 5 ms and accepts whatever message
    // box is active.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Only the first box is recorded, and whileShown runs only then, so a test can look at the
        // window while the message is still up; later boxes are just accepted.
        if (first) {
            seen = {box->windowTitle(), box->text(), box->icon()};
            if (whileShown)
                whileShown();
            first = false;
        }
        box->accept();
    });
    answerer.start(5);
    // A click of the mouse takes the focus from the box being edited first, as it does for a user.
    if (withMouse)
        QTest::mouseClick(addButton(), Qt::LeftButton);
    else
        addButton()->click();
    // The timer is destroyed on return, so the lambda never runs after the locals it captured are
    // gone.
    return seen;
}

void InOutFormTest::startsClearedWithTheDesignedLayout()
{
    openAs(1);
    // The size and the amount box geometry are the designed pixel values.
    QCOMPARE(InOutForm->size(), QSize(417, 178));
    QVERIFY(InOutForm->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(InOutForm->InOutTitleLabel->text(), u"Доходы"_s);
    QCOMPARE(child<TitleButton>("CloseBtn")->hint(), u"Закрыть"_s);
    QCOMPARE(child<QWidget>("qMoneyCxCurrencyEdit")->geometry(), QRect(279, 14, 130, 21));
    QVERIFY(!debt()->isTristate());
    QVERIFY(!addButton()->isDefault() && !addButton()->autoDefault());

    QCOMPARE(billNo()->text(), QString());
    QCOMPARE(lookup("CategoriesComboBox")->text(), QString());
    QCOMPARE(dateBox()->date(), QDate::currentDate());
    QCOMPARE(amount()->text(), u"0"_s);
    QVERIFY(!debt()->isChecked());
    QCOMPARE(QApplication::focusWidget(), billNo());

    // The ten controls in their expected Tab order, named by object name.
    const QStringList tabOrder = {u"BillNoCxTextEdit"_s, u"ClientsComboBox"_s, u"PartnersComboBox"_s,
                                  u"CategoriesComboBox"_s, u"cxDateEdit"_s, u"qMoneyCxCurrencyEdit"_s,
                                  u"CommentCxTextEdit"_s, u"IsDebtCxCheckBox"_s, u"AddBtn"_s, u"CloseBtn2"_s};
    QStringList walked;
    // Follows the focus chain from the bill box and keeps only named, Tab-reachable, visible
    // widgets, until as many are collected as the list expects.
    for (QWidget *w = billNo(); walked.size() < tabOrder.size(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty() && w->isVisibleTo(InOutForm))
            walked << w->objectName();
    }
    QCOMPARE(walked, tabOrder);

    // The lists were read when the window appeared.
    QVERIFY(InOutForm->CategoriesTable->isActive());
    QVERIFY(InOutForm->ClientsTable->isActive());
    QVERIFY(InOutForm->PartnersTable->isActive());
    lookup("ClientsComboBox")->setText(u"ИП Петров"_s);
    // "ИП Петров" was inserted second in init, so the lookup resolves it to id 2.
    QCOMPARE(lookup("ClientsComboBox")->editValue().toInteger(), 2);
}

void InOutFormTest::categoryMissingWarnsAndChangesNothing()
{
    openAs(1);
    // The category is left empty and everything else is filled, so the test can show that none of
    // it is cleared or written.
    fill(u"A-1"_s, QString(), u"150,5"_s);
    lookup("ClientsComboBox")->setText(u"ООО Ромашка"_s);
    comment()->setText(u"аванс"_s);
    debt()->setChecked(true);
    const SeenBox seen = pressAddAndAnswer();
    QCOMPARE(seen.caption, u"Внимание"_s);
    QCOMPARE(seen.text, u"Укажите категорию!"_s);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(stored().isEmpty());
    QCOMPARE(billNo()->text(), u"A-1"_s);
    QCOMPARE(lookup("ClientsComboBox")->text(), u"ООО Ромашка"_s);
    // "150,5" typed under the Russian locale gives 1505000 units.
    QCOMPARE(amount()->value().units(), qint64(1505000));
    QCOMPARE(comment()->text(), u"аванс"_s);
    QVERIFY(debt()->isChecked());
}

void InOutFormTest::storesTheEntry_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<bool>("isDebt");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("clientId");
    QTest::addColumn<qint64>("partnerId");

    // Amounts are in units of 1/10000: 150,5 becomes 1505000, and it is negated for an expense.
    QTest::newRow("income 150,5") << 1 << u"150,5"_s << QString() << QString() << false << qint64(1505000) << qint64(0) << qint64(0);
    QTest::newRow("expense 150,5") << 2 << u"150,5"_s << QString() << QString() << false << qint64(-1505000) << qint64(0) << qint64(0);
    QTest::newRow("income 200") << 1 << u"200"_s << QString() << QString() << false << qint64(2000000) << qint64(0) << qint64(0);
    QTest::newRow("expense 200") << 2 << u"200"_s << QString() << QString() << false << qint64(-2000000) << qint64(0) << qint64(0);
    // Empty typed text leaves the amount at 0, and an expense of 0 is still written.
    QTest::newRow("expense left at 0") << 2 << QString() << QString() << QString() << false << qint64(0) << qint64(0) << qint64(0);
    // Tag 0 is treated as income, so the units stay positive.
    QTest::newRow("kind never set") << 0 << u"5"_s << QString() << QString() << false << qint64(50000) << qint64(0) << qint64(0);
    QTest::newRow("debt ticked") << 1 << u"10"_s << QString() << QString() << true << qint64(100000) << qint64(0) << qint64(0);
    // "0,0001" is one unit, stored as -1 for an expense; client 2 and partner 1 are the ids init
    // gave them.
    QTest::newRow("client and partner") << 2 << u"0,0001"_s << u"ИП Петров"_s << u"Банк"_s << false << qint64(-1) << qint64(2) << qint64(1);
}

void InOutFormTest::storesTheEntry()
{
    QFETCH(int, tag);
    QFETCH(QString, typed);
    QFETCH(QString, client);
    QFETCH(QString, partner);
    QFETCH(bool, isDebt);
    QFETCH(qint64, units);
    QFETCH(qint64, clientId);
    QFETCH(qint64, partnerId);

    openAs(tag);
    fill(u"7"_s, u"Аренда"_s, typed);
    lookup("ClientsComboBox")->setText(client);
    lookup("PartnersComboBox")->setText(partner);
    debt()->setChecked(isDebt);
    const SeenBox seen = pressAddAndAnswer();
    QCOMPARE(seen.text, u"Информацмя успешно сохранена."_s);

    const QList<Stored> records = stored();
    QCOMPARE(records.size(), 1);
    const Stored &r = records.first();
    QCOMPARE(r.units, units);
    QCOMPARE(r.clientId, clientId);
    QCOMPARE(r.partnerId, partnerId);
    QCOMPARE(r.isDebt, isDebt);
    // The user id and category id that the ledger fixture provides; "Аренда" resolves to category
    // 4.
    QCOMPARE(r.whoId, qint64(2));
    QCOMPARE(r.categoryId, qint64(4));
    QCOMPARE(r.date, QDate::currentDate());
    QCOMPARE(r.billNo, u"7"_s);
}

void InOutFormTest::textsAreStoredVerbatim_data()
{
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<QString>("comment");

    QTest::newRow("empty") << QString() << QString();
    // Quotes, apostrophes, comment markers and placeholders must all come back unchanged from the
    // database.
    QTest::newRow("quotes and apostrophes") << u"\"№ 5\", 'б'"_s << u"он сказал: \"да\"; it's ok' --"_s;
    QTest::newRow("Cyrillic and emoji") << u"Счёт 😀 ёЁ"_s << u"Комментарий 🧾 с эмодзи"_s;
    QTest::newRow("statement-like text") << u"1\"); DROP TABLE MoneyTable; --"_s << u"?, ?"_s;
}

void InOutFormTest::textsAreStoredVerbatim()
{
    QFETCH(QString, billNo);
    QFETCH(QString, comment);

    openAs(1);
    fill(billNo, u"Прочее"_s, u"1"_s);
    this->comment()->setText(comment);
    pressAddAndAnswer();
    const QList<Stored> records = stored();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().billNo, billNo);
    QCOMPARE(records.first().reason, comment);
    QVERIFY(!records.first().billNoNull);
    // An empty bill number or comment is stored as an empty string, not as NULL.
    QVERIFY(!records.first().reasonNull);
}

void InOutFormTest::deleteEmptiesTheLookupBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // Three boxes times three modifier sets give nine rows.
    for (const auto &[box, item] : {std::pair{u"ClientsComboBox"_s, u"ООО Ромашка"_s},
                                    std::pair{u"PartnersComboBox"_s, u"Банк"_s},
                                    std::pair{u"CategoriesComboBox"_s, u"Налоги"_s}}) {
        QTest::addRow("%s", qPrintable(box)) << box << item << Qt::KeyboardModifiers();
        QTest::addRow("%s with Shift", qPrintable(box)) << box << item << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::addRow("%s with Ctrl", qPrintable(box)) << box << item << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
}

void InOutFormTest::deleteEmptiesTheLookupBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, item);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    openAs(1);
    auto *lookupBox = InOutForm->findChild<LookupComboBox *>(box);
    lookupBox->setText(item);
    QCOMPARE(lookupBox->text(), item);
    lookupBox->setFocus();
    QTest::keyClick(lookupBox, Qt::Key_Delete, modifiers);
    QCOMPARE(lookupBox->text(), QString());
    // Delete clears the key as well as the text.
    QVERIFY(lookupBox->editValue().isNull());
}

void InOutFormTest::clientEmptiedByDeleteWritesZero()
{
    openAs(1);
    fill(QString(), u"Продажи"_s, u"3"_s);
    lookup("ClientsComboBox")->setText(u"ООО Ромашка"_s);
    lookup("ClientsComboBox")->setFocus();
    // Delete in the client box empties it, and the record written afterwards reads back with
    // client id 0.
    QTest::keyClick(lookup("ClientsComboBox"), Qt::Key_Delete);
    pressAddAndAnswer();
    QCOMPARE(stored().size(), 1);
    QCOMPARE(stored().first().clientId, qint64(0));

    // Delete in any other box only edits that box's text.
    billNo()->setText(u"12"_s);
    // With the cursor at the start, Delete removes the "1" and leaves "2".
    billNo()->setFocus();
    billNo()->setCursorPosition(0);
    QTest::keyClick(billNo(), Qt::Key_Delete);
    QCOMPARE(billNo()->text(), u"2"_s);
}

void InOutFormTest::successInformsThenUpdatesThenClears()
{
    openAs(1);
    // The balance line is brought up to date first, so before reflects the state without the new
    // record.
    PursoForm->UpdateBalans();
    const QString before = statusText();
    fill(u"B-2"_s, u"Услуги"_s, u"150,5"_s);
    lookup("PartnersComboBox")->setText(u"Банк"_s);
    comment()->setText(u"за март"_s);
    debt()->setChecked(true);
    dateBox()->setDate(QDate(2024, 2, 29));

    QString statusWhileShown;
    QString billNoWhileShown;
    // Runs while the success box is up and captures the balance line and the bill number at that
    // moment.
    const SeenBox seen = pressAddAndAnswer([&] {
        statusWhileShown = statusText();
        billNoWhileShown = billNo()->text();
    });
    QCOMPARE(seen.caption, u"Всё \u041E\u041A"_s);
    QCOMPARE(seen.text, u"Информацмя успешно сохранена."_s);
    QCOMPARE(seen.icon, QMessageBox::Information);
    // While the message is up, neither the balance line nor the inputs have changed.
    QCOMPARE(statusWhileShown, before);
    QCOMPARE(billNoWhileShown, u"B-2"_s);

    // After the box closes, the balance shows the one income of 150,5.
    QVERIFY(statusText().contains(u"Баланс: <b>150,5</b>"_s));
    // The chosen date, 29 February 2024, is written instead of today's date.
    QCOMPARE(stored().first().date, QDate(2024, 2, 29));
    QVERIFY(InOutForm->isVisible());
    QCOMPARE(billNo()->text(), QString());
    QCOMPARE(lookup("PartnersComboBox")->text(), QString());
    QCOMPARE(lookup("CategoriesComboBox")->text(), QString());
    QCOMPARE(dateBox()->date(), QDate::currentDate());
    QCOMPARE(amount()->value(), db::Currency());
    QCOMPARE(amount()->text(), u"0"_s);
    QCOMPARE(comment()->text(), QString());
    QVERIFY(!debt()->isChecked());
    // The window is active again, with the focus in the bill number box.
    QTRY_COMPARE(QApplication::activeWindow(), InOutForm);
    QTRY_COMPARE(QApplication::focusWidget(), billNo());

    // The cleared form now has no category, so a second press warns and writes nothing.
    const SeenBox again = pressAddAndAnswer();
    QCOMPARE(again.text, u"Укажите категорию!"_s);
    QCOMPARE(stored().size(), 1);
}

// Keys go where the keyboard is, as a user's do: to the focused box of the active window.
// After "Всё ОК" the next record is typed at once, without a click into the window.
void InOutFormTest::twoRecordsInARowByKeys()
{
    // Sends a key to whatever widget has the focus and fails when none does.
    const auto press = [](int key, const QString &text = {}) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY2(target, "no box has the keyboard");
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, Qt::NoModifier);
    };
    const auto type = [&press](const QString &text) {
        // Each character is sent as Key_unknown with its text, so only the text matters to the
        // receiving box.
        for (const QChar ch : text)
            press(Qt::Key_unknown, QString(ch));
    };
    const auto typeRecord = [&](const QString &bill, const QString &category, const QString &amountText) {
        QCOMPARE(QApplication::focusWidget(), billNo());
        type(bill);
        press(Qt::Key_Tab);   // client
        press(Qt::Key_Tab);   // partner
        press(Qt::Key_Tab);   // category
        type(category);
        press(Qt::Key_Tab);   // date, today
        press(Qt::Key_Tab);   // amount
        // Ctrl+A selects the "0" so the typed amount replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(amountText);
        press(Qt::Key_Tab);   // comment
        press(Qt::Key_Tab);   // debt
        // One more Tab from the debt box reaches Добавить, which the Space below then presses.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), addButton());
    };

    openAs(1);
    ModalAnswerer answerer;
    typeRecord(u"1"_s, u"Прод"_s, u"100"_s);
    press(Qt::Key_Space);
    QCOMPARE(answerer.texts(), QStringList{u"Информацмя успешно сохранена."_s});
    // The second record is typed only once the window is active again, since that is where the
    // keys must go.
    QTRY_COMPARE(QApplication::activeWindow(), InOutForm);
    typeRecord(u"2"_s, u"Усл"_s, u"200"_s);
    press(Qt::Key_Space);
    QCOMPARE(answerer.texts(), QStringList({u"Информацмя успешно сохранена."_s, u"Информацмя успешно сохранена."_s}));

    const QList<Stored> records = stored();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).billNo, u"1"_s);
    // "Прод" and "Усл" were typed only in part, yet categories 1 and 2 are stored.
    QCOMPARE(records.at(0).categoryId, 1);
    QCOMPARE(records.at(0).units, qint64(1000000));
    QCOMPARE(records.at(1).billNo, u"2"_s);
    QCOMPARE(records.at(1).categoryId, 2);
    QCOMPARE(records.at(1).units, qint64(2000000));
    QCOMPARE(records.at(1).date, QDate::currentDate());
}

void InOutFormTest::refusedWriteKeepsTheInputs_data()
{
    // Each row installs a trigger body that stops the insert into MoneyTable in a different way,
    // along with the caption and text expected in the box.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");

    // The engine quietly drops the row: no row affected.
    QTest::newRow("no row affected") << u"SELECT RAISE(IGNORE)"_s << u"Ошибка"_s
                                     << u"Не удалось сохранить информацию."_s;
    // The engine refuses the statement: its error goes to the default handler.
    QTest::newRow("engine error") << u"SELECT RAISE(ABORT, 'запись запрещена')"_s << QString()
                                  << u"запись запрещена"_s;
}

void InOutFormTest::refusedWriteKeepsTheInputs()
{
    QFETCH(QString, trigger);
    QFETCH(QString, caption);
    QFETCH(QString, message);

    // The trigger is created through the checking connection before the window opens, and it fires
    // on the window's insert.
    m_check->execute(u"CREATE TRIGGER Refuse BEFORE INSERT ON MoneyTable BEGIN "_s + trigger + u"; END"_s);
    openAs(2);
    PursoForm->UpdateBalans();
    const QString before = statusText();
    fill(u"C-3"_s, u"Налоги"_s, u"42"_s);
    ModalAnswerer answerer;
    addButton()->click();
    // QTRY polls until one box has been seen.
    QTRY_COMPARE(answerer.count(), 1);
    QVERIFY(answerer.texts().first().contains(message));
    if (!caption.isEmpty())
        QCOMPARE(answerer.titles().first(), caption);
    // A short wait and a second count show that no further box, such as a success message, follows
    // the error.
    QTest::qWait(50);
    QCOMPARE(answerer.count(), 1);

    QVERIFY(stored().isEmpty());
    QCOMPARE(statusText(), before);
    QCOMPARE(billNo()->text(), u"C-3"_s);
    QCOMPARE(lookup("CategoriesComboBox")->text(), u"Налоги"_s);
    // 42 typed under the Russian locale equals 42 whole units.
    QCOMPARE(amount()->value(), db::Currency::fromWhole(42));
}

void InOutFormTest::emptiedDateIsRefused()
{
    openAs(1);
    fill(u"D-4"_s, u"Продажи"_s, u"10"_s);
    // An emptied date box must be refused before anything is written.
    dateBox()->clear();
    const SeenBox seen = pressAddAndAnswer();
    QCOMPARE(seen.caption, u"Внимание"_s);
    QCOMPARE(seen.text, u"Укажите дату!"_s);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(stored().isEmpty());
    QCOMPARE(billNo()->text(), u"D-4"_s);
}

void InOutFormTest::typedAmountAndDateAreStoredAsShown_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("amountTyped");
    QTest::addColumn<QString>("dateTyped");
    QTest::addColumn<QString>("amountShown"); // when "Добавить" has been pressed
    QTest::addColumn<QString>("dateShown");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QDate>("date"); // invalid: nothing may be stored

    // Under ru_RU a typed point is shown as a comma, and the two-digit year 26 becomes 2026.
    QTest::newRow("income 150.5 under ru_RU") << u"ru_RU"_s << 1 << u"150.5"_s << u"01.02.26"_s << u"150,5"_s
                                              << u"01.02.2026"_s << qint64(1505000) << QDate(2026, 2, 1);
    QTest::newRow("expense 150.5 under ru_RU") << u"ru_RU"_s << 2 << u"150.5"_s << u"01.02.26"_s << u"150,5"_s
                                               << u"01.02.2026"_s << qint64(-1505000) << QDate(2026, 2, 1);
    // A comma typed under en_US is still read as the decimal separator: "150,5" is shown as
    // "150.5" and stored as 1505000, and "2/1/26" is read month first as 1 February 2026.
    QTest::newRow("income 150,5 under en_US") << u"en_US"_s << 1 << u"150,5"_s << u"2/1/26"_s << u"150.5"_s
                                              << u"2/1/2026"_s << qint64(1505000) << QDate(2026, 2, 1);
    QTest::newRow("expense 150.5 under en_US") << u"en_US"_s << 2 << u"150.5"_s << u"2-1-2026"_s << u"150.5"_s
                                               << u"2/1/2026"_s << qint64(-1505000) << QDate(2026, 2, 1);
    // The blank is dropped, so "1 234,5" is shown as "1234,5" and stored as 12345000 units;
    // "1/2/2026" is read day first under ru_RU.
    QTest::newRow("blank in the amount, slashes in the date") << u"ru_RU"_s << 1 << u"1 234,5"_s << u"1/2/2026"_s
                                                              << u"1234,5"_s << u"01.02.2026"_s << qint64(12345000)
                                                              << QDate(2026, 2, 1);
    // Digits beyond 14 whole places and 4 decimals are cut: 1234567890123456,12345 is shown as
    // 12345678901234,1234 and stored as 123456789012341234 units.
    QTest::newRow("too many digits") << u"ru_RU"_s << 1 << u"1234567890123456,12345"_s << u"5.3.24"_s
                                     << u"12345678901234,1234"_s << u"05.03.2024"_s << qint64(123456789012341234)
                                     << QDate(2024, 3, 5);
    QTest::newRow("29.02 of a leap year") << u"ru_RU"_s << 1 << u"10"_s << u"29.02.24"_s << u"10"_s
                                          << u"29.02.2024"_s << qint64(100000) << QDate(2024, 2, 29);
    // 2023 has no 29 February, so the text stays as typed and nothing is written.
    QTest::newRow("29.02 of a common year") << u"ru_RU"_s << 1 << u"10"_s << u"29.02.23"_s << u"10"_s
                                            << u"29.02.23"_s << qint64(0) << QDate();
    QTest::newRow("three-digit year") << u"ru_RU"_s << 2 << u"10"_s << u"1.2.202"_s << u"10"_s
                                      << u"1.2.202"_s << qint64(0) << QDate();
    QTest::newRow("part of a date") << u"ru_RU"_s << 1 << u"10"_s << u"01.02"_s << u"10"_s
                                    << u"01.02"_s << qint64(0) << QDate();
    // Year-month-day order is accepted too and shown again in the locale's order.
    QTest::newRow("ISO order under ru_RU") << u"ru_RU"_s << 1 << u"10"_s << u"2026-03-04"_s << u"10"_s
                                           << u"04.03.2026"_s << qint64(100000) << QDate(2026, 3, 4);
    QTest::newRow("ISO order under de_DE") << u"de_DE"_s << 1 << u"10"_s << u"2026-02-01"_s << u"10"_s
                                           << u"01.02.2026"_s << qint64(100000) << QDate(2026, 2, 1);
    QTest::newRow("a third digit of the day") << u"ru_RU"_s << 1 << u"10"_s << u"051.03.2026"_s << u"10"_s
                                              << u"051.03.2026"_s << qint64(0) << QDate();
}

void InOutFormTest::typedAmountAndDateAreStoredAsShown()
{
    QFETCH(QString, locale);
    QFETCH(int, tag);
    QFETCH(QString, amountTyped);
    QFETCH(QString, dateTyped);
    QFETCH(QString, amountShown);
    QFETCH(QString, dateShown);
    QFETCH(qint64, units);
    QFETCH(QDate, date);

    QLocale::setDefault(QLocale(locale));
    openAs(tag);
    billNo()->setText(u"K-1"_s);
    lookup("CategoriesComboBox")->setText(u"Аренда"_s);
    // Each box is clicked, its text selected with Ctrl+A and replaced by the typed text.
    for (QLineEdit *box : {static_cast<QLineEdit *>(dateBox()), static_cast<QLineEdit *>(amount())}) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, box == dateBox() ? dateTyped : amountTyped);
    }
    QTest::mouseClick(dateBox(), Qt::LeftButton);   // the date box is left last, by the click below

    QString amountSeen;
    QString dateSeen;
    // Reads both boxes while the message is up, after the mouse click has taken the focus from the
    // date box, so the reformatted texts are what gets compared.
    const SeenBox seen = pressAddAndAnswer([&] {
        amountSeen = amount()->text();
        dateSeen = dateBox()->text();
    }, true);
    QCOMPARE(amountSeen, amountShown);
    QCOMPARE(dateSeen, dateShown);
    const QList<Stored> records = stored();
    // An invalid expected date means the date was refused: a warning, no record, and both boxes
    // keep what they showed.
    if (!date.isValid()) {
        QCOMPARE(seen.text, u"Укажите дату!"_s);
        QCOMPARE(seen.caption, u"Внимание"_s);
        QVERIFY(records.isEmpty());
        QCOMPARE(dateBox()->text(), dateShown);
        QCOMPARE(amount()->text(), amountShown);
        return;
    }
    QCOMPARE(seen.text, u"Информацмя успешно сохранена."_s);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().units, units);
    QCOMPARE(records.first().date, date);
}

void InOutFormTest::switchingKindWhileOpenKeepsTheInputs()
{
    openAs(1);
    fill(u"E-5"_s, u"Зарплата"_s, u"150,5"_s);
    // Opening as an expense while the window is shown changes only the labels and Tag; the inputs
    // stay.
    openAs(2);
    QCOMPARE(InOutForm->InOutTitleLabel->text(), u"Расходы"_s);
    QCOMPARE(InOutForm->IsDebtLabel->text(), u"Это даём в долг"_s);
    QCOMPARE(billNo()->text(), u"E-5"_s);
    QCOMPARE(lookup("CategoriesComboBox")->text(), u"Зарплата"_s);
    QCOMPARE(amount()->value().units(), qint64(1505000));
    pressAddAndAnswer();
    QCOMPARE(stored().size(), 1);
    // The sign comes from the kind in force when the record is written.
    QCOMPARE(stored().first().units, qint64(-1505000));
}

void InOutFormTest::reopeningReadsTheListsAnewAndClears_data()
{
    QTest::addColumn<QString>("closeControl");
    // Both the title bar button and the Отмена button must close the window in the same way.
    QTest::newRow("title bar close") << u"CloseBtn"_s;
    QTest::newRow("Отмена") << u"CloseBtn2"_s;
}

void InOutFormTest::reopeningReadsTheListsAnewAndClears()
{
    QFETCH(QString, closeControl);

    openAs(1);
    // A client added after the window read its lists is unknown to the open window, so setting its
    // name leaves the box empty.
    m_check->execute(u"INSERT INTO Clients (Name) VALUES (?)"_s, {u"Новый клиент"_s});
    lookup("ClientsComboBox")->setText(u"Новый клиент"_s);
    QCOMPARE(lookup("ClientsComboBox")->text(), QString());
    fill(u"F-6"_s, u"Продажи"_s, u"9"_s);

    InOutForm->findChild<QAbstractButton *>(closeControl)->click();
    // Closing hides the window and closes the three lists, but the inputs stay until the window is
    // shown again.
    QVERIFY(!InOutForm->isVisible());
    QVERIFY(!InOutForm->CategoriesTable->isActive());
    QVERIFY(!InOutForm->ClientsTable->isActive());
    QVERIFY(!InOutForm->PartnersTable->isActive());
    QCOMPARE(billNo()->text(), u"F-6"_s);

    // Showing the window again clears the inputs and rereads the lists, so the new client is now
    // found, with id 3.
    openAs(1);
    QCOMPARE(billNo()->text(), QString());
    QCOMPARE(lookup("CategoriesComboBox")->text(), QString());
    QCOMPARE(amount()->value(), db::Currency());
    lookup("ClientsComboBox")->setText(u"Новый клиент"_s);
    QCOMPARE(lookup("ClientsComboBox")->text(), u"Новый клиент"_s);
    QCOMPARE(lookup("ClientsComboBox")->editValue().toInteger(), 3);
}

// QTEST_MAIN creates a full application, which the widgets and focus handling need.
QTEST_MAIN(InOutFormTest)
#include "InOutFormTest.moc"
