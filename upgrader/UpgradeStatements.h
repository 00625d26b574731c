#pragma once

#include "BalanceIndex.h"

#include <array>

/// The statements that turn a database of Purso 1.3.2 into one of Purso 2.0, in the
/// order in which they run. They are written for the Jet engine; the data layer maps
/// them onto ours. The last builds the balance index, so that the ledger's first start on an
/// upgraded file does not have to.
namespace UpgradeStatements {

inline constexpr std::array<const char16_t *, 8> All = {
    u"CREATE TABLE Clients (    ClientID                AutoIncrement,    Name                    Text(150),    CONSTRAINT ClientID UNIQUE (ClientID),    CONSTRAINT PrimaryKey PRIMARY KEY (ClientID));",
    u"ALTER TABLE MoneyTable    ADD COLUMN BillNo Text(50);",
    u"ALTER TABLE MoneyTable    ADD COLUMN ClientID Long;",
    u"ALTER TABLE MoneyTable    ADD COLUMN isDebt Bit NOT NULL;",
    u"ALTER TABLE MoneyTable    ADD COLUMN PartnerID Long;",
    u"CREATE TABLE Partners (    Name                    Text(150),    PartnerID               AutoIncrement,    CONSTRAINT ClientID UNIQUE (PartnerID),    CONSTRAINT PrimaryKey PRIMARY KEY (PartnerID));",
    u"CREATE TABLE Settings (    afield                  Text(50),    avalue                  Text(50),    id                      AutoIncrement,    CONSTRAINT PrimaryKey PRIMARY KEY (id));",
    BalanceIndex::Create,
};

} // namespace UpgradeStatements
