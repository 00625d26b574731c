/*
 * Drives the main window through its controls and checks its size, layout, texts, rights,
 * positioning and the secondary forms it opens. Each test builds a LedgerFixture before touching
 * the global PursoForm; the entry, options, filter and about forms are globals too, created by a
 * test when needed and deleted in cleanup. Modal dialogs are answered by a QTimer that polls for
 * the active modal widget, because the click that opens one does not return until it is closed.
 * The two error tests build the form themselves over a database in a temporary directory.
 */
#include "TPursoForm.h"

#include "DatabaseFile.h"
#include "DbError.h"
#include "ErrorHandler.h"
#include "Gradient.h"
#include "LedgerFixture.h"
#include "LinkLabel.h"
#include "Localizer.h"
#include "ModalAnswerer.h"
#include "Query.h"
#include "TAboutForm.h"
#include "TFilterForm.h"
#include "TInOutForm.h"
#include "TOptionsForm.h"
#include "TestDatabase.h"
#include "TitleButton.h"
#include "TitleLabel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class PursoFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void createdAtItsWorkingSize();
    void designedControls();
    void createHandlerSetsTitleLocalizerAndQuery();
    void showAppliesRightsAndWritesTheBalance_data();
    void showAppliesRightsAndWritesTheBalance();
    void centredOnlyAtTheFirstShowing();
    void collapseKeepsTheTopLeftCorner();
    void restoreFollowsTheScreenEdge_data();
    void restoreFollowsTheScreenEdge();
    void titleLabelHoverColours();
    void incomeAndOutcomeButtons();
    void titleLabelOpensTheAboutPage();
    void optionsAndFilterButtons();
    void closeButtonClosesTheWindow();
    void errorWhileCreatedLeavesTheConstructor();
    void errorInTheShowHandlerIsShownAndSkipsTheRest();

private:
    // Looks up a child of the main window by object name; findChild gives null when no child has
    // that name and type.
    template <typename T>
    T *child(const QString &name) const { return PursoForm->findChild<T *>(name); }
};

void PursoFormTest::cleanup()
{
    // Runs after every test; deleting a null pointer does nothing, and nulling each pointer keeps
    // a later test from seeing a form that no longer exists.
    delete InOutForm;
    InOutForm = nullptr;
    delete OptionsForm;
    OptionsForm = nullptr;
    delete FilterForm;
    FilterForm = nullptr;
    delete AboutForm;
    AboutForm = nullptr;
}

void PursoFormTest::createdAtItsWorkingSize()
{
    LedgerFixture ledger;
    QCOMPARE(PursoForm->InitWidth, 320);
    QCOMPARE(PursoForm->InitHeight, 95);
    QCOMPARE(PursoForm->size(), QSize(320, 95));
    QVERIFY(PursoForm->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(PursoForm->windowTitle().isEmpty());
    QVERIFY(!PursoForm->isVisible());
    // The gradient and its frame follow the window below the title bar.
    PursoForm->show();
    // The title bar takes the top 20 pixels, so the gradient and bevel fill the rest: 95 - 20 = 75
    // pixels high.
    QCOMPARE(child<Gradient>(u"JvGradient1"_s)->geometry(), QRect(0, 20, 320, 75));
    QCOMPARE(child<QWidget>(u"Bevel1"_s)->geometry(), QRect(0, 20, 320, 75));
    QCOMPARE(child<QWidget>(u"TitleDragBar"_s)->geometry(), QRect(0, 0, 320, 20));
}

void PursoFormTest::designedControls()
{
    LedgerFixture ledger;
    // Three buttons 98 pixels wide start at 8, 112 and 216, leaving 6 pixels between each and at
    // both sides of the 320-pixel window (216 + 98 = 314).
    struct Button { const char16_t *name; QString text; int tag; QRect place; };
    const QList<Button> buttons = {
        {u"IncomeBtn", u"Доходы"_s, 1, {8, 26, 98, 30}},
        {u"OutcomeBtn", u"Расходы"_s, 2, {112, 26, 98, 30}},
        {u"FilterBtn", u"Детали"_s, 0, {216, 26, 98, 30}},
    };
    for (const Button &b : buttons) {
        auto *button = child<QPushButton>(QString::fromUtf16(b.name));
        QVERIFY(button);
        QCOMPARE(button->text(), b.text);
        // These tags match the Tag the entry form reports after each button is clicked in
        // incomeAndOutcomeButtons: 1 for income, 2 for outcome.
        QCOMPARE(button->property("Tag").toInt(), b.tag);
        QCOMPARE(button->geometry(), b.place);
        QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(child<TitleButton>(u"CloseBtn"_s)->toolTip(), u"Закрыть"_s);
    QCOMPARE(child<TitleButton>(u"OptionsBtn"_s)->toolTip(), u"Настройки"_s);
    QVERIFY(child<TitleButton>(u"MinimizeBtn"_s)->toolTip().isEmpty());
    QVERIFY(child<TitleButton>(u"MaximizeBtn"_s)->isHidden());
    QCOMPARE(child<TitleLabel>(u"PursoLabelTop"_s)->text(), u"Purso"_s);
    QCOMPARE(child<LinkLabel>(u"StatusText"_s)->geometry(), QRect(40, 60, 274, 29));
    QCOMPARE(child<QLabel>(u"TotalStatusImage"_s)->cursor().shape(), Qt::WhatsThisCursor);
}

void PursoFormTest::createHandlerSetsTitleLocalizerAndQuery()
{
    LedgerFixture ledger;
    QCOMPARE(QCoreApplication::applicationName(), u"Purso 2.0"_s);
    QCOMPARE(ErrorHandler::applicationTitle(), u"Purso 2.0"_s);
    QVERIFY(PursoForm->cxLocalizer1->isActive());
    QCOMPARE(PursoForm->cxLocalizer1->locale(), 1049);
    QCOMPARE(Localizer::text(u"cxSEditRecordDeleteQuestion"_s, u"Delete record?"_s), u"Удалить запись?"_s);
    QCOMPARE(PursoForm->SummaryQuery->sql(), u"SELECT isDebt, sum(qMoney)\nFROM MoneyTable\nGROUP BY isDebt"_s);
    // It opens with the first balance line, so that the start does not read the records.
    QVERIFY(!PursoForm->SummaryQuery->isActive());
    // Until the first show the status label keeps its design-time text, since nothing has written
    // the balance yet.
    QCOMPARE(child<LinkLabel>(u"StatusText"_s)->text(), u"StatusText"_s);
    PursoForm->show();
    QVERIFY(PursoForm->SummaryQuery->isActive());
}

void PursoFormTest::showAppliesRightsAndWritesTheBalance_data()
{
    QTest::addColumn<bool>("addOnly");
    QTest::newRow("full rights") << false;
    QTest::newRow("add only") << true;
}

void PursoFormTest::showAppliesRightsAndWritesTheBalance()
{
    QFETCH(bool, addOnly);
    // The fixture's user name appears in the status text; only the add-only flag changes between
    // rows.
    LedgerFixture ledger(2, u"Кассир"_s, addOnly);
    auto *options = child<TitleButton>(u"OptionsBtn"_s);
    PursoForm->show();
    QCOMPARE(options->isEnabled(), !addOnly);
    QCOMPARE(options->isVisible(), !addOnly);
    QCOMPARE(child<LinkLabel>(u"StatusText"_s)->text(), u"Вы вошли как <b>Кассир</b><br>Баланс: <b>0</b>"_s);
}

void PursoFormTest::centredOnlyAtTheFirstShowing()
{
    LedgerFixture ledger;
    PursoForm->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred in the available area with integer division: on a 1920 x 1040 area at the origin the
    // window goes to (800, 472), the half pixel of (1040 - 95) / 2 dropped.
    QCOMPARE(PursoForm->pos(), QPoint(area.x() + (area.width() - 320) / 2, area.y() + (area.height() - 95) / 2));
    PursoForm->hide();
    PursoForm->move(10, 20);
    PursoForm->show();
    QCOMPARE(PursoForm->pos(), QPoint(10, 20));
}

void PursoFormTest::collapseKeepsTheTopLeftCorner()
{
    LedgerFixture ledger;
    PursoForm->show();
    PursoForm->move(100, 50);
    child<TitleButton>(u"MinimizeBtn"_s)->click();
    // Collapsing shrinks the window to a 92 x 20 strip that keeps its top-left corner, and the
    // maximize button appears so it can be restored.
    QCOMPARE(PursoForm->geometry(), QRect(100, 50, 92, 20));
    QVERIFY(child<TitleButton>(u"MaximizeBtn"_s)->isVisible());
    child<TitleButton>(u"MaximizeBtn"_s)->click();
    QCOMPARE(PursoForm->geometry(), QRect(100, 50, 320, 95));
    QVERIFY(child<TitleButton>(u"MaximizeBtn"_s)->isHidden());
}

void PursoFormTest::restoreFollowsTheScreenEdge_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("restoredLeft");
    // A restored window whose right edge would pass 1024 is moved to left 703: 705 + 320 = 1025 is
    // over, while 704 + 320 = 1024 just fits; a negative left is kept as it is.
    QTest::newRow("far right") << 1000 << 703;
    QTest::newRow("just fits") << 704 << 704;
    QTest::newRow("one pixel over") << 705 << 703;
    QTest::newRow("well inside") << 100 << 100;
    QTest::newRow("left of the screen is not tested") << -50 << -50;
}

void PursoFormTest::restoreFollowsTheScreenEdge()
{
    QFETCH(int, left);
    QFETCH(int, restoredLeft);
    LedgerFixture ledger;
    // screenWidth is replaced by a function returning 1024, so the edge does not depend on the
    // machine's screen; the slots are then called directly instead of clicked.
    PursoForm->screenWidth = [] { return 1024; };
    PursoForm->show();
    PursoForm->move(left, 40);
    PursoForm->MinBtnClick();
    PursoForm->MaximizeBtnClick();
    QCOMPARE(PursoForm->geometry(), QRect(restoredLeft, 40, 320, 95));
}

void PursoFormTest::titleLabelHoverColours()
{
    LedgerFixture ledger;
    PursoForm->show();
    auto *label = child<TitleLabel>(u"PursoLabelTop"_s);
    const QColor captionText = label->textColor();
    QVERIFY(captionText != QColor(Qt::yellow));
    QTest::mouseMove(label, QPoint(5, 5));
    // The hover colour arrives through event delivery, so QTRY_COMPARE waits for it; the leave
    // event is sent synchronously, so a plain comparison follows.
    QTRY_COMPARE(label->textColor(), QColor(Qt::yellow));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    QCOMPARE(label->textColor(), QColor(Qt::white));
}

void PursoFormTest::incomeAndOutcomeButtons()
{
    LedgerFixture ledger;
    // One entry form serves both buttons; each click shows it again with that button's tag and
    // texts.
    InOutForm = new TInOutForm;
    child<QPushButton>(u"IncomeBtn"_s)->click();
    QVERIFY(InOutForm->isVisible());
    QCOMPARE(InOutForm->Tag, 1);
    QCOMPARE(InOutForm->InOutTitleLabel->text(), u"Доходы"_s);
    QCOMPARE(InOutForm->IsDebtLabel->text(), u"Это берём в кредит"_s);

    child<QPushButton>(u"OutcomeBtn"_s)->click();
    QVERIFY(InOutForm->isVisible());
    QCOMPARE(InOutForm->Tag, 2);
    QCOMPARE(InOutForm->InOutTitleLabel->text(), u"Расходы"_s);
    QCOMPARE(InOutForm->IsDebtLabel->text(), u"Это даём в долг"_s);
}

void PursoFormTest::titleLabelOpensTheAboutPage()
{
    LedgerFixture ledger;
    AboutForm = new TAboutForm;
    // The help page is selected first, so landing on the about page proves the click chose it.
    AboutForm->PageControl->setCurrentWidget(AboutForm->HelpTabSheet);
    QWidget *pageShown = nullptr;
    QTimer poll;
    // Runs inside the modal dialog's event loop: it records the page shown and closes the dialog,
    // which lets mouseClick return.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() == AboutForm) {
            pageShown = AboutForm->PageControl->currentWidget();
            AboutForm->done(1);
        }
    });
    poll.start(20);
    PursoForm->show();
    QTest::mouseClick(child<TitleLabel>(u"PursoLabelTop"_s), Qt::LeftButton);
    QCOMPARE(pageShown, AboutForm->AboutTabSheet);
}

void PursoFormTest::optionsAndFilterButtons()
{
    LedgerFixture ledger;
    OptionsForm = new TOptionsForm;
    FilterForm = new TFilterForm;
    bool optionsWasModal = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() == OptionsForm) {
            optionsWasModal = true;
            // Closing the options dialog lets click return; the filter form is not answered by the
            // poll, so its button must return while the form stays visible.
            OptionsForm->done(2);
        }
    });
    poll.start(20);
    PursoForm->show();
    child<TitleButton>(u"OptionsBtn"_s)->click();
    QVERIFY(optionsWasModal);
    child<QPushButton>(u"FilterBtn"_s)->click();
    QVERIFY(FilterForm->isVisible());
}

void PursoFormTest::closeButtonClosesTheWindow()
{
    LedgerFixture ledger;
    PursoForm->show();
    child<TitleButton>(u"CloseBtn"_s)->click();
    QVERIFY(!PursoForm->isVisible());
}

void PursoFormTest::errorWhileCreatedLeavesTheConstructor()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The file loses MoneyTable through another connection, and the form is built with this
    // directory current, so it meets the broken ledger while being constructed.
    TestDatabase::make(dir.filePath(u"base.money2"_s));
    TestDatabase::connect(dir.filePath(u"base.money2"_s))->execute(u"DROP TABLE MoneyTable"_s);
    QDir::setCurrent(dir.path());
    ModalAnswerer answerer;
    // The DbError leaves the constructor uncaught and the answerer sees no message box, so
    // reporting it is left to whoever created the form.
    QVERIFY_THROWS_EXCEPTION(db::DbError, new TPursoForm);
    // Showing the error is start-up's business: one box, not one here and one there.
    QCOMPARE(answerer.count(), 0);
    QDir::setCurrent(previous);
}

void PursoFormTest::errorInTheShowHandlerIsShownAndSkipsTheRest()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    TestDatabase::make(dir.filePath(u"base.money2"_s));
    QDir::setCurrent(dir.path());
    {
        ModalAnswerer answerer;
        // The form is built while the table still exists and only then is the table dropped, so
        // the failure comes in the show handler rather than the constructor.
        PursoForm = new TPursoForm;
        TestDatabase::connect(dir.filePath(u"base.money2"_s))->execute(u"DROP TABLE MoneyTable"_s);

        // The balance fails; the rights are applied before it.
        PursoForm->AddOnly = true;
        // Add-only is set before showing so the test can see that the rights were applied before
        // the balance failed.
        PursoForm->show();
        // The error is reported in exactly one box under the application title; the form stays
        // visible, options stay hidden, and the status keeps its design-time text because the
        // balance step was skipped.
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(answerer.titles(), QStringList{u"Purso 2.0"_s});
        QVERIFY(PursoForm->isVisible());
        QVERIFY(PursoForm->findChild<TitleButton *>(u"OptionsBtn"_s)->isHidden());
        QCOMPARE(PursoForm->findChild<LinkLabel *>(u"StatusText"_s)->text(), u"StatusText"_s);
    }
    // The answerer's scope has ended before the form is deleted; the form was created here, so the
    // test frees it and nulls the global.
    delete PursoForm;
    PursoForm = nullptr;
    QDir::setCurrent(previous);
}

QTEST_MAIN(PursoFormTest)
#include "PursoFormTest.moc"
