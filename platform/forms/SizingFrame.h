#pragma once

#include <QRect>
#include <QWidget>

/// The sizing frame of a window without a system frame: thin handles along its four edges
/// and at its four corners, above its other children, that resize the window by dragging,
/// never below the window's minimum size. The handles follow the window's size.
///
///     new SizingFrame(this);   // in the window's constructor
class SizingFrame : public QObject
{
    Q_OBJECT
public:
    static constexpr int Thickness = 4;
    static constexpr int CornerLength = 12;

    explicit SizingFrame(QWidget *window);

    /// The handle at the given edges (Qt::TopEdge | Qt::LeftEdge for the top-left corner).
    QWidget *handle(Qt::Edges edges) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeHandles();
    QWidget *addHandle(Qt::Edges edges);

    QWidget *m_window;
    QList<QWidget *> m_handles;
    QPoint m_pressPoint;     // global
    QRect m_startGeometry;   // of the window when the handle was pressed
};
