#pragma once

/// The index on MoneyTable (isDebt, qMoney) from which the engine answers the balance query
/// (one row per value of isDebt with the sum of qMoney) alone, without reading the table or
/// sorting for its GROUP BY. The upgrader builds it on every file it makes, and the ledger on a
/// file that lacks it.
namespace BalanceIndex {

inline constexpr char16_t Name[] = u"MoneyTableBalance";
inline constexpr char16_t Create[] = u"CREATE INDEX MoneyTableBalance ON MoneyTable (isDebt, qMoney)";

} // namespace BalanceIndex
