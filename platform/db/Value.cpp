/*
 * Converts a Value, which holds nothing or one of an integer, flag, amount, text or date, to each
 * plain kind and to and from QVariant. Each conversion tests the held kind in turn and falls back
 * to an empty or zero result for kinds it does not handle.
 */
#include "Value.h"

namespace db {

qint64 Value::toInteger() const
{
    if (auto v = std::get_if<qint64>(&m_data)) return *v;
    if (auto v = std::get_if<bool>(&m_data)) return *v ? 1 : 0;
    // Integer division by Currency::Scale drops the fraction, truncating toward zero.
    if (auto v = std::get_if<Currency>(&m_data)) return v->units() / Currency::Scale;
    // Surrounding spaces are ignored; text that is not a whole number gives 0.
    if (auto v = std::get_if<QString>(&m_data)) return v->trimmed().toLongLong();
    return 0;
}

QString Value::toString() const
{
    if (auto v = std::get_if<QString>(&m_data)) return *v;
    if (auto v = std::get_if<qint64>(&m_data)) return QString::number(*v);
    if (auto v = std::get_if<Currency>(&m_data)) return v->toString();
    if (auto v = std::get_if<bool>(&m_data)) return *v ? QStringLiteral("True") : QStringLiteral("False");
    // Dates take the user's locale short format, so this text is for display, not for storage.
    if (auto v = std::get_if<QDate>(&m_data)) return QLocale().toString(*v, QLocale::ShortFormat);
    return {};
}

Currency Value::toCurrency() const
{
    if (auto v = std::get_if<Currency>(&m_data)) return *v;
    // An integer is taken as a whole amount, not as a count of units.
    if (auto v = std::get_if<qint64>(&m_data)) return Currency::fromWhole(*v);
    if (auto v = std::get_if<QString>(&m_data)) return Currency::fromString(*v);
    return {};
}

QDate Value::toDate() const
{
    if (auto v = std::get_if<QDate>(&m_data)) return *v;
    return {};
}

bool Value::toBoolean() const
{
    if (auto v = std::get_if<bool>(&m_data)) return *v;
    if (auto v = std::get_if<qint64>(&m_data)) return *v != 0;
    if (auto v = std::get_if<Currency>(&m_data)) return v->units() != 0;
    return false;
}

QVariant Value::toVariant() const
{
    return std::visit([](const auto &v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        // The empty alternative maps to an invalid QVariant.
        if constexpr (std::is_same_v<T, std::monostate>)
            return QVariant();
        else
            return QVariant::fromValue(v);
    }, m_data);
}

Value Value::fromVariant(const QVariant &v)
{
    // Invalid and null variants both give an empty Value.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QDate: return v.toDate();
    // A date-time keeps only its date.
    case QMetaType::QDateTime: return v.toDateTime().date();
    case QMetaType::QString: return v.toString();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::Short:
        // Every listed integer type widens to qint64; other types, such as double, fall through.
        return v.toLongLong();
    default:
        break;
    }
    // Only a variant that actually holds a Currency is taken as one; anything else becomes its
    // text form.
    if (v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return v.toString();
}

} // namespace db
