#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;
class QPushButton;
class QToolButton;

/// A date box: the date in the user's short date format (four-digit year, no time of day),
/// typed or picked from a drop-down calendar whose only button is "Сегодня". Its text may be
/// empty, which means no date.
///
/// A typed date is read in ISO order (four-digit year, month, day, "-" between) in every
/// locale, or else in the order of the short format, with one or two digits for the day and
/// the month, two or four for the year, and ".", "/" or "-" (or the format's own separators)
/// between them. A two-digit year is the one among the hundred years from 80 before the
/// current year to 19 after it. The box takes only digits, blanks and separators: any other
/// keystroke is refused with a beep. None of those is ever dropped, so typed digits never
/// regroup into another date. When the box loses the focus or Enter is pressed, a date is
/// rewritten in the full short format ("1.2.26" becomes "01.02.2026"); a text that names no
/// whole date ("12.0", "31.02.2024", "051") stays as it is and is no date (date() is
/// invalid), so that the user sees it and corrects it.
///
/// changed() follows every change of the text, typed or set; keyDown() comes before the box
/// handles a key, so a window can react to the Delete key and still let the box delete.
/// The drop-down opens from the arrow at the right, with Alt+Down or with F4.
class DateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY changed USER true)

public:
    explicit DateEdit(QWidget *parent = nullptr);
    ~DateEdit() override;

    /// The date the text names; invalid when the text is empty or not a whole date.
    QDate date() const;
    /// An invalid date empties the box.
    void setDate(QDate date);

    /// Drops the frame and narrows the arrow, so that a whole date shows in a narrow grid cell.
    void fitInCell();

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *todayButton() const { return m_todayButton; }

Q_SIGNALS:
    void changed();
    void keyDown(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPopup();
    void updateValidator();
    void settleText();
    void pick(QDate date);

    void placeDropDownButton();

    static constexpr int DropDownWidth = 15;
    static constexpr int InCellDropDownWidth = 10;

    int m_dropDownWidth = DropDownWidth;

    QToolButton *m_dropDownButton = nullptr;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_todayButton = nullptr;
};
