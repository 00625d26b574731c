#pragma once

#include <QObject>
#include <QString>

class QToolButton;

/// One button of a DbNavigator, reached by its index (DbNavigator::button).
///
/// `enabled` and `visible` are the form's and the rights' settings: a button that is switched
/// off stays disabled whatever the data set's state. The widget itself is enabled only while
/// the button is switched on and the data set's state allows its action.
class NavigatorButton : public QObject
{
    Q_OBJECT
public:
    NavigatorButton(int index, QToolButton *widget, QObject *parent = nullptr);

    int index() const { return m_index; }
    QToolButton *widget() const { return m_widget; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);

    QString hint() const;
    /// Presses the button as a click would: nothing happens while its widget is disabled.
    void click();

Q_SIGNALS:
    void settingsChanged();

private:
    int m_index;
    QToolButton *m_widget;
    bool m_enabled = true;
    bool m_visible = true;
};
