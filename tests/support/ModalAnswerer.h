#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

/// Answers the modal windows that a test provokes, so that no test hangs: every few
/// milliseconds it looks for the active modal widget, notes its title and text, and closes
/// it by pressing the button whose text matches (or accepting it when none is given).
///
///     ModalAnswerer answerer;            // starts at once
///     window->findChild<QPushButton *>("AddBtn")->click();
///     QCOMPARE(answerer.texts(), QStringList{"Укажите категорию!"});
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit ModalAnswerer(QObject *parent = nullptr);

    /// The text of the button to press in the next boxes ("OK", "Да", "Нет"); empty: accept.
    void setButtonText(const QString &text) { m_buttonText = text; }
    /// Leaves a modal window to the test (a login window that should stay open), answering only
    /// the boxes shown over it.
    void leaveAlone(QWidget *window);

    QStringList titles() const { return m_titles; }
    QStringList texts() const { return m_texts; }
    int count() const { return m_texts.size(); }
    void clear();

private:
    void poll();
    QTimer m_timer;
    QString m_buttonText;
    QStringList m_titles;
    QStringList m_texts;
    QWidget *m_lastAnswered = nullptr;
    QList<QPointer<QWidget>> m_leftAlone;
};
