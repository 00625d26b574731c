/*
 * Exercises LinkLabel and the LinkMarkup parser that turns its mark-up into runs of text. The
 * data-driven cases pin the rules: b, br and link tags are recognised in any letter case, only the
 * lt, gt and amp entities seen here are decoded, and i tags, stray brackets and other entities
 * stay literal. escaped is checked to round-trip any text to plain runs. The widget tests show the
 * label, click at points taken from linkPosition and watch linkClicked through a QSignalSpy.
 */
#include "LinkLabel.h"
#include "LinkMarkup.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class LinkLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesMarkup_data();
    void parsesMarkup();
    void escapedTextShowsLiterally_data();
    void escapedTextShowsLiterally();
    void boldFollowsTags();
    void statusLineWithMarkupInUserName();
    void clickOnLinkEmitsNumberAndText();
    void clickOutsideLinksEmitsNothing();
    void pressAndReleaseOnDifferentLinksEmitsNothing();
};

void LinkLabelTest::parsesMarkup_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("plain") << u"Баланс: 0"_s << u"Баланс: 0"_s << QStringList();
    QTest::newRow("bold tags vanish") << u"Вы вошли как <b>Admin</b>"_s << u"Вы вошли как Admin"_s
                                      << QStringList();
    QTest::newRow("line break") << u"a<br>b<br><br>c"_s << u"a\nb\n\nc"_s << QStringList();
    QTest::newRow("tags in any case") << u"<B>a</B><BR>b"_s << u"a\nb"_s << QStringList();
    // linkTexts lists each link's displayed text in order of appearance, not any address.
    QTest::newRow("links in order") << u"Сайт: <link>orvane.com</link><br>Email: <link>a@b.com</link>"_s
                                    << u"Сайт: orvane.com\nEmail: a@b.com"_s
                                    << QStringList{u"orvane.com"_s, u"a@b.com"_s};
    // A bold tag inside a link affects only the look; the link text is the plain text with the
    // tags removed.
    QTest::newRow("bold inside link") << u"<link>Purso <b>1.3.2</b></link>"_s << u"Purso 1.3.2"_s
                                      << QStringList{u"Purso 1.3.2"_s};
    QTest::newRow("unclosed link runs to the end") << u"x <link>tail"_s << u"x tail"_s
                                                   << QStringList{u"tail"_s};
    // The inner link tag is dropped and the first closing tag ends the link, so the link text is
    // ab and c is plain.
    QTest::newRow("link inside link is one link") << u"<link>a<link>b</link>c"_s << u"abc"_s
                                                  << QStringList{u"ab"_s};
    QTest::newRow("stray angle brackets") << u"1 < 2 > 0, <i>x</i>, <br"_s
                                          << u"1 < 2 > 0, <i>x</i>, <br"_s << QStringList();
    // An entity with an unknown name, or without its semicolon as in &lt, is kept as written.
    QTest::newRow("stray ampersand") << u"A & B &nbsp; &lt"_s << u"A & B &nbsp; &lt"_s
                                     << QStringList();
    // Entities are decoded once: &amp;amp; becomes &amp;, and the decoded <b> is shown as text,
    // not read as a tag.
    QTest::newRow("entities") << u"&lt;b&gt; &amp;amp;"_s << u"<b> &amp;"_s << QStringList();
    QTest::newRow("leading blanks kept") << u"    Описание"_s << u"    Описание"_s << QStringList();
    // CR LF, a lone CR and a lone LF each become exactly one line break.
    QTest::newRow("line ends break lines") << u"a\r\nb\rc\nd"_s << u"a\nb\nc\nd"_s << QStringList();
}

void LinkLabelTest::parsesMarkup()
{
    QFETCH(QString, markup);
    QFETCH(QString, shown);
    QFETCH(QStringList, links);

    LinkLabel label;
    label.setText(markup);
    // text returns the mark-up exactly as set, while plainText gives what is shown.
    QCOMPARE(label.text(), markup);
    QCOMPARE(label.plainText(), shown);
    QCOMPARE(label.linkTexts(), links);
}

void LinkLabelTest::escapedTextShowsLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("angle brackets") << u"<Admin>"_s;
    QTest::newRow("tags") << u"<b>Ivan</b><br><link>x</link>"_s;
    QTest::newRow("entities") << u"&lt; &amp; &gt;"_s;
    QTest::newRow("ampersand") << u"Tom & Jerry"_s;
    QTest::newRow("cyrillic") << u"Иван Петрович"_s;
}

void LinkLabelTest::escapedTextShowsLiterally()
{
    QFETCH(QString, text);
    // Whatever escaped produces must parse back to the original text, in runs with no bold, no
    // link and no line break.
    const LinkMarkup markup(LinkLabel::escaped(text));
    QCOMPARE(markup.plainText(), text);
    QVERIFY(markup.linkTexts().isEmpty());
    for (const LinkMarkup::Run &run : markup.runs())
        QVERIFY(!run.bold && run.link < 0 && !run.lineBreak);
}

void LinkLabelTest::boldFollowsTags()
{
    // The second bold tag is never closed, so bold carries past the line break into e.
    const LinkMarkup markup(u"a<b>b</b>c<b>d<br>e"_s);
    QStringList bold;
    QStringList normal;
    for (const LinkMarkup::Run &run : markup.runs())
        if (!run.lineBreak)
            (run.bold ? bold : normal) << run.text;
    QCOMPARE(bold, (QStringList{u"b"_s, u"d"_s, u"e"_s}));
    QCOMPARE(normal, (QStringList{u"a"_s, u"c"_s}));
}

void LinkLabelTest::statusLineWithMarkupInUserName()
{
    // A user name that looks like mark-up must neither break the line nor turn bold off early.
    const QString name = u"<b>x</b><br>y"_s;
    LinkLabel label;
    label.setText(u"Вы вошли как <b>"_s + LinkLabel::escaped(name) + u"</b><br>Баланс: <b>0</b>"_s);
    QCOMPARE(label.plainText(), u"Вы вошли как <b>x</b><br>y\nБаланс: 0"_s);
    const LinkMarkup markup(label.text());
    // Run 0 is the prefix. The whole escaped name must be run 1 and bold, showing its brackets
    // split nothing and closed no tag.
    QCOMPARE(markup.runs().at(1).text, name);
    QVERIFY(markup.runs().at(1).bold);
}

void LinkLabelTest::clickOnLinkEmitsNumberAndText()
{
    LinkLabel label;
    label.resize(240, 80);
    label.setText(u"Сайт: <link>orvane.com</link><br>Email: <link>info@orvane.com</link>"_s);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QSignalSpy spy(&label, &LinkLabel::linkClicked);

    // The second link is clicked first, so the number in each signal must come from the link, not
    // from the order of clicks. The 4-pixel shift moves the point off the link's starting edge.
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.linkPosition(1) + QPoint(4, 0));
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.linkPosition(0) + QPoint(4, 0));

    QCOMPARE(spy.count(), 2);
    // Each emission carries the link number, its text and an empty third string.
    QCOMPARE(spy.at(0), (QVariantList{1, u"info@orvane.com"_s, QString()}));
    QCOMPARE(spy.at(1), (QVariantList{0, u"orvane.com"_s, QString()}));
}

void LinkLabelTest::clickOutsideLinksEmitsNothing()
{
    LinkLabel label;
    label.resize(240, 80);
    label.setText(u"Сайт: <link>orvane.com</link>"_s);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QSignalSpy spy(&label, &LinkLabel::linkClicked);

    // x = 3 on the link's line falls on the text before the link, and (200, 70) lies beyond the
    // text. A right click on the link must be ignored too.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(3, label.linkPosition(0).y()));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(200, 70));
    QTest::mouseClick(&label, Qt::RightButton, {}, label.linkPosition(0) + QPoint(4, 0));
    QCOMPARE(spy.count(), 0);
}

void LinkLabelTest::pressAndReleaseOnDifferentLinksEmitsNothing()
{
    LinkLabel label;
    label.resize(240, 80);
    label.setText(u"<link>one</link><br><link>two</link>"_s);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QSignalSpy spy(&label, &LinkLabel::linkClicked);

    // Press and release land on different links, so no click is reported for either.
    QTest::mousePress(&label, Qt::LeftButton, {}, label.linkPosition(0) + QPoint(3, 0));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, label.linkPosition(1) + QPoint(3, 0));
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(LinkLabelTest)
#include "LinkLabelTest.moc"
