#include "CurrencyEdit.h"

#include <QApplication>
#include <QValidator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The limits of db::Currency::fromString, so every text the box takes has a value.
constexpr int MaxWholeDigits = 14;
constexpr int MaxDecimals = 4;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

/// The text without blanks and with "." and "," written as the user's separator; `cursor`
/// stays behind the same character.
QString normalised(const QString &text, const QString &point, int &cursor)
{
    QString amount;
    const int typedCursor = cursor;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            if (i < typedCursor)
                --cursor;
        } else if (c == u'.' || c == u',') {
            amount += point;
            if (i < typedCursor)
                cursor += int(point.size()) - 1;
        } else {
            amount += c;
        }
    }
    return amount;
}

/// "007" is 7 and "0,5" stays: zeros in front of another whole digit neither count against
/// the limit nor stay in the text.
void dropLeadingZeros(QString &amount, int wholeStart, int &cursor)
{
    while (amount.size() > wholeStart + 1 && amount.at(wholeStart) == u'0' && isDigit(amount.at(wholeStart + 1))) {
        amount.remove(wholeStart, 1);
        if (cursor > wholeStart)
            --cursor;
    }
}

/// Whether the text is an amount or on its way to one ("", "-", ","), within the limits.
bool isAmountText(QStringView amount, const QString &point, bool negativeAllowed)
{
    if (amount.startsWith(u'-')) {
        if (!negativeAllowed)
            return false;
        amount = amount.mid(1);
    }
    const qsizetype at = amount.indexOf(point);
    const QStringView whole = at < 0 ? amount : amount.left(at);
    const QStringView fraction = at < 0 ? QStringView() : amount.mid(at + point.size());
    return allDigits(whole) && allDigits(fraction) && whole.size() <= MaxWholeDigits
        && fraction.size() <= MaxDecimals;
}

/// Keeps the amount box's text an amount on its way: a keystroke or a paste that would leave
/// anything else is refused whole (QLineEdit then keeps the former text).
class AmountValidator : public QValidator
{
public:
    explicit AmountValidator(CurrencyEdit *box)
        : QValidator(box)
        , m_box(box)
    {
    }

    State validate(QString &text, int &pos) const override
    {
        const QString point = QLocale().decimalPoint();
        int cursor = pos;
        QString amount = normalised(text, point, cursor);
        dropLeadingZeros(amount, amount.startsWith(u'-') ? 1 : 0, cursor);
        if (!isAmountText(amount, point, m_box->negativeAllowed()))
            return Invalid;
        text = amount;
        pos = cursor;
        return Acceptable;
    }

private:
    const CurrencyEdit *m_box;
};

} // namespace

CurrencyEdit::CurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    setText(m_value.toExactString());
    connect(this, &QLineEdit::textChanged, this, &CurrencyEdit::onTextChanged);
    connect(this, &QLineEdit::editingFinished, this, &CurrencyEdit::showValueText);
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
}

void CurrencyEdit::setValue(db::Currency value)
{
    const bool differs = value != m_value;
    m_value = value;
    showValueText();
    if (differs)
        Q_EMIT changed();
}

void CurrencyEdit::setNegativeAllowed(bool allowed)
{
    m_negativeAllowed = allowed;
}

void CurrencyEdit::onTextChanged(const QString &text)
{
    if (m_showingValue)
        return;
    bool ok = false;
    const db::Currency typed = db::Currency::fromString(text, QLocale(), &ok);
    // A text on its way to a number ("", ",", "-") counts as 0.
    const db::Currency value = ok ? typed : db::Currency();
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed();
    }
}

void CurrencyEdit::showValueText()
{
    const QString text = m_value.toExactString();
    if (text == this->text())
        return;
    m_showingValue = true;
    setText(text);
    m_showingValue = false;
}
