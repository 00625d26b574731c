#include "CurrencyEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

CurrencyEdit::CurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateValidator();
    setText(m_value.toString());
    connect(this, &QLineEdit::textChanged, this, &CurrencyEdit::onTextChanged);
    connect(this, &QLineEdit::editingFinished, this, &CurrencyEdit::showValueText);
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
    updateValidator();
}

void CurrencyEdit::updateValidator()
{
    // The limits are those of db::Currency::fromString, so every text the box takes has a value.
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    const QString pattern = (m_negativeAllowed ? u"-?"_s : QString()) + u"\\d{0,14}("_s + point + u"\\d{0,4})?"_s;
    auto *current = qobject_cast<const QRegularExpressionValidator *>(validator());
    if (current && current->regularExpression().pattern() == pattern)
        return;
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    delete current;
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
    // The shown text may be rounded to 15 significant digits; the value stays as it is.
    const QString text = m_value.toString();
    if (text == this->text())
        return;
    m_showingValue = true;
    setText(text);
    m_showingValue = false;
}

void CurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    const QString point = QLocale().decimalPoint();
    if (event->modifiers().testFlag(Qt::KeypadModifier) && event->key() == Qt::Key_Period && point != u"."_s) {
        insert(point);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // The user's locale may have been set after the box was made.
    updateValidator();
    QLineEdit::focusInEvent(event);
}
