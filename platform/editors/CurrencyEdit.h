#pragma once

#include "Currency.h"

#include <QLineEdit>

/// An amount box: right-aligned, the user's decimal separator, the value kept exact in
/// ten-thousandths (db::Currency), never through a binary floating-point number.
///
/// The user types digits and one decimal separator (the point of the numeric keypad gives the
/// user's separator), with at most four decimals and fourteen whole digits. A minus sign can
/// be typed only while `negativeAllowed` is on; it is off by default, because in the ledger's
/// entry window the window alone gives the direction of the money. An empty text is 0.
///
/// value() follows the text while it is typed; when the box loses the focus or Enter is
/// pressed, the text is rewritten in the shared money-to-text form (db::Currency::toString),
/// so "150,50" shows as "150,5" and an empty box as "0". changed() comes when the value changes.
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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateValidator();
    void onTextChanged(const QString &text);
    void showValueText();

    db::Currency m_value;
    bool m_negativeAllowed = false;
    bool m_showingValue = false;
};
