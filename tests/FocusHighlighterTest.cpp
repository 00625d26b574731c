/*
 * Tests the focus highlighter. Once it is installed for the whole run, a box that carries its
 * property takes that colour as its base colour while it holds the focus, and gives the colour
 * back when the focus or the window's activation leaves. Each test builds its widgets in a fresh
 * top-level window from init(), shows that window and waits for it to become active before moving
 * the focus with focus(), because the colour follows real focus changes. Colours are checked two
 * ways: shownBase() reads the palette of the widget that draws the text, and paintedBackground()
 * samples the rendered pixels.
 */
#include "FocusHighlighter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The highlight colour the tests set. init() checks that the platform's own base colour differs
// from it, so no comparison can pass by chance.
const QColor lightYellow(255, 255, 224);
// The same property given as a plain integer. The combo and currency rows set this form and still
// expect lightYellow on screen, so the highlighter must accept both forms.
constexpr int lightYellowValue = 14745599;

/// A box made of parts, as a lookup or date box with its own button is: the property sits on
/// the outer widget, the focus in the line edit inside.
QWidget *makeComposite(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    // Zero margins let the edit and the button fill the box, so no strip of the outer widget's own
    // background shows around them.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(box);
    layout->addWidget(edit);
    layout->addWidget(new QToolButton(box));
    // Focus given to the box passes to the edit, which is why focus() also accepts a focused
    // proxy.
    box->setFocusProxy(edit);
    return box;
}

// Builds one box of the named kind. Any kind not listed, such as the data rows' "composite",
// yields the composite box.
QWidget *makeBox(const QString &kind, QWidget *parent)
{
    if (kind == u"line edit"_s)
        return new QLineEdit(parent);
    if (kind == u"editable combo box"_s) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems({u"Admin"_s, u"Иван"_s});
        return combo;
    }
    if (kind == u"date box"_s)
        return new QDateEdit(parent);
    if (kind == u"currency box"_s)
        return new QDoubleSpinBox(parent);
    return makeComposite(parent);
}

/// The colour painted in the empty part of the box, right of its text and left of its buttons.
QColor paintedBackground(QWidget *box)
{
    // Samples the rendered box at x 100, half way down. For the 150 by 24 boxes the tests lay out,
    // that is the pixel at (100, 12).
    return box->grab().toImage().pixelColor(100, box->height() / 2);
}

/// The colour the user sees behind the text: the base colour of the widget that draws the text.
QColor shownBase(QWidget *box)
{
    // The combo is tested first and read through its own line edit. Date, spin and composite boxes
    // are read through the first line edit found among their children, and a plain line edit,
    // which has none, through its own palette.
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit()->palette().color(QPalette::Base);
    if (auto *edit = box->findChild<QLineEdit *>())
        return edit->palette().color(QPalette::Base);
    return box->palette().color(QPalette::Base);
}

} // namespace

class FocusHighlighterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void colourFollowsFocusAcrossTwoBoxes_data();
    void colourFollowsFocusAcrossTwoBoxes();
    void boxWithoutPropertyKeepsItsColour();
    void ownPaletteComesBack();
    void colourLeavesWhenTheWindowLosesFocus();
    void openDropDownKeepsTheColour();
    void installIsIdempotent();

private:
    void focus(QWidget *widget);

    // Recreated by init() for every test function and data row, and deleted with all its child
    // widgets by cleanup().
    QWidget *m_window = nullptr;
    // The window's default base colour, which every box must show while it is not focused.
    QColor m_normalBase;
};

void FocusHighlighterTest::initTestCase()
{
    // Installed once for the whole run; installIsIdempotent() checks that further calls return the
    // same value.
    FocusHighlighter::install();
}

void FocusHighlighterTest::init()
{
    m_window = new QWidget;
    m_window->resize(400, 200);
    m_normalBase = m_window->palette().color(QPalette::Base);
    QVERIFY(m_normalBase != lightYellow);
}

void FocusHighlighterTest::cleanup()
{
    delete m_window;
}

void FocusHighlighterTest::focus(QWidget *widget)
{
    // TabFocusReason makes the change look like keyboard navigation. QTRY_VERIFY waits in the
    // event loop because the focus can arrive later, and it accepts a focused proxy for the
    // composite box.
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus() || (widget->focusProxy() && widget->focusProxy()->hasFocus()));
}

void FocusHighlighterTest::colourFollowsFocusAcrossTwoBoxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asNumber");
    // asNumber picks between the QColor and the integer form of the property, so the rows cover
    // both forms.
    QTest::newRow("line edit") << u"line edit"_s << false;
    QTest::newRow("editable combo box") << u"editable combo box"_s << true;
    QTest::newRow("date box") << u"date box"_s << false;
    QTest::newRow("currency box") << u"currency box"_s << true;
    QTest::newRow("composite box") << u"composite"_s << false;
}

void FocusHighlighterTest::colourFollowsFocusAcrossTwoBoxes()
{
    QFETCH(QString, kind);
    QFETCH(bool, asNumber);
    const QVariant color = asNumber ? QVariant(lightYellowValue) : QVariant(lightYellow);
    QWidget *first = makeBox(kind, m_window);
    QWidget *second = makeBox(kind, m_window);
    first->setGeometry(10, 10, 150, 24);
    second->setGeometry(10, 50, 150, 24);
    first->setProperty(FocusHighlighter::PropertyName, color);
    second->setProperty(FocusHighlighter::PropertyName, color);
    // A button without the property gives the focus somewhere to go that carries no highlight.
    auto *button = new QPushButton(u"OK"_s, m_window);
    button->setGeometry(10, 100, 75, 25);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    focus(first);
    QCOMPARE(shownBase(first), lightYellow);
    QCOMPARE(shownBase(second), m_normalBase);
    // Pixels are checked after the first focus to show that the colour is really painted, not only
    // set in the palette.
    QCOMPARE(paintedBackground(first), lightYellow);
    QCOMPARE(paintedBackground(second), m_normalBase);

    focus(second);
    QCOMPARE(shownBase(first), m_normalBase);
    QCOMPARE(shownBase(second), lightYellow);

    focus(button);
    QCOMPARE(shownBase(first), m_normalBase);
    QCOMPARE(shownBase(second), m_normalBase);
}

void FocusHighlighterTest::boxWithoutPropertyKeepsItsColour()
{
    auto *plain = new QLineEdit(m_window);
    auto *other = new QLineEdit(m_window);
    other->move(0, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    focus(plain);
    QCOMPARE(plain->palette().color(QPalette::Base), m_normalBase);
    // The attribute staying unset shows that the highlighter never gave this box a palette of its
    // own.
    QVERIFY(!plain->testAttribute(Qt::WA_SetPalette));
}

void FocusHighlighterTest::ownPaletteComesBack()
{
    auto *edit = new QLineEdit(m_window);
    // The own palette sets Text as well as Base. This shows that the highlight replaces Base alone
    // and that leaving brings back the whole own palette.
    QPalette own = edit->palette();
    own.setColor(QPalette::Base, Qt::cyan);
    own.setColor(QPalette::Text, Qt::red);
    edit->setPalette(own);
    edit->setProperty(FocusHighlighter::PropertyName, lightYellow);
    auto *other = new QLineEdit(m_window);
    other->move(0, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    focus(edit);
    QCOMPARE(edit->palette().color(QPalette::Base), lightYellow);
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));
    focus(other);
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::cyan));
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));

    // A box that inherited its palette inherits again, so a later change of the window's
    // palette still reaches it.
    focus(edit);
    focus(other);
    QVERIFY(!other->testAttribute(Qt::WA_SetPalette));
}

void FocusHighlighterTest::colourLeavesWhenTheWindowLosesFocus()
{
    auto *edit = new QLineEdit(m_window);
    edit->setProperty(FocusHighlighter::PropertyName, lightYellow);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    focus(edit);
    QCOMPARE(edit->palette().color(QPalette::Base), lightYellow);

    // A second top-level window on the stack takes the activation away. QTRY_COMPARE waits because
    // the colour changes only once the activation events are handled; reactivating the first
    // window must bring the colour back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE(edit->palette().color(QPalette::Base), m_normalBase);

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_COMPARE(edit->palette().color(QPalette::Base), lightYellow);
}

void FocusHighlighterTest::openDropDownKeepsTheColour()
{
    auto *combo = static_cast<QComboBox *>(makeBox(u"editable combo box"_s, m_window));
    combo->setProperty(FocusHighlighter::PropertyName, lightYellow);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    focus(combo);
    // The open list is a separate popup widget. The colour must stay while the list is visible and
    // also after it hides.
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(shownBase(combo), lightYellow);
    combo->hidePopup();
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(shownBase(combo), lightYellow);
}

void FocusHighlighterTest::installIsIdempotent()
{
    // Two more calls after initTestCase() must return equal results.
    QCOMPARE(FocusHighlighter::install(), FocusHighlighter::install());
}

QTEST_MAIN(FocusHighlighterTest)
#include "FocusHighlighterTest.moc"
