#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

/// Gives input boxes their focus colour, for every window at once.
///
/// A widget that carries the dynamic property `styleFocusedColor` (a QColor, or a number in the
/// 0x00BBGGRR form of the original colour values, such as 14745599 for light yellow) takes that
/// colour as its background while it, or a widget inside it, has the keyboard focus, and gets
/// its own colour back when the focus leaves. Set the property in a .ui file:
///
///     <property name="styleFocusedColor" stdset="0"><color><red>255</red><green>255</green><blue>224</blue></color></property>
///
/// The focus may sit in the widget itself or in a child (the line edit of a combo box or a spin
/// box, or of a composite box); opening a box's drop-down keeps its colour. Install once, after
/// the application object exists: FocusHighlighter::install().
class FocusHighlighter : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *PropertyName = "styleFocusedColor";

    /// Installs the one highlighter of the application (again: the same one).
    static FocusHighlighter *install();

    /// The colour that the property asks for, invalid when there is none.
    static QColor focusedColor(const QWidget *widget);

private:
    explicit FocusHighlighter(QObject *parent);
    void onFocusChanged(QWidget *old, QWidget *now);
    static QWidget *carrierOf(QWidget *widget);
    void highlight(QWidget *widget);
    void restore();

    QPointer<QWidget> m_current;
    QPalette m_savedPalette;
    bool m_hadOwnPalette = false;
};
