#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace db {

/// An exact amount of money: a whole number of ten-thousandths in 64 bits, as the
/// ledger's currency columns hold it. Sums of Currency values never round.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 tenThousandths) { Currency c; c.m_units = tenThousandths; return c; }
    static constexpr Currency fromWhole(qint64 whole) { return fromUnits(whole * Scale); }

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }

    /// Parses "150,5", "-12.3456", "200" with the given locale's decimal separator (a dot is
    /// accepted too). More than four decimals, a thousands separator or junk fail.
    static Currency fromString(const QString &text, const QLocale &locale = QLocale(), bool *ok = nullptr);

    /// The general float-to-text form: up to 15 significant digits, no thousands separator,
    /// the locale's decimal separator, no trailing zeros, "0" for zero.
    QString toString(const QLocale &locale = QLocale()) const;
    /// As toString(), but with every digit of the value.
    QString toExactString(const QLocale &locale = QLocale()) const;

    constexpr Currency operator+(Currency o) const { return fromUnits(m_units + o.m_units); }
    constexpr Currency operator-(Currency o) const { return fromUnits(m_units - o.m_units); }
    constexpr Currency operator-() const { return fromUnits(-m_units); }
    Currency &operator+=(Currency o) { m_units += o.m_units; return *this; }
    Currency &operator-=(Currency o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    QString text(const QLocale &locale, bool significantOnly) const;

    qint64 m_units = 0;
};

} // namespace db
