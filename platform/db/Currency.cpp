/*
 * Converts Currency amounts to and from text in a given locale. text() turns the magnitude into a
 * digit string padded to at least five digits and puts the point four digits from the right. It
 * can round the string to 15 significant digits, then drops trailing fraction zeros. fromString()
 * splits the input at the locale's decimal point or at a dot and accepts only two bounded runs of
 * plain digits.
 */
#include "Currency.h"

namespace db {

namespace {

// Rounds a digit string to at most 15 significant digits, the precision of the general
// float-to-text conversion; amounts of everyday size never reach it.
QString roundToSignificant(const QString &digits, int &pointPos)
{
    constexpr int MaxDigits = 15;
    if (digits.size() <= MaxDigits)
        return digits;
    // Rounds half up on the first dropped digit; a carry turns trailing nines into zeros. Example:
    // sixteen nines keep fifteen nines, the sixteenth nine carries through all of them, and the
    // result gains a leading 1.
    QString kept = digits.left(MaxDigits);
    if (digits.at(MaxDigits) >= u'5') {
        int i = MaxDigits - 1;
        while (i >= 0 && kept.at(i) == u'9') {
            kept[i] = u'0';
            --i;
        }
        // The carry ran past the first digit, so the number gained a whole digit and the point
        // moves one place right.
        if (i < 0) {
            kept.prepend(u'1');
            ++pointPos;
        } else {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        }
    }
    // The dropped positions come back as zeros so that the string keeps its length and pointPos
    // still marks the point.
    return kept + QString(digits.size() - MaxDigits, u'0');
}

} // namespace

QString Currency::toString(const QLocale &locale) const
{
    return text(locale, true);
}

QString Currency::toExactString(const QLocale &locale) const
{
    return text(locale, false);
}

QString Currency::text(const QLocale &locale, bool significantOnly) const
{
    const bool negative = m_units < 0;
    // Work on the magnitude as text: the minimum qint64 has no positive counterpart.
    QString digits = QString::number(m_units).remove(u'-');
    // Padding to five digits leaves at least one whole digit before the four fraction digits: 5
    // units become "00005", so the whole part is "0" and the fraction is "0005", giving "0.0005".
    digits = digits.rightJustified(5, u'0');
    // Example: 1234500 units give pointPos 3, whole "123" and fraction "4500", which is trimmed to
    // "45" for "123.45".
    int pointPos = digits.size() - 4;
    if (significantOnly)
        digits = roundToSignificant(digits, pointPos);
    QString whole = digits.left(pointPos);
    QString fraction = digits.mid(pointPos);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = whole;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    if (text == u"0")
        return text;
    return negative ? u'-' + text : text;
}

Currency Currency::fromString(const QString &input, const QLocale &locale, bool *ok)
{
    // Set to false first, so that every early return reports failure.
    if (ok)
        *ok = false;
    QString text = input.trimmed();
    bool negative = false;
    // Only one leading sign is taken; a second one is left in the text and then fails the digit
    // check.
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    const QString point = locale.decimalPoint();
    int sep = text.indexOf(point);
    if (sep < 0)
        sep = text.indexOf(u'.');
    const QString whole = sep < 0 ? text : text.left(sep);
    // Skips the separator that was actually found: the locale's point with its full length, or a
    // one-character dot. Example: "150,5" in a comma locale gives whole "150" and fraction "5".
    const QString fraction = sep < 0 ? QString() : text.mid(sep + (text.mid(sep, point.size()) == point ? point.size() : 1));
    auto allDigits = [](const QString &s) {
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    // Rejects a bare sign or a lone separator. It also rejects more than four decimals and more
    // than 14 whole digits; at 14 digits, 10^14 times Scale is 10^18, which still fits in qint64.
    // ".5" and "5." are both accepted.
    if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(whole) || !allDigits(fraction)
        || fraction.size() > 4 || whole.size() > 14)
        return {};
    // The fraction is padded on the right to four digits: "150,5" becomes 150 × 10000 + 5000 =
    // 1505000 units.
    const qint64 units = (whole.isEmpty() ? 0 : whole.toLongLong()) * Scale
        + QString(fraction).leftJustified(4, u'0').toLongLong();
    if (ok)
        *ok = true;
    return fromUnits(negative ? -units : units);
}

} // namespace db
