#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

    box.exec();
    const int index = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return specs.at(index >= 0 ? index : int(buttons.indexOf(escape))).result;
}
