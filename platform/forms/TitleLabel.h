#pragma once

#include <QLabel>

/// A label on a title bar that reports clicks and the mouse passing over and leaving it,
/// for title labels that open a window or change colour under the mouse. It takes the bar's
/// font and colour unless the form sets its own.
class TitleLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TitleLabel(QWidget *parent = nullptr);

    /// Sets the text colour; the label starts with the colour it inherits.
    void setTextColor(const QColor &color);
    QColor textColor() const;

Q_SIGNALS:
    void clicked();
    void mouseMoved();
    void mouseLeft();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
