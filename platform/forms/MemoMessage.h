#pragma once

#include <QDialog>
#include <QStringList>

class QIcon;
class QPlainTextEdit;
class QPushButton;

/// A dialog of a fixed outer size that shows lines of text on the window's face, above a white
/// band with an "OK" button in its lower right corner, optionally with an icon at the top left.
/// Only "OK" (by click, Enter or space while it has the focus) and the caption's close box end
/// it: Escape and Enter elsewhere do nothing, and Tab inside the text stays there. Text that
/// wraps beyond the memo's height gets a vertical scroll bar.
///
/// Object names: "OkButton", "Memo" (a read-only QPlainTextEdit), "Band", "Bevel", "Icon".
class MemoMessage : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 25;

    MemoMessage(QWidget *owner, const QString &caption, const QStringList &lines, int width, int height);

    /// Puts the icon, at the style's large icon size (the system icon size), at (16, 16) and the text beside it.
    void setIcon(const QIcon &icon);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addBand();
    void addMemo(const QStringList &lines);

    QPushButton *m_okButton = nullptr;
    QPlainTextEdit *m_memo = nullptr;
};
