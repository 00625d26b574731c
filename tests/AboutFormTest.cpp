/*
 * Tests the about window: its designed texts and size, how its width follows the current page when
 * shown modally or when the tab changes, where each showing is placed, which addresses its links
 * open, and that its help text keeps its layout and names passwords that open the shipped
 * database. init() gives each test a fresh form and swaps the class's URL opener for one that only
 * records addresses in m_opened, so no link starts another program; cleanup() destroys the form
 * and puts the previous opener back. Modal showings are observed through showModallyOn, which
 * looks at the window from a zero-delay timer inside exec() and then closes it with its own close
 * button.
 */
#include "LinkLabel.h"
#include "ModalResult.h"
#include "ServiceUnit.h"
#include "TAboutForm.h"
#include "Table.h"
#include "TestDatabase.h"
#include "TitleButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// What a showing looked like from inside its modal loop.
struct Showing
{
    // Stays mrNone unless exec() returns a result; the close button is expected to give mrOk.
    int result = mrNone;
    QRect geometry;
    int pageControlWidth = 0;
    int titleBarWidth = 0;
    QRect closeBtnGeometry;
    QRect memoGeometry;
    int pageWidth = 0;
};

// Shows the window modally on `page`, as the main and login windows do, looks at it from
// inside the modal loop and closes it with its close button.
Showing showModallyOn(TAboutForm &form, QWidget *page)
{
    Showing showing;
    form.PageControl->setCurrentWidget(page);
    // A zero-delay timer fires only once exec() runs its event loop, so the sizes are read after
    // the showing has laid the window out; capturing `showing` by reference holds because exec()
    // returns before it goes out of scope.
    QTimer::singleShot(0, &form, [&] {
        showing.geometry = form.geometry();
        showing.pageControlWidth = form.PageControl->width();
        showing.titleBarWidth = form.findChild<QWidget *>(u"TitleDragBar"_qs)->width();
        showing.closeBtnGeometry = form.findChild<TitleButton *>(u"CloseBtn"_qs)->geometry();
        showing.memoGeometry = form.findChild<QPlainTextEdit *>(u"HelpMemo"_qs)->geometry();
        showing.pageWidth = form.HelpTabSheet->width();
        // Closing here ends the modal loop; without the click exec() would never return and the
        // test would hang.
        form.findChild<TitleButton *>(u"CloseBtn"_qs)->click();
    });
    showing.result = form.exec();
    return showing;
}

QStringList helpLines(const TAboutForm &form)
{
    // Splitting on '\n' keeps each empty line as an empty string, which the section checks count
    // on.
    return form.findChild<QPlainTextEdit *>(u"HelpMemo"_qs)->toPlainText().split(u'\n');
}

} // namespace

class AboutFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithDesignedTexts();
    void showingFitsWidthToPage_data();
    void showingFitsWidthToPage();
    void firstShowingCentresLaterOnesKeepPlace();
    void changingPageChangesWidthAtOnce();
    void aboutLinksOpenTheirAddresses_data();
    void aboutLinksOpenTheirAddresses();
    void aboutLinkTextChoosesAddress_data();
    void aboutLinkTextChoosesAddress();
    void advertLinkOpensLabelHint_data();
    void advertLinkOpensLabelHint();
    void helpTextHasItsShape();
    void helpTextPasswordsMatchShippedDatabase();

private:
    // Rebuilt in init() for every test, so a position or page left by one showing never carries
    // into the next.
    std::unique_ptr<TAboutForm> m_form;
    QStringList m_opened;
    // The opener that was set before init(), kept so cleanup() can restore it.
    TAboutForm::UrlOpener m_previousOpener;
};

void AboutFormTest::init()
{
    m_opened.clear();
    // setUrlOpener hands back the opener it replaces; the new one only appends each address, so a
    // test can compare exactly what would have been opened.
    m_previousOpener = TAboutForm::setUrlOpener([this](const QString &address) { m_opened << address; });
    m_form = std::make_unique<TAboutForm>();
}

void AboutFormTest::cleanup()
{
    // The form is destroyed first, then the recorded opener gives way to the one saved in init().
    m_form.reset();
    TAboutForm::setUrlOpener(m_previousOpener);
}

void AboutFormTest::startsWithDesignedTexts()
{
    // 285×338 is the narrow width that the about and advert pages keep when shown.
    QCOMPARE(m_form->size(), QSize(285, 338));
    QCOMPARE(m_form->findChild<QLabel *>(u"versionLabel"_qs)->text(), u"Версия 2.0"_qs);
    QVERIFY(!m_form->findChild<QLabel *>(u"IconImage"_qs)->pixmap().isNull());

    QCOMPARE(m_form->PageControl->count(), 3);
    QCOMPARE(m_form->PageControl->widget(0), m_form->AboutTabSheet);
    QCOMPARE(m_form->PageControl->widget(1), m_form->AlsoTabSheet);
    QCOMPARE(m_form->PageControl->widget(2), m_form->HelpTabSheet);
    const QStringList titles{m_form->PageControl->tabText(0), m_form->PageControl->tabText(1),
                             m_form->PageControl->tabText(2)};
    QCOMPARE(titles, (QStringList{u"О программе"_qs, u"А также"_qs, u"Справка"_qs}));

    // The link routing relies on these texts: only the e-mail holds "@", only the former
    // version's link "Purso", and the site's host name ends in ".com".
    auto regInfo = m_form->findChild<LinkLabel *>(u"RegInfoLabel"_qs);
    // Links are expected in order: the former version, the site, the e-mail address.
    const QStringList links = regInfo->linkTexts();
    QCOMPARE(links.size(), 3);
    QCOMPARE(links.at(0), u"Purso 1.3.2"_qs);
    QVERIFY(links.at(1).endsWith(u".com"_qs));
    QVERIFY(!links.at(1).contains(u'@') && !links.at(1).contains(u"Purso"_qs));
    QVERIFY(links.at(2).contains(u'@'));
    QVERIFY(regInfo->plainText().contains(u"Orvane"_qs));
    QVERIFY(regInfo->plainText().contains(u"Сайт: "_qs + links.at(1)));
    QVERIFY(regInfo->plainText().contains(u"Email: "_qs + links.at(2)));
}

void AboutFormTest::showingFitsWidthToPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("width");
    // Only the help page widens the window, to 570, twice the designed 285; the height stays 338.
    QTest::newRow("main window's title label: about page") << 0 << 285;
    QTest::newRow("adverts") << 1 << 285;
    QTest::newRow("login window's help button: help page") << 2 << 570;
}

void AboutFormTest::showingFitsWidthToPage()
{
    QFETCH(int, page);
    QFETCH(int, width);
    const Showing showing = showModallyOn(*m_form, m_form->PageControl->widget(page));
    QCOMPARE(showing.result, int(mrOk));
    QCOMPARE(showing.geometry.size(), QSize(width, 338));
    // The page control is 15 pixels narrower than the window, the title bar spans it all, and the
    // 15×16 close button sits 3 pixels from the top and right: at width 570 its left is 552 and
    // its right edge 566.
    QCOMPARE(showing.pageControlWidth, width - 15);
    QCOMPARE(showing.titleBarWidth, width);
    QCOMPARE(showing.closeBtnGeometry, QRect(width - 18, 3, 15, 16));
    // Only the help page holds the memo; its right edge must stay inside the page so no text is
    // cut off.
    if (page == 2)
        QVERIFY2(showing.memoGeometry.right() < showing.pageWidth, "the help text shows whole");
    // After exec() returns the window is hidden again.
    QVERIFY(!m_form->isVisible());
}

void AboutFormTest::firstShowingCentresLaterOnesKeepPlace()
{
    const QRect desktop = m_form->screen()->virtualGeometry();
    const Showing first = showModallyOn(*m_form, m_form->HelpTabSheet);
    // The first showing is centred: for the 570×338 help page its left is the desktop centre minus
    // 285 and its top the centre minus 169; one pixel of slack covers odd desktop sizes.
    QVERIFY(qAbs(first.geometry.left() - (desktop.left() + desktop.width() / 2 - 285)) <= 1);
    QVERIFY(qAbs(first.geometry.top() - (desktop.top() + desktop.height() / 2 - 169)) <= 1);

    const Showing second = showModallyOn(*m_form, m_form->AboutTabSheet);
    // A later showing keeps the first one's top-left corner and only takes its own page's width.
    QCOMPARE(second.geometry, QRect(first.geometry.topLeft(), QSize(285, 338)));

    // Where the user has dragged it, it shows again.
    m_form->move(desktop.topLeft() + QPoint(30, 40));
    const Showing third = showModallyOn(*m_form, m_form->HelpTabSheet);
    QCOMPARE(third.geometry, QRect(desktop.topLeft() + QPoint(30, 40), QSize(570, 338)));
}

void AboutFormTest::changingPageChangesWidthAtOnce()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QPoint topLeft = m_form->pos();
    QTabBar *tabs = m_form->PageControl->tabBar();
    auto closeBtn = m_form->findChild<TitleButton *>(u"CloseBtn"_qs);

    // The sequence widens, narrows and widens again, checking that the top-left stays fixed while
    // only the width follows the tab clicked.
    for (const auto &[page, width] : {std::pair{2, 570}, std::pair{1, 285}, std::pair{2, 570}, std::pair{0, 285}}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(m_form->PageControl->currentIndex(), page);
        QCOMPARE(m_form->geometry(), QRect(topLeft, QSize(width, 338)));
        QCOMPARE(m_form->PageControl->width(), width - 15);
        // The close button's right edge keeps a 3-pixel margin: 285 - 1 - 3 = 281 on the narrow
        // pages.
        QCOMPARE(closeBtn->geometry().right(), width - 1 - 3);
    }
}

void AboutFormTest::aboutLinksOpenTheirAddresses_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<QStringList>("opened");
    // Each row maps a link index to the single address it must open; the e-mail opens a mailto
    // address and nothing more.
    QTest::newRow("former version") << 0 << QStringList{u"http://old.example.org/purso132/"_qs};
    QTest::newRow("site") << 1 << QStringList{u"http://www.example.com/"_qs};
    QTest::newRow("e-mail: a new message and nothing else") << 2 << QStringList{u"mailto:purso@example.com"_qs};
}

void AboutFormTest::aboutLinksOpenTheirAddresses()
{
    QFETCH(int, link);
    QFETCH(QStringList, opened);
    m_form->PageControl->setCurrentWidget(m_form->AboutTabSheet);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto label = m_form->findChild<LinkLabel *>(u"RegInfoLabel"_qs);
    // Clicking at the link's own position goes through the label's real mouse handling; the window
    // must stay open afterwards.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->linkPosition(link));
    QCOMPARE(m_opened, opened);
    QVERIFY(m_form->isVisible());
}

void AboutFormTest::aboutLinkTextChoosesAddress_data()
{
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QStringList>("opened");
    const QString former = u"http://old.example.org/purso132/"_qs;
    const QString home = u"http://www.example.com/"_qs;
    // The rows trace the routing order: "@" is tested first and alone decides, then "Purso" and
    // ".com" each add their page independently, so "Purso.com" opens both, the former version
    // first; matching is case-sensitive, so "purso.COM" opens nothing.
    QTest::newRow("e-mail wins over .com") << u"me@mail.com"_qs << QStringList{u"mailto:me@mail.com"_qs};
    QTest::newRow("e-mail wins over Purso") << u"Purso@mail.org"_qs << QStringList{u"mailto:Purso@mail.org"_qs};
    QTest::newRow("Purso and .com: both pages") << u"Purso.com"_qs << QStringList{former, home};
    QTest::newRow("tests are case-sensitive") << u"purso.COM"_qs << QStringList{};
    QTest::newRow("none of the three") << u"Orvane"_qs << QStringList{};
}

void AboutFormTest::aboutLinkTextChoosesAddress()
{
    QFETCH(QString, linkText);
    QFETCH(QStringList, opened);
    auto label = m_form->findChild<LinkLabel *>(u"RegInfoLabel"_qs);
    // Emitting linkClicked with any text reaches the routing directly, without a link of that text
    // existing in the label.
    Q_EMIT label->linkClicked(0, linkText, QString());
    QCOMPARE(m_opened, opened);
}

void AboutFormTest::advertLinkOpensLabelHint_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("linkWord");
    // Each row names a panel, then the label on it and the single bold link word it shows.
    QTest::newRow("Panel1") << u"JvLinkLabel2"_qs << u"Подробней..."_qs;
    QTest::newRow("Panel2") << u"JvLinkLabel3"_qs << u"Узнать..."_qs;
    QTest::newRow("Panel4") << u"JvLinkLabel4"_qs << u"Посмотреть..."_qs;
    QTest::newRow("Panel3") << u"JvLinkLabel5"_qs << u"Далее..."_qs;
}

void AboutFormTest::advertLinkOpensLabelHint()
{
    QFETCH(QString, label);
    QFETCH(QString, linkWord);
    m_form->PageControl->setCurrentWidget(m_form->AlsoTabSheet);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto advert = m_form->findChild<LinkLabel *>(label);
    QCOMPARE(advert->linkTexts(), QStringList{linkWord});
    QVERIFY(advert->text().startsWith(u"<b>"_qs));

    // The address lives in the label's "hint" property and opens on a click, although it is never
    // shown as a tooltip.
    const QString hint = advert->property("hint").toString();
    QVERIFY(hint.startsWith(u"http://www.example.com/"_qs));
    QVERIFY(advert->toolTip().isEmpty()); // hints stay hidden in this window
    QTest::mouseClick(advert, Qt::LeftButton, {}, advert->linkPosition(0));
    QCOMPARE(m_opened, QStringList{hint});

    // Whatever the link's own text, the label's hint decides.
    m_opened.clear();
    // Index 3 and a text the label does not have still open the hint, so the label, not the link,
    // chooses the address.
    Q_EMIT advert->linkClicked(3, u"anything"_qs, QString());
    QCOMPARE(m_opened, QStringList{hint});
}

void AboutFormTest::helpTextHasItsShape()
{
    const QStringList lines = helpLines(*m_form);
    QCOMPARE(lines.mid(0, 4), (QStringList{u"============"_qs, u"--+< PURSO 2 >+--"_qs, u"============"_qs, QString()}));

    // Each heading is underlined by a rule of 27 dashes.
    const QString rule(27, u'-');
    const QStringList headings{u"Что это"_qs, u"Из чего состоит"_qs, u"Как использовать"_qs,
                               u"Переход с v1.3.2"_qs, u"Если пригодилась"_qs};
    // `previous` holds the last heading's line, so headings must come in this order; each after
    // the first is preceded by exactly two empty lines.
    int previous = -1;
    for (const QString &heading : headings) {
        const int at = lines.indexOf(heading);
        QVERIFY2(at > previous, qPrintable(heading));
        QCOMPARE(lines.value(at + 1), rule);
        if (previous < 0) {
            QCOMPARE(at, 4);
        } else {
            QCOMPARE(lines.mid(at - 2, 2), (QStringList{QString(), QString()}));
            QVERIFY2(!lines.at(at - 3).isEmpty(), "two empty lines between sections, not more");
        }
        previous = at;
    }

    // The file list starts two lines after its heading, past the rule.
    const int files = lines.indexOf(headings.at(1)) + 2;
    QCOMPARE(lines.mid(files, 5), (QStringList{u"* Purso.exe  - программа"_qs, u"* base.money2 - база данных"_qs,
                                               u"* Readme.txt - описание"_qs, u"* History.txt - история версий"_qs,
                                               u"* Renovo\\Renovo.exe - обновитель БД"_qs}));
    // The usage heading's rule is followed by an empty line.
    QCOMPARE(lines.value(lines.indexOf(headings.at(2)) + 2), QString());
    // Exactly five rules, one under each heading, so no other line may be a rule of this form.
    QCOMPARE(lines.count(rule), 5);

    for (const QString &line : lines) {
        // No line is longer than 94 characters, and note or warning lines are indented by exactly
        // four spaces.
        QVERIFY2(line.size() <= 94, qPrintable(line));
        if (line.contains(u"Примечание:"_qs) || line.contains(u"Внимание:"_qs))
            QVERIFY2(line.startsWith(u"    "_qs) && line.at(4) != u' ', qPrintable(line));
    }
    // Joining with spaces lets a quoted name wrapped across two lines still be found whole.
    const QString text = lines.join(u' ');
    QVERIFY(text.contains(u"\"Доходы\""_qs) && text.contains(u"\"Расходы\""_qs));
    QVERIFY(text.contains(u"\"Настройки\""_qs) && text.contains(u"\"Огр\""_qs) && text.contains(u"\"Детали\""_qs));
    QVERIFY(text.contains(u"\"Обновитель БД\""_qs) && text.contains(u"\"Purso 1.3.2\""_qs));
}

void AboutFormTest::helpTextPasswordsMatchShippedDatabase()
{
    // The guide names the built-in users and their initial passwords; whoever follows it
    // must get in with the database file that ships with the program.
    const QString text = helpLines(*m_form).join(u' ').simplified();
    // Captures the quoted password that follows the word for password after "Admin", with no other
    // quote in between.
    const QRegularExpressionMatch admin = QRegularExpression(u"\"Admin\"[^\"]*пароль \"([^\"]+)\""_qs).match(text);
    const QRegularExpressionMatch others =
        QRegularExpression(u"\"Кассир\" и \"Оператор\"[^\"]*пароль \"([^\"]+)\""_qs).match(text);
    QVERIFY(admin.hasMatch());
    QVERIFY(others.hasMatch());
    // The two other users share one password, taken from the second match.
    const QList<std::pair<QString, QString>> users{{u"Admin"_qs, admin.captured(1)},
                                                   {u"Кассир"_qs, others.captured(1)},
                                                   {u"Оператор"_qs, others.captured(1)}};

    auto connection = TestDatabase::connect(TestDatabase::shippedFile());
    db::Table persons(connection.get(), u"Persons"_qs);
    persons.open();
    QStringList checked;
    // Every row of Persons is read; a user named in the guide must have the digest of the guide's
    // password stored.
    for (persons.first(); !persons.eof(); persons.next()) {
        const QString name = persons.fieldByName(u"Person"_qs).asString();
        for (const auto &[user, password] : users) {
            if (user != name)
                continue;
            QCOMPARE(persons.fieldByName(u"Password"_qs).asString(), passwordDigest(password));
            checked << user;
        }
    }
    // Sorting makes the check independent of row order; each user must be found exactly once.
    checked.sort();
    QCOMPARE(checked, (QStringList{u"Admin"_qs, u"Кассир"_qs, u"Оператор"_qs}));
}

QTEST_MAIN(AboutFormTest)
#include "AboutFormTest.moc"
