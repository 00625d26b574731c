#pragma once

#include "Currency.h"

#include <QLineEdit>

/// An amount box: right-aligned, the user's decimal separator, the value kept exact in
/// ten-thousandths (db::Currency), never through a binary floating-point number.
///
/// The user types or pastes digits and one decimal separator, with at most four decimals and
/// fourteen whole digits. Both "." and "," are taken as the separator, from any key, and shown
/// as the user's one; blanks (no-break ones too) that group the thousands of a pasted amount
/// are dropped, and redundant leading zeros go. A keystroke or a paste that would leave no
/// amount, or one beyond those limits, is refused whole with a beep: the text and the value
/// stay as they were. A minus sign can be typed only while `negativeAllowed` is on; it is off
/// by default, because in the ledger's entry window the window alone gives the direction of
/// the money. An empty text is 0.
///
/// value() follows the text while it is typed; when the box loses the focus or Enter is
/// pressed, the text is rewritten in its plain form with every digit of the value, so "150,50"
/// shows as "150,5" and an empty box as "0". changed() comes when the value changes.
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool negativeAllowed READ negativeAllowed WRITE setNegativeAllowed)

public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    db::Currency value() const { return m_value; }
    void setValue(db::Currency value);

    bool negativeAllowed() const { return m_negativeAllowed; }
    void setNegativeAllowed(bool allowed);

Q_SIGNALS:
    void changed();

private:
    void onTextChanged(const QString &text);
    void showValueText();

    db::Currency m_value;
    bool m_negativeAllowed = false;
    bool m_showingValue = false;
};
