#pragma once

#include <QColor>
#include <QObject>

/// A named look that grids share (the role of a style in a style repository). It sets a
/// colour and nothing else; grids that use it repaint when it changes.
class GridStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit GridStyle(QObject *parent = nullptr);
    GridStyle(const QColor &color, QObject *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    void changed();

private:
    QColor m_color;
};
