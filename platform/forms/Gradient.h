#pragma once

#include <QColor>
#include <QWidget>

/// A vertical colour gradient behind a window's controls: `startColor` at the top, `endColor`
/// at the bottom. It takes no mouse input, so controls stacked over or under it work.
class Gradient : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor)

public:
    explicit Gradient(QWidget *parent = nullptr);

    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_start{192, 192, 192};
    QColor m_end{255, 255, 255};
};
