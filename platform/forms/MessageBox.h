#pragma once

#include <QString>

class QMessageBox;
class QWidget;

/// The program's modal message box, with the flag values of the system message box that the
/// windows were written against.
///
/// Flags: the icon in bits 4-7 (0x10 error, 0x20 question, 0x30 warning, 0x40 information)
/// and the buttons in bits 0-3 (0 "OK", 1 "OK" and "Отмена", 3 "Да", "Нет" and "Отмена",
/// 4 "Да" and "Нет"). The result names the button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No; Escape
/// and closing the box give Cancel where there is one, else OK (or No).
///
/// Line breaks: a carriage return, alone or before a line feed, starts a new line. The box's
/// QMessageBox::text() holds the text with those breaks as "\n"; the dynamic property
/// "originalText" of the box keeps the text exactly as given.
///
/// The box is at least as wide as a window manager needs to show its caption whole.
class MessageBox
{
public:
    enum Flag : unsigned {
        Ok = 0x00,
        OkCancel = 0x01,
        YesNoCancel = 0x03,
        YesNo = 0x04,
        IconError = 0x10,
        IconQuestion = 0x20,
        IconWarning = 0x30,
        IconInformation = 0x40,
    };
    enum Result { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

    /// Shows the box modally over `owner`'s window (the active window when `owner` is null)
    /// and returns the button pressed. That window is active again afterwards.
    static int show(QWidget *owner, const QString &text, const QString &caption, unsigned flags);

    /// `text` with each carriage return, alone or before a line feed, as one "\n".
    static QString displayText(const QString &text);

    /// The outer width that a window's title bar needs for `caption` whole: the caption in a
    /// large bold title font, and CaptionButtonsRoom for the icon, the close button and the
    /// bar's margins.
    static int captionWidth(const QString &caption);
    static constexpr int CaptionButtonsRoom = 100;

private:
    static void widenForCaption(QMessageBox &box);
    static void giveKeyboardBack(QWidget *window);
    /// How long after a box another window's taking the keyboard counts as the window manager's.
    static constexpr int KeyboardSettleMs = 300;
};
