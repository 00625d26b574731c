#pragma once

#include <QPoint>
#include <QWidget>

/// The black title bar that stands in for the system caption of the ledger's borderless windows.
///
/// It paints itself black with its caption in bold Tahoma, and hands its font and white text
/// colour down to the labels and buttons placed on it. Pressing the left button on the bar
/// itself (not on one of its children) and moving the mouse drags the whole window.
///
/// Place it at the top of a form as a promoted QWidget. While `alignTop` is on and its parent has
/// no layout, it keeps itself at the top of the parent, as wide as the parent. Children that carry
/// the dynamic property `anchorRight` (bool, true) keep their distance from the bar's right edge
/// when the bar changes width, as a close button must.
class DragBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool alignTop READ alignTop WRITE setAlignTop)
    Q_PROPERTY(bool sunken READ isSunken WRITE setSunken)

public:
    static constexpr int BarHeight = 20;

    explicit DragBar(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    bool alignTop() const { return m_alignTop; }
    void setAlignTop(bool on);

    /// A lowered double bevel around the bar, as the entry window's bar has.
    bool isSunken() const { return m_sunken; }
    void setSunken(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followParent();
    bool event(QEvent *event) override;
    void keepRightAnchoredChildren(int placedAgainstWidth);

    QString m_caption;
    bool m_alignTop = true;
    bool m_sunken = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
