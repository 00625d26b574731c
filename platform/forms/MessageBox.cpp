#include "MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>

namespace {

QMessageBox::Icon iconFor(unsigned flags)
{
    switch (flags & 0xF0) {
    case MessageBox::IconError: return QMessageBox::Critical;
    case MessageBox::IconQuestion: return QMessageBox::Question;
    case MessageBox::IconWarning: return QMessageBox::Warning;
    case MessageBox::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSpec
{
    const char16_t *text;
    MessageBox::Result result;
    QMessageBox::ButtonRole role;
};

QList<ButtonSpec> buttonsFor(unsigned flags)
{
    const ButtonSpec ok{u"OK", MessageBox::IdOk, QMessageBox::AcceptRole};
    const ButtonSpec cancel{u"Отмена", MessageBox::IdCancel, QMessageBox::RejectRole};
    const ButtonSpec yes{u"Да", MessageBox::IdYes, QMessageBox::YesRole};
    const ButtonSpec no{u"Нет", MessageBox::IdNo, QMessageBox::NoRole};
    switch (flags & 0x0F) {
    case MessageBox::OkCancel: return {ok, cancel};
    case MessageBox::YesNoCancel: return {yes, no, cancel};
    case MessageBox::YesNo: return {yes, no};
    default: return {ok};
    }
}

} // namespace

int MessageBox::captionWidth(const QString &caption)
{
    // Window managers write the caption in a bold font of their own, commonly 9 to 11 points,
    // beside the window's icon and close button; the larger size is taken.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSize(qMax(titleFont.pointSize(), 11));
    return QFontMetrics(titleFont).horizontalAdvance(caption) + CaptionButtonsRoom;
}

void MessageBox::widenForCaption(QMessageBox &box)
{
    // QMessageBox sizes itself for its text and buttons only; a spacer as wide as the caption
    // needs raises the layout's minimum width, from which the box takes its own. Put in last,
    // as the box rebuilds its layout when its icon or texts are set.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = captionWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(qMax(0, width), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

void MessageBox::giveKeyboardBack(QWidget *window)
{
    // Without a window manager the keyboard would go to no window when the box goes. xfwm4
    // hands it to the main window instead, a moment later: that one move is taken back.
    window->activateWindow();
    auto *watcher = new QObject(window);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watcher, [window, watcher](QWindow *focused) {
        // Another box, or a list dropped down, has come up since: it keeps the keyboard.
        const QWidget *modal = QApplication::activeModalWidget();
        if (!focused || focused == window->windowHandle() || focused->type() == Qt::Popup || (modal && modal != window))
            return;
        window->activateWindow();
        watcher->deleteLater();
    });
    QTimer::singleShot(KeyboardSettleMs, watcher, &QObject::deleteLater);
}

QString MessageBox::displayText(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

int MessageBox::show(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    QWidget *parent = owner ? owner->window() : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setIcon(iconFor(flags));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    box.setProperty("originalText", text);
    box.setWindowModality(Qt::ApplicationModal);

    const QList<ButtonSpec> specs = buttonsFor(flags);
    QList<QPushButton *> buttons;
    for (const ButtonSpec &spec : specs)
        buttons << box.addButton(QString::fromUtf16(spec.text), spec.role);
    box.setDefaultButton(buttons.first());
    // As with the system box: Escape means Cancel where there is one, otherwise the last button.
    QPushButton *escape = buttons.last();
    for (int i = 0; i < specs.size(); ++i)
        if (specs.at(i).result == IdCancel)
            escape = buttons.at(i);
    box.setEscapeButton(escape);
    widenForCaption(box);

    box.exec();
    if (parent && parent->isVisible())
        giveKeyboardBack(parent);
    const int index = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return specs.at(index >= 0 ? index : int(buttons.indexOf(escape))).result;
}
