/*
 * Polls every 20 ms for a visible modal window that is not in m_leftAlone, records its title and
 * text, then clicks the button whose caption equals m_buttonText, or else accepts or closes the
 * window.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start(20);
}

void ModalAnswerer::clear()
{
    m_titles.clear();
    m_texts.clear();
}

void ModalAnswerer::leaveAlone(QWidget *window)
{
    m_leftAlone << window;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_leftAlone.contains(modal))
        return;
    m_titles << modal->windowTitle();
    if (auto box = qobject_cast<QMessageBox *>(modal)) {
        m_texts << box->text();
    } else {
        QString text;
        // Other modal windows record every non-empty label text joined by newlines, so labels
        // "Name", "" and "Date" give "Name\nDate".
        for (QLabel *label : modal->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + label->text();
        m_texts << text;
    }
    if (!m_buttonText.isEmpty()) {
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            // Ampersands are stripped so a mnemonic caption such as "&Yes" matches "Yes".
            if (button->text().remove(u'&') == m_buttonText) {
                button->click();
                return;
            }
        }
    }
    if (auto dialog = qobject_cast<QDialog *>(modal))
        dialog->accept();
    else
        modal->close();
}
