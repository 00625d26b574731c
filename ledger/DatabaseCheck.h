#pragma once

namespace db {
class Connection;
}

/// What the ledger needs of its database file before any window uses it: every table and
/// column that the windows read or write, and readable pages everywhere but in the records. It
/// reads the schema, the lists and the engine's own tables, so it costs the same for ten
/// records as for a million.
namespace DatabaseCheck {

/// The table of the records, whose pages RecordsCheck reads instead, on a thread of its own.
inline constexpr char16_t RecordsTable[] = u"MoneyTable";

/// Throws db::DbError, with a message that names the file and says what is wrong (not a
/// database of this program; a database of the former version, to be upgraded; a table or a
/// column missing; damaged, with the connection then refusing writes), when the open file
/// does not fit.
void verify(db::Connection &connection);

} // namespace DatabaseCheck
